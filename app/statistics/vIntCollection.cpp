/*
 * Holds distinct integer keys and, in the two richer collections, a count or a record of figures
 * at the same position as each key. Adding goes through FindKey, which scans a small set and uses
 * a position index for a larger one; the index is extended lazily and must be dropped when keys
 * are removed or moved. The count collection sorts its arrays in place, whereas the record
 * collection leaves them alone and sorts a separate list of record positions, which its row
 * accessors read through while it has entries.
 */
#include "app/statistics/vIntCollection.h"

#include <algorithm>
#include <vector>

#include "QolnLib/core/QuickSort.h"
#include "app/statistics/AddressText.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Row accessors take positions from their callers unchecked by contract; a
// position outside the rows reads as an empty row instead of foreign memory.
inline bool InRows(int position, int count) { return position >= 0 && position < count; }

}  // namespace

AnsiString IPToText(uint32_t address) {
  // The address is unsigned, so the top shift brings in zeros and needs no mask: 0x01020304 yields
  // 1, 2, 3 and 4.
  return Format("%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 255), int((address >> 8) & 255),
                int(address & 255));
}

AnsiString KeyToText(vStatisticsEngine* helper, int kind, int key) {
  // Hosts show the real text of a client that is not IPv4, not its substitute key.
  if (kind == 30) return AddressKeyToText(uint32_t(key));
  // The kind is tested before the helper, so kind 9 gives "UNKNOWN TYPE" even when the helper is
  // null, while kind 8 without a helper gives "Unknown".
  const bool named = kind == 8 || (kind >= 11 && kind <= 14);
  if (!named) return AnsiString("UNKNOWN TYPE");
  if (!helper) return AnsiString("Unknown");
  switch (kind) {
    case 8:
      return helper->GetSearchEngineName(key);
    case 11:
      return helper->GetBotName(key);
    case 12:
      return helper->GetCountryName(key);
    case 13:
      return helper->GetOSName(key);
    default:
      return helper->GetBrowserName(key);
  }
}

AnsiString GetIntKeyName(int kind, int key) { return KeyToText(globalParseHelper, kind, key); }

int CompareIntMultiStat(const vIntMultiStat* a, const vIntMultiStat* b) {
  // Compared rather than subtracted, since a difference of two 32-bit figures can overflow.
  if (a->visitors > b->visitors) return 1;
  if (a->visitors < b->visitors) return -1;
  return 0;
}

namespace {

template <class T>
void ShrinkArray(vSimpleArray<T>& a) {
  if (a.capacity > a.count) a.SetCapacity(a.count);
}

}  // namespace

// ---- vIntCollection

vIntCollection::vIntCollection(vAModule* owner) : vCustomCollection(owner) { summaryChart = 1; }

vIntCollection::~vIntCollection() = default;

// The summary of a key set is the number of distinct keys; total and summaryDivisor play no part.
long double vIntCollection::GetSummaryValue() { return static_cast<long double>(keys.count); }

int vIntCollection::GetCount() { return keys.count; }

void vIntCollection::ShrinkToFit() { ShrinkArray(keys); }

AnsiString vIntCollection::GetItemText(int position) {
  if (!InRows(position, keys.count)) return AnsiString();
  return GetIntKeyName(kind, keys.data[position]);
}

void vIntCollection::Clear() {
  keys.SetSize(0);
  InvalidateKeyIndex();
}

vCustomCollection* vIntCollection::CreateInstance() {
  auto* c = new vIntCollection(module);
  c->kind = kind;
  return c;
}

void vIntCollection::DeleteItems(int first, int last) {
  if (last < first) return;
  // Both ends are included, hence the + 1: first 2 and last 4 remove three rows.
  keys.Delete(first, last - first + 1);
  InvalidateKeyIndex();
}

void vIntCollection::AddItemFrom(vCustomCollection* other, int position) {
  // The cast gives null for a null pointer or a collection of an unrelated class, and then nothing
  // is added.
  auto* src = dynamic_cast<vIntCollection*>(other);
  if (!src || !InRows(position, src->keys.count)) return;
  AddKey(src->keys.data[position]);
}

bool vIntCollection::FindItemFrom(vCustomCollection* other, int position, int* outPosition) {
  auto* src = dynamic_cast<vIntCollection*>(other);
  int found = -1;
  if (src && InRows(position, src->keys.count)) found = keys.IndexOf(src->keys.data[position]);
  // The position is written on failure too, as -1, so the caller's variable never keeps an old
  // value.
  if (outPosition) *outPosition = found;
  return found != -1;
}

int32_t vIntCollection::GetItemCount(int /*position*/) { return 0; }

int32_t vIntCollection::GetItemCount2(int /*position*/) { return 0; }

