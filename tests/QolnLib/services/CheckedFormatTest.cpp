/*
 * Checks a formatter that accepts caller-supplied printf formats only after examining them.
 * CountFormatConversions takes a format and a set of allowed conversion classes and returns the
 * number of conversions, or -1 when the format is refused; FormatChecked then fills the format
 * from a list of typed values and returns nothing when format and values do not fit. The first
 * tests cover the counting, the later ones the filling.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "QolnLib/services/CheckedFormat.h"

namespace {

constexpr unsigned kIntegers = fcInteger | fcChar;

TEST(CheckedFormat, CountsIntegerConversions) {
  // 0 and -1 must be kept apart: 0 is an acceptable format that takes no value, -1 a refused one.
  EXPECT_EQ(CountFormatConversions("", kIntegers), 0);
  EXPECT_EQ(CountFormatConversions("plain %% text", kIntegers), 0);
  EXPECT_EQ(CountFormatConversions("%d", kIntegers), 1);
  EXPECT_EQ(CountFormatConversions("%-+ #08.3lld|%hhx|%X|%o|%u|%i|%c", kIntegers), 7);
  EXPECT_EQ(CountFormatConversions("%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d", kIntegers), 6);
  EXPECT_EQ(CountFormatConversions("%c", fcInteger), -1);
  EXPECT_EQ(CountFormatConversions("%d", fcInteger), 1);
  // One bad conversion refuses the whole format, as in "abc%". Widths or precisions taken from an
  // argument, numbered arguments, doubtful length prefixes and sizes of 2000 are all refused.
  for (const char* bad : {"%", "abc%", "%s", "%f", "%p", "%n", "%*d", "%.*d", "%1$d", "%Lf", "%zd", "%jd", "%2000d",
                          "%.2000d", "%llld", "%hld"})
    EXPECT_EQ(CountFormatConversions(bad, kIntegers), -1) << bad;
}

// Each class accepts its own conversions and refuses the others' and every
// unsafe form, whatever classes are combined with it.
TEST(CheckedFormat, ClassesAcceptOnlyTheirConversions) {
  struct Case {
    const char* format;
    unsigned classes;
    int count;
  } cases[] = {
      {"%f", fcFloating, 1},          {"%-+ #012.3e", fcFloating, 1}, {"%G%%", fcFloating, 1},
      {"%a", fcFloating, 1},          {"%lf", fcFloating, -1},        {"%Lf", fcFloating, -1},
      {"%d", fcFloating, -1},         {"%s", fcFloating, -1},         {"%f %f", fcFloating, 2},
      {"%1024.1024f", fcFloating, 1}, {"%.1025f", fcFloating, -1},    {"%s", fcText, 1},
      {"[%-10.3s]", fcText, 1},       {"%05s", fcText, -1},           {"%+s", fcText, -1},
      {"%ls", fcText, -1},            {"%c", fcText, -1},             {"%-3c", fcChar, 1},
      {"%.2c", fcChar, -1},           {"%s %d %f", fcText | fcInteger | fcFloating, 3},
      {"%n", 0xFFu, -1},              {"%p", 0xFFu, -1},              {"%*s", fcText, -1},
  };
  // Width and precision may reach 1024, and 1025 is refused. With 0xFF as the classes, "%n" and
  // "%p" still give -1.
  for (const Case& c : cases) EXPECT_EQ(CountFormatConversions(c.format, c.classes), c.count) << c.format;
  EXPECT_TRUE(IsOneConversionFormat("%.2f kg", fcFloating));
  // A format without a conversion is fine for the counter but fails here, because the value would
  // not appear in the result.
  EXPECT_FALSE(IsOneConversionFormat("kg", fcFloating));
}

TEST(CheckedFormat, FillsIntegersInOrder) {
  // The precision of 2 pads with zeros, so 8 becomes "08".
  EXPECT_EQ(FormatChecked("%2.2d.%2.2d.%4.4d", kIntegers, {8, 9, 2001}), "08.09.2001");
  EXPECT_EQ(FormatChecked("%x-%X-%o-%u", kIntegers, {255, 255, 8, 7}), "ff-FF-10-7");
  EXPECT_EQ(FormatChecked("%d%%", kIntegers, {-5}), "-5%");
  EXPECT_EQ(FormatChecked("%lld", kIntegers, {int64_t(1) << 40}), "1099511627776");
  // The length prefix does not narrow the value. Plain printf would keep only the low 8 bits of
  // 2^40 for "%hhd", which are 0.
  EXPECT_EQ(FormatChecked("%hhd", kIntegers, {int64_t(1) << 40}), "1099511627776");
  EXPECT_EQ(FormatChecked("[%5d][%-5d]", kIntegers, {42, 42}), "[   42][42   ]");
  // Spare values are ignored, but a missing one, as in the next line, makes the call fail.
  EXPECT_EQ(FormatChecked("no numbers", kIntegers, {1, 2}), "no numbers");
  EXPECT_EQ(FormatChecked("%d %d", kIntegers, {1}), std::nullopt);
  EXPECT_EQ(FormatChecked("%s", kIntegers, {1}), std::nullopt);
  EXPECT_EQ(FormatChecked("%1024d", kIntegers, {1})->size(), 1024u);
  // The zero character is part of the result, so the expected string needs an explicit length of
  // 3; built from the literal alone it would end after "a".
  EXPECT_EQ(FormatChecked("a%cb", kIntegers, {0}), std::string("a\0b", 3));
}

TEST(CheckedFormat, ValuesMeetTheirConversions) {
  EXPECT_EQ(FormatChecked("%.2f", fcFloating, {3.14159}), "3.14");
  // An integer is accepted by a floating conversion and widened.
  EXPECT_EQ(FormatChecked("%.1f", fcFloating, {7}), "7.0");
  EXPECT_EQ(FormatChecked("%g", fcFloating, {0.5L}), "0.5");
  // A floating value to an integer conversion is cut toward zero and held.
  EXPECT_EQ(FormatChecked("%d", fcInteger, {-2.7}), "-2");
  // Out-of-range values stop at the largest 64-bit integer, and the next line shows NaN becoming
  // 0. A plain cast would be undefined for both.
  EXPECT_EQ(FormatChecked("%d", fcInteger, {1e300}), "9223372036854775807");
  EXPECT_EQ(FormatChecked("%d", fcInteger, {std::nan("")}), "0");
  EXPECT_EQ(FormatChecked("<%s>", fcText, {"abc"}), "<abc>");
  EXPECT_EQ(FormatChecked("<%5s|%-5s|%.2s>", fcText, {"ab", "cd", "efgh"}), "<   ab|cd   |ef>");
  EXPECT_EQ(FormatChecked("%s", fcText, {std::string_view("a\0b", 3)}), std::string("a\0b", 3));
  // A text never reaches a number's conversion, nor a number a text's.
  EXPECT_EQ(FormatChecked("%f", fcFloating, {"1.5"}), std::nullopt);
  EXPECT_EQ(FormatChecked("%d", fcInteger, {"1"}), std::nullopt);
  EXPECT_EQ(FormatChecked("%s", fcText, {1.5}), std::nullopt);
  EXPECT_EQ(FormatChecked("%s", fcText, {}), std::nullopt);
}

TEST(CheckedFormat, PointWhateverTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the storage behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // Not every machine has a comma locale; the check is only meaningful where one exists.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  const auto text = FormatChecked("%.1f", fcFloating, {2.5});
  // The locale belongs to the whole process, so it is restored before the check.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "2.5") << comma;
}

}  // namespace
