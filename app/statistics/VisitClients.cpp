#include "app/statistics/VisitClients.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/statistics/vOneVisit.h"
#include "app/statistics/vVisitCollection.h"

namespace {

// Floats no later than a quiet visit's first request and no earlier than its
// latest: a float is coarser than the times, so each is rounded outwards.
VisitClients::QuietBounds BoundsOf(double firstTime, double lastTime) {
  float earliest = float(firstTime), latest = float(lastTime);
  if (double(earliest) > firstTime) earliest = std::nextafter(earliest, -std::numeric_limits<float>::infinity());
  if (double(latest) < lastTime) latest = std::nextafter(latest, std::numeric_limits<float>::infinity());
  return VisitClients::QuietBounds{earliest, latest};
}

}  // namespace

void VisitClients::Forget() {
  newest_ = FlatIndex<vOneVisit*>();
  std::vector<vOneVisit*>().swap(notKeyedYet_);
  std::vector<uint64_t>().swap(superseded_);
  supersededCount_ = 0;
  filedSum_ = 0;
  lastClient_ = kNoClient;
  lastVisit_ = nullptr;
  if (quietCount_ || quiet_.Size()) quiet_ = FlatIndex<QuietVisit>();
  quietCount_ = 0;
  quietIndexed_ = quietUnindexed_ = false;
  quietLatest_ = -std::numeric_limits<double>::infinity();
  ordered_ = false;
  latestOf_ = FlatIndex<uint32_t>();
  std::vector<uint32_t>().swap(earlierOf_);
  orderedUpTo_ = 0;
  std::vector<Filed>().swap(unchained_);
  std::vector<uintptr_t>().swap(places_);
  std::vector<TimeSpan>().swap(storedTimes_);
  placesStale_ = true;
  treeOf_ = FlatIndex<uint32_t>();
  std::vector<TimeTree>().swap(trees_);
  stale_ = true;
}

void VisitClients::Rebuild() {
  newest_.Clear();
  notKeyedYet_.clear();
  superseded_.clear();
  supersededCount_ = 0;
  filedSum_ = 0;
  lastClient_ = kNoClient;
  placesStale_ = true;
  for (auto* node = c_.visits.first; node; node = node->next) File(node->item);
  stale_ = false;
}

void VisitClients::KeyNewVisits() {
  if (notKeyedYet_.empty()) return;
  // The newest of a client is the one opened last, in whatever order they
  // are filed.
  bool newest = false;
  for (vOneVisit* v : notKeyedYet_) newest = File(v);
  // The last one filed is its client's answer now, unless it is not its
  // client's newest (late, listed again, older than a quiet one).
  vOneVisit* const last = notKeyedYet_.back();
  if (newest) {
    lastClient_ = ClientOf(last->ip, last->clientKey);
    lastVisit_ = last;
  } else {
    lastClient_ = kNoClient;
  }
  notKeyedYet_.clear();
}

bool VisitClients::File(vOneVisit* v) {
  const uint64_t client = ClientOf(v->ip, v->clientKey);
  filedSum_ ^= FiledMix(client, v);
  if (ordered_ && v->opened >= orderedUpTo_) [[unlikely]] {
    unchained_.push_back(Filed{client, v, v->opened});
    orderedUpTo_ = v->opened + 1;
    // A log whose times went back once and then run on in order asks no
    // more: the notes are not kept for a search that may never come.
    if (unchained_.size() >= kMostUnchained) ChainFiled();
  }
  if (c_.IsLateNumber(v->opened)) [[unlikely]] {
    MarkSuperseded(v->opened);
    return false;
  }
  bool quietAsked = false;
  if (MayHaveQuiet() && v->opened < c_.StoredOpenedEnd()) {
    // v may be older than a stored quiet visit of its client (the list
    // filed again): then that one is the client's newest.
    IndexQuiet();
    const QuietVisit* quiet = quiet_.Find(client);
    if (quiet && quiet->entry && c_.OpenedOfEntry(quiet->entry - 1) > v->opened) {
      MarkSuperseded(v->opened);
      return false;
    }
    quietAsked = true;
  }
  vOneVisit* const before = newest_.Exchange(client, v);
  if (before && before != v && before->opened > v->opened) [[unlikely]] {
    // v is the older one (listed again): the newest stays.
    newest_.Set(client, before);
    MarkSuperseded(v->opened);
    return false;
  }
  // A client the index held has no stored quiet visit (storing one takes its
  // client out of the index), so only a client it lacked is looked for among
  // the quiet ones: a visit of it supersedes the quiet one, which the store
  // keeps.
  if (quietAsked || (!before && quietCount_)) SupersedeQuiet(client);
  if (before && before != v) MarkSuperseded(before->opened);
  return true;
}

