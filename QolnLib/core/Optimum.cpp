#include "QolnLib/core/Optimum.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// The C library's routines already align the destination and move the widest
// words the processor has, so the copy and fill routines hand straight over to
// them. Copies go through memmove: it costs the same as memcpy here, and a
// caller that overlaps ranges by mistake gets the right bytes instead of
// undefined behaviour. Every routine returns early on an empty range so that
// null pointers with a zero count are never passed on.

void VCopyMemFromTo(const void* from, void* to, unsigned int n) {
  if (n != 0) std::memmove(to, from, n);
}

void VCopyLongs(const void* from, void* to, unsigned int n) {
  if (n != 0) std::memmove(to, from, size_t(n) * 4);
}

void VTinyCopy(const void* from, void* to, unsigned int n) {
  if (n != 0) std::memmove(to, from, n);
}

void VFillChar(void* p, uint32_t n, unsigned char c) {
  if (n != 0) std::memset(p, c, n);
}

// Fill patterns have four equal bytes, so the low byte stands for all of them.
void VTinyFill(void* p, unsigned int n, uint32_t pattern) {
  if (n != 0) std::memset(p, int(pattern & 0xFF), n);
}

void VTinyFillMMX(void* p, unsigned int n, uint32_t pattern) { VTinyFill(p, n, pattern); }

void VFillLong(uint32_t value, void* p, unsigned int n) {
  if (n == 0) return;
  const uint32_t low = value & 0xFF;
  if (value == low * 0x01010101u) {
    std::memset(p, int(low), size_t(n) * 4);
    return;
  }
  // Words are stored through memcpy because p need not be 4-byte aligned.
  auto* out = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, &value, 4);
}

void VFillZLong(void* p, unsigned int n) {
  if (n != 0) std::memset(p, 0, size_t(n) * 4);
}

void VZeroMem(void* p, unsigned int n) {
  if (n != 0) std::memset(p, 0, n);
}

void VZeroMemMMX(void* p, unsigned int n) { VZeroMem(p, n); }

void VFFMem(void* p, unsigned int n) {
  if (n != 0) std::memset(p, 0xFF, n);
}

