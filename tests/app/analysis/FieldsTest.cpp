#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vFields.h"
#include "app/statistics/AddressText.h"
#include "platform/rtl/DateTime.h"

namespace {

double At(int y, int mo, int d, int h, int mi, int s) {
  return double(EncodeDate(uint16_t(y), uint16_t(mo), uint16_t(d))) +
         double(EncodeTime(uint16_t(h), uint16_t(mi), uint16_t(s), 0));
}

TEST(ApacheTime, ZoneHoursAndMinutesBothCount) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"[10/Oct/2000:13:55:36 -0700]", At(2000, 10, 10, 20, 55, 36)},
      {"[10/Oct/2000:13:55:36 +0000]", At(2000, 10, 10, 13, 55, 36)},
      {"[10/Oct/2000:13:55:36 +0530]", At(2000, 10, 10, 8, 25, 36)},
      {"[10/Oct/2000:13:55:36 -0030]", At(2000, 10, 10, 14, 25, 36)},
      {"[01/Jan/2001:01:00:00 +0200]", At(2000, 12, 31, 23, 0, 0)},
      {"[31/Dec/2026:23:30:00 -0100]", At(2027, 1, 1, 0, 30, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* cursor = c.text;
    EXPECT_NEAR(ParseApacheTime(cursor), c.expected, 1e-9);
    EXPECT_EQ(cursor, c.text + std::strlen(c.text));  // past the closing bracket
  }
}

TEST(ApacheTime, InvalidTermsGiveNoTimeAndStayAfterTheBracket) {
  const char* cases[] = {"[31/Feb/2009:10:00:00 +0000]", "[10/oct/2000:13:55:36 -0700]", "[10/Xyz/2000:13:55:36 +0000]",
                         "[10/Oct/2000:25:00:00 +0000]", "[10/Oct/2000:13:61:00 +0000]", "[", "[1", "[10/Oc",
                         "[10/Oct/2000:13:55", "[-5/Oct/2000:13:55:36 +0000]"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const char* cursor = text;
    EXPECT_EQ(ParseApacheTime(cursor), 0);
    EXPECT_EQ(cursor, text + 1);
  }
}

