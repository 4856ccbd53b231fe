// CountingHeap: the allocator's set-up while log lines are counted. Counting
// makes small blocks by the hundred thousand (visits, their pages, rows) on
// the heap, and each new 4 KiB page costs a fault that is dear on virtual
// machines. While one is alive, the heap has one large step of room made at
// once and backed by huge pages where the system gives them on request; a
// small block kept above that room stops the allocator giving it back to
// the system, to be faulted in again, whenever the heap's top is freed.
#pragma once

#include <cstdint>

class CountingHeap {
public:
  // `days`: the days of the range the counting fills.
  explicit CountingHeap(int days);
  ~CountingHeap();
  CountingHeap(const CountingHeap&) = delete;
  CountingHeap& operator=(const CountingHeap&) = delete;

private:
  void* fence_ = nullptr;
  uintptr_t advisedFrom_ = 0;
  uintptr_t advisedTo_ = 0;
};
