/*
 * Stores the points of chart series and answers what the drawing asks of them: titles, colours,
 * mark texts and pie slices. A point is one index across four parallel lists (x, y, label,
 * colour), which AddPoint, Delete and Clear change together; 3-D bars and arrows keep extra lists
 * beside them that may be shorter. The various Add methods end in AddPoint and return the new
 * index. Colours stay unresolved as clTeeColor until ValueColor or Slices is asked, so they follow
 * the series' place on its chart.
 */
#include "platform/chart/Series.h"

#include <algorithm>
#include <cstdio>

#include "platform/chart/Chart.h"

VCL_DEFINE_CLASS(TChartSeries)
void TChartSeries::RegisterProperties(TPropertyRegistrar<TChartSeries>& r) {
  using S = TChartSeries;
  r.Boolean("Active", &S::Active, &S::SetActive).SetDefault(true);
  r.String("Title", &S::RawTitle, &S::SetTitle);
  r.Boolean("ShowInLegend", &S::ShowInLegend, &S::SetShowInLegend).SetDefault(true);
  r.Integer("SeriesColor", &S::SeriesColor, &S::SetSeriesColor).SetDefault(clTeeColor);
  r.Boolean("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint).SetDefault(false);
  r.Enumeration("HorizAxis", &S::HorizAxis, &S::SetHorizAxis, {"aTopAxis", "aBottomAxis", "aBothHorizAxis"})
      .SetDefault(aBottomAxis);
  r.Enumeration("VertAxis", &S::VertAxis, &S::SetVertAxis, {"aLeftAxis", "aRightAxis", "aBothVertAxis"})
      .SetDefault(aLeftAxis);
  r.Object("Pen", &S::Pen, nullptr);
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TBarSeries)
VCL_DEFINE_CLASS_NO_PROPERTIES(TBar3DSeries)
VCL_DEFINE_CLASS_NO_PROPERTIES(THorizBarSeries)
VCL_DEFINE_CLASS_NO_PROPERTIES(TPointSeries)
VCL_DEFINE_CLASS_NO_PROPERTIES(TLineSeries)
VCL_DEFINE_CLASS_NO_PROPERTIES(TPieSeries)
VCL_DEFINE_CLASS_NO_PROPERTIES(TArrowSeries)

double TChartValueList::Value(int index) const {
  // Reading past the end gives 0, which the shorter offset and arrow-end lists rely on.
  return index >= 0 && index < Count() ? values_[size_t(index)] : 0.0;
}

void TChartValueList::SetValue(int index, double v) {
  if (index >= 0 && index < Count()) values_[size_t(index)] = v;
}

double TChartValueList::MinValue() const {
  return values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end());
}

double TChartValueList::MaxValue() const {
  return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end());
}

double TChartValueList::Total() const {
  double t = 0;
  for (double v : values_) t += v;
  return t;
}

TSeriesMarks::TSeriesMarks() : font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlack);
}

TSeriesPointer::TSeriesPointer() : brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
  // clTeeColor stands for the series' own colour, settled when the pointer is drawn.
  brush_->SetColor(clTeeColor);
  pen_->SetColor(clBlack);
}

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner), pen_(std::make_unique<TPen>()) {
  pen_->SetColor(clBlack);
}

// The chart only lists the series, so the series must take itself off before it goes, or the chart
// would keep a dangling pointer.
TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

// Leaves the old chart before joining the new one, so the series is never listed on two. chart_ is
// not written here; that is left to the chart's Detach and AddSeries.
void TChartSeries::SetParentChart(TChart* chart) {
  if (chart == chart_) return;
  if (chart_) chart_->Detach(this);
  if (chart) chart->AddSeries(this);
}

AnsiString TChartSeries::Title() const {
  if (title_.Length() > 0) return title_;
  if (Name().Length() > 0) return Name();
  // The number is one above the position: the first series on a chart is "Series1", and one on no
  // chart gets -1 + 1, "Series0".
  int index = chart_ ? chart_->SeriesIndex(this) : -1;
  return AnsiString(std::string("Series") + std::to_string(index + 1));
}

void TChartSeries::SetSeriesColor(TColor c) { seriesColor_ = c; }

