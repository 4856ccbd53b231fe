// VisitClients: how a visit collection finds the visit a client's request
// goes on with, in one place. A client is its address and the 16-bit key of
// its agent text; its visits lie in the collection's list or, packed, in its
// store. The look-ups kept here are all made from those visits:
//  - each client's newest visit while it is listed: the one a request in time
//    order goes on with, asked for every line;
//  - the listed visits that are no client's newest (superseded: the store
//    may take them), with a sum over every filed visit that tells whether
//    the marks still answer as the list would;
//  - each client's newest visit stored quiet (a newest visit idle for long,
//    packed while the run goes on);
//  - once a request has come before its client's newest visit (a line
//    written late, logs joined out of order), each client's visits in the
//    order they were opened, and where each one lies, so the late request
//    finds the earlier visit it goes on with, stored or not.
// Which visits were opened late is a fact of the visits, kept by the
// collection; everything here is derived. Whatever moves visits either marks
// the look-ups stale (Stale) or drops them with their room (Forget); both are
// made again from the visits at the next search (Rebuild), the quiet ones
// and the orders of visits only when a search needs them.
//
// It is the visit collection's own part, held by it alone and seen by
// nothing else: the collection asks it once per request (Find, or Search)
// and acts on the Answer, and tells it of visits that move; it reads the
// collection only through the face vVisitCollection.h gives it. Each keeps
// its own state.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"
#include "app/statistics/vOneVisit.h"
class vVisitCollection;

class VisitClients {
public:
  explicit VisitClients(const vVisitCollection& visits) : c_(visits) {}
  VisitClients(const VisitClients&) = delete;
  VisitClients& operator=(const VisitClients&) = delete;

  static constexpr uint64_t kNoClient = ~uint64_t(0);
  static uint64_t ClientOf(uint32_t address, int16_t clientKey) {
    return uint64_t(address) << 16 | uint16_t(clientKey);
  }

  // Sets of visits by opening number, one bit each, grown as numbers come.
  static bool HasBit(const std::vector<uint64_t>& bits, uint32_t n) {
    const size_t word = n >> 6;
    return word < bits.size() && (bits[word] >> (n & 63) & 1) != 0;
  }
  // False when the bit was set already.
  static bool SetBit(std::vector<uint64_t>& bits, uint32_t n) {
    const size_t word = n >> 6;
    if (word >= bits.size()) bits.resize(word + 1 + bits.size() / 2);
    const uint64_t bit = uint64_t(1) << (n & 63);
    if (bits[word] & bit) return false;
    bits[word] |= bit;
    return true;
  }
  static void ClearBit(std::vector<uint64_t>& bits, uint32_t n) {
    const size_t word = n >> 6;
    if (word < bits.size()) bits[word] &= ~(uint64_t(1) << (n & 63));
  }

  // The one forget: every look-up goes with its room, for when the visits
  // leave the list at once (packed, unpacked, woken, emptied). The store
  // then holds no visit stored quiet.
  void Forget();
  // The list changed in a way the look-ups did not follow (a visit taken out,
  // the list laid anew): they are made again at the next search.
  void Stale() {
    stale_ = true;
    placesStale_ = true;
  }
  bool IsStale() const { return stale_; }
  // The one rebuild: the newest visits, the superseded marks and their sum
  // from the list, the quiet ones kept (the store did not change).
  void Rebuild();

  // A visit the list took; keyed at the next search, by the address and
  // client it has then (whoever adds it may fill those in after adding).
  void Added(vOneVisit* v) {
    if (!stale_) notKeyedYet_.push_back(v);
  }
  // Files the visits added since the last search.
  void KeyNewVisits();

