// TRangeHolder: a set of up to 512 address ranges of a 32-bit address space,
// each with a name and optionally the bytes held for it, as the memory images
// of package files lay them out. Ranges merge when they overlap or touch; the
// set can be cut to a window, complemented and subtracted from another.
// Addresses are 32-bit: the operations take 64-bit arguments and keep their
// low 32 bits.
//
// Where a range cannot be added or its bytes find no place, a stop box goes
// through the UI service and the operation answers false.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/data/PackFormat.h"
#include "QolnLib/services/Dfile.h"

// One range: start to start + length - 1.
struct ONETRHDIAP {
  uint32_t start = 0;
  uint32_t length = 0;
  char name[PackLayout::kNameWidth] = {};
  // The bytes held for the range, or none.
  TMEM memory;
};

// Orders ranges by start (a removed range, start 0xFFFFFFFF and length 0,
// after a real one of that start); -1, 0 or 1 for qsort.
int TRH_sort_function(const void* a, const void* b);

class TRangeHolder {
public:
  static constexpr int32_t kCapacity = 512;

  int32_t count = 0;
  int32_t capacity = kCapacity;
  std::unique_ptr<ONETRHDIAP[]> entries;

  TRangeHolder();
  TRangeHolder(const TRangeHolder&) = delete;
  TRangeHolder& operator=(const TRangeHolder&) = delete;

  // Appends a range; a name is cut to 63 bytes; withMemory gives it length
  // bytes of fill. A full set is first compacted (all ranges but the last
  // merged, their bytes carried over); when that frees no entry, the range
  // is not added. False when it is not added.
  bool AddDiap(uint64_t start, uint64_t length, const char* name = nullptr, bool withMemory = false,
               uint8_t fill = 0);
  void ClearAll();
  // A copy of other, memory included.
  void Assign(const TRangeHolder& other);
  // Sorts and merges overlapping or touching ranges until none is left;
  // always false.
  bool DoOptimization();
  // One merging pass over sorted ranges; newCount gets the count of ranges
  // left. Whether any pair overlapped or touched.
  bool RemoveIntersections(int& newCount);
  // Every range gets zero-filled memory of its length; false when some
  // cannot have it.
  bool AllocateMemory();
  // The bytes for address to address + length - 1 inside the memory of the
  // first range that holds the span; null when that range holds no such
  // bytes, or no range holds the span.
  char* GetMemoryOf(uint32_t address, uint32_t length);
  // destination becomes the merged form of this set, each range's bytes
  // copied to their place (memory only when some range here has any).
  bool OptimizeWithDataTo(TRangeHolder& destination);
  // Adds to destination the parts of this set within from..to (inclusive).
  bool FindDiapsIn(uint64_t from, uint64_t to, TRangeHolder& destination, bool clearFirst) const;
  // Adds to destination the gaps between the ranges of this (optimized)
  // set, with edges the gaps before the first and after the last too.
  bool CreateAntiRanges(TRangeHolder& destination, bool withEdges) const;
  // Adds to result this set without the ranges of other.
  bool Substract(const TRangeHolder& other, TRangeHolder& result) const;
};
