// Chart series: the points (x, y, label, colour) and how each kind shows
// them. A series belongs to its owner component; its ParentChart only lists
// it, and freeing a series takes it off that chart.
#pragma once

#include <memory>
#include <vector>

#include "platform/chart/ChartTypes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

class TChart;

class TChartValueList {
public:
  int Count() const { return int(values_.size()); }
  // 0 outside the list.
  double Value(int index) const;
  double operator[](int index) const { return Value(index); }
  void SetValue(int index, double v);
  bool DateTime() const { return dateTime_; }
  void SetDateTime(bool v) { dateTime_ = v; }
  TChartListOrder Order() const { return order_; }
  void SetOrder(TChartListOrder o) { order_ = o; }
  // The smallest and largest value; 0 for an empty list.
  double MinValue() const;
  double MaxValue() const;
  double Total() const;
  // The first and last value in list order; 0 for an empty list.
  double First() const { return Value(0); }
  double Last() const { return Value(Count() - 1); }

private:
  friend class TChartSeries;
  friend class TBar3DSeries;
  friend class TArrowSeries;
  std::vector<double> values_;
  bool dateTime_ = false;
  TChartListOrder order_ = loNone;
};

class TSeriesMarks {
public:
  TSeriesMarks();
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TSeriesMarksStyle Style() const { return style_; }
  void SetStyle(TSeriesMarksStyle s) { style_ = s; }
  // Length of the line from the point to its mark.
  int ArrowLength() const { return arrowLength_; }
  void SetArrowLength(int v) { arrowLength_ = v; }
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor c) { backColor_ = c; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }
  TFont* Font() const { return font_.get(); }

private:
  bool visible_ = false;
  TSeriesMarksStyle style_ = smsLabel;
  int arrowLength_ = 8;
  TColor backColor_ = MakeColor(255, 255, 225);
  bool transparent_ = false;
  std::unique_ptr<TFont> font_;
};

class TSeriesPointer {
public:
  TSeriesPointer();
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TSeriesPointerStyle Style() const { return style_; }
  void SetStyle(TSeriesPointerStyle s) { style_ = s; }
  // Half sizes in pixels, as the pointer is drawn around its point.
  int HorizSize() const { return horizSize_; }
  void SetHorizSize(int v) { horizSize_ = v < 0 ? 0 : v; }
  int VertSize() const { return vertSize_; }
  void SetVertSize(int v) { vertSize_ = v < 0 ? 0 : v; }
  bool Draw3D() const { return draw3D_; }
  void SetDraw3D(bool v) { draw3D_ = v; }
  TBrush* Brush() const { return brush_.get(); }
  TPen* Pen() const { return pen_.get(); }

private:
  bool visible_ = true;
  TSeriesPointerStyle style_ = psRectangle;
  int horizSize_ = 4;
  int vertSize_ = 4;
  bool draw3D_ = true;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
};

class TChartSeries : public TComponent {
  VCL_DECLARE_CLASS(TChartSeries, TComponent)

public:
  explicit TChartSeries(TComponent* owner);
  ~TChartSeries() override;

  // Puts the series on a chart (taking it off the one it was on); null takes it off.
  TChart* ParentChart() const { return chart_; }
  void SetParentChart(TChart* chart);

  // The legend text: Title, else Name, else "Series" and the position on the chart.
  AnsiString Title() const;
  const AnsiString& RawTitle() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  bool ShowInLegend() const { return showInLegend_; }
  void SetShowInLegend(bool v) { showInLegend_ = v; }
  // clTeeColor until the chart gives the series a palette colour.
  TColor SeriesColor() const { return seriesColor_; }
  virtual void SetSeriesColor(TColor c);
  bool ColorEachPoint() const { return colorEachPoint_; }
  void SetColorEachPoint(bool v) { colorEachPoint_ = v; }
  TSeriesMarks& Marks() { return marks_; }
  const TSeriesMarks& Marks() const { return marks_; }
  // The outline of bars, slices and the line itself.
  TPen* Pen() const { return pen_.get(); }
  THorizAxis HorizAxis() const { return horizAxis_; }
  void SetHorizAxis(THorizAxis a) { horizAxis_ = a; }
  TVertAxis VertAxis() const { return vertAxis_; }
  void SetVertAxis(TVertAxis a) { vertAxis_ = a; }

