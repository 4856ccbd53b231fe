/*
 * Tests a set of low-level helpers: two hashes, memory copy, fill and compare, scaled integer
 * arithmetic, powers, range checks, and a stack-like block allocator. The copy and fill routines
 * share one harness: a table wraps each routine in a common signature, and ExpectExactRange runs
 * it over lengths and offsets inside a buffer of guard bytes. The allocator tests depend on call
 * order, because blocks come back last in, first out; those on the test thread free all they take.
 */
#include "QolnLib/core/Optimum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

struct HashCase {
  std::string bytes;
  unsigned int hash;
};

TEST(Optimum, GetHashCodeTable) {
  // The length counts, not a terminator: "abc" with its zero byte as fourth hashes differently
  // from the three letters. The byte E9 gives 233, so bytes are taken unsigned.
  const HashCase cases[] = {
      {"abc", 34850},
      {std::string("abc", 4), 1105},
      {"a", 97},
      {"\xE9", 233},
      {"GET /index.html 200 ", 30974},
      {"0123456789abcdefghij", 41908},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetHashCode(c.bytes.data(), unsigned(c.bytes.size())), c.hash) << c.bytes;
}

TEST(Optimum, GetHashCodeOfNothingIsZero) {
  EXPECT_EQ(GetHashCode(nullptr, 0), 0u);
  EXPECT_EQ(GetHashCode("x", 0), 0u);
}

TEST(Optimum, GetHashCodeStaysWithin16Bits) {
  std::string text(1000, '\xFF');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 131 + 7);
  // Steps of 37 from 1 end exactly at 1000, so the full text is among the lengths.
  for (unsigned n = 1; n <= text.size(); n += 37) EXPECT_LE(GetHashCode(text.data(), n), 65535u);
}

TEST(Optimum, GetStrHashCodeTable) {
  // Characters are signed here: E9 is -23, and -23 + 65536 = 65513 is what remains in 16 bits,
  // where GetHashCode gives 233 for the same byte.
  const std::pair<const char*, int> cases[] = {
      {"", 0},
      {"abc", 43430},
      {"\xE9", 65513},
      {"Hello, World", 42056},
      {"\xD0\x9F\xD1\x80", 2720},
  };
  for (const auto& [text, hash] : cases) EXPECT_EQ(GetStrHashCode(text), hash) << text;
}

// Every routine runs over every length at every destination offset inside a
// guarded buffer: the range must hold exactly the expected bytes and every
// byte around it must keep the guard value.
constexpr unsigned char kGuard = 0xA5;
constexpr unsigned kMaxLen = 70;
constexpr unsigned kOffsets = 8;
constexpr size_t kSlack = 16;

// Neighbouring bytes differ, so a copy shifted by one shows. The guard value is swapped for 5A, so
// that a stray copied byte cannot pass for an untouched guard.
unsigned char SourceByte(size_t i) {
  const auto b = static_cast<unsigned char>(i * 37 + 11);
  return b == kGuard ? 0x5A : b;
}

// Adapts one routine to a common call; expected gives the byte due at position i, counted from the
// start of the range. The length n counts elements of unit bytes, so n = 3 with unit 4 must fill
// 12 bytes.
struct RangeCase {
  const char* name;
  unsigned unit;  // bytes per counted element
  std::function<void(unsigned char* dst, const unsigned char* src, unsigned n)> run;
  std::function<unsigned char(const unsigned char* src, size_t i)> expected;
};

void ExpectExactRange(const RangeCase& rc) {
  const size_t span = kOffsets + size_t(kMaxLen) * rc.unit + kSlack;
  std::vector<unsigned char> src(span + kOffsets);
  for (size_t i = 0; i < src.size(); ++i) src[i] = SourceByte(i);
  std::vector<unsigned char> buf(span + kSlack);
  for (unsigned off = 0; off < kOffsets; ++off) {
    for (unsigned n = 0; n <= kMaxLen; ++n) {
      std::fill(buf.begin(), buf.end(), kGuard);
      unsigned char* dst = buf.data() + kSlack + off;
      // The source offset runs three ahead, wrapping at 8, so it never equals the destination
      // offset and the two are misaligned against each other: 0 goes with 3, 5 with 0.
      const unsigned char* from = src.data() + (off + 3) % kOffsets;
      rc.run(dst, from, n);
      const size_t bytes = size_t(n) * rc.unit;
      for (size_t i = 0; i < buf.size(); ++i) {
        const size_t begin = kSlack + off;
        const bool inside = i >= begin && i < begin + bytes;
        const unsigned char want = inside ? rc.expected(from, i - begin) : kGuard;
        if (buf[i] != want) {
          ADD_FAILURE() << rc.name << " n=" << n << " offset=" << off << " byte " << i << " is "
                        << int(buf[i]) << ", expected " << int(want);
          return;
        }
      }
    }
  }
}

