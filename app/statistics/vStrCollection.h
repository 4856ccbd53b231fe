// vStrCollection: the statistic collection whose rows are keyed by a text
// (pages, files, referrers, search phrases, paths...), one row per distinct
// text with its count, byte sum, info text and a small integer sub-collection.
// Rows are owned by the dual list `rows` and addressed through its index, which
// Sort reorders (the list keeps the order in which rows were made).
//
// Rows are looked up once per log line. FindItem answers exactly as a scan of
// the index from position 0 comparing the 16-bit hash and then the bytes
// would, but a collection beyond a few dozen rows keeps a hash table of row
// positions beside the index, so a lookup costs the same for ten rows or a
// million. The table follows rows appended to `rows` by anyone; code that
// rewrites a row's text in place, or removes rows other than through Clear and
// DeleteItems, calls RowsChanged afterwards (RenameItem does it).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/speed/PrefetchLine.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrKey.h"

class vOneStrCollectionItem {
public:
  AnsiString text;                                 // the key, never empty
  int16_t hash = 0;                                // GetHashCode of text's bytes
  int16_t pageKind = 0;                            // page kind of the request behind info (referrer rows)
  int32_t count = 1;
  int64_t bytes = 0;
  std::unique_ptr<AnsiString> info;                // set once by the first counting that fills it
  std::unique_ptr<vIntCollection2> subCollection;  // made by the first AddSubKey
  // The row of the same text in the collection whose Stamp() was twinStamp
  // when it was found (vStrCollection::CountTwin); 0 names no collection.
  vOneStrCollectionItem* twin = nullptr;
  uint32_t twinStamp = 0;

  vOneStrCollectionItem(const AnsiString& rowText, int32_t rowHash, int32_t rowCount = 1)
      : text(rowText), hash(int16_t(rowHash)), count(rowCount) {}
  vOneStrCollectionItem(const vOneStrCollectionItem&) = delete;
  vOneStrCollectionItem& operator=(const vOneStrCollectionItem&) = delete;

  int GetSubCount() const;
  // Counts key in the sub-collection, made on first use without module and with kind 0.
  void AddSubKey(int32_t key);
  void SortSubCollection();
};

class vStrCollection : public vCustomCollection {
public:
  vDualList<vOneStrCollectionItem> rows;

  explicit vStrCollection(vAModule* owner);
  ~vStrCollection() override;

  long double GetSummaryValue() override;
  int GetCount() override;
  AnsiString GetItemText(int position) override;
  void Sort() override;
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  void DeleteItems(int first, int last) override;
  void AddItemFrom(vCustomCollection* other, int position) override;
  bool FindItemFrom(vCustomCollection* other, int position, int* outPosition) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;
  int64_t GetItemOutBytes(int position) override;
  AnsiString GetItemInfo(int position) override;

  // The first row in index order whose sign-extended hash equals hash and
  // whose text equals text byte for byte; its position goes to outPosition
  // when given. Null (outPosition untouched) when none matches.
  vOneStrCollectionItem* FindItem(std::string_view text, int32_t hash, int* outPosition = nullptr);
  using Key = vStrKey;
  static Key MakeKey(std::string_view text);
  static uint32_t TextCode(std::string_view text);
  vOneStrCollectionItem* FindItem(const Key& key, int* outPosition = nullptr);
  // Counting a row that exists is put in place at the caller: it calls
  // nothing, and every line counts a few.
  vOneStrCollectionItem* CountItem(const Key& key, int32_t by = 1) {
    if (vOneStrCollectionItem* r = QuickRow(key)) {
      r->count += by;
      return r;
    }
    return CountItemSlowly(key, by);
  }
  // CountItem for a key whose row in another collection, `anchor` (the same
  // text), remembers the row it found here last: while no row here was
  // removed, reordered or renamed since, that row is counted without a
  // look-up. Counting a line in the whole range and then its day finds each
  // text twice, in collections that change rarely. Any anchor with the same
  // two fields serves (a row's, or one kept beside a text's number).
  template <class Anchor>
  vOneStrCollectionItem* CountTwin(const Key& key, Anchor& anchor, int32_t by = 1) {
    if (anchor.twinStamp == stamp_) {
      anchor.twin->count += by;
      return anchor.twin;
    }
    vOneStrCollectionItem* r = CountItem(key, by);
    if (r) {
      anchor.twin = r;
      anchor.twinStamp = stamp_;
    }
    return r;
  }
  // Unique to this collection and the state of its rows: a new value
  // whenever rows may have been removed, reordered or renamed (never 0).
  uint32_t Stamp() const { return stamp_; }
  // Starts loading the table slot where a look-up of key begins.
  void Prefetch(const Key& key) const {
    if (lookupValid_ && !lookup_.empty()) PrefetchLine(&lookup_[key.code & (lookup_.size() - 1)]);
  }
  // Counts one occurrence of text: the found row's count + by, or a new row
  // appended with count by. Null for an empty text, which makes no row.
  vOneStrCollectionItem* CountItem(std::string_view text, int32_t by = 1);
  vOneStrCollectionItem* Item(int position) { return rows.itemPtrs.data[position]; }

