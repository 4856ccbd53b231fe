// The chart's title blocks (title, subtitle, foot) and its legend.
#pragma once

#include <memory>

#include "platform/chart/ChartTypes.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

class TChartTitle : public TPersistent {
  VCL_DECLARE_CLASS(TChartTitle, TPersistent)

public:
  TChartTitle();
  // Texts, font, background, frame and place; not the owner's choice of side.
  void Assign(TPersistent* source) override;
  // One line per string, centred.
  TStrings* Text() const { return text_.get(); }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TFont* Font() const { return font_.get(); }
  // Background (the brush's colour); clNone, or the brush style bsClear,
  // leaves the chart's background showing.
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  TBrushStyle BrushStyle() const { return brushStyle_; }
  void SetBrushStyle(TBrushStyle s) { brushStyle_ = s; }
  // The colour the background is filled with: clNone when nothing is filled.
  TColor FillColor() const { return brushStyle_ == bsClear ? clNone : color_; }
  TChartPen& Frame() { return frame_; }
  const TChartPen& Frame() const { return frame_; }
  // A fixed position (Left, Top) instead of the centred place.
  bool CustomPosition() const { return customPosition_; }
  void SetCustomPosition(bool v) { customPosition_ = v; }
  int Left() const { return left_; }
  void SetLeft(int v) { left_ = v; customPosition_ = true; }
  int Top() const { return top_; }
  void SetTop(int v) { top_ = v; customPosition_ = true; }
  bool IsShown() const;

private:
  std::unique_ptr<TStringList> text_;
  bool visible_ = true;
  std::unique_ptr<TFont> font_;
  TColor color_ = clNone;
  TBrushStyle brushStyle_ = bsSolid;
  TChartPen frame_{false, clBlack, 1, 0};
  bool customPosition_ = false;
  int left_ = 0;
  int top_ = 0;
};

class TChartLegend : public TPersistent {
  VCL_DECLARE_CLASS(TChartLegend, TPersistent)

public:
  TChartLegend();
  void Assign(TPersistent* source) override;
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TLegendAlignment Alignment() const { return alignment_; }
  void SetAlignment(TLegendAlignment a) { alignment_ = a; }
  TLegendStyle LegendStyle() const { return style_; }
  void SetLegendStyle(TLegendStyle s) { style_ = s; }
  TLegendTextStyle TextStyle() const { return textStyle_; }
  void SetTextStyle(TLegendTextStyle s) { textStyle_ = s; }
  TFont* Font() const { return font_.get(); }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  TChartPen& Frame() { return frame_; }
  const TChartPen& Frame() const { return frame_; }

private:
  bool visible_ = true;
  TLegendAlignment alignment_ = laRight;
  TLegendStyle style_ = lsAuto;
  TLegendTextStyle textStyle_ = ltsLeftValue;
  std::unique_ptr<TFont> font_;
  TColor color_ = clWhite;
  TChartPen frame_{true, clBlack, 1, 0};
};