// The copy yields the bytes in the machine's own order, as a fill by whole words does; on a
// little-endian machine 0x11223344 starts with 44.
unsigned char WordByte(uint32_t value, size_t i) {
  unsigned char bytes[4];
  std::memcpy(bytes, &value, 4);
  return bytes[i % 4];
}

TEST(Optimum, CopyAndFillWriteExactlyTheirRange) {
  auto copied = [](const unsigned char* src, size_t i) { return src[i]; };
  auto constant = [](unsigned char b) {
    return [b](const unsigned char*, size_t) { return b; };
  };
  // The lambdas also even out the parameter order: the copies take the source first, VFillLong
  // takes the value first, and the other fills start with the destination.
  const RangeCase cases[] = {
      {"VCopyMemFromTo", 1, [](auto d, auto s, unsigned n) { VCopyMemFromTo(s, d, n); }, copied},
      {"VTinyCopy", 1, [](auto d, auto s, unsigned n) { VTinyCopy(s, d, n); }, copied},
      {"VCopyLongs", 4, [](auto d, auto s, unsigned n) { VCopyLongs(s, d, n); }, copied},
      {"VFillChar", 1, [](auto d, auto, unsigned n) { VFillChar(d, n, 0x3C); }, constant(0x3C)},
      {"VZeroMem", 1, [](auto d, auto, unsigned n) { VZeroMem(d, n); }, constant(0)},
      {"VZeroMemMMX", 1, [](auto d, auto, unsigned n) { VZeroMemMMX(d, n); }, constant(0)},
      {"VFFMem", 1, [](auto d, auto, unsigned n) { VFFMem(d, n); }, constant(0xFF)},
      {"VTinyFill 0", 1, [](auto d, auto, unsigned n) { VTinyFill(d, n, 0); }, constant(0)},
      {"VTinyFill ones", 1, [](auto d, auto, unsigned n) { VTinyFill(d, n, 4294967295u); }, constant(0xFF)},
      {"VTinyFillMMX ones", 1, [](auto d, auto, unsigned n) { VTinyFillMMX(d, n, 4294967295u); },
       constant(0xFF)},
      {"VFillLong mixed", 4, [](auto d, auto, unsigned n) { VFillLong(0x11223344u, d, n); },
       [](const unsigned char*, size_t i) { return WordByte(0x11223344u, i); }},
      {"VFillLong uniform", 4, [](auto d, auto, unsigned n) { VFillLong(0x7E7E7E7Eu, d, n); }, constant(0x7E)},
      {"VFillZLong", 4, [](auto d, auto, unsigned n) { VFillZLong(d, n); }, constant(0)},
  };
  for (const auto& rc : cases) ExpectExactRange(rc);
}

TEST(Optimum, Omemcpy8CopiesWholeBlocks) {
  for (int n : {64, 128, 192}) {
    for (unsigned off = 0; off < kOffsets; ++off) {
      std::vector<unsigned char> src(n + kOffsets);
      for (size_t i = 0; i < src.size(); ++i) src[i] = SourceByte(i);
      std::vector<unsigned char> buf(n + 2 * kSlack, kGuard);
      omemcpy8(buf.data() + kSlack + off, src.data() + off / 2, n);
      for (size_t i = 0; i < buf.size(); ++i) {
        const size_t begin = kSlack + off;
        const bool inside = i >= begin && i < begin + size_t(n);
        ASSERT_EQ(buf[i], inside ? src[off / 2 + i - begin] : kGuard) << "n=" << n << " offset=" << off;
      }
    }
  }
}

// A count of zero has to be handled before any pointer is touched.
TEST(Optimum, ZeroCountWritesNothingEvenWithNullPointers) {
  VCopyMemFromTo(nullptr, nullptr, 0);
  VCopyLongs(nullptr, nullptr, 0);
  VTinyCopy(nullptr, nullptr, 0);
  VFillChar(nullptr, 0, 1);
  VTinyFill(nullptr, 0, 0);
  VFillLong(5, nullptr, 0);
  VFillZLong(nullptr, 0);
  VZeroMem(nullptr, 0);
  VFFMem(nullptr, 0);
  omemcpy8(nullptr, nullptr, 0);
  EXPECT_TRUE(VCompareMem(nullptr, nullptr, 0));
  EXPECT_TRUE(VCompLongs(nullptr, nullptr, 0));
}

