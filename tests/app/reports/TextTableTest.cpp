// Whole tables as plain text: header, rows, an empty line and the total line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reports/TextTables.h"
#include "app/reports/vTableSourcer.h"
#include "tests/app/reports/TableSourcerFixture.h"

namespace {

using reporttest::AnalysedModule;
using reporttest::Hit;

std::vector<std::string> Lines(const AnsiString& text) {
  std::vector<std::string> lines;
  std::string s(text.c_str(), size_t(text.Length()));
  size_t start = 0;
  for (size_t p; (p = s.find("\r\n", start)) != std::string::npos; start = p + 2) lines.push_back(s.substr(start, p - start));
  lines.push_back(s.substr(start));
  return lines;
}

TEST(TextTable, PopularityTableOfThreeRowsGivesFiveLines) {
  AnalysedModule m({{"/a.html"}, {"/a.html", "-", 11}, {"/b.html", "-", 12}, {"/c.html", "-", 13}});
  m.Whole(0)->maxTableRows = 1;  // the text shows every row whatever the limit
  vTableCreator creator;
  creator.SelectSourcer(m.Whole(0), nullptr, 0);
  EXPECT_EQ(Lines(TableAsText(creator)),
            (std::vector<std::string>{"N\tPages\tHits\t%", "0\t/a.html\t2\t50.00%", "1\t/c.html\t1\t25.00%",
                                      "2\t/b.html\t1\t25.00%", "", " \tTotal\t2\t"}));
}

TEST(TextTable, TimeTableShowsOnlyTheHoursFromFirstToLastWithData) {
  std::vector<Hit> hits;
  for (int h = 9; h <= 17; ++h) hits.push_back({"/a.html", "-", h, 5, 1000, h});
  AnalysedModule m(hits);
  vTableCreator creator;
  creator.SelectSourcer(m.Whole(18), m.module.info.SeriesOf(0), 0);
  const std::vector<std::string> lines = Lines(TableAsText(creator));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Hour\tHits\t%");
  EXPECT_EQ(lines[1], "9\t1\t11.11%");
  EXPECT_EQ(lines[9], "17\t1\t11.11%");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], "Total\t9\t");  // the empty share cell ends the line with a TAB
}

TEST(TextTable, ZeroTotalsOrNoTableGiveEmptyText) {
  AnalysedModule m({});
  vTableCreator creator;
  EXPECT_TRUE(TableAsText(creator).IsEmpty());
  creator.SelectSourcer(m.Whole(0), nullptr, 0);
  EXPECT_TRUE(TableAsText(creator).IsEmpty());
}

}  // namespace
