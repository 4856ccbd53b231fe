// vVisitCollection: the "Visitors" collection of an interval. It holds the
// visits of the interval's clients in the order they were opened; its rows are
// visits, read through the collection slots by position in the list's pointer
// index, which Sort reorders while the list keeps the opening order.
//
// The analysis opens and extends visits here and hands every visit that closes
// to spendCollector; at the end of a run CalcTotals sums the whole-range
// collection's visits into `totals` for the report's summary.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/speed/FlatIndex.h"
#include "QolnLib/speed/StoreBytes.h"
#include "QolnLib/speed/StoreRun.h"
#include "app/statistics/PathPieces.h"
#include "app/statistics/VisitClients.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vSpendCollector.h"

class vOneTimeIntervalInterest;

class vVisitCollection : public vCustomCollection {
public:
  // Set only on the whole-range interval's collection: its closed visits are
  // folded into the whole-range statistics, all others into the current date.
  bool foldSpentVisits = false;
  // Sums over all visits (CalcTotals); only the five sums and the two times
  // are ever given values.
  vOneVisit totals;
  // Receives each visit that closes here; not owned. Null until the builder
  // of the interval links it, and for ever in a CreateInstance copy, so
  // closing code must skip it when null.
  vSpendCollector* spendCollector = nullptr;
  vOneTimeIntervalInterest* interval = nullptr;  // the holder; not owned
  vDualList<vOneVisit> visits;

  explicit vVisitCollection(vAModule* owner);
  ~vVisitCollection() override;

  long double GetSummaryValue() override;
  int GetCount() override;
  AnsiString GetItemText(int position) override;
  // Fewer closed hits first; of equal hits, more closed pages first.
  void Sort() override;
  // Sort, the keys of stored visits read in that many pieces at once.
  void SortInPieces(int pieces);
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  // Deletes the visits at list positions first..last; the index follows the list.
  void DeleteItems(int first, int last) override;
  // Appends a deep copy of the other collection's visit, owner included.
  void AddItemFrom(vCustomCollection* other, int position) override;
  // Whether a visit of the other visit's address is here (newest first).
  bool FindItemFrom(vCustomCollection* other, int position, int* outPosition) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;
  int64_t GetItemOutBytes(int position) override;
  int64_t GetItemInBytes(int position) override;
  // The country name of the visit's address; empty without an engine.
  AnsiString GetItemInfo(int position) override;

  // The visit at an index position, or null outside 0..GetCount()-1.
  vOneVisit* Visit(int position) const {
    if (stored_) Unpack();
    OrderList();
    return position >= 0 && position < visits.itemPtrs.count ? visits.itemPtrs.data[position] : nullptr;
  }

  // Visits kept packed: a few blocks of bytes, the texts of their click paths
  // kept once each, the client texts shared. A large log has many visits,
  // and most are never read again one by one before the report counts them.
  // Stored visits are not in `visits`; every operation that reads visits one
  // by one unpacks them first, in their opening and index order as they were.
  //
  // A finished day keeps every visit packed until something reads them (its
  // count is known meanwhile).
  void Pack();
  void Unpack() const;
  bool IsPacked() const { return stored_ && stored_->holdsAll; }
  // A packed collection that late requests come back to (a finished day)
  // stays packed: each visit such a request goes on with is found through
  // its client's visits and alone listed again beside the store, and the
  // visits opened meanwhile are listed beside it too; Pack stores them
  // again. Nothing is stored while they are. False, and nothing changed,
  // unless every visit is packed.
  bool ListBesideStore();
  bool ListsBesideStore() const { return beside_; }