void vIntCollection::CatchUpKeyIndex() const {
  // Fewer keys than were indexed means some were removed directly from the array. Invalidating
  // sets indexedCount_ to 0, so the loop below starts again from the first key; otherwise it takes
  // only the tail, positions 20 to 22 when 20 of 23 keys are indexed.
  if (keys.count < indexedCount_) InvalidateKeyIndex();
  for (int32_t i = indexedCount_; i < keys.count; ++i) keyIndex_.Set(uint32_t(keys.data[i]), i);
  indexedCount_ = keys.count;
}

int vIntCollection::FindKey(int32_t key) const {
  // Below kIndexFrom keys a backward scan is enough and the index is left untouched.
  if (keys.count < kIndexFrom) {
    for (int i = keys.count - 1; i >= 0; --i)
      if (keys.data[i] == key) return i;
    return -1;
  }
  CatchUpKeyIndex();
  const int32_t* at = keyIndex_.Find(uint32_t(key));
  // A key missing from the index is reported absent without a scan. The comparison below catches
  // only stale positions, so code that overwrites keys in place must call InvalidateKeyIndex
  // itself.
  if (!at) return -1;
  if (*at < keys.count && keys.data[*at] == key) return *at;
  // Reordered behind our back: index afresh once.
  InvalidateKeyIndex();
  CatchUpKeyIndex();
  at = keyIndex_.Find(uint32_t(key));
  return at ? *at : -1;
}

void* vIntCollection::AddKey(int32_t key) {
  int i = FindKey(key);
  if (i < 0) {
    keys.Add(key);
    i = keys.count - 1;
  }
  return &keys.data[i];
}

// ---- vIntCollection2

vIntCollection2::vIntCollection2(vAModule* owner) : vIntCollection(owner) { summaryChart = 0; }

vIntCollection2::~vIntCollection2() = default;

void vIntCollection2::Sort() {
  // The keys are passed along to move with their counts, so position i still names the same pair
  // in both arrays. Their positions change, which is why the index goes afterwards.
  QuickSortPaired(counts.data, counts.count, keys.data);
  InvalidateKeyIndex();
}

void vIntCollection2::Clear() {
  keys.SetSize(0);
  InvalidateKeyIndex();
  counts.SetSize(0);
}

vCustomCollection* vIntCollection2::CreateInstance() {
  auto* c = new vIntCollection2(module);
  c->kind = kind;
  return c;
}

void vIntCollection2::DeleteItems(int first, int last) {
  if (last < first) return;
  keys.Delete(first, last - first + 1);
  InvalidateKeyIndex();
  // The same range must leave both arrays, or every later count would belong to the wrong key.
  counts.Delete(first, last - first + 1);
}

void vIntCollection2::AddItemFrom(vCustomCollection* other, int position) {
  auto* src = dynamic_cast<vIntCollection2*>(other);
  if (!src || !InRows(position, src->keys.count)) return;
  const int32_t key = src->keys.data[position];
  const int32_t n = src->counts.data[position];
  const int i = FindKey(key);
  if (i >= 0) {
    // Merging adds the whole source count: 3 here and 5 there become 8. AddKey would not do, as it
    // counts a single occurrence.
    counts.data[i] += n;
  } else {
    keys.Add(key);
    counts.Add(n);
  }
}

int32_t vIntCollection2::GetItemCount(int position) {
  return InRows(position, counts.count) ? counts.data[position] : 0;
}

int32_t vIntCollection2::GetItemCount2(int position) {
  // There is one figure per key, so both count accessors return it and either column can show it.
  return InRows(position, counts.count) ? counts.data[position] : 0;
}

void* vIntCollection2::AddKey(int32_t key) {
  const int i = FindKey(key);
  if (i >= 0) {
    ++counts.data[i];
    return &counts.data[i];
  }
  keys.Add(key);
  counts.Add(1);
  return &counts.data[counts.count - 1];
}

void vIntCollection2::ShrinkToFit() {
  vIntCollection::ShrinkToFit();
  ShrinkArray(counts);
}

// ---- vIntCollection3

vIntCollection3::vIntCollection3(vAModule* owner) : vIntCollection(owner) {}

vIntCollection3::~vIntCollection3() = default;

vIntMultiStat* vIntCollection3::RowStat(int position) {
  // With a view of 2, 0, 1, row 0 is record 2. An empty view means rows and records share their
  // positions.
  if (sortedStats.count > 0) return InRows(position, sortedStats.count) ? &stats.data[sortedStats.data[position]] : nullptr;
  return InRows(position, stats.count) ? &stats.data[position] : nullptr;
}

