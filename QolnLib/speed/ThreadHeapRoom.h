// ThreadHeapRoom: room made at once in the heap of the calling thread, for a
// thread about to make many small blocks. A thread's heap otherwise grows a
// page or two at a time, each growth a call into the system and each new
// page a fault of its own when first written, which on virtual machines
// costs several microseconds. Here the pages come in one call and lie in
// free blocks that the thread's next allocations are cut from; small blocks
// kept between and above them stop the allocator giving the room back while
// it is alive, and keep the blocks large enough for pages of their own out
// of it. What is left of the room goes back with the next trim.
#pragma once

#include <cstddef>

class ThreadHeapRoom {
public:
  // About `bytes` of room (at most 4 MiB); none below 124 KiB, nor where the
  // allocator is not glibc's.
  explicit ThreadHeapRoom(size_t bytes);
  ~ThreadHeapRoom();
  ThreadHeapRoom(const ThreadHeapRoom&) = delete;
  ThreadHeapRoom& operator=(const ThreadHeapRoom&) = delete;

  // Whether the room was made (its fences hold it).
  bool Made() const { return fenceCount_ > 0; }

  static constexpr size_t kMostFences = 33;

private:
  void* fences_[kMostFences] = {};
  size_t fenceCount_ = 0;
};
