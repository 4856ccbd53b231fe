// Interval labels, link handling, escaping and field reading of the report.
#include <gtest/gtest.h>

#include <string>

#include "app/analysis/vAModule.h"
#include "app/reports/RepUtils.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Utf8.h"
#include "tests/app/reports/TableSourcerFixture.h"

namespace {

// Copies by length rather than up to the first NUL, so a stray zero byte in a result would show up
// in the comparison.
std::string S(const AnsiString& a) { return std::string(a.c_str(), size_t(a.Length())); }

TEST(RepUtils, LooksLikeAddress) {
  const struct {
    const char* text;
    bool address;
  } cases[] = {
      {"a/b", true},       {"/", true},           {"www.example.com", true}, {".htaccess", false},
      {"12.50", false},    {"10.0.0.1", false},   {"plain", false},          {"", false},
      {"file.tar.gz", true}, {".x/y", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeAddress(c.text), c.address) << c.text;
}

TEST(RepUtils, MakeLinkAbsolute) {
  vAModule module;
  module.siteSettings.SetSiteURL("http://www.example.com");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "https://other.org/x")), "https://other.org/x");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "/index.html")), "http://www.example.com/index.html");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "www.example.org")), "http://www.example.org");
  // A scheme counts only at the start: a referrer kept without its own may
  // hold another address further on (an archive's, a translator's).
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "web.archive.org/web/2023/http://example.org/page")),
            "http://web.archive.org/web/2023/http://example.org/page");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "translate.example/t/https://example.org/x")),
            "http://translate.example/t/https://example.org/x");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "svn+ssh.v-2://host/x")), "svn+ssh.v-2://host/x");
  // The closing "/" of a site address does not double the path's first one.
  module.siteSettings.SetSiteURL("https://www.example.com/");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "/index.html")), "https://www.example.com/index.html");
  EXPECT_EQ(S(MakeLinkAbsolute(&module.siteSettings, "/")), "https://www.example.com/");
}

// The first byte of "ü" is only half of a UTF-8 character; changing it alone would break the text,
// so bytes beyond ASCII are left as they are.
TEST(RepUtils, UpperFirstCharChangesOnlyAsciiLowerCase) {
  EXPECT_EQ(S(UpperFirstChar("pages")), "Pages");
  EXPECT_EQ(S(UpperFirstChar("")), "");
  EXPECT_EQ(S(UpperFirstChar("1st")), "1st");
  EXPECT_EQ(S(UpperFirstChar("übersicht")), "übersicht");
}

// Empty fields count, so "a;;c" has three. A separator inside single quotes does not split, and
// the quotes stay in the result. An index below zero or past the last field gives an empty string,
// not an error.
TEST(RepUtils, GetSeparatedField) {
  EXPECT_EQ(S(GetSeparatedField("", 0, ';')), "");
  EXPECT_EQ(S(GetSeparatedField("whole", 0, ';')), "whole");
  EXPECT_EQ(S(GetSeparatedField("whole", 1, ';')), "");
  EXPECT_EQ(S(GetSeparatedField("a;;c", 1, ';')), "");
  EXPECT_EQ(S(GetSeparatedField("a;;c", 2, ';')), "c");
  EXPECT_EQ(S(GetSeparatedField("'x;y';z", 0, ';')), "'x;y'");
  EXPECT_EQ(S(GetSeparatedField("'x;y';z", 1, ';')), "z");
  EXPECT_EQ(S(GetSeparatedField("a;b", -1, ';')), "");
}

TEST(RepUtils, IntervalLabels) {
  vAModule module;
  vAInfo& info = module.info;
  // Hours count from 0, so index 7 is labelled "7", while days of the month count from 1 and index
  // 0 is labelled "1". Weekdays and months take their names from the date format tables.
  EXPECT_EQ(S(GetIntervalLabel(info.SeriesOf(0)->itemPtrs.data[7])), "7");
  EXPECT_EQ(S(GetIntervalLabel(info.SeriesOf(1)->itemPtrs.data[0])), S(ShortDayNames[0]));
  EXPECT_EQ(S(GetIntervalLabel(info.SeriesOf(2)->itemPtrs.data[0])), "1");
  EXPECT_EQ(S(GetIntervalLabel(info.SeriesOf(3)->itemPtrs.data[11])), S(ShortMonthNames[11]));
  EXPECT_EQ(S(GetIntervalLabel(&info.wholeRange)), "");
  EXPECT_EQ(S(GetIntervalLabel(nullptr)), "");

  // A single date, built by hand: date values count in days, so the end one above the start spans
  // exactly one day. Its label drops the year when that equals skipCurrentYear and shows it
  // otherwise.
  vOneTimeIntervalInterest day(&module);
  day.periodType = 4;
  day.startTime = double(EncodeDate(2009, 3, 5));
  day.endTime = day.startTime + 1;
  module.siteSettings.skipCurrentYear = 2009;
  EXPECT_EQ(S(GetIntervalLabel(&day)), "5 " + S(ShortMonthNames[2]));
  module.siteSettings.skipCurrentYear = 2010;
  EXPECT_EQ(S(GetIntervalLabel(&day)), "5 " + S(ShortMonthNames[2]) + " 2009");
}

