/*
 * Counts texts, one row per counted text, and finds a row by its text. Counting and searching go
 * through FindRow, which scans a short collection and probes an open-addressing hash table,
 * lookup_, from kLookupMinRows rows on. The table holds row positions, so code that moves, removes
 * or renames rows must call RowsChanged; appending needs no call, because UseLookup indexes the
 * new tail at the next search. The table is built inside a search, so searching changes the
 * collection's state too.
 */
#include "app/statistics/vStrCollection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "app/statistics/vOptStr.h"

namespace {

inline bool InRows(int position, int count) { return position >= 0 && position < count; }

}  // namespace

// Negative when a goes first: lower counts come first, then the longer text. Rows of (count,
// length) (3, 10), (3, 4), (5, 2) stand in that order. The characters are not compared, so 0 does
// not mean equal texts.
int CompareStrItems(const vOneStrCollectionItem* a, const vOneStrCollectionItem* b) {
  if (a->count > b->count) return 1;
  if (a->count < b->count) return -1;
  if (a->text.Length() < b->text.Length()) return 1;
  if (a->text.Length() > b->text.Length()) return -1;
  return 0;
}

// ---- vOneStrCollectionItem

int vOneStrCollectionItem::GetSubCount() const { return subCollection ? subCollection->keys.count : 0; }

// The first key makes the sub-collection; until then the pointer is null and GetSubCount gives 0.
void vOneStrCollectionItem::AddSubKey(int32_t key) {
  if (!subCollection) subCollection = std::make_unique<vIntCollection2>(nullptr);
  subCollection->AddKey(key);
}

void vOneStrCollectionItem::SortSubCollection() {
  if (subCollection) subCollection->Sort();
}

// ---- vStrCollection

vStrCollection::vStrCollection(vAModule* owner) : vCustomCollection(owner), stamp_(NewStamp()) { summaryChart = 0; }

uint32_t vStrCollection::NewStamp() {
  // Collections are made and sorted on several threads.
  static std::atomic<uint32_t> next{0};
  // The sum is 0 only when the counter wraps, and the loop below then takes the next number, so 0
  // is never a stamp. Relaxed order is enough: only the number itself has to be distinct.
  uint32_t stamp = next.fetch_add(1, std::memory_order_relaxed) + 1;
  while (stamp == 0) stamp = next.fetch_add(1, std::memory_order_relaxed) + 1;
  return stamp;
}

vStrCollection::~vStrCollection() = default;

// The number of rows, not the sum of their counts.
long double vStrCollection::GetSummaryValue() { return static_cast<long double>(rows.count); }

int vStrCollection::GetCount() { return rows.count; }

AnsiString vStrCollection::GetItemText(int position) {
  return InRows(position, rows.itemPtrs.count) ? Item(position)->text : AnsiString();
}

void vStrCollection::Sort() {
  const int32_t n = rows.itemPtrs.count;
  if (n <= 1) return;
  // Only the pointers move, so a row keeps its address. std::sort is not stable: rows that compare
  // as 0 may land in either order.
  std::sort(rows.itemPtrs.data, rows.itemPtrs.data + n,
            [](const vOneStrCollectionItem* a, const vOneStrCollectionItem* b) { return CompareStrItems(a, b) < 0; });
  RowsChanged();
}

void vStrCollection::Clear() {
  rows.DeleteAll();
  RowsChanged();
  // RowsChanged alone would keep the table's memory; the swap gives it back.
  std::vector<Slot>().swap(lookup_);
}

vCustomCollection* vStrCollection::CreateInstance() {
  auto* c = new vStrCollection(module);
  c->kind = kind;
  return c;
}

void vStrCollection::DeleteItems(int first, int last) {
  if (last < first) return;
  rows.DeleteRange(first, last);
  RowsChanged();
}

// Merges by text: a row already here gains the count, otherwise a new one is made from text, hash
// and count. The source row's bytes, info and sub-collection are not carried over.
void vStrCollection::AddItemFrom(vCustomCollection* other, int position) {
  auto* src = dynamic_cast<vStrCollection*>(other);
  if (!src || !InRows(position, src->rows.itemPtrs.count)) return;
  const vOneStrCollectionItem* r = src->Item(position);
  if (r->text.IsEmpty()) return;
  const int32_t h = StatTextHash(r->text);
  if (vOneStrCollectionItem* here = FindItem(r->text, h)) {
    here->count += r->count;
    return;
  }
  rows.Add(new vOneStrCollectionItem(r->text, h, r->count));
}

bool vStrCollection::FindItemFrom(vCustomCollection* other, int position, int* outPosition) {
  auto* src = dynamic_cast<vStrCollection*>(other);
  if (!src || !InRows(position, src->rows.itemPtrs.count)) return false;
  const vOneStrCollectionItem* r = src->Item(position);
  return FindItem(r->text, int32_t(r->hash), outPosition) != nullptr;
}

int32_t vStrCollection::GetItemCount(int position) {
  return InRows(position, rows.itemPtrs.count) ? Item(position)->count : 0;
}

int32_t vStrCollection::GetItemCount2(int position) {
  return InRows(position, rows.itemPtrs.count) ? Item(position)->GetSubCount() : 0;
}

int64_t vStrCollection::GetItemOutBytes(int position) {
  return InRows(position, rows.itemPtrs.count) ? Item(position)->bytes : 0;
}

AnsiString vStrCollection::GetItemInfo(int position) {
  if (!InRows(position, rows.itemPtrs.count)) return AnsiString();
  const vOneStrCollectionItem* r = Item(position);
  return r->info ? *r->info : AnsiString();
}

