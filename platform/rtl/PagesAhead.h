// PagesAhead: the pages of a vector's next elements asked for at once, for a
// vector filled an element at a time within room reserved for all of them.
// Each page would otherwise come with a fault of its own as the elements
// reach it; asked for a stretch at a time, the pages count toward the peak
// only a stretch ahead of the elements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/PagesNow.h"

// The pages of v's next n elements, as far as its room reaches. The page
// where the next element starts is present when it holds earlier elements;
// the last page asked for is whole, so the next call goes on from there.
template <class T, class A>
void PagesAhead(const std::vector<T, A>& v, size_t n) {
#if defined(__linux__)
  constexpr uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<uintptr_t>(v.data() + v.size());
  const auto room = reinterpret_cast<uintptr_t>(v.data() + v.capacity()) & ~(kPage - 1);
  const uintptr_t wanted = start + std::min(n, v.capacity() - v.size()) * sizeof(T);
  const uintptr_t end = std::min((wanted + kPage - 1) & ~(kPage - 1), room);
  if (end > start) FreshPagesNow(reinterpret_cast<const void*>(start), end - start);
#else
  (void)v;
  (void)n;
#endif
}
