/*
 * Writes charts and series to a stream, reads them into fresh objects and compares, and checks
 * that settings left at their defaults are not written. The writer and the reader share one
 * stream, so it has to be set back to the start between them. The text form of a component allows
 * many settings to be compared at once.
 */
#include <gtest/gtest.h>

#include "platform/chart/Chart.h"
#include "platform/vcl/Streaming.h"

namespace {

TEST(ChartStreaming, AChartReadsBackEveryPublishedSetting) {
  TChart chart(nullptr);
  chart.SetName("Chart1");
  chart.Title().Text()->SetText("one\r\ntwo");
  chart.Title().SetBrushStyle(bsClear);
  chart.Foot().SetColor(clYellow);
  chart.Legend().SetLegendStyle(lsValues);
  chart.LeftAxis().SetMinMax(-1, 7.5);
  chart.BottomAxis().SetInverted(true);
  chart.BottomAxis().Grid().Style = 3;
  chart.TopAxis().Title().SetCaption("top");
  chart.RightAxis().SetAxisValuesFormat("0.0");
  chart.SetView3D(false);
  chart.SetBevelOuter(bvLowered);
  chart.SetMarginLeft(9);
  chart.Zoom().MinimumPixels = 4;
  chart.Gradient().EndColor = clRed;

  TMemoryStream stream;
  WriteComponent(stream, &chart);
  stream.SetPosition(0);
  TChart copy(nullptr);
  ReadComponent(stream, &copy);
  // A setting that is never written would be missing from both texts and still compare equal, so
  // the checks below read the copy directly.
  EXPECT_EQ(ComponentToText(&copy), ComponentToText(&chart));
  EXPECT_EQ(copy.Title().Text()->Count(), 2);
  // Setting a range turned Automatic off for the left axis; inverting the bottom axis must not do
  // so.
  EXPECT_FALSE(copy.LeftAxis().Automatic());
  EXPECT_EQ(copy.LeftAxis().Maximum(), 7.5);
  EXPECT_TRUE(copy.BottomAxis().Automatic());
  EXPECT_EQ(copy.BottomAxis().Grid().Style, 3);
  EXPECT_EQ(copy.RightAxis().AxisValuesFormat(), "0.0");
  EXPECT_EQ(copy.Zoom().MinimumPixels, 4);
  EXPECT_EQ(copy.BevelOuter(), bvLowered);
}

TEST(ChartStreaming, DefaultsStayOutOfTheStream) {
  TChart chart(nullptr);
  const AnsiString text = ComponentToText(&chart);
  // Names are searched for in the text, where npos means not found.
  for (const char* absent : {"Title.Visible", "Legend.Alignment", "LeftAxis.Automatic", "Zoom.Allow", "View3D"})
    EXPECT_EQ(text.view().find(absent), std::string_view::npos) << absent;
}

TEST(ChartStreaming, SeriesPublishTheirSettings) {
  TLineSeries line(nullptr);
  line.SetName("Line1");
  line.SetTitle("Hits");
  line.SetVertAxis(aRightAxis);
  line.SetActive(false);
  TMemoryStream stream;
  WriteComponent(stream, &line);
  stream.SetPosition(0);
  TLineSeries copy(nullptr);
  ReadComponent(stream, &copy);
  EXPECT_EQ(copy.RawTitle(), "Hits");
  EXPECT_EQ(copy.VertAxis(), aRightAxis);
  EXPECT_FALSE(copy.Active());
}

}  // namespace
