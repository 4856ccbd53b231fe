// vOneTimeIntervalInterest: the statistics of one time interval (an hour of
// the day, a day of the week, a day of the month, a month, a date, or the whole
// analysed range). Every interval holds the same 32 collections in the same
// fields; 31 of them stand in `catalogue`, whose position k holds the
// collection of kind k, so a kind names the same statistic in every interval.
//
// The counting code reaches a collection through its field; the report and the
// operations over all collections go through the catalogue.
#pragma once

#include <cstdint>

#include "QolnLib/core/vArray.h"

class vAModule;
class vCustomCollection;
class vVisitCollection;
class vIntCollection;
class vIntCollection2;
class vIntCollection3;
class vStrCollection;
class vPathCollection;

class vOneTimeIntervalInterest {
public:
  bool finished = false;
  // Finished once, then opened again in part by late lines: what its
  // finishing counted stands but for the visits listed beside their packed
  // store, which its next finishing closes and counts (see
  // ReopenIntervalBeside).
  bool reopenedBeside = false;
  // Set by whoever puts the interval into a series; the whole-range interval
  // keeps these values.
  int8_t periodType = -1;
  int32_t periodIndex = -1;
  // Date intervals only: midnight of the day and the next midnight.
  double startTime = 0.0;
  double endTime = 0.0;
  // Month intervals: the year of the last record counted into them. A reset
  // keeps it.
  int32_t year = 0;
  // Extremes of the finished visits folded into the interval.
  int32_t maxVisitPages = 0;
  int32_t minVisitPages = 1;
  double maxVisitLength = 0.0;
  double minVisitLength = 1.0;
  vAModule* module = nullptr;

  // Positions 0..6.
  vCustomCollection* hits = nullptr;
  vCustomCollection* directRequests = nullptr;
  vCustomCollection* outgoingTraffic = nullptr;
  vCustomCollection* incomingTraffic = nullptr;
  vVisitCollection* visitors = nullptr;
  vIntCollection* visitorKeys = nullptr;  // client addresses; catalogued as kind 17 in the fixed series only
  vIntCollection2* searchEngines = nullptr;

  vArray<vCustomCollection*> catalogue;  // entry k: the collection of kind k; owns nothing

  // Positions 7..31.
  vStrCollection* pages = nullptr;
  vStrCollection* files = nullptr;
  vStrCollection* images = nullptr;
  vStrCollection* folders = nullptr;
  vStrCollection* entryPages = nullptr;
  vStrCollection* exitPages = nullptr;
  vStrCollection* referringUrls = nullptr;
  vStrCollection* referringSites = nullptr;
  vStrCollection* pageReferringUrls = nullptr;
  vStrCollection* siteRootReferringUrls = nullptr;
  vStrCollection* fileReferringUrls = nullptr;
  vStrCollection* imageReferringUrls = nullptr;
  vStrCollection* iconReferringUrls = nullptr;
  vStrCollection* videoReferringUrls = nullptr;
  vStrCollection* audioReferringUrls = nullptr;
  vStrCollection* searchPhrases = nullptr;
  vStrCollection* searchKeywords = nullptr;
  vPathCollection* visitPaths = nullptr;
  vStrCollection* fileTypes = nullptr;
  vStrCollection* missingFiles = nullptr;
  vIntCollection2* robots = nullptr;
  vIntCollection2* operatingSystems = nullptr;
  vIntCollection2* browsers = nullptr;
  vIntCollection3* countries = nullptr;
  vIntCollection3* hosts = nullptr;

  // Builds the 32 empty collections with the module and catalogues 31 of them,
  // the visit collection as kind 17. The visit collection's interval link
  // points here; its receiver of closed visits is the owner's to set.
  explicit vOneTimeIntervalInterest(vAModule* owner);
  // Deletes the 32 collections in position order; the catalogue owns none.
  ~vOneTimeIntervalInterest();

  vOneTimeIntervalInterest(const vOneTimeIntervalInterest&) = delete;
  vOneTimeIntervalInterest& operator=(const vOneTimeIntervalInterest&) = delete;

  // Empties the interval for a new run: the catalogue is filled anew in kind
  // order with kind17 as kind 17 (`visitors` or `visitorKeys`; null means
  // `visitors`), the visit extremes take their start values, the visit
  // collection and every catalogued collection are cleared. Period fields,
  // `year`, `module` and the visit collection's links stay.
  void Reset(vCustomCollection* kind17);
  // Clears every catalogued collection, kind 0 first.
  void ClearCollections();
  // A closed visit of `pages` pages and that length (days) taken into the extremes.
  void FoldVisitExtremes(int32_t pages, double length) {
    if (pages > maxVisitPages) maxVisitPages = pages;
    if (pages < minVisitPages) minVisitPages = pages;
    if (length != 0.0) {
      if (length > maxVisitLength) maxVisitLength = length;
      if (length < minVisitLength) minVisitLength = length;
    }
  }
  // The visit extremes take their start values.
  void ResetVisitExtremes() {
    maxVisitPages = 0;
    minVisitPages = 1;
    maxVisitLength = 0.0;
    minVisitLength = 1.0;
  }
  // Appends the collection to the catalogue, which makes its position its
  // kind, and gives it that kind's titles, columns and display settings.
  void RegisterCollection(vCustomCollection* collection);

  // The collection of a kind, or null outside 0..count-1.
  vCustomCollection* CollectionOfKind(int kind) const {
    return kind >= 0 && kind < catalogue.count ? catalogue.data[kind] : nullptr;
  }

private:
  // The 32 collections lie in one block, made with its pages at once: a run
  // makes a hundred intervals, and their collections one by one took a
  // page fault for nearly every page of them.
  char* room_ = nullptr;

  void CreateCollections();
  void DeleteCollections();
  // Calls f with each collection field in position order.
  template <class F>
  void ForEachField(F&& f);
};