  // With storesSuperseded set (the whole range's collection, whose visits
  // stay to the end of a run), the visits that no request can continue any
  // more (a client's visits but its newest) are packed while the run goes
  // on, each time the open ones have grown many; the finishing walks them in
  // opening order without unpacking them all.
  //
  // So are the newest visits that have been quiet for long (see
  // QuietBefore): in a log read in time order, each client's newest visit is
  // nearly always one of those. A request that continues one all the same
  // (files whose times overlap) brings every such visit back into the list
  // first.
  bool storesSuperseded = false;
  // Superseded visits are first stored once this many visits are open (the
  // analysis module sets its run options' number on its collections).
  static constexpr int32_t kFirstStoredVisits = 4096;
  int32_t firstStoredVisits = kFirstStoredVisits;
  // A date's collection (which stores superseded visits too): its visits go
  // when the day is finished, the whole range's at the end of the run.
  bool ofDay = false;
  // After the counting linked `visit`, newly opened here; `late` when the
  // search just made found the request before its client's newest visit
  // (Found::late): the visit is then never that client's newest.
  void VisitOpened(const vOneVisit& visit, bool late = false);
  // Stores the superseded visits there are, written at once.
  void StoreSuperseded();
  // Clients whose newest visit is stored quiet (found from the store while
  // no index of them is kept).
  size_t QuietCount() const { return clients_.QuietCount(); }
  // The stored visits, those still waiting to be written included.
  int32_t StoredCount() const { return stored_ ? int32_t(stored_->at.size() + WaitingCount()) : 0; }
  // The bytes the store holds, those of entries listed again included.
  size_t StoredBytes() const { return stored_ ? stored_->bytes.size() : 0; }
  // The visits that storing took out of the list wait to be written into
  // the store, each freed once written: the writing, most of a store's
  // work, then need not hold up the counting. The counting thread writes
  // them a few at a time (StoreWaiting, `most` visits) where it would wait
  // for lines anyway; what still waits is written one for each visit opened
  // once the open ones have grown back to their number before the store,
  // the rest at the next storing, and all before anything reads the store.
  // True while some still wait.
  bool StoreWaiting(size_t most);
  size_t WaitingCount() const { return waiting_.size() - waitingFrom_; }
  // f(visit) for every visit in opening order, a stored one decoded into a
  // scratch visit of its own and packed again afterwards when `writeBack`.
  // f changes the figures of a visit; its client, owner and pages it leaves
  // as they are (a stored one's are then copied back unread).
  // With `packAll` as well, a collection that stores visits already packs
  // the open ones too, in the same walk (as Pack would afterwards).
  // With `pagesByWalk`, a stored visit of this collection comes without its
  // pages: f reads them through WalkedPathOf (its entry, exit and path) and
  // changes none of them. Most such visits are read back only to be closed,
  // and their paths need not be joined and copied for that.
  void ForEachInOpeningOrder(const std::function<void(vOneVisit&)>& f, bool writeBack, bool packAll = false,
                             bool pagesByWalk = false);
  // What that walk knows of the visit it hands to f, when it has numbered
  // the pieces of its click path for the store: their numbers, and whether
  // its entry and exit page are its first and last piece. A number stands
  // for one text for the whole walk, so whoever f calls may key what it
  // found for a page by the number instead of its text; `walk` tells one
  // walk from any other.
  struct WalkedPath {
    const vOneVisit* visit = nullptr;
    std::vector<uint32_t> pieces;
    bool entryIsFirst = false;
    bool exitIsLast = false;
    const PathPieces* numbering = nullptr;
    uint64_t walk = 0;
    // Set when the visit came without its pages (pagesByWalk): they are here.
    bool pagesHere = false;
    std::string_view entry, exit;
    size_t pathLength = 0;
    // The visit's pages, whether the visit holds them or the walk does.
    std::string_view Entry() const { return pagesHere ? entry : visit->pages.Entry(); }
    std::string_view Exit() const { return pagesHere ? exit : visit->pages.Exit(); }
    size_t PathLength() const { return pagesHere ? pathLength : visit->pages.Path().size(); }
    // Whether the path holds a '*', that is more than one piece.
    bool PathJoinsPages() const {
      return pagesHere ? pieces.size() >= 2 : visit->pages.Path().find('*') != std::string_view::npos;
    }
    // The path's text, joined from its pieces when the walk holds the pages;
    // valid until the next call.
    std::string_view Path() const;

  private:
    mutable std::string joined_;
  };
  // The path of v while the walk hands v to f; null for any other visit.
  const WalkedPath* WalkedPathOf(const vOneVisit* v) const { return v && walked_.visit == v ? &walked_ : nullptr; }
  // What finishing counts of each visit, in opening order; a large log has
  // many, so only these.
  struct Figures {
    // Made without figures, it holds none: the walks that make room for a
    // whole store's figures write each in its place, and zeroing them first
    // would take as long again.
    Figures() {}
    Figures(int64_t outBytes, int64_t inBytes, const vOptStr* visitClient, uint32_t address, int32_t hits)
        : outBytesTotal(outBytes), inBytesTotal(inBytes), client(visitClient), ip(address), hitsTotal(hits) {}
    int64_t outBytesTotal;
    int64_t inBytesTotal;
    const vOptStr* client;  // alive as long as the visit
    uint32_t ip;
    int32_t hitsTotal;
  };
  // pieces > 1: read that many pieces of the store at once, when every
  // visit is stored (as after the closing walk).
  std::vector<Figures> FiguresInOpeningOrder(int pieces = 1) const;
  // f(figures) for the same visits a stretch at a time, each read as above,
  // when every visit is stored in opening order; otherwise all at once.
  void FiguresInStretches(int pieces, const std::function<void(const std::vector<Figures>&)>& f) const;
  // Empties the visits, stored ones included (what a failed visit allocation does).
  void DropVisits();

