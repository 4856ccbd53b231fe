// Curves: the curve-info presets, filling points, placing values among them and
// finding horizontal areas on small curves.
#include "QolnLib/data/GraphArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "QolnLib/core/QuickSort.h"

namespace {

// Each area comes back as four numbers in a row: start X, height, end X, height. Copying them into
// a std::vector lets a test compare the whole list with one EXPECT_EQ. Leaving xFrom and xTo both
// at 0 scans the whole curve.
std::vector<double> AreasOf(GraphArray<double, double>& curve, double window, double tolerance, double step,
                            double xFrom = 0, double xTo = 0) {
  vArray<double> areas;
  DetectHorzAreasByMethod1(curve, window, tolerance, step, areas, xFrom, xTo);
  return std::vector<double>(areas.data, areas.data + areas.count);
}

// Points at X = 0, 1, 2, ... with the given heights.
void FillHeights(GraphArray<double, double>& curve, const std::vector<double>& ys) {
  std::vector<double> xs(ys.size());
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = double(i);
  curve.Fill(xs.data(), ys.data(), int(ys.size()));
}

// Only the order byte is set here and nothing gets sorted, so the caller must pass the values
// already in the order it claims.
vArray<double> ValuesOf(std::vector<double> values, uint8_t order) {
  vArray<double> a;
  for (double v : values) a.Add(v);
  a.contentOrder = order;
  return a;
}

}  // namespace

TEST(CURVEINFOSTR, InitAppliesThePresetOfEachKind) {
  const struct {
    CurveInfo kind;
    float factor;
    int count;
    bool option, switches, enabled;
  } cases[] = {
      {0, 0.15f, 4, true, false, true},  {1, 0.3f, 4, false, true, true},  {2, 0.5f, 3, false, true, true},
      {3, 0.1f, 5, false, true, true},   {4, 0.05f, 4, false, true, true}, {5, 0.3f, 3, false, false, true},
      {6, 1.0f, 4, false, false, false}, {7, 0.1f, 2, true, false, true},  {8, 0.4f, 1, true, false, true},
      {9, 0.15f, 4, true, false, true},  {255, 0.15f, 4, true, false, true},
  };
  for (const auto& c : cases) {
    GraphArray<double, double> curve;
    CURVEINFOSTR<double, double>& info = curve.curveInfo;
    // Every field checked below starts from a value that differs from a new curve's, so the test
    // can tell what Init writes (the limits go from 7 to 1e30, the bounds to 0) from what it
    // leaves alone.
    info.limitA = info.limitB = 7;
    info.boundA = info.boundB = 7;
    info.prepared = true;
    info.calculationMethod = kLinearCalculation;
    info.Init(c.kind);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.factor, c.factor) << int(c.kind);
    EXPECT_EQ(info.countA, c.count) << int(c.kind);
    EXPECT_EQ(info.countB, c.count) << int(c.kind);
    EXPECT_EQ(info.option, c.option) << int(c.kind);
    EXPECT_EQ(info.switchA, c.switches) << int(c.kind);
    EXPECT_EQ(info.switchB, c.switches) << int(c.kind);
    EXPECT_EQ(info.enabled, c.enabled) << int(c.kind);
    EXPECT_EQ(info.limitA, 1e30);
    EXPECT_EQ(info.limitB, 1e30);
    EXPECT_EQ(info.boundA, 0);
    EXPECT_EQ(info.boundB, 0);
    // Init leaves these to the curve.
    EXPECT_TRUE(info.prepared);
    EXPECT_EQ(info.calculationMethod, kLinearCalculation);
  }
}

