#include "app/statistics/vOneVisit.h"

void vOneVisit::CopyFrom(const vOneVisit& src) {
  ip = src.ip;
  clientKey = src.clientKey;
  hitsTotal = src.hitsTotal;
  pagesTotal = src.pagesTotal;
  openHits = src.openHits;
  openPages = src.openPages;
  outBytesTotal = src.outBytesTotal;
  openOutBytes = src.openOutBytes;
  inBytesTotal = src.inBytesTotal;
  openInBytes = src.openInBytes;
  lengthTotal = src.lengthTotal;
  opened = src.opened;
  pages = src.pages;
  firstTime = src.firstTime;
  lastTime = src.lastTime;
  client = src.client;
  robotId = src.robotId;
  owner = src.owner;
}

void vOneVisit::SetClient(std::string_view text) {
  client = std::make_shared<const vOptStr>(text);
}
