// Helpers over the sheet's layout arrays, shared by the files that read and
// write them through their display order. Internal to the grid.
#pragma once

#include <algorithm>
#include <cstdint>

#include "QolnLib/core/ObjArray.h"

namespace vGridDetail {

template <class T>
using IndexTableOf = typename ObjArray<T>::IndexTable;

// The table the array is read through, or null.
template <class T>
IndexTableOf<T>* CurrentTable(ObjArray<T>& a) {
  if (!a.indexTables || a.currentTable < 0 || a.currentTable >= a.indexTables->count) return nullptr;
  return &a.indexTables->data[a.currentTable];
}

// The element shown at display position p, or null when p lies outside the
// array or its table names a position the array does not have.
template <class T>
T* Shown(ObjArray<T>& a, int p) {
  if (p < 0 || p >= a.count) return nullptr;
  const unsigned int s = a.GetOrderedIndex(p);
  return s < unsigned(a.count) ? &a.data[s] : nullptr;
}

// Sets the length to n; new elements take the clearing value, and a current
// table grows with identity entries to cover them.
template <class T>
void Resize(ObjArray<T>& a, int n) {
  if (n < 0) return;
  const int32_t old = a.count;
  a.SetSize(n);
  if (n > old) a.FillRange(old, n - old, nullptr);
  if (n > 0 && CurrentTable(a)) a.GetOrderedIndex(n - 1);
}

// Table 0 made current and replaced by order.
template <class T>
void SetTable(ObjArray<T>& a, const vArray<unsigned int>& order) {
  a.CreateIndexTable(VSORT_NONE, 0);
  IndexTableOf<T>* t = CurrentTable(a);
  if (t) *t = order;
}

// Identity table 0 made current, unless the array reads through one already.
template <class T>
void EnsureIdentityTable(ObjArray<T>& a) {
  if (!CurrentTable(a)) a.CreateIndexTable(VSORT_NONE, 0);
}

// Moves the table entry at from before the entry at to (to > from: it lands
// at to - 1; past the end: appended). False when the array has no table.
template <class T>
bool MoveTableEntry(ObjArray<T>& a, int from, int to) {
  IndexTableOf<T>* t = CurrentTable(a);
  if (!t) return false;
  // Positions past a short table name themselves: make them entries first,
  // so that appending lands after the last element.
  a.GetOrderedIndex(std::max(from, a.count - 1));
  const unsigned int entry = t->data[from];
  t->Delete(from, 1);
  const int place = to <= from ? to : to - 1;
  if (place >= t->count) {
    t->Add(entry);
  } else {
    t->InsertSpace(place, 1);
    t->data[place] = entry;
  }
  return true;
}

inline int16_t ClampSize(int64_t size) { return int16_t(std::clamp<int64_t>(size, 0, 32767)); }

}  // namespace vGridDetail
