#include "QolnLib/speed/LineEnd.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <algorithm>

namespace {

// Asked once: the cutting thread calls for every line.
const bool kWideVectors = __builtin_cpu_supports("avx2");

#define ORV_WIDE __attribute__((target("avx2")))

// A byte of at most 13 (CR) is a line end or a rarer control byte: one
// comparison finds such bytes, and only then are the three ends told apart.
ORV_WIDE inline __m256i LowBytes(__m256i v) { return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8('\r')), v); }

ORV_WIDE inline uint32_t EndBits(__m256i v) {
  const __m256i ends = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))),
      _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
  return uint32_t(_mm256_movemask_epi8(ends));
}

ORV_WIDE const char* CopyToLineEndWide(const char* p, const char* end, char* out, size_t room) {
  // The whole steps there are bytes and room for, counted once.
  const size_t steps = std::min(size_t(end - p), room) / 64;
  for (size_t step = 0; step < steps; ++step, p += 64, out += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), b);
    const __m256i lows = _mm256_or_si256(LowBytes(a), LowBytes(b));
    if (!_mm256_testz_si256(lows, lows))
      if (const uint64_t mask = uint64_t(EndBits(a)) | uint64_t(EndBits(b)) << 32) return p + __builtin_ctzll(mask);
  }
  return p;
}

}  // namespace

const char* CopyToLineEnd(const char* p, const char* end, char* out, size_t room) {
  return kWideVectors ? CopyToLineEndWide(p, end, out, room) : p;
}

#else

const char* CopyToLineEnd(const char* p, const char*, char*, size_t) { return p; }

#endif