  // What a search for a request's visit came back with: the visit the
  // request goes on with, or none. A stored visit is told by where it lies;
  // the collection lists it again (or wakes it, when it is its client's
  // quiet one) before the request goes on with it.
  struct Answer {
    enum class Goes : uint8_t {
      nowhere,  // a new visit opens for the request
      listed,   // the client's newest visit, listed at `where`
      placed,   // the visit opened as `number`, lying at `where` (StoredPlace)
      quiet,    // the client's quiet visit, the store's entry `number`
    };
    Goes goes = Goes::nowhere;
    // The request came before its client's newest visit: a visit opened for
    // it is late, and the one it goes on with is used late.
    bool late = false;
    uint32_t number = 0;
    uintptr_t where = 0;
    // Two words, handed back in registers: asked for every line.
    vOneVisit* Listed() const { return reinterpret_cast<vOneVisit*>(where); }
  };
  // The one search for the visit a request of the client at `time` goes on
  // with: its newest visit while the request falls within its time-out; a
  // request before it goes on with the earlier visit whose time-out it falls
  // within, the one opened last when two do (FindEarlier); a client with no
  // newest visit listed, with its quiet one. Asked for every line, so the
  // usual answer, the client's newest listed visit, is handed back alone and
  // told here; any other goes to `otherwise`, told out of line, and null is
  // returned. The look-ups must not be stale.
  vOneVisit* Find(uint64_t client, double time, double timeout, Answer& otherwise) {
    vOneVisit* const v = NewestListed(client);
    // A visit given another key after it was filed: the list is the truth.
    if (v && ClientOf(v->ip, v->clientKey) == client) [[likely]] {
      if (vOneVisit::TimedOut(v->lastTime, time, timeout)) {
        otherwise = Answer{};
        return nullptr;
      }
      if (!vOneVisit::Predates(v->firstTime, time, timeout)) [[likely]]
        return v;
      otherwise = Earlier(client, time, timeout);
      return nullptr;
    }
    if (v)
      otherwise = Search(client, time, timeout, false);
    else
      otherwise = MayHaveQuiet() ? FindQuiet(client, time, timeout) : Answer{};
    return nullptr;
  }
  // Find, whatever the state of the look-ups (made again first when stale);
  // `beside` while the collection lists visits beside a packed store, whose
  // visits then answer as listed ones would.
  Answer Search(uint64_t client, double time, double timeout, bool beside);

