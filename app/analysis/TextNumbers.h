// Numbers a thread gives the texts it keeps, so that another thread can tell
// two texts apart by number alone.
#pragma once

#include <atomic>
#include <cstdint>

// Taken in blocks from one process-wide count: no two texts ever get the same
// number, and a thread touches the shared count once per block.
struct TextNumbers {
  uint64_t next = 0, last = 0;
  uint64_t Next() {
    static std::atomic<uint64_t> taken{0};
    constexpr uint64_t kBlock = 4096;
    if (next == last) {
      next = taken.fetch_add(kBlock, std::memory_order_relaxed) + 1;
      last = next + kBlock;
    }
    return next++;
  }
};
