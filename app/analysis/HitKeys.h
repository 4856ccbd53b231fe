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
  // than the one that made them, a cache line at a time.
  vStrKey uri;
  vStrKey ext;
  vStrKey folder;
  bool extCounts = false;
  // The referrer's, made when the first interval counts it.
  bool referrerMade = false;
  // The referrer's kind, worked out when the first interval counts it.
  int referrerKind = -1;
  int referrerEngine = -1;
  int referrerPathAt = -1;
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
  std::shared_ptr<const vOptStr> agent;
  vStrKey referrer;
  vStrKey referringSite;
  // A search engine referrer's phrase, worked out when the first interval
  // counts it.
  SearchPhraseKey phrase;

  // Every field as a fresh one has it, the room of the phrase's text kept:
  // a record's keys are made anew for every line it carries.
  void Reset() {
    uri = ext = folder = referrer = referringSite = vStrKey{};
    extCounts = referrerMade = false;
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

// The rows the whole range counted a record in, by the part of the hit they
// count, where the thread that counts the whole range also counts the day:
// the day's look-ups of the same texts start from them. On the counting
// thread's stack, for one record.
struct RangeRows {
  enum Part { kMissing, kFileType, kFolder, kPage, kFile, kImage, kReferrer, kReferrerOfKind, kReferringSite, kParts };
  std::array<vOneStrCollectionItem*, kParts> rows{};
};
