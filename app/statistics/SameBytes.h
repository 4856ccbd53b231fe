// Whether two runs of bytes of one length are equal, without a call: look-up
// tables of row and page texts compare a text or two per probe, and a call to
// the library's compare makes each look-up save and restore its registers.
// Short texts (file types, folders) take a few overlapping words; longer ones
// (URIs) 16 bytes at a time, the last 16 overlapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace same_bytes_detail {

// Whether the first and the last word of n bytes (sizeof(Word) <= n <=
// 2 * sizeof(Word)) at a and b are equal, which covers every byte.
template <class Word>
inline bool SameEnds(const char* a, const char* b, size_t n) {
  Word a0, b0, a1, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace same_bytes_detail

inline bool SameBytes(const char* a, const char* b, size_t n) {
  using same_bytes_detail::SameEnds;
#if defined(__SSE2__)
  if (n >= 16) {
    auto same16 = [](const char* x, const char* y) {
      const __m128i vx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
      const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(vx, vy)) == 0xFFFF;
    };
    for (size_t i = 0; i + 16 < n; i += 16)
      if (!same16(a + i, b + i)) return false;
    return same16(a + n - 16, b + n - 16);
  }
#else
  if (n > 16) return std::memcmp(a, b, n) == 0;
#endif
  if (n >= 8) return SameEnds<uint64_t>(a, b, n);
  if (n >= 4) return SameEnds<uint32_t>(a, b, n);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
