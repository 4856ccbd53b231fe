// The texts a record is counted by, with their look-up hashes, made once for
// the whole range and the day that both count the record (or made ahead on
// the parsing thread), and what the first interval worked out of the
// referrer and the agent.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/analysis/SearchPhraseKey.h"
#include "app/statistics/vOptStr.h"
#include "app/statistics/vStrKey.h"

class SharedTextPool;
class vOneStrCollectionItem;
class vAModule;

struct HitKeys {
  // What counting reads of every line first, the referrer's and the
  // phrase's keys after them: a record's keys are read on another thread
  // than the one that made them, a cache line at a time, and a line with
  // neither reads only the fields up to visitTimeout.
  vStrKey uri;
  vStrKey ext;
  vStrKey folder;
  bool extCounts = false;
  // The referrer's, made when the first interval counts it.
  bool referrerMade = false;
  // The referrer's kind, worked out when the first interval counts it.
  int referrerKind = -1;
  // The number the parsing thread gave the URI's text (as cut), 0 for none:
  // a number always stands for the same text, so the rows the text was
  // counted in last are its rows again (RowAnchors). Likewise the referrer's.
  uint64_t uriNumber = 0;
  // Where a copy of the record's agent text comes from when the run's table
  // of agents holds none for it (`agent`, fetched when a visit first needs
  // it); from the pool when there is one.
  SharedTextPool* agentTexts = nullptr;
  // A stored client text found equal to the record's agent text. Client texts
  // are never changed in place and the visit holding it outlives the record's
  // counting, so the next interval's visit that names the same copy needs no
  // compare of the characters. Only within one thread.
  const vOptStr* sameAgent = nullptr;
  // The visit time-out as the first interval's visits asked it of their
  // module, which the next interval's visits share.
  const vAModule* visitTimeoutModule = nullptr;
  double visitTimeout = 0;
  uint64_t referrerNumber = 0;
  vStrKey referrer;
  vStrKey referringSite;
  // A search engine referrer's engine and where its path starts.
  int referrerEngine = -1;
  int referrerPathAt = -1;
  std::shared_ptr<const vOptStr> agent;
  // A search engine referrer's phrase, worked out when the first interval
  // counts it.
  SearchPhraseKey phrase;

  // Every field as a fresh one has it, the room of the phrase's text kept:
  // a record's keys are made anew for every line it carries.
  void Reset() {
    uri = ext = folder = referrer = referringSite = vStrKey{};
    extCounts = referrerMade = false;
    uriNumber = referrerNumber = 0;
    referrerKind = referrerEngine = referrerPathAt = -1;
    phrase.made = false;
    phrase.phrase.clear();
    phrase.hash = 0;
    phrase.code = 0;
    agentTexts = nullptr;
    agent.reset();
    sameAgent = nullptr;
    visitTimeoutModule = nullptr;
    visitTimeout = 0;
  }
};

// The keys of a URI as counting has cut it: the URI, its file type (counted
// only when short enough to be one) and its folder. The keys' texts lie in
// the URI given.
void MakeUriKeys(std::string_view uri, HitKeys& keys);
// The same, where the caller has a 16-bit hash of the URI at hand (its
// field's): it only chooses where the URI is remembered, so a hash of some
// other text costs a miss, never a wrong key.
void MakeUriKeys(std::string_view uri, uint16_t placeHash, HitKeys& keys);

// The row a numbered text was counted in last, in the collection whose
// Stamp() was twinStamp then (vStrCollection::CountTwin); 0 names none.
struct RowAnchor {
  vOneStrCollectionItem* twin = nullptr;
  uint32_t twinStamp = 0;
};

// The whole range's rows by the numbers of the texts they were counted for,
// a table per module for the one thread that counts the whole range's rows:
// a log names a few hundred URIs and referrers over and over, and a look-up
// by text costs a hash probe or a scan and a compare of the text for each
// collection.
struct RowAnchors {
  static constexpr size_t kSlots = 1024;
  // A URI's rows: its missing file, file type, folder and page, file or
  // image row (a URI's kind stays, and another collection has another stamp).
  enum UriRow { kMissingRow, kFileTypeRow, kFolderRow, kKindRow, kUriRows };
  // A referrer's: the other site's URL, the same by page kind, and its site.
  enum ReferrerRow { kReferrerRow, kReferrerOfKindRow, kReferringSiteRow, kReferrerRows };
  template <size_t kRows>
  struct Slot {
    uint64_t number = 0;
    std::array<RowAnchor, kRows> rows{};
  };
  std::array<Slot<kUriRows>, kSlots> uris{};
  std::array<Slot<kReferrerRows>, kSlots> referrers{};

  // The anchors of a text's number, made empty when its slot held another;
  // null for no number.
  template <size_t kRows>
  static RowAnchor* RowsOf(std::array<Slot<kRows>, kSlots>& slots, uint64_t number) {
    if (number == 0) return nullptr;
    Slot<kRows>& slot = slots[number % kSlots];
    if (slot.number != number) slot = Slot<kRows>{number, {}};
    return slot.rows.data();
  }
  RowAnchor* UriRows(uint64_t number) { return RowsOf(uris, number); }
  RowAnchor* ReferrerRows(uint64_t number) { return RowsOf(referrers, number); }
};

// The rows the whole range counted a record in, by the part of the hit they
// count, where the thread that counts the whole range also counts the day:
// the day's look-ups of the same texts start from them. On the counting
// thread's stack, for one record.
struct RangeRows {
  enum Part { kMissing, kFileType, kFolder, kPage, kFile, kImage, kReferrer, kReferrerOfKind, kReferringSite, kParts };
  std::array<vOneStrCollectionItem*, kParts> rows{};
  // Where the rows of the record's numbered texts were found last, when the
  // thread keeps them (the referrer's asked when it counts one); null
  // otherwise.
  RowAnchors* anchors = nullptr;
  RowAnchor* uriRows = nullptr;
  RowAnchor* referrerRows = nullptr;
};
