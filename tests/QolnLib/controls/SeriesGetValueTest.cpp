/*
 * Checks value lookup on a chart series: finding the indexes around an x, scanning an index range
 * for its extremes, and reading y or a range's min and max through SeriesGetValue. Each test fills
 * its own ownerless series and sets the order of its x list before the lookup, so no state passes
 * between tests. The free functions work on the bare x and y lists, while a SeriesGetValue is
 * bound to one series.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "QolnLib/controls/SeriesGetValue.h"
#include "platform/chart/Series.h"

namespace {

// A range that holds no point is expected to give min = kFloatMax and max = -kFloatMax, so min >
// max tells it apart from a real result.
constexpr double kFloatMax = 3.4028234663852886e38;

// A series of (x, y) points with the x list in the given order.
void Fill(TChartSeries& s, std::initializer_list<std::pair<double, double>> points, TChartListOrder order) {
  for (const auto& [x, y] : points) s.AddXY(x, y);
  s.XValues().SetOrder(order);
}

// A lower and upper of -1 mean that no pair was found.
struct IndexCase {
  std::initializer_list<double> values;
  TChartListOrder order;
  double x;
  bool clamp;
  int lower, upper;
};

// The order decides what counts as a pair. An exact hit on 3 in ascending 1..5 gives its index and
// the next, 2 and 3, while a hit on the last value gives 4 twice. Without an order only a rising
// step counts: in 3, 1, 2 the value 2.5 lies on the falling step from 3 to 1 and is not found,
// while 1.5 gives 1 and 2.
TEST(SeriesGetValueTest, FindArroundedIndexesByOrder) {
  const IndexCase cases[] = {
      {{1, 2, 3, 4, 5}, loAscending, 3, false, 2, 3},
      {{1, 2, 3, 4, 5}, loAscending, 2.5, false, 1, 2},
      {{1, 2, 3, 4, 5}, loAscending, 5, false, 4, 4},
      {{1, 2, 3, 4, 5}, loAscending, 1, false, 0, 1},
      {{1, 2, 3, 4, 5}, loAscending, 0, false, -1, -1},
      {{1, 2, 3, 4, 5}, loAscending, 0, true, 0, 0},
      {{1, 2, 3, 4, 5}, loAscending, 6, false, -1, -1},
      {{1, 2, 3, 4, 5}, loAscending, 6, true, 4, 4},
      {{7}, loAscending, 7, false, 0, 0},
      {{3, 1, 2}, loNone, 1.5, false, 1, 2},
      {{3, 1, 2}, loNone, 2.5, false, -1, -1},
      {{3, 1, 2}, loNone, 1, false, 1, 1},  // an exact hit gives the index twice
      {{3, 1, 2}, loNone, 2, false, 2, 2},
      {{5, 4, 3, 2, 1}, loDescending, 2.5, false, 2, 3},
      {{5, 4, 3, 2, 1}, loDescending, 1, false, 4, 4},
      {{5, 4, 3, 2, 1}, loDescending, 6, true, -1, -1},  // no clamping downwards
      {{5, 4, 3, 2, 1}, loDescending, 0, true, -1, -1},
      {{}, loAscending, 1, true, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " order=" << c.order << " clamp=" << c.clamp);
    TChartSeries s(nullptr);
    for (double v : c.values) s.AddXY(v, 0);
    s.XValues().SetOrder(c.order);
    // No case expects 99, so an output left unwritten fails.
    int lower = 99, upper = 99;
    FindArroundedIndexes(c.x, s.XValues(), lower, upper, c.clamp);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
}

TEST(SeriesGetValueTest, FindMinMaxWidensTheCallersValuesOverTheClosedRange) {
  TChartSeries s(nullptr);
  Fill(s, {{0, 5}, {1, -2}, {2, 9}, {3, 40}}, loAscending);
  double lo = 0, hi = 0;
  FindMinMaxInValuesList(s.XValues(), s.YValues(), 0, 2, lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 9);
  lo = -100, hi = 100;  // the starting values hold when nothing is beyond them
  FindMinMaxInValuesList(s.XValues(), s.YValues(), 0, 3, lo, hi);
  EXPECT_EQ(lo, -100);
  EXPECT_EQ(hi, 100);
}

TEST(SeriesGetValueTest, NeighbourModeInterpolatesLinearlyAndFlagsMisses) {
  TChartSeries s(nullptr);
  Fill(s, {{0, 0}, {10, 100}}, loAscending);
  SeriesGetValue v(&s, SeriesGetValue::kNeighbours);
  struct {
    double x, y;
    bool found;
  } const cases[] = {
      {2.5, 25, true}, {0, 0, true}, {10, 100, true}, {20, 100, true},  // past the end: the last y
      {-1, 0, false},                                                 // before the start: no value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // Starts as the opposite of the expected flag, so GetY has to write it.
    bool found = !c.found;
    EXPECT_DOUBLE_EQ(v.GetY(c.x, &found), c.y);
    EXPECT_EQ(found, c.found);
  }
}

TEST(SeriesGetValueTest, OnePointAnswersItsYEverywhere) {
  TChartSeries s(nullptr);
  Fill(s, {{4, 7}}, loAscending);
  for (uint8_t mode : {uint8_t(1), uint8_t(0)}) {
    SeriesGetValue v(&s, mode);
    for (double x : {-10.0, 4.0, 99.0}) EXPECT_EQ(v.GetY(x), 7);
  }
}

TEST(SeriesGetValueTest, WindowModeReproducesAParabolaFromFourPoints) {
  TChartSeries s(nullptr);
  for (int x = 0; x < 10; ++x) s.AddXY(x, x * x);
  s.XValues().SetOrder(loAscending);
  SeriesGetValue v(&s, 0);
  for (double x : {0.0, 0.5, 2.5, 4.25, 5.5, 7.5, 8.9, 9.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(v.GetY(x), x * x, 1e-9);
  }
  // The window of four points around x, held at the ends.
  struct {
    double x;
    int lower, upper;
  } const windows[] = {{2.5, 0, 3}, {5.5, 4, 7}, {7.5, 6, 9}, {9, 9, 9}};
  // 5.5 lies between indexes 5 and 6 and gets one more on each side, 4 to 7. At 9 only the last
  // point is left.
  for (const auto& w : windows) {
    int lower = 0, upper = 0;
    v.GetPointsArround(w.x, lower, upper);
    EXPECT_EQ(lower, w.lower) << w.x;
    EXPECT_EQ(upper, w.upper) << w.x;
  }
}

TEST(SeriesGetValueTest, WindowModeUsesEveryPointOfASmallSeries) {
  TChartSeries s(nullptr);
  Fill(s, {{0, 1}, {1, 3}, {2, 7}}, loAscending);  // y = x^2 + x + 1
  SeriesGetValue v(&s, 0);
  EXPECT_NEAR(v.GetY(1.5), 1.5 * 1.5 + 1.5 + 1, 1e-12);
  // GetY leaves the window it used in these fields, so they are read after the call.
  EXPECT_EQ(v.windowFirst, 0);
  EXPECT_EQ(v.windowLast, 2);
}

TEST(SeriesGetValueTest, TwoPointsAtOneXGiveTheirMean) {
  TChartSeries s(nullptr);
  Fill(s, {{0, 0}, {1, 10}, {1, 20}}, loNone);
  SeriesGetValue v(&s, 0);
  int lower = 0, upper = 0;
  v.GetPointsArround(0.5, lower, upper);
  // Both points at x = 1 must be in the window for their mean, (10 + 20) / 2 = 15, to be the
  // answer.
  ASSERT_EQ(lower, 0);
  ASSERT_EQ(upper, 2);
  // No division by the zero span: the pair's mean replaces the sum.
  EXPECT_DOUBLE_EQ(v.GetY(0.5), 15);
}

TEST(SeriesGetValueTest, CalcStatisticOverRanges) {
  TChartSeries s(nullptr);
  Fill(s, {{1, 5}, {2, -3}, {3, 8}, {4, 1}, {5, 2}}, loAscending);
  SeriesGetValue v(&s);
  struct {
    double x1, x2, min, max;
  } const cases[] = {
      {1.5, 3.5, -3, 8},               // the points at 2 and 3
      {0, 10, -3, 8},                  // everything
      {3, 5, 1, 8},                    // a range starting on a point holds it
      {2.2, 2.8, kFloatMax, -kFloatMax},  // no point in between
      {6, 9, kFloatMax, -kFloatMax},      // wholly past the end
      {-9, 0, kFloatMax, -kFloatMax},     // wholly before the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2);
    // These are replaced, not widened as by FindMinMaxInValuesList: for 3..5 the min must be 1,
    // though lo starts at 0.
    double lo = 0, hi = 0;
    v.CalcStatistic(c.x1, c.x2, lo, hi);
    EXPECT_EQ(lo, c.min);
    EXPECT_EQ(hi, c.max);
  }
  TChartSeries one(nullptr);
  Fill(one, {{1, 42}}, loAscending);
  SeriesGetValue single(&one);
  double lo = 0, hi = 0;
  // A lone point answers for this range too, though its x of 1 is far from 50..60.
  single.CalcStatistic(50, 60, lo, hi);
  EXPECT_EQ(lo, 42);
  EXPECT_EQ(hi, 42);
}

}  // namespace
