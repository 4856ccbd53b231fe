/*
 * Compares Crc32 with zlib's result over many lengths, start offsets and starting values. Two
 * helpers take the function under test as a parameter, so the same checks run on Crc32, which
 * picks its own way, and on Crc32By with each way forced. The data comes from fixed seeds, so a
 * failure repeats exactly.
 */
#include "platform/zip/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

uint32_t ByZlib(uint32_t crc, const unsigned char* p, size_t n) { return uint32_t(crc32_z(crc, p, n)); }

std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(n);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

using CrcFunction = std::function<uint32_t(uint32_t, const void*, size_t)>;

// Every length up to 600 from every start within 16 bytes, from a zero and
// from a carried check value, as zlib computes them.
void ExpectSameAsZlibForShortRuns(const CrcFunction& crc) {
  // 16 bytes beyond the longest run: the last case starts at 15 and ends at 615, within the 616
  // bytes.
  const auto bytes = RandomBytes(600 + 16, 7);
  for (size_t start = 0; start < 16; ++start)
    for (size_t n = 0; n <= 600; ++n)
      for (uint32_t from : {0u, 0xFFFFFFFFu, 0x12345678u}) {
        // ASSERT leaves the function at the first mismatch, where EXPECT could report up to 16 *
        // 601 * 3 = 28848 of them.
        ASSERT_EQ(crc(from, bytes.data() + start, n), ByZlib(from, bytes.data() + start, n))
            << "start " << start << " length " << n << " from " << from;
      }
}

// A few megabytes whole, and carried over pieces of odd sizes.
void ExpectSameAsZlibForLargeRuns(const CrcFunction& crc) {
  const auto bytes = RandomBytes(3 * 1048576 + 13, 11);
  const uint32_t whole = ByZlib(0, bytes.data(), bytes.size());
  EXPECT_EQ(crc(0, bytes.data(), bytes.size()), whole);
  EXPECT_EQ(crc(0, bytes.data() + 1, bytes.size() - 1), ByZlib(0, bytes.data() + 1, bytes.size() - 1));
  uint32_t carried = 0;
  size_t at = 0;
  for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(4095), size_t(262144), size_t(1048577)}) {
    carried = crc(carried, bytes.data() + at, piece);
    at += piece;
  }
  // The pieces add up to 1315009 bytes, so this call takes the remaining 1830732. Carrying the
  // value across must give the same result as one pass.
  carried = crc(carried, bytes.data() + at, bytes.size() - at);
  EXPECT_EQ(carried, whole);
  const std::vector<unsigned char> zeros(1048576, 0), ones(1048576, 0xFF);
  EXPECT_EQ(crc(0, zeros.data(), zeros.size()), ByZlib(0, zeros.data(), zeros.size()));
  EXPECT_EQ(crc(0, ones.data(), ones.size()), ByZlib(0, ones.data(), ones.size()));
}

TEST(Crc32, KnownValue) {
  const char text[] = "123456789";
  EXPECT_EQ(Crc32(0, text, 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

TEST(Crc32, SameAsZlibForShortRuns) { ExpectSameAsZlibForShortRuns(Crc32); }

TEST(Crc32, SameAsZlibForLargeRuns) { ExpectSameAsZlibForLargeRuns(Crc32); }

// Each way this processor offers, also below the lengths from which Crc32
// takes it.
TEST(Crc32, EveryWaySameAsZlib) {
  for (Crc32Way way : {Crc32Way::kTables, Crc32Way::kFold16, Crc32Way::kFold32}) {
    // Relies on the enum's order: a way greater than the best one is skipped, and those up to it
    // are run.
    if (way > Crc32Best()) {
      std::printf("not on this processor: way %d\n", int(way));
      continue;
    }
    SCOPED_TRACE(int(way));
    ExpectSameAsZlibForShortRuns([way](uint32_t crc, const void* p, size_t n) { return Crc32By(way, crc, p, n); });
    ExpectSameAsZlibForLargeRuns([way](uint32_t crc, const void* p, size_t n) { return Crc32By(way, crc, p, n); });
  }
}

}  // namespace
