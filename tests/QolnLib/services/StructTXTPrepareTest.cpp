/*
 * Covers the text clean-up done before parsing and the small scanning helpers around it. Comments
 * and line breaks are first overwritten with blanks in place, which keeps the length and the
 * offsets, and blanks outside quotes are then removed on request. The quote rule decides most
 * cases: what stands between quotes is text, while a quote inside a comment is not a quote.
 */
#include "QolnLib/services/StructTXTPrepare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QolnLib/services/Dfile.h"

namespace {

std::string Prepared(const std::string& text, bool removeSpaces = true) {
  AnsiString out;
  PrepareTextForParsing(text, nullptr, &out, removeSpaces);
  return out.str();
}

}  // namespace

TEST(PrepareTextForParsing, Table) {
  struct Case {
    const char* text;
    const char* prepared;
  };
  const Case cases[] = {
      {"a = 1;\r\nb = 2;", "a=1;b=2;"},
      {"a=1; // note\nb=2;", "a=1;b=2;"},
      {"a=1; /* x\n y */ b=2;", "a=1;b=2;"},
      {"a=1; /* unclosed", "a=1;"},
      {"a=1; /*/ still a comment */b=2;", "a=1;b=2;"},
      {"a=1;/**/b=2;", "a=1;b=2;"},
      {"t='a b // c /* d';", "t='a b // c /* d';"},
      {"t=\"x y\";", "t=\"x y\";"},
      {"t='a\nb';", "t='a\nb';"},       // line breaks inside quotes stay
      {"t\t= 1;", "t\t=1;"},           // TAB stays
      {"// it's\nk='v w';", "k='v w';"},  // a quote inside a comment counts for nothing
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Prepared(c.text), c.prepared) << c.text;
}

TEST(PrepareTextForParsing, KeepsBlanksWhenAskedAndFillsBuffer) {
  // The seven blanks are one original blank, four characters of comment and the two of the line
  // break.
  EXPECT_EQ(Prepared("a = 1; // x\r\n", false), "a = 1;" + std::string(7, ' '));
  TMEM buffer;
  PrepareTextForParsing("a = 1;", &buffer, nullptr, true);
  // The size counts the terminating zero: four characters and one more.
  ASSERT_EQ(buffer.size, 5);
  EXPECT_STREQ(buffer.data, "a=1;");
}

TEST(RemoveReturnsAndComments, QuoteRuleOrNot) {
  char a[] = "x='//';//c\ny";
  // Both functions edit the array in place and return its unchanged length, 12. This one respects
  // quotes, so just "//c" and the line break become four blanks.
  EXPECT_EQ(RemoveReturnsAndComments2(a), 12);
  EXPECT_STREQ(a, "x='//';    y");
  char b[] = "x='//';//c\ny";
  EXPECT_EQ(RemoveReturnsAndComments(b), 12);
  // Without the quote rule the comment begins inside the quotes at offset 3 and runs through the
  // line break at offset 10, which makes eight blanks.
  EXPECT_EQ(std::string(b), "x='" + std::string(8, ' ') + "y");
  EXPECT_EQ(RemoveReturnsAndComments2(nullptr), 0);
}

TEST(CommentHelpers, BeginEndAndBlanking) {
  EXPECT_EQ(TypeOfCommentBegCharacters("/*x"), 2);
  EXPECT_EQ(TypeOfCommentBegCharacters("//x"), 1);
  EXPECT_EQ(TypeOfCommentBegCharacters("/x"), 0);
  EXPECT_EQ(TypeOfCommentBegCharacters("/"), 0);
  EXPECT_EQ(TypeOfCommentEndCharacters("*/"), 2);
  EXPECT_EQ(TypeOfCommentEndCharacters("\r"), 1);
  EXPECT_EQ(TypeOfCommentEndCharacters("\n"), 1);
  EXPECT_EQ(TypeOfCommentEndCharacters("*"), 0);

  char one[] = "// abc\r\nx";
  // The result is the offset of the line break, which is itself left in place.
  EXPECT_EQ(RemoveOneLineComment(one), 6);
  EXPECT_STREQ(one, "      \r\nx");
  char complex[] = "/* a */b";
  // Here the result is the offset of the closing slash, the last character blanked, so a caller
  // goes on one past it.
  EXPECT_EQ(RemoveComplexComment(complex), 6);
  EXPECT_STREQ(complex, "       b");
  char self[] = "/*/";
  // The star of the opening cannot also close the comment, so this one is unclosed and the result
  // is the end of the text.
  EXPECT_EQ(RemoveComplexComment(self), 3);
  EXPECT_STREQ(self, "   ");
  char empty[] = "/**/";
  EXPECT_EQ(RemoveComplexComment(empty), 3);
}

TEST(GetRightClose, BracesAndSemicolons) {
  const char* text = "a{b{c}'}'d}e;f";
  int pos = -1;
  // The search starts just after the opening brace at 1. The pair at 3 and 5 is passed over as
  // nested and the brace at 7 is quoted, which leaves 10.
  ASSERT_TRUE(GetRightClose(text, 2, '{', '}', pos));
  EXPECT_EQ(pos, 10);
  ASSERT_TRUE(GetRightClose(text, 0, ';', ';', pos));
  EXPECT_EQ(pos, 12);
  EXPECT_FALSE(GetRightClose(text, 13, ';', ';', pos));
  EXPECT_FALSE(GetRightClose(text, 100, ';', ';', pos));
  EXPECT_FALSE(GetRightClose(text, -1, ';', ';', pos));
  EXPECT_FALSE(GetRightClose("a{b", 2, '{', '}', pos));
  EXPECT_FALSE(GetRightClose(nullptr, 0, '{', '}', pos));
}

TEST(StringHelpers, IsStringAndGetStringText) {
  EXPECT_TRUE(IsString("'x'"));
  EXPECT_TRUE(IsString("\"x"));
  EXPECT_FALSE(IsString("x'"));
  EXPECT_FALSE(IsString(""));
  EXPECT_EQ(GetStringText("'abc'"), "abc");
  // Every quote at either end is stripped, not just one pair, while the other kind inside the text
  // stays, as the next check shows.
  EXPECT_EQ(GetStringText("''abc'''"), "abc");
  EXPECT_EQ(GetStringText("\"a'b\""), "a'b");
  EXPECT_EQ(GetStringText("''"), "");
  EXPECT_EQ(GetStringText("abc"), "abc");
  EXPECT_EQ(GetStringText(""), "");
  EXPECT_TRUE(IsContain("filter.txt", ".txt"));
  EXPECT_TRUE(IsContain("abc", ""));
  EXPECT_FALSE(IsContain("abc", "abcd"));
}
