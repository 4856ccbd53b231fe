#include "platform/zip/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORV_CRC32_FOLDS 1
#endif

namespace {

// Below this zlib's tables are as quick as setting up the fold.
constexpr size_t kFoldFrom = 128;

}  // namespace

#ifdef ORV_CRC32_FOLDS

namespace {

// The bit-reflected constants x^(d+32) and x^(d-32) modulo the CRC-32
// polynomial, shifted left by one, for folding 16 bytes over d bits.
constexpr long long kOver512Low = 0x154442bd4, kOver512High = 0x1c6e41596;
constexpr long long kOver128Low = 0x1751997d0, kOver128High = 0x0ccaa009e;

// x carried d bits further on: its low half times x^(d+32), its high half
// times x^(d-32), both modulo the polynomial to within 96 bits.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

// The CRC register is added into the first four bytes; folding then keeps a
// 16-byte remainder that gives the same CRC as everything folded into it, and
// zlib finishes that remainder and the last few bytes.
__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32Folded(uint32_t crc, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  if (n < kFoldFrom) return uint32_t(crc32_z(crc, p, n));
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(~crc)));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  p += 64;
  n -= 64;
  const __m128i over512 = _mm_set_epi64x(kOver512High, kOver512Low);
  for (; n >= 64; p += 64, n -= 64) {
    x0 = _mm_xor_si128(Fold(x0, over512), Load(p));
    x1 = _mm_xor_si128(Fold(x1, over512), Load(p + 16));
    x2 = _mm_xor_si128(Fold(x2, over512), Load(p + 32));
    x3 = _mm_xor_si128(Fold(x3, over512), Load(p + 48));
  }
  const __m128i over128 = _mm_set_epi64x(kOver128High, kOver128Low);
  __m128i x = _mm_xor_si128(Fold(x0, over128), x1);
  x = _mm_xor_si128(Fold(x, over128), x2);
  x = _mm_xor_si128(Fold(x, over128), x3);
  for (; n >= 16; p += 16, n -= 16) x = _mm_xor_si128(Fold(x, over128), Load(p));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  // zlib's crc32 is the complement of the plain register on both sides: a
  // start of all ones is a plain register of zero.
  const uLong folded = crc32_z(0xFFFFFFFFul, rest, sizeof rest);
  return uint32_t(crc32_z(folded, p, n));
}

bool Crc32CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}

#else

uint32_t Crc32Folded(uint32_t crc, const void* data, size_t n) {
  return uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), n));
}

bool Crc32CanFold() { return false; }

#endif

uint32_t Crc32(uint32_t crc, const void* data, size_t n) {
  if (n >= kFoldFrom && Crc32CanFold()) return Crc32Folded(crc, data, n);
  return uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), n));
}
