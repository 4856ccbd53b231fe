// Popularity and time tables over statistics of small logs: cells, totals,
// grand totals, hidden rows, row limits, and log texts that reach the cells
// as they were logged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/reports/RepUtils.h"
#include "app/reports/vTableSourcer.h"
#include "platform/rtl/WideString.h"
#include "tests/app/reports/TableSourcerFixture.h"

namespace {

using reporttest::AnalysedModule;
using reporttest::Hit;

std::string S(const AnsiString& a) { return std::string(a.c_str(), size_t(a.Length())); }

constexpr int kPages = 0, kReferringUrls = 6, kSearchPhrases = 9, kHits = 18;

// Pages: /a.html 3 hits, /b.html 2, /c.html 1, /d.html 1.
std::vector<Hit> PageHits() {
  // Seven hits in all, so one hit is a share of 14.29%.
  return {{"/a.html"}, {"/a.html", "-", 11}, {"/a.html", "-", 12}, {"/b.html", "-", 10, 5, 1000, 2},
          {"/b.html", "-", 13, 5, 1000, 2}, {"/c.html", "-", 14, 5, 1000, 3}, {"/d.html", "-", 14, 5, 1000, 4}};
}

TEST(PopTable, RowsTotalsAndNoGrandTotalUnderTheLimit) {
  AnalysedModule m(PageHits());
  vTableCreator creator;
  // A null series selects the popularity table. The sourcer is a member of the creator, which
  // therefore has to outlive the pointer.
  vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kPages), nullptr, 0);
  ASSERT_EQ(t, &creator.popSourcer);
  EXPECT_FALSE(t->IsEmpty());
  EXPECT_EQ(S(t->GetHeaderText()), "N\tPages\tHits\t%");
  EXPECT_EQ(S(t->GetRowText(0)), "0\t/a.html\t3\t42.86%");
  EXPECT_EQ(S(t->GetRowText(1)), "1\t/b.html\t2\t28.57%");
  // Four pages fill rows 0 to 3; an index outside them, negative ones included, reads as empty
  // text.
  EXPECT_EQ(S(t->GetRowText(4)), "");
  EXPECT_EQ(S(t->GetRowText(-3)), "");
  EXPECT_EQ(S(t->GetTotalText()), " \tTotal\t7\t");
  // "#" stands for a line that is not to be shown: with every row visible, a grand total would
  // repeat the total.
  EXPECT_EQ(S(t->GetGrandTotalText()), "#");
}

TEST(PopTable, RowLimitSplitsTotalFromGrandTotal) {
  AnalysedModule m(PageHits());
  m.Whole(kPages)->maxTableRows = 2;  // before binding: the shown totals are summed then
  vTableCreator creator;
  vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kPages), nullptr, 0);
  // The total covers the two rows shown, 3 + 2 = 5; the grand total covers all 4 pages and 7 hits.
  EXPECT_EQ(S(t->GetTotalText()), " \tTotal\t5\t");
  EXPECT_EQ(S(t->GetGrandTotalText()), " \tGrand Total (4)\t7\t100.00%");
  // /c.html at index 3 leaves index 2 to /d.html, so pages with equal counts do not keep the order
  // of the log here.
  EXPECT_EQ(S(t->GetRowText(3)), "3\t/c.html\t1\t14.29%");  // rows past the limit still read
}

TEST(PopTable, CustomColumnsInfoAndRowNumber) {
  AnalysedModule m(PageHits());
  vCustomCollection* pages = m.Whole(kPages);
  // The default columns are cleared first, and the order of adding is the order of the cells.
  // Seven codes go in but five cells come out, since 12 and tcNone add none.
  pages->columns.SetSize(0);
  for (VTABCOLS c : std::initializer_list<VTABCOLS>{tcKey, tcOutBytes, tcFirstCountShare, tcInfo, tcRowNumber, 12,
                                                    tcNone})
    pages->columns.Add(c);
  vTableCreator creator;
  vCustomTableSourcer* t = creator.SelectSourcer(pages, nullptr, 0);
  EXPECT_EQ(S(t->GetHeaderText()), "Pages\tOutgoing traffic,MB\t%\tInfo\tN");
  // The whole log is 7000 bytes, far below one MB, hence the 0. The share has an empty total, the
  // info and row number a blank.
  EXPECT_EQ(S(t->GetTotalText()), "Total\t0\t\t \t ");
}

TEST(PopTable, EmptyCollectionIsAnEmptyTable) {
  AnalysedModule m({});
  vTableCreator creator;
  vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kPages), nullptr, 0);
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_EQ(S(t->GetRowText(0)), "");
}

