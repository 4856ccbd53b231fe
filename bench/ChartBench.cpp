// Drawing the report's top chart: a 3-D pie of twelve slices with marks, as
// the pie form sets it up, at the size of a report chart. The 3-D side is
// drawn as many stacked pies, so sector filling dominates; the GIF case adds
// the palette pass that every chart image of a report goes through.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/reports/Grbyh.h"
#include "app/reports/Grcircle.h"
#include "platform/chart/ChartExport.h"
#include "platform/vcl/Pictures.h"

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 320;

void FillTwelveSlices(TfrmCirc& form, bool threeD) {
  form.ResetChart();
  form.ch1->SetView3D(threeD);
  form.ser1->SetActive(true);
  form.ch1->Title().SetCaption("Pages - top chart");
  const int values[12] = {412, 230, 180, 121, 96, 75, 60, 44, 31, 22, 15, 9};
  for (int i = 0; i < 12; ++i)
    form.ser1->Add(values[i], AnsiString(("/page-" + std::to_string(i) + ".html").c_str()),
                   TColor(0x203040 + 0x0B1713 * i));
}

void BM_PieChart3D(benchmark::State& state) {
  TfrmCirc form(nullptr);
  FillTwelveSlices(form, true);
  for (auto _ : state) benchmark::DoNotOptimize(TeeCreateBitmap(form.ch1, clWhite, TRect(0, 0, kWidth, kHeight)));
}
BENCHMARK(BM_PieChart3D)->Unit(benchmark::kMillisecond);

void BM_PieChartFlat(benchmark::State& state) {
  TfrmCirc form(nullptr);
  FillTwelveSlices(form, false);
  for (auto _ : state) benchmark::DoNotOptimize(TeeCreateBitmap(form.ch1, clWhite, TRect(0, 0, kWidth, kHeight)));
}
BENCHMARK(BM_PieChartFlat)->Unit(benchmark::kMillisecond);

// One slice of a quarter, filled alone: the sector mask and its painting.
void BM_PieSlice(benchmark::State& state) {
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clRed);
  for (auto _ : state) c->Pie(180, 10, 580, 310, 380, 0, 600, 160);
}
BENCHMARK(BM_PieSlice)->Unit(benchmark::kMicrosecond);

// The hours chart: 24 three-dimensional bars.
void BM_HoursChart(benchmark::State& state) {
  TfrmGrByH form(nullptr);
  form.ResetChart();
  form.ch1->SetView3D(true);
  for (int h = 0; h < 24; ++h) form.ser1->AddBar(h, 40 + (h * 37) % 90, AnsiString(std::to_string(h).c_str()), 0);
  for (auto _ : state) benchmark::DoNotOptimize(TeeCreateBitmap(form.ch1, clWhite, TRect(0, 0, kWidth, kHeight)));
}
BENCHMARK(BM_HoursChart)->Unit(benchmark::kMillisecond);

// The top chart drawn as twelve horizontal gradient bars.
void BM_TopBarsChart(benchmark::State& state) {
  TfrmCirc form(nullptr);
  form.ResetChart();
  form.ch1->SetView3D(false);
  form.serHBars->SetActive(true);
  for (int i = 0; i < 12; ++i) form.serHBars->Add(400 - 30 * i, "");
  for (auto _ : state) benchmark::DoNotOptimize(TeeCreateBitmap(form.ch1, clWhite, TRect(0, 0, kWidth, kHeight)));
}
BENCHMARK(BM_TopBarsChart)->Unit(benchmark::kMillisecond);

void BM_PieChart3DAsGif(benchmark::State& state) {
  TfrmCirc form(nullptr);
  FillTwelveSlices(form, true);
  const std::string file =
      (std::filesystem::temp_directory_path() / ("orv_chartbench_" + std::to_string(::getpid()) + ".gif")).string();
  for (auto _ : state) {
    std::unique_ptr<TBitmap> bitmap = TeeCreateBitmap(form.ch1, clWhite, TRect(0, 0, kWidth, kHeight), pf32bit);
    TGIFImage gif;
    gif.SetColorReduction(rmNone);
    gif.SetReductionBits(4);
    gif.SetCompression(gcLZW);
    gif.Assign(bitmap.get());
    gif.SaveToFile(file.c_str());
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_PieChart3DAsGif)->Unit(benchmark::kMillisecond);

}  // namespace
