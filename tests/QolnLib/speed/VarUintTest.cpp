#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QolnLib/speed/VarUint.h"

// Numbers around every length boundary come back as written, each taking
// the bytes its size needs, one after another in one buffer.
TEST(VarUint, NumbersComeBackAsWrittenAtEveryLength) {
  std::vector<uint64_t> numbers;
  for (int bits = 0; bits <= 64; bits += 7)
    for (int64_t delta : {-1, 0, 1}) {
      const uint64_t edge = bits >= 64 ? ~uint64_t(0) : uint64_t(1) << bits;
      numbers.push_back(edge + uint64_t(delta));
    }
  numbers.push_back(~uint64_t(0));
  char buffer[16 * 64];
  char* end = buffer;
  std::vector<size_t> lengths;
  for (uint64_t n : numbers) {
    char* next = PutVarUint(end, n);
    lengths.push_back(size_t(next - end));
    end = next;
  }
  const char* at = buffer;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const char* before = at;
    EXPECT_EQ(TakeVarUint(at), numbers[i]) << i;
    EXPECT_EQ(size_t(at - before), lengths[i]) << numbers[i];
    size_t needed = 1;
    for (uint64_t rest = numbers[i] >> 7; rest != 0; rest >>= 7) ++needed;
    EXPECT_EQ(lengths[i], needed) << numbers[i];
  }
  EXPECT_EQ(at, end);
}

// A number written into more bytes than it needs, up to the most any number
// takes, reads back the same and takes exactly the bytes it was given.
TEST(VarUint, PaddedNumbersComeBackAsWrittenInTheBytesGiven) {
  for (const uint64_t n : {uint64_t(0), uint64_t(1), uint64_t(127), uint64_t(128), uint64_t(1) << 40,
                           ~uint64_t(0) >> 1, ~uint64_t(0)}) {
    for (size_t bytes = VarUintSize(n); bytes <= 10; ++bytes) {
      char buffer[12] = {};
      char* end = PutVarUintIn(buffer, n, bytes);
      EXPECT_EQ(size_t(end - buffer), bytes) << n;
      const char* at = buffer;
      EXPECT_EQ(TakeVarUint(at), n) << n << " in " << bytes;
      EXPECT_EQ(at, end) << n << " in " << bytes;
    }
  }
  EXPECT_EQ(VarUintSize(0), 1u);
  EXPECT_EQ(VarUintSize(127), 1u);
  EXPECT_EQ(VarUintSize(128), 2u);
  EXPECT_EQ(VarUintSize(~uint64_t(0)), 10u);
}