uint32_t vStrCollection::TextCode(std::string_view text) { return uint32_t(std::hash<std::string_view>()(text)); }

vStrCollection::Key vStrCollection::MakeKey(std::string_view text) {
  return Key{text, StatTextHash(text), TextCode(text)};
}

vOneStrCollectionItem* vStrCollection::FindItem(std::string_view text, int32_t hash, int* outPosition) {
  // Below kLookupMinRows rows FindRow scans instead of probing, so the hash for the table is not
  // computed and 0 stands in.
  return FindItem(Key{text, hash, rows.itemPtrs.count < kLookupMinRows ? 0u : TextCode(text)}, outPosition);
}

// Counting looks rows up once per line and collection: FindItem's body goes
// into CountItem rather than being called from it.
[[gnu::always_inline]] inline vOneStrCollectionItem* vStrCollection::FindRow(const Key& key, int* outPosition) {
  int32_t position = -1;
  if (!UseLookup()) {
    position = ScanFor(key);
  } else if (!repeatedTexts_) {
    // Without two rows of one text the first row of the text is the only one.
    position = ProbeFor(key);
  } else {
    // The first matching position, as the scan would give it: equal texts
    // are not kept apart by the table, so every candidate in the probe run
    // counts.
    vOneStrCollectionItem** items = rows.itemPtrs.data;
    const int32_t n = rows.itemPtrs.count;
    const size_t mask = lookup_.size() - 1;
    // The run ends at the first free slot. There is one, because IndexNewRows keeps the table at
    // most half full.
    for (size_t s = key.code & mask;; s = (s + 1) & mask) {
      const Slot& slot = lookup_[s];
      if (slot.position < 0) break;
      if (slot.code != key.code || slot.position >= n || (position >= 0 && slot.position >= position)) continue;
      if (RowHolds(items[slot.position], key.hash, key.text)) position = slot.position;
    }
  }
  if (position < 0) return nullptr;
  // Left untouched when no row is found.
  if (outPosition) *outPosition = position;
  return rows.itemPtrs.data[position];
}

vOneStrCollectionItem* vStrCollection::FindItem(const Key& key, int* outPosition) { return FindRow(key, outPosition); }

vOneStrCollectionItem* vStrCollection::CountItem(std::string_view text, int32_t by) {
  if (text.empty()) return nullptr;
  return CountItem(MakeKey(text), by);
}

[[gnu::noinline]] vOneStrCollectionItem* vStrCollection::CountItemSlowly(const Key& key, int32_t by) {
  if (key.text.empty()) return nullptr;
  if (vOneStrCollectionItem* r = FindRow(key, nullptr)) {
    r->count += by;
    return r;
  }
  auto* r = new vOneStrCollectionItem(AnsiString(key.text), key.hash, by);
  // The new row goes to the end, so positions already in the table stay right and no RowsChanged
  // is needed.
  rows.Add(r);
  return r;
}

void vStrCollection::RenameItem(vOneStrCollectionItem* row, std::string_view text) {
  if (!row) return;
  row->text = AnsiString(text);
  row->hash = int16_t(StatTextHash(text));
  // The row's slot still carries the code of its old text. The new text is not checked against
  // other rows, so two rows may now share one; the next rebuild notices that.
  RowsChanged();
}

void vStrCollection::RowsChanged() {
  stamp_ = NewStamp();
  lookupValid_ = false;
  indexed_ = 0;
  quickRows_ = -1;
}

bool vStrCollection::UseLookup() {
  const int32_t n = rows.itemPtrs.count;
  if (n < kLookupMinRows) return false;
  if (!lookupValid_ || n < indexed_)
    RebuildLookup();
  else if (n > indexed_)
    IndexNewRows();
  // Holds a row count only while the indexed texts are all different; otherwise -1, as RowsChanged
  // sets it.
  quickRows_ = repeatedTexts_ ? -1 : indexed_;
  return true;
}

void vStrCollection::RebuildLookup() {
  const int32_t n = rows.itemPtrs.count;
  size_t size = 64;
  while (size < size_t(n) * 2) size *= 2;
  lookup_.assign(size, Slot{0, -1});
  indexed_ = 0;
  lookupValid_ = true;
  // InsertLookup only ever sets this flag, so a rebuild is where it can become false again.
  repeatedTexts_ = false;
  IndexNewRows();
}

void vStrCollection::IndexNewRows() {
  const int32_t n = rows.itemPtrs.count;
  // 64 slots serve 32 rows; the 33rd makes RebuildLookup choose 128. That size is at least twice
  // n, so its call back into here goes on to the loop.
  if (size_t(n) * 2 > lookup_.size()) {
    RebuildLookup();
    return;
  }
  for (int32_t i = indexed_; i < n; ++i) InsertLookup(TextCode(rows.itemPtrs.data[i]->text.view()), i);
  indexed_ = n;
}

void vStrCollection::InsertLookup(uint32_t code, int32_t position) {
  const size_t mask = lookup_.size() - 1;
  size_t s = code & mask;
  const std::string_view text = rows.itemPtrs.data[position]->text.view();
  // Equal texts have equal codes and start at the same slot, so the walk to a free slot passes an
  // earlier row of the same text. Once one repeat is known, no more texts are compared.
  for (; lookup_[s].position >= 0; s = (s + 1) & mask) {
    const Slot& slot = lookup_[s];
    if (!repeatedTexts_ && slot.code == code && slot.position < rows.itemPtrs.count &&
        rows.itemPtrs.data[slot.position]->text.view() == text)
      repeatedTexts_ = true;
  }
  lookup_[s] = Slot{code, position};
}