void VisitClients::StoredLeft(uint64_t goneSum, uint64_t keptSuperseded) {
  filedSum_ ^= goneSum;
  supersededCount_ = keptSuperseded;
  lastClient_ = kNoClient;
}

void VisitClients::StoredQuiet(uint64_t client, uint32_t entry, double firstTime, double lastTime) {
  quietLatest_ = std::max(quietLatest_, lastTime);
  if (quietIndexed_) {
    const QuietVisit* known = quiet_.Find(client);
    if (!known || known->entry == 0) ++quietCount_;
    quiet_.Set(client, QuietVisit{entry, BoundsOf(firstTime, lastTime)});
  } else {
    quietUnindexed_ = true;
  }
  newest_.Erase(client);
}

void VisitClients::SupersedeQuiet(uint64_t client) {
  QuietVisit* quiet = quiet_.Find(client);
  if (!quiet || quiet->entry == 0) return;
  quiet->entry = 0;
  --quietCount_;
}

size_t VisitClients::QuietCount() {
  // The visits opened since the last search supersede theirs already.
  if (stale_)
    Rebuild();
  else
    KeyNewVisits();
  if (!quietUnindexed_) return quietCount_;
  size_t count = 0;
  QuietOfStore(count);
  return count;
}

uint32_t VisitClients::QuietEntry(uint64_t client, QuietBounds* bounds) {
  IndexQuiet();
  if (quietCount_ == 0) return 0;
  QuietVisit* quiet = quiet_.Find(client);
  if (!quiet || quiet->entry == 0) return 0;
  if (bounds) *bounds = quiet->bounds;
  return quiet->entry;
}

bool VisitClients::IsQuietEntry(size_t k) const {
  const QuietVisit* quiet = quiet_.Find(c_.ClientOfEntry(k));
  return quiet && quiet->entry == k + 1;
}

void VisitClients::IndexQuiet() {
  if (!quietUnindexed_) return;
  quiet_ = QuietOfStore(quietCount_);
  quietIndexed_ = true;
  quietUnindexed_ = false;
}

FlatIndex<VisitClients::QuietVisit> VisitClients::QuietOfStore(size_t& count) const {
  FlatIndex<QuietVisit> quiet;
  count = 0;
  if (!c_.HasStore()) return quiet;
  // A visit was stored quiet only while it was its client's newest, and a
  // later one of the client, stored or in the list, supersedes it: so the
  // quiet ones are each client's newest stored visit, unless the list has
  // a newer one. Late visits are no client's newest.
  // The entries' clients are read once, in the store's order.
  const size_t entries = c_.Entries();
  std::vector<uint64_t> clientOf(entries, kNoClient);
  for (size_t k = 0; k < entries; ++k) {
    if (!c_.IsLateNumber(c_.OpenedOfEntry(k))) clientOf[k] = c_.ClientOfEntry(k);
  }
  quiet.Reserve(DistinctKeysAbout(clientOf, kNoClient));
  for (size_t k = 0; k < entries; ++k) {
    const uint64_t client = clientOf[k];
    if (client == kNoClient) continue;
    const QuietVisit* known = quiet.Find(client);
    if (!known || c_.OpenedOfEntry(known->entry - 1) < c_.OpenedOfEntry(k))
      quiet.Set(client, QuietVisit{uint32_t(k) + 1, {}});
  }
  for (auto* node = c_.visits.first; node; node = node->next) {
    const vOneVisit& v = *node->item;
    if (c_.IsLateNumber(v.opened)) continue;
    QuietVisit* known = quiet.Find(ClientOf(v.ip, v.clientKey));
    if (known && known->entry && c_.OpenedOfEntry(known->entry - 1) < v.opened) known->entry = 0;
  }
  for (size_t k = 0; k < entries; ++k) {
    if (clientOf[k] == kNoClient) continue;
    QuietVisit* known = quiet.Find(clientOf[k]);
    if (!known || known->entry != k + 1) continue;
    // Read here, in the order the entries lie: logs joined ask for nearly
    // every client's, which read each alone would be far off in the store.
    double first, last;
    c_.TimesOfEntry(k, first, last);
    known->bounds = BoundsOf(first, last);
    ++count;
  }
  return quiet;
}

