// The sort templates shared by the containers and their users: index sorts
// that order a table of positions by the values it names, in-place sorts of
// element arrays (texts above all), and the paired sort of integer keys with
// their tags.
//
// All of them are quicksorts with the first entry as pivot that hand ranges
// of 10 or fewer entries to straight insertion, so equal entries in a short
// range keep their order. Two guards keep sorted or all-equal input from
// degenerating: the smaller part is sorted first and the larger one by the
// loop, so the stack stays logarithmic, and a range whose partitions keep
// coming out lopsided is finished by heapsort. Neither changes the result
// for distinct keys; only the order of equal keys (never promised) in long
// ranges can differ from a plain quicksort's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "QolnLib/core/vArray.h"

// A one-byte sort order: 0 none, 1 ascending, 2 descending.
using VSORTORDER = uint8_t;
inline constexpr VSORTORDER VSORT_NONE = 0;
inline constexpr VSORTORDER VSORT_ASCENDING = 1;
inline constexpr VSORTORDER VSORT_DESCENDING = 2;

class zvar;
template <class T>
class vRect;

namespace vSortDetail {

template <class U>
std::true_type IsSimpleArrayTest(const vSimpleArray<U>*);
std::false_type IsSimpleArrayTest(...);

template <class T>
inline constexpr bool kIsSimpleArray = decltype(IsSimpleArrayTest(static_cast<T*>(nullptr)))::value;

}  // namespace vSortDetail

// How the sorts order one element type. Greater(a, b) is true when a comes
// after b in ascending order; the descending sorts ask Greater(b, a). It must
// be a strict weak ordering (irreflexive, transitive, with transitive
// equivalence). An element type gets a different order by specialising this
// template or by its own operator>; a type with neither never comes after
// another, so its tables stay in their identity order.
template <class T, class Enable = void>
struct vSortOrder {
  static bool Greater(const T& a, const T& b) {
    if constexpr (std::is_pointer_v<T>) {
      return std::greater<T>()(a, b);  // the address as an unsigned number
    } else if constexpr (std::is_floating_point_v<T>) {
      // NaN after every number and equal to itself, so the order stays total.
      return a > b || (a != a && b == b);
    } else if constexpr (vSortDetail::kIsSimpleArray<T>) {
      return a.count > b.count;  // arrays (rows of cells, change lists) by their size
    } else if constexpr (requires { bool(a > b); }) {
      return bool(a > b);
    } else {
      return false;
    }
  }
};

// Flags by their byte value: a slot that was never written may hold any byte,
// which must not be read as a bool.
template <>
struct vSortOrder<bool> {
  static bool Greater(const bool& a, const bool& b) {
    unsigned char x, y;
    std::memcpy(&x, &a, 1);
    std::memcpy(&y, &b, 1);
    return x > y;
  }
};

// Texts in the locale order of CompareStringA (case-folded first, then lower
// case before upper case, then bytes). A text without buffer sorts as the
// empty text. Defined in QuickSort.cpp.
template <>
struct vSortOrder<zvar> {
  static bool Greater(const zvar& a, const zvar& b);
};

// Rectangles (selections, cache rectangles) by their first coordinate.
template <class T>
struct vSortOrder<vRect<T>> {
  static bool Greater(const vRect<T>& a, const vRect<T>& b) { return vSortOrder<T>::Greater(a.left, b.left); }
};

// The locale comparison of two texts given with their lengths, as the text
// sorts use it: CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN. A null text
// or a negative length counts as the empty text.
int CompareSortTexts(const char* a, int lenA, const char* b, int lenB);

namespace vSortDetail {

inline constexpr int kInsertionLimit = 10;

// The sorts work through an Ops object over one range of entries:
//   After(i, j)   entry i comes after entry j
//   Swap(i, j)
//   Take(i)       holds entry i aside (insertion)
//   HeldAfter(j)  is false once entry j no longer comes after the held entry
//   Move(from, to), Put(i)
template <class Ops>
void InsertionSort(Ops& ops, int lo, int hi) {
  for (int k = lo + 1; k <= hi; ++k) {
    if (!ops.After(k - 1, k)) continue;  // already in place: nothing to take out
    ops.Take(k);
    int j = k - 1;
    do {
      ops.Move(j, j + 1);
      --j;
    } while (j >= lo && ops.HeldAfter(j));
    ops.Put(j + 1);
  }
}

// First entry as pivot; returns where the pivot ends up.
template <class Ops>
int Partition(Ops& ops, int lo, int hi) {
  int i = lo + 1;
  int j = hi;
  for (;;) {
    while (i <= j && !ops.After(i, lo)) ++i;
    while (j > lo && ops.After(j, lo)) --j;
    if (j <= i) break;
    ops.Swap(i, j);
  }
  if (j != lo) ops.Swap(lo, j);
  return j;
}

template <class Ops>
void SiftDown(Ops& ops, int lo, int64_t root, int64_t n) {
  for (;;) {
    int64_t child = 2 * root + 1;
    if (child >= n) return;
    if (child + 1 < n && ops.After(int(lo + child + 1), int(lo + child))) ++child;
    if (!ops.After(int(lo + child), int(lo + root))) return;
    ops.Swap(int(lo + root), int(lo + child));
    root = child;
  }
}

template <class Ops>
void HeapSort(Ops& ops, int lo, int hi) {
  const int64_t n = int64_t(hi) - lo + 1;
  for (int64_t r = n / 2 - 1; r >= 0; --r) SiftDown(ops, lo, r, n);
  for (int64_t end = n - 1; end > 0; --end) {
    ops.Swap(lo, int(lo + end));
    SiftDown(ops, lo, 0, end);
  }
}

// Ranges up to this size always take the plain quicksort: even quadratic,
// they cost little, and the order of their equal keys stays the plain one.
inline constexpr int kGuardedRange = 128;

// A partition of a larger range is lopsided when its smaller part holds less
// than an eighth of the range; `budget` of them are allowed on one path
// before heapsort takes over, which bounds the work at O(n log n) for sorted
// and all-equal input.
template <class Ops>
void QuickSortRange(Ops& ops, int lo, int hi, int budget) {
  while (hi - lo + 1 > kInsertionLimit) {
    const int size = hi - lo + 1;
    const bool guarded = size > kGuardedRange;
    if (guarded && budget < 0) {
      HeapSort(ops, lo, hi);
      return;
    }
    const int p = Partition(ops, lo, hi);
    const int left = p - lo;
    const int right = hi - p;
    if (guarded && std::min(left, right) < size / 8) --budget;
    if (left <= right) {
      if (left >= 2) QuickSortRange(ops, lo, p - 1, budget);
      lo = p + 1;
    } else {
      if (right >= 2) QuickSortRange(ops, p + 1, hi, budget);
      hi = p - 1;
    }
  }
  if (hi > lo) InsertionSort(ops, lo, hi);
}

template <class Ops>
void Sort(Ops& ops, int count) {
  if (count < 2) return;
  QuickSortRange(ops, 0, count - 1, int(std::bit_width(unsigned(count))));
}

template <class T>
inline bool Comes(const T& a, const T& b, bool descending) {
  return descending ? vSortOrder<T>::Greater(b, a) : vSortOrder<T>::Greater(a, b);
}

// Entries are positions from `base`; only the positions move.
template <class T, class I>
struct IndexOps {
  const T* values;
  I* idx;
  int64_t base;
  bool descending;
  I held{};

