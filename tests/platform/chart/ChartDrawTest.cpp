#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ChartTestSupport.h"
#include "platform/chart/ChartDrawPlot.h"
#include "platform/chart/ChartDrawUtil.h"

using namespace charttest;

namespace {

// A flat chart on white with plain bars of three colours.
struct BarChart {
  TChart chart{nullptr};
  TBarSeries bars{nullptr};
  BarChart() {
    chart.SetColor(clWhite);
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    chart.LeftAxis().Grid().Visible = false;
    bars.Marks().SetVisible(false);
    bars.SetParentChart(&chart);
  }
};

TEST(ChartDraw, BarHeightsFollowValues) {
  BarChart b;
  b.bars.Add(10, "a", clRed);
  b.bars.Add(20, "b", clLime);
  b.bars.Add(40, "c", clBlue);
  auto bmp = TeeCreateBitmap(&b.chart, clWhite, TRect(0, 0, 400, 300));
  Extent red = Find(*bmp, clRed), green = Find(*bmp, clLime), blue = Find(*bmp, clBlue);
  ASSERT_GT(red.Height(), 10);
  EXPECT_NEAR(green.Height(), 2 * red.Height(), 3);
  EXPECT_NEAR(blue.Height(), 4 * red.Height(), 5);
  // All stand on the same base line, left to right in point order.
  EXPECT_NEAR(red.bottom, blue.bottom, 1);
  EXPECT_LT(red.right, green.left);
  EXPECT_LT(green.right, blue.left);
  EXPECT_NEAR(b.chart.ChartRect().Bottom, red.bottom, 1);
}

TEST(ChartDraw, InvertedAxisPutsTheFirstBarOnTop) {
  TChart chart(nullptr);
  chart.SetView3D(false);
  chart.Legend().SetVisible(false);
  THorizBarSeries h(nullptr);
  h.SetParentChart(&chart);
  h.Add(30, "", clRed);
  h.Add(10, "", clBlue);
  chart.LeftAxis().SetInverted(true);
  auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 300, 200));
  Extent red = Find(*bmp, clRed), blue = Find(*bmp, clBlue);
  EXPECT_LT(red.bottom, blue.top);
  EXPECT_NEAR(red.Width(), 3 * blue.Width(), 4);
}

TEST(ChartDraw, LegendHasOneEntryPerSeries) {
  TChart chart(nullptr);
  chart.SetColor(clWhite);
  chart.SetView3D(false);
  chart.Legend().SetAlignment(laTop);
  const TColor colors[] = {clRed, clLime, clBlue};
  std::vector<std::unique_ptr<TLineSeries>> lines;
  for (int i = 0; i < 3; ++i) {
    lines.push_back(std::make_unique<TLineSeries>(nullptr));
    lines.back()->SetTitle(AnsiString(std::string("line ") + std::to_string(i)));
    lines.back()->SetSeriesColor(colors[i]);
    lines.back()->SetParentChart(&chart);
    for (int x = 0; x < 5; ++x) lines.back()->AddXY(x, x * (i + 1));
  }
  lines[1]->SetShowInLegend(false);
  auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 400, 300));
  TRect legendArea(0, 0, 400, chart.ChartRect().Top);
  Extent red = Find(*bmp, clRed, legendArea), blue = Find(*bmp, clBlue, legendArea);
  EXPECT_GT(red.count, 10);
  EXPECT_GT(blue.count, 10);
  EXPECT_EQ(Find(*bmp, clLime, legendArea).count, 0);
  EXPECT_LT(red.right, blue.left);  // in series order
  EXPECT_GT(Find(*bmp, clLime).count, 0);  // the line itself is drawn
}

