#include "app/statistics/vOneTimeIntervalInterest.h"

#include <cstddef>
#include <new>

#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/PagesAhead.h"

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

template <class F>
void vOneTimeIntervalInterest::ForEachField(F&& f) {
  f(hits);
  f(directRequests);
  f(outgoingTraffic);
  f(incomingTraffic);
  f(visitors);
  f(visitorKeys);
  f(searchEngines);
  f(pages);
  f(files);
  f(images);
  f(folders);
  f(entryPages);
  f(exitPages);
  f(referringUrls);
  f(referringSites);
  f(pageReferringUrls);
  f(siteRootReferringUrls);
  f(fileReferringUrls);
  f(imageReferringUrls);
  f(iconReferringUrls);
  f(videoReferringUrls);
  f(audioReferringUrls);
  f(searchPhrases);
  f(searchKeywords);
  f(visitPaths);
  f(fileTypes);
  f(missingFiles);
  f(robots);
  f(operatingSystems);
  f(browsers);
  f(countries);
  f(hosts);
}

namespace {

template <class C>
size_t PlaceOf(size_t at) {
  return (at + alignof(C) - 1) / alignof(C) * alignof(C);
}

}  // namespace

// Position order: each collection is in its field before the next is made,
// so a failure part way leaves DeleteCollections the ones made.
void vOneTimeIntervalInterest::CreateCollections() {
  size_t bytes = 0;
  ForEachField([&bytes]<class C>(C*&) { bytes = PlaceOf<C>(bytes) + sizeof(C); });
  // Mostly fresh from the heap's top: its whole pages come in one call.
  room_ = static_cast<char*>(::operator new(bytes));
  FreshPagesNow(room_, bytes);
  size_t at = 0;
  ForEachField([this, &at]<class C>(C*& field) {
    at = PlaceOf<C>(at);
    field = ::new (room_ + at) C(module);
    at += sizeof(C);
  });
}

// Each collection goes through its own class, which knows its members.
void vOneTimeIntervalInterest::DeleteCollections() {
  ForEachField([]<class C>(C*& field) {
    if (field) field->~C();
    field = nullptr;
  });
  ::operator delete(room_);
  room_ = nullptr;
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
  ResetVisitExtremes();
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
