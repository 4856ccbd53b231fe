/*
 * Keeps the visits of an interval, serves them as report rows, and finds the visit a request goes
 * on with. A visit is either in the list `visits` or in the store behind `stored_`: row readers go
 * through Visit, which unpacks first, while Sort and CalcTotals have a second form that works on
 * the store. For a request, LookFully asks the client index `clients_`, and GoOnWith and ListedAt
 * turn its answer into a listed visit. These searches and readers are const yet may move visits
 * from store to list, so a position taken earlier may no longer hold.
 */
#include "app/statistics/vVisitCollection.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "app/statistics/AddressText.h"
#include "platform/rtl/PagesNow.h"

namespace {

// The visit time-out of a new module's site settings.
constexpr double kDefaultMaxSessionTime = 1.0 / 48;

}  // namespace

vVisitCollection::vVisitCollection(vAModule* owner) : vCustomCollection(owner) {
  // The opening number is set before clients_ hears of the visit, and replaces whatever number the
  // visit held.
  visits.onAdd = [this](vOneVisit* v) {
    v->opened = nextOpened_++;
    clients_.Added(v);
  };
  // The index is only marked stale, not mended; while it is stale, Look sends each search to
  // LookFully.
  visits.onRemove = [this](vOneVisit*) { clients_.Stale(); };
}

vVisitCollection::~vVisitCollection() = default;

long double vVisitCollection::GetSummaryValue() { return static_cast<long double>(GetCount()); }

AnsiString vVisitCollection::GetItemText(int position) {
  const vOneVisit* v = Visit(position);
  return v ? AddressKeyToText(v->ip) : AnsiString();
}

// The number of pieces matters only when there is a store; a plain list is sorted in one go.
void vVisitCollection::SortInPieces(int pieces) {
  if (stored_) return SortStored(pieces);
  Sort();
}

void vVisitCollection::Sort() {
  if (stored_) return SortStored();
  vArray<vOneVisit*>& index = visits.itemPtrs;
  if (index.count < 2) return;
  // Sorted by copies of the two figures, so the sort does not chase every
  // visit through memory; the same comparisons give the same order.
  struct Keyed {
    // Smaller keys come first: with 3 hits each, 5 pages give a low half of 0x7FFFFFFA and 2 pages
    // 0x7FFFFFFD, so the visit with 5 pages leads.
    uint64_t key;
    vOneVisit* visit;
  };
  std::vector<Keyed> keyed;
  // Written whole below: its pages come at once.
  ReserveNow(keyed, size_t(index.count));
  keyed.resize(size_t(index.count));
  for (int32_t i = 0; i < index.count; ++i) {
    const vOneVisit* v = index.data[i];
    keyed[size_t(i)] = Keyed{SortKey(v->hitsTotal, v->pagesTotal), index.data[i]};
  }
  // std::sort is not stable: visits equal in both hits and pages may land in any order among
  // themselves.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (int32_t i = 0; i < index.count; ++i) index.data[i] = keyed[size_t(i)].visit;
}

// The two times are cleared as well, and CalcTotals over the list refills only the sums, so times
// set before it are lost.
void vVisitCollection::ZeroTotals() {
  totals.hitsTotal = 0;
  totals.pagesTotal = 0;
  totals.lengthTotal = 0.0f;
  totals.outBytesTotal = 0;
  totals.inBytesTotal = 0;
  totals.firstTime = 0.0;
  totals.lastTime = 0.0;
}

void vVisitCollection::Clear() {
  DropVisits();
  aliveAtStore_ = 0;
  // Numbering starts again at 0, so an opening number kept from before a Clear may later name a
  // different visit.
  nextOpened_ = 0;
  storeWhenOpen_ = 0;
  latestOpened_ = 0;
  quietWakes_ = 0;
  total = 0;
  ZeroTotals();
}

// Only the module and kind carry over; the new collection has no visits, and its links and storing
// options stand at their defaults.
vCustomCollection* vVisitCollection::CreateInstance() {
  auto* c = new vVisitCollection(module);
  c->kind = kind;
  return c;
}

void vVisitCollection::DeleteItems(int first, int last) {
  if (last < first) return;
  Unpack();
  // The range is given in list positions, so a list that left opening order is put right before it
  // is cut.
  OrderList();
  visits.DeleteRange(first, last);
}

// A collection of another type, or a position outside its rows, adds nothing.
void vVisitCollection::AddItemFrom(vCustomCollection* other, int position) {
  auto* src = dynamic_cast<vVisitCollection*>(other);
  const vOneVisit* from = src ? src->Visit(position) : nullptr;
  if (!from) return;
  Unpack();
  visits.Add(std::make_unique<vOneVisit>(*from).release());
}

// Visits match by address alone; the client key is not compared.
bool vVisitCollection::FindItemFrom(vCustomCollection* other, int position, int* outPosition) {
  auto* src = dynamic_cast<vVisitCollection*>(other);
  const vOneVisit* from = src ? src->Visit(position) : nullptr;
  if (!from) {
    if (outPosition) *outPosition = -1;
    return false;
  }
  return FindByAddress(from->ip, outPosition) != nullptr;
}

int32_t vVisitCollection::GetItemCount(int position) {
  const vOneVisit* v = Visit(position);
  return v ? v->hitsTotal : 0;
}

int32_t vVisitCollection::GetItemCount2(int position) {
  const vOneVisit* v = Visit(position);
  return v ? v->pagesTotal : 0;
}

int64_t vVisitCollection::GetItemOutBytes(int position) {
  const vOneVisit* v = Visit(position);
  return v ? v->outBytesTotal : 0;
}