  // A visit that no request but a late one can continue: stored with the
  // next visits left.
  bool IsSuperseded(uint32_t opened) const { return HasBit(superseded_, opened); }
  uint64_t SupersededCount() const { return supersededCount_; }
  uint64_t NewestCount() const { return newest_.Size(); }
  uint64_t FiledSum() const { return filedSum_; }
  // A change of either changes the result, so a sum of these over the
  // visits changes when any one visit's key does.
  static uint64_t FiledMix(uint64_t client, const vOneVisit* v) {
    uint64_t h = client ^ uint64_t(reinterpret_cast<uintptr_t>(v)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  }
  // A superseded visit leaves the list for the store: its mark goes.
  void LeftList(uint32_t opened) { ClearBit(superseded_, opened); }
  // The store took the visits left behind, `goneSum` the sum of their mixes:
  // the visits still listed are the clients' newest and `keptSuperseded`
  // superseded ones.
  void StoredLeft(uint64_t goneSum, uint64_t keptSuperseded);
  // The listed newest visit of the client went into the store as quiet, as
  // its `entry` (one past its place among the entries, written or waiting)
  // with its first and latest request.
  void StoredQuiet(uint64_t client, uint32_t entry, double firstTime, double lastTime);

  // Whether some client's newest visit may lie stored quiet.
  bool MayHaveQuiet() const { return quietCount_ || quietUnindexed_; }
  // Clients whose newest visit is stored quiet.
  size_t QuietCount();
  // The same from the index of quiet visits, made now unless it is kept: the
  // entries it names are those IsQuietEntry tells.
  size_t IndexedQuietCount() {
    IndexQuiet();
    return quietCount_;
  }
  // Times at or before a quiet visit's first request and at or after its
  // latest: most requests that come for its client are told from them alone
  // whether they may continue it, without reading its entry.
  struct QuietBounds {
    float earliest = 0;
    float latest = 0;
  };
  // Whether the store's entry k is the quiet visit of the client it holds.
  bool IsQuietEntry(size_t k) const;
  // The client's quiet visit leaves the store for the list, where it is
  // filed as its newest.
  void WokeQuiet(uint64_t client) { SupersedeQuiet(client); }

  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  // Where a visit lies, while the orders of visits are kept: a listed (or
  // waiting) visit by its address, a stored one as its place among the
  // entries, shifted up one bit with the lowest bit set; 0 for none.
  static uintptr_t StoredPlace(size_t k) { return uintptr_t(k) << 1 | 1; }
  static bool IsStoredPlace(uintptr_t where) { return where & 1; }
  static size_t EntryOfPlace(uintptr_t where) { return size_t(where >> 1); }
  // The store wrote visit `opened`, whose requests span first..last, as its
  // entry k.
  void Placed(uint32_t opened, size_t k, double first, double last) {
    if (!ordered_ || placesStale_) return;
    Place(opened, StoredPlace(k));
    KnowTimes(opened) = TimeSpan{first, last};
  }
  // A request at `time` was kept beside stored visit `opened`, which takes
  // it later: its times as known widen now.
  void Widened(uint32_t opened, double time) {
    if (!ordered_ || placesStale_ || opened >= storedTimes_.size()) return;
    TimeSpan& known = storedTimes_[opened];
    if (std::isnan(known.first)) return;  // unread: read with the request
    known.first = std::min(known.first, time);
    known.last = std::max(known.last, time);
  }
  // A visit listed again (woken from the store).
  void Placed(uint32_t opened, vOneVisit* v) { Place(opened, reinterpret_cast<uintptr_t>(v)); }
  // Where visit `opened` lies now, as a search would find it.
  uintptr_t PlaceOf(uint32_t opened) {
    if (placesStale_) PlaceAll();
    return PlacedAt(opened);
  }
  // The store's entries moved: where each lies is told again when asked.
  void PlacesMoved() { placesStale_ = true; }
  // The store's last entry moved to place k (the one there was taken out).
  void EntryMoved(size_t from, size_t to);

  // A visit's first and latest request, or those of a stretch of visits:
  // side by side, as a search reads both.
  struct TimeSpan {
    double first, last;
    bool operator==(const TimeSpan&) const = default;
    // The span over both.
    TimeSpan With(const TimeSpan& other) const {
      return TimeSpan{std::min(first, other.first), std::max(last, other.last)};
    }
  };
  // The span of no visit, which no request falls within.
  static constexpr TimeSpan kNoTimes{std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
  // Whether a request at `time` falls within a visit, or may within a
  // stretch of visits, of that span (vOneVisit::FallsWithin): the test of
  // a leaf and of every node above it alike.
  static bool FallsWithin(const TimeSpan& span, double time, double timeout) {
    return vOneVisit::FallsWithin(span.first, span.last, time, timeout);
  }

private:
  const vVisitCollection& c_;

  // The client's newest visit while it is listed, or null. Asked for every
  // line: many lines come from the client of the line before, whose newest
  // visit is still the answer unless something was filed since.
  vOneVisit* NewestListed(uint64_t client) {
    if (!notKeyedYet_.empty()) KeyNewVisits();
    if (client == lastClient_) return lastVisit_;
    vOneVisit* const* at = newest_.Find(client);
    if (!at) return nullptr;
    lastClient_ = client;
    lastVisit_ = *at;
    return lastVisit_;
  }
  // The client's newest listed visit as filed, or null: the visits added
  // since are filed first (KeyNewVisits), and a visit given another key
  // after it was filed is still filed under its old one.
  vOneVisit* FiledNewest(uint64_t client) const {
    vOneVisit* const* at = newest_.Find(client);
    return at ? *at : nullptr;
  }
  // A request of a client with no newest visit listed: its quiet visit when
  // the request falls within it, an earlier visit when it comes before it.
  Answer FindQuiet(uint64_t client, double time, double timeout);
  // A request before its client's newest visit: FindEarlier's visit, or none.
  Answer Earlier(uint64_t client, double time, double timeout);
  // Search while the collection lists visits beside a packed store.
  Answer Beside(uint64_t client, double time, double timeout);
  // A request later than every quiet visit's time-out continues none.
  bool PastQuiet(double time, double timeout) const { return vOneVisit::TimedOut(quietLatest_, time, timeout); }
  // The entry of the client's quiet visit (one past its place), 0 for none,
  // and its bounds.
  uint32_t QuietEntry(uint64_t client, QuietBounds* bounds = nullptr);
  // The visit of the client's, other than its newest, that a request at
  // `time` goes on with: of those whose time-out the request falls within,
  // the one opened last. Its opening number, or kNone; `where` receives
  // where it lies (Place).
  uint32_t FindEarlier(uint64_t client, double time, double timeout, uintptr_t* where);
  // The visit of the client's a request at `time` goes on with, stored or
  // listed, as a search over every visit listed would find it: its newest
  // visit (the one opened last that was not opened late) while the request
  // falls within its time-out, and when the request comes before it (`late`
  // set), FindEarlier's. Its opening number, or kNone.
  uint32_t FindForRequest(uint64_t client, double time, double timeout, uintptr_t* where, bool* late);

  // Files v under the key it holds now; true when it is its client's newest.
  bool File(vOneVisit* v);
  void MarkSuperseded(uint32_t opened) {
    if (SetBit(superseded_, opened)) ++supersededCount_;
  }
  // A later visit of the client was filed: its stored quiet one, if any, is
  // superseded (the store keeps it).
  void SupersedeQuiet(uint64_t client);
  // The quiet index made from the store and the list, unless it is kept or
  // no visit is stored quiet.
  void IndexQuiet();
  struct QuietVisit {
    uint32_t entry = 0;  // one past its place among the entries; 0 once superseded
    QuietBounds bounds;
  };
  // The index as the store and the list tell it: each client's newest
  // stored visit, unless one in the list is newer; `count` of them.
  FlatIndex<QuietVisit> QuietOfStore(size_t& count) const;
  // Each client's visits in opening order, from the visits there are.
  void MakeOrders();
  // Where each visit lies, told again.
  void PlaceAll();
  // The orders of visits and where each lies, made or brought up to date.
  void OrderAndPlace();
  // FindEarlier once the orders and places are up to date.
  uint32_t EarlierPlaced(uint64_t client, double time, double timeout, uintptr_t* where);
  // A client with many visits (a crawler that hides, many people behind one
  // address and browser) has them kept findable by time as well: its visits
  // in opening order, and over them a tree of the earliest first time and
  // the latest last time of each stretch, so a late request looks only into
  // the stretches whose time-outs it falls within, however many visits the
  // client has. A visit's times only widen, and only while it is its
  // client's newest or after a search found it for a request: those are read
  // again at the client's next search, every other one stays as it was read.
  struct TimeTree {
    std::vector<uint32_t> opened;
    // levels[0]: a span for each visit by its place in `opened` (room of
    // them); each span of levels[l] covers kFanOut of levels[l - 1]; the
    // last level is the one span over all. Eight spans below a node lie on
    // two cache lines side by side, and a search over a client's many
    // visits passes a third of the levels a tree of two would have: the
    // lower levels of a long run's trees are never in the cache.
    static constexpr size_t kFanOut = 8;
    std::vector<std::vector<TimeSpan>> levels;
    size_t room = 0;
    size_t newestAt = 0;
    std::vector<uint32_t> found;  // places whose visits searches found since
  };
  static constexpr uint32_t kChainWalkedAtMost = 64;
  // The client's tree made, or brought up to date, from its order of visits.
  TimeTree& TreeOf(uint64_t client, uint32_t latest);
  // The leaf's times read again from its visit, and the nodes above it made
  // anew as far as they change.
  void ReadLeaf(TimeTree& tree, size_t at) const;
  // A leaf's times: the visit's first and last, or none (an empty stretch)
  // for a visit gone.
  TimeSpan LeafTimes(uint32_t opened) const;
  // Span j of level l made from those below it; false when it stays as it was.
  static bool JoinNode(TimeTree& tree, size_t l, size_t j);
  // The visit opened last whose time-out the request falls within, by the
  // tree; its place in the tree, or SIZE_MAX.
  size_t FindInTree(const TimeTree& tree, double time, double timeout, uintptr_t* where) const;
  // Where visit `opened` lies as last placed; 0 when nowhere.
  uintptr_t PlacedAt(uint32_t opened) const { return opened < places_.size() ? places_[opened] : 0; }
  // Where the visit opened as `opened` lies, when the request falls within
  // it: not past its time-out, not before its first request's; else 0.
  uintptr_t PlaceIfItHolds(uint32_t opened, double time, double timeout) const;
  // The first and latest request of visit `opened`, which lies at `where`.
  void TimesAt(uint32_t opened, uintptr_t where, double& first, double& last) const;
  // The visits filed since the orders were last brought up to date join
  // their clients' orders.
  void ChainFiled();
  // Where visit `opened` lies now, while the places are kept; a visit opened
  // since they were made gets its room.
  void Place(uint32_t opened, uintptr_t where) {
    if (!ordered_ || placesStale_) return;
    if (opened >= places_.size()) Grow(places_, opened);
    places_[opened] = where;
  }
  // Room in a table by opening number up to `opened`, with more to spare.
  template <class T>
  static void Grow(std::vector<T>& table, uint32_t opened) {
    table.resize(std::max<size_t>(size_t(opened) + 1, table.size() * 2 + 64));
  }

  // The newest visits of the listed clients, and the visits added since the
  // last search; while stale_, the next search makes them again.
  FlatIndex<vOneVisit*> newest_;
  std::vector<vOneVisit*> notKeyedYet_;
  bool stale_ = false;
  // The index's answer for the client last asked for or filed; forgotten
  // whenever the index is made again.
  uint64_t lastClient_ = kNoClient;
  vOneVisit* lastVisit_ = nullptr;
  // The listed visits that are no client's newest, marked by opening number
  // as they are filed, so storing them needs no look-up per open visit.
  // With them, a sum over every filed visit of its key and itself: a walk
  // that sums the keys the visits hold now tells whether any was given
  // another client after it was filed (then the marks do not answer as the
  // list would, and the look-ups are made again).
  std::vector<uint64_t> superseded_;
  uint64_t supersededCount_ = 0;
  uint64_t filedSum_ = 0;

  // The stored quiet visits by client, and how many clients have one. The
  // index is made only once a request may continue a quiet visit: one older
  // than the latest opening by the time-out and more, as overlapping files
  // bring. A log read in time order has none, and the index would hold a
  // slot for every client ever seen. Until then the stores only note that
  // they stored some visits quiet, and the latest request of those.
  FlatIndex<QuietVisit> quiet_;
  size_t quietCount_ = 0;
  bool quietIndexed_ = false;
  bool quietUnindexed_ = false;
  double quietLatest_ = -std::numeric_limits<double>::infinity();

  // Each client's visits in opening order, made when the first request comes
  // before its client's newest visit (a log read in time order has none):
  // the latest one of each client (its opening number plus one), and for
  // each visit the one its client opened before it (plus one, 0 for none).
  // Visits opened from orderedUpTo_ on are noted as they are filed, and
  // chained in one go when a search asks: most of them are never asked for,
  // and their clients' slots are fetched a few visits ahead.
  bool ordered_ = false;
  FlatIndex<uint32_t> latestOf_;
  std::vector<uint32_t> earlierOf_;
  uint32_t orderedUpTo_ = 0;
  struct Filed {
    uint64_t client;
    vOneVisit* visit;  // where it lay when filed; not read, it may be gone
    uint32_t opened;
  };
  std::vector<Filed> unchained_;
  static constexpr size_t kMostUnchained = 4096;
  // Where each visit lies, by opening number (see StoredPlace).
  std::vector<uintptr_t> places_;
  bool placesStale_ = true;
  // The times of each stored visit, by opening number, kept from when it
  // was stored or first read: a stored visit's times stay as they are, and
  // a late request walks many of its client's visits, which would each be
  // read from the store's bytes. Unread while `first` is NaN.
  mutable std::vector<TimeSpan> storedTimes_;
  TimeSpan& KnowTimes(uint32_t opened) const {
    if (opened >= storedTimes_.size())
      storedTimes_.resize(std::max<size_t>(places_.size(), size_t(opened) + 1),
                          TimeSpan{std::numeric_limits<double>::quiet_NaN(), 0});
    return storedTimes_[opened];
  }
  // The clients' trees (one past their index in trees_), made with the
  // orders of visits and gone with them.
  FlatIndex<uint32_t> treeOf_;
  std::vector<TimeTree> trees_;
};
