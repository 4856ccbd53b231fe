// ThreadHeapRoom: room made at once in the heap of the calling thread, for a
// thread about to make many small blocks. A thread's heap otherwise grows a
// page or two at a time, each growth a call into the system and each new
// page a fault of its own when first written, which on virtual machines
// costs several microseconds. Here the pages come in one call and lie in a
// free block that the thread's next allocations are cut from; a small block
// kept above it stops the allocator giving the room back while it is alive.
// What is left of the room goes back with the next trim, or when the room
// ends and nothing was taken above it.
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

  // Whether the room was made (the fence holds it).
  bool Made() const { return fence_ != nullptr; }

private:
  void* fence_ = nullptr;
};
