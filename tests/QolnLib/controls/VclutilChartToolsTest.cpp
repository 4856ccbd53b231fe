/*
 * Runs the chart helper functions on real chart objects and reads the results back. One group
 * shows a form with a chart and compares surface pixels around XOR drawing; the other tests work
 * without a window and look at axis ranges, series order, axis binding, zoom settings and points.
 * Tables pair inputs with expected results where a rule has several branches. The text tests feed
 * records ended by line feeds, with fields split by carriage returns, into series.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/VclutilCharts.h"
#include "platform/chart/Chart.h"

namespace {

using ctltest::FormTest;

// Every pixel of a window's client area as its surface holds it now,
// without painting anything again.
std::vector<TColor> Pixels(TWinControl* control) {
  // Pixels are stored row by row, so the one at (x, y) has index y * width + x, and two copies of
  // an unresized control can be compared by position.
  std::vector<TColor> out;
  for (int y = 0; y < control->ClientHeight(); ++y)
    for (int x = 0; x < control->ClientWidth(); ++x) out.push_back(ctltest::SurfacePixel(control->Handle(), x, y));
  return out;
}

int Differences(const std::vector<TColor>& a, const std::vector<TColor>& b) {
  // Counts up to the end of the shorter list, so a difference in size would go unnoticed. The
  // callers compare copies of one chart that keeps its size.
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

class ChartOnForm : public FormTest {
protected:
  void SetUp() override {
    // The base set-up has to run first, as `form` is used straight after it.
    FormTest::SetUp();
    form->SetBounds(0, 0, 260, 200);
    // The form owns the chart and the series below, so they are freed with it and the fixture
    // keeps a plain pointer.
    chart = new TChart(form.get());
    chart->SetParent(form.get());
    chart->SetBounds(0, 0, 240, 170);
    chart->SetView3D(false);
    chart->Legend().SetVisible(false);
    chart->Title().SetCaption("XOR marks");
    auto* line = new TLineSeries(form.get());
    // The y values run 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, a zigzag that gives the plot some content.
    for (int i = 0; i < 10; ++i) line->AddXY(i, (i * 7) % 11);
    line->SetParentChart(chart);
    form->Show();
    // Pixels paints nothing itself, so the picture has to be on the surface before a test takes
    // its first copy.
    UpdateWindowTree(form->Handle());
  }
  TChart* chart = nullptr;
};

TEST_F(ChartOnForm, XorMarksDrawnTwiceLeaveThePictureAsItWas) {
  const std::vector<TColor> before = Pixels(chart);
  const TRect plot = chart->ChartRect();
  // The cross and the box are placed from the plot rectangle, so the checks below mean nothing if
  // the layout left almost no plot.
  ASSERT_GT(plot.Right - plot.Left, 20);
  const int x = (plot.Left + plot.Right) / 2, y = (plot.Top + plot.Bottom) / 2;

  DrawSmallCross(chart, x, y, clRed, psSolid);
  const std::vector<TColor> crossed = Pixels(chart);
  // Four ticks of seven pixels each.
  EXPECT_EQ(Differences(before, crossed), 28);
  // XOR with the same value twice gives the old pixel back (p ^ m ^ m = p). The drawing call is
  // thus also the erasing call, provided the arguments are the same.
  DrawSmallCross(chart, x, y, clRed, psSolid);
  EXPECT_EQ(Differences(before, Pixels(chart)), 0);

  const TRect box(plot.Left + 10, plot.Top + 10, plot.Left + 60, plot.Top + 40);
  DrawFocRect(chart, box, 1, clBlue, psDot);
  EXPECT_GT(Differences(before, Pixels(chart)), 0);
  DrawFocRect(chart, box, 1, clBlue, psDot);
  EXPECT_EQ(Differences(before, Pixels(chart)), 0);
  DrawFocRect(chart, box, 2, clBlue, psSolid);  // an even count changes nothing
  EXPECT_EQ(Differences(before, Pixels(chart)), 0);

  // On a plot of its own back colour the marks show in the colour asked for.
  DrawSmallCross(chart, x, y, clRed, psSolid);
  // Three passes leave one visible: the first two cancel each other and the third stays for the
  // saved picture.
  DrawFocRect(chart, box, 3, clBlue, psSolid);
  ctltest::SaveShot(form->Handle(), "chart_xor_marks");
}

TEST(VclutilChartToolsTest, FindByTitleTakesTheFirstExactTitle) {
  TChart chart(nullptr);
  TLineSeries a(nullptr), b(nullptr), c(nullptr);
  a.SetTitle("Hits");
  b.SetTitle("hits");
  c.SetTitle("Hits");
  // The order of attaching is the order of the search, which makes `a` and not `c` the first
  // "Hits".
  for (TChartSeries* s : {static_cast<TChartSeries*>(&a), static_cast<TChartSeries*>(&b), static_cast<TChartSeries*>(&c)})
    s->SetParentChart(&chart);
  EXPECT_EQ(FindByTitle("Hits", &chart), &a);
  EXPECT_EQ(FindByTitle("hits", &chart), &b);
  EXPECT_EQ(FindByTitle("Visits", &chart), nullptr);
  EXPECT_EQ(FindByTitle("Hits", nullptr), nullptr);
}

TEST(VclutilChartToolsTest, LimitChartZoomKeepsSpansAboutTheirCentres) {
  struct {
    double min, max, wantMin, wantMax;
  } const cases[] = {
      {0, 1, -1.5, 2.5},  // too narrow: widened to the smallest span
      {0, 100, 45, 55},   // too wide: narrowed to the largest span
      {0, 6, 0, 6},       // inside the limits: left alone
  };
  for (const auto& c : cases) {
    TChart chart(nullptr);
    chart.LeftAxis().SetMinMax(c.min, c.max);
    chart.RightAxis().SetMinMax(c.min, c.max);
    // Both vertical axes get 4 as smallest and 10 as largest span. The range 0..1 has centre 0.5
    // and span 1, so it becomes 0.5 ± 2, that is -1.5..2.5; 0..100 has centre 50 and becomes 50 ±
    // 5, that is 45..55.
    LimitChartZoom(&chart, 4, 4, 10, 10, 1);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Minimum(), c.wantMin);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), c.wantMax);
    EXPECT_DOUBLE_EQ(chart.RightAxis().Minimum(), c.wantMin);
    EXPECT_DOUBLE_EQ(chart.RightAxis().Maximum(), c.wantMax);
  }
  // The bottom axis only when it shows exact dates.
  TChart chart(nullptr);
  chart.BottomAxis().SetMinMax(0, 100);
  chart.BottomAxis().SetExactDateTime(false);
  // Limits of 0 and 1e9 keep the vertical axes out of play. The last argument is the largest span
  // of the bottom axis, so 0..100 would shrink to 45..55, but without exact dates it stays.
  LimitChartZoom(&chart, 0, 0, 1e9, 1e9, 10);
  EXPECT_EQ(chart.BottomAxis().Maximum(), 100);
  chart.BottomAxis().SetExactDateTime(true);
  LimitChartZoom(&chart, 0, 0, 1e9, 1e9, 10);
  EXPECT_EQ(chart.BottomAxis().Minimum(), 45);
  EXPECT_EQ(chart.BottomAxis().Maximum(), 55);
  LimitChartZoom(nullptr, 1, 1, 1, 1, 1);  // nothing without a chart
}

TEST(VclutilChartToolsTest, TouchSnapFixesTheShownRanges) {
  TChart chart(nullptr);
  chart.LeftAxis().SetMinMax(-3, 9);
  // Switched on after the range is set, so the helper has automatic scaling to turn off while the
  // range -3..9 must survive.
  chart.LeftAxis().SetAutomatic(true);
  MakeTChartTouchSnap(&chart);
  EXPECT_FALSE(chart.LeftAxis().Automatic());
  EXPECT_EQ(chart.LeftAxis().Minimum(), -3);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 9);
  EXPECT_FALSE(chart.TopAxis().Automatic());
}

TEST(VclutilChartToolsTest, ChangeAxisJoiningByText) {
  struct {
    const char* text;
    THorizAxis horiz;
    TVertAxis vert;
    bool xDates, yDates;
  } const cases[] = {
      {"Bottom Top HorizDate", aTopAxis, aLeftAxis, true, false},
      {"Right,VertDate", aBottomAxis, aRightAxis, false, true},
      {"Left Right", aBottomAxis, aRightAxis, false, false},  // the later word wins
      {"bottom top", aBottomAxis, aLeftAxis, false, false},  // case counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TLineSeries s(nullptr);
    // The x values start as dates, so the cases without "HorizDate" prove that the flag is cleared
    // and not merely left unset.
    s.XValues().SetDateTime(true);
    ChangeAxisJoining(&s, c.text);
    EXPECT_EQ(s.HorizAxis(), c.horiz);
    EXPECT_EQ(s.VertAxis(), c.vert);
    EXPECT_EQ(s.XValues().DateTime(), c.xDates);
    EXPECT_EQ(s.YValues().DateTime(), c.yDates);
  }
}

TEST(VclutilChartToolsTest, SeriesOrderTitlesAndOffsets) {
  TChart chart(nullptr);
  TLineSeries a(nullptr), b(nullptr), c(nullptr);
  a.SetParentChart(&chart);
  b.SetParentChart(&chart);
  c.SetParentChart(&chart);
  // Moving `a` from index 0 to the end shifts the others down by one, which puts `b` at 0.
  BringToFrontSeries(&a);
  EXPECT_EQ(chart.SeriesIndex(&a), 2);
  EXPECT_EQ(chart.SeriesIndex(&b), 0);
  BringToFrontSeries(&a);  // already last
  EXPECT_EQ(chart.SeriesIndex(&a), 2);

  chart.LeftAxis().Title().SetCaption("left");
  chart.RightAxis().Title().SetCaption("right");
  chart.BottomAxis().Title().SetCaption("bottom");
  // The series is just the way to its chart: the titles of both vertical axes go, whichever axis
  // the series uses, and the bottom title stays.
  ClearChartsYAxisesTitles(&b);
  EXPECT_EQ(chart.LeftAxis().Title().Caption(), "");
  EXPECT_EQ(chart.RightAxis().Title().Caption(), "");
  EXPECT_EQ(chart.BottomAxis().Title().Caption(), "bottom");

  chart.BottomAxis().SetMinMax(0, 200);
  chart.TopAxis().SetMinMax(0, 50);
  // The result is the distance as a percentage of the span of the series' own horizontal axis: (60
  // - 10) / 200 gives 25. On the top axis 10 and 20 lie 10 apart in a span of 50, which gives 20;
  // the sign is dropped.
  EXPECT_DOUBLE_EQ(GetScreenPercOffsetXofX2(&b, 60, 10), 25);
  b.SetHorizAxis(aTopAxis);
  EXPECT_DOUBLE_EQ(GetScreenPercOffsetXofX2(&b, 10, 20), 20);
  // An empty span cannot be divided by, so the result is 0, as it is for a series without a chart.
  chart.TopAxis().SetMinMax(5, 5);
  EXPECT_EQ(GetScreenPercOffsetXofX2(&b, 10, 20), 0);
  TLineSeries loose(nullptr);
  EXPECT_EQ(GetScreenPercOffsetXofX2(&loose, 10, 20), 0);
}

TEST(VclutilChartToolsTest, CheckSomethingsTunesAnimatedZoomByPointCount) {
  // Where the zoom is animated the steps equal 4000 / points: 2000 gives 2, 1000 gives 4 and 250
  // gives 16. With 2001 or 100 points it is off and the steps keep the 5 set below.
  struct {
    int points;
    bool animated;
    int steps;
  } const cases[] = {{2001, false, 5}, {2000, true, 2}, {1000, true, 4}, {250, true, 16}, {100, false, 5}};
  // The series vector is declared second so that the series are destroyed before the charts that
  // hold them.
  std::vector<std::unique_ptr<TChart>> charts;
  std::vector<std::unique_ptr<TLineSeries>> series;
  for (const auto& c : cases) {
    charts.push_back(std::make_unique<TChart>(nullptr));
    charts.back()->SetAnimatedZoom(false);
    charts.back()->SetAnimatedZoomSteps(5);
    // Split over two series: the count is the chart's total.
    for (int part = 0; part < 2; ++part) {
      series.push_back(std::make_unique<TLineSeries>(nullptr));
      // Part 0 takes the even and part 1 the odd numbers, so 2001 points split into 1001 and 1000.
      for (int i = part; i < c.points; i += 2) series.back()->AddXY(i, i);
      series.back()->SetParentChart(charts.back().get());
    }
  }
  CheckSomethings(charts[0].get(), charts[1].get(), charts[2].get(), charts[3].get(), charts[4].get());
  for (size_t i = 0; i < charts.size(); ++i) {
    SCOPED_TRACE(cases[i].points);
    EXPECT_EQ(charts[i]->AnimatedZoom(), cases[i].animated);
    EXPECT_EQ(charts[i]->AnimatedZoomSteps(), cases[i].steps);
    EXPECT_EQ(charts[i]->Gradient().Visible, IsScreenHighColor());
  }
  // The list ends at the first missing chart.
  TChart after(nullptr);
  // Starts as the opposite of what a visit would set, so an unchanged value shows that the chart
  // was not reached.
  after.Gradient().Visible = !IsScreenHighColor();
  CheckSomethings(charts[0].get(), nullptr, &after);
  EXPECT_NE(after.Gradient().Visible, IsScreenHighColor());
}

TEST(VclutilChartToolsTest, GuardPointIsAppendedOnce) {
  TChart chart(nullptr);
  TLineSeries line(nullptr);
  line.AddXY(1, 10);
  line.AddXY(2, 20);
  line.SetParentChart(&chart);
  TPointSeries points(nullptr);
  points.AddXY(1, 1);
  points.AddXY(2, 2);
  points.SetParentChart(&chart);
  TBarSeries single(nullptr);
  single.AddXY(1, 1);
  single.SetParentChart(&chart);

  // The line series gains a point 0.000001 beyond its last one in both x and y. The point series
  // and the bar series with a single point gain nothing.
  CorrectTeeChartLargeValuesBag(&chart);
  ASSERT_EQ(line.Count(), 3);
  EXPECT_DOUBLE_EQ(line.XValue(2), 2 + 0.000001);
  EXPECT_DOUBLE_EQ(line.YValue(2), 20 + 0.000001);
  EXPECT_EQ(line.RawValueColor(2), clTeeColor);
  EXPECT_EQ(points.Count(), 2);
  EXPECT_EQ(single.Count(), 1);
  // A second run finds the guard point in place and adds no other, so the helper may be called
  // repeatedly.
  CorrectTeeChartLargeValuesBag(&chart);
  EXPECT_EQ(line.Count(), 3);
}

TEST(VclutilChartToolsTest, FillSeriesFromText) {
  TPointSeries points(nullptr);
  points.AddXY(0, 0);
  // A record reads label, colour, y, x, so the first one gives the point (20, 10) with colour 255.
  // Records with fewer than four fields, such as "skipped" and the empty ones, are passed over.
  FillSeriesFromTextString("a\r255\r10\r20\n\"b\"\r'16711680'\r1.5\r-2\nskipped\r1\r2\n\n", &points, true);
  ASSERT_EQ(points.Count(), 2);
  EXPECT_EQ(points.XValue(0), 20);
  EXPECT_EQ(points.YValue(0), 10);
  EXPECT_EQ(points.XLabel(0), "a");
  EXPECT_EQ(points.RawValueColor(0), 255);
  EXPECT_EQ(points.XLabel(1), "b");  // quotes dropped
  EXPECT_EQ(points.XValue(1), -2);
  EXPECT_EQ(points.YValue(1), 1.5);
  // The quoted decimal 16711680 is 0xFF0000.
  EXPECT_EQ(points.RawValueColor(1), 0xFF0000);

  // Without the clear flag the points are added to those there.
  FillSeriesFromTextString("c\rx\ry\r7.9z", &points, false);
  ASSERT_EQ(points.Count(), 3);
  EXPECT_EQ(points.XValue(2), 7.9);  // the leading number counts
  EXPECT_EQ(points.YValue(2), 0);    // no number at all reads as 0
  EXPECT_EQ(points.RawValueColor(2), 0);

  TArrowSeries arrows(nullptr);
  // An arrow needs six fields: label, colour, start y, start x, end y, end x. The colour 9.7 is
  // cut to 9, and "short" is dropped although its four fields would do for a point.
  FillSeriesFromTextString("up\r9.7\r1\r2\r3\r4\nshort\r1\r2\r3", &arrows, true);
  ASSERT_EQ(arrows.Count(), 1);
  EXPECT_EQ(arrows.XValue(0), 2);
  EXPECT_EQ(arrows.YValue(0), 1);
  EXPECT_EQ(arrows.EndXValues().Value(0), 4);
  EXPECT_EQ(arrows.EndYValues().Value(0), 3);
  EXPECT_EQ(arrows.RawValueColor(0), 9);

  TLineSeries line(nullptr);  // other kinds take nothing from a text
  FillSeriesFromTextString("a\r1\r2\r3", &line, true);
  EXPECT_EQ(line.Count(), 0);
}

TEST(VclutilChartToolsTest, FillSeriesRefusesTooManyRecordsWithItsError) {
  std::string many;
  for (int i = 0; i < 513; ++i) many += "p\r1\r2\r3\n";
  TPointSeries points(nullptr);
  try {
    FillSeriesFromTextString(AnsiString(many), &points, true);
    FAIL() << "no error";
  } catch (const char* error) {
    EXPECT_STREQ(error, "SStrings capacity error");
  }
  std::string wide = "p";
  // The capacity also holds for the fields of one record: this one has 601. The good record put in
  // front of it shows how far the filling got.
  for (int i = 0; i < 600; ++i) wide += "\r1";
  EXPECT_THROW(FillSeriesFromTextString(AnsiString("a\r1\r2\r3\n" + wide), &points, true), const char*);
  EXPECT_EQ(points.Count(), 1);  // the points before the bad record stay
}

}  // namespace
