#include "app/statistics/vOptStr.h"

#include <cstring>

#include "QolnLib/core/Optimum.h"
#include "app/statistics/RotatedStrips.h"

namespace {

uint64_t Load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint32_t Load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The first n (< 16) bytes of text in the low bytes of lo, then hi, the rest
// zero: a few overlapping word loads instead of a byte loop. Overlapping
// pieces carry the same bytes at the same places, so they are simply ORed.
void LoadShort(const char* text, size_t n, uint64_t& lo, uint64_t& hi) {
  lo = hi = 0;
  if (n >= 8) {
    lo = Load64(text);
    if (n > 8) hi = Load64(text + n - 8) >> (8 * (16 - n));
  } else if (n >= 4) {
    lo = uint64_t(Load32(text)) | uint64_t(Load32(text + n - 4)) << (8 * (n - 4));
  } else if (n > 0) {
    lo = uint64_t(uint8_t(text[0])) | uint64_t(uint8_t(text[n / 2])) << (8 * (n / 2)) |
         uint64_t(uint8_t(text[n - 1])) << (8 * (n - 1));
  }
}

}  // namespace

uint16_t RotateXorHash16(const char* text, size_t n) {
  // In 16-byte strips, XORed together, then each sum turned by its own
  // amount (RotatedStrips.h).
  if (n == 0) return 0;
  uint64_t lo = 0, hi = 0;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    lo ^= Load64(text + i);
    hi ^= Load64(text + i + 8);
  }
  uint64_t tailLo, tailHi;
  LoadShort(text + i, n - i, tailLo, tailHi);
  lo ^= tailLo;
  hi ^= tailHi;
  const unsigned last = unsigned((n - 1) & 15);
#if defined(__SSE2__)
  return HashOfRotatedStrips(_mm_set_epi64x(int64_t(hi), int64_t(lo)), last);
#else
  uint32_t h = 0;
  for (unsigned m = 0; m < 16; ++m) {
    const unsigned r = (5 * ((last - m) & 15)) & 15;
    const uint32_t b = uint32_t((m < 8 ? lo >> (8 * m) : hi >> (8 * (m - 8))) & 0xFF);
    h ^= ((b << r) | (b >> (16 - r))) & 0xFFFF;
  }
  return uint16_t(h);
#endif
}

int32_t StatTextHash(std::string_view text) {
  if (text.empty()) return 0;
  // The text hash is 16 bits wide; stored hashes are compared sign-extended.
  return int32_t(int16_t(RotateXorHash16(text.data(), text.size())));
}

void vOptStr::Assign(std::string_view text) {
  if (text.size() > size_t(kMaxLength)) text = text.substr(0, size_t(kMaxLength));
  const int32_t n = int32_t(text.size());
  chars.SetSize(n + 1);
  if (n > 0) std::memcpy(chars.data, text.data(), size_t(n));
  chars.data[n] = 0;
  length = int16_t(n);
  hash = int16_t(StatTextHash(text));
}

void vOptStr::CopyFrom(const vOptStr& src) {
  const int32_t n = src.length > 0 ? src.length : 0;
  chars.SetSize(n + 1);
  if (n > 0 && src.chars.data) std::memcpy(chars.data, src.chars.data, size_t(n));
  chars.data[n] = 0;
  hash = src.hash;
  length = int16_t(n);
}

