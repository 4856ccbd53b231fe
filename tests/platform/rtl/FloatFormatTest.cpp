/*
 * Checks number formatting and reading against tables of exact strings. FloatToStrF takes a
 * format, a precision and a digit count; FormatFloat takes a pattern of placeholders; StrToFloat
 * and its variants go back from text to a number. Both directions use the global DecimalSeparator,
 * so a test that changes it must put it back before the others run.
 */
#include "platform/rtl/FloatFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FloatFormat, GeneralFormat) {
  struct Case {
    double value;
    int precision, digits;
    const char* text;
  };
  // The precision counts significant digits, and trailing zeros are dropped. The digit count
  // matters just in the exponent form, as the least number of exponent digits: 2 gives "E-06", 0
  // gives "E6", and 7 still gives four, "E-0006".
  const Case cases[] = {
      {123456789, 9, 4, "123456789"},
      {0.5, 6, 7, "0.5"},
      {-1234.5678, 6, 7, "-1234.57"},
      {1, 9, 4, "1"},
      {0, 9, 4, "0"},
      {-0.0, 9, 4, "0"},
      {1234567890, 9, 4, "1.23456789E0009"},  // more integer digits than the precision
      {0.00001, 6, 7, "0.00001"},
      {0.000001, 6, 7, "1E-0006"},            // below 0.00001
      {-0.0000012345, 6, 2, "-1.2345E-06"},
      {1.0 / 3, 6, 7, "0.333333"},
      {2.0 / 3, 9, 4, "0.666666667"},
      {999999.5, 6, 0, "1E6"},                // rounding adds a digit
      {0.1, 15, 0, "0.1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, ffGeneral, c.precision, c.digits), c.text) << c.value;
  // FloatToStr works with 15 significant digits: 1e20 has 21 integer digits and so takes an
  // exponent, here without padding.
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(-2.5), "-2.5");
  EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
}

TEST(FloatFormat, FixedNumberAndExponentFormats) {
  EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 2), "2.50");
  EXPECT_EQ(FloatToStrF(0.125, ffFixed, 15, 2), "0.13");  // halves round away from zero
  EXPECT_EQ(FloatToStrF(-0.125, ffFixed, 15, 2), "-0.13");
  // The sign goes when the rounded digits are all zero.
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
  // Rounding to 4 significant digits comes first and gives 1235; the two decimals are then filled
  // with zeros.
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 4, 2), "1235.00");  // precision limits the digits
  EXPECT_EQ(FloatToStrF(7, ffFixed, 15, 0), "7");
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2), "1,234,567.89");
  // Grouping follows rounding: 999.5 becomes 1000 and only then needs a comma.
  EXPECT_EQ(FloatToStrF(-999.5, ffNumber, 15, 0), "-1,000");
  // Precision 4 means one digit before the point and three after; the 2 is the least number of
  // exponent digits.
  EXPECT_EQ(FloatToStrF(1.5, ffExponent, 4, 2), "1.500E+00");
  EXPECT_EQ(FloatToStrF(-0.00025, ffExponent, 2, 0), "-2.5E-4");
}

TEST(FloatFormat, NotANumberAndInfinity) {
  EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatFormat, AsIsPattern) {
  // A '#' prints no padding zero, so 0.25 loses its leading "0" and 12.0 its point. The nine
  // places after the point set the rounding.
  const char* pattern = "##########.#########";
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.25, ".25"},
      {12.0, "12"},
      {0.5, ".5"},
      {-0.5, "-.5"},
      {1.0 / 3, ".333333333"},
      {2.0 / 3, ".666666667"},
      {123.4567891234, "123.456789123"},
      {0.0000000005, ".000000001"},
      {1e-12, "0"},  // rounds to nothing: still a number
      {0, "0"},
      {1234567890123.5, "1234567890123.5"},  // more digits than placeholders
      {0.006944444, ".006944444"},
      {-42, "-42"},
      {123456789012.35, "123456789012.35"},  // no binary noise beyond the double's own digits
      {0.1 + 0.2, ".3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(pattern, c.value), c.text) << c.value;
}

TEST(FloatFormat, OtherPatterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  // Semicolons part the sections for positive, negative and zero values. A negative section writes
  // its own sign, so -5 under "(#)" gives "(5)" with no minus. Quoted text is copied as it stands,
  // and an empty pattern falls back to the general form.
  const Case cases[] = {
      {"0.00", 3.14159, "3.14"},
      {"#,##0.00", 1234567.5, "1,234,567.50"},
      {"#,##0", 999, "999"},
      {"0.###", 2.5, "2.5"},
      {"000", 7, "007"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"#;(#);'zero'", -5, "(5)"},
      {"#;(#);'zero'", 0, "zero"},
      {"#;(#)", 5, "5"},
      {"0.0", -0.04, "0.0"},
      {"'$'0.00", 5, "$5.00"},
      {"0 'kg'", 12.4, "12 kg"},
      {"", 1.5, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

TEST(FloatFormat, SeparatorsFollowTheGlobals) {
  // The separator is shared by the whole process. EXPECT, unlike ASSERT, goes on after a mismatch,
  // so the restoring line is still reached.
  const char savedDecimal = DecimalSeparator;
  DecimalSeparator = ',';
  EXPECT_EQ(FormatFloat("##########.#########", 1.5), "1,5");
  EXPECT_EQ(FloatToStr(0.5), "0,5");
  EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
  DecimalSeparator = savedDecimal;
  EXPECT_EQ(FloatToStr(0.5), "0.5");
}

TEST(FloatFormat, Reading) {
  EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(StrToFloat(" -1e3 "), -1000);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("+7"), 7);
  // "1,5" is bad only while the separator is a point. The C library's strtod would take "inf",
  // "nan" and "0x10", and would read "1.5x" as 1.5.
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1.5x", "--1", "+-1", "0x10"}) {
    // The thrown type is part of the check: an exception of another type fails here.
    EXPECT_THROW(StrToFloat(bad), const char*) << bad;
    EXPECT_EQ(StrToFloatDef(bad, 7.5), 7.5) << bad;
  }
  double v = 0;
  EXPECT_TRUE(TryStrToFloat("1E-3", v));
  EXPECT_DOUBLE_EQ(v, 0.001);
}