TEST(ChartDraw, RotatedLabelsFitInsideThePicture) {
  TChart chart(nullptr);
  chart.SetColor(clWhite);
  chart.SetView3D(false);
  chart.Legend().SetVisible(false);
  chart.LeftAxis().Grid().Visible = false;
  TBar3DSeries bars(nullptr);
  bars.Marks().SetVisible(false);
  bars.SetParentChart(&chart);
  for (int i = 0; i < 40; ++i) bars.AddBar(i, 5 + i % 7, "", 0, clBlue);
  chart.BottomAxis().SetLabelStyle(talText);
  chart.BottomAxis().SetLabelsAngle(90);
  chart.BottomAxis().SetLabelsSeparation(1);
  int calls = 0;
  chart.OnGetAxisLabel = [&](TChartAxis* axis, TChartSeries* s, int i, AnsiString& text) {
    if (axis != &chart.BottomAxis()) return;
    EXPECT_EQ(s, &bars);
    ++calls;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d Dec 2026", i + 1);
    text = buf;
  };
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->SetFont(chart.BottomAxis().LabelsFont());
  int widest = measure.Canvas()->TextExtent("30 Dec 2026").cx;
  chart.BottomAxis().SetLabelsSize(widest + 5);

  auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 483, 362));
  EXPECT_EQ(calls, 40);
  TRect below(0, chart.ChartRect().Bottom + 5, 483, 362);
  Extent text = Find(*bmp, clBlack, below);
  ASSERT_GT(text.count, 0);
  // Upright text: the labels run down from the axis as far as the widest
  // label, and stay inside the picture.
  EXPECT_GE(text.Height(), widest - 2);
  EXPECT_LT(text.bottom, 362);
  EXPECT_GE(text.left, 0);
  SavePng(*bmp, "date_bars_rotated.png");
}

// Ten wide labels under ten bars: where they have no room side by side the
// axis turns them upright (all drawn) when asked to, else draws every third
// or further, level; with no separation asked for, all are drawn as they come.
TEST(ChartDraw, CrowdedLabelsTurnUprightOrThin) {
  struct Case {
    bool turn;
    int separation;
    bool upright;
    bool all;
  };
  for (Case c : {Case{true, 1, true, true}, Case{false, 1, false, false}, Case{false, 0, false, true}}) {
    BarChart b;
    for (int i = 0; i < 10; ++i) b.bars.Add(5 + i, "", clBlue);
    b.chart.BottomAxis().SetLabelStyle(talText);
    b.chart.BottomAxis().SetLabelsSeparation(c.separation);
    b.chart.BottomAxis().SetLabelsTurnWhenCrowded(c.turn);
    b.chart.OnGetAxisLabel = [&](TChartAxis* axis, TChartSeries*, int i, AnsiString& text) {
      if (axis == &b.chart.BottomAxis()) text = AnsiString(std::to_string(20 + i) + " September 2023 (Wed)");
    };
    TeeCreateBitmap(&b.chart, clWhite, TRect(0, 0, 400, 300));
    std::string drawn;
    for (const auto& l : b.chart.AxisLabelBoxes()) {
      if (l.axis != &b.chart.BottomAxis()) continue;
      drawn += l.shown ? '#' : '.';
      EXPECT_EQ(l.box.Height() > l.box.Width(), c.upright) << l.text.c_str();
      EXPECT_GE(l.box.Top, b.chart.ChartRect().Bottom) << l.text.c_str();
    }
    const std::string where = "turn " + std::to_string(c.turn) + ", separation " + std::to_string(c.separation);
    ASSERT_EQ(drawn.size(), 10u) << where;
    if (c.all) {
      EXPECT_EQ(drawn, "##########") << where;
    } else {
      // Some left out, none alone between drawn ones or beside one at an end.
      EXPECT_NE(drawn.find('#'), std::string::npos) << where << ": " << drawn;
      EXPECT_NE(drawn.find('.'), std::string::npos) << where << ": " << drawn;
      EXPECT_EQ(drawn.find("#.#"), std::string::npos) << where << ": " << drawn;
      EXPECT_NE(drawn.substr(0, 2), ".#") << where << ": " << drawn;
      EXPECT_NE(drawn.substr(8), "#.") << where << ": " << drawn;
    }
  }
}

// The report's picture writers may draw one chart at two sizes at once: each
// drawing lists its labels apart, and the chart's list is then that of one
// whole drawing, as drawn alone at its size.
TEST(ChartDraw, OneChartDrawnOnTwoThreadsAtOnceListsTheLabelsOfOneDrawing) {
  BarChart b;
  for (int i = 0; i < 40; ++i) b.bars.Add(5 + i, AnsiString("bar " + std::to_string(i)), clBlue);
  b.chart.BottomAxis().SetLabelStyle(talText);
  const TRect sizes[] = {TRect(0, 0, 900, 300), TRect(0, 0, 300, 500)};
  auto listed = [&] {
    std::vector<std::string> boxes;
    for (const auto& l : b.chart.AxisLabelBoxes())
      boxes.push_back(std::string(l.text.c_str()) + (l.shown ? "#" : ".") + std::to_string(l.box.Left) + "," +
                      std::to_string(l.box.Top) + "," + std::to_string(l.box.Width()));
    return boxes;
  };
  std::vector<std::string> alone[2];
  for (int k = 0; k < 2; ++k) {
    TeeCreateBitmap(&b.chart, clWhite, sizes[k]);
    alone[k] = listed();
    ASSERT_FALSE(alone[k].empty());
  }
  ASSERT_NE(alone[0], alone[1]);
  for (int round = 0; round < 20; ++round) {
    std::thread other([&] { TeeCreateBitmap(&b.chart, clWhite, sizes[1]); });
    TeeCreateBitmap(&b.chart, clWhite, sizes[0]);
    other.join();
    const std::vector<std::string> got = listed();
    EXPECT_TRUE(got == alone[0] || got == alone[1]) << round;
  }
}