TEST(TimeTable, HoursWithTrafficOnlyInTheDayShowOnlyThoseRows) {
  std::vector<Hit> hits;
  for (int h = 9; h <= 17; ++h) {
    // The hour doubles as the client number, so hour 12 logs 12:12 and the extra hit of client 40
    // follows at 12:40. Nine hours and that extra make 10 hits, 10% each.
    hits.push_back({"/a.html", "-", h, 5, 1000, h});
    if (h == 12) hits.push_back({"/a.html", "-", 12, 5, 1000, 40});  // lines stay in time order
  }
  AnalysedModule m(hits);
  vTableCreator creator;
  vTableCreator pages;
  // The same pages collection becomes a time table once a series is given, with the interval in
  // place of the page text.
  EXPECT_EQ(S(pages.SelectSourcer(m.Whole(kPages), m.module.info.SeriesOf(0), 0)->GetHeaderText()),
            "Hour\tHits\t%");  // the leading row number goes
  vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kHits), m.module.info.SeriesOf(0), 0);
  ASSERT_EQ(t, &creator.timeSourcer);
  EXPECT_FALSE(t->IsEmpty());
  EXPECT_EQ(S(t->GetHeaderText()), "Hour\tHits\t%");
  // Row numbers are the hours themselves. "#" marks a row hidden before the first traffic, while
  // empty text marks the end, so a reader going through the rows must skip the one and stop at the
  // other.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(S(t->GetRowText(k)), "#") << k;
  EXPECT_EQ(S(t->GetRowText(9)), "9\t1\t10.00%");
  EXPECT_EQ(S(t->GetRowText(12)), "12\t2\t20.00%");
  EXPECT_EQ(S(t->GetRowText(17)), "17\t1\t10.00%");
  EXPECT_EQ(S(t->GetRowText(18)), "");
  EXPECT_EQ(S(t->GetTotalText()), "Total\t10\t");
  // A negative index counts as hidden here, where the popularity table returns empty text.
  EXPECT_EQ(S(t->GetRowText(-2)), "#");
  EXPECT_EQ(S(t->GetGrandTotalText()), "");
}

TEST(TimeTable, EmptyIntervalsBetweenAreShownWithZeros) {
  AnalysedModule m({{"/a.html", "-", 9}, {"/a.html", "-", 11}});
  vTableCreator creator;
  vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kHits), m.module.info.SeriesOf(0), 0);
  // Hour 10 lies between two hours with traffic, so it is printed with zeros; leaving it out would
  // hide the gap.
  EXPECT_EQ(S(t->GetRowText(10)), "10\t0\t0.00%");
}

TEST(TimeTable, EmptySeriesIsAnEmptyTable) {
  AnalysedModule m({});
  vTableCreator creator;
  vIntervalSeries none;
  // An empty series makes the table empty whatever the collection holds, and even the total line
  // is missing.
  vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kPages), &none, 4);
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_EQ(S(t->GetRowText(0)), "");
  EXPECT_EQ(S(t->GetTotalText()), "");
}