TEST(Optimum, CompareTellsEqualityOnly) {
  EXPECT_TRUE(VCompareMem("abc", "xyz", 0));
  for (unsigned n = 1; n <= kMaxLen; ++n) {
    std::vector<unsigned char> a(n), b(n);
    for (unsigned i = 0; i < n; ++i) a[i] = b[i] = SourceByte(i);
    EXPECT_TRUE(VCompareMem(a.data(), b.data(), n)) << n;
    // The difference sits in the last byte here and in the first one below, so both ends of each
    // length are covered; n - 1 stops just before it and must still report equal.
    b[n - 1] ^= 1;
    EXPECT_FALSE(VCompareMem(a.data(), b.data(), n)) << n;
    EXPECT_TRUE(VCompareMem(a.data(), b.data(), n - 1)) << n;
    b[n - 1] = a[n - 1];
    b[0] ^= 0x80;
    EXPECT_FALSE(VCompareMem(a.data(), b.data(), n)) << n;
  }
}

TEST(Optimum, CompLongsCountsWords) {
  const uint32_t a[3] = {1, 2, 3};
  uint32_t b[3] = {1, 2, 4};
  EXPECT_TRUE(VCompLongs(a, b, 0));
  EXPECT_TRUE(VCompLongs(a, b, 2));
  // The difference lies in the third word; were the count in bytes, 3 would stay inside the first
  // word and report equal.
  EXPECT_FALSE(VCompLongs(a, b, 3));
  b[2] = 3;
  EXPECT_TRUE(VCompLongs(a, b, 3));
}