  // The newest visit of the address whatever its client; its position (or -1)
  // goes to outPosition when given.
  vOneVisit* FindByAddress(uint32_t address, int* outPosition = nullptr) const;
  vOneVisit* FindVisit(uint32_t address, int* outPosition = nullptr) const { return FindByAddress(address, outPosition); }
  // The visit of this address and client key that a request at `time` (days)
  // continues: the client's newest visit, while its last request lies within
  // the visit time-out. Visits stay in opening order, not in order of their
  // last request, so a client's open visit may lie behind long-quiet ones.
  //
  // A request that comes before the newest visit's first time by more than
  // the time-out (a line written late, logs joined out of order) does not
  // stretch that visit back over the pause: it goes on with the earlier
  // visit of the client whose time-out it falls within, the one opened last
  // when two do, whether that visit is listed or stored (a stored one is
  // listed again), and finds none otherwise. The visit then opened for it
  // is late (VisitOpened): never its client's newest, so the client's later
  // requests still go on with their own.
  vOneVisit* FindActiveVisit(uint32_t address, int16_t clientKey, int* outPosition, double time) const {
    return FindActiveVisit(address, clientKey, outPosition, time, MaxSessionTime());
  }
  // The same with the visit time-out (MaxSessionTime) given.
  vOneVisit* FindActiveVisit(uint32_t address, int16_t clientKey, int* outPosition, double time,
                             double timeout) const {
    if (outPosition) return LookFully(address, clientKey, outPosition, time, timeout).visit;
    return Look(address, clientKey, time, timeout).visit;
  }
  // What a search found: the visit the request goes on with, or none; and
  // whether the request came before its client's newest visit (a visit
  // opened for it then is late).
  struct Found {
    vOneVisit* visit = nullptr;
    bool late = false;
    // The request was kept beside the stored visit it goes on with.
    bool kept = false;
  };
  // A late request that goes on with a stored visit of the whole range's
  // collection while its visits are counted may be kept beside the visit's
  // entry instead of listing the visit again and storing it anew: the visit
  // takes it when it is next read (decoded, listed again, closed), as it
  // would have taken it then. Lines written late go back to visits all over
  // the store, and each listing and storing would cost a decoding, an
  // encoding and room the store compacts again.
  //
  // Kept only where it cannot matter when the visit takes it: the request
  // falls within the visit's time-out and the visit is open, so it goes on
  // with the visit whatever came since; no visit is stored quiet; and the
  // store keeps no index order. The visit's times widen by it at once, for
  // the searches that follow.
  struct LateRequest {
    const vOptStr* uri = nullptr;
    bool isPage = false;
    int64_t bytes = 0;
  };
  // The client text and robot of the request just kept, as a visit taking it
  // is given them (the counting names them once the search kept it).
  void NameKeptRequest(const std::shared_ptr<const vOptStr>& client, int16_t robotId) const;
  // The stored visits with requests kept beside them, not taken yet.
  size_t VisitsWithKeptRequests() const { return keptVisits_; }
  // How many searches so far came before their client's newest visit: each
  // looked among the client's earlier ones, at a cost an in-order line never has.
  uint64_t LateSearches() const { return lateSearches_; }
  // FindActiveVisit as the counting asks it, for every line: the usual case
  // (an index that holds every visit's key) is answered here, the rest by
  // LookFully.
  Found Look(uint32_t address, int16_t clientKey, double time, double timeout,
             const LateRequest* request = nullptr) const {
    if (clients_.IsStale() || IsPacked() || beside_) return LookFully(address, clientKey, nullptr, time, timeout);
    const uint64_t client = VisitClients::ClientOf(address, clientKey);
    VisitClients::Answer otherwise;
    if (vOneVisit* const v = clients_.Find(client, time, timeout, otherwise)) return Found{v, false};
    if (otherwise.goes == VisitClients::Answer::Goes::nowhere && !otherwise.late) return Found{};
    return GoOnWith(client, otherwise, nullptr, time, request);
  }
  Found LookFully(uint32_t address, int16_t clientKey, int* outPosition, double time, double timeout) const;
  // Recomputes the sums of `totals` from every visit.
  void CalcTotals();
  // CalcTotals in two steps, for a collection that stores its visits. The
  // walk over every visit reads nothing that Sort changes, so it may run on
  // another thread while Sort orders the index; CalcTotalsFrom then adds
  // the lengths in the index order Sort left. Nothing else may change the
  // visits between the two, and none may wait to be written (any walk in
  // opening order writes them); a walk that does not fit (visits not
  // stored, an index never sorted) is made again by CalcTotals.
  struct TotalsWalk {
    bool made = false;
    bool sorted = false;    // made for an index order other than the opening order
    bool byNumber = false;  // lengths kept at their opening numbers
    std::vector<float> lengthOf;
    std::vector<float> lengths;      // in opening order, otherwise
    std::vector<uint32_t> openedAt;  // and their opening numbers, when sorted
    size_t walked = 0;
    int64_t hits = 0, pages = 0, outBytes = 0, inBytes = 0;
  };
  TotalsWalk WalkForTotals() const;
  void CalcTotalsFrom(TotalsWalk& walk);

