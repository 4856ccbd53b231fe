#include "app/statistics/VisitPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kSizes = VisitPool::kLargest / kGrain;
// A stretch of addresses that holds blocks of one size.
constexpr size_t kSlab = size_t(64) << 10;
// Addresses only: pages come as blocks reach them. Far more than the visits
// of any log that fits the machine; should they outgrow it, further blocks
// come from the heap.
constexpr size_t kReserve = size_t(4) << 30;
constexpr size_t kSlabs = kReserve / kSlab;
// A size's pages are asked for this many bytes at a time, ahead of its
// blocks: one call instead of a fault for each page, which is dear on
// virtual machines. Each size leaves at most this much untouched at the end.
// A size that has filled a slab already asks for twice as much at a time:
// a call costs about as much as the few pages it brings, and what a size
// leaves untouched at its end counts toward the run's peak.
constexpr size_t kStep = size_t(16) << 10;
constexpr size_t kFilledStep = 2 * kStep;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;
  std::atomic<char*> base{nullptr};
  bool tried = false;
  char* next = nullptr;  // the first slab not handed to a size yet
  size_t live = 0;
  FreeBlock* freed[kSizes + 1] = {};
  char* at[kSizes + 1] = {};     // the next block of the size's current slab
  char* limit[kSizes + 1] = {};  // that slab's end
  char* ready[kSizes + 1] = {};  // where that slab's pages not asked for yet begin
  bool filled[kSizes + 1] = {};  // the size has filled a slab
  uint8_t sizeOf[kSlabs] = {};   // in grains, per slab; 0 for none yet
};

constinit Pool pools[VisitPool::kKinds];

bool Reserve(Pool& pool) {
  pool.tried = true;
#if defined(__linux__)
  void* p = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  pool.next = static_cast<char*>(p);
  pool.base.store(pool.next, std::memory_order_release);
  return true;
#else
  return false;
#endif
}

// Every block is back: the pages go to the system at once, and the pool
// starts again from its first address.
void Empty(Pool& pool) {
  char* base = pool.base.load(std::memory_order_relaxed);
  if (pool.next == base) return;
#if defined(__linux__)
  madvise(base, size_t(pool.next - base), MADV_DONTNEED);
#endif
  std::memset(pool.sizeOf, 0, size_t(pool.next - base) / kSlab);
  std::memset(pool.freed, 0, sizeof pool.freed);
  std::memset(pool.at, 0, sizeof pool.at);
  std::memset(pool.limit, 0, sizeof pool.limit);
  std::memset(pool.ready, 0, sizeof pool.ready);
  std::memset(pool.filled, 0, sizeof pool.filled);
  pool.next = base;
}

// Makes the pages of the size's slab present up to its next block's end and
// a step past it. Where the system cannot, pages come as blocks reach them.
void Ready(Pool& pool, size_t grains) {
  char* from = pool.ready[grains];
  const size_t room = size_t(pool.at[grains] - from);
  const size_t step = pool.filled[grains] ? kFilledStep : kStep;
  char* to = std::min(from + (room + step - 1) / step * step, pool.limit[grains]);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (madvise(from, size_t(to - from), MADV_POPULATE_WRITE) != 0) to = pool.limit[grains];
#endif
  pool.ready[grains] = to;
}

bool Holds(const Pool& pool, const void* p) {
  const char* base = pool.base.load(std::memory_order_acquire);
  const auto at = reinterpret_cast<uintptr_t>(p);
  return base && at >= reinterpret_cast<uintptr_t>(base) && at - reinterpret_cast<uintptr_t>(base) < kReserve;
}

}  // namespace

void* VisitPool::Allocate(size_t bytes, Kind kind) {
  if (bytes == 0 || bytes > kLargest) return nullptr;
  Pool& pool = pools[kind];
  const size_t grains = (bytes + kGrain - 1) / kGrain;
  std::lock_guard<std::mutex> hold(pool.lock);
  if (!pool.tried) Reserve(pool);
  char* base = pool.base.load(std::memory_order_relaxed);
  if (!base) return nullptr;
  void* block;
  if (FreeBlock* f = pool.freed[grains]) {
    pool.freed[grains] = f->next;
    block = f;
    // The next block of the size is asked for now: its link to the one
    // after it is read when it is given, and a freed block has long left
    // the cache by then.
    if (f->next) __builtin_prefetch(f->next, 1);
  } else {
    const size_t size = grains * kGrain;
    if (size_t(pool.limit[grains] - pool.at[grains]) < size) {
      if (pool.next == base + kReserve) return nullptr;
      if (pool.limit[grains]) pool.filled[grains] = true;
      pool.sizeOf[size_t(pool.next - base) / kSlab] = uint8_t(grains);
      pool.at[grains] = pool.next;
      pool.limit[grains] = pool.next + kSlab;
      pool.ready[grains] = pool.next;
      pool.next += kSlab;
    }
    block = pool.at[grains];
    pool.at[grains] += size;
    if (pool.at[grains] > pool.ready[grains]) Ready(pool, grains);
  }
  ++pool.live;
  return block;
}

bool VisitPool::Owns(const void* p) {
  for (const Pool& pool : pools)
    if (Holds(pool, p)) return true;
  return false;
}

void VisitPool::Free(void* p) {
  Pool& pool = Holds(pools[kRun], p) ? pools[kRun] : pools[kRanges];
  std::lock_guard<std::mutex> hold(pool.lock);
  char* base = pool.base.load(std::memory_order_relaxed);
  const size_t grains = pool.sizeOf[size_t(static_cast<char*>(p) - base) / kSlab];
  auto* f = static_cast<FreeBlock*>(p);
  f->next = pool.freed[grains];
  pool.freed[grains] = f;
  if (--pool.live == 0) Empty(pool);
}

size_t VisitPool::Live(Kind kind) {
  Pool& pool = pools[kind];
  std::lock_guard<std::mutex> hold(pool.lock);
  return pool.live;
}

size_t VisitPool::Used(Kind kind) {
  Pool& pool = pools[kind];
  std::lock_guard<std::mutex> hold(pool.lock);
  return size_t(pool.next - pool.base.load(std::memory_order_relaxed));
}