TEST(Optimum, MulDivTable) {
  struct Case {
    int32_t a, b, c, result;
  };
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  // The product needs 64 bits and the quotient is cut toward zero: -7 * 3 / 2 = -10.5 gives -10.
  // Results beyond the range stop at max or -max, so even min * 1 / 1 gives -2147483647. A zero
  // divisor gives the limit with the sign of the product, and a zero product counts as positive.
  const Case cases[] = {
      {2147483647, 2, 2, 2147483647},
      {-7, 3, 2, -10},
      {7, -3, 2, -10},
      {-7, -3, 2, 10},
      {7, 3, -2, -10},
      {-7, -3, -2, -10},
      {0, 5, 0, max},
      {1, -5, 0, -max},
      {-1, -5, 0, max},
      {100, 200, 7, 2857},
      {1000000, 1000000, 1000, 1000000000},
      {1000000, 1000000, 1, max},
      {-1000000, 1000000, 1, -max},
      {65536, 65536, 2, max},
      {65536, 65536, -2, -max},
      {65536, 32768, 1, max},
      {min, 1, 1, -max},
      {min, -1, 1, max},
      {min, 1, -1, max},
      {min, 1, 2, -1073741824},
      {min, min, min, -max},
      {0, -5, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(_muldiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

TEST(Optimum, PowTable) {
  EXPECT_EQ(vPow(2, 10), 1024.0f);
  EXPECT_EQ(vPow(9, 0.5f), 3.0f);
  EXPECT_EQ(vPow(10, 3), 1000.0f);
  EXPECT_EQ(vPow(2, -2), 0.25f);
  EXPECT_EQ(vPow(7, 0), 1.0f);
  EXPECT_FLOAT_EQ(vPow(2.5f, 1.5f), std::pow(2.5f, 1.5f));
  EXPECT_FLOAT_EQ(vPow(0.3f, 2.7f), std::pow(0.3f, 2.7f));
  // 10 to the 100th exceeds the float range of about 3.4e38, and its reciprocal lies below the
  // smallest positive float, giving 0.
  EXPECT_EQ(vPow(10, 100), std::numeric_limits<float>::infinity());
  EXPECT_EQ(vPow(10, -100), 0.0f);
  EXPECT_EQ(vPow(std::numeric_limits<float>::max(), 1e30f), std::numeric_limits<float>::infinity());
}

TEST(Optimum, PowOfZeroOrNegativeBaseDoesNotTrap) {
  EXPECT_EQ(vPow(0, 2), 0.0f);
  EXPECT_EQ(vPow(0, 0), 1.0f);
  EXPECT_EQ(vPow(-2, 2), 4.0f);
  EXPECT_TRUE(std::isnan(vPow(-8, 0.5f)));
}

TEST(Optimum, IsBetweenEitherOrder) {
  EXPECT_TRUE(IsBetween(5, 9, 1));
  EXPECT_FALSE(IsBetween(0, 9, 1));
  EXPECT_TRUE(IsBetween(5, 1, 9));
  EXPECT_TRUE(IsBetween(1, 1, 9));
  EXPECT_TRUE(IsBetween(9, 9, 1));
  EXPECT_FALSE(IsBetween(10, 1, 9));
  EXPECT_TRUE(IsBetween(4, 4, 4));
  EXPECT_TRUE(IsBetween(0.5, 1.0, 0.0));
  EXPECT_FALSE(IsBetween(1.5, 1.0, 0.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ordered comparisons with NaN are false, so a check written as "not outside the bounds" would
  // accept it.
  EXPECT_FALSE(IsBetween(nan, 0.0, 1.0));
  EXPECT_FALSE(IsBetween(nan, 1.0, 0.0));
}

TEST(Optimum, InRangeNeedsOrderedBounds) {
  EXPECT_FALSE(InRange(5, 9, 1));
  EXPECT_TRUE(InRange(5, 1, 9));
  EXPECT_TRUE(InRange(1, 1, 9));
  EXPECT_TRUE(InRange(9, 1, 9));
  EXPECT_FALSE(InRange(10, 1, 9));
}

TEST(Optimum, InRangeOfCharactersIsSigned) {
  // In a signed char 200 becomes 200 - 256 = -56, which lies between -100 and -10 but not between
  // 0 and 127.
  const char high = char(200);
  EXPECT_FALSE(InRange(high, char(0), char(127)));
  EXPECT_TRUE(InRange(high, char(-100), char(-10)));
  EXPECT_TRUE(InRange('m', 'a', 'z'));
  const signed char s = -5;
  EXPECT_TRUE(InRange(s, static_cast<signed char>(-10), static_cast<signed char>(0)));
}

TEST(Optimum, ToggleBoolAndL) {
  bool flag = false;
  ToggleBool(flag);
  EXPECT_TRUE(flag);
  ToggleBool(flag);
  EXPECT_FALSE(flag);
  EXPECT_EQ(L("text"), "text");
  EXPECT_TRUE(L(nullptr).IsEmpty());
}

TEST(Optimum, CpuTickAdvances) {
  const uint64_t first = GetCPUTick();
  volatile uint64_t sink = 0;
  for (int i = 0; i < 100000; ++i) sink = sink + uint64_t(i);
  EXPECT_GT(GetCPUTick(), first);
}

TEST(Optimum, StackBlocksAreReusedLastInFirstOut) {
  void* a = VStackAlloc(100);
  ASSERT_NE(a, nullptr);
  VStackFree(a);
  void* again = VStackAlloc(100);
  EXPECT_EQ(again, a);
  void* b = VStackAlloc(40);
  EXPECT_NE(b, again);
  VStackFree(b);
  VStackFree(again);
  EXPECT_EQ(VStackAlloc(8), a);
  VStackFree(a);
}

TEST(Optimum, StackFreeOfOlderBlockChangesNothing) {
  auto* a = static_cast<unsigned char*>(VStackAlloc(64));
  auto* b = static_cast<unsigned char*>(VStackAlloc(64));
  std::memset(a, 1, 64);
  std::memset(b, 2, 64);
  VStackFree(a);
  VStackFree(nullptr);
  int onStack = 0;
  VStackFree(&onStack);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(a[i], 1);
    ASSERT_EQ(b[i], 2);
  }
  void* c = VStackAlloc(64);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  VStackFree(c);
  VStackFree(b);
  // The block returned is b, not a: the early VStackFree(a) was not remembered, so a has to be
  // freed once more when it is on top.
  EXPECT_EQ(VStackAlloc(64), b);
  VStackFree(b);
  VStackFree(a);
  EXPECT_EQ(VStackAlloc(64), a);
  VStackFree(a);
}

TEST(Optimum, StackBlocksAreAlignedAndDistinctForAnySize) {
  std::vector<unsigned char*> blocks;
  for (int size : {0, -5, 1, 3, 4, 5, 4092, 4093, 70000, 1 << 20, 17}) {
    auto* p = static_cast<unsigned char*>(VStackAlloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
    // The test on size matters: -5 converted to size_t would be a huge length. Sizes of 0 and less
    // still get a block of their own.
    std::memset(p, size & 0x7F, size > 0 ? size_t(size) : 0);
    for (unsigned char* q : blocks) EXPECT_NE(p, q);
    blocks.push_back(p);
  }
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) VStackFree(*it);
  void* first = VStackAlloc(1);
  // The first address comes back only if the frees above each hit the newest block, hence the
  // reverse order.
  EXPECT_EQ(first, blocks.front());
  VStackFree(first);
}

TEST(Optimum, StackBlocksNeverFreedGoWithTheirThread) {
  // The worker leaves 100 blocks of 10000 bytes, a million in all, unfreed when it ends; join
  // keeps its end inside this test.
  std::thread worker([] {
    for (int i = 0; i < 100; ++i) std::memset(VStackAlloc(10000), 0, 10000);
  });
  worker.join();
}

}  // namespace