  // The visit time-out in days of the module's site settings (30 minutes
  // while no engine is installed).
  double MaxSessionTime() const;

  // What the client index (VisitClients, clients_) reads of the visits, and
  // no more: the listed ones are `visits`; the stored entries, written and
  // waiting, are numbered 0..Entries()-1 while there is a store, the written
  // ones first.
  // Whether a visit was opened late (VisitOpened): never its client's newest.
  bool IsLateNumber(uint32_t opened) const { return VisitClients::HasBit(lateBits_, opened); }
  // The number the next visit opened will have.
  uint32_t NextOpened() const { return nextOpened_; }
  bool HasStore() const { return stored_ != nullptr; }
  size_t WrittenEntries() const { return stored_->at.size(); }
  size_t Entries() const { return stored_->at.size() + WaitingCount(); }
  // One past the latest opening number ever stored.
  uint32_t StoredOpenedEnd() const { return stored_->openedEnd; }
  // The opening number of stored entry k, written or waiting.
  uint32_t OpenedOfEntry(size_t k) const {
    return k < stored_->at.size() ? stored_->OpenedOf(k) : WaitingEntry(k).opened;
  }
  // The client of stored entry k, written or waiting.
  uint64_t ClientOfEntry(size_t k) const;
  // The first and latest request of stored entry k, its kept requests taken
  // into account.
  void TimesOfEntry(size_t k, double& first, double& last) const;
  // f(visit) for each visit waiting to be stored, in the order of the
  // entries they become.
  template <class F>
  void ForEachWaiting(F f) const {
    for (size_t i = waitingFrom_; i < waiting_.size(); ++i) f(waiting_[i].get());
  }

private:
  // How a request finds its client's visit (see VisitClients): this
  // collection's own part, handed to nothing else. Asked while the
  // collection is read, so it keeps its look-ups in const calls too.
  mutable VisitClients clients_{*this};
  // The visits opened because their request came before its client's newest
  // visit, by opening number, which they keep while stored: such a visit is
  // never its client's newest. A fact of the visits, kept with them until
  // they go.
  std::vector<uint64_t> lateBits_;
  // The visits late requests used (opened, or went on with) since the last
  // store: they stay listed for the next ones, which mostly come in runs
  // (two logs joined), and are stored once a store passes them unused.
  mutable std::vector<uint64_t> usedLateBits_;
  mutable std::vector<uint32_t> usedLate_;
  // LateSearches.
  mutable uint64_t lateSearches_ = 0;
  void UseLate(uint32_t opened) const {
    if (VisitClients::SetBit(usedLateBits_, opened)) usedLate_.push_back(opened);
  }
  bool UsedLate(uint32_t opened) const { return VisitClients::HasBit(usedLateBits_, opened); }
  void ForgetLateUse() const;
  // What the client index's answer comes to: the visit the request goes on
  // with, listed (a stored one listed again, a quiet one woken), or the
  // request kept beside it; or none.
  Found GoOnWith(uint64_t client, VisitClients::Answer a, int* outPosition, double time,
                 const LateRequest* request) const;
  // The client's quiet visit, stored entry k (written or waiting), listed
  // again as its newest.
  vOneVisit* WakeQuietEntry(uint64_t client, size_t k) const;
  // After a wake, one visit or all: a log whose times go back again and
  // again stops storing quiet visits (QuietBefore).
  void QuietWoken() const;
  // The requests kept beside stored visits (LateRequest), in the order they
  // came; each visit's latest by its opening number (plus one), each one
  // naming the one before it of its visit.
  struct KeptRequest {
    double time;
    int64_t bytes;
    uint32_t client;   // its client text's number in the store; 0 for none
    uint32_t page;     // the piece number of its page, when it counts one
    uint32_t earlier;  // its visit's request before it, plus one; 0 for none
    int16_t robotId;
    bool countsPage;
  };
  mutable std::vector<KeptRequest> kept_;
  // By opening number, the latest kept request (plus one); the visits that
  // have one.
  mutable std::vector<uint32_t> keptOf_;
  mutable size_t keptVisits_ = 0;
  uint32_t LatestKept(uint32_t opened) const { return opened < keptOf_.size() ? keptOf_[opened] : 0; }
  // Whether a request found to go on with stored entry k may be kept: each
  // of these holds, and the entry holds an open visit of this collection's
  // own (OpenHereAt).
  bool KeepsRequestFor(size_t k) const;
  // The store of the whole range's collection while it counts: its visits
  // stay there to the end of the run, none packed with the rest or listed
  // beside it.
  bool StoreKeepsToTheEnd() const;
  // No entry is asked for by anything but its place: no visit is stored
  // quiet, and the store keeps no index order.
  bool EntriesAnswerAlone() const;
  // Entry k is written, not waiting to be.
  bool IsWrittenEntry(size_t k) const;
  // The kept requests are fewer than the entries and a margin.
  bool HasRoomToKeep() const;
  // Whether entry k holds an open visit of this collection's own; whether v is one.
  bool OpenHereAt(size_t k) const;
  bool OpenHere(const vOneVisit& v) const { return v.openHits > 0 && v.owner == this; }
  // Kept beside the entry of visit `opened`, as the search that found it named it.
  void KeepRequest(uint32_t opened, const LateRequest& request, double time) const;
  bool HasKeptRequests(uint32_t opened) const { return LatestKept(opened) != 0; }
  // The visit takes the requests kept for it, in the order they came.
  void TakeKeptRequests(vOneVisit& v) const;
  // The first and last time of visit `opened` widened by its kept requests.
  void WidenByKeptRequests(uint32_t opened, double& first, double& last) const;
  // The kept requests of a visit that left the store, or of every visit
  // (the store emptied, or written anew with them).
  void DropKeptRequests(uint32_t opened) const;
  void ForgetKeptRequests() const;
  // Every visit with kept requests listed again (taking them), for the
  // readers of a stored entry's figures alone.
  void TakeAllKeptRequests() const;
  // Before the figures of stored entries are read alone (figures, sorting,
  // totals): every visit has taken its kept requests, and none waits.
  void ReadyForFigures() const {
    TakeAllKeptRequests();
    StoreAllWaiting();
  }
  // Visits listed beside a packed store (ListBesideStore).
  mutable bool beside_ = false;
  // The stored entry k listed again, taken out of the store, with its
  // opening number; the list may leave opening order for it.
  vOneVisit* ListStored(size_t k) const;
  // The visit at a place VisitClients found: a stored one, or one waiting
  // to be stored, is listed first.
  vOneVisit* ListedAt(uintptr_t where) const;
  bool IsWaiting(const vOneVisit* v) const;
  // The list back in opening order when a visit listed again left it.
  mutable bool listUnordered_ = false;
  void OrderList() const {
    if (listUnordered_) PutListInOpeningOrder();
  }
  void PutListInOpeningOrder() const;
  // The position of v in the list's index, or -1.
  int PositionOf(const vOneVisit* v) const;