bool VCompareMem(const void* a, const void* b, unsigned int n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

bool VCompLongs(const void* a, const void* b, unsigned int n) {
  return n == 0 || std::memcmp(a, b, size_t(n) * 4) == 0;
}

// An empty range hashes to 0: the language tables may ask for the hash of an
// empty text and only compare it with stored values.
unsigned int GetHashCode(const void* p, unsigned int n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  uint32_t h = 0;
  for (unsigned int i = 0; i < n; ++i) {
    h = ((h << 5) | (h >> 11)) & 0xFFFF;
    h ^= bytes[i];
  }
  return h;
}

int GetStrHashCode(const char* s) {
  if (s == nullptr) return 0;
  uint32_t h = 0;
  for (; *s != 0; ++s) h = (h * 33 + uint32_t(int32_t(static_cast<signed char>(*s)))) & 0xFFFF;
  return int(h);
}

namespace {

// The scratch blocks live in a per-thread arena of large chunks handed out
// last-in first-out, so taking a block is a pointer bump, as on a stack.
// Chunks stay with the thread for reuse and are freed when it ends, which also
// reclaims blocks whose owner never released them.
class ScratchArena {
public:
  void* Alloc(int size) {
    size_t n = size > 0 ? size_t(size) : 0;
    n = (n + kAlign - 1) / kAlign * kAlign;
    if (n == 0) n = kAlign;

    const size_t prevCurrent = current_;
    if (chunks_.empty()) chunks_.push_back(MakeChunk(n));
    if (chunks_[current_].size - chunks_[current_].used < n) {
      // Chunks after the current one hold no live block, so one too small for
      // this request can be replaced outright.
      ++current_;
      if (current_ == chunks_.size())
        chunks_.push_back(MakeChunk(n));
      else if (chunks_[current_].size < n)
        chunks_[current_] = MakeChunk(n);
    }
    Chunk& c = chunks_[current_];
    std::byte* block = c.mem.get() + c.used;
    marks_.push_back(Mark{block, current_, prevCurrent, c.used});
    c.used += n;
    return block;
  }

  void Free(void* p) {
    if (p == nullptr || marks_.empty() || marks_.back().block != p) return;
    const Mark m = marks_.back();
    marks_.pop_back();
    chunks_[m.chunk].used = m.usedBefore;
    current_ = m.prevCurrent;
    // Keep one spare chunk of the usual size; give back anything beyond it so
    // that one huge request does not pin its memory for the thread's life.
    size_t keep = current_ + 2;
    if (keep <= chunks_.size() && chunks_[keep - 1].size > kChunkSize) --keep;
    if (chunks_.size() > keep) chunks_.resize(keep);
  }

private:
  static constexpr size_t kAlign = 16;
  static constexpr size_t kChunkSize = 64 * 1024;

  struct Chunk {
    std::unique_ptr<std::byte[]> mem;
    size_t size = 0;
    size_t used = 0;
  };
  struct Mark {
    std::byte* block;
    size_t chunk;
    size_t prevCurrent;
    size_t usedBefore;
  };

  static Chunk MakeChunk(size_t atLeast) {
    const size_t size = atLeast > kChunkSize ? atLeast : kChunkSize;
    return Chunk{std::make_unique<std::byte[]>(size), size, 0};
  }

  std::vector<Chunk> chunks_;
  std::vector<Mark> marks_;
  size_t current_ = 0;
};

ScratchArena& ThreadArena() {
  thread_local ScratchArena arena;
  return arena;
}

}  // namespace

void* VStackAlloc(int size) { return ThreadArena().Alloc(size); }

void VStackFree(void* p) { ThreadArena().Free(p); }

// A quotient too large for 32 bits saturates, including the magnitudes
// 2^31..2^32-1 that the upper-half test alone would let through as a wrong
// value.
int32_t _muldiv(int32_t a, int32_t b, int32_t c) {
  const bool negative = ((a ^ b ^ c) < 0);
  auto magnitude = [](int32_t v) { return v < 0 ? uint64_t(0) - uint64_t(int64_t(v)) : uint64_t(v); };
  const uint64_t product = magnitude(a) * magnitude(b);
  const uint64_t divisor = magnitude(c);
  uint64_t q;
  if ((product >> 32) >= divisor)
    q = 2147483647;
  else
    q = product / divisor;
  if (q > 2147483647) q = 2147483647;
  const int32_t r = int32_t(q);
  return negative ? -r : r;
}

uint64_t GetCPUTick() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

void omemcpy8(void* to, const void* from, int n) {
  if (n > 0) std::memmove(to, from, size_t(n));
}

float vPow(float x, float y) {
  // Zero and negative bases have no logarithm; the standard power gives the
  // usual answers (0, 1, infinity, or NaN for a fractional power).
  if (!(x > 0)) return std::pow(x, y);
  const long double t = static_cast<long double>(y) * std::log2(static_cast<long double>(x));
  // Beyond this range the result is 0 or infinity in single precision, and
  // the split below would need an exponent that no int holds.
  if (!(std::fabs(t) <= 20000)) return static_cast<float>(std::exp2(t));
  const long double i = std::nearbyint(t);
  const long double f = t - i;
  const int e = static_cast<int>(i);
  const long double scale = std::ldexp(1.0L, e);
  return static_cast<float>((std::exp2(f) - 1) * scale + scale);
}

bool InRange(const int& v, const int& low, const int& high) { return low <= v && v <= high; }

bool InRange(const signed char& v, const signed char& low, const signed char& high) {
  return low <= v && v <= high;
}

// Plain char is compared as a signed character whatever the compiler's default.
bool InRange(const char& v, const char& low, const char& high) {
  const signed char sv = static_cast<signed char>(v);
  const signed char sl = static_cast<signed char>(low);
  const signed char sh = static_cast<signed char>(high);
  return InRange(sv, sl, sh);
}

void ToggleBool(bool& flag) { flag = !flag; }

AnsiString L(const char* text) { return AnsiString(text); }
