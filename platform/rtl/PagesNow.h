// PagesNow: asks the system for the pages of a block about to be written
// whole, in one call. A block this large has pages of its own, and each
// would otherwise come with a fault of its own as it is first written, which
// costs about twice as much on virtual machines. Only for bytes surely
// written soon: the pages count toward the peak at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// The whole pages inside the block, in one call; its neighbours' pages are
// not asked for. For a block of any size that the caller knows to be mostly
// fresh and about to be written whole. Only a request: where it fails, pages
// come as the bytes reach them.
inline void FreshPagesNow(const void* at, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<uintptr_t>(at);
  const uintptr_t from = (start + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = (start + bytes) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)bytes;
#endif
}

inline void PagesNow(const void* at, size_t bytes) {
  // Below this the block mostly lies among the heap's blocks, on pages in
  // use already.
  constexpr size_t kLeast = size_t(64) << 10;
  if (bytes >= kLeast) FreshPagesNow(at, bytes);
}

// Gives v room for n elements, the pages its elements move into asked for
// at once (a plain reserve has each of them fault as they arrive). The room
// past them comes as it is written, after the old room is gone.
template <class T, class A>
void GrowNow(std::vector<T, A>& v, size_t n) {
  if (n <= v.capacity()) return;
  std::vector<T, A> grown;
  grown.reserve(n);
  PagesNow(grown.data(), v.size() * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(grown);
}

// The same for a vector filled to n right after: once the old room is gone,
// the pages of the rest come at once too.
template <class T, class A>
void ReserveNow(std::vector<T, A>& v, size_t n) {
  if (n <= v.capacity()) return;
  GrowNow(v, n);
  PagesNow(v.data() + v.size(), (n - v.size()) * sizeof(T));
}