  // The stored visits: their bytes, each entry's start and opening number
  // (in the order they were stored, or in opening order once a walk has
  // written them back; the entries need not lie in that order), the texts of the click paths' pieces and
  // the client texts they name, and the index order when it is not the
  // opening order.
  struct Stored {
    StoreBytes bytes;
    std::vector<uint32_t> at;
    std::vector<uint32_t> opened;  // empty while openedInOrder
    // Set when each entry's opening number is its place (0, 1, ...), as
    // after a walk that packed every visit ever opened: `opened` is then
    // not kept.
    bool openedInOrder = false;
    // One past the latest opening number ever stored here.
    uint32_t openedEnd = 0;
    uint32_t OpenedOf(size_t k) const { return openedInOrder ? uint32_t(k) : opened[k]; }
    // `opened` written out, for a store whose entries change.
    std::vector<uint32_t>& Opened() {
      if (openedInOrder) {
        opened.resize(at.size());
        for (size_t k = 0; k < opened.size(); ++k) opened[k] = uint32_t(k);
        openedInOrder = false;
      }
      return opened;
    }
    PathPieces pieces;
    std::vector<std::shared_ptr<const vOptStr>> clients;
    FlatIndex<uint32_t> clientNumbers;
    StoreRun<uint32_t> indexOrder;  // opening numbers in index order; empty: opening order
    bool holdsAll = false;
    // The first time stored, as bits and in whole seconds (when it has
    // them), from which the entries' times are told.
    uint64_t timeBase = 0;
    int64_t timeBaseSeconds = 0;
    bool timeBaseInSeconds = false;
    bool timeBased = false;
    // Bytes of entries listed again, which no entry uses any more.
    size_t unused = 0;
    // Set while every entry ever written here held an open visit of this
    // collection's own (OpenHereAt): a late request kept beside an entry
    // then need not read it first, far off in the store.
    bool allOpenHere = true;
  };
  mutable std::unique_ptr<Stored> stored_;
  // The visits waiting to be written, from waitingFrom_ on, in the order of
  // the entries they become.
  mutable std::vector<std::unique_ptr<vOneVisit>> waiting_;
  mutable size_t waitingFrom_ = 0;
  // The visits in the list when the last store took the waiting ones out.
  int32_t aliveAtStore_ = 0;
  // Every waiting visit written, before the store is read or changed.
  void StoreAllWaiting() const;
  // The waiting visit that stored entry k (at or after the written ones) is.
  const vOneVisit& WaitingEntry(size_t k) const { return *waiting_[waitingFrom_ + (k - stored_->at.size())]; }
  uint32_t nextOpened_ = 0;
  int32_t storeWhenOpen_ = 0;

