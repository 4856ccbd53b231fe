/*
 * Helpers that work directly on a live chart: they read and set axis grids, ranges and titles,
 * draw removable marks on its canvas, reorder and fill series, and tune zoom animation to the
 * amount of data. They keep no state of their own, so what they change lives in the chart, its
 * canvas or its series. Most start with a null check and then do nothing or return an empty
 * result. The mark functions share XorPen, and the zoom limits share KeepSpan.
 */
#include "QolnLib/controls/VclutilCharts.h"

#include <cmath>
#include <string_view>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/services/SStrings.h"
#include "QolnLib/services/Vformat.h"
#include "platform/chart/Chart.h"
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Paint.h"

void SetChartAxisGridsVisibility(const AnsiString& spec, TChart* chart) {
  if (!chart || spec.IsEmpty()) return;
  const std::string_view text(spec.c_str(), size_t(spec.Length()));
  // A plain substring search that ignores separators, which is why the empty places in "left,,,"
  // do no harm.
  const auto named = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
  chart->LeftAxis().Grid().Visible = named("left");
  chart->TopAxis().Grid().Visible = named("top");
  chart->BottomAxis().Grid().Visible = named("bottom");
  chart->RightAxis().Grid().Visible = named("right");
  chart->Invalidate();
}

zvar GetChartAxisGridsVisibility(TChart* chart) {
  zvar out("");
  if (!chart) return out;
  if (chart->LeftAxis().Grid().Visible) out += "left";
  // The comma depends on the text so far, not on whether the last grid was visible. With top and
  // right shown the text grows as "top", "top,", "top,,", "top,,right".
  if (!out.IsEmpty()) out += ",";
  if (chart->TopAxis().Grid().Visible) out += "top";
  if (!out.IsEmpty()) out += ",";
  if (chart->BottomAxis().Grid().Visible) out += "bottom";
  if (!out.IsEmpty()) out += ",";
  if (chart->RightAxis().Grid().Visible) out += "right";
  return out;
}

TChartSeries* FindByTitle(const AnsiString& title, TChart* chart) {
  if (!chart) return nullptr;
  for (TChartSeries* s : chart->SeriesList())
    if (s->Title() == title) return s;
  return nullptr;
}

namespace {

// The pen of the XOR marks: colour XOR the plot's back colour.
TCanvas* XorPen(TChart* chart, TColor colour, int penStyle) {
  TColor back = chart->BackColor();
  if (back == clTeeColor) back = clBtnFace;
  TCanvas* c = chart->Canvas();
  // XOR with the back colour cancels out on the plot: red 0x0000FF on white 0xFFFFFF gives the pen
  // 0xFFFF00, which drawn on white shows 0x0000FF and drawn again gives white. System colours are
  // resolved to RGB first, as their index values cannot be combined this way. The pen keeps these
  // settings after the marks are drawn.
  c->Pen()->SetColor(TColor(SysColorToRGB(colour) ^ SysColorToRGB(back)));
  c->Pen()->SetStyle(penStyle >= psSolid && penStyle <= psInsideFrame ? TPenStyle(penStyle) : psSolid);
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetWidth(1);
  return c;
}

}  // namespace

void DrawSmallCross(TChart* chart, int x, int y, TColor colour, int penStyle) {
  if (!chart) return;
  TCanvas* c = XorPen(chart, colour, penStyle);
  const TRect r = chart->ChartRect();
  c->MoveTo(x, r.Top);
  // LineTo leaves out its end point, so the tick covers the rows Top to Top + 6, seven pixels.
  c->LineTo(x, r.Top + 7);
  c->MoveTo(x, r.Bottom);
  c->LineTo(x, r.Bottom - 7);
  c->MoveTo(r.Left, y);
  c->LineTo(r.Left + 7, y);
  c->MoveTo(r.Right, y);
  c->LineTo(r.Right - 7, y);
}