TEST(ChartDraw, BarsHaveDepthIn3D) {
  BarChart b;
  b.bars.Add(10, "", clRed);
  b.chart.SetChart3DPercent(30);
  auto flat = TeeCreateBitmap(&b.chart, clWhite, TRect(0, 0, 300, 200));
  EXPECT_EQ(Find(*flat, chartcolor::Shade(clRed, 70)).count, 0);
  b.chart.SetView3D(true);
  auto deep = TeeCreateBitmap(&b.chart, clWhite, TRect(0, 0, 300, 200));
  EXPECT_GT(Find(*deep, chartcolor::Shade(clRed, 70)).count, 20);   // the side face
  EXPECT_GT(Find(*deep, chartcolor::Shade(clRed, 130)).count, 20);  // the top face
}

TEST(ChartDraw, ArrowsAndTheChartsOwnCanvas) {
  TChart chart(nullptr);
  chart.SetView3D(false);
  chart.SetBevelOuter(bvRaised);
  TArrowSeries arrows(nullptr);
  arrows.SetParentChart(&chart);
  arrows.AddArrow(0, 0, 10, 10, "", clPurple);
  auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 200, 200));
  Extent e = Find(*bmp, clPurple);
  EXPECT_GT(e.Width(), 50);
  EXPECT_GT(e.Height(), 50);
  // Labels are measured in the chart's own canvas before it is ever shown.
  EXPECT_GT(chart.Canvas()->TextWidth("30 Dec 2026"), chart.Canvas()->TextWidth("1"));
}

TEST(ChartDraw, TitleHidesAndShows) {
  BarChart b;
  b.bars.Add(1, "", clRed);
  b.chart.Title().SetCaption("Title text");
  b.chart.Title().Font()->SetColor(clNavy);
  auto shown = TeeCreateBitmap(&b.chart, clWhite, TRect(0, 0, 300, 200));
  EXPECT_GT(Find(*shown, clNavy).count, 0);
  b.chart.Title().SetVisible(false);
  auto hidden = TeeCreateBitmap(&b.chart, clWhite, TRect(0, 0, 300, 200));
  EXPECT_EQ(Find(*hidden, clNavy).count, 0);
  EXPECT_LT(b.chart.ChartRect().Top, 40);
}

TEST(ChartDraw, NothingToDrawStillDraws) {
  TChart chart(nullptr);
  auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 200, 100));
  EXPECT_EQ(bmp->Width(), 200);
  TPieSeries pie(nullptr);
  pie.SetParentChart(&chart);
  pie.Add(0, "zero");
  pie.Add(-3, "negative");
  bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 200, 100));
  EXPECT_EQ(bmp->Height(), 100);
  auto none = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 0, 0));
  EXPECT_TRUE(none->Empty());
  auto tiny = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 3, 2));
  EXPECT_EQ(tiny->Width(), 3);
}

// A circled pie on white without a legend.
struct PieChart {
  TChart chart{nullptr};
  TPieSeries pie{nullptr};
  explicit PieChart(bool marks) {
    chart.SetColor(clWhite);
    chart.Legend().SetVisible(false);
    pie.SetParentChart(&chart);
    pie.Marks().SetVisible(marks);
    pie.SetCircled(true);
  }
};

TEST(ChartDraw, PieSlicesShareTheCircle) {
  PieChart p(false);
  p.chart.SetView3D(false);
  p.pie.Add(75, "a", clRed);
  p.pie.Add(25, "b", clBlue);
  auto bmp = TeeCreateBitmap(&p.chart, clWhite, TRect(0, 0, 300, 300));
  Extent red = Find(*bmp, clRed), blue = Find(*bmp, clBlue);
  ASSERT_GT(blue.count, 100);
  EXPECT_NEAR(double(red.count) / blue.count, 3.0, 0.3);
  EXPECT_NEAR(red.Width(), red.Height(), 2);  // circled
}