  // The latest first time of a visit opened here (since the quiet ones last
  // came back), and how often they came back: a log whose times keep going
  // back stops having its visits stored quiet.
  mutable double latestOpened_ = 0;
  mutable int quietWakes_ = 0;
  // Stores the superseded visits, and those of the others whose last request
  // lies before `quietBefore` as quiet.
  void StoreLeftVisits(double quietBefore);
  // The time before which a visit's last request makes it quiet: the visit
  // time-out and an hour before the latest opening; none (-infinity) while
  // visits are not stored quiet.
  double QuietBefore() const;
  // Every stored quiet visit back into the list, in opening order.
  void WakeQuiet() const;
  // Visits taken out of the list (or loaded from the store) into it again,
  // in the order given, each with the opening number it had.
  void ListAgain(const std::vector<vOneVisit*>& all) const;
  // The number (from 1) of a client text among the store's, kept when new.
  static uint32_t NumberClient(Stored& s, const std::shared_ptr<const vOptStr>& client);
  // Appends the visit to the store as it is now, or to other entries that
  // share the store's pieces and client texts.
  void Store(const vOneVisit& v);
  // `pieces`, when given, are the numbers of v's path pieces already.
  // `opened` may be null when the numbers are not kept.
  void StoreInto(const vOneVisit& v, StoreBytes& bytes, std::vector<uint32_t>& at, std::vector<uint32_t>* opened,
                 const std::vector<uint32_t>* pieces = nullptr);
  // The numbers of v's path pieces and where its entry and exit lie, into
  // `path`; new pieces are numbered.
  void NumberPieces(const vOneVisit& v, WalkedPath& path);
  // The numbers of path's pieces into `pieces`, new pieces numbered.
  void NumberPath(std::string_view path, std::vector<uint32_t>& pieces);
  WalkedPath walked_;
  // Room for the numbers of a path stored without them, kept between stores.
  std::vector<uint32_t> numbered_;

