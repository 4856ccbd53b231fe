#include <gtest/gtest.h>

#include <string>

#include "app/analysis/vFields.h"

namespace {

char Expected(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

}  // namespace

// Every byte value, at every offset within a word and every length around the
// word size, in a fresh buffer and in place; nothing past n is written.
TEST(LowerAsciiBytes, LowersOnlyAsciiCapitalsAtAnyOffsetAndLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  for (int offset = 0; offset < 8; ++offset) {
    for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 256 - offset}) {
      const std::string src = all.substr(size_t(offset)) + all.substr(0, size_t(offset));
      std::string dest(src.size() + 1, '#');
      LowerAsciiBytes(dest.data(), src.data(), n);
      std::string inPlace = src;
      LowerAsciiBytes(inPlace.data(), inPlace.data(), n);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(dest[size_t(i)], Expected(src[size_t(i)])) << offset << " " << n << " " << i;
        ASSERT_EQ(inPlace[size_t(i)], Expected(src[size_t(i)])) << offset << " " << n << " " << i;
      }
      EXPECT_EQ(dest[size_t(n)], '#');
      EXPECT_EQ(inPlace.substr(size_t(n)), src.substr(size_t(n)));
    }
  }
}
