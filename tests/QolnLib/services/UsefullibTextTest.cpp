/*
 * Checks the text helpers: substrings and searches, copying into a buffer, trimming, splitting at
 * a separator and reading durations. Small local functions turn results delivered through a list
 * or through reference parameters into values that can be compared in one line. Many cases pin
 * what happens at the edges: empty text, null pointers, positions past the end and numbers too
 * large for an int.
 */
#include "QolnLib/services/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"

namespace {

// Each call splits into a fresh list and copies it to a vector, which the test library can compare
// and print.
std::vector<std::string> Broken(const AnsiString& s, char sep, bool keepEmpty, bool dropQuotes) {
  TStringList list;
  BreakList(s, &list, sep, keepEmpty, dropQuotes);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i].str());
  return out;
}

struct Dhms {
  int d, h, m, s;
  bool operator==(const Dhms&) const = default;
};

// Lets a failed comparison print the four numbers in readable form.
std::ostream& operator<<(std::ostream& os, const Dhms& v) {
  return os << v.d << "d " << v.h << "h " << v.m << "m " << v.s << "s";
}

Dhms ReadDhms(const AnsiString& text) {
  // Starting at -1 shows that units the text does not mention are set to 0 and not just left
  // alone.
  Dhms v{-1, -1, -1, -1};
  GetDHMS(v.d, v.h, v.m, v.s, text);
  return v;
}

}  // namespace

// Positions count from 1. A count past the end is cut, a start past the end or a count below 1
// gives an empty text, and Pos returns 0 both for no match and for an empty search text.
TEST(UsefullibText, SubStringAndPos) {
  EXPECT_EQ(SubString("abcdef", 3, 2), "cd");
  EXPECT_EQ(SubString("abcdef", 5, 10), "ef");
  EXPECT_EQ(SubString("abc", 7, 1), "");
  EXPECT_EQ(SubString("abc", 4, 1), "");
  EXPECT_EQ(SubString("abc", 1, 0), "");
  EXPECT_EQ(SubString("abc", 2, -3), "");
  EXPECT_EQ(Pos("abcabc", ""), 0);
  EXPECT_EQ(Pos("abcabc", "ca"), 3);
  EXPECT_EQ(Pos("abc", "abcd"), 0);
  EXPECT_EQ(Pos("abc", "C"), 0);
  EXPECT_EQ(Pos("", "a"), 0);
}

TEST(UsefullibText, CopyIntoABuffer) {
  char buf[16];
  // The filler makes a terminator that was not written show up in the comparison.
  std::memset(buf, 'x', sizeof buf);
  Copy(buf, "abcdef", 3);
  EXPECT_STREQ(buf, "abc");
  // A length of 0 copies the whole text, and a length beyond its end stops at the end.
  Copy(buf, "abcdef", 0);
  EXPECT_STREQ(buf, "abcdef");
  Copy(buf, "abc", 10);
  EXPECT_STREQ(buf, "abc");
  Copy(buf, "", 0);
  EXPECT_STREQ(buf, "");
  Copy(nullptr, "abc", 1);
}

// The first flag trims the front, the second the back, each taking a whole run. The front pass
// leaves the last character, so "xxx" becomes "x"; the back pass can take that one too.
TEST(UsefullibText, CutAtEnds) {
  EXPECT_EQ(CutAtEnds("xxx", 'x', true, false), "x");
  EXPECT_EQ(CutAtEnds("xxx", 'x', true, true), "");
  EXPECT_EQ(CutAtEnds("xxx", 'x', false, true), "");
  EXPECT_EQ(CutAtEnds("+a+", '+', false, true), "+a");
  EXPECT_EQ(CutAtEnds("++a++", '+', true, false), "a++");
  EXPECT_EQ(CutAtEnds("++a++", '+', true, true), "a");
  EXPECT_EQ(CutAtEnds("a", '+', true, true), "a");
  EXPECT_EQ(CutAtEnds("", '+', true, true), "");
  EXPECT_EQ(CutAtEnds("\"path\"", '"', true, true), "path");
}

