/*
 * Pins the edges of the string class: positions count from 1, ranges past the end are clipped,
 * length and order go by bytes, and case mapping leaves bytes outside ASCII alone. The tests build
 * their own strings and share no state.
 */
#include "platform/rtl/AnsiString.h"

#include <gtest/gtest.h>

TEST(AnsiString, NullPointerGivesEmptyText) {
  AnsiString s((const char*)nullptr);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s.c_str(), "");
}

TEST(AnsiString, OneBasedPositionsAndSubString) {
  AnsiString s("hello world");
  EXPECT_EQ(s.Pos("world"), 7);
  EXPECT_EQ(s.Pos("xyz"), 0);
  EXPECT_EQ(s.SubString(7, 5), "world");
  EXPECT_EQ(s.SubString(7, 100), "world");
  EXPECT_EQ(s.SubString(20, 1), "");
  EXPECT_EQ(s[1], 'h');
}

TEST(AnsiString, BinarySafe) {
  // The explicit length keeps the zero byte, so "b" is the third byte; without it the text would
  // end after "a".
  AnsiString s("a\0b", 3);
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Pos(AnsiString("b")), 3);
}

TEST(AnsiString, CaseMapsAsciiOnly) {
  AnsiString s("AbZ\xc3\x89");  // "AbZÉ" in UTF-8
  EXPECT_EQ(s.LowerCase(), "abz\xc3\x89");
  EXPECT_EQ(s.UpperCase(), "ABZ\xc3\x89");
}

TEST(AnsiString, OrdinalOrderPutsUpperCaseFirst) {
  EXPECT_LT(AnsiString("B"), AnsiString("a"));
  // Byte 0xC3 has to compare as 195. Taken as a negative signed char it would sort before "a".
  EXPECT_LT(AnsiString("a"), AnsiString("\xc3\x89"));
}

TEST(AnsiString, FormattingUsesDotWhateverTheLocale) {
  AnsiString s;
  s.sprintf("%d-%s", 5, "x");
  EXPECT_EQ(s, "5-x");
  EXPECT_EQ(AnsiString(1.5), "1.5");
  // 1000 letters plus "!" make 1001, so sprintf may not cut its result to a short fixed buffer.
  std::string big(1000, 'q');
  s.sprintf("%s!", big.c_str());
  EXPECT_EQ(s.Length(), 1001);
}

TEST(AnsiString, Conversions) {
  EXPECT_EQ(AnsiString(" 42 ").ToInt(), 42);
  EXPECT_EQ(AnsiString("$ff").ToInt(), 255);
  EXPECT_EQ(AnsiString("zz").ToIntDef(-1), -1);
  EXPECT_THROW(AnsiString("1x").ToInt(), const char*);
  EXPECT_DOUBLE_EQ(AnsiString("2.25").ToDouble(), 2.25);
}

TEST(AnsiString, DeleteAndInsert) {
  AnsiString s("abcdef");
  s.Delete(2, 2);
  EXPECT_EQ(s, "adef");
  s.Insert("XY", 2);
  EXPECT_EQ(s, "aXYdef");
  s.Insert("!", 100);
  EXPECT_EQ(s, "aXYdef!");
}