// Many small slices side by side: their marks' boxes overlap neither each
// other nor the pie, stay inside the picture, and keep their side.
TEST(ChartDraw, PieMarksOfSmallSlicesDoNotOverlap) {
  using chartdraw::PieMark;
  const TPoint center{200, 150};
  const int rx = 90, ry = 90;
  const TRect outer(0, 0, 400, 300);
  std::vector<PieMark> marks;
  // One large slice, then twenty thin ones whose tips lie a few pixels apart.
  const double kPi = 3.14159265358979323846;
  for (int i = 0; i < 21; ++i) {
    const double mid = (i == 0 ? 270.0 : 90.0 + i * 3.0 - 30.0) * kPi / 180;
    PieMark m;
    m.edge = {center.x + int(std::lround(std::cos(mid) * rx)), center.y - int(std::lround(std::sin(mid) * ry))};
    m.tip = {m.edge.x + int(std::lround(std::cos(mid) * 8)), m.edge.y - int(std::lround(std::sin(mid) * 8))};
    m.right = std::cos(mid) >= 0;
    m.text = TSize(40 + i, 13);
    m.share = i == 0 ? 0.4 : 0.03;
    marks.push_back(m);
  }
  const std::vector<TRect> boxes = chartdraw::LayOutPieMarks(marks, center, rx, ry, 0, outer);
  ASSERT_EQ(boxes.size(), marks.size());
  auto overlap = [](const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(boxes[i].IsEmpty());
    EXPECT_GE(boxes[i].Left, outer.Left);
    EXPECT_LE(boxes[i].Right, outer.Right);
    EXPECT_GE(boxes[i].Top, outer.Top);
    EXPECT_LE(boxes[i].Bottom, outer.Bottom);
    EXPECT_EQ(boxes[i].Left >= center.x, marks[i].right);
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(boxes[i], boxes[j])) << j;
    // No corner of a box lies on the pie.
    for (const TPoint p : {boxes[i].TopLeft(), boxes[i].BottomRight(), TPoint{boxes[i].Left, boxes[i].Bottom - 1},
                           TPoint{boxes[i].Right - 1, boxes[i].Top}}) {
      const double dx = double(p.x - center.x) / rx, dy = double(p.y - center.y) / ry;
      EXPECT_GT(dx * dx + dy * dy, 1.0) << p.x << "," << p.y;
    }
  }

  // Too many for the height: the marks of the smallest slices give way.
  std::vector<PieMark> crowded(40, marks[1]);
  for (size_t i = 0; i < crowded.size(); ++i) crowded[i].share = 0.001 * double(i + 1);
  const std::vector<TRect> some = chartdraw::LayOutPieMarks(crowded, center, rx, ry, 0, TRect(0, 0, 400, 120));
  int shown = 0;
  for (size_t i = 0; i < some.size(); ++i) {
    if (some[i].IsEmpty()) continue;
    ++shown;
    EXPECT_GE(i, crowded.size() - 8) << "a larger slice lost its mark";
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(!some[j].IsEmpty() && overlap(some[i], some[j]));
  }
  EXPECT_GT(shown, 4);
  EXPECT_LT(shown, 40);
}

// The same drawn, as a picture for a person to look at.
TEST(ChartDraw, APieWithManySmallSlicesDrawsItsMarks) {
  PieChart p(true);
  p.pie.Add(60, "big", clRed);
  for (int i = 0; i < 12; ++i) p.pie.Add(2 + i % 3, AnsiString("small ") + AnsiString(i), clBlue);
  auto bmp = TeeCreateBitmap(&p.chart, clWhite, TRect(0, 0, 520, 360));
  SavePng(*bmp, "pie_small_slices.png");
  EXPECT_GT(Find(*bmp, clRed).count, 1000);
}

}  // namespace

namespace {

TEST(ChartDrawText, CutTextKeepsWholeCharacters) {
  TBitmap b;
  b.SetSize(10, 10);
  AnsiString cut = chartdraw::FitText(b.Canvas(), "Zürich Zürich Zürich Zürich", 40);
  std::string s = cut.c_str();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s.substr(s.size() - 2), "..");
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if (uint8_t(s[i]) == 0xC3) {
      EXPECT_EQ(uint8_t(s[i + 1]) & 0xC0, 0x80);
    }
  }
  EXPECT_NE(uint8_t(s[s.size() - 3]), 0xC3);
  EXPECT_LE(b.Canvas()->TextWidth(cut), 40);
}

}  // namespace