// Log texts are cells as they were logged: UTF-8 passes untouched, and a
// hostile referrer stays plain text until a page escapes it.
TEST(TableTexts, Utf8AndHostileTextsReachTheCells) {
  // The hits mix a percent-encoded path, a path in raw UTF-8, two search addresses and a pair of
  // texts carrying markup.
  AnalysedModule m({{"/%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82.html"},
                    {"/документы/отчёт.html", "-", 11},
                    {"/a.html", "https://www.google.de/search?q=M%C3%BCnchen+Stra%C3%9Fe", 12, 5, 1000, 2},
                    {"/a.html", "https://www.google.co.jp/search?q=%E6%9D%B1%E4%BA%AC", 13, 5, 1000, 3},
                    {"/%3Cscript%3Ealert(1)%3C/script%3E.html", "http://evil.example/%22%3E%3Cscript%3E<b>x", 14, 5,
                     1000, 4}});
  // Stopping at the first empty row works for popularity tables, whose rows have no hidden ones
  // ahead. The creator is local, so rows are copied out before it goes.
  const auto rows = [&](int kind) {
    vTableCreator creator;
    vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kind), nullptr, 0);
    std::string all;
    for (int k = 0; !t->GetRowText(k).IsEmpty(); ++k) all += S(t->GetRowText(k)) + "\n";
    return all;
  };
  const std::string phrases = rows(kSearchPhrases);
  // Phrases are already decoded in the collection and in lower case, with "+" read as a blank. The
  // TABs on both sides prove that the phrase fills its whole cell.
  EXPECT_NE(phrases.find("\tmünchen straße\t"), std::string::npos) << phrases;
  EXPECT_NE(phrases.find("\t東京\t"), std::string::npos) << phrases;

  const std::string pages = rows(kPages);
  EXPECT_NE(pages.find("\t/документы/отчёт.html\t"), std::string::npos) << pages;
  // Unlike phrases, paths keep their percent codes in the cell; decoding is a separate step for
  // display.
  EXPECT_NE(pages.find("\t/%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82.html\t"), std::string::npos) << pages;
  EXPECT_EQ(S(AnsiString(WideToUtf8(DecodeUrlText("/%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82.html")))), "/привет.html");

  const std::string referrers = rows(kReferringUrls);
  const std::string hostile = "evil.example/%22%3E%3Cscript%3E<b>x";
  ASSERT_NE(referrers.find(hostile), std::string::npos) << referrers;
  // Decoding has to come before escaping: the other way round, %3C would pass the escape untouched
  // and then turn into a real "<".
  const std::string shown = S(HtmlEscape(WideToUtf8(DecodeUrlText(AnsiString(hostile)))));
  EXPECT_EQ(shown, "evil.example/&quot;&gt;&lt;script&gt;&lt;b&gt;x");
  EXPECT_EQ(pages.find("<script>"), std::string::npos);
  const std::string path = S(HtmlEscape(WideToUtf8(DecodeUrlText("/%3Cscript%3Ealert(1)%3C/script%3E.html"))));
  EXPECT_EQ(path, "/&lt;script&gt;alert(1)&lt;/script&gt;.html");
  // An address that brings a scheme of its own other than a web one stays refused after being made
  // absolute, while the referrer text, held here without its scheme, becomes an accepted link.
  EXPECT_FALSE(IsSafeLinkAddress(MakeLinkAbsolute(&m.module.siteSettings, "javascript://%0aalert(1)")));
  EXPECT_TRUE(IsSafeLinkAddress(MakeLinkAbsolute(&m.module.siteSettings, AnsiString(hostile))));
}

}  // namespace

namespace {

// Brings ShareCell into public reach; it is called without an object, so no sourcer has to be
// built.
struct ShareCells : vCustomTableSourcer {
  using vCustomTableSourcer::ShareCell;
};

// The reference result. It multiplies before dividing, in long double, and narrows to double once
// at the end; another order could change the last digit. An empty whole counts as 0.
std::string Printed(long double part, long double whole) {
  char text[64];
  std::snprintf(text, sizeof text, "%2.2f%%", whole != 0 ? double(part * 100 / whole) : 0.0);
  return text;
}

}  // namespace

// Shares as printf writes them: halves of a hundredth that are exact in
// binary (rounded to even) or not, shares of 0 and 100 and over, huge byte
// counts, an empty whole, and many pseudo-random ones.
TEST(TableTexts, ShareCellsArePrintedAsPrintfDoes) {
  // 1/800 is 0.125%, exact in binary, and prints 0.12, while 3/800 is 0.375% and prints 0.38: ties
  // go to the even digit. 999999/1000000 rounds up to 100.00.
  const long double cases[][2] = {{1, 800},   {3, 800},      {5, 800},   {1, 8},     {1, 3},      {2, 3},
                                  {0, 5},     {5, 5},        {7, 5},     {1, 0},     {0, 0},      {1, 1e12L},
                                  {12345, 100000}, {1e19L, 3e19L}, {-1, 8}, {999999, 1000000}, {1, 200000}, {5, 1000000}};
  for (const auto& c : cases) EXPECT_EQ(S(ShareCells::ShareCell(0, c[0], c[1])), Printed(c[0], c[1])) << c[0] << "/" << c[1];
  // The fixed seed repeats the same sequence on every run, and unsigned overflow simply wraps.
  uint64_t state = 42;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits plus one give a whole from 1 to 16777216, so it is never 0. The part is
    // drawn separately and may exceed it, which covers shares over 100.
    const long double whole = double(state >> 40) + 1;
    const long double part = double((state >> 8) & 0xFFFFFF) * (i % 3 == 0 ? 1.0 : 0.001);
    ASSERT_EQ(S(ShareCells::ShareCell(3, part, whole)), Printed(part, whole)) << part << "/" << whole;
  }
  // A negative first argument gives an empty cell, whatever the share.
  EXPECT_EQ(S(ShareCells::ShareCell(-1, 1, 2)), "");
}
