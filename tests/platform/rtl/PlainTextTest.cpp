#include "platform/rtl/PlainText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <set>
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

// Every byte, in either case, as the C library writes it.
TEST(HexDigit, WritesEveryByteAsPrintfDoes) {
  EXPECT_EQ(HexDigit(10), 'A');
  EXPECT_EQ(HexDigit(10, true), 'a');
  EXPECT_EQ(HexDigit(0x3F), 'F');  // the low four bits
  for (unsigned byte = 0; byte < 256; ++byte)
    for (const bool lowerCase : {false, true}) {
      char expected[4];
      std::snprintf(expected, sizeof expected, lowerCase ? "%02x" : "%02X", byte);
      std::string out = "x";
      AppendHexByte(out, static_cast<unsigned char>(byte), lowerCase);
      EXPECT_EQ(out, std::string("x") + expected);
    }
}

TEST(PercentEncoded, KeepsTheUnreservedCharactersAndSlashOnlyWhenAsked) {
  struct Case {
    std::string_view text;
    std::string encoded, path;
  } cases[] = {
      {"", "", ""},
      {"Az09-._~", "Az09-._~", "Az09-._~"},
      {"/home/o'brien/a b.log", "%2Fhome%2Fo%27brien%2Fa%20b.log", "/home/o%27brien/a%20b.log"},
      {"?&=#%+:@", "%3F%26%3D%23%25%2B%3A%40", "%3F%26%3D%23%25%2B%3A%40"},
      {"\r\n\t", "%0D%0A%09", "%0D%0A%09"},
      {std::string_view("\0\x7f", 2), "%00%7F", "%00%7F"},
      {"\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9", "%C3%A9t%C3%A9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PercentEncoded(c.text), c.encoded) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(PercentEncoded(c.text, PercentSlash::Encoded), c.encoded);
    EXPECT_EQ(PercentEncoded(c.text, PercentSlash::Kept), c.path) << testing::PrintToString(std::string(c.text));
  }
}

// A text from outside keeps its printable words, UTF-8 letters too, and
// loses every control character (ESC, BEL, a CR inside a line, DEL, C1, the
// bidirectional ones) and every byte of what is not valid, shortest-form
// UTF-8: an overlong form would bring an ESC or a CSI past a check of the
// decoded text.
TEST(Printable, ReplacesEveryControlCharacterAndEveryInvalidByte) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const Case cases[] = {
      {"553 Target exists.", "553 Target exists."},
      {"553 <script>alert(1)</script> \x1b]0;PWNED\x07 \x1b[31mRED\x1b[0m\rend",
       "553 <script>alert(1)</script> ?]0;PWNED? ?[31mRED?[0m?end"},
      {"tab\there\nand\x7f", "tab?here?and?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"csi \xc2\x9b" "31m, nbsp \xc2\xa0", "csi ?31m, nbsp \xc2\xa0"},
      {"overlong esc \xe0\x80\x9b" "]0;x\x07", "overlong esc ???]0;x?"},
      {"overlong csi \xe0\x82\x9b" "31m", "overlong csi ???31m"},
      {"overlong slash \xc0\xaf, \xf0\x80\x80\xaf", "overlong slash ??, ????"},
      {"lone \xa0 byte", "lone ? byte"},
      {"latin-1 caf\xe9, stray \x9b" "31m, cut \xe2\x82", "latin-1 caf?, stray ?31m, cut ??"},
      {"lone continuation \x80x", "lone continuation ?x"},
      {"surrogate \xed\xa0\x80 \xed\xbf\xbf", "surrogate ??? ???"},
      {"beyond \xf4\x90\x80\x80 \xf5\x80\x80\x80 \xff\xfe", "beyond ???? ???? ??"},
      {"report\xe2\x80\xaelmth.exe", "report?lmth.exe"},
      {"\xd8\x9c \xe2\x80\x8e \xe2\x80\x8f \xe2\x80\xaa \xe2\x80\xab \xe2\x80\xac \xe2\x80\xad "
       "\xe2\x81\xa6 \xe2\x81\xa7 \xe2\x81\xa8 \xe2\x81\xa9",
       "? ? ? ? ? ? ? ? ? ? ?"},
      // Close to the controls, but none of them: joiners and marks of other kinds.
      {"\xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa0 \xd8\x9b", "\xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa0 \xd8\x9b"},
      {"550 r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.html", "550 r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.html"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << testing::PrintToString(std::string(c.text));
}

// A local file name is shown as Printable shows it, but each byte it would
// replace is written in hexadecimal, so names that differ only there read
// apart; a "\x" of the name's own gets its "\" written so too.
TEST(PrintableName, WritesEachReplacedByteInHexadecimalAndTellsNamesApart) {
  struct Case {
    std::string_view name;
    std::string_view shown;
  };
  const Case cases[] = {
      {"access.log", "access.log"},
      {"lat\xc3\xa9.log", "lat\xc3\xa9.log"},
      {"lat\xe9.log", "lat\\xE9.log"},
      {"\xff\xfe.log", "\\xFF\\xFE.log"},
      {"over\xc0\xaflong.log", "over\\xC0\\xAFlong.log"},
      {"tab\there.log", "tab\\x09here.log"},
      {"report\xe2\x80\xaelmth.log", "report\\xE2\\x80\\xAElmth.log"},
      {"lat\\xE9.log", "lat\\x5CxE9.log"},
      {"C:\\data\\site.log", "C:\\data\\site.log"},
      {"", ""},
  };
  std::set<std::string> shown;
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableName(c.name), c.shown) << testing::PrintToString(std::string(c.name));
    shown.insert(PrintableName(c.name));
  }
  EXPECT_EQ(shown.size(), std::size(cases));
}

}  // namespace
