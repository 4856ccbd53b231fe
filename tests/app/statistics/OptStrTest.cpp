/*
 * Checks a text class that keeps its characters with a terminator, a length and a 16-bit hash,
 * together with the hash functions for such texts. The equality tests use texts that share a hash
 * or a first byte, so a partial comparison would not do. RotateXorHash16 and StatTextHash are held
 * against the low 16 bits of GetHashCode, on bytes from a fixed seed where many are needed, so a
 * failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QolnLib/core/Optimum.h"
#include "app/statistics/vOptStr.h"

TEST(OptStrTest, EmptyText) {
  vOptStr s;
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.hash, 0);
  EXPECT_TRUE(s.AsAnsiString().IsEmpty());
  s.Assign("");
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.hash, 0);
  ASSERT_NE(s.chars.data, nullptr);
  EXPECT_EQ(s.chars.data[0], 0);
}

TEST(OptStrTest, AssignKeepsLengthHashAndTerminator) {
  vOptStr s("Mozilla/5.0");
  EXPECT_EQ(s.length, 11);
  EXPECT_EQ(s.hash, int16_t(GetHashCode("Mozilla/5.0", 11)));
  // Eleven characters plus the terminator.
  EXPECT_EQ(s.chars.count, 12);
  EXPECT_EQ(s.chars.data[11], 0);
  EXPECT_EQ(s.AsAnsiString(), "Mozilla/5.0");
}

TEST(OptStrTest, CopyHasItsOwnCharacters) {
  vOptStr a("client");
  vOptStr b(a);
  EXPECT_NE(a.chars.data, b.chars.data);
  EXPECT_TRUE(a.Equals(b));
  a.Assign("other");
  EXPECT_EQ(b.AsAnsiString(), "client");
  b = a;
  EXPECT_EQ(b.AsAnsiString(), "other");
  EXPECT_EQ(b.chars.count, 6);
}

TEST(OptStrTest, EqualHashesAreToldApartByLengthOrBytes) {
  // Two-byte texts hash to (first << 5) ^ second.
  vOptStr a("aA"), b("b!");
  // (97 << 5) ^ 65 and (98 << 5) ^ 33 are both 3169, so the hash cannot decide here.
  ASSERT_EQ(a.hash, b.hash);
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(a.Equals(vOptStr("aA")));
  vOptStr shorter("x"), longer("xy");
  EXPECT_FALSE(shorter.Equals(longer));
}

TEST(OptStrTest, OverlongTextIsCutAtTheLengthLimit) {
  const std::string big(40000, 'q');
  vOptStr s(big);
  EXPECT_EQ(s.length, vOptStr::kMaxLength);
  EXPECT_EQ(s.AsAnsiString().Length(), vOptStr::kMaxLength);
  // The cut text still ends with a terminator, at index kMaxLength.
  EXPECT_EQ(s.chars.data[vOptStr::kMaxLength], 0);
}

TEST(OptStrTest, HashOfATextIsSignExtended) {
  // A hash with its top bit set compares as a negative 32-bit number.
  for (int c = 0; c < 256; ++c) {
    const std::string t{char('~'), char(c), 'z', 'z'};
    const unsigned raw = GetHashCode(t.data(), unsigned(t.size())) & 0xFFFF;
    // A raw hash of 0x8000 or more must come back negative: 0xFFFF would become -1.
    EXPECT_EQ(StatTextHash(t), int32_t(int16_t(uint16_t(raw))));
  }
}

TEST(OptStrTest, LongTextsHashAsTheByteByByteHash) {
  std::string text;
  uint32_t seed = 77;
  for (size_t n = 0; n < 200; ++n) {
    seed = seed * 1103515245u + 12345u;
    // The text grows by one byte a round, so every length from 1 to 200 is compared.
    text.push_back(char(seed >> 16));
    const unsigned raw = GetHashCode(text.data(), unsigned(text.size())) & 0xFFFF;
    EXPECT_EQ(RotateXorHash16(text.data(), text.size()), raw) << n;
    EXPECT_EQ(StatTextHash(text), int32_t(int16_t(uint16_t(raw)))) << n;
  }
}

TEST(OptStrTest, HashReadsNoByteOutsideTheText) {
  // Each text fills a heap block of exactly its size, so a word load past
  // either end shows under the address sanitizer.
  uint32_t seed = 5;
  for (size_t n = 1; n < 48; ++n) {
    std::unique_ptr<char[]> block(new char[n]);
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      block[i] = char(seed >> 16);
    }
    const unsigned raw = GetHashCode(block.get(), unsigned(n)) & 0xFFFF;
    EXPECT_EQ(RotateXorHash16(block.get(), n), raw) << n;
  }
}