  // A point whose x is its position; returns its index.
  virtual int Add(double value, const AnsiString& label = "", TColor color = clTeeColor);
  int AddXY(double x, double y, const AnsiString& label = "", TColor color = clTeeColor);
  void Clear();
  // Indexes outside the points are ignored.
  void Delete(int index);
  int Count() const { return int(labels_.size()); }

  TChartValueList& XValues() { return x_; }
  TChartValueList& YValues() { return y_; }
  const TChartValueList& XValues() const { return x_; }
  const TChartValueList& YValues() const { return y_; }
  double XValue(int index) const { return x_.Value(index); }
  double YValue(int index) const { return y_.Value(index); }
  // The value a point stands for (y; x for horizontal bars).
  virtual double PointValue(int index) const { return y_.Value(index); }
  // Empty outside the points.
  AnsiString XLabel(int index) const;
  void SetXLabel(int index, const AnsiString& label);
  // The colour a point is drawn in: its own, else the palette when
  // ColorEachPoint, else SeriesColor.
  TColor ValueColor(int index) const;
  void SetValueColor(int index, TColor c);
  // The point's own colour as added (clTeeColor for none).
  TColor RawValueColor(int index) const;

  // What the series' mark shows for a point.
  AnsiString MarkText(int index) const;
  // Kinds drawn without axes (pies).
  virtual bool UsesAxes() const { return true; }
  // Kinds whose values run along the horizontal axis.
  virtual bool HorizontalValues() const { return false; }

protected:
  int AddPoint(double x, double y, const AnsiString& label, TColor color);

private:
  friend class TChart;
  TChart* chart_ = nullptr;
  AnsiString title_;
  bool active_ = true;
  bool showInLegend_ = true;
  TColor seriesColor_ = clTeeColor;
  bool colorEachPoint_ = false;
  TSeriesMarks marks_;
  std::unique_ptr<TPen> pen_;
  THorizAxis horizAxis_ = aBottomAxis;
  TVertAxis vertAxis_ = aLeftAxis;
  TChartValueList x_;
  TChartValueList y_;
  std::vector<AnsiString> labels_;
  std::vector<TColor> colors_;
};

class TBarSeries : public TChartSeries {
  VCL_DECLARE_CLASS(TBarSeries, TChartSeries)

public:
  explicit TBarSeries(TComponent* owner);
  // Percent of the room of one point the bar takes (1..100).
  int BarWidthPercent() const { return barWidthPercent_; }
  void SetBarWidthPercent(int v);
  TMultiBar MultiBar() const { return multiBar_; }
  void SetMultiBar(TMultiBar m) { multiBar_ = m; }
  TBarStyle BarStyle() const { return barStyle_; }
  void SetBarStyle(TBarStyle s) { barStyle_ = s; }
  // Where a bar starts: 0 here, a per-point offset for 3-D bars.
  virtual double BarOrigin(int index) const { (void)index; return 0; }

private:
  int barWidthPercent_ = 70;
  TMultiBar multiBar_ = mbSide;
  TBarStyle barStyle_ = bsRectangle;
};

// Bars that start at an offset of their own instead of 0.
class TBar3DSeries : public TBarSeries {
  VCL_DECLARE_CLASS(TBar3DSeries, TBarSeries)

public:
  explicit TBar3DSeries(TComponent* owner) : TBarSeries(owner) {}
  int AddBar(double x, double y, const AnsiString& label, double offset, TColor color = clTeeColor);
  TChartValueList& OffsetValues() { return offsets_; }
  const TChartValueList& OffsetValues() const { return offsets_; }
  double BarOrigin(int index) const override { return offsets_.Value(index); }
  void SetOffset(int index, double offset);

private:
  TChartValueList offsets_;
};

