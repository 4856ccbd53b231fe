// Small numbers in few bytes: seven bits a byte, low bits first, the top bit
// set on every byte but the last. Stored visits and stored paths take most of
// their numbers this way, so a page number or a small count is one byte.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes v at p (at most 10 bytes); the byte after it.
inline char* PutVarUint(char* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  *p++ = char(uint8_t(v));
  return p;
}

// The bytes PutVarUint takes for v.
inline size_t VarUintSize(uint64_t v) {
  size_t n = 1;
  for (; v >= 0x80; v >>= 7) ++n;
  return n;
}

// Writes v at p in exactly n bytes (VarUintSize(v) <= n <= 10), the spare
// ones as continuation bytes holding zero bits: an entry rewritten in place
// keeps its length. The byte after it.
inline char* PutVarUintIn(char* p, uint64_t v, size_t n) {
  for (; n > 1; --n) {
    *p++ = char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  *p++ = char(uint8_t(v));
  return p;
}

// The number at p, p moved past it. Most numbers are a byte or two: those
// are read without the loop.
inline uint64_t TakeVarUint(const char*& p) {
  const uint8_t b0 = uint8_t(p[0]);
  if (b0 < 0x80) {
    p += 1;
    return b0;
  }
  const uint8_t b1 = uint8_t(p[1]);
  if (b1 < 0x80) {
    p += 2;
    return uint64_t(b0 & 0x7F) | uint64_t(b1) << 7;
  }
  uint64_t v = uint64_t(b0 & 0x7F) | uint64_t(b1 & 0x7F) << 7;
  p += 2;
  for (int shift = 14;; shift += 7) {
    const uint8_t b = uint8_t(*p++);
    v |= uint64_t(b & 0x7F) << shift;
    if (b < 0x80) return v;
  }
}
