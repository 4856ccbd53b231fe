/*
 * Checks replacing by a table of pairs, the small quote-aware text helpers, reading and writing
 * numbers, and the names of colours. Most tests run a table of inputs and expected results and
 * print the input on failure. The number readers take as much of the text as fits and do not fail:
 * bad text gives 0 and integers stop at their limits. The number writers use a point whatever the
 * global separator is.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QolnLib/services/Vformat.h"
#include "platform/rtl/FloatFormat.h"

namespace {

TEST(ReplaceAll, TablesOfPairs) {
  struct Case {
    const char* text;
    const char* table;
    const char* result;
  } cases[] = {
      {"a b 'a b'", "a b=X", "X 'a b'"},           // blanks inside quotes are protected
      {"{x} {'y'}", "{==;}==", "x 'y'"},           // "old==" replaces by nothing
      {"x y", "x=", "x y"},                        // one piece only: skipped
      {"aaa", "aa=b", "ba"},                       // matches do not overlap
      {"abc", "a=b;b=c", "ccc"},                   // later pairs see earlier results
      {"abc", "a=b=c", "abc"},                     // three pieces: skipped
      {"abc", ";;a=z;;", "zbc"},                   // empty pairs are skipped
      {"abc", "=z", "abc"},                        // an empty old text matches nothing
      {"", "a=b", ""},
      {"abc", "", "abc"},
      {"say \"a b\" a b", "a b=c", "say \"a b\" c"},
  };
  // The pairs apply one after another to the whole text: for "a=b;b=c" the first turns "abc" into
  // "bbc" and the second turns that into "ccc".
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.table, ';', '=', 1), c.result) << c.table;
}

TEST(ReplaceAll, AnyTableSizeWorksWithoutThrowing) {
  // 60 pairs, then a pair of 7 pieces (skipped like any pair not of two).
  AnsiString table;
  for (int i = 0; i < 59; ++i) table += "q=q;";
  // The working pair stands at position 60 and must still be applied. The c stays because the pair
  // after it has too many pieces.
  table += "a=b;c=1=2=3=4=5=6";
  AnsiString out;
  EXPECT_NO_THROW(out = ReplaceAll("ac", table, ';', '=', 1));
  EXPECT_EQ(out, "bc");
}

TEST(Vformat, IsStringEqualAtPos) {
  // The position counts from 1 and the last argument is the number of characters compared: "ell"
  // fits "ellx" for 3 but not for 4. Comparing no characters counts as a mismatch.
  EXPECT_TRUE(isStringEqualAtPos("hello", 2, "ellx", 3));
  EXPECT_FALSE(isStringEqualAtPos("hello", 2, "ellx", 4));
  EXPECT_FALSE(isStringEqualAtPos("hello", 1, "h", 0));
  EXPECT_TRUE(isStringEqualAtPos("hello", 5, "o", 1));
  // Ranges that leave either text are a mismatch, not a read past the end.
  EXPECT_FALSE(isStringEqualAtPos("hello", 5, "oo", 2));
  EXPECT_FALSE(isStringEqualAtPos("hello", 0, "h", 1));
  EXPECT_FALSE(isStringEqualAtPos("hello", 1, "h", 2));
}

TEST(Vformat, RemoveSpacesSkipingInternal) {
  EXPECT_EQ(RemoveSpacesSkipingInternal(" a = 'b c' ; d=\"e f\" "), "a='b c';d=\"e f\"");
  // One flag for both quote kinds: a double quote closes an apostrophe's section.
  EXPECT_EQ(RemoveSpacesSkipingInternal("'a \" b c"), "'a \"bc");
  // A tab is not treated as a blank and stays.
  EXPECT_EQ(RemoveSpacesSkipingInternal("a\tb"), "a\tb");
}

TEST(Vformat, ReplaceInternalSpaces) {
  AnsiString t = "k='a;b';x=\"c;d\";";
  // Separators inside quotes are swapped for byte 4 so that a later split does not cut there; the
  // ones outside stay. The literal below is split because "\x04b" would be read as one escape.
  ReplaceInternalSpaces(t, false, 4, ';');
  EXPECT_EQ(t, "k='a\x04" "b';x=\"c\x04" "d\";");
  // With true the swap is undone.
  ReplaceInternalSpaces(t, true, 4, ';');
  EXPECT_EQ(t, "k='a;b';x=\"c;d\";");
  // The way back needs no quotes around the character, and it reaches the last one of the text.
  AnsiString last = "ab";
  ReplaceInternalSpaces(last, true, 'b', 'c');
  EXPECT_EQ(last, "ac");
}

TEST(Vformat, AddWithSeparator) {
  AnsiString list;
  EXPECT_EQ(AddWithSeparator(list, "x", ", "), "x");
  EXPECT_EQ(AddWithSeparator(list, "y", ", "), "x, y");
  // The call returns the caller's own list, not a copy, and an empty separator is allowed.
  EXPECT_EQ(&AddWithSeparator(list, "z", ""), &list);
}

// A prefix counts as hexadecimal from three characters on, and just the low 32 bits are kept.
// Decimal text is read up to the first other character and stops at the 64-bit limits.
TEST(VformatNumbers, AtoI) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {
      {"$FF", 255},
      {"0xff", 255},
      {"$F", 0},  // two characters are always decimal
      {"$5", 0},
      {"-12", -12},
      {"  +42abc", 42},
      {"0xffffffff", 4294967295LL},
      {"$FFFFFFFF", 4294967295LL},
      {"0x1ffffffff", 4294967295LL},  // only the low 32 bits
      {"0XFF", 0},                    // capital X is no prefix
      {"0x10", 16},
      {"$zz", 0},
      {"", 0},
      {"abc", 0},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"99999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
      {"12345678901", 12345678901LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(atoI(c.text), c.value) << c.text;
    EXPECT_EQ(atoI(AnsiString(c.text)), c.value) << c.text;
  }
  // The cast picks the pointer version, which has to read null as 0.
  EXPECT_EQ(atoI(static_cast<const char*>(nullptr)), 0);
}

// The same prefixes as in atoI work here, while a prefix without digits gives 0. Other text is
// read as a decimal number with fraction and exponent.
TEST(VformatNumbers, AtoN) {
  EXPECT_EQ(atoN("2.5"), 2.5L);
  EXPECT_EQ(atoN("$10"), 16.0L);
  EXPECT_EQ(atoN("0x10"), 16.0L);
  EXPECT_EQ(atoN("0x"), 0.0L);
  EXPECT_EQ(atoN(".5"), 0.5L);
  EXPECT_EQ(atoN(AnsiString()), 0.0L);
  EXPECT_EQ(atoN("-1.5e3"), -1500.0L);
}

// The longest start that forms a number is used: an exponent without digits is left off, so "1e"
// gives 1, and a comma ends the number. Unlike the C library's reader, this one takes neither
// "inf", "nan" nor hexadecimal text.
TEST(VformatNumbers, StrToLDouble) {
  struct Case {
    const char* text;
    long double value;
  } cases[] = {
      {"0", 0},       {".5", 0.5L},     {"5.", 5},        {" \t-2.25x", -2.25L}, {"1e3", 1000},
      {"1E+2", 100},  {"1e-2", 0.01L},  {"1e", 1},        {"2e+", 2},            {".", 0},
      {"-", 0},       {"", 0},          {"abc", 0},       {"inf", 0},            {"nan", 0},
      {"0x10", 0},    {"3,5", 3},       {"+7", 7},        {"1.5e3.2", 1500},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToLDouble(c.text), c.value) << c.text;
  // A number too large becomes infinity, and one too small becomes 0.
  EXPECT_TRUE(std::isinf(StrToLDouble("1e99999")));
  EXPECT_EQ(StrToLDouble("1e-99999"), 0);
}

// Results stop at the 32-bit limits, and the $ prefix is not known here.
TEST(VformatNumbers, StrToLong) {
  EXPECT_EQ(StrToLong(" -77z"), -77);
  EXPECT_EQ(StrToLong("$10"), 0);
  EXPECT_EQ(StrToLong("2147483647"), 2147483647);
  EXPECT_EQ(StrToLong("2147483648"), 2147483647);
  // The lowest int is written as a difference because its digits without the sign do not fit an
  // int.
  EXPECT_EQ(StrToLong("-2147483649"), -2147483647 - 1);
}

// The zero before the point is left out, and at most nine decimals are written, so 1e-10 becomes
// "0". Large values get no exponent, and neither minus zero nor NaN shows as such.
TEST(VformatNumbers, DoubleToStrAsIs) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-0.0, "0"},          {0.25, ".25"},          {12.0, "12"},
      {0.5, ".5"},        {-0.5, "-.5"},        {1.5, "1.5"},           {123456.789, "123456.789"},
      {1e-10, "0"},       {0.123456789, ".123456789"}, {0.1234567891, ".123456789"},
      {1e15, "1000000000000000"}, {-42, "-42"}, {std::nan(""), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleToStrAsIs(c.value, 0), c.text) << c.value;
  EXPECT_EQ(DoubleToStrAsIs(2.5), "2.5");
}

// Fractions are rounded to six significant digits, so -1234.5678 gives -1234.57. A whole number of
// nine digits is still written in full, and ten digits switch to the exponent form.
TEST(VformatNumbers, DoubleToStrDefault) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {123456789, "123456789"}, {0.5, "0.5"},   {-1234.5678, "-1234.57"}, {1, "1"},
      {0, "0"},                 {1.25, "1.25"}, {0.1234567, "0.123457"},
      // More integer digits than the precision, or below 0.00001: four
      // exponent digits.
      {1234567890, "1.23456789E0009"}, {1e20, "1E0020"}, {-1e20, "-1E0020"}, {0.000001, "1E-0006"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleToStr(c.value, "", false), c.text) << c.value;
}

TEST(VformatNumbers, DoubleToStrWithFormat) {
  EXPECT_EQ(DoubleToStr(3.14159, "%.2f", false), "3.14");
  // %6.1f pads 2.5 with three blanks to a width of six, and the doubled percent sign adds one
  // character and takes no argument.
  EXPECT_EQ(DoubleToStr(2.5, "%6.1f%%", false), "   2.5%");
  EXPECT_EQ(DoubleToStr(1500, "%.1e", false), "1.5e+03");
  // The format's own comma stays: our printf writes "." already.
  EXPECT_EQ(DoubleToStr(2.5, "%.1f, ok", false), "2.5, ok");
  // Formats that do not take exactly one double fall back to the default text
  // instead of reading arguments that are not there.
  for (const char* bad : {"%s", "%d", "%f %f", "no conversion", "%", "%*f", "%Lf", "%.9999f", "%n"})
    EXPECT_EQ(DoubleToStr(0.5, bad, false), "0.5") << bad;
}

// Trimming removes zeros after the decimal point, and the point too when nothing is left behind
// it, so 100.00 becomes 100 and not 1. The exponent and any text after the number stay.
TEST(VformatNumbers, DoubleToStrTrimKeepsSignificantZeros) {
  EXPECT_EQ(DoubleToStr(2.5, "%.3f", true), "2.5");
  EXPECT_EQ(DoubleToStr(100, "%.2f", true), "100");
  EXPECT_EQ(DoubleToStr(100, "", true), "100");
  EXPECT_EQ(DoubleToStr(0, "%.2f", true), "0");
  EXPECT_EQ(DoubleToStr(0.5, "%.2f", true), "0.5");
  EXPECT_EQ(DoubleToStr(1500, "%.3e", true), "1.5e+03");
  EXPECT_EQ(DoubleToStr(2.5, "%.3f kg", true), "2.5 kg");
  EXPECT_EQ(DoubleToStr(2.5, "%.3f", false), "2.500");
}

TEST(VformatNumbers, WrittenWithAPointWhateverTheSeparator) {
  const char saved = DecimalSeparator;
  DecimalSeparator = ',';
  // The texts are made while the separator is a comma and compared after it has been put back, so
  // the checks run with the usual setting.
  const AnsiString asIs = DoubleToStrAsIs(0.5, 0);
  const AnsiString general = DoubleToStr(-1234.5678, "", false);
  const AnsiString formatted = DoubleToStr(0.25, "%.2f", false);
  DecimalSeparator = saved;
  EXPECT_EQ(asIs, ".5");
  EXPECT_EQ(general, "-1234.57");
  EXPECT_EQ(formatted, "0.25");
}

// A text that is no known name is read as a number, and as 0 when that fails. Red is the lowest
// byte: clRed is 255, while 0xff0000 is blue. $FFFFFFFF fills all 32 bits and reads as -1 because
// the colour type is signed.
TEST(VformatColors, GetNamedColor) {
  struct Case {
    const char* name;
    TColor colour;
  } cases[] = {
      {"clRed", 255},
      {"clBlack", 0},
      {"clLime", 65280},
      {"clWhite", 16777215},
      {"clLtGray", 12632256},
      {"clDkGray", 8421504},
      {"clblack", 0},  // case counts; not a number either
      {"12", 12},
      {"$FF", 255},
      {"255", 255},
      {"0xff0000", 16711680},
      {"", 0},
      {"$FFFFFFFF", -1},
      {"1e30", 0},
      // System names stand for the classic scheme's fixed colours.
      {"clWindow", 16777215},
      {"clWindowText", 0},
      {"clBtnFace", 12632256},
      {"clBtnText", 0},
      {"clHighlight", 8388608},
      {"clHighlightText", 16777215},
      {"clGrayText", 8421504},
      {"clMenuText", 0},
      {"clBtnShadow", 8421504},
      {"clInactiveCaption", 8421504},
      {"clActiveBorder", 12632256},
      {"clInactiveBorder", 12632256},
      {"clAppWorkSpace", 8421504},
      {"clBackground", 8421376},
      {"clActiveCaption", 0},
      {"clWindowFrame", 8421504},
      {"clCaptionText", 12632256},
      {"clMenu", 8421504},
      // The old misspelling keeps the colour it always had.
      {"clHightlightText", 255},
  };
  for (const Case& c : cases) EXPECT_EQ(GetNamedColor(c.name), c.colour) << c.name;
}

TEST(VformatColors, GetNameOfColor) {
  EXPECT_EQ(GetNameOfColor(65280), "clLime");
  EXPECT_EQ(GetNameOfColor(12345), "12345");
  // Two names share this value, clLtGray and clSilver, and the way back gives the basic one. The
  // next line shows the same for clDkGray and clGray.
  EXPECT_EQ(GetNameOfColor(12632256), "clSilver");
  EXPECT_EQ(GetNameOfColor(8421504), "clGray");
  // A value without a name is written as an unsigned decimal, so this one does not appear as -1.
  EXPECT_EQ(GetNameOfColor(0xFFFFFFFFu), "4294967295");
  // Every basic name reads back as its colour.
  for (const char* n : {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray",
                        "clSilver", "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite"})
    EXPECT_EQ(GetNameOfColor(unsigned(GetNamedColor(n))), n);
}

}  // namespace
