/*
 * Builds the two chart forms without an owner, sets their public fields or calls their methods,
 * and reads the chart's state back. Axis labels are reached by firing the chart's label event,
 * which passes the text by reference, so a text the handler leaves alone comes back as it went in.
 * A test that needs a form makes its own, so no form state carries over between tests.
 */
#include <gtest/gtest.h>

#include "app/analysis/vAModule.h"
#include "app/reports/Grbyh.h"
#include "app/reports/Grcircle.h"
#include "platform/rtl/DateFormat.h"

namespace {

// Asks the bottom axis for the label of point i by firing the event directly, without drawing. A
// "?" coming back means the handler wrote nothing.
AnsiString BottomLabel(TfrmGrByH& f, TChartSeries* s, int i) {
  AnsiString text = "?";
  f.ch1->OnGetAxisLabel(&f.ch1->BottomAxis(), s, i, text);
  return text;
}

TEST(ChartForm, TimeFormStartsAsDesigned) {
  TfrmGrByH f(nullptr);
  EXPECT_EQ(f.ch1->SeriesCount(), 3);
  EXPECT_EQ(f.ch1->Color(), clWhite);
  EXPECT_EQ(f.ch1->Legend().LegendStyle(), lsSeries);
  EXPECT_EQ(f.ch1->Legend().Alignment(), laTop);
  EXPECT_EQ(f.ch1->BottomAxis().LabelStyle(), talText);
  EXPECT_FALSE(f.ch1->BottomAxis().Grid().Visible);
  EXPECT_FALSE(f.ser0->Active());
  EXPECT_TRUE(f.ser1->Active());
  EXPECT_FALSE(f.ser1M->Active());
  EXPECT_FALSE(f.ser1M->Pointer().Visible());
  EXPECT_EQ(f.ser1->BarWidthPercent(), 80);
}

TEST(ChartForm, ResetClearsWhatTheLastChartLeft) {
  TfrmGrByH f(nullptr);
  for (int i = 0; i < 5; ++i) {
    // Five lines beside the three designed series make eight, so a count of 3 after the reset
    // shows that the added ones left the chart.
    auto* line = new TLineSeries(nullptr);
    line->SetParentChart(f.ch1);
    f.trendSeries.push_back(line);
  }
  f.ser1->AddBar(0, 5, "", 0);
  f.ser1M->SetActive(true);
  f.weekdayLabels = true;
  f.labelOffset = 4;
  f.axisLabels.Add(new zvar("x"));
  f.ch1->BottomAxis().SetLabelsAngle(90);
  f.ch1->BottomAxis().SetLabelsTurnWhenCrowded(true);
  f.ResetChart();
  EXPECT_EQ(f.ch1->SeriesCount(), 3);
  EXPECT_TRUE(f.trendSeries.empty());
  EXPECT_EQ(f.ser1->Count(), 0);
  EXPECT_FALSE(f.ser1M->Active());
  EXPECT_FALSE(f.weekdayLabels);
  EXPECT_EQ(f.labelOffset, 0);
  EXPECT_EQ(f.axisLabels.count, 0);
  EXPECT_EQ(f.ch1->BottomAxis().LabelsAngle(), 0);
  EXPECT_FALSE(f.ch1->BottomAxis().LabelsTurnWhenCrowded());
  EXPECT_FALSE(f.ch1->View3D());
}

TEST(ChartForm, BottomLabelsFromOffsetWeekdaysAndOwnLabels) {
  TfrmGrByH f(nullptr);
  f.ser1->AddBar(3, 1, "", 0);
  f.ser1->AddBar(4, 1, "", 0);
  f.labelOffset = 3;
  // Point 1 lies at x 4, which is also offset 3 plus index 1.
  EXPECT_EQ(BottomLabel(f, f.ser1, 1), "4");
  f.weekdayLabels = true;
  EXPECT_EQ(BottomLabel(f, f.ser1, 0), ShortDayNames[3]);
  f.weekdayLabels = false;
  // Five labels are needed to reach position 4: the point at index 1 has x 4 and takes "e", where
  // its index would give "b".
  for (const char* s : {"a", "b", "c", "d", "e"}) f.axisLabels.Add(new zvar(s));
  EXPECT_EQ(BottomLabel(f, f.ser1, 1), "e");  // by the point's x, not its index
  // Another axis is left alone.
  AnsiString text = "keep";
  f.ch1->OnGetAxisLabel(&f.ch1->LeftAxis(), f.ser1, 0, text);
  EXPECT_EQ(text, "keep");
}

// From 13 labels on they stand upright; from 3 on they stand upright too
// where the chart is drawn too narrow for them side by side.
TEST(ChartForm, ThirteenLabelsTurnVertical) {
  struct Case {
    int labels;
    int separation;
    int angle;
    bool turnWhenCrowded;
  };
  // The counts sit on both sides of each limit, 2 and 3, then 12 and 13.
  for (Case c : {Case{2, 0, 0, false}, Case{3, 1, 0, true}, Case{12, 1, 0, true}, Case{13, 1, 90, true},
                 Case{40, 1, 90, true}}) {
    TfrmGrByH f(nullptr);
    // The widest text stands at position 5, so a size taken from the first label alone would fail.
    // Both upright cases, 13 and 40, are long enough to hold it.
    for (int i = 0; i < c.labels; ++i) f.axisLabels.Add(new zvar(i == 5 ? "30 Dec 2026" : "1 Jan"));
    f.FitAxisLabels();
    EXPECT_EQ(f.ch1->BottomAxis().LabelsSeparation(), c.separation) << c.labels;
    EXPECT_EQ(f.ch1->BottomAxis().LabelsAngle(), c.angle) << c.labels;
    EXPECT_EQ(f.ch1->BottomAxis().LabelsTurnWhenCrowded(), c.turnWhenCrowded) << c.labels;
    if (c.angle == 90) {
      TCanvas* canvas = f.ch1->Canvas();
      // TextWidth measures in the canvas's current font, so the axis font has to be set first.
      canvas->SetFont(f.ch1->BottomAxis().LabelsFont());
      // The widest label counts as at least 20, then 5 is added: a text 60 wide gives 65, one 12
      // wide gives 25.
      EXPECT_EQ(f.ch1->BottomAxis().LabelsSize(), std::max(20, canvas->TextWidth("30 Dec 2026")) + 5);
    } else {
      EXPECT_EQ(f.ch1->BottomAxis().LabelsSize(), 0);
    }
  }
}

TEST(ChartForm, DateLabelLeavesOutTheSkippedYear) {
  const TDateTime d = EncodeDate(2026, 3, 7);
  EXPECT_EQ(FormatDateLabel(2026, d), AnsiString("7 ") + ShortMonthNames[2]);
  // A skipped year of 0 matches no date here, so the year stays. Month names count from zero, so
  // index 2 is March.
  EXPECT_EQ(FormatDateLabel(0, d), AnsiString("7 ") + ShortMonthNames[2] + " 2026");
  EXPECT_EQ(FormatDateLabel(2025, d), AnsiString("7 ") + ShortMonthNames[2] + " 2026");
}

TEST(ChartForm, FillAxisLabelsFromDatesAndMonths) {
  vAModule module;
  module.siteSettings.skipCurrentYear = 2026;
  // Two days across a year's end: 2025 stays in the first label, while 2026 equals the skipped
  // year and drops out of the second.
  CreateDayIntervals(&module.info, EncodeDate(2025, 12, 31), EncodeDate(2026, 1, 1));
  TfrmGrByH f(nullptr);
  f.FillAxisLabels(&module.info.dates, 0);
  ASSERT_EQ(f.axisLabels.count, 2);
  EXPECT_EQ(f.axisLabels.itemPtrs.data[0]->AsAnsiString(), AnsiString("31 ") + ShortMonthNames[11] + " 2025");
  EXPECT_EQ(f.axisLabels.itemPtrs.data[1]->AsAnsiString(), AnsiString("1 ") + ShortMonthNames[0]);
  // Empties the two date labels, so that the count of 12 below is the months' alone.
  f.ResetChart();
  f.FillAxisLabels(&module.info.months, 2);
  ASSERT_EQ(f.axisLabels.count, 12);
  EXPECT_EQ(f.axisLabels.itemPtrs.data[0]->AsAnsiString(), ShortMonthNames[0]);
  EXPECT_EQ(f.axisLabels.itemPtrs.data[11]->AsAnsiString(), ShortMonthNames[11]);
}

TEST(ChartForm, TopFormStartsAsDesignedAndLabelsBars) {
  TfrmCirc f(nullptr);
  EXPECT_EQ(f.ch1->SeriesCount(), 2);
  EXPECT_TRUE(f.ch1->View3D());
  EXPECT_TRUE(f.ch1->LeftAxis().Inverted());
  EXPECT_FALSE(f.ch1->BottomAxis().Visible());
  EXPECT_EQ(f.ch1->LeftAxis().LabelsSize(), 200);
  EXPECT_EQ(f.ch1->Legend().Alignment(), laLeft);
  EXPECT_TRUE(f.ser1->Circled());
  EXPECT_FALSE(f.serHBars->Active());
  // With a single label, index 0 finds it, while index 1 lies past the end and the incoming "3" is
  // kept.
  f.barLabels.Add(new zvar("first"));
  AnsiString text = "3";
  f.ch1->OnGetAxisLabel(&f.ch1->LeftAxis(), f.serHBars, 0, text);
  EXPECT_EQ(text, "first");
  text = "3";
  f.ch1->OnGetAxisLabel(&f.ch1->LeftAxis(), f.serHBars, 1, text);
  EXPECT_EQ(text, "3");
  f.ResetChart();
  EXPECT_EQ(f.barLabels.count, 0);
}

}  // namespace