void VisitClients::EntryMoved(size_t from, size_t to) {
  if (quietIndexed_) {
    QuietVisit* quiet = quiet_.Find(c_.ClientOfEntry(to));
    if (quiet && quiet->entry == from + 1) quiet->entry = uint32_t(to) + 1;
  }
  // The same visit, its times as they were.
  Place(c_.OpenedOfEntry(to), StoredPlace(to));
}

void VisitClients::MakeOrders() {
  // Each visit's client by its opening number, then the chains in that order.
  const uint32_t n = c_.NextOpened();
  std::vector<uint64_t> clientOf(n, kNoClient);
  const auto listed = [&](const vOneVisit& v) {
    if (v.opened < n) clientOf[v.opened] = ClientOf(v.ip, v.clientKey);
  };
  for (auto* node = c_.visits.first; node; node = node->next) listed(*node->item);
  c_.ForEachWaiting([&](const vOneVisit* v) { listed(*v); });
  if (c_.HasStore())
    for (size_t k = 0; k < c_.WrittenEntries(); ++k)
      if (const uint32_t opened = c_.OpenedOfEntry(k); opened < n) clientOf[opened] = c_.ClientOfEntry(k);
  latestOf_ = FlatIndex<uint32_t>();
  latestOf_.Reserve(DistinctKeysAbout(clientOf, kNoClient));
  earlierOf_.assign(n, 0);
  for (uint32_t opened = 0; opened < n; ++opened) {
    if (clientOf[opened] != kNoClient) earlierOf_[opened] = latestOf_.Exchange(clientOf[opened], opened + 1);
  }
  orderedUpTo_ = n;
  ordered_ = true;
  placesStale_ = true;
  treeOf_ = FlatIndex<uint32_t>();
  trees_.clear();
}

void VisitClients::ChainFiled() {
  if (unchained_.empty()) return;
  // Filed in opening order, so the last one is the latest.
  const uint32_t last = unchained_.back().opened;
  if (last >= earlierOf_.size()) Grow(earlierOf_, last);
  if (!placesStale_ && last >= places_.size()) Grow(places_, last);
  const size_t n = unchained_.size();
  for (size_t i = 0; i < n; ++i) {
    const Filed& f = unchained_[i];
    earlierOf_[f.opened] = latestOf_.Exchange(f.client, f.opened + 1);
    // A visit that left the list since was placed where it went.
    if (!placesStale_ && places_[f.opened] == 0) places_[f.opened] = reinterpret_cast<uintptr_t>(f.visit);
  }
  unchained_.clear();
}

void VisitClients::PlaceAll() {
  places_.assign(std::max<size_t>(c_.NextOpened(), earlierOf_.size()), 0);
  // The store may have taken visits again meanwhile, with wider times.
  std::vector<TimeSpan>().swap(storedTimes_);
  const auto listed = [&](vOneVisit* v) {
    if (v->opened < places_.size()) places_[v->opened] = reinterpret_cast<uintptr_t>(v);
  };
  for (auto* node = c_.visits.first; node; node = node->next) listed(node->item);
  c_.ForEachWaiting(listed);
  if (!c_.HasStore()) {
    placesStale_ = false;
    return;
  }
  const size_t entries = c_.WrittenEntries();
  // The whole range's visits stay stored to the end of the run, and late
  // requests that come in numbers (logs joined, each going back over the
  // other's days) walk nearly every client's: their times are read now, in
  // the order the entries lie, and not each alone when first walked, far
  // off in the store. A day's store is read as it is asked.
  const bool readTimes = !c_.ofDay;
  for (size_t k = 0; k < entries; ++k) {
    const uint32_t opened = c_.OpenedOfEntry(k);
    if (opened >= places_.size()) continue;
    places_[opened] = StoredPlace(k);
    if (!readTimes) continue;
    TimeSpan& known = KnowTimes(opened);
    c_.TimesOfEntry(k, known.first, known.last);
  }
  placesStale_ = false;
}

