// VisitPool: memory of their own for the visits of the collection that keeps
// a whole run's visits. Those are made and freed by the hundred thousand
// while lines are counted, and all of them go when the run's visits close;
// among the heap's other blocks they would leave it riddled with free pages,
// which the closing trim gives back to the system one call each. Here they
// lie together: the room of a freed one is taken by the next of its size,
// and when the last one goes, all their pages go back in a single call.
//
// Blocks come in sizes of 16 bytes up to kLargest; each stretch of the
// pool's addresses holds one size, so a block's size is known from where it
// lies. Safe to use from any thread.
#pragma once

#include <cstddef>

class VisitPool {
public:
  static constexpr size_t kLargest = 1024;

  // A block of at least `bytes`, 16-byte aligned; null when the pool has
  // none (too large, or its addresses spent or never had): the caller
  // takes the block elsewhere.
  static void* Allocate(size_t bytes);
  // Whether p lies in the pool (any address, from any thread).
  static bool Owns(const void* p);
  // Takes back a block Allocate gave.
  static void Free(void* p);

  // Blocks given and not taken back; pages the pool holds, in bytes.
  static size_t Live();
  static size_t Used();
};
