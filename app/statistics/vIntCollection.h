// The integer-keyed statistic collections: vIntCollection, a set of distinct
// 32-bit keys; vIntCollection2, a count per key; vIntCollection3, a record of
// figures per key (vIntMultiStat) with a sorted view of the records. Keys name
// search engines, robots, operating systems, browsers (positions in the
// engine's lists), countries or client IPv4 addresses, by the collection's kind.
#pragma once

#include <cstdint>

#include "QolnLib/core/vArray.h"
#include "QolnLib/speed/FlatIndex.h"
#include "app/statistics/vCustomCollection.h"

// The figures of one key of a vIntCollection3. A new record is all zeros.
// There is one for every host of every day: held to four-byte alignment, it
// takes 28 bytes rather than 32.
struct __attribute__((packed, aligned(4))) vIntMultiStat {
  int32_t hits = 0;       // first counter
  int32_t visitors = 0;   // second counter; the sort key
  int64_t outBytes = 0;
  int64_t inBytes = 0;
  int32_t countryId = 0;  // its name is the row's info
};
static_assert(sizeof(vIntMultiStat) == 28);

class vIntCollection : public vCustomCollection {
public:
  vArray<int32_t> keys;  // distinct, in the order of first addition

  explicit vIntCollection(vAModule* owner);
  ~vIntCollection() override;

  long double GetSummaryValue() override;
  int GetCount() override;
  AnsiString GetItemText(int position) override;
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  void DeleteItems(int first, int last) override;
  void AddItemFrom(vCustomCollection* other, int position) override;
  bool FindItemFrom(vCustomCollection* other, int position, int* outPosition) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;

  // Slot 15: makes sure key is present, searching from the newest key back.
  // Returns the key's element (vIntCollection), its count (vIntCollection2)
  // or its record (vIntCollection3); valid until the next key is added.
  virtual void* AddKey(int32_t key);

  // Position of key, newest first; -1 when absent.
  int FindKey(int32_t key) const;

  // Forgets the position index; called wherever keys are removed or reordered.
  void InvalidateKeyIndex() const {
    keyIndex_.Clear();
    indexedCount_ = 0;
    ++changes_;
  }
  // Gives the position index's room back; the next look-up makes it afresh.
  // A finished interval is looked up rarely if ever.
  void ReleaseKeyIndex() const {
    keyIndex_ = FlatPositions();
    indexedCount_ = 0;
  }
  // Gives back the room the arrays hold past their rows: they grow by half
  // again, and an interval counted to its end adds keys rarely if ever.
  virtual void ShrinkToFit();
  // Goes up whenever keys are removed or reordered (appending leaves it), so
  // that whoever keeps a record of the keys beside them knows it is stale.
  uint32_t Changes() const { return changes_; }

private:
  // Address sets take a key per log line, so a big collection keeps a position
  // index beside its keys. Keys appended straight to `keys` are picked up on
  // the next look-up; a stale position is caught by comparing the key.
  static constexpr int kIndexFrom = 16;
  mutable FlatPositions keyIndex_;
  mutable int32_t indexedCount_ = 0;
  mutable uint32_t changes_ = 0;
  void CatchUpKeyIndex() const;
};

class vIntCollection2 : public vIntCollection {
public:
  vArray<int32_t> counts;  // parallel to keys

  explicit vIntCollection2(vAModule* owner);
  ~vIntCollection2() override;

  void Sort() override;
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  void DeleteItems(int first, int last) override;
  void AddItemFrom(vCustomCollection* other, int position) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;
  // Counts one occurrence (a new key starts at 1); returns an int32_t* to its count.
  void* AddKey(int32_t key) override;

  void ShrinkToFit() override;

  int32_t* AddKeyCount(int32_t key) { return static_cast<int32_t*>(AddKey(key)); }
};

class vIntCollection3 : public vIntCollection {
public:
  // The sorted view: each row's record by its position in stats, half the
  // room of a pointer for every host of every day. Empty until Sort.
  vArray<int32_t> sortedStats;
  vArray<vIntMultiStat> stats;         // parallel to keys

  explicit vIntCollection3(vAModule* owner);
  ~vIntCollection3() override;

  AnsiString GetItemText(int position) override;
  void Sort() override;
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  void DeleteItems(int first, int last) override;
  void AddItemFrom(vCustomCollection* other, int position) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;
  int64_t GetItemOutBytes(int position) override;
  int64_t GetItemInBytes(int position) override;
  AnsiString GetItemInfo(int position) override;
  // Returns a vIntMultiStat* to the key's record, a zero record for a new key.
  void* AddKey(int32_t key) override;
  void ShrinkToFit() override;

  vIntMultiStat* AddKeyStat(int32_t key) { return static_cast<vIntMultiStat*>(AddKey(key)); }
  // The record of a row: through the sorted view when it holds entries.
  vIntMultiStat* RowStat(int position);
  int32_t RowKey(int position);
};

// Records by visitors: 1, -1 or 0.
int CompareIntMultiStat(const vIntMultiStat* a, const vIntMultiStat* b);

// "%d.%d.%d.%d" of an address key, the most significant octet first.
AnsiString IPToText(uint32_t address);
// The display name of an integer key of a collection of the given kind.
AnsiString KeyToText(vStatisticsEngine* helper, int kind, int key);
// KeyToText through globalParseHelper.
AnsiString GetIntKeyName(int kind, int key);