void VisitClients::OrderAndPlace() {
  // A visit waiting to be stored is found by its address, as a listed one:
  // the visits wait on until one found is listed again from the store.
  if (!ordered_) MakeOrders();
  // The visits opened since the last search are filed, then join their
  // clients' orders.
  if (stale_)
    Rebuild();
  else
    KeyNewVisits();
  ChainFiled();
  if (placesStale_) PlaceAll();
}

void VisitClients::TimesAt(uint32_t opened, uintptr_t where, double& first, double& last) const {
  if (IsStoredPlace(where)) {
    TimeSpan& known = KnowTimes(opened);
    if (std::isnan(known.first)) c_.TimesOfEntry(EntryOfPlace(where), known.first, known.last);
    first = known.first;
    last = known.last;
  } else {
    const vOneVisit* v = reinterpret_cast<const vOneVisit*>(where);
    first = v->firstTime;
    last = v->lastTime;
  }
}

VisitClients::Answer VisitClients::Search(uint64_t client, double time, double timeout, bool beside) {
  if (beside) return Beside(client, time, timeout);
  if (stale_)
    Rebuild();
  else
    KeyNewVisits();
  // A visit whose address or client was changed after it was added is filed
  // under its old key; the list is the truth, so look again from it.
  if (const vOneVisit* v = FiledNewest(client); v && ClientOf(v->ip, v->clientKey) != client) Rebuild();
  // Then Find's own rule, asked of the index itself rather than of the
  // answer kept for the client asked last: the newest it finds holds its
  // client's key, so Find does not come back here.
  lastClient_ = kNoClient;
  Answer otherwise;
  if (vOneVisit* const v = Find(client, time, timeout, otherwise))
    return Answer{Answer::Goes::listed, false, 0, reinterpret_cast<uintptr_t>(v)};
  return otherwise;
}

VisitClients::Answer VisitClients::FindQuiet(uint64_t client, double time, double timeout) {
  if (PastQuiet(time, timeout)) return Answer{};
  QuietBounds bounds;
  const uint32_t entry = QuietEntry(client, &bounds);
  if (entry == 0 || vOneVisit::TimedOut(double(bounds.latest), time, timeout)) return Answer{};
  // Too early for the quiet visit by its bound alone (logs joined, each
  // going back over the other's days): its entry, far off in the store, is
  // not read.
  if (vOneVisit::Predates(double(bounds.earliest), time, timeout)) return Earlier(client, time, timeout);
  double first, last;
  c_.TimesOfEntry(entry - 1, first, last);
  if (vOneVisit::TimedOut(last, time, timeout)) return Answer{};
  // Too early for the quiet visit, which stays stored.
  if (vOneVisit::Predates(first, time, timeout)) return Earlier(client, time, timeout);
  return Answer{Answer::Goes::quiet, false, entry - 1, 0};
}

VisitClients::Answer VisitClients::Earlier(uint64_t client, double time, double timeout) {
  uintptr_t where = 0;
  const uint32_t opened = FindEarlier(client, time, timeout, &where);
  if (opened == kNone) return Answer{Answer::Goes::nowhere, true, 0, 0};
  return Answer{Answer::Goes::placed, true, opened, where};
}

VisitClients::Answer VisitClients::Beside(uint64_t client, double time, double timeout) {
  bool late = false;
  uintptr_t where = 0;
  const uint32_t opened = FindForRequest(client, time, timeout, &where, &late);
  if (opened == kNone) return Answer{Answer::Goes::nowhere, late, 0, 0};
  return Answer{Answer::Goes::placed, late, opened, where};
}

uint32_t VisitClients::FindForRequest(uint64_t client, double time, double timeout, uintptr_t* where, bool* late) {
  *late = false;
  OrderAndPlace();
  const uint32_t* latest = latestOf_.Find(client);
  for (uint32_t at = latest ? *latest : 0; at != 0; at = earlierOf_[at - 1]) {
    const uint32_t opened = at - 1;
    const uintptr_t w = PlacedAt(opened);
    // A visit opened late is never its client's newest.
    if (w == 0 || c_.IsLateNumber(opened)) continue;
    double first, last;
    TimesAt(opened, w, first, last);
    if (vOneVisit::TimedOut(last, time, timeout)) return kNone;
    if (!vOneVisit::Predates(first, time, timeout)) {
      *where = w;
      // Mostly the newest a tree reads again anyway; not so when a newer
      // one is gone.
      if (const uint32_t* tree = treeOf_.Find(client)) {
        TimeTree& t = trees_[*tree - 1];
        const auto it = std::lower_bound(t.opened.begin(), t.opened.end(), opened);
        if (it != t.opened.end() && *it == opened) t.found.push_back(uint32_t(it - t.opened.begin()));
      }
      return opened;
    }
    *late = true;
    return EarlierPlaced(client, time, timeout, where);
  }
  return kNone;
}