void DrawFocRect(TChart* chart, const TRect& rect, int count, TColor colour, int penStyle) {
  if (!chart) return;
  TCanvas* c = XorPen(chart, colour, penStyle);
  // Each LineTo omits its end point and the next one starts there, so a corner is drawn once per
  // round and does not cancel itself. Under XOR an even count leaves the picture unchanged and an
  // odd one shows the outline.
  for (int i = 0; i < count; ++i) {
    c->MoveTo(rect.Left, rect.Top);
    c->LineTo(rect.Right, rect.Top);
    c->LineTo(rect.Right, rect.Bottom);
    c->LineTo(rect.Left, rect.Bottom);
    c->LineTo(rect.Left, rect.Top);
  }
}

bool IsScreenHighColor() {
  HDC dc = GetDC(0);
  // Bits per pixel times planes gives the colour depth: 8 bits mean 256 colours and yield false,
  // 16 bits yield true.
  const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  ReleaseDC(0, dc);
  return bits > 8;
}

void MakeTChartTouchSnap(TChart* chart) {
  if (!chart) return;
  for (TChartAxis* a : {&chart->LeftAxis(), &chart->RightAxis(), &chart->BottomAxis(), &chart->TopAxis()})
    a->SetMinMax(a->Minimum(), a->Maximum());
}

namespace {

// With below set, limit is the smallest span allowed, otherwise the largest. A range of 10 to 12
// with a smallest span of 10 has its centre at 11 and becomes 6 to 16; 0 to 40 with a largest span
// of 10 becomes 15 to 25.
void KeepSpan(TChartAxis& axis, double limit, bool below) {
  const double span = axis.Maximum() - axis.Minimum();
  const double centre = (axis.Maximum() + axis.Minimum()) / 2;
  if (below ? span < limit : span > limit) axis.SetMinMax(centre - limit / 2, centre + limit / 2);
}

}  // namespace

void LimitChartZoom(TChart* chart, double minLeftSpan, double minRightSpan, double maxLeftSpan,
                    double maxRightSpan, double maxBottomSpan) {
  if (!chart) return;
  KeepSpan(chart->LeftAxis(), minLeftSpan, true);
  KeepSpan(chart->RightAxis(), minRightSpan, true);
  // The largest spans are applied after the smallest, so they win if the two limits contradict
  // each other.
  KeepSpan(chart->LeftAxis(), maxLeftSpan, false);
  KeepSpan(chart->RightAxis(), maxRightSpan, false);
  if (chart->BottomAxis().ExactDateTime()) KeepSpan(chart->BottomAxis(), maxBottomSpan, false);
}

void ChangeAxisJoining(TChartSeries* series, const AnsiString& text) {
  if (!series) return;
  const std::string_view t = text.view();
  const auto holds = [&](std::string_view word) { return t.find(word) != std::string_view::npos; };
  // The order of these tests decides, not the order of words in the text: "Right,Left" still ends
  // on the right axis. An axis direction that is not named keeps its binding, whereas the date
  // flags below are set or cleared on each call.
  if (holds("Bottom")) series->SetHorizAxis(aBottomAxis);
  if (holds("Top")) series->SetHorizAxis(aTopAxis);
  if (holds("Left")) series->SetVertAxis(aLeftAxis);
  if (holds("Right")) series->SetVertAxis(aRightAxis);
  series->XValues().SetDateTime(holds("HorizDate"));
  series->YValues().SetDateTime(holds("VertDate"));
}

void ClearChartsYAxisesTitles(TChartSeries* series) {
  if (!series || !series->ParentChart()) return;
  series->ParentChart()->RightAxis().Title().SetCaption("");
  series->ParentChart()->LeftAxis().Title().SetCaption("");
}

void BringToFrontSeries(TChartSeries* series) {
  if (!series || !series->ParentChart()) return;
  TChart* chart = series->ParentChart();
  const int n = chart->SeriesCount();
  const int i = chart->SeriesIndex(series);
  // k follows the series' position: from index 1 of 5 it takes three steps, to index 4. An index
  // of -1 makes no step.
  for (int k = i; k >= 0 && k < n - 1; ++k) chart->SeriesDown(series);
}

