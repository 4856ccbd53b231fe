// TChart: a control that draws its series with a title, a legend and axes.
// It lists series it does not own; it draws on any canvas (Draw) and into
// pictures of an exact size (ChartExport.h).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/chart/Axis.h"
#include "platform/chart/Legend.h"
#include "platform/chart/Series.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"

using TAxisOnGetLabel =
    std::function<void(TChartAxis* sender, TChartSeries* series, int valueIndex, AnsiString& labelText)>;

class TChart : public TCustomControl {
  VCL_DECLARE_CLASS(TChart, TCustomControl)

public:
  explicit TChart(TComponent* owner);
  ~TChart() override;

  TChartTitle& Title() { return *title_; }
  TChartTitle& SubTitle() { return *subTitle_; }
  TChartTitle& Foot() { return *foot_; }
  TChartTitle& SubFoot() { return *subFoot_; }
  TChartLegend& Legend() { return *legend_; }
  TChartAxis& LeftAxis() { return *left_; }
  TChartAxis& BottomAxis() { return *bottom_; }
  TChartAxis& RightAxis() { return *right_; }
  TChartAxis& TopAxis() { return *top_; }

  bool View3D() const { return view3D_; }
  void SetView3D(bool v) { view3D_ = v; Invalidate(); }
  // The depth of the 3-D view in percent of the plot (0..100).
  int Chart3DPercent() const { return chart3DPercent_; }
  void SetChart3DPercent(int v);
  TView3DOptions& View3DOptions() { return view3DOptions_; }
  // The plot's own background; clTeeColor leaves Color showing.
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor c) { backColor_ = c; }
  TChartGradient& Gradient() { return gradient_; }
  TChartPen& Frame() { return frame_; }
  TChartZoom& Zoom() { return zoom_; }
  bool AnimatedZoom() const { return zoom_.Animated; }
  void SetAnimatedZoom(bool v) { zoom_.Animated = v; }
  int AnimatedZoomSteps() const { return zoom_.AnimatedSteps; }
  void SetAnimatedZoomSteps(int v) { zoom_.AnimatedSteps = v < 1 ? 1 : v; }
  // A raised or lowered edge drawn around the whole chart.
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel v) { bevelOuter_ = v; }
  // Margins in percent of the chart's size.
  int MarginLeft() const { return margins_[0]; }
  int MarginTop() const { return margins_[1]; }
  int MarginRight() const { return margins_[2]; }
  int MarginBottom() const { return margins_[3]; }
  void SetMarginLeft(int v) { margins_[0] = ClampMargin(v); }
  void SetMarginTop(int v) { margins_[1] = ClampMargin(v); }
  void SetMarginRight(int v) { margins_[2] = ClampMargin(v); }
  void SetMarginBottom(int v) { margins_[3] = ClampMargin(v); }

  const std::vector<TChartSeries*>& SeriesList() const { return series_; }
  int SeriesCount() const { return int(series_.size()); }
  // Null outside 0..SeriesCount()-1.
  TChartSeries* Series(int index) const;
  int SeriesIndex(const TChartSeries* series) const;
  // Puts series on this chart (a series already here stays where it is).
  void AddSeries(TChartSeries* series);
  void RemoveSeries(TChartSeries* series);
  // Takes every series off the chart without freeing it.
  void RemoveAllSeries();
  // Frees every series on the chart.
  void FreeAllSeries();
  void ExchangeSeries(int a, int b);
  void SeriesUp(TChartSeries* series);
  void SeriesDown(TChartSeries* series);

  TAxisOnGetLabel OnGetAxisLabel;

  // The plot rectangle of the last drawing.
  TRect ChartRect() const { return chartRect_; }
  // The axis labels of the last drawing, each axis's in label order, with the
  // box its text took on the canvas; a label left out to keep the others
  // apart has the box it would have taken. The report's picture writers may
  // draw one chart on several threads at once: each drawing lists its labels
  // apart and hands them over whole, the last one to end being the list.
  struct AxisLabelBox {
    const TChartAxis* axis;
    AnsiString text;
    TRect box;
    bool shown;
  };
  std::vector<AxisLabelBox> AxisLabelBoxes() const;

  // Draws the whole chart into r of canvas.
  void Draw(TCanvas* canvas, const TRect& r);
  // Legend entries in order: text and colour, as the legend shows them.
  struct LegendEntry {
    AnsiString text;
    TColor color;
  };
  std::vector<LegendEntry> LegendEntries() const;

  // A BMP of the chart's present size.
  void SaveToBitmapFile(const AnsiString& fileName);

protected:
  void Paint() override;

private:
  static int ClampMargin(int v) { return v < 0 ? 0 : (v > 40 ? 40 : v); }
  void Detach(TChartSeries* series);
  void DrawAxesAndSeries(TCanvas* c, TRect room, const TRect& outer, const std::vector<TChartSeries*>& active,
                         std::vector<AxisLabelBox>& labelBoxes);

  std::unique_ptr<TChartTitle> title_, subTitle_, foot_, subFoot_;
  std::unique_ptr<TChartLegend> legend_;
  std::unique_ptr<TChartAxis> left_, bottom_, right_, top_;
  bool view3D_ = true;
  int chart3DPercent_ = 15;
  TView3DOptions view3DOptions_;
  TColor backColor_ = clTeeColor;
  TChartGradient gradient_;
  TChartPen frame_{true, clGray, 1, 0};
  TChartZoom zoom_;
  TPanelBevel bevelOuter_ = bvNone;
  int margins_[4] = {3, 4, 3, 4};
  std::vector<TChartSeries*> series_;  // not owned
  TRect chartRect_;
  std::vector<AxisLabelBox> labelBoxes_;
  mutable std::mutex labelBoxesMutex_;

  friend class TChartSeries;
};
