#include "platform/zip/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORV_CRC32_FOLDS 1
#endif

namespace {

uint32_t ByTables(uint32_t crc, const void* data, size_t n) {
  return uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), n));
}

// Below these zlib's tables are as quick as setting up a fold.
constexpr size_t kFold16From = 128, kFold32From = 256;

}  // namespace

#ifdef ORV_CRC32_FOLDS

namespace {

// The bit-reflected constants x^(d+32) and x^(d-32) modulo the CRC-32
// polynomial, shifted left by one, for carrying 16 bytes d bits further on.
constexpr long long kOver1024Low = 0x1e88ef372, kOver1024High = 0x14a7fe880;
constexpr long long kOver512Low = 0x154442bd4, kOver512High = 0x1c6e41596;
constexpr long long kOver256Low = 0x0f1da05aa, kOver256High = 0x15a546366;
constexpr long long kOver128Low = 0x1751997d0, kOver128High = 0x0ccaa009e;

#define ORV_FOLD16 __attribute__((target("pclmul,sse4.1")))
#define ORV_FOLD32 __attribute__((target("pclmul,sse4.1,avx2,vpclmulqdq")))

// x carried d bits further on: its low half times x^(d+32), its high half
// times x^(d-32), the sum within 96 bits and equal modulo the polynomial.
ORV_FOLD16 inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}
ORV_FOLD32 inline __m256i Fold(__m256i x, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11));
}

ORV_FOLD16 inline __m128i Load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
ORV_FOLD32 inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The rest after the lanes: 16 bytes at a time into x, then zlib finishes
// x's 16 bytes and the last few. zlib's crc32 is the complement of the plain
// register on both sides: a start of all ones is a plain register of zero.
ORV_FOLD16 uint32_t Finish(__m128i x, const unsigned char* p, size_t n) {
  const __m128i over128 = _mm_set_epi64x(kOver128High, kOver128Low);
  for (; n >= 16; p += 16, n -= 16) x = _mm_xor_si128(Fold(x, over128), Load16(p));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  return ByTables(ByTables(0xFFFFFFFFu, rest, sizeof rest), p, n);
}

// The CRC register is added into the first four bytes; folding then keeps
// lanes that give the same CRC as everything folded into them.
ORV_FOLD16 uint32_t Fold16(uint32_t crc, const unsigned char* p, size_t n) {
  __m128i x0 = _mm_xor_si128(Load16(p), _mm_cvtsi32_si128(int(~crc)));
  __m128i x1 = Load16(p + 16), x2 = Load16(p + 32), x3 = Load16(p + 48);
  p += 64;
  n -= 64;
  const __m128i over512 = _mm_set_epi64x(kOver512High, kOver512Low);
  for (; n >= 64; p += 64, n -= 64) {
    x0 = _mm_xor_si128(Fold(x0, over512), Load16(p));
    x1 = _mm_xor_si128(Fold(x1, over512), Load16(p + 16));
    x2 = _mm_xor_si128(Fold(x2, over512), Load16(p + 32));
    x3 = _mm_xor_si128(Fold(x3, over512), Load16(p + 48));
  }
  const __m128i over128 = _mm_set_epi64x(kOver128High, kOver128Low);
  __m128i x = _mm_xor_si128(Fold(x0, over128), x1);
  x = _mm_xor_si128(Fold(x, over128), x2);
  x = _mm_xor_si128(Fold(x, over128), x3);
  return Finish(x, p, n);
}

ORV_FOLD32 uint32_t Fold32(uint32_t crc, const unsigned char* p, size_t n) {
  __m256i y0 = _mm256_xor_si256(Load32(p), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, int(~crc)));
  __m256i y1 = Load32(p + 32), y2 = Load32(p + 64), y3 = Load32(p + 96);
  p += 128;
  n -= 128;
  const __m256i over1024 = _mm256_set_epi64x(kOver1024High, kOver1024Low, kOver1024High, kOver1024Low);
  for (; n >= 128; p += 128, n -= 128) {
    y0 = _mm256_xor_si256(Fold(y0, over1024), Load32(p));
    y1 = _mm256_xor_si256(Fold(y1, over1024), Load32(p + 32));
    y2 = _mm256_xor_si256(Fold(y2, over1024), Load32(p + 64));
    y3 = _mm256_xor_si256(Fold(y3, over1024), Load32(p + 96));
  }
  const __m256i over256 = _mm256_set_epi64x(kOver256High, kOver256Low, kOver256High, kOver256Low);
  __m256i y = _mm256_xor_si256(Fold(y0, over256), y1);
  y = _mm256_xor_si256(Fold(y, over256), y2);
  y = _mm256_xor_si256(Fold(y, over256), y3);
  const __m128i over128 = _mm_set_epi64x(kOver128High, kOver128Low);
  const __m128i x = _mm_xor_si128(Fold(_mm256_castsi256_si128(y), over128), _mm256_extracti128_si256(y, 1));
  return Finish(x, p, n);
}

Crc32Way Probe() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1")) return Crc32Way::kTables;
  if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2")) return Crc32Way::kFold32;
  return Crc32Way::kFold16;
}

}  // namespace

Crc32Way Crc32Best() {
  static const Crc32Way best = Probe();
  return best;
}

uint32_t Crc32By(Crc32Way way, uint32_t crc, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  if (way == Crc32Way::kFold32 && n >= kFold32From) return Fold32(crc, p, n);
  if (way != Crc32Way::kTables && n >= kFold16From) return Fold16(crc, p, n);
  return ByTables(crc, p, n);
}

#else

Crc32Way Crc32Best() { return Crc32Way::kTables; }

uint32_t Crc32By(Crc32Way, uint32_t crc, const void* data, size_t n) { return ByTables(crc, data, n); }

#endif

uint32_t Crc32(uint32_t crc, const void* data, size_t n) { return Crc32By(Crc32Best(), crc, data, n); }
