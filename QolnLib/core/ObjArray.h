// ObjArray<T>: an array of objects that can keep index tables beside its
// contents. An index table lists element positions in a sorted order, so a
// grid column can be shown ascending or descending while its cells stay
// where they are, and the order can later be made permanent.
//
// CellObjArray<T>: the ObjArray that forms one row of the grid's cell store;
// over a number type its new cells read as zero.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "QolnLib/core/QuickSort.h"
#include "QolnLib/core/vArray.h"

template <class T>
class ObjArray : public vArray<T> {
  using Base = vArray<T>;

public:
  using IndexTable = vArray<unsigned int>;
  using IndexTables = vArray<IndexTable>;

  int32_t currentTable = -1;  // the table the contents are read through; -1 none
  bool autoRecreate = false;  // every change of the contents rebuilds all tables
  bool tablesOutOfDate = false;
  std::unique_ptr<IndexTables> indexTables;  // null until the first table is made

  ObjArray() { this->flags |= ElementWiseCopy; }

  ObjArray(const ObjArray& src) : ObjArray() { CopyFrom(src); }

  ObjArray& operator=(const ObjArray& src) {
    CopyFrom(src);
    return *this;
  }

  ~ObjArray() override { DeleteIndexTables(); }

  // Marks the tables out of date, or rebuilds them at once with autoRecreate.
  void Changed() override {
    if (indexTables) tablesOutOfDate = indexTables->count >= 1;
    if (autoRecreate) RecreateIndexTables();
  }

  // The element copy that arrays of arrays use (see vArrayDetail::CopyOne):
  // contents and clearing value, the flags, then the source's tables when it
  // has any, and last its current table number.
  void Assign(const ObjArray<T>* src) {
    if (src)
      CopyFrom(*src);
    else
      Base::Assign(static_cast<const vArray<T>*>(nullptr));
  }
  using Base::Assign;

  // Builds table number `table` for the current contents in `order` and makes
  // it current. Tables below it that did not exist yet are made empty.
  void CreateIndexTable(VSORTORDER order, int table) {
    if (table < 0) return;
    if (!indexTables) {
      indexTables = NewTables();
      currentTable = -1;
    }
    currentTable = table;
    const int32_t had = indexTables->count;
    IndexTable* t = indexTables->At(table);
    for (int32_t k = had; k < table; ++k) ResetTable(indexTables->data[k]);
    t->Recreate(this->count);
    t->flags |= Growable;
    t->sortOrder = order;
    for (int32_t k = 0; k < this->count; ++k) t->data[k] = unsigned(k);
    if (order == VSORT_ASCENDING)
      QuickSortIndexAsc(this->data, this->count, t->data, 0);
    else if (order == VSORT_DESCENDING)
      QuickSortIndexDesc(this->data, this->count, t->data, 0);
  }

  // Rebuilds every table in its own order; the last one becomes current.
  void RecreateIndexTables() {
    if (indexTables)
      for (int32_t k = 0; k < indexTables->count; ++k)
        CreateIndexTable(VSORTORDER(indexTables->data[k].sortOrder & 0xFF), k);
    tablesOutOfDate = false;
  }

  // The element position at `place` of the current table, extending the
  // table with identity entries when place is at or past its end. Without a
  // current table the position is place itself.
  unsigned int GetOrderedIndex(int place) {
    IndexTable* t = CurrentTable();
    if (!t || place < 0) return unsigned(place);
    if (place == INT32_MAX) throw std::bad_alloc();
    const int32_t old = t->count;
    if (place >= old) {
      if (place < t->capacity)
        t->count = place + 1;
      else
        t->SetSize(place + 1);
      for (int32_t k = old; k <= place; ++k) t->data[k] = unsigned(k);
    }
    return t->data[place];
  }

  // The element shown at `place`: through the current table when there is
  // one. Like At, it extends the array (or throws "Index out of range").
  T* GetOrderedItem(int place) {
    IndexTable* t = CurrentTable();
    if (!t) return At(place);
    if (place >= 0 && place < t->count) {
      const unsigned int pos = t->data[place];
      // A table out of date may name a position past the end: reach it as At
      // would rather than read past the elements.
      if (pos < unsigned(this->count)) return &this->data[pos];
      return At(int(pos));
    }
    return At(int(GetOrderedIndex(place)));
  }