TEST(GraphArray, ANewCurveAndFillingIt) {
  GraphArray<double, double> curve;
  EXPECT_EQ(curve.curveInfo.owner, &curve);
  EXPECT_EQ(curve.curveInfo.kind, 0);
  EXPECT_EQ(curve.curveInfo.calculationMethod, 0);
  EXPECT_FALSE(curve.curveInfo.prepared);
  EXPECT_EQ(curve.xValues.growStep, 1024);
  EXPECT_EQ(curve.yValues.growStep, 1024);
  EXPECT_EQ(curve.Count(), 0);

  // Both flags are raised by hand because a new curve has prepared false already; only then do the
  // checks below prove that Fill drops results worked out from the old points.
  curve.regionsValid = true;
  curve.curveInfo.prepared = true;
  const double xs[] = {1, 2, 4};
  const double ys[] = {10, 20, 40};
  curve.Fill(xs, ys, 3);
  EXPECT_FALSE(curve.regionsValid);
  EXPECT_FALSE(curve.curveInfo.prepared);
  ASSERT_EQ(curve.Count(), 3);
  ASSERT_EQ(curve.yValues.count, 3);
  EXPECT_EQ(curve.xValues.data[2], 4);
  EXPECT_EQ(curve.yValues.data[1], 20);

  // Asking for element 2 must leave element 0, which this test never wrote, readable as 0.
  curve.pointAttributes.At(2);
  EXPECT_EQ(curve.pointAttributes.data[0], 0);
}

// An exact hit depends on the order byte: 3 in {1, 3, 5, 7} gives 1, 1 when unordered but 1, 2
// when ascending. In ascending order x = 7 gives hi = 4, one past the last index, so a caller must
// check hi before reading there. Unordered arrays count rising pairs only: in {5, 1, 2} the fall
// from 5 to 1 spans 3, yet the result is -1, -1.
TEST(FindValueBracket, EachOrderPlacesTheValue) {
  const struct {
    std::vector<double> values;
    uint8_t order;
    double x;
    int lo, hi;
  } cases[] = {
      // Unordered: the first pair of neighbours that encloses x.
      {{1, 3, 5, 7}, VSORT_NONE, 4, 1, 2},
      {{1, 3, 5, 7}, VSORT_NONE, 3, 1, 1},
      {{1, 3, 5, 7}, VSORT_NONE, 1, 0, 0},
      {{1, 3, 5, 7}, VSORT_NONE, 7, 3, 3},
      {{1, 3, 5, 7}, VSORT_NONE, 0, -1, -1},
      {{5, 1, 2}, VSORT_NONE, 3, -1, -1},
      {{5, 1, 9}, VSORT_NONE, 6, 1, 2},
      {{5}, VSORT_NONE, 5, -1, -1},
      {{}, VSORT_NONE, 5, -1, -1},
      // Ascending: lo the last value not above x, hi the next index.
      {{1, 3, 5, 7}, VSORT_ASCENDING, 4, 1, 2},
      {{1, 3, 5, 7}, VSORT_ASCENDING, 3, 1, 2},
      {{1, 3, 5, 7}, VSORT_ASCENDING, 7, 3, 4},
      {{1, 3, 5, 7}, VSORT_ASCENDING, 8, -1, -1},
      {{1, 3, 5, 7}, VSORT_ASCENDING, 0, -1, -1},
      {{}, VSORT_ASCENDING, 0, -1, -1},
      // Descending.
      {{7, 5, 3, 1}, VSORT_DESCENDING, 4, 1, 2},
      {{7, 5, 3, 1}, VSORT_DESCENDING, 9, -1, -1},
      {{7, 5, 3, 1}, VSORT_DESCENDING, 0, -1, -1},
      // Another order byte: ascending halving without the range test.
      {{1, 3, 5, 7}, 3, 0, 0, 1},
      {{1, 3, 5, 7}, 3, 9, 3, 4},
  };
  for (const auto& c : cases) {
    const vArray<double> values = ValuesOf(c.values, c.order);
    // 99 is no expected result, so a case that should give -1, -1 fails if the function returns
    // without writing lo and hi.
    int lo = 99, hi = 99;
    FindValueBracket(values, c.x, lo, hi);
    EXPECT_EQ(lo, c.lo) << "order " << int(c.order) << " x " << c.x << " count " << c.values.size();
    EXPECT_EQ(hi, c.hi) << "order " << int(c.order) << " x " << c.x << " count " << c.values.size();
  }
}

