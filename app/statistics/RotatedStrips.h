// The 16-bit text hash (rotate left by 5, XOR in each byte) worked out from
// 16-byte strip sums: byte i of an n-byte text ends up rotated by
// 5 * (n - 1 - i) bits, a rotation that repeats every 16 bytes, so the
// strips are XORed together first and each of the 16 sums is then turned by
// its own amount; the rotations do not wait on one another.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

// For each position of the text's last byte within its strip, 2^r of the
// rotation r that each of the 16 strip sums needs.
struct RotationFactors {
  alignas(16) uint16_t of[16][16];
};

constexpr RotationFactors MakeRotationFactors() {
  RotationFactors f{};
  for (unsigned last = 0; last < 16; ++last)
    for (unsigned m = 0; m < 16; ++m) f.of[last][m] = uint16_t(1u << ((5 * ((last - m) & 15)) & 15));
  return f;
}

inline constexpr RotationFactors kRotationFactors = MakeRotationFactors();

// The hash of the strip sums of a text whose last byte sits at `last`
// (0..15) of its strip.
inline uint16_t HashOfRotatedStrips(__m128i sums, unsigned last) {
  // Widened to 16-bit lanes, a sum times 2^r holds the rotated sum split
  // across the product's low and high halves.
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_unpacklo_epi8(sums, zero);
  const __m128i b = _mm_unpackhi_epi8(sums, zero);
  const __m128i fa = _mm_load_si128(reinterpret_cast<const __m128i*>(kRotationFactors.of[last]));
  const __m128i fb = _mm_load_si128(reinterpret_cast<const __m128i*>(kRotationFactors.of[last] + 8));
  __m128i x = _mm_xor_si128(_mm_or_si128(_mm_mullo_epi16(a, fa), _mm_mulhi_epu16(a, fa)),
                            _mm_or_si128(_mm_mullo_epi16(b, fb), _mm_mulhi_epu16(b, fb)));
  x = _mm_xor_si128(x, _mm_srli_si128(x, 8));
  x = _mm_xor_si128(x, _mm_srli_si128(x, 4));
  x = _mm_xor_si128(x, _mm_srli_si128(x, 2));
  return uint16_t(_mm_cvtsi128_si32(x));
}
#endif
