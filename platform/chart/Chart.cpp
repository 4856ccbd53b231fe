/*
 * Publishes the chart's properties, keeps its list of series and works out the legend's lines. A
 * series and its chart point at each other, so the list and the series' chart_ change together, in
 * AddSeries, Detach and the destructor. The order of the list matters: it sets the colours handed
 * out and the order of the legend. Paint hands the client area to Draw, whose legend takes its
 * lines from LegendEntries.
 */
#include "platform/chart/Chart.h"

#include <algorithm>
#include <cstdio>

#include "platform/chart/ChartExport.h"
#include "platform/vcl/StdPublish.h"

VCL_DEFINE_CLASS(TChart)
void TChart::RegisterProperties(TPropertyRegistrar<TChart>& r) {
  PublishControlProperties(r, false);
  r.Object("Title", [](const TChart& c) { return c.title_.get(); }, nullptr);
  r.Object("SubTitle", [](const TChart& c) { return c.subTitle_.get(); }, nullptr);
  r.Object("Foot", [](const TChart& c) { return c.foot_.get(); }, nullptr);
  r.Object("SubFoot", [](const TChart& c) { return c.subFoot_.get(); }, nullptr);
  r.Object("Legend", [](const TChart& c) { return c.legend_.get(); }, nullptr);
  r.Object("LeftAxis", [](const TChart& c) { return c.left_.get(); }, nullptr);
  r.Object("BottomAxis", [](const TChart& c) { return c.bottom_.get(); }, nullptr);
  r.Object("RightAxis", [](const TChart& c) { return c.right_.get(); }, nullptr);
  r.Object("TopAxis", [](const TChart& c) { return c.top_.get(); }, nullptr);
  // The getter sees a const chart but must hand out an object that can be edited, hence the cast.
  // The getters above need none, since constness does not pass through a unique_ptr.
  r.Object("Frame", [](const TChart& c) { return const_cast<TChartPen*>(&c.frame_); }, nullptr);
  r.Object("Gradient", [](const TChart& c) { return const_cast<TChartGradient*>(&c.gradient_); }, nullptr);
  r.Object("Zoom", [](const TChart& c) { return const_cast<TChartZoom*>(&c.zoom_); }, nullptr);
  // The defaults from here on repeat the initial values of the fields in Chart.h, so the two must
  // be changed together.
  r.Integer("BackColor", &TChart::BackColor, &TChart::SetBackColor).SetDefault(clTeeColor);
  r.Enumeration("BevelOuter", &TChart::BevelOuter, &TChart::SetBevelOuter, {"bvNone", "bvLowered", "bvRaised", "bvSpace"})
      .SetDefault(bvNone);
  r.Boolean("View3D", &TChart::View3D, &TChart::SetView3D).SetDefault(true);
  r.Integer("Chart3DPercent", &TChart::Chart3DPercent, &TChart::SetChart3DPercent).SetDefault(15);
  r.Integer("MarginLeft", &TChart::MarginLeft, &TChart::SetMarginLeft).SetDefault(3);
  r.Integer("MarginTop", &TChart::MarginTop, &TChart::SetMarginTop).SetDefault(4);
  r.Integer("MarginRight", &TChart::MarginRight, &TChart::SetMarginRight).SetDefault(3);
  r.Integer("MarginBottom", &TChart::MarginBottom, &TChart::SetMarginBottom).SetDefault(4);
}

TChart::TChart(TComponent* owner)
    : TCustomControl(owner),
      title_(std::make_unique<TChartTitle>()),
      subTitle_(std::make_unique<TChartTitle>()),
      foot_(std::make_unique<TChartTitle>()),
      subFoot_(std::make_unique<TChartTitle>()),
      legend_(std::make_unique<TChartLegend>()),
      left_(std::make_unique<TChartAxis>(this, false)),
      bottom_(std::make_unique<TChartAxis>(this, true)),
      right_(std::make_unique<TChartAxis>(this, false)),
      top_(std::make_unique<TChartAxis>(this, true)) {
  SetColor(clBtnFace);
  foot_->Font()->SetColor(clRed);
  SetBounds(0, 0, 400, 250);
}

TChart::~TChart() {
  // Series owned elsewhere outlive the chart: they only forget it.
  for (TChartSeries* s : series_) s->chart_ = nullptr;
  // Emptied before DestroyComponents, so whatever is destroyed there finds no series listed, and
  // each series that was listed already has a null chart_.
  series_.clear();
  DestroyComponents();
}

void TChart::SetChart3DPercent(int v) { chart3DPercent_ = std::clamp(v, 0, 100); }

TChartSeries* TChart::Series(int index) const {
  return index >= 0 && index < SeriesCount() ? series_[size_t(index)] : nullptr;
}

int TChart::SeriesIndex(const TChartSeries* series) const {
  auto it = std::find(series_.begin(), series_.end(), series);
  return it == series_.end() ? -1 : int(it - series_.begin());
}