TEST(UsefullibText, ExtensionsAndDelimiters) {
  // The cut is made at the last dot of the whole text, even when that dot belongs to a folder
  // name.
  EXPECT_EQ(RemoveExtension("C:\\my.dir\\file"), "C:\\my");
  EXPECT_EQ(RemoveExtension("name"), "name");
  EXPECT_EQ(RemoveExtension("/var/log/access.log.gz"), "/var/log/access.log");
  EXPECT_EQ(RemoveExtension(".hidden"), "");
  EXPECT_EQ(DeleteLastPathDelimiters("C:\\logs\\\\"), "C:\\logs");
  EXPECT_EQ(DeleteLastPathDelimiters("/var/log//"), "/var/log");
  EXPECT_EQ(DeleteLastPathDelimiters("/var/log/\\"), "/var/log");
  EXPECT_EQ(DeleteLastPathDelimiters("/var/log"), "/var/log");
  EXPECT_EQ(DeleteLastPathDelimiters("/"), "/");
  // A text made up of delimiters keeps one, so the root folder does not turn into an empty path.
  EXPECT_EQ(DeleteLastPathDelimiters("///"), "/");
  EXPECT_EQ(DeleteLastPathDelimiters(""), "");
}

TEST(UsefullibText, ExtractZeroEnded) {
  const char buf[] = {'a', 'b', 0, 'c', 'd'};
  EXPECT_EQ(ExtractZerroEnd(buf, 5), "ab");
  EXPECT_EQ(ExtractZerroEnd("abcd", 2), "ab");
  EXPECT_EQ(ExtractZerroEnd("abcd", 0), "");
  EXPECT_EQ(ExtractZerroEnd(nullptr, 3), "");
  // This array has no zero byte, so the given length alone has to end the read.
  const char full[] = {'x', 'y', 'z'};
  EXPECT_EQ(ExtractZerroEnd(full, 3), "xyz");
}

TEST(UsefullibText, BreakListIntoAStringList) {
  using V = std::vector<std::string>;
  // The separator at the end adds no empty piece after it, even when empty pieces are kept.
  EXPECT_EQ(Broken("a,,b,", ',', true, false), (V{"a", "", "b"}));
  EXPECT_EQ(Broken("a,,b,", ',', false, false), (V{"a", "b"}));
  EXPECT_EQ(Broken("'x',y", ',', false, true), (V{"x", "y"}));
  EXPECT_EQ(Broken("'x',y", ',', false, false), (V{"'x'", "y"}));
  EXPECT_EQ(Broken(",a", ',', true, false), (V{"", "a"}));
  EXPECT_EQ(Broken(",a", ',', false, false), (V{"a"}));
  EXPECT_EQ(Broken("", ',', true, false), V{});
  EXPECT_EQ(Broken(",", ',', true, false), (V{""}));
  EXPECT_EQ(Broken("a;b", ',', false, false), (V{"a;b"}));
  // A zero byte ends a piece as the separator does.
  EXPECT_EQ(Broken(AnsiString("a\0b,c", 5), ',', false, false), (V{"a", "b", "c"}));
  // Appends to what the list holds.
  TStringList list;
  list.Add("first");
  BreakList("x,y", &list, ',', false, false);
  EXPECT_EQ(list.Count(), 3);
  BreakList("x,y", nullptr, ',', false, false);
}