// Six points at X = 0 to 5 give an area that ends at 4, because the last point is not scanned.
// With two points the same rule puts the end on the start, and no area is reported.
TEST(DetectHorzAreas, AFlatCurveIsOneAreaToItsLastScannedPoint) {
  GraphArray<double, double> curve;
  FillHeights(curve, {3, 3, 3, 3, 3, 3});
  EXPECT_EQ(AreasOf(curve, 2, 1, 1), (std::vector<double>{0, 3, 4, 3}));

  // Appended to what the list holds; never cleared.
  vArray<double> areas;
  // The -1 stands for an earlier result: one old entry plus the four numbers of one area makes the
  // expected count of 5.
  areas.Add(-1);
  DetectHorzAreasByMethod1(curve, 2, 1, 1, areas, 0, 0);
  EXPECT_EQ(areas.count, 5);
  EXPECT_EQ(areas.data[0], -1);

  GraphArray<double, double> two;
  FillHeights(two, {3, 3});
  EXPECT_TRUE(AreasOf(two, 2, 1, 1).empty()) << "the area would end at point 0";
}

// Heights are 0 at X = 0 to 5 and 10 at X = 6 to 15. The jump at 6 closes the first area at 5, and
// with a window of 2 the next one starts at 8.
TEST(DetectHorzAreas, AJumpEndsAnAreaAndTheNextStartsAWindowLater) {
  GraphArray<double, double> curve;
  FillHeights(curve, {0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  // The two heights differ by 10. At tolerance 1 that exceeds five tolerances (5), so both areas
  // stay; at tolerance 3 the limit is 15 and only the later one is left.
  EXPECT_EQ(AreasOf(curve, 2, 1, 1), (std::vector<double>{0, 0, 5, 0, 8, 10, 14, 10}));
  // Within five tolerances of the first area's height the later area replaces it.
  EXPECT_EQ(AreasOf(curve, 2, 3, 1), (std::vector<double>{8, 10, 14, 10}));
  // A spread of exactly the tolerance is neither flat nor an end.
  EXPECT_TRUE(AreasOf(curve, 2, 0, 1).empty());
}

TEST(DetectHorzAreas, RangesStartByTheArraysOrder) {
  GraphArray<double, double> curve;
  FillHeights(curve, {0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  EXPECT_EQ(AreasOf(curve, 2, 1, 1, 8, 12), (std::vector<double>{8, 10, 11, 10}));
  // Only the order byte changes, not the points, yet the start moves from 8 to 9. This agrees with
  // FindValueBracket, whose hi for an exact hit is the hit itself in an unordered array and the
  // next index in an ascending one.
  curve.xValues.contentOrder = VSORT_ASCENDING;
  EXPECT_EQ(AreasOf(curve, 2, 1, 1, 8, 12), (std::vector<double>{9, 10, 11, 10}));
  curve.xValues.contentOrder = VSORT_NONE;
  // A start before the first point starts there; one past the last point finds nothing.
  EXPECT_EQ(AreasOf(curve, 2, 1, 1, -5, 4), (std::vector<double>{0, 0, 3, 0}));
  EXPECT_TRUE(AreasOf(curve, 2, 1, 1, 100, 200).empty());
}

// A scan that moves on by less than one point might never reach the end, so steps of 0, 0.5 and -1
// must return an empty list instead of looping. A curve without points must do the same, with and
// without a range.
TEST(DetectHorzAreas, RefusesWhatCouldNotEnd) {
  GraphArray<double, double> curve;
  FillHeights(curve, {1, 1, 1, 1});
  for (double step : {0.0, 0.5, -1.0}) EXPECT_TRUE(AreasOf(curve, 2, 1, step).empty()) << step;

  GraphArray<double, double> empty;
  EXPECT_TRUE(AreasOf(empty, 2, 1, 1).empty());
  EXPECT_TRUE(AreasOf(empty, 2, 1, 1, 1, 5).empty());
}