// The only place where points are added. The four lists must grow together, because Count() reads
// labels_ alone and the other lists are indexed by it.
int TChartSeries::AddPoint(double x, double y, const AnsiString& label, TColor color) {
  x_.values_.push_back(x);
  y_.values_.push_back(y);
  labels_.push_back(label);
  colors_.push_back(color);
  return Count() - 1;
}

int TChartSeries::Add(double value, const AnsiString& label, TColor color) {
  // Count() is taken before the point goes in, so the first point gets x = 0.
  return AddPoint(Count(), value, label, color);
}

int TChartSeries::AddXY(double x, double y, const AnsiString& label, TColor color) {
  return AddPoint(x, y, label, color);
}

void TChartSeries::Clear() {
  x_.values_.clear();
  y_.values_.clear();
  labels_.clear();
  colors_.clear();
  // Clear is not virtual, so the lists that derived kinds keep beside the points are emptied from
  // here. A new kind with its own per-point list needs a branch both here and in Delete.
  if (auto* bars = dynamic_cast<TBar3DSeries*>(this)) bars->OffsetValues().values_.clear();
  if (auto* arrows = dynamic_cast<TArrowSeries*>(this)) {
    arrows->EndXValues().values_.clear();
    arrows->EndYValues().values_.clear();
  }
}

void TChartSeries::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  x_.values_.erase(x_.values_.begin() + index);
  y_.values_.erase(y_.values_.begin() + index);
  labels_.erase(labels_.begin() + index);
  colors_.erase(colors_.begin() + index);
  if (auto* bars = dynamic_cast<TBar3DSeries*>(this)) {
    auto& offsets = bars->OffsetValues().values_;
    // The offsets may stop short of this point, since points added with Add or AddXY do not extend
    // them. When they do reach it, the entry must go so that later offsets stay with their bars.
    if (index < int(offsets.size())) offsets.erase(offsets.begin() + index);
  }
  if (auto* arrows = dynamic_cast<TArrowSeries*>(this)) {
    for (auto* list : {&arrows->EndXValues().values_, &arrows->EndYValues().values_})
      if (index < int(list->size())) list->erase(list->begin() + index);
  }
}

AnsiString TChartSeries::XLabel(int index) const {
  return index >= 0 && index < Count() ? labels_[size_t(index)] : AnsiString();
}

void TChartSeries::SetXLabel(int index, const AnsiString& label) {
  if (index >= 0 && index < Count()) labels_[size_t(index)] = label;
}

TColor TChartSeries::RawValueColor(int index) const {
  return index >= 0 && index < Count() ? colors_[size_t(index)] : clTeeColor;
}

// The point's own colour wins, then the palette by point when ColorEachPoint is set, then the
// series colour.
TColor TChartSeries::ValueColor(int index) const {
  TColor own = RawValueColor(index);
  if (own != clTeeColor) return own;
  if (colorEachPoint_) return chartcolor::Palette(index);
  // A series colour of clTeeColor or clNone falls back to the palette entry for the series'
  // position. Without a chart that is entry 0.
  return chartcolor::Resolve(seriesColor_, chartcolor::Palette(chart_ ? chart_->SeriesIndex(this) : 0));
}

void TChartSeries::SetValueColor(int index, TColor c) {
  if (index >= 0 && index < Count()) colors_[size_t(index)] = c;
}

static AnsiString FormatNumber(double v) {
  char buf[64];
  // Ten significant digits without trailing zeros: 12.0 reads "12", and 0.1 + 0.2 reads "0.3".
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return AnsiString(buf);
}

// Percentages are taken of the sum of PointValue, so horizontal bars use their x values. With
// values 1 and 3 the first mark reads "25%". The sum is signed, and a sum of 0 gives "0%" instead
// of a division by zero. The sum is built anew on each call.
AnsiString TChartSeries::MarkText(int index) const {
  double v = PointValue(index);
  double total = 0;
  for (int i = 0; i < Count(); ++i) total += PointValue(i);
  char pct[32];
  std::snprintf(pct, sizeof pct, "%.0f%%", total != 0 ? v * 100 / total : 0.0);
  AnsiString label = XLabel(index);
  std::string l = label.c_str();
  switch (marks_.Style()) {
    case smsValue: return FormatNumber(v);
    case smsPercent: case smsPercentTotal: return AnsiString(pct);
    case smsLabelPercent: case smsLabelPercentTotal:
      return l.empty() ? AnsiString(pct) : AnsiString(l + " " + pct);
    case smsLabelValue: return l.empty() ? FormatNumber(v) : AnsiString(l + " " + FormatNumber(v).c_str());
    case smsXValue: return FormatNumber(XValue(index));
    // A point without a label shows its value, so the mark is not blank.
    case smsLabel: case smsLegend: default: return l.empty() ? FormatNumber(v) : label;
  }
}

