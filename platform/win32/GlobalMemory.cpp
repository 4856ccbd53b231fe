/*
 * Hands out zero-filled memory blocks by handle, keeping them in one process-wide table. The
 * public calls take a single mutex around their table access, so they can be used from several
 * threads. The lock count only feeds GlobalUnlock's answer: GlobalFree erases a block whatever its
 * count, which ends the address GlobalLock gave out.
 */
#include "platform/win32/GlobalMemory.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
  std::vector<unsigned char> bytes;
  size_t size = 0;
  int locks = 0;
};

struct Heap {
  std::mutex mutex;
  std::unordered_map<HGLOBAL, std::unique_ptr<Block>> blocks;
  HGLOBAL next = 0x7D000000;
};

Heap& H() {
  static Heap heap;
  return heap;
}

// The caller must already hold the heap's mutex, and may use the pointer only until it lets go.
Block* Find(HGLOBAL h) {
  auto it = H().blocks.find(h);
  return it == H().blocks.end() ? nullptr : it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto block = std::make_unique<Block>();
  try {
    // One spare byte, so even an empty block has an address to lock.
    block->bytes.assign(bytes + 1, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
  // Keeps the requested length, so GlobalSize leaves out the spare byte.
  block->size = bytes;
  std::lock_guard lock(H().mutex);
  HGLOBAL h = H().next;
  while (h == 0 || H().blocks.count(h)) ++h;
  H().next = h + 1;
  H().blocks.emplace(h, std::move(block));
  return h;
}

void* GlobalLock(HGLOBAL h) {
  std::lock_guard lock(H().mutex);
  Block* b = Find(h);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard lock(H().mutex);
  Block* b = Find(h);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  std::lock_guard lock(H().mutex);
  return H().blocks.erase(h) ? 0 : h;
}

size_t GlobalSize(HGLOBAL h) {
  std::lock_guard lock(H().mutex);
  Block* b = Find(h);
  return b ? b->size : 0;
}

size_t LiveGlobalCount() {
  std::lock_guard lock(H().mutex);
  return H().blocks.size();
}