TEST(RepUtils, HtmlEscapeCoversTextAndAttributes) {
  EXPECT_EQ(S(HtmlEscape("a<b>&\"c'")), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(S(HtmlEscape("münchen 東京")), "münchen 東京");
}

// Bytes that are no part of a UTF-8 character are read as Latin-1; what is
// UTF-8 already stays.
struct TextCase {
  const char* text;
  const char* result;
};

// Each byte that fits no valid sequence turns into one character of its own: the two bytes of the
// cut-off character give two characters, the three of the surrogate give three. Valid characters
// in the same text, as in the last case, are not converted a second time.
TEST(RepUtils, HtmlEscapeGivesValidUtf8) {
  const TextCase cases[] = {
      {"caf\xE9", "café"},
      {"\xC0\xAF", "\u00C0\u00AF"},            // an overlong "/" is two Latin-1 characters
      {"a\xFF<b", "a\u00FF&lt;b"},
      {"\xE2\x82", "\u00E2\u0082"},            // a character cut short
      {"\xED\xA0\x80", "\u00ED\u00A0\u0080"},  // a surrogate
      {"grüße \xE9", "grüße \u00E9"},
  };
  for (const auto& c : cases) {
    const std::string shown = S(HtmlEscape(c.text));
    EXPECT_EQ(shown, c.result) << c.text;
    // Checked apart from the expected text, so a wrongly typed expectation cannot let broken UTF-8
    // through.
    EXPECT_TRUE(IsValidUtf8(shown)) << c.text;
  }
}

// The percent sign is kept, or an address that is already encoded would be encoded twice. Other
// bytes are encoded one by one as they stand: a lone E9 becomes %E9, not the %C3%A9 that a reading
// as Latin-1, as in HtmlEscape, would give.
TEST(RepUtils, LinkAddressPercentEncodesWhatAnAddressMayNotHold) {
  const TextCase cases[] = {
      {"https://www.example.com/a/b.html?x=1&y=2#top", "https://www.example.com/a/b.html?x=1&y=2#top"},
      {"https://www.example.com/%D1%81%D1%82", "https://www.example.com/%D1%81%D1%82"},  // already encoded
      {"https://www.example.com/статьи", "https://www.example.com/%D1%81%D1%82%D0%B0%D1%82%D1%8C%D0%B8"},
      {"https://www.example.com/caf\xE9", "https://www.example.com/caf%E9"},
      {"https://www.example.com/a b\"<x>\\{|}^`", "https://www.example.com/a%20b%22%3Cx%3E%5C%7B%7C%7D%5E%60"},
      {"https://www.example.com/\x01\x7F", "https://www.example.com/%01%7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(LinkAddress(c.text)), c.result) << c.text;
}

// A colon marks a scheme only before the path or query, so "page.html?a=b:c" stays a relative
// address. Leading blanks and tabs inside the word must not hide a scheme, because browsers drop
// them before they read the address. Letter case does not matter, and an empty address is
// accepted.
TEST(RepUtils, OnlyWebSchemesOrRelativeAddressesAreSafeLinks) {
  const struct {
    const char* address;
    bool safe;
  } cases[] = {
      {"http://a.org/", true},         {"HTTPS://a.org/", true},       {"ftp://files.org/x", true},
      {"/path/page.html", true},       {"page.html?a=b:c", true},      {"javascript://%0aalert(1)", false},
      {"javascript:alert(1)", false},  {"data:text/html,<b>", false},  {" javascript:x", false},
      {"java\tscript:x", false},       {"vbscript:x", false},          {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeLinkAddress(c.address), c.safe) << c.address;
}

// The two requests fall on the 5th and the 7th. The analysis also makes an interval for the day
// between, so counting intervals would give at least 3 where 2 is right.
TEST(RepUtils, CountDaysWithHits) {
  vAModule empty;
  EXPECT_EQ(CountDaysWithHits(&empty.info), 0);
  reporttest::AnalysedModule m({{"/a.html", "-", 10, 5}, {"/b.html", "-", 10, 7}});
  ASSERT_GE(m.module.info.dates.count, 3);  // the 6th lies between, without hits
  EXPECT_EQ(CountDaysWithHits(&m.module.info), 2);
}

}  // namespace
