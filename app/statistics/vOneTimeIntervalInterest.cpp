#include "app/statistics/vOneTimeIntervalInterest.h"

#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"

vOneTimeIntervalInterest::vOneTimeIntervalInterest(vAModule* owner) : module(owner) {
  try {
    CreateCollections();
    Reset(visitors);
  } catch (...) {
    // No destructor runs for a half-built interval: what was made must go here.
    DeleteCollections();
    throw;
  }
  visitors->interval = this;
}

vOneTimeIntervalInterest::~vOneTimeIntervalInterest() { DeleteCollections(); }

// Position order: each collection is in its field before the next is made.
void vOneTimeIntervalInterest::CreateCollections() {
  hits = new vCustomCollection(module);
  directRequests = new vCustomCollection(module);
  outgoingTraffic = new vCustomCollection(module);
  incomingTraffic = new vCustomCollection(module);
  visitors = new vVisitCollection(module);
  visitorKeys = new vIntCollection(module);
  searchEngines = new vIntCollection2(module);
  pages = new vStrCollection(module);
  files = new vStrCollection(module);
  images = new vStrCollection(module);
  folders = new vStrCollection(module);
  entryPages = new vStrCollection(module);
  exitPages = new vStrCollection(module);
  referringUrls = new vStrCollection(module);
  referringSites = new vStrCollection(module);
  pageReferringUrls = new vStrCollection(module);
  siteRootReferringUrls = new vStrCollection(module);
  fileReferringUrls = new vStrCollection(module);
  imageReferringUrls = new vStrCollection(module);
  iconReferringUrls = new vStrCollection(module);
  videoReferringUrls = new vStrCollection(module);
  audioReferringUrls = new vStrCollection(module);
  searchPhrases = new vStrCollection(module);
  searchKeywords = new vStrCollection(module);
  visitPaths = new vPathCollection(module);
  fileTypes = new vStrCollection(module);
  missingFiles = new vStrCollection(module);
  robots = new vIntCollection2(module);
  operatingSystems = new vIntCollection2(module);
  browsers = new vIntCollection2(module);
  countries = new vIntCollection3(module);
  hosts = new vIntCollection3(module);
}

namespace {

// Each collection goes through its own class, which knows its members.
template <class C>
void DeleteCollection(C*& field) {
  delete field;
  field = nullptr;
}

}  // namespace

void vOneTimeIntervalInterest::DeleteCollections() {
  DeleteCollection(hits);
  DeleteCollection(directRequests);
  DeleteCollection(outgoingTraffic);
  DeleteCollection(incomingTraffic);
  DeleteCollection(visitors);
  DeleteCollection(visitorKeys);
  DeleteCollection(searchEngines);
  DeleteCollection(pages);
  DeleteCollection(files);
  DeleteCollection(images);
  DeleteCollection(folders);
  DeleteCollection(entryPages);
  DeleteCollection(exitPages);
  DeleteCollection(referringUrls);
  DeleteCollection(referringSites);
  DeleteCollection(pageReferringUrls);
  DeleteCollection(siteRootReferringUrls);
  DeleteCollection(fileReferringUrls);
  DeleteCollection(imageReferringUrls);
  DeleteCollection(iconReferringUrls);
  DeleteCollection(videoReferringUrls);
  DeleteCollection(audioReferringUrls);
  DeleteCollection(searchPhrases);
  DeleteCollection(searchKeywords);
  DeleteCollection(visitPaths);
  DeleteCollection(fileTypes);
  DeleteCollection(missingFiles);
  DeleteCollection(robots);
  DeleteCollection(operatingSystems);
  DeleteCollection(browsers);
  DeleteCollection(countries);
  DeleteCollection(hosts);
  catalogue.SetSize(0);
}

void vOneTimeIntervalInterest::Reset(vCustomCollection* kind17) {
  if (!kind17) kind17 = visitors;
  finished = false;
  catalogue.SetSize(0);
  // Registration order is kind order; every interval of the system keeps it.
  RegisterCollection(pages);
  RegisterCollection(files);
  RegisterCollection(images);
  RegisterCollection(folders);
  RegisterCollection(entryPages);
  RegisterCollection(exitPages);
  RegisterCollection(referringUrls);
  RegisterCollection(referringSites);
  RegisterCollection(searchEngines);
  RegisterCollection(searchPhrases);
  RegisterCollection(searchKeywords);
  RegisterCollection(robots);
  RegisterCollection(countries);
  RegisterCollection(operatingSystems);
  RegisterCollection(browsers);
  RegisterCollection(visitPaths);
  RegisterCollection(fileTypes);
  RegisterCollection(kind17);
  RegisterCollection(hits);
  RegisterCollection(directRequests);
  RegisterCollection(outgoingTraffic);
  RegisterCollection(incomingTraffic);
  RegisterCollection(missingFiles);
  RegisterCollection(pageReferringUrls);
  RegisterCollection(siteRootReferringUrls);
  RegisterCollection(fileReferringUrls);
  RegisterCollection(imageReferringUrls);
  RegisterCollection(iconReferringUrls);
  RegisterCollection(videoReferringUrls);
  RegisterCollection(audioReferringUrls);
  RegisterCollection(hosts);
  maxVisitPages = 0;
  minVisitPages = 1;
  maxVisitLength = 0.0;
  minVisitLength = 1.0;
  // The visit collection may be outside the catalogue (fixed series), and its
  // visits must not survive into the next run either way.
  visitors->Clear();
  ClearCollections();
}

void vOneTimeIntervalInterest::ClearCollections() {
  for (int32_t k = 0; k < catalogue.count; ++k) catalogue.data[k]->Clear();
}

void vOneTimeIntervalInterest::RegisterCollection(vCustomCollection* collection) {
  ::RegisterCollection(catalogue, collection);
}