  // Sort and CalcTotals over stored visits, in the same order as over the list.
  void SortStored(int pieces = 1);
  // SortStored with each key and opening number in 64 bits; false, and
  // nothing changed, when some visit's figures do not fit.
  bool SortStoredNarrow(int pieces);
  void CalcStoredTotals();
  // Whether every visit is stored, in opening order.
  bool StoredAloneInOrder() const;
  // The walk of CalcStoredTotals, for an index in opening order or not, and
  // the sums it leads to in the index order there is.
  TotalsWalk WalkTotals(bool sorted) const;
  void SumTotals(const TotalsWalk& walk);
  // The stored entries' positions in opening order; empty when that is the
  // order they are held in.
  std::vector<uint32_t> StoredInOpeningOrder() const;
  // The stored entries' places and numbers put in opening order, so a walk
  // needs no list of that order beside them. Only while no quiet visit
  // names an entry by its place.
  void PutStoredInOpeningOrder();
  // Writes every stored entry again in its fewest bytes, end to end in the
  // order they lie: a walk that closed visits left their figures padded to
  // the room their open counts took, and entries it moved left holes.
  void CompactStore();
  // onSlot(the list's pointer to the visit) or onStored(entry) for every
  // visit, in opening order; onSlot may take the visit out of the list.
  template <class OnSlot, class OnStored>
  void SlotsInOpeningOrder(OnSlot onSlot, OnStored onStored) const;
  // onLive(visit) or onStored(entry) for every visit, in opening order.
  template <class OnLive, class OnStored>
  void InOpeningOrder(OnLive onLive, OnStored onStored) const;
  // The sums of a stored entry that sorting and totals read.
  struct Sums {
    int32_t hits = 0;
    int32_t pages = 0;
    float length = 0.0f;
    int64_t outBytes = 0;
    int64_t inBytes = 0;
  };
  // The one door to a stored entry's figures, times and pages: every read
  // of an entry goes through here and sees the requests kept beside it
  // (one test when no visit has any); the decoders of its bytes are the
  // door's own, reached from nowhere else.
  class StoredEntries {
  public:
    explicit StoredEntries(const vVisitCollection& c) : c_(c) {}
    // Decodes stored entry k into v, its kept requests taken, and what the
    // walk tells of its path into `path` and where its bytes after the
    // figures begin into `restAt` when given. With `leavePages`, the
    // visit's pages are left out wherever the walk can tell them without
    // its path joined (walked->pagesHere says so); never for a visit that
    // takes kept requests, whose pages are joined and numbered anew.
    void Visit(size_t k, vOneVisit& v, WalkedPath* path = nullptr, size_t* restAt = nullptr,
               bool leavePages = false) const;
    // The first and latest request of entry k (written or waiting).
    void Times(size_t k, double& first, double& last) const;
    // The figures of entry k that finishing counts.
    void EntryFigures(size_t k, Figures& f) const;
    // The sums of entry k that sorting and totals read; its bytes only
    // with `withBytes`.
    Sums EntrySums(size_t k, bool withBytes) const;
    // Whether entry k holds an open visit of this collection's own; a kept
    // request only ever goes to such a visit, and leaves it one.
    bool OpenHere(size_t k) const;
    // The client of entry k (written or waiting), which its kept requests share.
    uint64_t Client(size_t k) const;

  private:
    const vVisitCollection& c_;
    // Entry k's bytes as they stand, without its kept requests.
    void LoadBytes(size_t k, vOneVisit& v, WalkedPath* walked, size_t* restAt, bool leavePages) const;
    void TimesInBytes(size_t k, double& first, double& last) const;
    void FiguresInBytes(size_t k, Figures& f) const;
    Sums SumsInBytes(size_t k, bool withBytes) const;
  };
  StoredEntries Read() const { return StoredEntries(*this); }

  // Sort's order as one number: fewer closed hits first; of equal hits, more
  // closed pages first. One comparison of these orders two visits as the two
  // figures compared in turn would, and mostly without a branch to mispredict.
  static uint64_t SortKey(int32_t hits, int32_t pages) {
    const uint32_t byHits = uint32_t(hits) ^ 0x80000000u;
    const uint32_t byPagesDown = ~(uint32_t(pages) ^ 0x80000000u);
    return uint64_t(byHits) << 32 | byPagesDown;
  }
  void ZeroTotals();
};
