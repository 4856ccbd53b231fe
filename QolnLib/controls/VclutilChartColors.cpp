/*
 * Records a chart's colours, turns the chart black and white, and writes the recorded colours
 * back. The order is GetColors, ForceBWColors, RestColors on the same chart: forcing overwrites
 * the live colours and does not record them first. The chart-wide methods hand each axis to
 * AXISCOLORREMEMBER and the series to a method of their own. Series colours are kept by position,
 * so the series list must not be reordered in between, while line widths are matched by component
 * name through the modifiers.
 */
#include "QolnLib/controls/VclutilChartColors.h"

#include <algorithm>

#include "platform/chart/Chart.h"

void AXISCOLORREMEMBER::GetColors(TChartAxis& axis) {
  labelsFontColor = axis.LabelsFont()->Color();
  axisPenColor = axis.Axis().Color;
  gridPenColor = axis.Grid().Color;
  minorGridPenColor = axis.MinorGrid().Color;
  minorTicksPenColor = axis.MinorTicks().Color;
  ticksPenColor = axis.Ticks().Color;
  innerTicksPenColor = axis.TicksInner().Color;
  titleFontColor = axis.Title().Font()->Color();
}

// Expects an earlier GetColors: a record that was never filled holds zeros, and zero as a colour
// is black.
void AXISCOLORREMEMBER::RestColors(TChartAxis& axis) {
  axis.LabelsFont()->SetColor(labelsFontColor);
  axis.Axis().Color = axisPenColor;
  axis.Grid().Color = gridPenColor;
  axis.MinorGrid().Color = minorGridPenColor;
  axis.MinorTicks().Color = minorTicksPenColor;
  axis.Ticks().Color = ticksPenColor;
  axis.TicksInner().Color = innerTicksPenColor;
  axis.Title().Font()->SetColor(titleFontColor);
}

void AXISCOLORREMEMBER::ForceBWColors(TChartAxis& axis) {
  axis.LabelsFont()->SetColor(clBlack);
  axis.Axis().Color = clBlack;
  // All three channels are equal, so the value reads the same in RGB and BGR order.
  axis.Grid().Color = 0xBFBFBF;
  axis.MinorGrid().Color = clBlack;
  axis.MinorTicks().Color = clBlack;
  axis.Ticks().Color = clBlack;
  axis.TicksInner().Color = clBlack;
  axis.Title().Font()->SetColor(clBlack);
}

namespace {

// The series the record has slots for.
int SlotCount(TChart* chart) { return std::min(chart->SeriesCount(), CHARTCOLORS::kMaxSeries); }

}  // namespace

void CHARTCOLORS::GetColors(TChart* chart) {
  if (!chart) return;
  bevelOuter = chart->BevelOuter();
  titleFontColor = chart->Title().Font()->Color();
  titleBrushColor = chart->Title().Color();
  titleFrameColor = chart->Title().Frame().Color;
  footColor = chart->Foot().Color();
  titleColor = chart->Title().Color();
  gradientVisible = chart->Gradient().Visible;
  titleBrushStyle = chart->Title().BrushStyle();
  footBrushStyle = chart->Foot().BrushStyle();
  chartColor = chart->Color();
  bottomAxis.GetColors(chart->BottomAxis());
  leftAxis.GetColors(chart->LeftAxis());
  rightAxis.GetColors(chart->RightAxis());
  topAxis.GetColors(chart->TopAxis());
  GetSeries(chart);
}

void CHARTCOLORS::GetSeries(TChart* chart) {
  if (!chart) return;
  for (int i = 0; i < SlotCount(chart); ++i) {
    TChartSeries* s = chart->Series(i);
    seriesColor[i] = s->SeriesColor();
    marksBackColor[i] = s->Marks().BackColor();
    marksFontColor[i] = s->Marks().Font()->Color();
    // Pointer colours are taken from line series alone. For other kinds the slot keeps its former
    // value, which RestSeries does not read because it makes the same cast.
    if (auto* line = dynamic_cast<TLineSeries*>(s)) {
      pointerBrushColor[i] = line->Pointer().Brush()->Color();
      pointerPenColor[i] = line->Pointer().Pen()->Color();
    }
  }
}