int32_t vIntCollection3::RowKey(int position) {
  if (sortedStats.count > 0) {
    if (!InRows(position, sortedStats.count)) return 0;
    // Keys lie parallel to stats, so the record position taken from the view also finds the key.
    const int32_t record = sortedStats.data[position];
    return InRows(record, keys.count) ? keys.data[record] : 0;
  }
  return InRows(position, keys.count) ? keys.data[position] : 0;
}

AnsiString vIntCollection3::GetItemText(int position) {
  if (!RowStat(position)) return AnsiString();
  return GetIntKeyName(kind, RowKey(position));
}

void vIntCollection3::Sort() {
  sortedStats.SetSize(stats.count);
  // The view starts as 0, 1, 2 and so on, and only these positions are sorted. Visitors of 5, 1, 3
  // give the view 1, 2, 0, fewest first. Keys and stats do not move, so the key index stays valid.
  for (int i = 0; i < stats.count; ++i) sortedStats.data[i] = i;
  const vIntMultiStat* const records = stats.data;
  if (sortedStats.count > 1)
    std::sort(sortedStats.data, sortedStats.data + sortedStats.count, [records](int32_t a, int32_t b) {
      // Records with equal visitors count as equivalent, and std::sort promises no particular
      // order among them.
      return CompareIntMultiStat(&records[a], &records[b]) < 0;
    });
}

void vIntCollection3::Clear() {
  keys.SetSize(0);
  InvalidateKeyIndex();
  stats.SetSize(0);
  sortedStats.SetSize(0);
}

vCustomCollection* vIntCollection3::CreateInstance() {
  auto* c = new vIntCollection3(module);
  c->kind = kind;
  return c;
}

void vIntCollection3::DeleteItems(int first, int last) {
  if (last < first) return;
  if (sortedStats.count == 0) {
    keys.Delete(first, last - first + 1);
    InvalidateKeyIndex();
    stats.Delete(first, last - first + 1);
    return;
  }
  // Sorted: the rows first..last are view entries. Their keys and records go
  // as well, and the view is rebuilt, so the row count and the view agree.
  if (first < 0) first = 0;
  // After both ends are clamped the range can be empty, which the next test catches.
  if (last >= sortedStats.count) last = sortedStats.count - 1;
  if (last < first) return;
  std::vector<int32_t> doomed;
  for (int i = first; i <= last; ++i) doomed.push_back(sortedStats.data[i]);
  // Positions are put in ascending order and deleted from the highest down, so that no deletion
  // shifts one still to come: for records 1 and 4, 4 goes first and 1 is still in place.
  std::sort(doomed.begin(), doomed.end());
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    keys.Delete(*it, 1);
    InvalidateKeyIndex();
    stats.Delete(*it, 1);
  }
  // Deletions move later records down, so the old view entries no longer fit and all are made
  // anew.
  Sort();
}

void vIntCollection3::AddItemFrom(vCustomCollection* other, int position) {
  auto* src = dynamic_cast<vIntCollection*>(other);
  if (!src || !InRows(position, src->keys.count)) return;
  // Only the key is taken over: a new one starts with a zero record, and one already present keeps
  // its figures.
  AddKey(src->keys.data[position]);
}

int32_t vIntCollection3::GetItemCount(int position) {
  const vIntMultiStat* s = RowStat(position);
  return s ? s->hits : 0;
}

int32_t vIntCollection3::GetItemCount2(int position) {
  const vIntMultiStat* s = RowStat(position);
  return s ? s->visitors : 0;
}

int64_t vIntCollection3::GetItemOutBytes(int position) {
  const vIntMultiStat* s = RowStat(position);
  return s ? s->outBytes : 0;
}

int64_t vIntCollection3::GetItemInBytes(int position) {
  const vIntMultiStat* s = RowStat(position);
  return s ? s->inBytes : 0;
}

AnsiString vIntCollection3::GetItemInfo(int position) {
  const vIntMultiStat* s = RowStat(position);
  // The country name is looked up as kind 12 whatever this collection's own kind is.
  return s ? GetIntKeyName(12, s->countryId) : AnsiString();
}

void* vIntCollection3::AddKey(int32_t key) {
  const int i = FindKey(key);
  // The record is returned unchanged for the caller to add to. The view stays as it is, so rows
  // keep their old order until the next Sort even if visitors changes.
  if (i >= 0) return &stats.data[i];
  // The view has no row for a new record: it goes, and the rows are in
  // record order until the next Sort.
  sortedStats.SetSize(0);
  keys.Add(key);
  stats.Add(vIntMultiStat{});
  return &stats.data[stats.count - 1];
}

void vIntCollection3::ShrinkToFit() {
  vIntCollection::ShrinkToFit();
  // The base call has trimmed only the keys; the records and the view have room of their own.
  ShrinkArray(stats);
  ShrinkArray(sortedStats);
}