  // Moves the elements into the current table's order (element k becomes
  // what GetOrderedItem(k) gave) and deletes all tables.
  void ApplyITableOrder() {
    IndexTable* t = CurrentTable();
    if (!t) {
      if (currentTable != -1) DeleteIndexTables();
      return;
    }
    const int32_t n = t->count < this->count ? t->count : this->count;
    if (IsPermutation(t->data, n))
      ApplyByCycles(t->data, n);
    else
      ApplyByCopy(t->data, n);
    DeleteIndexTables();
  }

  void DeleteIndexTables() {
    indexTables.reset();
    currentTable = -1;
  }

  // Address of element i, extending the array as vSimpleArray::At does. Slots
  // that come into use here also get the clearing value when InitNewSlots is
  // set, even those inside the buffer's spare capacity, so a new cell never
  // shows what a deleted or never-written slot held.
  T* At(int i) {
    const int32_t old = this->count;
    T* p = Base::At(i);
    if (i >= old && (this->flags & InitNewSlots)) this->FillRange(old, i + 1 - old, nullptr);
    return p;
  }

private:
  static std::unique_ptr<IndexTables> NewTables() {
    auto tables = std::make_unique<IndexTables>();
    tables->growStep = 1;
    tables->flags |= ElementWiseCopy;
    return tables;
  }

  static void ResetTable(IndexTable& t) {
    t.SetSize(0);
    t.sortOrder = 0;
  }

  IndexTable* CurrentTable() const {
    if (!indexTables || currentTable < 0 || currentTable >= indexTables->count) return nullptr;
    return &indexTables->data[currentTable];
  }

  void CopyFrom(const ObjArray& src) {
    if (&src == this) return;
    vSimpleArray<T>::Assign(&src);
    autoRecreate = src.autoRecreate;
    tablesOutOfDate = src.tablesOutOfDate;
    if (src.indexTables) {
      DeleteIndexTables();
      auto tables = NewTables();
      tables->Assign(src.indexTables.get());
      indexTables = std::move(tables);
    }
    currentTable = src.currentTable;
  }

  // True when the n entries name each of the positions 0..n-1 once.
  static bool IsPermutation(const unsigned int* entries, int32_t n) {
    std::vector<bool> seen(size_t(n), false);
    for (int32_t k = 0; k < n; ++k) {
      const unsigned int e = entries[k];
      if (e >= unsigned(n) || seen[e]) return false;
      seen[e] = true;
    }
    return true;
  }

  // One temporary element per cycle of the permutation.
  void ApplyByCycles(const unsigned int* entries, int32_t n) {
    std::vector<bool> done(size_t(n), false);
    T held;
    for (int32_t start = 0; start < n; ++start) {
      if (done[start] || entries[start] == unsigned(start)) continue;
      vArrayDetail::CopyOne(held, this->data[start]);
      int32_t k = start;
      for (;;) {
        done[k] = true;
        const int32_t next = int32_t(entries[k]);
        if (next == start) {
          vArrayDetail::CopyOne(this->data[k], held);
          break;
        }
        vArrayDetail::CopyOne(this->data[k], this->data[next]);
        k = next;
      }
    }
  }

  // A table out of date may repeat or skip positions: take the elements it
  // names from a copy; an entry past the end leaves its place's element.
  void ApplyByCopy(const unsigned int* entries, int32_t n) {
    std::unique_ptr<T[]> old(new T[size_t(n)]);
    for (int32_t k = 0; k < n; ++k) vArrayDetail::CopyOne(old[k], this->data[k]);
    for (int32_t k = 0; k < n; ++k) {
      const unsigned int e = entries[k];
      if (e < unsigned(n))
        vArrayDetail::CopyOne(this->data[k], old[e]);
      else if (e < unsigned(this->count))
        vArrayDetail::CopyOne(this->data[k], this->data[e]);
    }
  }
};

namespace vSortDetail {

// The number types whose cells start as zero; bool, signed char and the
// wide character types are not among them.
template <class T>
inline constexpr bool kZeroCells =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, signed char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

}  // namespace vSortDetail

template <class T>
class CellObjArray : public ObjArray<T> {
public:
  CellObjArray() {
    if constexpr (vSortDetail::kZeroCells<T>) this->SetClearingValue(static_cast<const T&>(T{}));
  }
};
