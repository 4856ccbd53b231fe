/*
 * Checks the distribution, trend and top charts by filling interval collections by hand, without
 * running an analysis. Each test puts counts into the module's intervals, builds a chart on a form
 * owned by the fixture, and then reads back series, labels and colours, or draws into a bitmap and
 * measures it. Intervals must be filled before the build, since the chart takes its values from
 * them at that moment. Several tests build twice on the same form, to show that nothing of the
 * first chart stays behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QolnLib/services/GetSelectedColor2.h"
#include "app/analysis/vAModule.h"
#include "app/reports/ReportCharts.h"
#include "app/statistics/vStrCollection.h"
#include "platform/rtl/DateFormat.h"
#include "tests/platform/chart/ChartTestSupport.h"

namespace {

// Kind numbers for CollectionOfKind. The pages collection holds named items and is cast to
// vStrCollection below; of the hits collection these tests set only the total.
constexpr int kPages = 0;
constexpr int kHits = 18;

class ReportCharts : public ::testing::Test {
protected:
  vAModule module;
  // Refers into module, so it has to be declared after it.
  vAInfo& info = module.info;
  TfrmGrByH time{nullptr};
  TfrmCirc top{nullptr};

  // Writes the total straight into one interval. No other interval changes, the whole range
  // included, so a test sets each bar it wants to see.
  void SetHits(vIntervalSeries& s, int index, uint64_t hits) { s.itemPtrs.data[index]->CollectionOfKind(kHits)->total = hits; }
  vCustomCollection* Hits() { return info.wholeRange.CollectionOfKind(kHits); }
  vStrCollection* Pages(vOneTimeIntervalInterest* interval) {
    return static_cast<vStrCollection*>(interval->CollectionOfKind(kPages));
  }
  // Calls the chart's label handler directly, as the axis would when drawing, so labels can be
  // checked without a bitmap. The text starts empty, so a handler that leaves it alone shows up as
  // an empty label.
  AnsiString BottomLabel(int i) {
    AnsiString text;
    time.ch1->OnGetAxisLabel(&time.ch1->BottomAxis(), time.ser1, i, text);
    return text;
  }
};

// A single busy hour would leave the axis one bar wide, so the hour before it is added: 14 gives
// the bars 13 and 14. Hour 0 has none before it, and the hour after is taken instead, giving 0 and
// 1.
TEST_F(ReportCharts, HoursWithOneBusyHourAreWidenedToTwoBars) {
  struct Case {
    int busy;
    double firstX;
    const char* firstLabel;
  };
  for (Case c : {Case{14, 13, "13"}, Case{0, 0, "0"}}) {
    // Drops the hits of the previous case; otherwise hour 14 would still be busy in the second
    // round and the range would reach from 0 to 14.
    info.Clear();
    SetHits(info.hours, c.busy, 7);
    BuildDistributionChart(&info, &time, Hits(), 0, 0);
    ASSERT_EQ(time.ser1->Count(), 2) << c.busy;
    EXPECT_EQ(time.ser1->XValue(0), c.firstX);
    EXPECT_EQ(BottomLabel(0), c.firstLabel);
    EXPECT_EQ(time.ch1->Title().Caption(), Hits()->title + " by hours");
    EXPECT_EQ(time.ch1->BottomAxis().Title().Caption(), "Hours");
    EXPECT_EQ(time.ch1->LeftAxis().Title().Caption(), Hits()->valueCaption);
  }
  // Still the chart of the last case, where hour 0 was widened to the right.
  EXPECT_EQ(BottomLabel(1), "1");
}

// Period 7 names no series of intervals: the chart stays empty and its caption is the plain
// collection title without a "by" part, although hour 3 has hits. Flag 1 in the last argument
// hides the title.
TEST_F(ReportCharts, UnknownPeriodGivesAnEmptyChartAndFlagHidesTitle) {
  SetHits(info.hours, 3, 7);
  BuildDistributionChart(&info, &time, Hits(), 7, 0);
  EXPECT_EQ(time.ser1->Count(), 0);
  EXPECT_EQ(time.ch1->Title().Caption(), Hits()->title);
  EXPECT_TRUE(time.ch1->Title().Visible());
  BuildDistributionChart(&info, &time, Hits(), 0, 1);
  EXPECT_FALSE(time.ch1->Title().Visible());
}

TEST_F(ReportCharts, WeekdayBarsCarryValueMarksAndDayNames) {
  SetHits(info.daysOfWeek, 1, 10);
  SetHits(info.daysOfWeek, 3, 250);
  BuildDistributionChart(&info, &time, Hits(), 1, 0);
  // The range runs from the first weekday with hits to the last, and an empty day between them
  // keeps its place.
  ASSERT_EQ(time.ser1->Count(), 3);  // Monday to Wednesday
  EXPECT_TRUE(time.ser1M->Active());
  ASSERT_EQ(time.ser1M->Count(), 2);  // Tuesday has no value
  // The mark stands at the weekday's index, 1 for Monday, not at its own position 0 in the series.
  EXPECT_EQ(time.ser1M->XValue(0), 1);
  EXPECT_EQ(time.ser1M->YValue(0), 5);  // 250 * 2 / 100
  EXPECT_EQ(time.ser1M->XLabel(0), "10");
  EXPECT_EQ(time.ser1M->XLabel(1), "250");
  EXPECT_EQ(BottomLabel(0), ShortDayNames[1]);
  EXPECT_EQ(BottomLabel(2), ShortDayNames[3]);
  EXPECT_FALSE(time.ch1->BottomAxis().Title().Visible());
  EXPECT_EQ(time.ch1->Title().Caption(), Hits()->title + " by Day Of Week");
}

// January and December alone stretch the range over all twelve months, but only those two get a
// value mark.
TEST_F(ReportCharts, MonthsAndDaysOfMonthAreLabelledByNameAndDayNumber) {
  SetHits(info.months, 0, 5);
  SetHits(info.months, 11, 7);
  BuildDistributionChart(&info, &time, Hits(), 3, 0);
  EXPECT_EQ(time.ser1->Count(), 12);
  EXPECT_EQ(time.ser1M->Count(), 2);
  EXPECT_EQ(BottomLabel(11), ShortMonthNames[11]);
  EXPECT_EQ(time.ch1->BottomAxis().LabelsAngle(), 0);

  // Index 4 is the 5th. As the only busy day it is widened by the day before, which gives the
  // labels "4" and "5".
  SetHits(info.daysOfMonth, 4, 3);
  BuildDistributionChart(&info, &time, Hits(), 2, 0);
  ASSERT_EQ(time.ser1->Count(), 2);
  EXPECT_EQ(BottomLabel(0), "4");
  EXPECT_EQ(BottomLabel(1), "5");
  EXPECT_EQ(time.ch1->Title().Caption(), Hits()->title + " by Day of month");
}

// Tried at 12 days, the longest range with level labels, and at 40, well past the turn.
TEST_F(ReportCharts, DateChartTurnsLabelsAtThirteenDays) {
  for (int days : {12, 40}) {
    // Both ends are included, so the last day is the first plus days - 1.
    CreateDayIntervals(&info, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 1) + days - 1);
    // Counts start at 1 so that no day is empty; with none on the first day the range could begin
    // later and the bar count would not match.
    for (int i = 0; i < days; ++i) SetHits(info.dates, i, 1 + i);
    BuildDistributionChart(&info, &time, Hits(), 4, 0);
    EXPECT_EQ(time.ser1->Count(), days);
    EXPECT_EQ(time.axisLabels.count, days);
    EXPECT_EQ(time.ch1->BottomAxis().LabelsAngle(), days >= 13 ? 90 : 0);
    EXPECT_EQ(BottomLabel(0), FormatDateLabel(0, EncodeDate(2026, 1, 1)));
  }
}

// A dates chart of every length from 1 to 60 days, at the sizes reports draw
// charts at: the default template's, the form's own and the renderer's
// default. Every date has its label (drawn, or left out for room); no two
// drawn labels of the chart overlap, whichever axis they belong to; each lies
// inside the picture; and no label is left out while the labels next to it
// are drawn: where they have no room all together, every third or further
// is drawn, never a lone gap.
TEST_F(ReportCharts, DateLabelsNeverOverlapAndNoneIsMissedBetweenItsNeighbours) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{760, 320}, Size{483, 362}, Size{300, 200}}) {
    for (int days = 1; days <= 60; ++days) {
      const std::string where = std::to_string(days) + " days at " + std::to_string(size.width) + "x" +
                                std::to_string(size.height);
      const TDateTime first = EncodeDate(2023, 10, 2);
      CreateDayIntervals(&info, first, first + days - 1);
      // The product is taken before the remainder: day 7 gives 259 % 250 = 9 and so 109. Values
      // stay between 100 and 349, so no date is without hits.
      for (int i = 0; i < days; ++i) SetHits(info.dates, i, 100 + 37 * i % 250);
      BuildDistributionChart(&info, &time, Hits(), 4, 1);
      // The label boxes read below come from this drawing, as the picture size enters only here;
      // drawing has to come first.
      auto bmp = TeeCreateBitmap(time.ch1, clWhite, TRect(0, 0, size.width, size.height));
      if (days % 10 == 0 || days == 55)  // pictures for a person to look at
        charttest::SavePng(*bmp, "dates_" + std::to_string(days) + "_" + std::to_string(size.width) + ".png");
      const auto& labels = time.ch1->AxisLabelBoxes();

      // Both lists point into labels, which stays unchanged until the next round. The first takes
      // every bottom label, drawn or not; the second takes the drawn labels of all axes.
      std::vector<const TChart::AxisLabelBox*> bottom, drawn;
      for (const auto& l : labels) {
        if (l.axis == &time.ch1->BottomAxis()) bottom.push_back(&l);
        if (!l.shown) continue;
        drawn.push_back(&l);
        EXPECT_GE(l.box.Left, 0) << where << ": " << l.text.c_str();
        EXPECT_GE(l.box.Top, 0) << where << ": " << l.text.c_str();
        EXPECT_LE(l.box.Right, size.width) << where << ": " << l.text.c_str();
        EXPECT_LE(l.box.Bottom, size.height) << where << ": " << l.text.c_str();
      }
      // Labels left out for room are counted too. The assertion also protects front() below from
      // an empty list.
      ASSERT_EQ(int(bottom.size()), days) << where;
      EXPECT_EQ(bottom.front()->text, FormatDateLabel(0, first)) << where;
      for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b) {
          const TRect &p = drawn[a]->box, &q = drawn[b]->box;
          // Boxes that only touch do not count as overlapping: one that ends at 50 and one that
          // starts at 50 pass.
          EXPECT_FALSE(p.Left < q.Right && q.Left < p.Right && p.Top < q.Bottom && q.Top < p.Bottom)
              << where << ": \"" << drawn[a]->text.c_str() << "\" and \"" << drawn[b]->text.c_str() << "\" overlap";
        }
      // Level labels side by side do not run together: a blank's room at least.
      std::vector<TRect> level;
      // A box wider than it is tall is taken as a level label. Turned ones stand closer together
      // by nature and are held only to the overlap check above.
      for (const auto* l : bottom)
        if (l->shown && l->box.Width() > l->box.Height()) level.push_back(l->box);
      // Sorted by left edge, so that comparing each box with the one before it covers all
      // neighbours.
      std::sort(level.begin(), level.end(), [](const TRect& p, const TRect& q) { return p.Left < q.Left; });
      for (size_t i = 1; i < level.size(); ++i)
        EXPECT_GE(level[i].Left - level[i - 1].Right, level[i].Height() / 4) << where << ": labels run together";
      for (const TChartAxis* axis : {&time.ch1->BottomAxis(), &time.ch1->LeftAxis()}) {
        std::vector<bool> shown;
        for (const auto& l : labels)
          if (l.axis == axis) shown.push_back(l.shown);
        for (size_t i = 0; i < shown.size(); ++i) {
          // A missing neighbour at either end counts as drawn, so leaving out the first label
          // while the second is shown fails as well. Drawn, out, drawn is an error; drawn, out,
          // out, drawn passes. An axis with a single label is excused.
          const bool before = i == 0 || shown[i - 1], after = i + 1 == shown.size() || shown[i + 1];
          EXPECT_FALSE(!shown[i] && before && after && shown.size() > 1)
              << where << ": label " << i << " of " << shown.size() << " is left out between drawn ones";
        }
      }
    }
  }
}

TEST_F(ReportCharts, BarHeightsFollowTheValues) {
  SetHits(info.hours, 10, 10);
  SetHits(info.hours, 11, 20);
  SetHits(info.hours, 12, 40);
  BuildDistributionChart(&info, &time, Hits(), 0, 0);
  // Set after the build, to give the bars a colour that can be searched for in the bitmap.
  time.ser1->SetSeriesColor(clRed);
  auto bmp = TeeCreateBitmap(time.ch1, clWhite, TRect(0, 0, 483, 362));
  // Each bar is a column of red; measure the three columns apart.
  charttest::Extent all = charttest::Find(*bmp, clRed);
  ASSERT_GT(all.count, 0);
  // The three hours are neighbours with bars of equal width, so a third of the red area holds one
  // bar.
  const int third = all.Width() / 3;
  auto column = [&](int k) {
    return charttest::Find(*bmp, clRed, TRect(all.left + k * third, 0, all.left + (k + 1) * third, 362));
  };
  const int h10 = column(0).Height(), h20 = column(1).Height(), h40 = column(2).Height();
  // With too small a first bar the pixel tolerances below would hide a wrong ratio. At a height of
  // 60 the others have to be 120 within 4 and 240 within 6.
  ASSERT_GT(h10, 5);
  EXPECT_NEAR(h20, 2 * h10, 4);
  EXPECT_NEAR(h40, 4 * h10, 6);
}

// Pages over 30 days: item k is requested k + 1 times a day.
class TrendChart : public ReportCharts {
protected:
  void SetUp() override {
    // First day plus 29 gives 30 dates, both ends included; the totals expected below are daily
    // counts times 30.
    CreateDayIntervals(&info, EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 1) + 29);
    for (int l = 0; l < info.dates.itemPtrs.count; ++l) {
      vStrCollection* p = Pages(info.dates.itemPtrs.data[l]);
      // Item k comes from k clients a day.
      for (int k = 0; k < 7; ++k) {
        vOneStrCollectionItem* item = p->CountItem(Name(k), k + 1);
        // The sub keys are the clients: item 6 gets six of them, item 0 none. The same numbers
        // return every day, yet the chart adds up daily counts, so item 6 comes to 6 * 30 = 180.
        for (int client = 1; client <= k; ++client) item->AddSubKey(client);
      }
      p->Sort();
    }
    Pages(&info.wholeRange)->sortMode = 0;
  }
  static std::string Name(int k) {
    // Backslashes and a name of 50 letters, to exercise both the turning of slashes and the
    // cutting of long titles.
    if (k == 6) return "\\folder\\" + std::string(50, 'a');
    return "/page" + std::to_string(k) + ".html";
  }
};

TEST_F(TrendChart, TopItemsBecomeLinesOrderedAndColouredByTotal) {
  module.siteSettings.maxPopularItems = 5;
  BuildDistributionChart(&info, &time, Pages(&info.wholeRange), 4, 0);
  TChart* chart = time.ch1;
  // Five lines and the three series that belong to the form.
  ASSERT_EQ(chart->SeriesCount(), 8);
  ASSERT_EQ(time.trendSeries.size(), 5u);
  EXPECT_TRUE(chart->View3D());
  EXPECT_TRUE(chart->Legend().Visible());
  EXPECT_FALSE(time.ser1->Active());
  std::vector<TChart::LegendEntry> legend = chart->LegendEntries();
  ASSERT_EQ(legend.size(), 5u);
  const int lineColors[16] = {0x297C2C, 0x011D9C, 0xC00601, 0xC07401, 0x4D9B58, 0x07C8F8, 0xFF8000, 0x15690C,
                              0xC08080, 0x15EA25, 0x969696, 0xFC83B9, 0xF8C807, 0xF30C46, 0xE903FC, 0x000000};
  for (int pos = 0; pos < 5; ++pos) {
    auto* line = dynamic_cast<TLineSeries*>(chart->Series(pos));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Count(), 30);
    // Colours are handed out backwards from entry 8: the busiest line takes entry 8 and the fifth
    // takes entry 4.
    EXPECT_EQ(line->SeriesColor(), TColor(lineColors[8 - pos]));
    EXPECT_EQ(line->Pointer().Brush()->Color(), line->SeriesColor());
    EXPECT_EQ(line->LinePen()->Color(), TColor(GetSelectedColor2(unsigned(lineColors[8 - pos]), 20, 20, 20)));
    EXPECT_FALSE(line->Pointer().Visible());
    EXPECT_EQ(legend[size_t(pos)].text, line->Title());
  }
  // The busiest first, with its long path cut and both counts: 6 clients and 7 hits a day.
  EXPECT_EQ(chart->Series(0)->Tag, 180);
  // The title keeps 41 characters of the path, 8 for "/folder/" and 33 letters, and then "..". The
  // counts are 6 * 30 clients and 7 * 30 hits.
  EXPECT_EQ(chart->Series(0)->Title(), "/folder/" + AnsiString(std::string(33, 'a').c_str()) + ".. ( 180 un. 210 hits )");
  EXPECT_EQ(chart->Series(1)->Title(), "/page5.html ( 150 un. 180 hits )");
  EXPECT_EQ(chart->Series(4)->Tag, 60);
  // The points follow the clients, 6 a day, and not the 7 hits.
  EXPECT_EQ(chart->Series(0)->XLabel(0), "6");
  EXPECT_EQ(chart->Series(0)->YValue(0), 6);

  // Resetting takes the trend lines out again and leaves the form's own series.
  time.ResetChart();
  EXPECT_EQ(chart->SeriesCount(), 3);
}

TEST_F(TrendChart, FirstCountsArePlottedWithoutSecondCounts) {
  for (int l = 0; l < info.dates.itemPtrs.count; ++l) {
    vStrCollection* p = Pages(info.dates.itemPtrs.data[l]);
    // Throws away the items from SetUp together with their clients. The new ones carry hits only,
    // so lines and titles fall back to hits: page 5 has 6 a day, 180 in all, and the title shows a
    // single count.
    p->Clear();
    for (int k = 0; k < 7; ++k) p->CountItem(Name(k), k + 1);
    p->Sort();
  }
  module.siteSettings.maxPopularItems = 3;
  BuildDistributionChart(&info, &time, Pages(&info.wholeRange), 1 + 3, 0);
  ASSERT_EQ(time.trendSeries.size(), 3u);
  EXPECT_EQ(time.ch1->Series(1)->Title(), "/page5.html ( 180 )");
  EXPECT_EQ(time.ch1->Series(1)->YValue(0), 6);
}

class TopChart : public ReportCharts {
protected:
  vStrCollection* c = nullptr;
  void SetUp() override {
    c = Pages(&info.wholeRange);
    // Sums to 100, so shares are the counts; the 2 is exactly 2 %.
    int counts[10] = {1, 1, 1, 1, 2, 10, 12, 14, 18, 40};
    // Names carry position and count, so a label such as "p9_40" tells which item it came from.
    // Items go in from small to large, which leaves the ordering to Sort.
    for (int i = 0; i < 10; ++i) c->CountItem("p" + std::to_string(i) + "_" + std::to_string(counts[i]), counts[i]);
    c->Sort();
    // The six largest are 40, 18, 14, 12, 10 and 2. The last has exactly 2 % and gets no slice or
    // bar of its own, so five remain.
    c->topChartItems = 6;
  }
};

TEST_F(TopChart, PieDrawsSharesOverTwoPercentAndOther) {
  c->topChartBars = 0;
  c->chartLabelFlags = 1;
  BuildTopChart(&info, &top, c, 0);
  EXPECT_TRUE(top.ser1->Active());
  EXPECT_FALSE(top.serHBars->Active());
  EXPECT_TRUE(top.ch1->View3D());
  ASSERT_EQ(top.ser1->Count(), 6);
  const TColor pie[5] = {0x792826, 0x395DCC, 0x4D9B58, 0xB34D8C, 0xF30C46};
  const double values[5] = {40, 18, 14, 12, 10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(top.ser1->YValue(i), values[i]);
    EXPECT_EQ(top.ser1->RawValueColor(i), pie[i]);
  }
  EXPECT_EQ(top.ser1->XLabel(0), "p9_40 (40.0%)");
  // What the five slices leave over: the 2 and the four items of 1.
  EXPECT_EQ(top.ser1->YValue(5), 6);
  EXPECT_EQ(top.ser1->XLabel(5), "Other (6.0%)");
  EXPECT_EQ(top.ser1->RawValueColor(5), clWhite);
  EXPECT_EQ(top.ch1->Title().Caption(), c->title + " - top chart");
}

// Flag 2 puts the count into the label in place of the share. The pie series has to end up empty
// as well as inactive, since both series sit on the same form.
TEST_F(TopChart, BarsPutTheLargestRowOnTopWithoutOther) {
  c->topChartBars = 1;
  c->chartLabelFlags = 2;
  BuildTopChart(&info, &top, c, 0);
  EXPECT_FALSE(top.ch1->View3D());
  EXPECT_TRUE(top.serHBars->Active());
  EXPECT_FALSE(top.ser1->Active());
  EXPECT_EQ(top.ser1->Count(), 0);
  ASSERT_EQ(top.serHBars->Count(), 5);
  ASSERT_EQ(top.barLabels.count, 5);
  EXPECT_EQ(top.barLabels.itemPtrs.data[0]->AsAnsiString(), "p9_40 ( 40 )");
  AnsiString label;
  // Asks for the label at axis position 4, which belongs to the smallest of the five bars;
  // barLabels runs from the largest at 0 downwards.
  top.ch1->OnGetAxisLabel(&top.ch1->LeftAxis(), top.serHBars, 4, label);
  EXPECT_EQ(label, "p5_10 ( 10 )");
}

// The second build must show the title again, so the flag cannot be left standing on the shared
// form.
TEST_F(TopChart, TitleHiddenOnlyForTheChartThatAsksForIt) {
  BuildTopChart(&info, &top, c, 1);
  EXPECT_FALSE(top.ch1->Title().Visible());
  BuildTopChart(&info, &top, c, 0);
  EXPECT_TRUE(top.ch1->Title().Visible());
}

// With a total of zero there are no shares to work out, and no lone "Other" slice may appear
// either.
TEST_F(ReportCharts, TopChartOfAnEmptyCollectionDrawsNothing) {
  vStrCollection* c = Pages(&info.wholeRange);
  c->topChartBars = 0;
  BuildTopChart(&info, &top, c, 0);
  EXPECT_EQ(top.ser1->Count(), 0);
}

// Flag 1 adds the share with one decimal (12.34 becomes 12.3) and flag 2 the count. With both set
// the count wins.
TEST(SliceLabel, FlagsChooseTheForm) {
  struct Case {
    int flags;
    const char* text;
  };
  for (Case c : {Case{0, "Germany"}, Case{1, "Germany (12.3%)"}, Case{2, "Germany ( 45 )"}, Case{3, "Germany ( 45 )"}})
    EXPECT_EQ(FormatSliceLabel("Germany", 12.34, 45, c.flags), c.text) << c.flags;
}

}  // namespace
