// Table templates filled from the statistics of small logs: cells, rows and
// their limit, optional columns, links, percent bars, styles, and log texts
// that are escaped yet reach the page in their own letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "app/reports/TableTemplates.h"
#include "app/reports/vTableRendConfig.h"
#include "app/reports/vTableSourcer.h"
#include "app/statistics/vStrCollection.h"
#include "tests/app/reports/TableSourcerFixture.h"

namespace {

using reporttest::AnalysedModule;
using reporttest::Hit;

std::string S(const AnsiString& a) { return std::string(a.c_str(), size_t(a.Length())); }

// Pages: /a.html 2 hits, /b.html 1, /c.html 1.
std::vector<Hit> ThreePages() { return {{"/a.html"}, {"/a.html", "-", 11}, {"/b.html", "-", 12}, {"/c.html", "-", 13}}; }

std::string Render(AnalysedModule& m, vTableRendConfig& config, const std::string& tmpl, std::string* styles = nullptr) {
  AnsiString collected;
  const AnsiString out = RenderTableTemplate(&m.module, config, AnsiString(tmpl), collected);
  if (styles) *styles = S(collected);
  return S(out);
}

TEST(TableTemplate, HeaderCellsOfPopularityAndTimeTables) {
  AnalysedModule m(ThreePages());
  vTableRendConfig config;
  // Only the placeholder named first on a line is filled.
  const std::string tmpl = "<!-- #TABLE BODY# -->\n<th>#ColTitle 1#</th><th>#ColTitle 0#</th>\n<th>#ColTitle 0#</th>\n"
                           "<th>#ColTitle 9#</th>\n";
  EXPECT_EQ(Render(m, config, tmpl),
            "<!-- #TABLE BODY# -->\r\n<th>Pages</th><th>#ColTitle 0#</th>\r\n<th>N</th>\r\n<th>#ColTitle 9#</th>");
  config.subType = 1;
  config.timeType = 0;
  EXPECT_EQ(Render(m, config, tmpl),
            "<!-- #TABLE BODY# -->\r\n<th>Hits</th><th>#ColTitle 0#</th>\r\n<th>Hour</th>\r\n<th>#ColTitle 9#</th>");
}

TEST(TableTemplate, RowLimitIndexesAndGrandTotal) {
  AnalysedModule m(ThreePages());
  vTableRendConfig config;
  config.maxRows = 2;
  const std::string tmpl =
      "<table> #TableTitle# '#TableTitle#'\n<!-- #TABLE BODY# -->\n<!-- #ROW# -->\n<tr class=r#ind%2#><td>#ind1#</td>"
      "<td>#v1#</td><td>#v2#</td></tr>\n<!-- #ROW END# -->\n<tr><td>#ColTotal 1#</td>\n<td>#ColTotal 2#</td></tr>\n"
      "<tr><td>#CoGTotal 1#</td></tr>\n<tr><td>x<!-- #COL 4 --></td></tr>\n<!-- #TABLE BODY END# -->\n</table>\n";
  EXPECT_EQ(Render(m, config, tmpl),
            "<!-- #TABLE BODY# -->\r\n"
            "<tr class=r0><td>1</td><td>/a.html</td><td>#v2#</td></tr>\r\n"
            "<tr class=r1><td>2</td><td>/c.html</td><td>#v2#</td></tr>\r\n"
            "<tr><td>Total</td>\r\n<td>3</td></tr>\r\n"
            "<tr><td>Grand Total (3)</td></tr>");
  config.maxRows = 0;
  EXPECT_EQ(Render(m, config, tmpl).find("<tr class="), std::string::npos);
  config.maxRows = 50;
  const std::string all = Render(m, config, tmpl);
  EXPECT_EQ(all.find("Grand Total"), std::string::npos);
  EXPECT_NE(all.find("<td>3</td><td>/b.html</td>"), std::string::npos) << all;
}

// A quote of the other kind inside a quoted section opens a nested one, so
// after «"it's"» the rest of the line still counts as quoted.
TEST(TableTemplate, TitleFillsOnlyOutsideQuotedSections) {
  AnalysedModule m(ThreePages());
  vTableRendConfig config;
  const std::string body = "<!-- #TABLE BODY# -->\n";
  const std::string shown = Render(m, config, body + "#TableTitle#\n");
  const std::string title = shown.substr(shown.find('\n') + 1);
  ASSERT_FALSE(title.empty());
  ASSERT_EQ(title.find('#'), std::string::npos) << title;
  struct Case {
    std::string line;
    bool filled;
  } cases[] = {
      {"<b>#TableTitle#</b>", true},
      {"<b title='#TableTitle#'>", false},
      {"'a' \"b\" #TableTitle#", true},
      {"<td title=\"it's\">#TableTitle#</td>", false},
      {"it's #TableTitle#", false},
  };
  for (const Case& c : cases) {
    std::string expected = c.line;
    if (c.filled) expected.replace(expected.find("#TableTitle#"), 12, title);
    EXPECT_EQ(Render(m, config, body + c.line + "\n"), "<!-- #TABLE BODY# -->\r\n" + expected) << c.line;
  }
}

TEST(TableTemplate, OptionalColumnsStylesAndLineEnds) {
  AnalysedModule m(ThreePages());
  vTableRendConfig config;
  std::string styles;
  const std::string tmpl =
      "first<!-- #ST# -->\r\n.t{color:red}<!-- #ST# -->\r\n<!-- #TABLE BODY# -->\r\n\r\n<th>#ColTitle 3#</th><!-- #COL 3 -->\r\n"
      "<th>#ColTitle 4#</th><!-- #COL 4 -->\r\n";
  EXPECT_EQ(Render(m, config, tmpl, &styles), "<!-- #TABLE BODY# --> \r\n \r\n<th>%</th>");
  EXPECT_EQ(styles, ".t{color:red}");  // the first line, with no line feed before it, adds nothing
}

TEST(TableTemplate, PercentBars) {
  EXPECT_EQ(S(MakePercentBar("bmps/p100_05_", 12)), "<img src=\"bmps/p100_05_10.gif\">");
  EXPECT_EQ(S(MakePercentBar("bmps/p100_05_", 100)), "<img src=\"bmps/p100_05_100.gif\">");
  EXPECT_EQ(S(MakePercentBar("bmps/p100_05_", 250)), "<img src=\"bmps/p100_05_100.gif\">");
  EXPECT_EQ(S(MakePercentBar("bmps/p100_00_", 12)), "");
  EXPECT_EQ(S(MakePercentBar("nobar", 12)), "");
  EXPECT_EQ(S(MakePercentBar("b/x", 12)), "");

  AnalysedModule m(ThreePages());
  vTableRendConfig config;
  config.SetColumnText(3, "bmps/p100_05_");
  const std::string out = Render(m, config, "<!-- #ROW# -->\n<td>#v3#</td>\n<!-- #ROW END# -->\n");
  EXPECT_EQ(out, "<td><img src=\"bmps/p100_05_50.gif\"> 50%</td>\r\n<td><img src=\"bmps/p100_05_25.gif\"> 25%</td>\r\n"
                 "<td><img src=\"bmps/p100_05_25.gif\"> 25%</td>");
}

TEST(TableTemplate, LogTextsAreEscapedAndLinksKeepWebSchemes) {
  AnalysedModule m({{"/%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82.html"},
                    {"/a.html", "http://evil.example/%22%3E%3Cscript%3E<b>x", 11},
                    {"/a.html", "https://www.google.de/search?q=M%C3%BCnchen+Stra%C3%9Fe", 12, 5, 1000, 2},
                    {"/a.html", "https://www.google.co.jp/search?q=%E6%9D%B1%E4%BA%AC", 13, 5, 1000, 3}});
  vTableRendConfig config;
  const std::string linked = "<!-- #LINKDEF=<a href=\"#fullPath\">#v</a>-->\n<!-- #ROW# -->\n<td>#l1#</td>\n"
                             "<!-- #ROW END# -->\n";
  config.colType = 6;  // referring urls
  const std::string referrers = Render(m, config, linked);
  EXPECT_EQ(referrers.find("<script"), std::string::npos) << referrers;
  EXPECT_EQ(referrers.find("<b>"), std::string::npos) << referrers;
  // In the link the raw "<" and ">" are percent-encoded like the rest.
  EXPECT_NE(referrers.find("<a href=\"http://evil.example/%22%3E%3Cscript%3E%3Cb%3Ex\">"
                           "evil.example/&quot;&gt;&lt;script&gt;&lt;b&gt;x</a>"),
            std::string::npos)
      << referrers;

  config.colType = 0;  // pages: the path is shown decoded, linked as it was logged
  const std::string pages = Render(m, config, linked);
  EXPECT_NE(pages.find("<a href=\"http://www.example.com/%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82.html\">/привет.html</a>"),
            std::string::npos)
      << pages;

  config.colType = 9;  // search phrases
  const std::string phrases = Render(m, config, "<!-- #ROW# -->\n<td>#v1#</td>\n<!-- #ROW END# -->\n");
  EXPECT_NE(phrases.find("<td>münchen straße</td>"), std::string::npos) << phrases;
  EXPECT_NE(phrases.find("<td>東京</td>"), std::string::npos) << phrases;
}

// Archives and translators are common referrers, and the address they
// serve stands in their path: the referrer's link keeps a scheme at its start.
// What the rows put into the page from the log is told apart from the
// template's own text.
TEST(TableTemplate, AReferrerHoldingAnotherAddressIsLinkedWithItsScheme) {
  AnalysedModule m({{"/a.html", "http://web.archive.org/web/2023/http://example.org/page"},
                    {"/a.html", "https://translate.example/t/https://example.org/x", 11, 5, 1000, 2}});
  vTableRendConfig config;
  config.colType = 6;  // referring urls
  const std::string tmpl = "<!-- #TABLE BODY# -->\n<!-- #LINKDEF=<a href=\"#fullPath\">#v</a>-->\n<!-- #ROW# -->\n"
                           "<td>#l1#</td><td><img src=\"dot.gif\"></td>\n<!-- #ROW END# -->\n";
  AnsiString styles;
  std::unordered_set<std::string> logTexts;
  const std::string referrers = S(RenderTableTemplate(&m.module, config, AnsiString(tmpl), styles, &logTexts));
  for (const char* address :
       {"http://web.archive.org/web/2023/http://example.org/page", "http://translate.example/t/https://example.org/x"}) {
    EXPECT_NE(referrers.find("<a href=\"" + std::string(address) + "\">"), std::string::npos) << referrers;
    EXPECT_EQ(logTexts.count(address), 1u) << address;
  }
  EXPECT_EQ(logTexts.count("web.archive.org/web/2023/http://example.org/page"), 1u);  // the shown text
  EXPECT_EQ(logTexts.count("dot.gif"), 0u);
}

// Missing files: /gone.html twice, first from a page of the site, and
// /lost.html once, whose info (the referrer, else the host) is emptied here as
// it is for a request that brought neither.
TEST(TableTemplate, EmptyCellsKeepTheirColumns) {
  AnalysedModule m({{"/gone.html", "http://www.example.com/a.html", 10, 5, 0, 1, 404},
                    {"/gone.html", "-", 11, 5, 0, 2, 404},
                    {"/lost.html", "-", 12, 5, 0, 3, 404}});
  auto* missing = static_cast<vStrCollection*>(m.Whole(22));
  for (int i = 0; i < missing->rows.itemPtrs.count; ++i)
    if (missing->rows.itemPtrs.data[i]->text == "/lost.html") missing->rows.itemPtrs.data[i]->info.reset();
  vTableRendConfig config;
  config.colType = 22;  // missing files
  const std::string tmpl = "<!-- #ROW# -->\n<td>#v1#</td>\n<td>#v3#</td>\n<td>#v2#</td>\n<!-- #ROW END# -->\n";
  const std::string last = Render(m, config, tmpl);
  EXPECT_EQ(last, "<td>/gone.html</td>\r\n<td>http://www.example.com/a.html</td>\r\n<td>2</td>\r\n"
                  "<td>/lost.html</td>\r\n<td></td>\r\n<td>1</td>") << last;

  // The info column placed between the text and the counter: the counter
  // stays in its own column.
  missing->columns.SetSize(0);
  for (const VTABCOLS code : {VTABCOLS(11), VTABCOLS(1), VTABCOLS(10), VTABCOLS(2)}) missing->columns.Add(code);
  const std::string middle = Render(m, config, "<!-- #ROW# -->\n<td>#v2#</td>\n<td>#v3#</td>\n<!-- #ROW END# -->\n");
  EXPECT_EQ(middle, "<td>http://www.example.com/a.html</td>\r\n<td>2</td>\r\n<td></td>\r\n<td>1</td>") << middle;
}

// A quote in a log text is a plain letter there: it does not join the cells
// after it.
TEST(TableTemplate, QuotesInRowTextsDoNotJoinCells) {
  AnalysedModule m({{"/a.html", "https://www.google.com/search?q=don%27t+panic"},
                    {"/a.html", "https://www.google.com/search?q=don%27t+panic", 11, 5, 1000, 2}});
  vTableRendConfig config;
  config.colType = 9;  // search phrases
  const std::string out = Render(m, config, "<!-- #ROW# -->\n<td>#v1#</td>\n<td>#v2#</td>\n<!-- #ROW END# -->\n");
  EXPECT_EQ(out, "<td>don&#39;t panic</td>\r\n<td>2</td>") << out;
}

// A TAB in a log text would split its row, so one log line could write any
// row's figures: TAB, CR and LF show as blanks, and every row keeps its own
// counts.
TEST(TableTemplate, ATabInALogTextCannotForgeARowsFigures) {
  AnalysedModule m({{"/a.html", "http://x.example/a\t999999\t50"},
                    {"/a.html", "java\tscript:alert(8)", 11, 5, 1000, 2},
                    {"/b\tfake.html", "-", 12, 5, 1000, 3}});
  // A CR or LF cannot reach a logged field through the line reader; a
  // collection row with them stands for any such text.
  auto* pages = static_cast<vStrCollection*>(m.Whole(0));
  for (int i = 0; i < pages->rows.itemPtrs.count; ++i)
    if (pages->rows.itemPtrs.data[i]->text == "/a.html") pages->rows.itemPtrs.data[i]->text = "/a\r\n7\t7.html";
  vTableRendConfig config;
  const std::string tmpl = "<!-- #ROW# -->\n<td>#v1#</td>\n<td>#v2#</td>\n<td>#v3#</td>\n<!-- #ROW END# -->\n";
  config.colType = 6;  // referring urls
  const std::string referrers = Render(m, config, tmpl);
  EXPECT_NE(referrers.find("<td>x.example/a 999999 50</td>\r\n<td>1</td>\r\n<td>50.00%</td>"), std::string::npos)
      << referrers;
  EXPECT_NE(referrers.find("<td>java script:alert(8)</td>\r\n<td>1</td>\r\n<td>50.00%</td>"), std::string::npos)
      << referrers;
  config.colType = 0;  // pages
  const std::string shown = Render(m, config, tmpl);
  EXPECT_NE(shown.find("<td>/a  7 7.html</td>\r\n<td>2</td>"), std::string::npos) << shown;
  EXPECT_NE(shown.find("<td>/b fake.html</td>\r\n<td>1</td>"), std::string::npos) << shown;
  // The sourcer's rows themselves: one cell per column, whatever the text.
  for (const int kind : {0, 6, 7}) {
    vTableCreator creator;
    vCustomTableSourcer* t = creator.SelectSourcer(m.Whole(kind), nullptr, 0);
    const std::string header = S(t->GetHeaderText());
    const size_t tabs = size_t(std::count(header.begin(), header.end(), '\t'));
    for (int k = 0; !t->GetRowText(k).IsEmpty(); ++k) {
      const std::string row = S(t->GetRowText(k));
      EXPECT_EQ(size_t(std::count(row.begin(), row.end(), '\t')), tabs) << kind << ": " << row;
      EXPECT_EQ(row.find_first_of("\r\n"), std::string::npos) << row;
    }
  }
}

TEST(TableTemplate, UnknownCollectionOrPeriodRendersNothing) {
  AnalysedModule m(ThreePages());
  vTableRendConfig config;
  config.colType = 31;
  EXPECT_EQ(Render(m, config, "<!-- #TABLE BODY# -->\nx\n"), "");
  config.colType = 0;
  config.subType = 1;
  config.timeType = 5;
  EXPECT_EQ(Render(m, config, "<!-- #TABLE BODY# -->\nx\n"), "");
}

}  // namespace
