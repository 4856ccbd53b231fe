/*
 * Checks the chart's data side without drawing: the points of each kind of series, mark texts, pie
 * slices, the chart's list of series, legend entries and axis ranges. Points are added in order
 * and read back by index, and deleting one moves the later ones down. A chart lists series without
 * owning them: the component given to a series' constructor frees it, and whichever of chart and
 * series goes first has to undo the link.
 */
#include <gtest/gtest.h>

#include "platform/chart/Chart.h"

namespace {

TEST(ChartSeries, AddKeepsValuesLabelsAndColours) {
  TChart chart(nullptr);
  auto* s = new TBarSeries(&chart);
  s->SetParentChart(&chart);
  EXPECT_EQ(s->Add(10, "a", clRed), 0);
  // The next point gets x 2 and still stays behind this one at x 5: points keep the order of
  // adding and are not sorted by x.
  EXPECT_EQ(s->AddXY(5, 20, "b"), 1);
  s->Add(30);
  ASSERT_EQ(s->Count(), 3);
  EXPECT_DOUBLE_EQ(s->XValue(0), 0);
  EXPECT_DOUBLE_EQ(s->XValue(1), 5);
  EXPECT_DOUBLE_EQ(s->XValue(2), 2);  // Add places the point at its index
  EXPECT_DOUBLE_EQ(s->YValues().Total(), 60);
  EXPECT_EQ(s->XLabel(1), AnsiString("b"));
  // An index past the end gives empty text, not a failure.
  EXPECT_EQ(s->XLabel(7), AnsiString(""));
  EXPECT_EQ(s->ValueColor(0), clRed);
  EXPECT_EQ(s->ValueColor(1), s->SeriesColor());
  s->SetColorEachPoint(true);
  EXPECT_NE(s->ValueColor(1), s->ValueColor(2));
  s->Delete(0);
  // Indexes out of range are ignored, so two points remain after these calls.
  s->Delete(-1);
  s->Delete(9);
  ASSERT_EQ(s->Count(), 2);
  EXPECT_EQ(s->XLabel(0), AnsiString("b"));
  s->Clear();
  EXPECT_EQ(s->Count(), 0);
  // An empty list reports 0 as its maximum.
  EXPECT_DOUBLE_EQ(s->YValues().MaxValue(), 0);
}

TEST(ChartSeries, KindsPlaceTheirValues) {
  TChart chart(nullptr);
  THorizBarSeries h(nullptr);
  h.Add(7, "x");
  h.Add(9, "y");
  // Horizontal bars swap the roles: the value 9 goes to x and the index 1 to y. PointValue gives
  // the value whichever way the bars run.
  EXPECT_DOUBLE_EQ(h.XValue(1), 9);
  EXPECT_DOUBLE_EQ(h.YValue(1), 1);
  EXPECT_DOUBLE_EQ(h.PointValue(1), 9);
  EXPECT_TRUE(h.HorizontalValues());

  TBar3DSeries b(nullptr);
  b.AddBar(3, 12, "", 2);
  b.AddBar(4, 8, "", 0);
  EXPECT_DOUBLE_EQ(b.BarOrigin(0), 2);
  EXPECT_DOUBLE_EQ(b.OffsetValues().Value(1), 0);
  b.Delete(0);
  EXPECT_DOUBLE_EQ(b.XValue(0), 4);
  // The origins must be deleted in step with the values. Were the list left alone, the remaining
  // bar would take over the origin 2 of the deleted one.
  EXPECT_DOUBLE_EQ(b.BarOrigin(0), 0);

  TPieSeries p(nullptr);
  EXPECT_FALSE(p.UsesAxes());
  TLineSeries l(nullptr);
  EXPECT_FALSE(l.Pointer().Visible());
  EXPECT_STREQ(l.ClassType()->ClassName().c_str(), "TLineSeries");
}

TEST(ChartSeries, ArrowsKeepTheirEnds) {
  TArrowSeries a(nullptr);
  a.AddArrow(1, 2, 3, 4, "a");
  a.AddArrow(5, 6, 7, 8);
  EXPECT_DOUBLE_EQ(a.EndXValues().Value(1), 7);
  a.Delete(0);
  EXPECT_EQ(a.Count(), 1);
  // The end points move down with the start points: the arrow that ends at 7, 8 is now at index 0.
  EXPECT_DOUBLE_EQ(a.EndYValues().Value(0), 8);
  a.Clear();
  EXPECT_EQ(a.EndXValues().Count(), 0);
}

TEST(ChartSeries, MarkTextFollowsStyle) {
  TPieSeries p(nullptr);
  p.Add(25, "a");
  // The values add up to 100, so each percentage equals its value. The empty label makes smsLabel
  // fall back to the value, "75".
  p.Add(75, "");
  struct Case {
    TSeriesMarksStyle style;
    int index;
    const char* text;
  } cases[] = {{smsLabel, 0, "a"}, {smsLabel, 1, "75"}, {smsValue, 0, "25"},
               {smsPercent, 1, "75%"}, {smsLabelPercent, 0, "a 25%"}, {smsLabelValue, 0, "a 25"}};
  for (const Case& c : cases) {
    p.Marks().SetStyle(c.style);
    EXPECT_EQ(p.MarkText(c.index), AnsiString(c.text)) << int(c.style);
  }
}

TEST(ChartSeries, OtherSliceGathersSmallSlices) {
  TPieSeries p(nullptr);
  p.Add(50, "big");
  p.Add(1, "tiny");
  p.Add(2, "small");
  p.Add(47, "large");
  p.Add(-5, "negative");
  // The negative value gets no slice, so five points give four slices.
  EXPECT_EQ(p.Slices().size(), 4u);
  p.OtherSlice().SetStyle(poBelowPercent);
  // The four values total 100, so a limit of 5 percent gathers 1 and 2 into one slice of 3, placed
  // last. The others keep their index in the series: 47 is slice 1 but point 3.
  p.OtherSlice().SetValue(5);
  auto slices = p.Slices();
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_TRUE(slices[2].other);
  EXPECT_DOUBLE_EQ(slices[2].value, 3);
  EXPECT_EQ(slices[2].label, AnsiString("Other"));
  EXPECT_EQ(slices[1].point, 3);
}

TEST(ChartSeriesList, ChartListsSeriesItDoesNotOwn) {
  TComponent form(nullptr);
  auto chart = std::make_unique<TChart>(&form);
  auto* a = new TBarSeries(&form);
  auto* b = new TLineSeries(&form);
  auto* c = new TPointSeries(&form);
  chart->AddSeries(a);
  b->SetParentChart(chart.get());
  chart->AddSeries(c);
  chart->AddSeries(a);  // already there: stays where it is
  ASSERT_EQ(chart->SeriesCount(), 3);
  EXPECT_EQ(chart->Series(1), b);
  EXPECT_EQ(chart->Series(3), nullptr);
  EXPECT_EQ(b->ParentChart(), chart.get());
  EXPECT_NE(a->SeriesColor(), b->SeriesColor());

  // The order a, b, c becomes c, b, a, and moving c down one place then gives b, c, a.
  chart->ExchangeSeries(0, 2);
  EXPECT_EQ(chart->SeriesIndex(a), 2);
  chart->SeriesDown(c);
  EXPECT_EQ(chart->Series(1), c);

  delete b;  // freeing a series takes it off its chart
  EXPECT_EQ(chart->SeriesCount(), 2);
  // Taking a series off the chart only undoes the link; the form still owns it, so it can be used
  // on the next line.
  chart->RemoveSeries(a);
  EXPECT_EQ(a->ParentChart(), nullptr);
  EXPECT_EQ(chart->SeriesCount(), 1);

  chart.reset();  // the chart goes; the series stay with their owner
  EXPECT_EQ(c->ParentChart(), nullptr);
  // The two left are a and c, as b and the chart have been deleted.
  EXPECT_EQ(form.ComponentCount(), 2);
}

TEST(ChartSeriesList, FreeAllSeriesFreesThem) {
  TComponent form(nullptr);
  TChart chart(&form);
  for (int i = 0; i < 3; ++i) (new TLineSeries(&form))->SetParentChart(&chart);
  // The chart itself counts as the fourth component.
  EXPECT_EQ(form.ComponentCount(), 4);
  chart.FreeAllSeries();
  EXPECT_EQ(chart.SeriesCount(), 0);
  EXPECT_EQ(form.ComponentCount(), 1);
}

// Here the chart both lists and owns the series, so its destructor has to cope with a series
// leaving the list while being freed.
TEST(ChartSeriesList, SeriesOwnedByTheChartGoWithIt) {
  auto chart = std::make_unique<TChart>(nullptr);
  auto* s = new TBarSeries(chart.get());
  s->SetParentChart(chart.get());
  s->Add(1);
  chart.reset();  // no leak, no use after free (sanitizers watch)
}

TEST(ChartLegend, EntriesFollowSeriesOrStyle) {
  TChart chart(nullptr);
  TLineSeries a(nullptr), b(nullptr), hidden(nullptr), off(nullptr);
  a.SetTitle("first");
  b.SetTitle("second");
  hidden.SetShowInLegend(false);
  off.SetActive(false);
  // The hidden series stands between the two shown, so skipping it must not end or shift the
  // entries.
  for (TChartSeries* s : std::initializer_list<TChartSeries*>{&a, &hidden, &b, &off}) chart.AddSeries(s);
  a.SetSeriesColor(clRed);
  b.SetSeriesColor(clBlue);
  auto entries = chart.LegendEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, AnsiString("first"));
  EXPECT_EQ(entries[0].color, clRed);
  EXPECT_EQ(entries[1].text, AnsiString("second"));
  EXPECT_EQ(entries[1].color, clBlue);