  // Gives a row a new text and the hash of it (a search phrase decoded when
  // its interval is finished), keeping the lookup right.
  void RenameItem(vOneStrCollectionItem* row, std::string_view text);
  // Tells the lookup table that row texts or hashes were rewritten in place or
  // rows were removed behind the collection's back; it is rebuilt on next use.
  void RowsChanged();

private:
  // Below this many rows a scan is as quick as the table and costs no memory;
  // most collections of a run (date intervals, sub-tables) stay that small.
  static constexpr int32_t kLookupMinRows = 32;
  static bool RowHolds(const vOneStrCollectionItem* r, int32_t hash, std::string_view text) {
    if (int32_t(r->hash) != hash) return false;
    const std::string& t = r->text.str();
    return std::string_view(t) == text;
  }

  struct Slot {
    uint32_t code;     // strong hash of the row text
    int32_t position;  // in the index; -1 for an empty slot
  };
  std::vector<Slot> lookup_;  // open addressing, power-of-two size; empty while small
  int32_t indexed_ = 0;       // index positions 0..indexed_-1 are in lookup_
  bool lookupValid_ = false;
  // Whether two indexed rows hold one text (appended to `rows` directly);
  // only then must a look-up walk past the first row of its text.
  bool repeatedTexts_ = false;

  uint32_t stamp_;
  static uint32_t NewStamp();

  // Rows whose texts the table holds, none twice, when that is every row; -1
  // otherwise. Counting needs nothing else to trust a probe of the table.
  int32_t quickRows_ = -1;

  vOneStrCollectionItem* FindRow(const Key& key, int* outPosition);
  // The row FindRow would give when the collection is small or its table is
  // complete and holds no text twice; null when there is none or when only
  // FindRow can tell.
  vOneStrCollectionItem* QuickRow(const Key& key) const {
    if (key.text.empty()) return nullptr;
    const int32_t n = rows.itemPtrs.count;
    int32_t position;
    if (n < kLookupMinRows)
      position = ScanFor(key);
    else if (quickRows_ == n)
      position = ProbeFor(key);
    else
      return nullptr;
    return position < 0 ? nullptr : rows.itemPtrs.data[position];
  }
  // The position of the first row of the key's text by a scan of every row;
  // -1 when there is none.
  int32_t ScanFor(const Key& key) const {
    vOneStrCollectionItem* const* items = rows.itemPtrs.data;
    const int32_t n = rows.itemPtrs.count;
    for (int32_t i = 0; i < n; ++i)
      if (RowHolds(items[i], key.hash, key.text)) return i;
    return -1;
  }
  // The position of the row of the key's text by the table, which must hold
  // every row it names and no text twice; -1 when there is none.
  int32_t ProbeFor(const Key& key) const {
    vOneStrCollectionItem* const* items = rows.itemPtrs.data;
    const int32_t n = rows.itemPtrs.count;
    const Slot* slots = lookup_.data();
    const size_t mask = lookup_.size() - 1;
    for (size_t s = key.code & mask;; s = (s + 1) & mask) {
      const Slot slot = slots[s];
      if (slot.position < 0) return -1;
      if (slot.code == key.code && slot.position < n && RowHolds(items[slot.position], key.hash, key.text))
        return slot.position;
    }
  }
  vOneStrCollectionItem* CountItemSlowly(const Key& key, int32_t by);
  bool UseLookup();
  void RebuildLookup();
  void InsertLookup(uint32_t code, int32_t position);
  void IndexNewRows();
};

// Rows by count, then the shorter text after the longer: 1, -1 or 0.
int CompareStrItems(const vOneStrCollectionItem* a, const vOneStrCollectionItem* b);