double GetScreenPercOffsetXofX2(TChartSeries* series, double x1, double x2) {
  if (!series || !series->ParentChart()) return 0;
  TChart* chart = series->ParentChart();
  const TChartAxis& axis = series->HorizAxis() == aTopAxis ? chart->TopAxis() : chart->BottomAxis();
  const double span = axis.Maximum() - axis.Minimum();
  if (span == 0) return 0;
  // On an axis from 0 to 50, the values 10 and 15 are 5 * 100 / 50 = 10 percent apart.
  return std::fabs(x1 - x2) * 100 / span;
}

void CheckSomethings(TChart* c1, TChart* c2, TChart* c3, TChart* c4, TChart* c5, TChart* c6) {
  const bool highColor = IsScreenHighColor();
  for (TChart* chart : {c1, c2, c3, c4, c5, c6}) {
    if (!chart) return;
    int n = 0;
    for (TChartSeries* s : chart->SeriesList()) n += s->XValues().Count();
    if (n > 2000) {
      chart->SetAnimatedZoom(false);
    } else if (n > 100) {
      chart->SetAnimatedZoom(true);
      // The bounds are exclusive: 1500 points give 3 steps, 1501 give 2. Charts with 100 points or
      // fewer keep their animation settings.
      chart->SetAnimatedZoomSteps(n > 1500 ? 2 : n > 1000 ? 3 : n > 500 ? 4 : n > 250 ? 8 : 16);
    }
    chart->Gradient().Visible = highColor;
  }
}

void CorrectTeeChartLargeValuesBag(TChart* chart) {
  if (!chart) return;
  constexpr double kStep = 0.000001;
  for (TChartSeries* s : chart->SeriesList()) {
    if (s->ClassName() == "TPointSeries" || s->ClassName() == "TArrowSeries") continue;
    if (s->XValues().Count() < 2) continue;
    const int last = s->Count() - 1;
    // Recognises a point added by an earlier call. Exact comparison works because it repeats the
    // addition that produced the stored value.
    if (s->Count() >= 3 && s->YValue(last - 1) + kStep == s->YValue(last)) continue;
    s->AddXY(s->XValue(last) + kStep, s->YValue(last) + kStep, "", clTeeColor);
  }
}

namespace {

double FieldNumber(const AnsiString& field) { return double(StrToLDouble(field)); }

// The colour field truncated to an integer; values past 32 bits are held at the limits.
TColor FieldColour(const AnsiString& field) {
  const double v = std::trunc(FieldNumber(field));
  // True for NaN alone, which no integer can represent. The limits below are needed because
  // converting a double outside the integer's range is undefined; 255.9 becomes 255 and 3e9
  // becomes 2147483647.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return TColor(2147483647);
  if (v <= -2147483648.0) return TColor(-2147483647 - 1);
  return TColor(v);
}

}  // namespace

void FillSeriesFromTextString(const AnsiString& text, TChartSeries* series, bool clear) {
  if (!series) return;
  // Clearing comes before the text is split, so the old points are gone even if splitting throws.
  if (clear) series->Clear();
  constexpr int kCapacity = 512;
  SStrings records(kCapacity);
  BreakList(text, records, '\n', true, true);
  // The class name must match exactly; for a series of another class the records are read but
  // nothing is added.
  const bool point = series->ClassName() == "TPointSeries";
  auto* arrows = series->ClassName() == "TArrowSeries" ? static_cast<TArrowSeries*>(series) : nullptr;
  for (int r = 0; r < records.count; ++r) {
    SStrings f(kCapacity);
    BreakList(records[r], f, '\r', true, true);
    if (point && f.count == 4) {
      // The text holds y before x: the fields A, 255, 7, 3 add the point x = 3, y = 7 with label A
      // and colour 255.
      series->AddXY(FieldNumber(f[3]), FieldNumber(f[2]), f[0], FieldColour(f[1]));
    } else if (arrows && f.count == 6) {
      arrows->AddArrow(FieldNumber(f[3]), FieldNumber(f[2]), FieldNumber(f[5]), FieldNumber(f[4]), f[0],
                       FieldColour(f[1]));
    }
  }
}
