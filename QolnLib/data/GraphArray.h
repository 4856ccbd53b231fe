// Curves: XYArray holds the X and Y values of a curve's points, GraphArray
// adds the settings and derived data that curve computations attach, with the
// presets of CURVEINFOSTR. FindValueBracket places a value among a curve's
// values; DetectHorzAreasByMethod1 finds the stretches where a curve stays
// flat. Calibration tables build one curve per row, column and
// one-dimensional table.
#pragma once

#include <cstdint>

#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"

// The kind of a curve, which picks the preset of its curve info (0 to 8;
// calibration tables use 5).
using CurveInfo = uint8_t;
constexpr CurveInfo kCalibrationCurve = 5;

// How a curve's values are calculated between points; 1 is linear.
using CALCULATIONMETHOD = uint8_t;
constexpr CALCULATIONMETHOD kLinearCalculation = 1;

// One byte of attributes per point.
using POINTATTRIBUTE = uint8_t;

template <class X, class Y>
class GraphArray;

template <class X, class Y>
class XYArray : public vObject {
public:
  vArray<X> xValues;
  vArray<Y> yValues;  // as many as xValues

  ~XYArray() override = default;
  // Called after the points were changed.
  virtual void NotifyItemsChanged() {}
};

template <class X, class Y>
struct CURVEINFOSTR {
  GraphArray<X, Y>* owner = nullptr;
  double limitA = 1e30;
  double limitB = 1e30;
  double boundA = 0;
  double boundB = 0;
  bool option = true;
  float factor = 0.15f;
  bool switchA = false;
  bool switchB = false;
  int32_t countA = 4;
  int32_t countB = 4;  // always equal to countA
  bool enabled = true;
  // Not touched by Init: the owner's construction and changes of its points reset it.
  bool prepared = false;
  CALCULATIONMETHOD calculationMethod = 0;
  CurveInfo kind = 0;
  vArray<double> firstSeries;
  vArray<double> secondSeries;

  CURVEINFOSTR();
  // The limits, bounds and switches reset, then the preset of kind; a kind
  // outside 1 to 8 takes the preset of 0.
  void Init(CurveInfo curveKind);
};

template <class X, class Y>
class GraphArray : public XYArray<X, Y> {
public:
  struct ONEREGION {
    int32_t first = 0;
    int32_t last = 0;
  };

  zvar texts[4];
  vArray<ONEREGION> regions;
  vArray<POINTATTRIBUTE> pointAttributes;  // new slots get 0
  vArray<double> extraValues;
  bool regionsValid = false;
  CURVEINFOSTR<X, Y> curveInfo;

  // Point arrays growing by 1024, a curve info of kind 0.
  GraphArray();
  GraphArray(const GraphArray&) = delete;
  GraphArray& operator=(const GraphArray&) = delete;
  ~GraphArray() override = default;

  // Regions and the curve info's preparation are stale once the points change.
  void NotifyItemsChanged() override;
  // The curve becomes the n points (xs[i], ys[i]).
  void Fill(const X* xs, const Y* ys, int n);
  int Count() const { return this->xValues.count; }
};

extern template class XYArray<double, double>;
extern template struct CURVEINFOSTR<double, double>;
extern template class GraphArray<double, double>;

// Where x lies among values, by the array's contentOrder (0 unordered, 1
// ascending, 2 descending): lo and hi are the indexes of the neighbours that
// enclose x, both the index of an equal value, or both -1 when x lies outside.
// Unordered values are scanned pair by pair from the first; ordered ones are
// halved, and then hi is lo + 1 (the count when lo is the last index). Any
// other order byte is taken as ascending without the range test.
void FindValueBracket(const vArray<double>& values, double x, int& lo, int& hi);

// Appends to areas four numbers per horizontal area of the curve (X and Y of
// its first point, X and Y of its last): stretches where every window of
// window points spreads less than tolerance, scanned with the given step
// between xFrom and xTo (both 0: the whole curve). A later area that starts
// within 5 x tolerance of the area before replaces it. A step below 1, or a
// range whose start lies outside the curve, finds nothing.
void DetectHorzAreasByMethod1(GraphArray<double, double>& curve, double window, double tolerance, double step,
                              vArray<double>& areas, double xFrom, double xTo);
