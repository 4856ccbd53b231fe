// Charts from a real analysis of a generated log, written as PNG files into
// report_charts/ under the folder the test runs in, for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/analysis/vAModule.h"
#include "app/reports/ReportCharts.h"
#include "platform/chart/ChartExport.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/app/analysis/ParseHelperTestSupport.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/RunCapture.h"

namespace {

void SavePng(TChart* chart, int width, int height, const std::filesystem::path& path) {
  auto bmp = TeeCreateBitmap(chart, clWhite, TRect(0, 0, width, height));
  TPngImage png;
  png.Assign(bmp.get());
  png.SaveToFile(AnsiString(path.string()));
}

// Kind picks the collection and period the intervals it is spread over: 0 hours, 1 weekdays, 2
// days of the month, 3 months, 4 dates. Both forms are reused from chart to chart, so each build
// has to replace what the one before it left.
TEST(ReportChartsAnalysis, ChartsOfAGeneratedLog) {
  ShippedRoot scratch;
  testsupport::CaptureLink link;
  logtest::ScratchDir dir;
  auto module = std::make_unique<vAModule>();
  LoadParserConfig(module->parseHelper, "");
  module->siteSettings.SetSiteURL("https://www.example.com/");

  testsupport::LogGenSettings settings;
  settings.lines = 6000;
  settings.clients = 200;
  settings.days = 16;
  settings.seed = 11;
  const testsupport::LogGenerator gen(settings);
  std::string path;
  // The path is assigned within the call, and the lister below reads it; the assertion evaluates
  // its argument once.
  ASSERT_TRUE(gen.WriteApache(path = dir.Path("access.log")));
  testsupport::ListLister lister({path});
  ASSERT_EQ(module->RunAnalysis(&lister, false), 0);
  vAInfo& info = module->info;
  ASSERT_GE(info.dates.itemPtrs.count, 16);

  // Kept out of the scratch folder so that the pictures are still there after the test.
  const std::filesystem::path out = std::filesystem::current_path() / "report_charts";
  std::filesystem::create_directories(out);
  TfrmGrByH time(nullptr);
  TfrmCirc top(nullptr);
  struct Dist {
    int kind;
    int period;
    const char* name;
  };
  for (Dist d : {Dist{18, 0, "hits_hours"}, Dist{18, 1, "hits_weekdays"}, Dist{18, 2, "hits_daysofmonth"},
                 Dist{18, 3, "hits_months"}, Dist{18, 4, "hits_dates"}, Dist{0, 4, "pages_trend_dates"},
                 Dist{0, 1, "pages_trend_weekdays"}}) {
    vCustomCollection* c = info.wholeRange.CollectionOfKind(d.kind);
    BuildDistributionChart(&info, &time, c, d.period, 0);
    // A collection with summaryChart set is drawn as one series of totals in ser1. Any other gets
    // a line per item, where maxPopularItems is an upper limit, as there may be fewer items than
    // that.
    if (c->summaryChart)
      EXPECT_GT(time.ser1->Count(), 0) << d.name;
    else
      EXPECT_LE(int(time.trendSeries.size()), module->siteSettings.maxPopularItems) << d.name;
    SavePng(time.ch1, 483, 362, out / (std::string(d.name) + ".png"));
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(d.name) + ".png")));
  }
  BuildDistributionChart(&info, &time, info.wholeRange.CollectionOfKind(0), 4, 0);
  // Here the count has to be exact, so the generated log must hold at least maxPopularItems
  // different pages.
  EXPECT_EQ(int(time.trendSeries.size()), module->siteSettings.maxPopularItems);
  // Sixteen dates: vertical labels.
  BuildDistributionChart(&info, &time, info.wholeRange.CollectionOfKind(18), 4, 0);
  EXPECT_EQ(time.ch1->BottomAxis().LabelsAngle(), 90);

  for (int kind : {0, 12, 13, 14}) {
    vCustomCollection* c = info.wholeRange.CollectionOfKind(kind);
    BuildTopChart(&info, &top, c, 0);
    // The collection itself decides between bars and pie, so the points are counted in the series
    // that it selects.
    const int drawn = c->topChartBars ? top.serHBars->Count() : top.ser1->Count();
    // A kind for which the log yielded no items may draw nothing; its picture is saved all the
    // same.
    if (c->GetCount() > 0) {
      EXPECT_GT(drawn, 0) << kind;
    }
    SavePng(top.ch1, 445, 321, out / ("top_" + std::to_string(kind) + ".png"));
  }
}

}  // namespace
