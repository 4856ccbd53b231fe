// Summary values: visit and collection calculations, their averages, the
// checked format and the replacement of values that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "app/reports/SummaryValues.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/app/reports/TableSourcerFixture.h"

namespace {

using reporttest::AnalysedModule;

// Arguments go in the order collection, calculation, sub-calculation, format. With the last two
// left empty the plain total comes back as a whole number.
std::string Summ(vAModule& module, const char* coll, const char* calc, const char* subCalc = "",
                 const char* frmt = "") {
  const AnsiString text = RenderSummaryValue(&module, {coll, calc, subCalc, frmt});
  return std::string(text.c_str(), size_t(text.Length()));
}

// Two visits of 10.0.0.1 (days 5 and 6) and one of 10.0.0.2; 3 MB out in all.
struct SummaryRun : ::testing::Test {
  // Client 1 has two hits in the same minute of day 5, which make one visit, and a hit on day 6
  // that makes another; client 2 adds the third. The bytes are 1048576 + 2097152 = 3145728,
  // exactly 3 MB.
  AnalysedModule m{{{"/a.html", "-", 10, 5, 1048576, 1},
                    {"/b.html", "-", 10, 5, 0, 1},
                    {"/c.html", "-", 11, 6, 2097152, 1},
                    {"/a.html", "-", 12, 6, 0, 2}}};
};

TEST_F(SummaryRun, VisitCalculations) {
  vVisitCollection* visits = m.module.info.wholeRange.visitors;
  ASSERT_EQ(visits->GetCount(), 3);
  EXPECT_EQ(Summ(m.module, "vis", "count"), "3");
  EXPECT_EQ(Summ(m.module, "vis", "hits"), "4");
  EXPECT_EQ(Summ(m.module, "vis", "pageviews"), "4");
  EXPECT_EQ(Summ(m.module, "vis", "outg"), "3");
  EXPECT_EQ(Summ(m.module, "vis", "outg", "", "%.2f MB"), "3.00 MB");
  EXPECT_EQ(Summ(m.module, "vis", "ing"), "0");
  EXPECT_EQ(Summ(m.module, "vis", "unknown"), "0");
  // 4 hits over 3 visits give 1.333, and over days 5 and 6 they give 2.0. An unknown
  // sub-calculation leaves the total of 4, while an unknown calculation gives 0.
  EXPECT_EQ(Summ(m.module, "vis", "hits", "avg", "%.3f"), "1.333");
  EXPECT_EQ(Summ(m.module, "vis", "hits", "avgDay", "%.1f"), "2.0");
  EXPECT_EQ(Summ(m.module, "vis", "hits", "other"), "4");

  char expected[64];
  // lengthTotal is in days: times 86400 is seconds, over 60 minutes, over 3 the average visit.
  // Starting from the module's own total keeps the test independent of how a visit's length is
  // measured.
  const double minutes = double(visits->totals.lengthTotal) * 86400 / 60 / 3;
  std::snprintf(expected, sizeof expected, "%.4f", minutes);
  EXPECT_EQ(Summ(m.module, "vis", "timeLen", "avg", "%.4f"), expected);
}

TEST_F(SummaryRun, CollectionCalculations) {
  EXPECT_EQ(Summ(m.module, "0", "count"), "3");   // three pages
  EXPECT_EQ(Summ(m.module, "18", "val"), "4");    // hits
  EXPECT_EQ(Summ(m.module, "18", "avgDay"), "2");
  EXPECT_EQ(Summ(m.module, "18", "nothing"), "0");
  EXPECT_EQ(Summ(m.module, "VIS", "count"), "3");  // collection 0, not the visits
  EXPECT_EQ(Summ(m.module, "VIS", "hits"), "0");
  // A missing collection yields empty text, unlike an unknown calculation on an existing one,
  // which yields 0.
  EXPECT_EQ(Summ(m.module, "99", "count"), "");
  EXPECT_EQ(Summ(m.module, "-1", "count"), "");
}

// A collection number too large for 32 bits names no collection: its low
// bits would otherwise read another one (4294967297 as collection 1).
TEST_F(SummaryRun, ACollectionNumberBeyond32BitsShowsNothing) {
  // Collections 1 and 18 must answer with some text here, or the empty results below would prove
  // nothing: 4294967314 is 2^32 + 18 and 18446744073709551634 is 2^64 + 18, so both would read 18
  // if cut to 32 bits.
  ASSERT_EQ(Summ(m.module, "1", "count"), "0");
  ASSERT_EQ(Summ(m.module, "18", "val"), "4");
  for (const char* coll : {"4294967297", "4294967296", "4294967314", "-4294967295", "2147483648", "18446744073709551634"})
    EXPECT_EQ(Summ(m.module, coll, "val"), "") << coll;
  EXPECT_EQ(Summ(m.module, "18abc", "val"), "4");  // the leading integer, as before
}

// With no hits there are neither days nor visits to divide by, and each average must still print
// 0.
TEST(Summary, AvgDayWithoutAnyHitIsZero) {
  AnalysedModule m({});
  EXPECT_EQ(Summ(m.module, "18", "avgDay"), "0");
  EXPECT_EQ(Summ(m.module, "vis", "hits", "avg"), "0");
  EXPECT_EQ(Summ(m.module, "vis", "hits", "avgDay"), "0");
}

TEST_F(SummaryRun, UnsafeFormatsFallBackToWholeNumbers) {
  // A format is used only with a single floating conversion. "%*f" would take a second argument
  // and "%s" a pointer, neither of which is passed; "%%" is accepted as it takes none.
  for (const char* frmt : {"%s", "%n", "%d", "%f %f", "%", "%x", "%.2f%s", "no conversion", "%*f", "%lf"})
    EXPECT_EQ(Summ(m.module, "vis", "outg", "", frmt), "3") << frmt;
  EXPECT_EQ(Summ(m.module, "vis", "outg", "", "%.1f%%"), "3.0%");
  EXPECT_EQ(Summ(m.module, "vis", "outg", "", "%+08.2e"), "+3.00e+00");
}

// Stands in for a statistic whose figure is not a number or infinite.
class OddCollection : public vCustomCollection {
public:
  long double value;
  OddCollection(vAModule* owner, long double v) : vCustomCollection(owner), value(v) {}
  long double GetSummaryValue() override { return value; }
};

TEST_F(SummaryRun, NotANumberOrInfinitePrintsZero) {
  vArray<vCustomCollection*>& catalogue = m.module.info.wholeRange.catalogue;
  vCustomCollection* kept = catalogue.data[18];
  // 1e4000 is finite in an 80-bit long double but beyond the range of double, so it turns infinite
  // when narrowed.
  for (long double v : {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity(),
                        -std::numeric_limits<long double>::infinity(), 1e4000L}) {
    OddCollection odd(&m.module, v);
    catalogue.data[18] = &odd;
    // The replacement skips the format as well: "%.3f" gives 0, not 0.000. EXPECT rather than
    // ASSERT lets the loop go on to restore the slot before odd is destroyed.
    for (const char* frmt : {"", "%F", "%e", "%G", "%.3f"}) EXPECT_EQ(Summ(m.module, "18", "val", "", frmt), "0");
    catalogue.data[18] = kept;
  }
}

}  // namespace