// Bars along the horizontal axis: Add puts the value in x and the position in y.
class THorizBarSeries : public TBarSeries {
  VCL_DECLARE_CLASS(THorizBarSeries, TBarSeries)

public:
  explicit THorizBarSeries(TComponent* owner) : TBarSeries(owner) {}
  int Add(double value, const AnsiString& label = "", TColor color = clTeeColor) override;
  double PointValue(int index) const override { return XValue(index); }
  bool HorizontalValues() const override { return true; }
};

class TPointSeries : public TChartSeries {
  VCL_DECLARE_CLASS(TPointSeries, TChartSeries)

public:
  explicit TPointSeries(TComponent* owner);
  TSeriesPointer& Pointer() { return pointer_; }
  const TSeriesPointer& Pointer() const { return pointer_; }

private:
  TSeriesPointer pointer_;
};

class TLineSeries : public TChartSeries {
  VCL_DECLARE_CLASS(TLineSeries, TChartSeries)

public:
  explicit TLineSeries(TComponent* owner);
  TSeriesPointer& Pointer() { return pointer_; }
  const TSeriesPointer& Pointer() const { return pointer_; }
  TPen* LinePen() const { return linePen_.get(); }

private:
  TSeriesPointer pointer_;
  std::unique_ptr<TPen> linePen_;
};

// Arrows from (x0, y0) to (x1, y1): the start is the point, the end kept beside it.
class TArrowSeries : public TPointSeries {
  VCL_DECLARE_CLASS(TArrowSeries, TPointSeries)

public:
  explicit TArrowSeries(TComponent* owner) : TPointSeries(owner) {}
  int AddArrow(double x0, double y0, double x1, double y1, const AnsiString& label = "", TColor color = clTeeColor);
  TChartValueList& EndXValues() { return endX_; }
  TChartValueList& EndYValues() { return endY_; }
  const TChartValueList& EndXValues() const { return endX_; }
  const TChartValueList& EndYValues() const { return endY_; }

private:
  TChartValueList endX_;
  TChartValueList endY_;
};

class TPieOtherSlice {
public:
  TPieOtherStyle Style() const { return style_; }
  void SetStyle(TPieOtherStyle s) { style_ = s; }
  double Value() const { return value_; }
  void SetValue(double v) { value_ = v; }
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& t) { text_ = t; }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  bool ShowInLegend() const { return showInLegend_; }
  void SetShowInLegend(bool v) { showInLegend_ = v; }

private:
  TPieOtherStyle style_ = poNone;
  double value_ = 0;
  AnsiString text_ = "Other";
  TColor color_ = clGray;
  bool showInLegend_ = true;
};

class TPieSeries : public TChartSeries {
  VCL_DECLARE_CLASS(TPieSeries, TChartSeries)

public:
  explicit TPieSeries(TComponent* owner);
  // A circle whatever the shape of the room.
  bool Circled() const { return circled_; }
  void SetCircled(bool v) { circled_ = v; }
  // Percent of the radius the biggest slice is moved out; 0 for none.
  int ExplodeBiggest() const { return explodeBiggest_; }
  void SetExplodeBiggest(int v) { explodeBiggest_ = v < 0 ? 0 : v; }
  TPieOtherSlice& OtherSlice() { return other_; }
  const TPieOtherSlice& OtherSlice() const { return other_; }
  bool UsesAxes() const override { return false; }

  struct Slice {
    double value;
    AnsiString label;
    TColor color;
    bool other;  // gathered by OtherSlice
    int point;   // the point drawn; -1 for the gathered slice
  };
  // The slices as drawn: the points of non-negative value, small ones
  // gathered into the other slice when its style asks for it.
  std::vector<Slice> Slices() const;

private:
  bool circled_ = false;
  int explodeBiggest_ = 0;
  TPieOtherSlice other_;
};
