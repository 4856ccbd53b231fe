// The collection catalogue of an interval: an ordered list of its collections
// in which a collection's position is its kind. A kind means the same in every
// interval (0 is always the pages, 17 the visitors, 30 the hosts), so the
// counting, the finishing step and the report find the matching collection of
// any interval by kind. Registering a collection appends it and dresses it for
// its kind: period names, titles, column codes, traffic divisor, sort mode and
// chart settings. The catalogue owns none of its collections.
#pragma once

#include <cstdint>

#include "QolnLib/core/vArray.h"
#include "app/statistics/vCustomCollection.h"

// The kinds, in registration order.
enum vCollectionKind : int32_t {
  ckPages = 0,
  ckFiles = 1,
  ckImages = 2,
  ckFolders = 3,
  ckEntryPages = 4,
  ckExitPages = 5,
  ckReferringUrls = 6,
  ckReferringSites = 7,
  ckSearchEngines = 8,
  ckSearchPhrases = 9,
  ckSearchKeywords = 10,
  ckRobots = 11,
  ckCountries = 12,
  ckOperatingSystems = 13,
  ckBrowsers = 14,
  ckVisitPaths = 15,
  ckFileTypes = 16,
  ckVisitors = 17,
  ckHits = 18,
  ckDirectRequests = 19,
  ckOutgoingTraffic = 20,
  ckIncomingTraffic = 21,
  ckMissingFiles = 22,
  ckPageReferringUrls = 23,
  ckSiteRootReferringUrls = 24,
  ckFileReferringUrls = 25,
  ckImageReferringUrls = 26,
  ckIconReferringUrls = 27,
  ckVideoReferringUrls = 28,
  ckAudioReferringUrls = 29,
  ckHosts = 30,
};

inline constexpr int kCollectionKindCount = 31;

// Top-chart label styles (chartLabelFlags) and the label each gives a slice;
// the count wins when both bits are set.
inline constexpr int32_t kChartLabelPercent = 1;
inline constexpr int32_t kChartLabelCount = 2;
inline constexpr const char* kChartLabelPercentFormat = "%s (%2.1f%%)";
inline constexpr const char* kChartLabelCountFormat = "%s ( %d )";

// Bytes of the display unit of the kinds whose figures are shown in megabytes.
inline constexpr int32_t kMegabyte = 1048576;

// What registration sets for one kind. English texts, translated when set; a
// null header leaves the collection's text as it is.
struct vKindSettings {
  const char* title;
  const char* valueCaption;  // empty for 22..29, set as it is in every language
  const char* firstCountTitle;
  const char* secondCountTitle;
  const char* secondCountPercentTitle;
  const char* outBytesPercentTitle;
  const char* infoTitle;
  VTABCOLS columns[6];
  uint8_t columnCount;
  bool bars;             // topChartBars = 1
  bool megabytes;        // summaryDivisor = kMegabyte
  int32_t chartLabelFlags;  // set when not 0
  uint8_t sortMode;         // set when not 0
  bool fullKeyInLegend;     // fullKeyInLegend = 1
};

// The settings of a kind 0..30, null for any other.
const vKindSettings* KindSettings(int kind);

// The title given to a collection registered past the last kind.
inline constexpr const char* kUnknownKindTitle = "unknown object";

// Appends the collection to the catalogue, making its kind the position it
// takes, and applies that kind's settings; its column codes are replaced, the
// fields its kind does not name keep their values. A collection registered
// twice stands in the catalogue twice and keeps the later kind.
void RegisterCollection(vArray<vCustomCollection*>& catalogue, vCustomCollection* collection);
