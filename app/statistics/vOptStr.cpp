#include "app/statistics/vOptStr.h"

#include <cstring>

#include "QolnLib/core/Optimum.h"

uint16_t RotateXorHash16(const char* text, size_t n) {
  // The hash rotates left by 5 within 16 bits and XORs in each byte, so byte i
  // ends up rotated by 5 * (n - 1 - i) bits, a rotation that repeats every 16
  // bytes: XOR the text in 16-byte strips, then rotate each of the 16 sums by
  // its own amount; the rotations do not wait on one another.
  if (n == 0) return 0;
  uint64_t strip[2] = {0, 0};
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t w[2];
    std::memcpy(w, text + i, 16);
    strip[0] ^= w[0];
    strip[1] ^= w[1];
  }
  unsigned char sums[16];
  std::memcpy(sums, strip, 16);
  for (size_t m = 0; i < n; ++i, ++m) sums[m] ^= static_cast<unsigned char>(text[i]);
  const unsigned last = unsigned((n - 1) & 15);
  uint32_t h = 0;
  for (unsigned m = 0; m < 16; ++m) {
    const unsigned r = (5 * ((last - m) & 15)) & 15;
    const uint32_t b = sums[m];
    h ^= ((b << r) | (b >> (16 - r))) & 0xFFFF;
  }
  return uint16_t(h);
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

bool vOptStr::Equals(const vOptStr& other) const {
  return length == other.length && hash == other.hash && View() == other.View();
}