uint32_t VisitClients::FindEarlier(uint64_t client, double time, double timeout, uintptr_t* where) {
  OrderAndPlace();
  return EarlierPlaced(client, time, timeout, where);
}

uintptr_t VisitClients::PlaceIfItHolds(uint32_t opened, double time, double timeout) const {
  const uintptr_t w = PlacedAt(opened);
  if (w == 0) return 0;
  TimeSpan span;
  TimesAt(opened, w, span.first, span.last);
  return FallsWithin(span, time, timeout) ? w : 0;
}

uint32_t VisitClients::EarlierPlaced(uint64_t client, double time, double timeout, uintptr_t* where) {
  // Newest first, so the one opened last wins where two qualify.
  const uint32_t* latest = latestOf_.Find(client);
  const uint32_t newest = latest ? *latest : 0;
  uint32_t walked = 0;
  const bool hasTree = treeOf_.Find(client) != nullptr;
  if (!hasTree)
    for (uint32_t at = newest; at != 0; at = earlierOf_[at - 1]) {
      // A client with many visits is searched by its tree.
      if (++walked > kChainWalkedAtMost) break;
      const uint32_t opened = at - 1;
      // The client's newest visit is among them: the request comes before it.
      const uintptr_t w = PlaceIfItHolds(opened, time, timeout);
      if (w == 0) continue;
      *where = w;
      return opened;
    }
  if (!hasTree && walked <= kChainWalkedAtMost) return kNone;
  TimeTree& tree = TreeOf(client, newest);
  const size_t at = FindInTree(tree, time, timeout, where);
  if (at == SIZE_MAX) return kNone;
  // The request goes on with it, and may widen its times.
  tree.found.push_back(uint32_t(at));
  return tree.opened[at];
}

bool VisitClients::JoinNode(TimeTree& tree, size_t l, size_t j) {
  const std::vector<TimeSpan>& below = tree.levels[l - 1];
  TimeSpan joined = kNoTimes;
  const size_t end = std::min(below.size(), (j + 1) * TimeTree::kFanOut);
  for (size_t c = j * TimeTree::kFanOut; c < end; ++c) joined = joined.With(below[c]);
  TimeSpan& span = tree.levels[l][j];
  if (span == joined) return false;
  span = joined;
  return true;
}

VisitClients::TimeSpan VisitClients::LeafTimes(uint32_t opened) const {
  // A visit gone is found by no request.
  TimeSpan span = kNoTimes;
  if (const uintptr_t w = PlacedAt(opened)) TimesAt(opened, w, span.first, span.last);
  return span;
}

void VisitClients::ReadLeaf(TimeTree& tree, size_t at) const {
  const TimeSpan span = LeafTimes(tree.opened[at]);
  TimeSpan& leaf = tree.levels[0][at];
  if (leaf == span) return;
  // A visit's times only widen (a new leaf's from none): the spans above it
  // widen by it alone, without reading their other stretches. A visit gone
  // narrows its leaf, and those above are joined again from below.
  const bool widens = span.first <= leaf.first && span.last >= leaf.last;
  leaf = span;
  // A span that stays as it was leaves those above it as they were.
  size_t j = at;
  for (size_t l = 1; l < tree.levels.size(); ++l) {
    j /= TimeTree::kFanOut;
    if (widens) {
      TimeSpan& node = tree.levels[l][j];
      const TimeSpan joined = node.With(span);
      if (joined == node) break;
      node = joined;
    } else if (!JoinNode(tree, l, j)) {
      break;
    }
  }
}

