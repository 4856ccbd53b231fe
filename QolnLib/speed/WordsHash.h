// A quick 64-bit hash of a text, read eight bytes at a time with a
// multiplication each: far cheaper than the library's byte loop for the page
// texts and URIs that look-up tables of their own are keyed by. Only the
// look-ups see it, never the statistics; its high bits are the well mixed ones.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

inline uint64_t WordsHash(std::string_view text) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = uint64_t(text.size()) * kMul;
  const char* p = text.data();
  size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (std::rotl(h, 23) ^ w) * kMul;
  }
  // The last bytes in fixed-size loads (overlapping where they are few), not a
  // copy of a variable length; the length is in the hash already.
  if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    h = (std::rotl(h, 23) ^ (first | uint64_t(last) << 32)) * kMul;
  } else if (n > 0) {
    const uint64_t w = uint8_t(p[0]) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16;
    h = (std::rotl(h, 23) ^ w) * kMul;
  }
  return h;
}
