#include "platform/rtl/PlainText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string_view>;

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlapsAndNeverInWhatItPutIn) {
  struct Case {
    std::string_view text, from, to, result;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"#v1##v1#", "#v1#", "#v1##v1#", "#v1##v1##v1##v1#"},  // the replacement is not searched again
      {"xyz", "", "!", "xyz"},
      {"", "a", "b", ""},
      {"abc", "abcd", "x", "abc"},
      {"abc", "abc", "", ""},
      {std::string_view("a\0b\0", 4), std::string_view("\0", 1), "0", "a0b0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << c.text << " / " << c.from;
}

// The three line rules differ only in which lone CR or LF ends a line.
TEST(SplitLines, EveryBreakStartsALineUnderEachRule) {
  struct Case {
    std::string_view text;
    Lines anyBreak, lfBreak, crLfBreak;
  } cases[] = {
      {"", {""}, {""}, {""}},
      {"one", {"one"}, {"one"}, {"one"}},
      {"a\nb", {"a", "b"}, {"a", "b"}, {"a\nb"}},
      {"a\r\nb\r\n", {"a", "b", ""}, {"a", "b", ""}, {"a", "b", ""}},
      {"a\n\nb", {"a", "", "b"}, {"a", "", "b"}, {"a\n\nb"}},
      {"a\rb", {"a", "b"}, {"a\rb"}, {"a\rb"}},
      {"a\r\rb", {"a", "", "b"}, {"a\r\rb"}, {"a\r\rb"}},
      {"a\r\r\nb", {"a", "", "b"}, {"a\r", "b"}, {"a\r", "b"}},
      {"a\n\rb", {"a", "", "b"}, {"a", "\rb"}, {"a\n\rb"}},
      {"end\r", {"end", ""}, {"end\r"}, {"end\r"}},
      {"\r\n", {"", ""}, {"", ""}, {"", ""}},
      {"\r\n\r\n", {"", "", ""}, {"", "", ""}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.anyBreak) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(SplitLfLines(c.text), c.lfBreak) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(SplitCrLfLines(c.text), c.crLfBreak) << testing::PrintToString(std::string(c.text));
  }
}

TEST(HexDigitValue, ReadsBothCasesAndNothingElse) {
  const std::string_view digits = "0123456789abcdef";
  for (size_t i = 0; i < digits.size(); ++i) {
    EXPECT_EQ(HexDigitValue(digits[i]), int(i));
    EXPECT_EQ(HexDigitValue(char(std::toupper(digits[i]))), int(i));
  }
  for (const char c : {'g', 'G', 'x', '/', ':', '@', '`', ' ', '\0', '\xff', '\xb0'}) EXPECT_EQ(HexDigitValue(c), -1) << int(c);
}

}  // namespace
