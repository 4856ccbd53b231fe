/*
 * Turns integers into bytes and back without depending on the byte order of the machine. Reading
 * and writing both work on a 64-bit pattern, lowest byte first, and reverse the used bytes for
 * big-endian data. The sized functions check pointer and size before the pattern helpers run,
 * since those helpers do not.
 */
#include "QolnLib/services/ByteOrder.h"

#include <cstring>
#include <utility>

namespace {

bool IsSupportedSize(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// The size bytes at p as the low bytes of a little-endian 64-bit pattern.
uint64_t ReadPattern(const char* p, int size, bool intelOrder) {
  unsigned char b[8] = {};
  std::memcpy(b, p, size_t(size));
  if (!intelOrder) SwapNumberOrder(reinterpret_cast<char*>(b), unsigned(size));
  uint64_t v = 0;
  // Big-endian 12 34 is 34 12 in b by now, and taking the highest index first gives 0x1234.
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

void WritePattern(char* p, uint64_t v, int size, bool intelOrder) {
  for (int i = 0; i < size; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
  if (!intelOrder) SwapNumberOrder(p, unsigned(size));
}

}  // namespace

int64_t GetSizedINT(const char* p, int size, bool intelOrder) {
  if (!p || !IsSupportedSize(size)) return 0;
  const uint64_t v = ReadPattern(p, size, intelOrder);
  switch (size) {
    // Narrowing to the signed type first extends the sign: the byte 0xFF becomes -1.
    case 1: return int8_t(uint8_t(v));
    case 2: return int16_t(uint16_t(v));
    case 4: return int32_t(uint32_t(v));
    default: return int64_t(v);
  }
}

uint64_t GetSizedUINT(const char* p, int size, bool intelOrder) {
  if (!p || !IsSupportedSize(size)) return 0;
  return ReadPattern(p, size, intelOrder);
}

void PutSizedINT(char* p, int64_t value, int size, bool intelOrder) {
  if (!p || !IsSupportedSize(size)) return;
  WritePattern(p, uint64_t(value), size, intelOrder);
}

void PutSizedUINT(char* p, uint64_t value, int size, bool intelOrder) {
  if (!p || !IsSupportedSize(size)) return;
  WritePattern(p, value, size, intelOrder);
}

uint32_t GetNotIntel32(const char* p) { return uint32_t(GetSizedUINT(p, 4, false)); }

int16_t GetNotIntel16(const char* p) { return int16_t(GetSizedINT(p, 2, false)); }

int PutNotIntel32(char* p, uint32_t value) {
  PutSizedUINT(p, value, 4, false);
  return 4;
}

int PutNotIntel16(char* p, uint16_t value) {
  PutSizedUINT(p, value, 2, false);
  return 2;
}

void SwapNumberOrder(char* p, unsigned n) {
  if (!p) return;
  // With an odd n the middle byte stays in place, and n of 0 or 1 changes nothing.
  for (unsigned i = 0; i < n / 2; ++i) std::swap(p[i], p[n - 1 - i]);
}
