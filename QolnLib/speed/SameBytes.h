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
[[gnu::always_inline]] inline bool SameEnds(const char* a, const char* b, size_t n) {
  Word a0, b0, a1, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace same_bytes_detail

// Whether the n bytes (2 to 16) at a and b are the same.
[[gnu::always_inline]] inline bool SameShortBytes(const char* a, const char* b, size_t n) {
  using same_bytes_detail::SameEnds;
  if (n >= 8) return SameEnds<uint64_t>(a, b, n);
  if (n >= 4) return SameEnds<uint32_t>(a, b, n);
  return a[0] == b[0] && a[1] == b[1] && a[n - 1] == b[n - 1];
}

// Whether the n bytes at a and b are the same, written out where it is
// called. kWide steps 32 bytes at a time through long runs, for long texts
// such as agents; URIs and other texts of a few dozen bytes go 16 at a time.
// The last 16 bytes are compared overlapping those before.
template <bool kWide>
[[gnu::always_inline]] inline bool SameBytesAs(const char* a, const char* b, size_t n) {
  using same_bytes_detail::SameEnds;
#if defined(__SSE2__)
  if (n >= 16) {
    auto same = [a, b](size_t at) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
    };
    size_t i = 0;
    if constexpr (kWide) {
      for (; i + 32 <= n; i += 32)
        if (_mm_movemask_epi8(_mm_and_si128(same(i), same(i + 16))) != 0xFFFF) return false;
      if (n - i > 16 && _mm_movemask_epi8(same(i)) != 0xFFFF) return false;
    } else {
      for (; i + 16 < n; i += 16)
        if (_mm_movemask_epi8(same(i)) != 0xFFFF) return false;
    }
    return _mm_movemask_epi8(same(n - 16)) == 0xFFFF;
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

inline bool SameBytes(const char* a, const char* b, size_t n) { return SameBytesAs<false>(a, b, n); }