TEST(ApacheTime, OtherSpellingsAndChangingDatesReadExactlyAsTheUsualForm) {
  // The usual form is read at fixed places and its date kept from the line
  // before; other spellings go the general way: both give the very same value.
  struct Case {
    const char* text;
    const char* same;
  };
  const Case cases[] = {
      {"[01/Oct/2000:13:55:36 +0000]", "[1/Oct/2000:13:55:36 +0000]"},
      {"[01/Oct/2000:13:55:36 +0000]", "[01/Oct/2000:13:55:36]"},
      {"[01/Oct/2000:13:55:36 +0530]", "[01/Oct/2000:13:55:36 +530]"},
      {"[02/Oct/2000:00:00:00 -0700]", "[02/Oct/2000:00:00:00 -700 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* a = c.text;
    const char* b = c.same;
    const double usual = ParseApacheTime(a);
    EXPECT_GT(usual, 0);
    EXPECT_EQ(usual, ParseApacheTime(b));
  }
  // A date met again after another, and an invalid time on a known date;
  // dates going back and forth among three, and a date that is none met
  // again after a valid one.
  const char* sequence[] = {"[10/Oct/2000:13:55:36 +0000]", "[11/Oct/2000:13:55:36 +0000]",
                            "[10/Oct/2000:13:55:37 +0000]", "[10/Oct/2000:24:00:00 +0000]",
                            "[12/Oct/2000:00:00:01 +0000]", "[11/Oct/2000:00:00:02 +0000]",
                            "[12/Oct/2000:00:00:03 +0000]", "[10/Oct/2000:00:00:04 +0000]",
                            "[31/Feb/2009:10:00:00 +0000]", "[10/Oct/2000:00:00:05 +0000]",
                            "[31/Feb/2009:10:00:00 +0000]"};
  const double expected[] = {At(2000, 10, 10, 13, 55, 36),
                             At(2000, 10, 11, 13, 55, 36),
                             At(2000, 10, 10, 13, 55, 37),
                             0,
                             At(2000, 10, 12, 0, 0, 1),
                             At(2000, 10, 11, 0, 0, 2),
                             At(2000, 10, 12, 0, 0, 3),
                             At(2000, 10, 10, 0, 0, 4),
                             0,
                             At(2000, 10, 10, 0, 0, 5),
                             0};
  for (size_t i = 0; i < std::size(sequence); ++i) {
    const char* cursor = sequence[i];
    EXPECT_NEAR(ParseApacheTime(cursor), expected[i], 1e-9) << sequence[i];
  }
}

// A time text read inside a line of known end must read as the general
// reading reads it alone: the same value, the cursor left at the same place.
void ExpectReadsInALineAsAlone(std::string_view text) {
  SCOPED_TRACE(std::string(text));
  const std::string copy(text);
  const char* plain = copy.c_str();
  const double expected = ParseApacheTime(plain);
  const char* inLine = copy.c_str();
  EXPECT_EQ(ParseApacheTime(inLine, copy.c_str() + copy.size()), expected);
  EXPECT_EQ(inLine, plain);
}

TEST(ApacheTime, InALineOfKnownEndReadsAsWithout) {
  // Inside a line whose end is known the usual shape is tested many bytes at
  // a time: every byte that breaks it must still send the text the general way.
  const char* cases[] = {"[10/Oct/2000:13:55:36 -0700] x", "[10/Oct/2000:13:55:36 +0530]", "[1/Oct/2000:13:55:36 +0000] ab",
                         "[10/Oct/2000:13:55:36] \"GET /", "[10/Oct/2000:13:55:36 +530] \"GET", "[10-Oct/2000:13:55:36 +0000]",
                         "[10/Oct-2000:13:55:36 +0000]", "[10/Oct/2000-13:55:36 +0000]", "[10/Oct/2000:13-55:36 +0000]",
                         "[10/Oct/2000:13:55-36 +0000]", "[10/Oct/2000:13:55:36-+0000]", "[10/Oct/2000:13:55:36 *0000]",
                         "[10/Oct/2000:13:55:36 +0000)", "[1a/Oct/2000:13:55:36 +0000]", "[10/Oct/2a00:13:55:36 +0000]",
                         "[10/Oct/2000:1a:55:36 +0000]", "[10/Oct/2000:13:5a:36 +0000]", "[10/Oct/2000:13:55:3a +0000]",
                         "[10/Oct/2000:13:55:36 +00a0]", "[10/Oct/2000:13:55:36 +000/]", "[10/Oct/2000:13:55:36 -000:]",
                         "[10/Xyz/2000:13:55:36 +0000]", "[31/Feb/2009:10:00:00 +0000]", "[10/Oct/2000:24:00:00 +0000]",
                         "[10/Oct/2000:13:55:36 +0000", "[10/Oct/2000:13:55", "[", "10/Oct/2000:13:55:36 +0000] no bracket"};
  for (const char* text : cases) ExpectReadsInALineAsAlone(text);
  // A zero inside the month, where only the general reading may look.
  const char withZero[] = "[10/O\0t/2000:13:55:36 +0000] tail";
  const char* plain = withZero;
  const char* inLine = withZero;
  const double expected = ParseApacheTime(plain);
  EXPECT_EQ(ParseApacheTime(inLine, withZero + sizeof withZero - 1), expected);
  EXPECT_EQ(inLine, plain);
}

TEST(ApacheTime, ATimeWrittenAsTheLineBeforesReadsAsItsOwn) {
  // A line writing the time text of the line before takes its value again:
  // a text that differs in any one byte, and an invalid text read twice,
  // must each read as they do alone.
  const std::string usual = "[10/Oct/2000:13:55:36 -0700] x";
  const auto expectAsAlone = ExpectReadsInALineAsAlone;
  for (size_t at = 1; at <= 27; ++at)
    for (char other : {'1', '9', ' ', '/'}) {
      std::string changed = usual;
      if (changed[at] == other) continue;
      changed[at] = other;
      expectAsAlone(usual);
      expectAsAlone(changed);
      expectAsAlone(changed);
    }
  for (const char* invalid : {"[31/Feb/2009:10:00:00 +0000] x", "[10/Oct/2000:24:00:00 +0000] x"}) {
    expectAsAlone(usual);
    expectAsAlone(invalid);
    expectAsAlone(invalid);
  }
}

TEST(ApacheTime, AnotherTimeOfTheLineBeforesDayReadsAsItsOwn) {
  // Lines of one day and zone mostly differ in the time of day alone; each
  // such text, valid or a near miss, must read as it does alone, exactly.
  const std::string before = "[10/Oct/2000:13:55:36 -0700] x";
  const char* times[] = {"13:55:37", "00:00:00", "23:59:59", "09:05:01", "24:00:00", "13:60:00", "13:55:60",
                         "13:55:6a", "1a:55:36", "13-55:36", "13:55-36", "13:5:361", " 3:55:36", "13:55:3 ",
                         "13:55:3/", "99:99:99", "13::5:36"};
  for (const char* time : times) {
    std::string text = before;
    text.replace(13, 8, time);
    for (const std::string& line : {before, text, text}) ExpectReadsInALineAsAlone(line);
  }
  // The same day in another zone, and another day at the same time.
  for (const char* other : {"[10/Oct/2000:13:55:37 -0600] x", "[10/Oct/2000:13:55:37 +0700] x",
                            "[11/Oct/2000:13:55:37 -0700] x", "[10/Nov/2000:13:55:37 -0700] x"}) {
    for (const char* line : {before.c_str(), other}) ExpectReadsInALineAsAlone(line);
  }
  const char* first = "[10/Oct/2000:13:55:36 -0700] x";
  const char* next = "[10/Oct/2000:23:59:59 -0700] x";
  const char* cursor = first;
  EXPECT_NEAR(ParseApacheTime(cursor, first + std::strlen(first)), At(2000, 10, 10, 20, 55, 36), 1e-9);
  cursor = next;
  EXPECT_NEAR(ParseApacheTime(cursor, next + std::strlen(next)), At(2000, 10, 11, 6, 59, 59), 1e-9);
}

TEST(ApacheTime, MonthNames) {
  EXPECT_EQ(MonthIndex("Jan"), 0);
  EXPECT_EQ(MonthIndex("Dec"), 11);
  EXPECT_EQ(MonthIndex("oct"), 0);
  EXPECT_EQ(MonthIndex(""), 0);
  EXPECT_EQ(MonthIndexOrInvalid("oct"), -1);
  EXPECT_EQ(MonthIndexOrInvalid("Ja"), -1);
  EXPECT_EQ(MonthIndexOrInvalid("Sep"), 8);
}

TEST(W3CDateTime, ValidFieldsAddUpAndInvalidOnesStay) {
  const char* text = "2009-01-31 23:59:59 rest";
  const char* c = text;
  double acc = 0;
  ASSERT_TRUE(ParseW3CDate(c, acc));
  EXPECT_EQ(c, text + 10);
  SkipSpaces(c);
  ASSERT_TRUE(ParseW3CTime(c, acc));
  EXPECT_EQ(c, text + 19);
  EXPECT_NEAR(acc, At(2009, 1, 31, 23, 59, 59), 1e-9);

  for (const char* bad : {"2009-02-30", "2009-13-01", "0000-01-01", "2009-01", "-", "", "20090131"}) {
    SCOPED_TRACE(bad);
    const char* b = bad;
    double a = 5;
    EXPECT_FALSE(ParseW3CDate(b, a));
    EXPECT_EQ(b, bad);
    EXPECT_EQ(a, 5);
  }
  for (const char* bad : {"24:00:00", "12:60:00", "12:00", "x", ""}) {
    SCOPED_TRACE(bad);
    const char* b = bad;
    double a = 0;
    EXPECT_FALSE(ParseW3CTime(b, a));
    EXPECT_EQ(b, bad);
  }
  // Fractions of a second are passed over, not counted.
  const char* frac = "10:00:00.250 next";
  double a = 0;
  ASSERT_TRUE(ParseW3CTime(frac, a));
  EXPECT_STREQ(frac, " next");
  EXPECT_NEAR(a, 10.0 / 24, 1e-12);
}

TEST(W3CDateTime, InALineOfKnownEndReadsAsWithout) {
  // Dates are taken again from the line before when the same text, times
  // tested as one word: every text must read as the general reading does, in
  // any order, a date after its own invalid neighbours too.
  const char* dates[] = {"2009-01-31 x", "2009-01-31 y", "2009-02-30 x", "2009-01-31", "2009-1-31 abc",
                         "2009-01-3a x", "2009-01-31x", "2009-13-01 x", "0000-01-01 x", "2009-01-31 x",
                         "2009-01-3",    "20090131 abc", "2010-01-31 x", "2009-01-31 z", "-"};
  // Each text read both ways from the same start value.
  auto bothWays = [](const char* text, bool (*general)(const char*&, double&),
                     bool (*inLine)(const char*&, double&, const char*)) {
    SCOPED_TRACE(text);
    const char* a = text;
    const char* b = text;
    double valueA = 0.25, valueB = 0.25;
    EXPECT_EQ(inLine(b, valueB, text + std::strlen(text)), general(a, valueA));
    EXPECT_EQ(valueB, valueA);
    EXPECT_EQ(b, a);
  };
  for (const char* text : dates) bothWays(text, ParseW3CDate, ParseW3CDate);
  const char* times[] = {"23:59:59 x", "00:00:00", "10:00:00.250 next", "10:00:00. x", "24:00:00 x", "12:60:00 x",
                         "12:00:60 x", "1:00:00 abc", "12:0:00 abc", "12-00:00 x", "12:00-00 x", "12:00:0x x",
                         "1/:00:00 x", "12:;0:00 x", "12:00", ";2:00:00 x", "12:00:00x",
                         // The time of the line before taken again, with and without fractions.
                         "10:00:00 x", "10:00:00 y", "10:00:00.75 x", "10:00:00.", "10:00:00", "10:00:01 x",
                         "24:00:00 x", "24:00:00 x", "10:00:01.5"};
  for (const char* text : times) bothWays(text, ParseW3CTime, ParseW3CTime);
}

TEST(IPv4, OnlyCompleteAddressesOfFourBytes) {
  struct Case {
    const char* text;
    bool ok;
    uint8_t bytes[4];
    const char* rest;
  };
  const Case cases[] = {
      {"127.0.0.1 x", true, {127, 0, 0, 1}, " x"},
      {"255.255.255.255", true, {255, 255, 255, 255}, ""},
      {"10.1.2.3\"", true, {10, 1, 2, 3}, "\""},
      {"300.1.1.1 x", false, {9, 9, 9, 9}, nullptr},
      {"1.2.3 x", false, {9, 9, 9, 9}, nullptr},
      {"1.2.3.4.5 x", false, {9, 9, 9, 9}, nullptr},
      {"1.2.3.4x", false, {9, 9, 9, 9}, nullptr},
      {"0001.2.3.4", false, {9, 9, 9, 9}, nullptr},
      {"001.02.3.255 x", true, {1, 2, 3, 255}, " x"},
      {"12.34.56.78", true, {12, 34, 56, 78}, ""},
      {"1.2.3.256", false, {9, 9, 9, 9}, nullptr},
      {"1..2.3", false, {9, 9, 9, 9}, nullptr},
      {"1.2.3.", false, {9, 9, 9, 9}, nullptr},
      {"- x", false, {9, 9, 9, 9}, nullptr},
      {"2001:db8::1", false, {9, 9, 9, 9}, nullptr},
      {"", false, {9, 9, 9, 9}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* cursor = c.text;
    uint8_t dest[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseIPv4(cursor, dest), c.ok);
    EXPECT_EQ(std::memcmp(dest, c.bytes, 4), 0);
    EXPECT_STREQ(cursor, c.ok ? c.rest : c.text);
  }
}

TEST(Method, ByFirstLetterAndTheWholeNameIsConsumed) {
  struct Case {
    const char* text;
    int method;
    const char* rest;
  };
  const Case cases[] = {
      {"\"GET /a", 1, " /a"},      {"HEAD /a", 0, " /a"},     {"POST /a", -1, " /a"},
      {"PUT /a", -1, " /a"},       {"PATCH /a", -1, " /a"},   {"OPTIONS * x", 2, " * x"},
      {"DELETE /a", 2, " /a"},     {"- /a", 2, "- /a"},       {"\"-\" 408", 2, "-\" 408"},
      {"", 2, ""},                 {"\"", 2, ""},             {"\"G", 1, ""},
      {"GETS /a", 1, " /a"},       {"GET\" x", 1, "\" x"},    {"\"GE", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* cursor = c.text;
    EXPECT_EQ(ParseMethod(cursor), c.method);
    EXPECT_STREQ(cursor, c.rest);
  }
}

TEST(TextFields, CutAtTheLimitAndHashed) {
  vOptStr field;
  PrepareTextField(field);
  const std::string longText(3000, 'a');
  const std::string line = longText + " next";
  const char* cursor = line.c_str();
  ReadTextField(field, cursor, true, false);
  EXPECT_EQ(field.length, kMaxFieldText);
  EXPECT_EQ(cursor, line.c_str() + longText.size());  // the rest of the field is no part of the next
  EXPECT_EQ(field.hash, int16_t(StatTextHash(field.View())));

  const char* quoted = "with blanks\" tail";
  ReadTextField(field, quoted, false, false);
  EXPECT_EQ(field.View(), "with blanks");
  EXPECT_STREQ(quoted, "\" tail");

  const int16_t kept = field.hash;
  const char* empty = " x";
  ReadTextField(field, empty, true, true);
  EXPECT_EQ(field.length, 0);
  EXPECT_EQ(field.hash, kept);  // no hash asked: the old one stays
  ReadTextField(field, empty, true, false);
  EXPECT_EQ(field.hash, 0);
}

TEST(ParseFields, AFieldLongerThanItsRoomLeavesTheFieldsAfterItInStep) {
  // A long query, referrer or agent keeps its first characters and the line's
  // other fields read as they are written, whichever way the field is read.
  const std::string tail = "a" + std::string(2999, 'x');
  const struct Case {
    const char* name;
    vFields code;
    bool escaped;
    std::string written;
  } cases[] = {
      {"a token", kFieldUriStem, false, tail},
      {"a quoted text", kFieldReferrer, false, "\"" + tail + "\""},
      {"a quoted text with escapes", kFieldReferrer, true, "\"\\\"" + tail + "\\\"\""},
      {"a token with pluses", kFieldUserAgent, false, "+" + tail},
      {"a field passed over", kFieldSkip, false, tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
    record.quotesEscaped = c.escaped;
    record.layout.Add(c.code);
    record.layout.Add(kFieldStatus);
    record.layout.Add(kFieldBytesSent);
    ParseFields(record, (c.written + " 200 512").c_str());
    EXPECT_EQ(record.status, 200);
    EXPECT_EQ(record.bytesSent, 512);
    const vOptStr* field = c.code == kFieldUriStem     ? &record.uri
                           : c.code == kFieldReferrer  ? &record.referrer
                           : c.code == kFieldUserAgent ? &record.userAgent
                                                       : nullptr;
    if (field) {
      EXPECT_EQ(field->length, kMaxFieldText);
    }
  }
}

TEST(TextFields, SpacesAndNumbers) {
  const char* text = "a   b";
  const char* c = text + 1;
  SkipSpaces(c);
  EXPECT_STREQ(c, "b");
  const char* trailing = "a   ";
  c = trailing + 1;
  SkipSpaces(c);
  EXPECT_EQ(c, trailing + 1);

  EXPECT_EQ(LeadingInteger("200"), 200);
  EXPECT_EQ(LeadingInteger("  -12abc"), -12);
  EXPECT_EQ(LeadingInteger("-"), 0);
  EXPECT_EQ(LeadingInteger(""), 0);
  EXPECT_EQ(LeadingInteger("5000000000"), 5000000000);
  EXPECT_EQ(LeadingInteger("99999999999999999999999"), INT64_MAX);
  EXPECT_EQ(LeadingInteger("-99999999999999999999999"), INT64_MIN);
  EXPECT_EQ(LeadingInteger("18446744073709551620"), INT64_MAX);  // past 2^64, a wrapped sum would read 4
  // Plain digits up to the widest that cannot overflow, and just beyond.
  EXPECT_EQ(LeadingInteger("12abc"), 12);
  EXPECT_EQ(LeadingInteger("999999999999999999"), 999999999999999999);
  EXPECT_EQ(LeadingInteger("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(LeadingInteger("9223372036854775808"), INT64_MAX);
  EXPECT_EQ(LeadingInteger("0000000000000000000000042"), 42);
}

TEST(TextFields, LowerCopyKeepsLengthHashAndUtf8Bytes) {
  vOptStr src, dst;
  PrepareTextField(src);
  PrepareTextField(dst);
  const char* text = "/Папка/Index.HTML";
  ReadTextField(src, text, true, false);
  LowerCopy(dst, src);
  EXPECT_EQ(dst.View(), "/Папка/index.html");
  EXPECT_EQ(dst.length, src.length);
  EXPECT_EQ(dst.hash, src.hash);
}

TEST(ParseFields, HostileLinesStayInsideTheLine) {
  // Every layout code over awkward lines: nothing may read past the line (the
  // sanitizer watches) and every number stays in range.
  vFieldProvider record;
  for (vFields code = 0; code <= 21; ++code) record.layout.Add(code);
  const std::string lines[] = {
      "", " ", "\"", "[", "[]", "[10/Oct/2000:13:55:36", "\"G", "\"GET", "\"P", "1.2.3.", "999999999999999999999 x",
      "2009-01-31", "2009-01-31 23:59", std::string(9000, '"'), std::string(9000, '['), std::string(5000, 'x'),
      "\"\"\"\" \" \" [ [ ] ] - - -",
  };
  for (const std::string& l : lines) {
    std::string copy = l;  // an exact-size heap copy so any overread is caught
    ParseFields(record, copy.c_str());
    EXPECT_LE(record.uri.length, kMaxFieldText);
    EXPECT_GE(record.uri.length, 0);
  }
}

TEST(TextFields, StripHashEqualsTheStatisticsHash) {
  std::string text;
  uint32_t seed = 12345;
  for (size_t n = 0; n < 300; ++n) {
    seed = seed * 1103515245u + 12345u;
    text.push_back(char(seed >> 16));
    EXPECT_EQ(int16_t(TextHash16(text.data(), text.size())), int16_t(StatTextHash(text))) << n;
  }
}

TEST(ParseFields, TextsReadInALineHashAsTheStatisticsHash) {
  // The hash of a field read in a line may take in the line's bytes before
  // the field and mask them off: texts of every length, at every place in
  // the line and with bytes of every value, hash as the statistics do.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  for (vFields code : kApacheCombinedFields) record.layout.Add(code);
  record.quotesEscaped = true;
  uint32_t seed = 777;
  auto text = [&seed](int length) {
    std::string t;
    while (int(t.size()) < length) {
      seed = seed * 1103515245u + 12345u;
      const char c = char(seed >> 16);
      if (c != ' ' && c != '"' && c != '\\' && c != 0) t.push_back(c);
    }
    return t;
  };
  for (int user = 1; user <= 17; ++user)
    for (int length = 1; length <= 70; ++length) {
      const std::string uri = text(length), referrer = text(length + 3), agent = text(length * 3);
      const std::string line = "10.1.2.3 " + std::string(size_t(user), 'u') + " - [10/Oct/2000:13:55:36 -0700] \"GET " +
                               uri + " HTTP/1.1\" 200 5 \"" + referrer + "\" \"" + agent + "\"";
      record.line.SetSize(int(line.size()) + 1);
      std::memcpy(record.line.data, line.c_str(), line.size() + 1);
      record.lineChars = int32_t(line.size());
      ParseFields(record, record.line.data);
      SCOPED_TRACE(line);
      ASSERT_EQ(std::string(record.uri.View()), uri);
      EXPECT_EQ(record.uri.hash, int16_t(StatTextHash(uri)));
      ASSERT_EQ(std::string(record.referrer.View()), referrer);
      EXPECT_EQ(record.referrer.hash, int16_t(StatTextHash(referrer)));
      ASSERT_EQ(std::string(record.userAgent.View()), agent);
      EXPECT_EQ(record.userAgent.hash, int16_t(StatTextHash(agent)));
      EXPECT_EQ(std::string(record.userName.View()), std::string(size_t(user), 'u'));
      EXPECT_EQ(record.userName.hash, int16_t(StatTextHash(record.userName.View())));
    }
}

TEST(TextFields, ReplaceCharReachesEveryCharacterAndNoneBeyond) {
  // Lengths around the widths the replacement takes at once, with the
  // character at the start, at each width's edge and at the end.
  for (int length = 0; length <= 50; ++length) {
    std::string text(size_t(length), 'a');
    for (int at : {0, 1, 14, 15, 16, 17, 31, 32, 33, length - 1})
      if (at >= 0 && at < length) text[size_t(at)] = '+';
    vOptStr field(text);
    const int16_t hash = field.hash;
    ReplaceChar(field, '+', ' ');
    std::string expected = text;
    for (char& c : expected)
      if (c == '+') c = ' ';
    EXPECT_EQ(std::string(field.View()), expected) << "length " << length;
    EXPECT_EQ(field.length, length);
    EXPECT_EQ(field.hash, hash);
    if (field.chars.data) {
      EXPECT_EQ(field.chars.data[length], '\0') << "length " << length;
    }
  }
}

TEST(TextFields, StoredBytesAreExactlyTheFieldsAtEveryLength) {
  // Lengths across the widths a field is moved in at once, each stored into
  // a field that held a longer text before, from a line whose next byte is a
  // blank: the text, its zero and its hash, and nothing of the old text.
  std::string pattern;
  for (int i = 0; i < 300; ++i) pattern.push_back(char('A' + (i * 7) % 26));
  vOptStr field;
  for (int length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200, 299}) {
    const std::string longer(size_t(length) + 40, '#');
    const char* before = longer.c_str();
    StoreField(field, before, longer.size(), false);
    const std::string line = pattern.substr(0, size_t(length)) + " rest";
    const char* cursor = line.c_str();
    StoreField(field, cursor, size_t(length), false);
    EXPECT_EQ(std::string(field.View()), pattern.substr(0, size_t(length))) << length;
    EXPECT_EQ(field.length, length);
    EXPECT_EQ(field.chars.data[length], '\0') << length;
    EXPECT_EQ(field.hash, int16_t(StatTextHash(field.View()))) << length;
    EXPECT_EQ(cursor, line.c_str() + length);
  }
}

TEST(ParseFields, EachFieldEndsAtItsOwnStopWhereverItLiesInTheLine) {
  // A first field of every length moves the second across the widths the
  // line is searched in; the second ends at a blank, a quote or the line's
  // end, is quoted or not, and may hold an escaped quote.
  vFieldProvider record;
  record.layout.Add(kFieldSkip);
  record.layout.Add(kFieldReferrer);
  for (bool escaped : {false, true}) {
    record.quotesEscaped = escaped;
    for (int first = 1; first <= 20; ++first)
      for (int length = 0; length <= 40; ++length)
        for (const char* stop : {" tail", "\" tail", ""})
          for (bool quoted : {false, true}) {
            // An empty token is no field: the blanks around it are one gap.
            if (!quoted && length == 0) continue;
            std::string text;
            for (int i = 0; i < length; ++i) text.push_back(char('a' + i % 26));
            if (quoted && escaped && length > 3) text.replace(2, 1, "\\\"");
            const std::string line =
                std::string(size_t(first), 'x') + " " + (quoted ? "\"" + text + "\"" : text) + stop;
            ParseFields(record, line.c_str());
            std::string expected = text;
            if (quoted && escaped && length > 3) expected.replace(2, 2, "\"");
            EXPECT_EQ(std::string(record.referrer.View()), expected)
                << "line [" << line << "] escaped " << escaped;
            EXPECT_EQ(record.referrer.hash, int16_t(StatTextHash(expected))) << line;
          }
  }
}

TEST(ParseFields, NumberFieldsReadAsTheirLeadingInteger) {
  // Short digit runs are read as one word; every other text, and a field too
  // near the line's end for a word, the general way: both the same value.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.layout.Add(kFieldStatus);
  record.layout.Add(kFieldBytesSent);
  record.layout.Add(kFieldTimeTaken);
  const char* tokens[] = {"0",        "7",         "200",      "304",       "12345678", "99999999", "123456789",
                          "00000042", "1234567890123", "-",   "-12",       "12a",      "a12",      "1:2",
                          "9/",       "+5",        "2147483648", "99999999999999999999"};
  for (const char* a : tokens)
    for (const char* b : tokens)
      for (const char* tail : {" x y z w", ""}) {
        const std::string line = std::string(a) + " " + b + " " + a + tail;
        ParseFields(record, line.c_str());
        const int64_t first = LeadingInteger(a);
        EXPECT_EQ(record.status, first > INT32_MAX ? INT32_MAX : first < INT32_MIN ? INT32_MIN : int32_t(first))
            << line;
        EXPECT_EQ(record.bytesSent, LeadingInteger(b)) << line;
        EXPECT_EQ(record.timeTaken, record.status) << line;
        EXPECT_EQ(std::string(record.statusText.View()), a) << line;
      }
}

TEST(ParseFields, HashedFieldsKeepTextAndHashAsTheyGrowAndShrink) {
  // A hashed field is stored and hashed in one pass while it has room, and
  // grows on: one record over fields of changing lengths (the longest cut at
  // the field's limit) must hold each line's text and its hash.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.layout.Add(kFieldReferrer);
  record.layout.Add(kFieldUriStem);
  for (bool escaped : {false, true}) {
    record.quotesEscaped = escaped;
    for (int length : {5, 200, 17, 31, 32, 33, 300, 0, 47, 1000, 2100, 16, 15, 64, 65, 3000, 1})
      for (const char* tail : {" x", ""}) {
        std::string text;
        for (int i = 0; i < length; ++i) text.push_back(char('a' + (i * 7 + length) % 26));
        const std::string line = "\"" + text + "\" " + text + tail;
        ParseFields(record, line.c_str());
        const std::string kept = text.substr(0, size_t(kMaxFieldText));
        EXPECT_EQ(std::string(record.referrer.View()), kept) << length;
        EXPECT_EQ(record.referrer.hash, int16_t(StatTextHash(kept))) << length;
        // A text beyond the limit leaves its rest to the next field.
        if (length > 0 && length <= kMaxFieldText) {
          EXPECT_EQ(std::string(record.uri.View()), kept) << length;
          EXPECT_EQ(record.uri.hash, int16_t(StatTextHash(kept))) << length;
        }
      }
  }
}

TEST(ParseFields, AProtocolLikeTheLineBeforesKeepsTextAndHashRight) {
  // A protocol the same as the record's text before is kept as it is: texts
  // of one length that differ in one byte anywhere, escapes, and lengths
  // around the words they are compared in must each read as written.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.layout.Add(kFieldVersion);
  record.layout.Add(kFieldStatus);
  const struct {
    const char* written;
    const char* escaped;  // as a log that escapes quotes reads it
  } cases[] = {
      {"HTTP/1.1", "HTTP/1.1"}, {"HTTP/1.1", "HTTP/1.1"}, {"HTTP/1.0", "HTTP/1.0"}, {"HTTP/1.0", "HTTP/1.0"},
      {"XTTP/1.0", "XTTP/1.0"}, {"HTTP/2", "HTTP/2"},     {"HTTP/2", "HTTP/2"},     {"HTTP/3", "HTTP/3"},
      {"H2", "H2"},             {"H3", "H3"},             {"H3", "H3"},             {"A", "A"},
      {"B", "B"},               {"ab\\\\c", "ab\\c"},     {"ab\\\\d", "ab\\d"},     {"ab\\\\d", "ab\\d"},
      {"ab\\d", "ab\\d"},       {"HTTP/1.1-0123456", "HTTP/1.1-0123456"},
      {"HTTP/1.1-0123457", "HTTP/1.1-0123457"}, {"HTTP/1.1-01234567", "HTTP/1.1-01234567"},
      {"HTTP/1.1-01234568", "HTTP/1.1-01234568"}, {"HTTP/1.1", "HTTP/1.1"}, {"", ""}, {"HTTP/1.1", "HTTP/1.1"},
  };
  for (bool escaped : {false, true}) {
    record.quotesEscaped = escaped;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.written);
      ParseFields(record, (std::string(c.written) + "\" 200").c_str());
      const std::string expected = escaped ? c.escaped : c.written;
      EXPECT_EQ(std::string(record.protocol.View()), expected);
      EXPECT_EQ(record.protocol.hash,
                int16_t(expected.size() == 1 ? uint8_t(expected[0]) : StatTextHash(expected)));
      EXPECT_EQ(record.status, 200);
    }
  }
}

TEST(ParseFields, ClientsInARowReadAsTheirOwnAddresses) {
  // The address of the client before is taken again only for the very same
  // text: clients one digit or one part apart, one the start of the next,
  // other endings and other spellings each read as alone.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.layout.Add(kFieldClientIp);
  record.layout.Add(kFieldStatus);
  const char* const clients[] = {
      "10.1.2.3",        "10.1.2.3",        "10.1.2.4",    "10.1.2.34",  "10.1.2.3",        "110.1.2.3",
      "255.255.255.255", "255.255.255.255", "255.255.255.25", "0.0.0.0", "0.0.0.0\"",       "0.0.0.0",
      "1.2.3.256",       "1.2.3.4",         "host.example", "1.2.3.4",  "2001:db8::1",     "1.2.3.4",
      "1.2.3.4.5",       "1.2.3.4",
  };
  for (const char* tail : {" 200 and the rest of a longer line", " 200"})
    for (const char* client : clients) {
      SCOPED_TRACE(std::string(client) + tail);
      const std::string line = std::string(client) + tail;
      ParseFields(record, line.c_str());
      std::string token = client;
      token = token.substr(0, token.find('"'));
      uint8_t alone[4] = {};
      const char* cursor = token.c_str();
      if (ParseIPv4(cursor, alone) && *cursor == 0) {
        const uint32_t number = uint32_t(alone[0]) << 24 | uint32_t(alone[1]) << 16 | uint32_t(alone[2]) << 8 | alone[3];
        // An address of the block substitute keys come from has one as well.
        if (TakesSubstituteKey(number)) {
          EXPECT_EQ(record.ClientAddress(), record.addressKeys->KeyFor(token));
        } else {
          EXPECT_EQ(record.ClientAddress(), number);
        }
      }
      EXPECT_EQ(record.status, std::string(client).find('"') == std::string::npos ? 200 : 0);
    }
}

TEST(ParseFields, TokenAgentsGetBlanksForPlusesAndTheHashAsWritten) {
  // A token agent (W3C) is moved with its pluses made blanks on the way:
  // every length around the widths it is moved in, pluses at the edges.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.layout.Add(kFieldUserAgent);
  record.layout.Add(kFieldSkip);
  for (int length = 1; length <= 70; ++length)
    for (const char* tail : {" rest", ""}) {
      std::string written(size_t(length), 'a');
      for (int at : {0, 1, 14, 15, 16, 17, 31, 32, 33, length - 16, length - 2, length - 1})
        if (at >= 0 && at < length) written[size_t(at)] = '+';
      ParseFields(record, (written + tail).c_str());
      std::string expected = written;
      for (char& c : expected)
        if (c == '+') c = ' ';
      EXPECT_EQ(std::string(record.userAgent.View()), expected) << length;
      EXPECT_EQ(record.userAgent.hash, int16_t(StatTextHash(written))) << length;
    }
}

TEST(ParseFields, UserFieldsThatAreMostlyADashReadAsAFreshRecordReadsThem) {
  // A record that holds "-" from the line before keeps it when the line
  // writes "-" again; every other text, and "-" not ended by a blank, must
  // read as a record that never held anything reads it, whatever the
  // record held before: line after line, and after a field's text was
  // changed by hand.
  auto prepare = [](vFieldProvider& record) {
    for (vFields code : {kFieldClientIp, kFieldUserName, kFieldHost, kFieldStatus}) record.layout.Add(code);
  };
  vFieldProvider reused(nullptr, vFieldProvider::RecordOnly{});
  prepare(reused);
  const struct {
    const char* line;
    const char* heldUser;  // put in the reused record's user field first, if any
  } lines[] = {
      {"1.2.3.4 - - 200", nullptr},
      {"1.2.3.4 - - 201", nullptr},
      {"1.2.3.4 -x - 202", nullptr},
      {"1.2.3.4 - -x 203", nullptr},
      {"1.2.3.4 - - 204", nullptr},
      {"1.2.3.4 -\" - 205", nullptr},
      {"1.2.3.4 - - 206", nullptr},
      {"1.2.3.4 --  - 207", nullptr},
      {"1.2.3.4 -  - 208", nullptr},
      {"1.2.3.4 - -", nullptr},
      {"1.2.3.4 - - 209", nullptr},
      {"1.2.3.4 -", nullptr},
      {"1.2.3.4 bob - 210", nullptr},
      {"1.2.3.4 - bob 211", nullptr},
      {"1.2.3.4 - - 212", "-"},
      {"1.2.3.4 - - 213", "-x"},
      {"1.2.3.4 - - 214", "x"},
      {"1.2.3.4 - - 215", ""},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    if (l.heldUser) reused.userName.Assign(l.heldUser);
    vFieldProvider fresh(nullptr, vFieldProvider::RecordOnly{});
    prepare(fresh);
    ParseFields(fresh, l.line);
    ParseFields(reused, l.line);
    for (vOptStr vFieldProvider::*field : {&vFieldProvider::userName, &vFieldProvider::host}) {
      EXPECT_EQ(std::string((reused.*field).View()), std::string((fresh.*field).View()));
      EXPECT_EQ((reused.*field).hash, (fresh.*field).hash);
      EXPECT_EQ((reused.*field).length, (fresh.*field).length);
      EXPECT_EQ((reused.*field).chars.data[(reused.*field).length], 0);
    }
    EXPECT_EQ(reused.status, fresh.status);
  }
}

TEST(ParseFields, AStatusTheRecordHoldsAlreadyReadsAsAFreshRecordReadsIt) {
  // A record whose status text is the three digits the line writes keeps
  // the text and only works the value out; every near miss (other digits,
  // more or fewer of them, signs, letters, the line's end, a text changed
  // by hand) must read as a record that never held anything reads it.
  auto prepare = [](vFieldProvider& record) {
    for (vFields code : {kFieldClientIp, kFieldStatus, kFieldBytesSent}) record.layout.Add(code);
  };
  vFieldProvider reused(nullptr, vFieldProvider::RecordOnly{});
  prepare(reused);
  const struct {
    const char* line;
    const char* held;  // put in the reused record's status text first, if any
  } lines[] = {
      {"1.2.3.4 200 5", nullptr},    {"1.2.3.4 200 6", nullptr},    {"1.2.3.4 2000 7", nullptr},
      {"1.2.3.4 200 8", nullptr},    {"1.2.3.4 20 9", nullptr},     {"1.2.3.4 200\" 10", nullptr},
      {"1.2.3.4 200 11", nullptr},   {"1.2.3.4 200", nullptr},      {"1.2.3.4 200 ", nullptr},
      {"1.2.3.4 201 12", nullptr},   {"1.2.3.4 20a 13", nullptr},   {"1.2.3.4 20a 14", nullptr},
      {"1.2.3.4 +20 15", nullptr},   {"1.2.3.4 +20 16", nullptr},   {"1.2.3.4 -20 17", nullptr},
      {"1.2.3.4 -20 18", nullptr},   {"1.2.3.4 200  19", nullptr},  {"1.2.3.4 999 20", nullptr},
      {"1.2.3.4 999 21", nullptr},   {"1.2.3.4 000 22", nullptr},   {"1.2.3.4 000 23", nullptr},
      {"1.2.3.4 304 24", "304"},     {"1.2.3.4 304 25", "30"},      {"1.2.3.4 304 26", "3044"},
      {"1.2.3.4 304 27", "30/"},     {"1.2.3.4 30: 28", "30:"},     {"1.2.3.4 304 29", ""},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    if (l.held) reused.statusText.Assign(l.held);
    vFieldProvider fresh(nullptr, vFieldProvider::RecordOnly{});
    prepare(fresh);
    ParseFields(fresh, l.line);
    ParseFields(reused, l.line);
    EXPECT_EQ(reused.status, fresh.status);
    EXPECT_EQ(reused.bytesSent, fresh.bytesSent);
    EXPECT_EQ(std::string(reused.statusText.View()), std::string(fresh.statusText.View()));
    EXPECT_EQ(reused.statusText.length, fresh.statusText.length);
    EXPECT_EQ(reused.statusText.chars.data[reused.statusText.length], 0);
  }
}

TEST(ParseFields, AnAgentThatOnlyStartsWithItsClientsRememberedOneReadsAsWritten) {
  // A client's agent that begins with the text its slot holds, or stops
  // short of it, must read as a thread that never met the client reads it:
  // the text, its hash, whether it gets a number, and the field after it.
  // Each line comes after the remembered agent's own line. A text held as
  // the line's buffer may carry a zero before its end, which ends no agent.
  struct Read {
    std::string agent;
    int16_t hash;
    bool numbered;
    int32_t status;
  };
  auto prepare = [](vFieldProvider& record, bool apache) {
    record.quotesEscaped = apache;
    record.layout.Add(kFieldClientIp);
    record.layout.Add(kFieldUserAgent);
    record.layout.Add(kFieldStatus);
  };
  auto parse = [](vFieldProvider& record, const std::string& line) {
    record.line.SetSize(int(line.size()) + 1);
    std::memcpy(record.line.data, line.data(), line.size());
    record.line.data[line.size()] = 0;
    record.lineChars = int32_t(line.size());
    ParseFields(record, record.line.data);
    return Read{std::string(record.userAgent.View()), record.userAgent.hash, record.agentNumber != 0, record.status};
  };
  using namespace std::string_literals;
  const struct {
    bool apache;
    std::string remembered, line;  // what follows the client and its blank
  } cases[] = {
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0 (X11)\" 200"},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0x\" 200"},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0\\\"q\" 200"},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0\\\\\" 200"},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0"},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0\""},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5."},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0\0\" 200"s},
      {true, "\"Mozilla/5.0\" 200", "\"Mozilla/5.0\" 404"},
      {true, "\"Mozilla/5.0 (X11)\" 200", "\"Mozilla/5.0\" 200"},
      {true, "\"Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/126.0 and a long tail\" 200",
       "\"Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/126.0 and a long tail!\" 200"},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X11)+more 200"},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X11)\"q 200"},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X11)\\ 200"},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X11)"},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X1"},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X11)\0 200"s},
      {false, "Mozilla/5.0+(X11) 200", "Mozilla/5.0+(X11)  404"},
      {false, "Mozilla/5.0+(X11)+more 200", "Mozilla/5.0+(X11) 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.apache ? "apache: " : "w3c: ") + c.remembered + " then " + c.line);
    const std::string line = "10.0.0.1 " + c.line;
    Read fresh;
    std::thread([&] {
      vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
      prepare(record, c.apache);
      fresh = parse(record, line);
    }).join();
    Read known;
    std::thread([&] {
      vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
      prepare(record, c.apache);
      parse(record, "10.0.0.1 " + c.remembered);
      known = parse(record, line);
    }).join();
    EXPECT_EQ(known.agent, fresh.agent);
    EXPECT_EQ(known.hash, fresh.hash);
    EXPECT_EQ(known.numbered, fresh.numbered);
    EXPECT_EQ(known.status, fresh.status);
  }
}