TBarSeries::TBarSeries(TComponent* owner) : TChartSeries(owner) {
  Marks().SetVisible(true);
  Marks().SetStyle(smsValue);
}

void TBarSeries::SetBarWidthPercent(int v) { barWidthPercent_ = std::clamp(v, 1, 100); }

int TBar3DSeries::AddBar(double x, double y, const AnsiString& label, double offset, TColor color) {
  int index = AddXY(x, y, label, color);
  // Points added earlier without an offset are filled up with 0, the origin of an ordinary bar, so
  // that the new offset lands on its own index.
  offsets_.values_.resize(size_t(Count()), 0.0);
  offsets_.values_[size_t(index)] = offset;
  return index;
}

void TBar3DSeries::SetOffset(int index, double offset) {
  if (index < 0 || index >= Count()) return;
  // The list may still be shorter than the points; it has to reach index before the write.
  offsets_.values_.resize(size_t(Count()), 0.0);
  offsets_.values_[size_t(index)] = offset;
}

int THorizBarSeries::Add(double value, const AnsiString& label, TColor color) {
  // Value and position swap places against the base Add; PointValue reads the value back from x.
  return AddXY(value, Count(), label, color);
}

TPointSeries::TPointSeries(TComponent* owner) : TChartSeries(owner) {}

TLineSeries::TLineSeries(TComponent* owner) : TChartSeries(owner), linePen_(std::make_unique<TPen>()) {
  linePen_->SetColor(clBlack);
  // The pointer is visible by default, so a plain line has to switch it off.
  Pointer().SetVisible(false);
}

TPieSeries::TPieSeries(TComponent* owner) : TChartSeries(owner) {
  SetColorEachPoint(true);
  Marks().SetVisible(true);
  Marks().SetStyle(smsLabel);
}

// Works in two passes, as the percentage test needs the full total first. With values 50, 30, 15
// and 5 and a limit of 20 percent, 15 and 5 are gathered, giving slices of 50, 30 and 20. The
// gathered slice comes last whatever the place of its points. Zero and negative values make no
// slice and do not count in the total.
std::vector<TPieSeries::Slice> TPieSeries::Slices() const {
  std::vector<Slice> out;
  double total = 0;
  for (int i = 0; i < Count(); ++i)
    if (YValue(i) > 0) total += YValue(i);
  double gathered = 0;
  bool anyGathered = false;
  for (int i = 0; i < Count(); ++i) {
    double v = YValue(i);
    if (v <= 0) continue;
    // Both tests are strict, so a value exactly at the limit keeps its own slice. With the style
    // poNone nothing is gathered.
    bool small = (other_.Style() == poBelowPercent && total > 0 && v * 100 / total < other_.Value()) ||
                 (other_.Style() == poBelowValue && v < other_.Value());
    if (small) {
      gathered += v;
      anyGathered = true;
      continue;
    }
    // The index i is kept because skipped and gathered points make a slice's position differ from
    // its point's.
    out.push_back({v, XLabel(i), ValueColor(i), false, i});
  }
  // One small point is enough to make this slice. It stands for no single point, hence -1.
  if (anyGathered) out.push_back({gathered, other_.Text(), chartcolor::Resolve(other_.Color(), clGray), true, -1});
  return out;
}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const AnsiString& label, TColor color) {
  int index = AddXY(x0, y0, label, color);
  // Points added without an end are filled up with 0, so they end at (0, 0). Both lists must reach
  // the new index before the writes below.
  endX_.values_.resize(size_t(Count()), 0.0);
  endY_.values_.resize(size_t(Count()), 0.0);
  endX_.values_[size_t(index)] = x1;
  endY_.values_[size_t(index)] = y1;
  return index;
}
