// VisitPool: memory of their own for visits. The collection that keeps a
// whole run's visits makes and frees them by the hundred thousand while lines
// are counted, and all of them go when the run's visits close; among the
// heap's other blocks they would leave it riddled with free pages, which the
// closing trim gives back to the system one call each. Here they lie
// together: the room of a freed one is taken by the next of its size, and
// when the last one goes, all their pages go back in a single call.
//
// The visits of days have a pool of their own (kRanges). A day's visits are
// freed by the thread that finishes it while the next day's are made on
// another; from the heap, the counting thread's arena gave the freed pages
// back to the system and took them again one fault each. Here the next day
// takes the same pages, asked for in steps, and a separate lock keeps the two
// pools' threads apart.
//
// Blocks come in sizes of 16 bytes up to kLargest; each stretch of a pool's
// addresses holds one size, so a block's size is known from where it lies.
// Safe to use from any thread.
#pragma once

#include <cstddef>

class VisitPool {
public:
  static constexpr size_t kLargest = 1024;
  // The whole run's visits; those of shorter ranges.
  enum Kind { kRun, kRanges, kKinds };

  // A block of at least `bytes`, 16-byte aligned; null when the pool has
  // none (too large, or its addresses spent or never had): the caller
  // takes the block elsewhere.
  static void* Allocate(size_t bytes, Kind kind = kRun);
  // Whether p lies in either pool (any address, from any thread).
  static bool Owns(const void* p);
  // Takes back a block Allocate gave, into the pool it came from.
  static void Free(void* p);

  // Blocks given and not taken back; pages the pool holds, in bytes.
  static size_t Live(Kind kind = kRun);
  static size_t Used(Kind kind = kRun);
};