void CHARTCOLORS::RestColors(TChart* chart) {
  if (!chart) return;
  // The record holds plain integers that its user can set, so they are clamped before becoming
  // enum values: a stored brush style of 99 comes out as bsDiagCross.
  chart->SetBevelOuter(TPanelBevel(std::clamp(bevelOuter, int32_t(bvNone), int32_t(bvSpace))));
  chart->Title().Font()->SetColor(titleFontColor);
  chart->Title().SetColor(titleBrushColor);
  chart->Title().SetBrushStyle(TBrushStyle(std::clamp(titleBrushStyle, int32_t(bsSolid), int32_t(bsDiagCross))));
  chart->Title().Frame().Color = titleFrameColor;
  chart->Foot().SetBrushStyle(TBrushStyle(std::clamp(footBrushStyle, int32_t(bsSolid), int32_t(bsDiagCross))));
  chart->Foot().SetColor(footColor);
  chart->Title().SetColor(titleColor);
  chart->Gradient().Visible = gradientVisible != 0;
  chart->SetColor(chartColor);
  bottomAxis.RestColors(chart->BottomAxis());
  leftAxis.RestColors(chart->LeftAxis());
  rightAxis.RestColors(chart->RightAxis());
  topAxis.RestColors(chart->TopAxis());
  RestSeries(chart);
}

void CHARTCOLORS::RestSeries(TChart* chart) {
  if (!chart) return;
  for (int i = 0; i < SlotCount(chart); ++i) {
    TChartSeries* s = chart->Series(i);
    s->SetSeriesColor(seriesColor[i]);
    auto* line = dynamic_cast<TLineSeries*>(s);
    if (line) {
      line->Pointer().Brush()->SetColor(pointerBrushColor[i]);
      line->Pointer().Pen()->SetColor(pointerPenColor[i]);
    }
    s->Marks().SetBackColor(marksBackColor[i]);
    s->Marks().Font()->SetColor(marksFontColor[i]);
    const int m = FindModif(s->Name());
    // The same three conditions as in CreateSeriesBW, so a width is put back just for the series
    // whose modifier applies there. savedWidth comes from that method, not from GetSeries.
    if (line && m >= 0 && !modifiers[m].disabled) line->LinePen()->SetWidth(modifiers[m].savedWidth);
  }
  chart->Invalidate();
}

void CHARTCOLORS::ForceBWColors(TChart* chart, bool backgroundOnly) {
  if (!chart) return;
  chart->SetBevelOuter(bvNone);
  chart->Gradient().Visible = false;
  chart->SetColor(clWhite);
  // With backgroundOnly the texts, axes and series are left alone, and no line width is saved or
  // changed.
  if (!backgroundOnly) {
    chart->Title().Font()->SetColor(clBlack);
    chart->Title().SetColor(clWhite);
    chart->Title().Frame().Color = clWhite;
    chart->Title().SetBrushStyle(bsClear);
    chart->Foot().SetColor(clBlack);
    chart->Foot().SetBrushStyle(bsClear);
    chart->Title().SetColor(clBlack);
    AXISCOLORREMEMBER::ForceBWColors(chart->BottomAxis());
    AXISCOLORREMEMBER::ForceBWColors(chart->LeftAxis());
    AXISCOLORREMEMBER::ForceBWColors(chart->RightAxis());
    AXISCOLORREMEMBER::ForceBWColors(chart->TopAxis());
    CreateSeriesBW(chart);
  }
  chart->Invalidate();
}

void CHARTCOLORS::CreateSeriesBW(TChart* chart) {
  if (!chart) return;
  for (int i = 0; i < SlotCount(chart); ++i) {
    TChartSeries* s = chart->Series(i);
    s->SetSeriesColor(clBlack);
    s->Marks().SetBackColor(clWhite);
    s->Marks().Font()->SetColor(clBlack);
    auto* line = dynamic_cast<TLineSeries*>(s);
    if (!line) continue;
    line->Pointer().Brush()->SetColor(clBlack);
    line->Pointer().Pen()->SetColor(clBlack);
    const int m = FindModif(s->Name());
    if (m < 0 || modifiers[m].disabled) continue;
    // The width must be saved before it is overwritten. A second run without RestSeries in between
    // would save bwWidth as the original: a line of width 3 with bwWidth 1 would come back as 1.
    modifiers[m].savedWidth = line->LinePen()->Width();
    line->LinePen()->SetWidth(modifiers[m].bwWidth);
  }
}

// The count is clamped to 0..kMaxSeries first, so a modifierCount of -1 searches nothing and 50
// searches 20 entries. Where two entries share a name, the later one has no effect.
int CHARTCOLORS::FindModif(const AnsiString& name) const {
  for (int i = 0; i < ModifierCount(); ++i)
    if (modifiers[i].name == name) return i;
  return -1;
}
