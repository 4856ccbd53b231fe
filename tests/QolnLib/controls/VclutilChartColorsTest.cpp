/*
 * Checks that a chart's colours can be stored, forced to black and white and put back. The fixture
 * gives the chart, its axes and its line series distinct values, and a flat list of them read
 * before and after lets one comparison judge the round trip. The record works in a fixed order:
 * GetColors stores the state, ForceBWColors overwrites the chart, RestColors writes the stored
 * state back. Line widths change through modifiers matched by series name, and the axis record is
 * also tried by itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QolnLib/controls/VclutilChartColors.h"
#include "platform/chart/Chart.h"

namespace {

// Every colour the records keep, read from the chart, for comparing states.
std::vector<int64_t> Colours(TChart& c) {
  // Enums, a flag and colours share one vector of int64_t, so a single == compares whole states. A
  // value is known by its position alone, so the reading order must not differ between two calls.
  std::vector<int64_t> v = {c.BevelOuter(),           c.Title().Font()->Color(), c.Title().Color(),
                            c.Title().Frame().Color,  c.Title().BrushStyle(),    c.Foot().Color(),
                            c.Foot().BrushStyle(),    c.Gradient().Visible,      c.Color()};
  for (TChartAxis* a : {&c.BottomAxis(), &c.LeftAxis(), &c.RightAxis(), &c.TopAxis()}) {
    for (int64_t x : {int64_t(a->LabelsFont()->Color()), int64_t(a->Axis().Color), int64_t(a->Grid().Color),
                      int64_t(a->MinorGrid().Color), int64_t(a->MinorTicks().Color), int64_t(a->Ticks().Color),
                      int64_t(a->TicksInner().Color), int64_t(a->Title().Font()->Color())})
      v.push_back(x);
  }
  for (TChartSeries* s : c.SeriesList()) {
    v.push_back(s->SeriesColor());
    v.push_back(s->Marks().BackColor());
    v.push_back(s->Marks().Font()->Color());
    // The pointer and the line pen belong to line series, so such a series adds six values and
    // another kind three.
    if (auto* line = dynamic_cast<TLineSeries*>(s)) {
      v.push_back(line->Pointer().Brush()->Color());
      v.push_back(line->Pointer().Pen()->Color());
      v.push_back(line->LinePen()->Width());
    }
  }
  return v;
}

class ColouredChart : public ::testing::Test {
protected:
  void SetUp() override {
    chart.SetBevelOuter(bvRaised);
    chart.Title().Font()->SetColor(0x112233);
    chart.Title().SetColor(0x445566);
    chart.Title().Frame().Color = 0x778899;
    chart.Foot().SetColor(0x123456);
    chart.Gradient().Visible = true;
    chart.SetColor(0x00C0FF);
    int k = 1;
    // k goes from 1 to 4 and sits in the high byte, the element in the low one: the left axis has
    // k = 2, so its grid gets 0x020003. A value restored to the wrong axis or element therefore
    // shows up.
    for (TChartAxis* a : {&chart.BottomAxis(), &chart.LeftAxis(), &chart.RightAxis(), &chart.TopAxis()}) {
      a->LabelsFont()->SetColor(0x010000 * k + 1);
      a->Axis().Color = 0x010000 * k + 2;
      a->Grid().Color = 0x010000 * k + 3;
      a->MinorGrid().Color = 0x010000 * k + 4;
      a->MinorTicks().Color = 0x010000 * k + 5;
      a->Ticks().Color = 0x010000 * k + 6;
      a->TicksInner().Color = 0x010000 * k + 7;
      a->Title().Font()->SetColor(0x010000 * k + 8);
      ++k;
    }
    for (int i = 0; i < 21; ++i) {
      auto s = std::make_unique<TLineSeries>(nullptr);
      s->SetName(AnsiString("Line") + AnsiString(i));
      // The index shifts these colours by 0x100: series 2 gets 0x210 here, 0x220 for the mark
      // background and 0x250 for the pointer's pen.
      s->SetSeriesColor(0x100 * i + 0x10);
      s->Marks().SetBackColor(0x100 * i + 0x20);
      s->Marks().Font()->SetColor(0x100 * i + 0x30);
      s->Pointer().Brush()->SetColor(0x100 * i + 0x40);
      s->Pointer().Pen()->SetColor(0x100 * i + 0x50);
      // Width 3 differs from the 1 and 7 used by the modifiers, so an applied modifier can be told
      // from an ignored one.
      s->LinePen()->SetWidth(3);
      s->SetParentChart(&chart);
      series.push_back(std::move(s));
    }
  }
  TChart chart{nullptr};
  // Declared after the chart so that the series are destroyed first, while the chart they are
  // attached to still exists.
  std::vector<std::unique_ptr<TLineSeries>> series;
};

TEST_F(ColouredChart, BlackAndWhiteThenRestoreGivesTheSameColours) {
  CHARTCOLORS saved;
  saved.modifierCount = 1;
  // Modifiers are matched with the series' Name, which SetUp builds from "Line" and the index, so
  // this one belongs to series[2].
  saved.modifiers[0].name = "Line2";
  saved.modifiers[0].bwWidth = 1;
  const std::vector<int64_t> before = Colours(chart);
  saved.GetColors(&chart);

  saved.ForceBWColors(&chart, false);
  EXPECT_EQ(chart.Color(), clWhite);
  EXPECT_FALSE(chart.Gradient().Visible);
  EXPECT_EQ(chart.BevelOuter(), bvNone);
  EXPECT_EQ(chart.Title().Font()->Color(), clBlack);
  EXPECT_EQ(chart.Title().BrushStyle(), bsClear);
  EXPECT_EQ(chart.Foot().BrushStyle(), bsClear);
  EXPECT_EQ(chart.LeftAxis().Grid().Color, 0xBFBFBF);
  EXPECT_EQ(chart.LeftAxis().Ticks().Color, clBlack);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(series[i]->SeriesColor(), clBlack);
    EXPECT_EQ(series[i]->Marks().BackColor(), clWhite);
    EXPECT_EQ(series[i]->Pointer().Pen()->Color(), clBlack);
  }
  EXPECT_EQ(series[2]->LinePen()->Width(), 1);  // the modifier's width
  // Forcing stores the width it replaces in the modifier itself. RestColors needs it, as the final
  // comparison includes the line widths.
  EXPECT_EQ(saved.modifiers[0].savedWidth, 3);
  EXPECT_EQ(series[3]->LinePen()->Width(), 3);
  // The record has 20 slots: the 21st series keeps its colours throughout.
  EXPECT_EQ(series[20]->SeriesColor(), 0x100 * 20 + 0x10);

  saved.RestColors(&chart);
  EXPECT_EQ(Colours(chart), before);
}

TEST_F(ColouredChart, BackgroundOnlyLeavesTextsLinesAndSeries) {
  CHARTCOLORS saved;
  saved.GetColors(&chart);
  // With true the background turns white, while the title font, the series colour and the grid
  // keep SetUp's values. The other tests pass false, which forces these too.
  saved.ForceBWColors(&chart, true);
  EXPECT_EQ(chart.Color(), clWhite);
  EXPECT_EQ(chart.Title().Font()->Color(), 0x112233);
  EXPECT_EQ(series[0]->SeriesColor(), 0x10);
  EXPECT_EQ(chart.LeftAxis().Grid().Color, 0x010000 * 2 + 3);
}

TEST_F(ColouredChart, DisabledAndUnusedModifiersAreIgnored) {
  CHARTCOLORS saved;
  saved.modifiers[0].name = "Line1";
  saved.modifiers[0].bwWidth = 7;
  saved.modifiers[1].name = "Line4";
  saved.modifiers[1].bwWidth = 7;
  saved.modifiers[1].disabled = 1;
  saved.modifierCount = 0;  // nothing in use yet
  EXPECT_EQ(saved.FindModif("Line1"), -1);
  saved.modifierCount = 2;
  EXPECT_EQ(saved.FindModif("Line1"), 0);
  EXPECT_EQ(saved.FindModif("line1"), -1);
  saved.modifierCount = 999;  // held inside the record
  EXPECT_EQ(saved.FindModif("nothing"), -1);
  // Both entries are in use again: Line1 takes width 7, while the disabled Line4 stays at 3.
  saved.modifierCount = 2;
  saved.GetColors(&chart);
  saved.ForceBWColors(&chart, false);
  EXPECT_EQ(series[1]->LinePen()->Width(), 7);
  EXPECT_EQ(series[4]->LinePen()->Width(), 3);
}

TEST(VclutilChartColorsTest, AxisRecordForcesGreyGridAndBlackRest) {
  TChart chart(nullptr);
  AXISCOLORREMEMBER axis;
  chart.TopAxis().Grid().Color = clRed;
  chart.TopAxis().Title().Font()->SetColor(clBlue);
  axis.GetColors(chart.TopAxis());
  // The call is static and so cannot touch `axis`, which still holds what GetColors stored before
  // it.
  AXISCOLORREMEMBER::ForceBWColors(chart.TopAxis());
  EXPECT_EQ(chart.TopAxis().Grid().Color, 0xBFBFBF);
  EXPECT_EQ(chart.TopAxis().Title().Font()->Color(), clBlack);
  axis.RestColors(chart.TopAxis());
  EXPECT_EQ(chart.TopAxis().Grid().Color, clRed);
  EXPECT_EQ(chart.TopAxis().Title().Font()->Color(), clBlue);
}

}  // namespace