  // Positions count hidden series too: 0 and 2 are a and b.
  chart.ExchangeSeries(0, 2);
  EXPECT_EQ(chart.LegendEntries()[0].text, AnsiString("second"));

  TChart pieChart(nullptr);
  TPieSeries pie(nullptr);
  pie.Add(3, "x", clYellow);
  pie.Add(1, "y", clWhite);
  pieChart.AddSeries(&pie);
  pieChart.Legend().SetTextStyle(ltsPlain);
  entries = pieChart.LegendEntries();  // one pie: an entry per slice
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].text, AnsiString("y"));
  EXPECT_EQ(entries[1].color, clWhite);
  pieChart.Legend().SetLegendStyle(lsSeries);
  EXPECT_EQ(pieChart.LegendEntries().size(), 1u);
}

TEST(ChartAxis, RangeAndFormat) {
  TChart chart(nullptr);
  TChartAxis& axis = chart.LeftAxis();
  EXPECT_TRUE(axis.Automatic());
  // Bounds given the wrong way round are swapped, and setting them ends automatic scaling.
  axis.SetMinMax(10, 2);
  EXPECT_FALSE(axis.Automatic());
  EXPECT_DOUBLE_EQ(axis.Minimum(), 2);
  EXPECT_DOUBLE_EQ(axis.Maximum(), 10);
  axis.SetAxisValuesFormat("0");
  EXPECT_EQ(axis.FormatValue(12.6), AnsiString("13"));
  axis.SetAxisValuesFormat("0.0");
  // 2.25 is exact in binary, so this is a true tie, and it goes to the even digit: 2.2, not 2.3.
  EXPECT_EQ(axis.FormatValue(2.25), AnsiString("2.2"));
  axis.SetAxisValuesFormat("#,##0.###");
  EXPECT_EQ(axis.FormatValue(2.5), AnsiString("2.5"));
  // The value rounds to zero at three decimals, and the minus sign must go with it.
  EXPECT_EQ(axis.FormatValue(-0.0001), AnsiString("0"));
  chart.Title().SetCaption("Hits");
  EXPECT_EQ(chart.Title().Text()->Count(), 1);
  chart.Title().SetCaption("");
  EXPECT_FALSE(chart.Title().IsShown());
}

}  // namespace
