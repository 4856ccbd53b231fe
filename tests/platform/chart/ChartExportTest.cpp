/*
 * Draws charts off screen and checks the result by file size, by palette and by where given
 * colours lie. FillBars sets up the hourly bar chart that two of the tests share. The size and GIF
 * tests write a file and read it back, while the picture tests search the bitmap in memory with
 * Find and also save it as a PNG to look at. Find matches exact colours only, so the tests rely on
 * flat drawing and on colours taken from the series themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ChartTestSupport.h"

using namespace charttest;

namespace {

// A report-like chart: 3-D bars with a title, a legend and marks.
void FillBars(TChart& chart, TBar3DSeries& bars) {
  chart.SetColor(clWhite);
  chart.SetChart3DPercent(20);
  chart.Title().SetCaption("Hits by hours");
  chart.Title().Font()->SetStyle(TFontStyles{fsBold});
  chart.LeftAxis().Title().SetCaption("Hits");
  chart.LeftAxis().Grid().Color = clSilver;
  chart.BottomAxis().Title().SetCaption("Hours");
  chart.BottomAxis().Grid().Visible = false;
  chart.BottomAxis().SetLabelStyle(talText);
  chart.BottomAxis().SetAxisValuesFormat("0");
  chart.Legend().SetAlignment(laTop);
  bars.SetTitle("Hits");
  bars.SetBarWidthPercent(80);
  bars.Marks().SetVisible(false);
  bars.SetParentChart(&chart);
  const int values[] = {3, 1, 0, 0, 2, 8, 20, 44, 61, 70, 66, 58, 49, 52, 60, 57, 40, 31, 22, 18, 12, 9, 6, 4};
  // The hour is the x value, so the bars stand at 0 to 23 with the peak of 70 at hour 9. Each bar
  // starts from 0, and clTeeColor leaves it in the series colour, which the picture test later
  // searches for.
  for (int i = 0; i < 24; ++i) bars.AddBar(i, values[i], "", 0, clTeeColor);
}

class ChartExport : public ::testing::Test {
protected:
  // OutDir creates the folder when needed, so the path can be written to at once. The result is a
  // temporary: its c_str() lasts only to the end of the full expression it is used in.
  std::string Path(const char* name) { return OutDir() + "/" + name; }
};

TEST_F(ChartExport, FilesHaveTheExactSizeAsked) {
  TChart chart(nullptr);
  TBar3DSeries bars(nullptr);
  FillBars(chart, bars);
  // JPEG codes blocks of 8 x 8 pixels, and 483 x 362 and 445 x 321 are not multiples of 8, so a
  // size rounded to whole blocks would show. The last size leaves very little room for title,
  // legend and axes.
  const TSize sizes[] = {{483, 362}, {445, 321}, {120, 40}};
  for (TSize s : sizes) {
    // Each round overwrites the same three files, so they have to be read back before the next
    // size.
    TeeSaveToBitmap(&chart, Path("size.bmp").c_str(), TRect(0, 0, s.cx, s.cy));
    TeeSaveToJPEG(&chart, Path("size.jpg").c_str(), s.cx, s.cy);
    auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, s.cx, s.cy));
    TGIFImage gif;
    gif.SetColorReduction(rmNone);
    gif.SetReductionBits(4);
    gif.Assign(bmp.get());
    gif.SaveToFile(Path("size.gif").c_str());
    for (const char* name : {"size.bmp", "size.jpg", "size.gif"}) {
      // A new picture for each file keeps a size loaded from the one before from passing the
      // check.
      TPicture picture;
      picture.LoadFromFile(Path(name).c_str());
      EXPECT_EQ(picture.Width(), s.cx) << name;
      EXPECT_EQ(picture.Height(), s.cy) << name;
    }
  }
}

// The chart goes to a bitmap, to a GIF file and back to a bitmap. A GIF image holds at most 256
// colours, so with more of them some would have to be merged and the pixels could not all match.
TEST_F(ChartExport, GifKeepsEveryPixel) {
  // Solid drawing without smoothing: few colours, so the GIF palette is exact.
  TComponent form(nullptr);
  // The form owns both chart and pie. The chart is declared after the form, so it is destroyed
  // first and leaves the form's list; the form then frees the pie, which was made with new.
  TChart chart(&form);
  chart.SetColor(clWhite);
  chart.SetChart3DPercent(25);
  chart.Legend().SetAlignment(laLeft);
  chart.Title().SetCaption("Countries - top chart");
  auto* pie = new TPieSeries(&form);
  pie->SetParentChart(&chart);
  pie->SetCircled(true);
  const char* names[] = {"Germany (41.0%)", "France (22.5%)", "Italy (12.0%)", "Spain (9.1%)", "Other (15.4%)"};
  const double values[] = {41, 22.5, 12, 9.1, 15.4};
  for (int i = 0; i < 5; ++i) pie->Add(values[i], names[i], i == 4 ? clWhite : chartcolor::Palette(i));
  auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 445, 321));
  TGIFImage gif;
  gif.Assign(bmp.get());
  gif.SaveToFile(Path("pie.gif").c_str());
  TGIFImage back;
  back.LoadFromFile(Path("pie.gif").c_str());
  TBitmap reread;
  reread.Assign(&back);
  // Stops here on a wrong width, as the loop below reads x up to 444.
  ASSERT_EQ(reread.Width(), 445);
  int differ = 0;
  // The comparison binds tighter than +=, so each differing pixel adds 1. One total gives one
  // message instead of up to 142,845.
  for (int y = 0; y < 321; ++y)
    for (int x = 0; x < 445; ++x) differ += PixelAt(*bmp, x, y) != PixelAt(reread, x, y);
  EXPECT_EQ(differ, 0);
  SavePng(*bmp, "pie_3d.png");
}

// A folder that does not exist makes the save fail, and the caller must hear of it through an
// exception, not find a file missing later.
TEST_F(ChartExport, UnwritableFileThrows) {
  TChart chart(nullptr);
  EXPECT_THROW(TeeSaveToJPEG(&chart, "/nonexistent-folder/x.jpg", 50, 50), Exception);
  EXPECT_THROW(TeeSaveToBitmap(&chart, "/nonexistent-folder/x.bmp", TRect(0, 0, 50, 50)), Exception);
}

// Pictures for a person to look at, each checked for what a fault would spoil.
TEST_F(ChartExport, PicturesToLookAt) {
  {
    TChart chart(nullptr);
    TBar3DSeries bars(nullptr);
    FillBars(chart, bars);
    auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 483, 362));
    SavePng(*bmp, "hours_bars_3d.png");
    // The 24 hours stand side by side across the plot, and the busiest one
    // reaches near its top.
    const TRect plot = chart.ChartRect();
    // Only the plot is searched, as the legend above it shows the series colour too.
    const Extent fronts = Find(*bmp, bars.SeriesColor(), plot);
    ASSERT_GT(fronts.count, 0);
    // In a plot 400 pixels wide the bars must span more than 300; with a height of 250, the
    // tallest must begin less than 50 below the top.
    EXPECT_GT(fronts.Width(), plot.Width() * 3 / 4);
    EXPECT_LT(fronts.top - plot.Top, plot.Height() / 5);
  }
  {
    TChart chart(nullptr);
    chart.SetColor(clWhite);
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    chart.Title().SetCaption("Browsers - top chart");
    chart.BottomAxis().SetVisible(false);
    // A horizontal bar's index runs along the left axis, so the axis is inverted to put the first
    // one added on top.
    chart.LeftAxis().SetInverted(true);
    chart.LeftAxis().SetLabelsSize(200);
    chart.LeftAxis().Grid().Visible = false;
    THorizBarSeries h(nullptr);
    h.SetParentChart(&chart);
    h.SetBarStyle(bsRectGradient);
    h.SetMultiBar(mbNone);
    const char* names[] = {"Firefox ( 5120 )", "Chrome ( 4410 )", "Safari ( 1200 )", "Opera ( 640 )"};
    const int values[] = {5120, 4410, 1200, 640};
    for (int i = 0; i < 4; ++i) h.Add(values[i], names[i]);
    auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 445, 321));
    SavePng(*bmp, "top_hbars.png");
    // Each bar runs in bands from its colour to a light shade at its end; the
    // first and longest bar lies on top.
    const TColor color = h.SeriesColor();
    for (int band = 0; band < 6; ++band)
      EXPECT_GT(Find(*bmp, chartcolor::Shade(color, 100 + 10 * band)).count, 0) << band;
    const Extent starts = Find(*bmp, color), ends = Find(*bmp, chartcolor::Shade(color, 150));
    ASSERT_GT(ends.count, 0);
    // The plain colour must stop short of the light end, which shows that the bands run from left
    // to right.
    EXPECT_LT(starts.right, ends.right);
    // The search covers a single row, the highest one holding the end shade, so it meets the
    // topmost bar. If that bar reaches the rightmost end found anywhere, it is also the longest.
    const Extent topBar = Find(*bmp, chartcolor::Shade(color, 150), TRect(0, ends.top, 445, ends.top + 1));
    EXPECT_EQ(topBar.right, ends.right);
  }
  {
    TComponent form(nullptr);
    TChart chart(&form);
    chart.SetColor(clWhite);
    chart.SetChart3DPercent(20);
    chart.Legend().SetAlignment(laTop);
    chart.Title().SetCaption("Pages by Date");
    chart.BottomAxis().SetLabelStyle(talText);
    for (int k = 0; k < 3; ++k) {
      auto* line = new TLineSeries(&form);
      line->SetParentChart(&chart);
      line->SetTitle(AnsiString(std::string("/page") + std::to_string(k) + ".html ( " + std::to_string(300 - k * 90) + " )"));
      line->SetSeriesColor(chartcolor::Palette(k + 3));
      // The pen is a different shade from the series colour, so the line in the plot and the mark
      // in the legend can be looked for separately.
      line->LinePen()->SetColor(chartcolor::Shade(line->SeriesColor(), 60));
      for (int d = 0; d < 12; ++d) line->AddXY(d, (d * 7 + k * 13) % 30 + 20 - k * 6, "");
    }
    auto bmp = TeeCreateBitmap(&chart, clWhite, TRect(0, 0, 483, 362));
    SavePng(*bmp, "trend_lines_3d.png");
    // Every line is drawn with its own pen, and the legend above the plot
    // shows each series' colour, in order, on one row (the title above it is
    // blue as the first series is: the row runs through the last one's mark).
    const Extent lastMark =
        Find(*bmp, chart.Series(2)->SeriesColor(), TRect(0, 0, 483, chart.ChartRect().Top));
    // An empty Extent has its top at 1 << 30, which would make the row below meaningless.
    ASSERT_GT(lastMark.count, 0);
    const TRect legendRow(0, lastMark.top, 483, lastMark.top + 1);
    // Starting at -1 lets the first entry begin at x 0. After that each entry must begin to the
    // right of where the one before ended.
    int previousRight = -1;
    for (int k = 0; k < 3; ++k) {
      auto* line = static_cast<TLineSeries*>(chart.Series(k));
      EXPECT_GT(Find(*bmp, line->LinePen()->Color()).count, 10) << k;
      const Extent entry = Find(*bmp, line->SeriesColor(), legendRow);
      EXPECT_GT(entry.count, 2) << k;
      EXPECT_GT(entry.left, previousRight) << k;
      previousRight = entry.right;
    }
  }
}

}  // namespace
