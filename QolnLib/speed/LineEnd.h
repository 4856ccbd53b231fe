// Where a line of a log ends: the first LF, CR or zero byte. Both the reading
// on one thread and the parsing thread cut lines with it.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace line_end_detail {

inline bool IsLineEnd(unsigned char c) { return c <= '\r' && (c == '\n' || c == '\r' || c == 0); }

// Nonzero when one of the eight bytes is zero (the classic bit trick).
inline uint64_t HasZeroByte(uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; }

}  // namespace line_end_detail

// The first line end in [p, end), or end. Lines are long and line ends rare,
// so the bytes are tested sixteen (or eight) at a time.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto ends = [&](__m128i v) {
    return unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, zero))));
  };
  // Every line end is a byte of at most 13 (CR): one comparison finds such
  // bytes, and only where there is one (a line end, or a rarer tab or other
  // control byte) are the three ends told apart. Thirty-two bytes a step.
  auto low = [&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, cr), v); };
  while (end - p >= 32) {
    const __m128i a = load(p), b = load(p + 16);
    if (_mm_movemask_epi8(_mm_or_si128(low(a), low(b))))
      if (const unsigned mask = ends(a) | ends(b) << 16) return p + __builtin_ctz(mask);
    p += 32;
  }
  while (end - p >= 16) {
    if (const unsigned mask = ends(load(p))) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  using line_end_detail::HasZeroByte;
  constexpr uint64_t kLF = 0x0A0A0A0A0A0A0A0Aull, kCR = 0x0D0D0D0D0D0D0D0Dull;
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (HasZeroByte(w) | HasZeroByte(w ^ kLF) | HasZeroByte(w ^ kCR)) break;
    p += 8;
  }
  while (p < end && !line_end_detail::IsLineEnd(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Copies [p, end) to out up to the first line end, sixty-four bytes a step,
// where the processor has 32-byte vectors: each byte is then loaded once, for
// the search and the copy. Only whole steps are taken, while 64 bytes are left
// before end and the step fits in `room` bytes of out; a step may write bytes
// after the line end, always within room. Returns the line end found, or where
// it stopped (p itself without such vectors): every byte before that is
// copied and none is a line end. The caller goes on from there.
const char* CopyToLineEnd(const char* p, const char* end, char* out, size_t room);

// Appends the characters of [p, end) up to the next line end to the line
// being gathered in out (length characters so far); characters after the
// maxChars-th of a line are dropped up to its end. Returns that line end, or
// end when the line goes on in the next block.
inline const char* GatherLinePart(const char* p, const char* end, char* out, int& length, int maxChars) {
  if (length < maxChars) {
    const char* copied = CopyToLineEnd(p, end, out + length, size_t(maxChars - length));
    length += int(copied - p);
    p = copied;
    if (p < end && line_end_detail::IsLineEnd(static_cast<unsigned char>(*p))) return p;
  }
  const char* q = FindLineEnd(p, end);
  size_t take = size_t(q - p);
  if (take > size_t(maxChars - length)) take = size_t(maxChars - length);
  std::memcpy(out + length, p, take);
  length += int(take);
  return q;
}
