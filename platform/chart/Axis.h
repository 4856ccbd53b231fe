// A chart axis: its range (automatic or fixed), its labels and title, its
// grid and ticks. The chart places and draws it.
#pragma once

#include <memory>

#include "platform/chart/ChartTypes.h"
#include "platform/vcl/Graphics.h"

class TChart;

class TChartAxisTitle : public TPersistent {
  VCL_DECLARE_CLASS(TChartAxisTitle, TPersistent)

public:
  TChartAxisTitle();
  void Assign(TPersistent* source) override;
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption) { caption_ = caption; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  TFont* Font() const { return font_.get(); }
  // Copies caption, visibility and font.
  void Assign(const TChartAxisTitle& other);

private:
  AnsiString caption_;
  bool visible_ = true;
  std::unique_ptr<TFont> font_;
};

class TChartAxis : public TPersistent {
  VCL_DECLARE_CLASS(TChartAxis, TPersistent)

public:
  TChartAxis(TChart* chart, bool horizontal);
  // Range, labels, title and lines; the axis stays on its own chart and side.
  void Assign(TPersistent* source) override;

  TChart* ParentChart() const { return chart_; }
  bool Horizontal() const { return horizontal_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  // Range: automatic from the series, or Minimum..Maximum.
  bool Automatic() const { return automatic_; }
  void SetAutomatic(bool automatic) { automatic_ = automatic; }
  double Minimum() const { return minimum_; }
  void SetMinimum(double v) { minimum_ = v; automatic_ = false; }
  double Maximum() const { return maximum_; }
  void SetMaximum(double v) { maximum_ = v; automatic_ = false; }
  // A reversed pair is put in order.
  void SetMinMax(double min, double max);
  // The step between value labels; 0 lets the axis choose.
  double Increment() const { return increment_; }
  void SetIncrement(double v) { increment_ = v < 0 ? 0 : v; }
  bool Inverted() const { return inverted_; }
  void SetInverted(bool v) { inverted_ = v; }
  bool ExactDateTime() const { return exactDateTime_; }
  void SetExactDateTime(bool v) { exactDateTime_ = v; }

  bool Labels() const { return labels_; }
  void SetLabels(bool v) { labels_ = v; }
  TAxisLabelStyle LabelStyle() const { return labelStyle_; }
  void SetLabelStyle(TAxisLabelStyle s) { labelStyle_ = s; }
  // 0 or 90 (any other angle is drawn as 0).
  int LabelsAngle() const { return labelsAngle_; }
  void SetLabelsAngle(int angle) { labelsAngle_ = angle; }
  TFont* LabelsFont() const { return labelsFont_.get(); }
  // Space kept for the labels across the axis; 0 measures them.
  int LabelsSize() const { return labelsSize_; }
  void SetLabelsSize(int size) { labelsSize_ = size < 0 ? 0 : size; }
  // Percent of a label's size kept free between labels; 0 draws them all.
  // Labels that have no room all together are drawn every k-th
  // (AxisLabelLayout.h).
  int LabelsSeparation() const { return labelsSeparation_; }
  void SetLabelsSeparation(int v) { labelsSeparation_ = v < 0 ? 0 : v; }
  // Labels of a horizontal axis drawn at angle 0 that have no room side by
  // side are turned upright, sized to the widest, before any is left out.
  bool LabelsTurnWhenCrowded() const { return labelsTurnWhenCrowded_; }
  void SetLabelsTurnWhenCrowded(bool v) { labelsTurnWhenCrowded_ = v; }
  // "0" gives whole numbers, "0.0" one decimal, anything else the shortest form.
  const AnsiString& AxisValuesFormat() const { return valuesFormat_; }
  void SetAxisValuesFormat(const AnsiString& f) { valuesFormat_ = f; }

  TChartAxisTitle& Title() { return title_; }
  const TChartAxisTitle& Title() const { return title_; }
  TChartPen& Grid() { return grid_; }
  TChartPen& MinorGrid() { return minorGrid_; }
  TChartPen& Ticks() { return ticks_; }
  TChartPen& TicksInner() { return ticksInner_; }
  TChartPen& MinorTicks() { return minorTicks_; }
  TChartPen& Axis() { return axisPen_; }
  const TChartPen& Grid() const { return grid_; }
  const TChartPen& MinorGrid() const { return minorGrid_; }
  const TChartPen& Ticks() const { return ticks_; }
  const TChartPen& TicksInner() const { return ticksInner_; }
  const TChartPen& MinorTicks() const { return minorTicks_; }
  const TChartPen& Axis() const { return axisPen_; }

  // A value in the axis's label format.
  AnsiString FormatValue(double v) const;

private:
  TChart* chart_;
  bool horizontal_;
  bool visible_ = true;
  bool automatic_ = true;
  double minimum_ = 0;
  double maximum_ = 0;
  double increment_ = 0;
  bool inverted_ = false;
  bool exactDateTime_ = true;
  bool labels_ = true;
  TAxisLabelStyle labelStyle_ = talAuto;
  int labelsAngle_ = 0;
  std::unique_ptr<TFont> labelsFont_;
  int labelsSize_ = 0;
  int labelsSeparation_ = 10;
  bool labelsTurnWhenCrowded_ = false;
  AnsiString valuesFormat_ = "#,##0.###";
  TChartAxisTitle title_;
  TChartPen grid_{true, clGray, 1, 2};
  TChartPen minorGrid_{false, clGray, 1, 2};
  TChartPen ticks_{true, clGray, 1, 0};
  TChartPen ticksInner_{false, clGray, 1, 0};
  TChartPen minorTicks_{true, clGray, 1, 0};
  TChartPen axisPen_{true, clBlack, 1, 0};
};
