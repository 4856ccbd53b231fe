#include "app/statistics/vOneVisit.h"

#include <new>

#include "QolnLib/core/FOBJLIST.h"

static_assert(sizeof(FLISTOBJECT<vOneVisit>) <= vOneVisit::kNodeRoom);
static_assert(vOneVisit::kNodeRoom % alignof(std::max_align_t) == 0);

void* vOneVisit::operator new(size_t size) {
  return static_cast<char*>(::operator new(kNodeRoom + size)) + kNodeRoom;
}

void vOneVisit::operator delete(void* p) noexcept {
  if (p) ::operator delete(static_cast<char*>(p) - kNodeRoom);
}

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
