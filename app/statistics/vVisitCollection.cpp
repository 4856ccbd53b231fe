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
  visits.onAdd = [this](vOneVisit* v) {
    v->opened = nextOpened_++;
    if (!newestStale) notKeyedYet.push_back(v);
  };
  visits.onRemove = [this](vOneVisit*) { newestStale = true; };
}

vVisitCollection::~vVisitCollection() = default;

long double vVisitCollection::GetSummaryValue() { return static_cast<long double>(GetCount()); }

AnsiString vVisitCollection::GetItemText(int position) {
  const vOneVisit* v = Visit(position);
  return v ? AddressKeyToText(v->ip) : AnsiString();
}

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
    uint64_t key;
    vOneVisit* visit;
  };
  std::vector<Keyed> keyed;
  // Written whole below: its pages come at once.
  ReserveNow(keyed, size_t(index.count));
  keyed.resize(size_t(index.count));
  for (int32_t i = 0; i < index.count; ++i) {
    if (i + 8 < index.count) __builtin_prefetch(index.data[i + 8]);
    const vOneVisit* v = index.data[i];
    keyed[size_t(i)] = Keyed{SortKey(v->hitsTotal, v->pagesTotal), index.data[i]};
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (int32_t i = 0; i < index.count; ++i) index.data[i] = keyed[size_t(i)].visit;
}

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
  ForgetQuiet();
  ForgetLate();
  lateAsked_ = kNoClient;
  stored_.reset();
  waiting_.clear();
  waitingFrom_ = 0;
  aliveAtStore_ = 0;
  nextOpened_ = 0;
  storeWhenOpen_ = 0;
  latestOpened_ = 0;
  quietWakes_ = 0;
  total = 0;
  visits.DeleteAll();
  ZeroTotals();
}

vCustomCollection* vVisitCollection::CreateInstance() {
  auto* c = new vVisitCollection(module);
  c->kind = kind;
  return c;
}

void vVisitCollection::DeleteItems(int first, int last) {
  if (last < first) return;
  Unpack();
  visits.DeleteRange(first, last);
}

void vVisitCollection::AddItemFrom(vCustomCollection* other, int position) {
  auto* src = dynamic_cast<vVisitCollection*>(other);
  const vOneVisit* from = src ? src->Visit(position) : nullptr;
  if (!from) return;
  Unpack();
  visits.Add(std::make_unique<vOneVisit>(*from).release());
}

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