VisitClients::TimeTree& VisitClients::TreeOf(uint64_t client, uint32_t latest) {
  uint32_t* known = treeOf_.Find(client);
  if (!known) {
    trees_.emplace_back();
    treeOf_.Set(client, uint32_t(trees_.size()));
    known = treeOf_.Find(client);
  }
  TimeTree& tree = trees_[*known - 1];
  // The visits opened since the tree was last brought up to date, in
  // opening order.
  const size_t had = tree.opened.size();
  const uint32_t after = had ? tree.opened.back() : 0;
  const auto isFresh = [&](uint32_t at) { return at != 0 && (had == 0 || at - 1 > after); };
  size_t fresh = 0;
  for (uint32_t at = latest; isFresh(at); at = earlierOf_[at - 1]) ++fresh;
  // Put in place from the back: the chain runs newest first.
  tree.opened.resize(had + fresh);
  uint32_t chain = latest;
  for (size_t i = had + fresh; i > had; chain = earlierOf_[chain - 1]) tree.opened[--i] = chain - 1;
  const size_t n = tree.opened.size();
  if (n > tree.room) {
    // Room doubled: the leaves are read again, the nodes made over them.
    size_t room = std::max<size_t>(64, tree.room);
    while (room < n) room *= 2;
    tree.room = room;
    tree.levels.clear();
    for (size_t spans = room;; spans = (spans + TimeTree::kFanOut - 1) / TimeTree::kFanOut) {
      tree.levels.emplace_back(spans, kNoTimes);
      if (spans == 1) break;
    }
    for (size_t at = 0; at < n; ++at) tree.levels[0][at] = LeafTimes(tree.opened[at]);
    for (size_t l = 1; l < tree.levels.size(); ++l)
      for (size_t j = 0; j < tree.levels[l].size(); ++j) JoinNode(tree, l, j);
  } else {
    for (size_t at = had; at < n; ++at) ReadLeaf(tree, at);
    // The newest visit when last read went on since, and so did those
    // searches found.
    if (tree.newestAt < had) ReadLeaf(tree, tree.newestAt);
    for (const uint32_t at : tree.found) ReadLeaf(tree, at);
  }
  tree.found.clear();
  // The client's newest visit is the one opened last that was not opened late.
  for (size_t at = n; at-- > had;)
    if (!c_.IsLateNumber(tree.opened[at])) {
      tree.newestAt = at;
      break;
    }
  return tree;
}

size_t VisitClients::FindInTree(const TimeTree& tree, double time, double timeout, uintptr_t* where) const {
  // The rightmost leaf first: of the visits the request falls within, the
  // one opened last. A node's stretches are looked at from the right, one at
  // a time, and the search goes down into the first that may hold the
  // request; those left of it are looked at only when nothing below it
  // does. A stretch none of whose visits can hold the request is passed by
  // whole, as the walk over visits passes each.
  const auto mayHold = [&](const TimeSpan& span) { return FallsWithin(span, time, timeout); };
  const uint32_t top = uint32_t(tree.levels.size() - 1);
  if (!mayHold(tree.levels[top][0])) return SIZE_MAX;
  // A leaf holds its visit's times as they are (TreeOf read again those
  // that may have widened), so only where the visit lies is asked.
  const auto placed = [&](size_t at) {
    const uintptr_t w = at < tree.opened.size() ? PlacedAt(tree.opened[at]) : 0;
    if (w != 0) *where = w;
    return w != 0;
  };
  if (top == 0) return placed(0) ? 0 : SIZE_MAX;
  // For each level gone down: the node's stretches from `begin` to before
  // `next` are still to be looked at.
  struct Node {
    const TimeSpan* below;
    uint32_t level;
    size_t begin, next;
  };
  Node stack[24];
  size_t depth = 0;
  const auto enter = [&](uint32_t level, size_t at) {
    const std::vector<TimeSpan>& below = tree.levels[level - 1];
    const size_t begin = at * TimeTree::kFanOut;
    stack[depth++] = Node{below.data(), level, begin, std::min(below.size(), begin + TimeTree::kFanOut)};
  };
  enter(top, 0);
  while (depth > 0) {
    Node& node = stack[depth - 1];
    const TimeSpan* const below = node.below;
    size_t c = node.next;
    while (c > node.begin && !mayHold(below[c - 1])) --c;
    if (c == node.begin) {
      --depth;
      continue;
    }
    node.next = --c;
    if (node.level == 1) {
      if (placed(c)) return c;
    } else {
      enter(node.level - 1, c);
    }
  }
  return SIZE_MAX;
}