TEST(ParseFields, AgentsInARowKeepTextHashAndANumberOfTheirOwnText) {
  // A client's agent the same as the one its slot holds takes the slot's
  // hash and number: agents one byte apart anywhere, one the start of the
  // next, escaped ones, other clients and lengths about the slot's limit
  // must each read as written, and equal numbers only ever stand for equal
  // texts.
  // One map for both formats: the same bytes read with and without "+" as a
  // blank are two texts, and one thread may read both kinds of log.
  std::map<uint64_t, std::string> textOfNumber;
  for (bool apache : {true, false}) {
    SCOPED_TRACE(apache ? "apache" : "w3c");
    vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
    record.quotesEscaped = apache;
    record.layout.Add(kFieldClientIp);
    record.layout.Add(kFieldUserAgent);
    record.layout.Add(kFieldStatus);
    const std::string longAgent(170, 'L'), tooLong(200, 'T');
    const struct {
      const char* client;
      std::string agent;  // as the line writes it
    } lines[] = {
        {"10.0.0.1", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126.0"},
        {"10.0.0.1", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126.0"},
        {"10.0.0.1", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126.1"},
        {"10.0.0.1", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126.0"},
        {"10.0.0.1", "Nozilla/5.0+(X11;+Linux+x86_64)+Firefox/126.0"},
        {"10.0.0.1", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126"},
        {"10.0.0.2", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126"},
        {"10.0.0.1", "Mozilla/5.0+(X11;+Linux+x86_64)+Firefox/126"},
        {"10.0.0.1", "a"},
        {"10.0.0.1", "b"},
        {"10.0.0.1", "b"},
        {"10.0.0.1", "-"},
        {"10.0.0.1", longAgent},
        {"10.0.0.1", longAgent},
        {"10.0.0.1", longAgent.substr(0, 169) + "M"},
        {"10.0.0.1", tooLong},
        {"10.0.0.1", tooLong},
        {"host.example", "curl/8.5.0"},
        {"host.example", "curl/8.5.0"},
        {"10.0.0.1", "esc\\\\aped"},
        {"10.0.0.1", "esc\\\\aped"},
    };
    uint64_t before = 0;
    std::string textBefore, clientBefore;
    for (const auto& l : lines) {
      SCOPED_TRACE(std::string(l.client) + " " + l.agent);
      const std::string line = std::string(l.client) + (apache ? " \"" + l.agent + "\" 200" : " " + l.agent + " 200");
      ParseFields(record, line.c_str());
      std::string expected = l.agent;
      if (apache) {
        const size_t at = expected.find("\\\\");
        if (at != std::string::npos) expected.erase(at, 1);
      } else {
        for (char& c : expected)
          if (c == '+') c = ' ';
      }
      const std::string hashed = apache ? expected : l.agent;
      EXPECT_EQ(std::string(record.userAgent.View()), expected);
      EXPECT_EQ(record.userAgent.hash,
                int16_t(hashed.size() == 1 ? uint8_t(hashed[0]) : StatTextHash(hashed)));
      EXPECT_EQ(record.status, 200);
      const bool escapedText = apache && l.agent.find('\\') != std::string::npos;
      if (l.agent.size() > 176 || escapedText) {
        EXPECT_EQ(record.agentNumber, 0u);
      } else {
        ASSERT_NE(record.agentNumber, 0u);
        auto [it, added] = textOfNumber.emplace(record.agentNumber, expected);
        EXPECT_EQ(it->second, expected) << "one number for two texts";
        // The same client's same agent keeps its number.
        if (expected == textBefore && l.client == clientBefore) {
          EXPECT_EQ(record.agentNumber, before);
        }
      }
      before = record.agentNumber;
      textBefore = expected;
      clientBefore = l.client;
    }
  }
  // A layout without an agent carries no number over.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.quotesEscaped = true;
  record.layout.Add(kFieldClientIp);
  record.layout.Add(kFieldUserAgent);
  ParseFields(record, "10.0.0.9 \"agent\"");
  EXPECT_NE(record.agentNumber, 0u);
  record.layout.SetSize(1);
  ParseFields(record, "10.0.0.9");
  EXPECT_EQ(record.agentNumber, 0u);
}

TEST(ParseFields, ManyClientsComingBackReadAsTheirOwnAddresses) {
  // Clients met lately are known by their text: thousands of them coming
  // back in turn, texts that share a start or differ in one digit, tokens
  // that are no address, and ends by a blank, a quote or the line's end,
  // each read as the address alone would.
  vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
  record.layout.Add(kFieldClientIp);
  record.layout.Add(kFieldStatus);
  std::vector<std::string> clients;
  for (int i = 0; i < 3000; ++i)
    clients.push_back(std::to_string(i % 7 * 37) + "." + std::to_string(i % 256) + "." + std::to_string(i / 256) +
                      "." + std::to_string((i * 13) % 256));
  for (const char* odd : {"1.2.3.4", "1.2.3.45", "1.2.3.256", "01.2.3.4", "1.2.3", "a.b.c.d", "9.9.9.9.9"})
    clients.push_back(odd);
  uint32_t seed = 11;
  for (int round = 0; round < 20000; ++round) {
    seed = seed * 1103515245u + 12345u;
    const std::string& client = clients[(seed >> 8) % clients.size()];
    const char* tail = (seed >> 4) % 3 == 0 ? "\" 200 and more of the line" : " 200 and more of the line";
    const std::string line = client + tail;
    ParseFields(record, line.c_str());
    uint8_t alone[4] = {};
    const char* cursor = client.c_str();
    if (ParseIPv4(cursor, alone) && *cursor == 0) {
      ASSERT_EQ(std::memcmp(record.clientIp, alone, 4), 0) << client;
      ASSERT_EQ(record.status, tail[0] == ' ' ? 200 : 0) << client;
    }
  }
}

TEST(ParseFields, KnownIisLayoutsReadAsTheWalkOverTheirFields) {
  // The usual IIS layouts are read field after field without a choice per
  // field: each line must give what the general walk over the same codes
  // gives (that walk is taken for a layout with one more field).
  struct Layout {
    const vFields* codes;
    size_t count;
    const char* lines[3];
  } layouts[] = {
      {kIisShortFields, std::size(kIisShortFields),
       {"2024-05-06 00:00:13 142.177.87.12 GET /products/item-059.html q=1 200 40266 "
        "Mozilla/5.0+(Windows+NT+10.0;+Win64) https://forum.example.org/thread/123",
        "2024-05-06 23:59:59 2001:db8::2e8 POST /a - 304 - - -",
        "2024-05-07 00:00:01 10.0.0.1 HEAD \"/quoted path\" - 200 7 \"Agent+\\\"x\\\"\" \"ref\""}},
      {kIisDefaultFields, std::size(kIisDefaultFields),
       {"2024-05-06 00:00:13 10.0.0.1 GET /a.html x=y 443 alice 142.177.87.12 Mozilla/5.0+(X11) "
        "https://www.example.com/ 404 0 2 31",
        "2024-05-06 00:00:14 10.0.0.1 GET /a.html - 80 - 142.177.87.12 - - 200 0 0 15",
        "2024-05-06 00:00:15 10.0.0.1 GET /b.html - 80 - host.example.org curl/8.5.0 - 500 0 64 999999"}},
  };
  for (const Layout& layout : layouts) {
    for (const char* text : layout.lines) {
      SCOPED_TRACE(text);
      vFieldProvider known(nullptr, vFieldProvider::RecordOnly{});
      vFieldProvider walked(nullptr, vFieldProvider::RecordOnly{});
      for (size_t i = 0; i < layout.count; ++i) {
        known.layout.Add(layout.codes[i]);
        walked.layout.Add(layout.codes[i]);
      }
      walked.layout.Add(kFieldSkip);
      ParseFields(known, text);
      ParseFields(walked, (std::string(text) + " extra").c_str());
      EXPECT_EQ(known.recordTime, walked.recordTime);
      EXPECT_EQ(std::memcmp(known.clientIp, walked.clientIp, 4), 0);
      EXPECT_EQ(std::memcmp(known.serverIp, walked.serverIp, 4), 0);
      EXPECT_EQ(known.method, walked.method);
      EXPECT_EQ(known.status, walked.status);
      EXPECT_EQ(known.bytesSent, walked.bytesSent);
      EXPECT_EQ(known.timeTaken, walked.timeTaken);
      for (auto field : {&vFieldProvider::uri, &vFieldProvider::userName, &vFieldProvider::userAgent,
                         &vFieldProvider::referrer}) {
        EXPECT_EQ((known.*field).View(), (walked.*field).View());
        EXPECT_EQ((known.*field).hash, (walked.*field).hash);
      }
    }
  }
}

TEST(ParseFields, KnownIisLayoutsLeaveEveryFieldAsTheWalkDoes) {
  // A field a known layout passes over need not be stored where a later
  // field of the line stores its own text: the scratch field, like every
  // other, must end as the general walk leaves it (the walk is taken for a
  // layout with a cookie more, found past the line's end, which writes
  // nothing else). The records are kept from line to line, some lines end
  // early, and one query is longer than a field can hold.
  const std::string longQuery(3000, 'q');
  struct Layout {
    const vFields* codes;
    size_t count;
    std::vector<std::string> lines;
  } layouts[] = {
      {kIisShortFields, std::size(kIisShortFields),
       {"2024-05-06 00:00:13 142.177.87.12 GET /a.html q=1 200 40266 Mozilla/5.0+(X11) https://example.org/",
        "2024-05-06 00:00:14 142.177.87.12 GET /a.html - 304 - - -",
        "2024-05-06 00:00:15 142.177.87.12 GET /a.html " + longQuery + " 200 7 curl/8 -",
        "2024-05-06 00:00:16 142.177.87.12 GET /a.html x 200 123456789012 curl/8 -",
        "2024-05-06 00:00:17 142.177.87.12 GET /a.html - 200"}},
      {kIisDefaultFields, std::size(kIisDefaultFields),
       {"2024-05-06 00:00:13 10.0.0.1 GET /a.html x=y 443 alice 142.177.87.12 Mozilla/5.0+(X11) "
        "https://www.example.com/ 404 0 2 31",
        "2024-05-06 00:00:14 10.0.0.1 GET /a.html - 80 - 142.177.87.12 - - 200 0 0",
        "2024-05-06 00:00:15 10.0.0.1 GET /b.html " + longQuery + " 80 - 1.2.3.4 curl/8.5.0 - 500 0 64 9",
        "2024-05-06 00:00:16 10.0.0.1 GET /b.html - 80 - 1.2.3.4 curl/8.5.0 - 500 0 64 -7"}},
  };
  for (const Layout& layout : layouts) {
    vFieldProvider known(nullptr, vFieldProvider::RecordOnly{});
    vFieldProvider walked(nullptr, vFieldProvider::RecordOnly{});
    for (size_t i = 0; i < layout.count; ++i) {
      known.layout.Add(layout.codes[i]);
      walked.layout.Add(layout.codes[i]);
    }
    walked.layout.Add(kFieldCookie);
    for (const std::string& text : layout.lines) {
      SCOPED_TRACE(text.substr(0, 80));
      ParseFields(known, text.c_str());
      ParseFields(walked, text.c_str());
      EXPECT_EQ(known.recordTime, walked.recordTime);
      EXPECT_EQ(known.status, walked.status);
      EXPECT_EQ(known.bytesSent, walked.bytesSent);
      EXPECT_EQ(known.timeTaken, walked.timeTaken);
      for (auto field : {&vFieldProvider::uri, &vFieldProvider::userName, &vFieldProvider::userAgent,
                         &vFieldProvider::referrer, &vFieldProvider::statusText, &vFieldProvider::scratch}) {
        EXPECT_EQ((known.*field).View(), (walked.*field).View());
        EXPECT_EQ((known.*field).hash, (walked.*field).hash);
      }
    }
  }
}

}  // namespace


TEST(GiveLayoutTo, ARecordTakesTheFormatsLayoutOnlyWhenItDiffers) {
  // Layouts of every length around the eight to sixteen codes compared as two
  // words, with one code changed at every place: the record takes the
  // format's layout exactly when it differs, and then holds it.
  for (int n = 0; n <= 20; ++n) {
    vFieldProvider format(nullptr, vFieldProvider::RecordOnly{});
    for (int i = 0; i < n; ++i) format.layout.Add(vFields(kFieldSkip + 1 + (i * 5) % 20));
    vFieldProvider record(nullptr, vFieldProvider::RecordOnly{});
    EXPECT_EQ(format.GiveLayoutTo(record), n > 0) << n;
    EXPECT_FALSE(format.GiveLayoutTo(record)) << n;
    for (int at = 0; at < n; ++at) {
      record.layout.data[at] = vFields(record.layout.data[at] + 1);
      ASSERT_TRUE(format.GiveLayoutTo(record)) << n << " at " << at;
      ASSERT_EQ(record.layout.count, n);
      ASSERT_EQ(std::memcmp(record.layout.data, format.layout.data, size_t(n)), 0) << n << " at " << at;
    }
    record.layout.Add(kFieldSkip);
    EXPECT_TRUE(format.GiveLayoutTo(record)) << n;
    EXPECT_EQ(record.layout.count, n);
  }
}
