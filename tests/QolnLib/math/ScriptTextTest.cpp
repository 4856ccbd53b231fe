/*
 * Checks the text scanners that cut scripts into statements, blocks, words, numbers and dates. The
 * larger tests run a table of cases through one function and compare what it returns and, where it
 * also moves a position, that position too. Results that are pointers are compared as offsets
 * through OffsetIn, which turns null into -1. Mind the counting: found offsets and number
 * positions start at 0, while word and expression positions start at 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QolnLib/math/ScriptText.h"

namespace {

// Offset of a found character in text, -1 for null.
long OffsetIn(const char* text, const char* found) { return found ? long(found - text) : -1; }

TEST(ScriptText, StatementAndBlockEnds) {
  struct Case {
    const char* text;
    long statementEnd;  // offset of the ";" or of the terminating zero
    long parenEnd;      // FindBlockEnd(text, '(', ')'): the closer of a block opened before text
  };
  const Case cases[] = {
      {"a;b", 1, -1},
      {"'a;b';c", 5, -1},
      {"\"a;b';c", 5, -1},  // either quote closes what the other opened
      {"abc", 3, -1},
      {"", 0, -1},
      {"b)c)", 4, 1},
      {"(b)c)", 5, 4},
      {"')';x)", 3, 5},
      {"a(b)", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OffsetIn(c.text, FindStatementEnd(c.text)), c.statementEnd);
    // One block counts as already open, so "(b)c)" goes to depth 2 at offset 0, back to 1 at
    // offset 2 and ends at offset 4. A quoted closer is not counted: "')';x)" ends at 5, not at 1.
    EXPECT_EQ(OffsetIn(c.text, FindBlockEnd(c.text, '(', ')')), c.parenEnd);
  }
  // The opener before the text is counted: a(b)c) closes at its last ")".
  const char* text = "a(b)c)";
  EXPECT_EQ(OffsetIn(text, FindBlockEnd(text + 1, '(', ')')), 5);
}

TEST(ScriptText, FindBlock) {
  int length = -1;
  const char* text = "x{a{b}c};";
  EXPECT_EQ(OffsetIn(text, FindBlock(text, '{', '}', length)), 2);
  // The pointer goes to the first character inside the braces and the length leaves out the
  // closer, so "a{b}c" counts 5.
  EXPECT_EQ(length, 5);
  EXPECT_EQ(FindBlock("x{a{b}c", '{', '}', length), nullptr);
  // length still holds 5 from the call before, so 0 shows that a failed search writes it too.
  EXPECT_EQ(length, 0);
  EXPECT_EQ(FindBlock("xyz", '{', '}', length), nullptr);
  EXPECT_EQ(length, 0);
  // The opener is searched plainly, even inside quotes.
  text = "'{}'";
  EXPECT_EQ(OffsetIn(text, FindBlock(text, '{', '}', length)), 2);
  EXPECT_EQ(length, 0);
}

TEST(ScriptText, ExtractEquExpression) {
  struct Case {
    const char* text;
    int start;
    const char* expected;
  };
  const Case cases[] = {
      {";; x+1;y", 1, "x+1"}, {"a=1;b", 3, "1"}, {"x+1", 1, "x+1"},  {"; ;", 1, ""},
      {"", 1, ""},            {"abc", 9, ""},    {"'a;b'", 1, "'a"}, {"a;b", 0, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A start of 0 works like 1, and one past the end gives an empty text. Leading semicolons and
    // blanks are passed over, then the text runs to the next semicolon. Quotes do not shelter a
    // semicolon here, unlike in FindStatementEnd.
    EXPECT_EQ(ExtractEquExpression(c.text, c.start), c.expected);
  }
}

TEST(ScriptText, Words) {
  struct Case {
    const char* text;
    int from;
    const char* word;
    int after;
  };
  const Case cases[] = {
      {"(a, bc)", 1, "a", 3}, {"(a, bc)", 3, "bc", 7}, {"word", 1, "word", 5},
      {" ;,() ", 1, "", 7},   {"x\ty", 2, "y", 4},     {"ab", 0, "ab", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    int position = c.from;
    EXPECT_EQ(GetWordFromPos(c.text, position), c.word);
    // The position is left on the delimiter that ended the word, or one past the text, so a loop
    // can go on from it: in "(a, bc)" the first call stops at 3, and a call from 3 gives "bc" and
    // stops at 7.
    EXPECT_EQ(position, c.after);
    EXPECT_EQ(ExtractVarName(c.text, c.from), c.word);
  }
  for (const char c : std::string("\t\n\r (),;")) EXPECT_TRUE(IsWordDelimiter(c)) << int(c);
  for (const char c : std::string("a_'.=")) EXPECT_FALSE(IsWordDelimiter(c)) << c;
}

TEST(ScriptText, TrimCommentAndSkipBlock) {
  EXPECT_EQ(TrimComment("abc//"), "abc");
  EXPECT_EQ(TrimComment("abc/"), "abc/");
  // The cut is made at the first pair of slashes, even a quoted one.
  EXPECT_EQ(TrimComment("a='//'//c"), "a='");
  EXPECT_EQ(TrimComment("//"), "");
  // Leading blanks and the word after them are both passed: 2 + 4 = 6.
  EXPECT_EQ(SkipBlockOfStr("  word rest", " "), 6);
  EXPECT_EQ(SkipBlockOfStr("word", " "), 4);
  EXPECT_EQ(SkipBlockOfStr("   ", " "), 3);
  EXPECT_EQ(SkipBlockOfStr("", " "), 0);
}

TEST(ScriptText, GetNumberFromStr) {
  struct Case {
    const char* text;
    bool commaToDot;
    long double value;
    int position;
  };
  const Case cases[] = {
      {"x=-1,5e3", true, 1500, 6},  // no sign; the exponent is read but not passed over
      {"x=-1,5e3", false, 1, 4},
      {"abc", true, 0, 3},
      {"", false, 0, 0},
      {"v 12.25 m", false, 12.25, 7},
      {"1.2.3", false, 1.2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int position = -1;
    // The expected value is rounded to double before it is widened, because 1.2 as a double and as
    // a long double are different numbers.
    EXPECT_EQ(GetNumberFromStr(c.text, position, c.commaToDot), static_cast<long double>(double(c.value)));
    // The position can lie beyond what was converted: "1.2.3" gives 1.2, yet all 5 characters are
    // passed.
    EXPECT_EQ(position, c.position);
  }
}

TEST(ScriptText, ReadAbsTime) {
  struct Case {
    bool russian;
    const char* pattern;
    const char* text;
    int day, month, year, hour, minute, second;
    int result;
  };
  // Fields without a token, or beyond the text, keep the 7 they start with.
  const Case cases[] = {
      {false, "dd.MM.yyyy hh:mm:ss", "25.12.2009 17:05:00", 25, 12, 2009, 17, 5, 0, 19},
      {false, "yy-MM-dd", "09-12-25", 25, 12, 9, 7, 7, 7, 8},
      {false, "dd.MM.yyyy", "on 01.02.2003", 1, 2, 2003, 7, 7, 7, 13},
      {false, "dd.MM.yyyy hh:mm", "01.02.2003", 1, 2, 2003, 7, 7, 7, 16},
      {false, "DD.mm", "01.02", 7, 7, 7, 7, 2, 7, 5},
      {false, "nothing", "01.02", 7, 7, 7, 7, 7, 7, 0},
      {false, "dd", "no digits", 7, 7, 7, 7, 7, 7, 11},
      {true, "дд.ММ.гггг чч:мм:сс", "25.12.2009 17:05:00", 25, 12, 2009, 17, 5, 0, 19},
      {true, "гг-ММ-дд", "дата 09-12-25", 25, 12, 9, 7, 7, 7, 17},
      {true, "dd.MM.yyyy", "25.12.2009", 7, 7, 7, 7, 7, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
    int d = 7, mo = 7, y = 7, h = 7, mi = 7, s = 7;
    const int result = c.russian ? ReadAbsTimeRus(c.pattern, c.text, d, mo, y, h, mi, s)
                                 : ReadAbsTimeLat(c.pattern, c.text, d, mo, y, h, mi, s);
    // The expected results fit one sum: the offset of the first digit in the text, or the text's
    // length if it has none, plus the end of the last token in the pattern. "on 01.02.2003" gives
    // 3 + 10 = 13, and "no digits" with "dd" gives 9 + 2 = 11. The count can therefore exceed the
    // text.
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(d, c.day);
    EXPECT_EQ(mo, c.month);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(h, c.hour);
    EXPECT_EQ(mi, c.minute);
    EXPECT_EQ(s, c.second);
  }
}

}  // namespace