void TChart::AddSeries(TChartSeries* series) {
  if (!series || series->chart_ == this) return;
  // A series is on one chart at a time, so it leaves the old one's list before it joins this one.
  if (series->chart_) series->chart_->Detach(series);
  series_.push_back(series);
  series->chart_ = this;
  // Counted after the push, so the third series gets Palette(2). The colour is stored in the
  // series and stays with it when the order changes later.
  if (series->SeriesColor() == clTeeColor) series->SetSeriesColor(chartcolor::Palette(SeriesCount() - 1));
  Invalidate();
}

void TChart::Detach(TChartSeries* series) {
  auto it = std::find(series_.begin(), series_.end(), series);
  if (it != series_.end()) series_.erase(it);
  series->chart_ = nullptr;
  Invalidate();
}

void TChart::RemoveSeries(TChartSeries* series) {
  if (series && series->chart_ == this) Detach(series);
}

void TChart::RemoveAllSeries() {
  while (!series_.empty()) Detach(series_.back());
}

// The loop ends only because deleting a series takes it out of series_; a series destructor that
// did not detach would make it delete the same pointer again.
void TChart::FreeAllSeries() {
  while (!series_.empty()) delete series_.back();
}

void TChart::ExchangeSeries(int a, int b) {
  if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount()) return;
  std::swap(series_[size_t(a)], series_[size_t(b)]);
  Invalidate();
}

void TChart::SeriesUp(TChartSeries* series) {
  int i = SeriesIndex(series);
  if (i > 0) ExchangeSeries(i, i - 1);
}

void TChart::SeriesDown(TChartSeries* series) {
  int i = SeriesIndex(series);
  if (i >= 0 && i + 1 < SeriesCount()) ExchangeSeries(i, i + 1);
}

static AnsiString ValueText(double v) {
  char buf[64];
  // Ten significant digits without trailing zeros: 12.50 gives "12.5", and 0.1 + 0.2 gives "0.3".
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return AnsiString(buf);
}

std::vector<TChart::LegendEntry> TChart::LegendEntries() const {
  std::vector<LegendEntry> out;
  std::vector<TChartSeries*> shown;
  for (TChartSeries* s : series_)
    if (s->Active() && s->ShowInLegend()) shown.push_back(s);
  TLegendStyle style = legend_->LegendStyle();
  // Auto lists single values only when the one series shown has no axes, as a pie; otherwise there
  // is one line per series.
  if (style == lsAuto) style = shown.size() == 1 && !shown[0]->UsesAxes() ? lsValues : lsSeries;
  TLegendTextStyle ts = legend_->TextStyle();
  auto decorate = [ts](const AnsiString& text, double value, double total) {
    char pct[32];
    // A zero total gives 0% rather than a division by zero.
    std::snprintf(pct, sizeof pct, "%.0f%%", total != 0 ? value * 100 / total : 0.0);
    std::string t = text.c_str();
    std::string v = ValueText(value).c_str();
    switch (ts) {
      case ltsLeftValue: return AnsiString(v + " " + t);
      case ltsRightValue: return AnsiString(t + " " + v);
      case ltsLeftPercent: return AnsiString(std::string(pct) + " " + t);
      case ltsRightPercent: return AnsiString(t + " " + pct);
      case ltsPlain: default: return text;
    }
  };
  if (style == lsValues) {
    if (shown.empty()) return out;
    TChartSeries* s = shown[0];
    if (auto* pie = dynamic_cast<TPieSeries*>(s)) {
      double total = 0;
      auto slices = pie->Slices();
      // The total includes the "other" slice even when the legend hides it. Slices of 50, 30 and a
      // hidden 20 are listed as 50% and 30%.
      for (auto& sl : slices) total += sl.value;
      for (auto& sl : slices)
        if (!sl.other || pie->OtherSlice().ShowInLegend())
          out.push_back({decorate(sl.label, sl.value, total), sl.color});
      return out;
    }
    double total = 0;
    for (int i = 0; i < s->Count(); ++i) total += s->PointValue(i);
    for (int i = 0; i < s->Count(); ++i) out.push_back({decorate(s->XLabel(i), s->PointValue(i), total), s->ValueColor(i)});
    return out;
  }
  for (TChartSeries* s : shown) {
    // The palette index is the place among all series, not just the shown ones, so hiding one does
    // not shift the colours of the rest.
    TColor c = chartcolor::Resolve(s->SeriesColor(), chartcolor::Palette(SeriesIndex(s)));
    AnsiString text = s->Title();
    // A series without points has no last value and keeps its plain title.
    if (style == lsLastValues && s->Count() > 0)
      text = AnsiString(std::string(ValueText(s->PointValue(s->Count() - 1)).c_str()) + " " + text.c_str());
    out.push_back({text, c});
  }
  return out;
}

void TChart::Paint() { Draw(Canvas(), ClientRect()); }

void TChart::SaveToBitmapFile(const AnsiString& fileName) {
  TeeSaveToBitmap(this, fileName, TRect(0, 0, Width(), Height()));
}