int64_t vVisitCollection::GetItemInBytes(int position) {
  const vOneVisit* v = Visit(position);
  return v ? v->inBytesTotal : 0;
}

AnsiString vVisitCollection::GetItemInfo(int position) {
  const vOneVisit* v = Visit(position);
  if (!v || !globalParseHelper) return AnsiString();
  return globalParseHelper->GetCountryName(globalParseHelper->GetCountryId(v->ip));
}

// Scans the index from its end, so with the address at positions 1 and 3 it gives 3. That is the
// newest visit while the index is in opening order; after Sort it is the last one in sorted order.
vOneVisit* vVisitCollection::FindByAddress(uint32_t address, int* outPosition) const {
  Unpack();
  OrderList();
  const vArray<vOneVisit*>& index = visits.itemPtrs;
  for (int i = index.count - 1; i >= 0; --i) {
    if (index.data[i]->ip == address) {
      if (outPosition) *outPosition = i;
      return index.data[i];
    }
  }
  if (outPosition) *outPosition = -1;
  return nullptr;
}

double vVisitCollection::MaxSessionTime() const {
  return globalParseHelper ? globalParseHelper->GetMaxSessionTime(module) : kDefaultMaxSessionTime;
}

vVisitCollection::Found vVisitCollection::LookFully(uint32_t address, int16_t clientKey, int* outPosition,
                                                     double time, double timeout) const {
  // Stored superseded visits are no client's newest; beside the store, its
  // visits answer as listed ones.
  if (IsPacked() && !beside_) Unpack();
  const uint64_t client = VisitClients::ClientOf(address, clientKey);
  // No request is passed on, so a late one found in the store has its visit listed again here,
  // never kept beside it.
  return GoOnWith(client, clients_.Search(client, time, timeout, beside_), outPosition, time, nullptr);
}

vVisitCollection::Found vVisitCollection::GoOnWith(uint64_t client, VisitClients::Answer a, int* outPosition,
                                                    double time, const LateRequest* request) const {
  using Goes = VisitClients::Answer::Goes;
  if (outPosition) *outPosition = -1;
  if (a.late) ++lateSearches_;
  vOneVisit* v = nullptr;
  switch (a.goes) {
    case Goes::nowhere:
      return Found{nullptr, a.late};
    case Goes::listed:
      v = a.Listed();
      break;
    case Goes::quiet:
      v = WakeQuietEntry(client, a.number);
      break;
    case Goes::placed:
      // A kept request returns a null visit with `kept` set, so the caller must test `kept` before
      // taking null to mean that a new visit is needed.
      if (a.late && request && VisitClients::IsStoredPlace(a.where)) {
        if (KeepsRequestFor(VisitClients::EntryOfPlace(a.where))) {
          KeepRequest(a.number, *request, time);
          return Found{nullptr, true, true};
        }
      }
      v = ListedAt(a.where);
      // The number the search found: the visit itself may not be in the
      // cache yet.
      if (a.late) UseLate(a.number);
      break;
  }
  // Looked up only now, since waking or listing a visit above can change the index, and only when
  // asked for, since it is a linear scan.
  if (outPosition) *outPosition = PositionOf(v);
  return Found{v, a.late};
}

int vVisitCollection::PositionOf(const vOneVisit* v) const {
  const vArray<vOneVisit*>& index = visits.itemPtrs;
  for (int i = index.count - 1; i >= 0; --i)
    if (index.data[i] == v) return i;
  return -1;
}

vOneVisit* vVisitCollection::ListedAt(uintptr_t where) const {
  if (!VisitClients::IsStoredPlace(where)) {
    vOneVisit* const v = reinterpret_cast<vOneVisit*>(where);
    // A waiting visit still has a valid pointer but has left the list, so the pointer alone does
    // not show that it is listed.
    if (!IsWaiting(v)) return v;
    // Written with the others that wait (which lets go of v), it is found
    // among the entries.
    const uint32_t opened = v->opened;
    StoreAllWaiting();
    where = clients_.PlaceOf(opened);
  } else {
    // An entry taken out moves the last one written, and with it the
    // numbers of those still waiting: none may wait then.
    StoreAllWaiting();
  }
  return ListStored(VisitClients::EntryOfPlace(where));
}

bool vVisitCollection::IsWaiting(const vOneVisit* v) const {
  // Slots before waitingFrom_ belong to visits already written, so the scan starts after them.
  for (size_t i = waitingFrom_; i < waiting_.size(); ++i)
    if (waiting_[i].get() == v) return true;
  return false;
}

void vVisitCollection::CalcTotals() {
  if (stored_) return CalcStoredTotals();
  ZeroTotals();
  // The counters are summed wide and held at the 32-bit limit, so a huge run
  // shows its largest figure instead of a wrapped, negative one.
  int64_t hits = 0, pages = 0;
  const vArray<vOneVisit*>& index = visits.itemPtrs;
  for (int i = 0; i < index.count; ++i) {
    const vOneVisit* v = index.data[i];
    hits += v->hitsTotal;
    pages += v->pagesTotal;
    // Lengths are added as floats in index order, so another order can change the last digits of
    // the sum.
    totals.lengthTotal += v->lengthTotal;
    totals.outBytesTotal += v->outBytesTotal;
    totals.inBytesTotal += v->inBytesTotal;
  }
  // For example, 3,000,000,000 hits are shown as 2,147,483,647.
  totals.hitsTotal = int32_t(std::clamp<int64_t>(hits, INT32_MIN, INT32_MAX));
  totals.pagesTotal = int32_t(std::clamp<int64_t>(pages, INT32_MIN, INT32_MAX));
}