// Pieces count from 0, and an index outside the list gives an empty text. Dropping empty pieces
// moves the numbering: in "a,,c" piece 1 is either empty or "c".
TEST(UsefullibText, OnePieceOfASplitText) {
  EXPECT_EQ(GetOneBreaked("a,b,c", 0, ',', false), "a");
  EXPECT_EQ(GetOneBreaked("a,b,c", 2, ',', false), "c");
  EXPECT_EQ(GetOneBreaked("a,b,c", 3, ',', false), "");
  EXPECT_EQ(GetOneBreaked("a,b,c", -1, ',', false), "");
  EXPECT_EQ(GetOneBreaked("a,,c", 1, ',', true), "");
  EXPECT_EQ(GetOneBreaked("a,,c", 1, ',', false), "c");
  EXPECT_EQ(GetOneBreaked("\"a b\",'c'", 1, ',', false), "c");
  EXPECT_EQ(GetOneBreaked("\"a b\",'c'", 0, ',', false), "a b");
}

TEST(UsefullibText, OnePieceOfALongTextDoesNotThrow) {
  AnsiString line;
  for (int i = 0; i < 40; ++i) line += AnsiString(i) + ";";
  EXPECT_EQ(GetOneBreaked(line, 3, ';', false), "3");
  EXPECT_EQ(GetOneBreaked(line, 39, ';', false), "39");
  EXPECT_EQ(GetOneBreaked(line, 40, ';', false), "");
}

// A number counts once a unit letter follows it, so a bare "5" is lost. A repeated unit replaces
// the earlier value (5 then 7 minutes gives 7), and 90 minutes are not carried into hours.
TEST(UsefullibText, DurationTexts) {
  EXPECT_EQ(ReadDhms("1д2ч3м4с"), (Dhms{1, 2, 3, 4}));
  EXPECT_EQ(ReadDhms("90м"), (Dhms{0, 0, 90, 0}));
  EXPECT_EQ(ReadDhms("5"), (Dhms{0, 0, 0, 0}));
  EXPECT_EQ(ReadDhms("2Д5Ч30М10С"), (Dhms{2, 5, 30, 10}));
  EXPECT_EQ(ReadDhms("5м7м"), (Dhms{0, 0, 7, 0}));
  EXPECT_EQ(ReadDhms("1д 2ч"), (Dhms{1, 2, 0, 0}));
  EXPECT_EQ(ReadDhms(""), (Dhms{0, 0, 0, 0}));
  // The same letters as code page 1251 bytes.
  EXPECT_EQ(ReadDhms("3\xE4" "4\xF7" "5\xEC" "6\xF1"), (Dhms{3, 4, 5, 6}));
  // The literals are split because a hex escape would otherwise take the following digit as part
  // of itself.
  EXPECT_EQ(ReadDhms("3\xC4" "4\xD7"), (Dhms{3, 4, 0, 0}));
}

TEST(UsefullibText, DurationTextsWithOtherCharactersEnd) {
  // Every other character is skipped: blanks, Latin letters, signs, broken bytes.
  EXPECT_EQ(ReadDhms("  1 д"), (Dhms{0, 0, 0, 0}));
  EXPECT_EQ(ReadDhms("x1дy2ч"), (Dhms{1, 2, 0, 0}));
  EXPECT_EQ(ReadDhms("5h 3m"), (Dhms{0, 0, 0, 0}));
  EXPECT_EQ(ReadDhms("-5м"), (Dhms{0, 0, 5, 0}));
  // An unknown character also drops the number read so far: the result is 2 minutes, not 12.
  EXPECT_EQ(ReadDhms("1ж2м"), (Dhms{0, 0, 2, 0}));
  // The lone lead byte before the 7 must not swallow the digit.
  EXPECT_EQ(ReadDhms("\xFF\xD0" "7с\x80"), (Dhms{0, 0, 0, 7}));
  EXPECT_EQ(ReadDhms("99999999999999999999м"), (Dhms{0, 0, INT_MAX, 0}));
  // Up to the limit a number reads as written; past it, as the limit.
  EXPECT_EQ(ReadDhms("2147483646м"), (Dhms{0, 0, 2147483646, 0}));
  EXPECT_EQ(ReadDhms("2147483648ч"), (Dhms{0, INT_MAX, 0, 0}));
}