vOneVisit* vVisitCollection::FindByAddress(uint32_t address, int* outPosition) const {
  Unpack();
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

void vVisitCollection::MarkSuperseded(uint32_t opened) const {
  if (SetOpenedBit(supersededBits_, opened)) ++supersededCount_;
}

void vVisitCollection::ForgetLate() {
  lateOfClient_ = FlatIndex<vOneVisit*>();
  std::vector<uint64_t>().swap(lateBits_);
}

void vVisitCollection::File(vOneVisit* v) const {
  const uint64_t client = ClientOf(v->ip, v->clientKey);
  filedSum_ ^= FiledMix(client, v);
  if (IsLateNumber(v->opened)) [[unlikely]] {
    // The late visit it follows is no client's any more; the newest stays.
    vOneVisit* const before = lateOfClient_.Exchange(client, v);
    if (before && before != v) MarkSuperseded(before->opened);
    return;
  }
  uint32_t opened;
  if (MayHaveQuiet() && v->opened < stored_->openedEnd) {
    // v may be older than a stored quiet visit of its client (the list
    // filed again): then that one is the client's newest.
    IndexQuiet();
    QuietVisit* const quiet = quietOfClient_.Find(client);
    if (quiet && quiet->entry && OpenedOfEntry(quiet->entry - 1) > v->opened) {
      opened = v->opened;
    } else {
      SupersedeQuiet(quiet);
      vOneVisit* const before = newestOfClient.Exchange(client, v);
      if (!before || before == v) return;
      opened = before->opened;
    }
  } else {
    // v is later than every stored visit. A client the index holds has no
    // stored quiet visit (storing one takes its client out of the index),
    // so only a client it lacks is looked for among the quiet ones: a visit
    // of it supersedes the quiet one, which the store keeps.
    vOneVisit* const before = newestOfClient.Exchange(client, v);
    if (!before && quietCount_) SupersedeQuiet(quietOfClient_.Find(client));
    if (!before || before == v) return;
    // It stays filed under the same key: the sum holds it still.
    opened = before->opened;
  }
  MarkSuperseded(opened);
}

void vVisitCollection::RebuildNewestOfClient() const {
  newestOfClient.Clear();
  lateOfClient_.Clear();
  notKeyedYet.clear();
  supersededBits_.clear();
  supersededCount_ = 0;
  filedSum_ = 0;
  lastClient_ = kNoClient;
  for (auto* node = visits.first; node; node = node->next) File(node->item);
  newestStale = false;
}

void vVisitCollection::KeyNewVisits() const {
  if (notKeyedYet.empty()) return;
  // In the order they were added, so the newest of a client wins.
  for (vOneVisit* v : notKeyedYet) File(v);
  // The last one filed is its client's answer now (unless a quiet visit of
  // its client is later still, or it is late).
  vOneVisit* const last = notKeyedYet.back();
  lastClient_ = ClientOf(last->ip, last->clientKey);
  lastVisit_ = last;
  if (quietCount_ || !lateBits_.empty()) {
    vOneVisit* const* at = newestOfClient.Find(lastClient_);
    if (!at || *at != last) lastClient_ = kNoClient;
  }
  notKeyedYet.clear();
}

vOneVisit* vVisitCollection::FindActiveVisitFully(uint32_t address, int16_t clientKey, int* outPosition, double time,
                                                  double timeout) const {
  if (outPosition) *outPosition = -1;
  // Stored superseded visits are no client's newest.
  if (IsPacked()) Unpack();
  if (newestStale)
    RebuildNewestOfClient();
  else if (!notKeyedYet.empty())
    KeyNewVisits();
  const uint64_t client = ClientOf(address, clientKey);
  vOneVisit* const* at = newestOfClient.Find(client);
  // A visit whose address or client was changed after it was added is filed
  // under its old key; the list is the truth, so look again from it.
  if (at && ClientOf((*at)->ip, (*at)->clientKey) != client) {
    RebuildNewestOfClient();
    at = newestOfClient.Find(client);
  }
  if (!at) return FindQuiet(address, clientKey, outPosition, time, timeout);
  vOneVisit* v = *at;
  if (time - timeout > v->lastTime) return nullptr;
  if (Predates(*v, time, timeout)) return FindLate(client, outPosition, time, timeout);
  if (outPosition) *outPosition = PositionOf(v);
  return v;
}

int vVisitCollection::PositionOf(const vOneVisit* v) const {
  const vArray<vOneVisit*>& index = visits.itemPtrs;
  for (int i = index.count - 1; i >= 0; --i)
    if (index.data[i] == v) return i;
  return -1;
}

vOneVisit* vVisitCollection::FindLate(uint64_t client, int* outPosition, double time, double timeout) const {
  if (outPosition) *outPosition = -1;
  vOneVisit* const* at = lateOfClient_.Find(client);
  // As for the newest: a visit given another client after it was filed is
  // looked for again from the list.
  if (at && ClientOf((*at)->ip, (*at)->clientKey) != client) {
    RebuildNewestOfClient();
    at = lateOfClient_.Find(client);
  }
  vOneVisit* const v = at ? *at : nullptr;
  if (v && !(time - timeout > v->lastTime) && !Predates(*v, time, timeout)) {
    if (outPosition) *outPosition = PositionOf(v);
    return v;
  }
  lateAsked_ = client;
  lateAskedAt_ = time;
  return nullptr;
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
    totals.lengthTotal += v->lengthTotal;
    totals.outBytesTotal += v->outBytesTotal;
    totals.inBytesTotal += v->inBytesTotal;
  }
  totals.hitsTotal = int32_t(std::clamp<int64_t>(hits, INT32_MIN, INT32_MAX));
  totals.pagesTotal = int32_t(std::clamp<int64_t>(pages, INT32_MIN, INT32_MAX));
}