  const T& Value(I entry) const { return values[int64_t(entry) - base]; }
  bool After(int i, int j) const { return Comes(Value(idx[i]), Value(idx[j]), descending); }
  void Swap(int i, int j) { std::swap(idx[i], idx[j]); }
  void Take(int i) { held = idx[i]; }
  bool HeldAfter(int j) const { return Comes(Value(idx[j]), Value(held), descending); }
  void Move(int from, int to) { idx[to] = idx[from]; }
  void Put(int i) { idx[i] = held; }
};

// Moves one element; arrays go through their copy, which carries their
// extra state (clearing value, index tables) along.
template <class T>
inline void MoveOne(T& dst, T& src) {
  if constexpr (vArrayDetail::kIsArray<T>)
    vArrayDetail::CopyOne(dst, src);
  else
    dst = std::move(src);
}

// Entries are the elements; they move through their own assignment (a text
// swap is a temporary text and three assignments).
template <class T>
struct InPlaceOps {
  T* values;
  bool descending;
  T held{};

  bool After(int i, int j) const { return Comes(values[i], values[j], descending); }
  void Swap(int i, int j) {
    T tmp;
    MoveOne(tmp, values[i]);
    MoveOne(values[i], values[j]);
    MoveOne(values[j], tmp);
  }
  void Take(int i) { MoveOne(held, values[i]); }
  bool HeldAfter(int j) const { return Comes(values[j], held, descending); }
  void Move(int from, int to) { MoveOne(values[to], values[from]); }
  void Put(int i) { MoveOne(values[i], held); }
};

// Signed keys ascending, each tag travelling with its key.
struct PairedOps {
  int* keys;
  int* tags;  // may be null: then only the keys move
  int heldKey = 0;
  int heldTag = 0;

  bool After(int i, int j) const { return keys[i] > keys[j]; }
  void Swap(int i, int j) {
    std::swap(keys[i], keys[j]);
    if (tags) std::swap(tags[i], tags[j]);
  }
  void Take(int i) {
    heldKey = keys[i];
    if (tags) heldTag = tags[i];
  }
  bool HeldAfter(int j) const { return keys[j] > heldKey; }
  void Move(int from, int to) {
    keys[to] = keys[from];
    if (tags) tags[to] = tags[from];
  }
  void Put(int i) {
    keys[i] = heldKey;
    if (tags) tags[i] = heldTag;
  }
};

}  // namespace vSortDetail

// Orders indexes[0 .. count-1] so that the values they select
// (values[entry - base]) ascend; the values never move. The tables of an
// ObjArray pass base 0; a caller sorting the tail of a column passes the
// number of leading entries it skips, so positions stay whole-column ones.
template <class T, class I>
void QuickSortIndexAsc(const T* values, int count, I* indexes, int base) {
  static_assert(std::is_integral_v<I>, "index entries are positions");
  if (!values || !indexes || count < 2) return;
  vSortDetail::IndexOps<T, I> ops{values, indexes, base, false};
  vSortDetail::Sort(ops, count);
}

template <class T, class I>
void QuickSortIndexDesc(const T* values, int count, I* indexes, int base) {
  static_assert(std::is_integral_v<I>, "index entries are positions");
  if (!values || !indexes || count < 2) return;
  vSortDetail::IndexOps<T, I> ops{values, indexes, base, true};
  vSortDetail::Sort(ops, count);
}

// Sorts count elements in place (texts, above all).
template <class T>
void QuickSortAsc(T* values, int count) {
  if (!values || count < 2) return;
  vSortDetail::InPlaceOps<T> ops{values, false};
  vSortDetail::Sort(ops, count);
}

template <class T>
void QuickSortDesc(T* values, int count) {
  if (!values || count < 2) return;
  vSortDetail::InPlaceOps<T> ops{values, true};
  vSortDetail::Sort(ops, count);
}

// Orders count signed keys ascending and moves each tag with its key, so the
// two arrays stay parallel.
void QuickSortPaired(int* keys, int count, int* tags);
