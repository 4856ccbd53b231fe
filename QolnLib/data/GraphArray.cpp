/*
 * Sets a curve up and keeps its derived data in step with its points. The constructor sets how the
 * point arrays grow, ties the curve info to its owner and gives it preset 0; Init can switch the
 * preset later without touching the points. Fill replaces the points and marks regions and
 * preparation stale. The instantiations at the end supply these bodies for double, the pair the
 * header declares extern.
 */
#include "QolnLib/data/GraphArray.h"

#include <algorithm>

namespace {

struct CurvePreset {
  float factor;
  int32_t count;
  bool option;
  bool switches;
  bool enabled;
};

// Indexed by kind 0 to 8.
constexpr CurvePreset kPresets[] = {
    {0.15f, 4, true, false, true},  {0.3f, 4, false, true, true},  {0.5f, 3, false, true, true},
    {0.1f, 5, false, true, true},   {0.05f, 4, false, true, true}, {0.3f, 3, false, false, true},
    {1.0f, 4, false, false, false}, {0.1f, 2, true, false, true},  {0.4f, 1, true, false, true},
};

template <class T>
void SetGrowth(vArray<T>& a, uint16_t step) {
  a.growStep = step;
  a.flags |= AdaptiveStep;
}

}  // namespace

template <class X, class Y>
CURVEINFOSTR<X, Y>::CURVEINFOSTR() {
  SetGrowth(firstSeries, 4);
  SetGrowth(secondSeries, 4);
}

template <class X, class Y>
void CURVEINFOSTR<X, Y>::Init(CurveInfo curveKind) {
  limitA = limitB = 1e30;
  boundA = boundB = 0;
  kind = curveKind;
  // A kind above 8 takes entry 0, though the kind field keeps the number given; kind 5 takes
  // factor 0.3 and count 3.
  const CurvePreset& p = kPresets[curveKind <= 8 ? curveKind : 0];
  factor = p.factor;
  countA = countB = p.count;
  option = p.option;
  switchA = switchB = p.switches;
  enabled = p.enabled;
}

template <class X, class Y>
GraphArray<X, Y>::GraphArray() {
  SetGrowth(this->xValues, 1024);
  SetGrowth(this->yValues, 1024);
  pointAttributes.growStep = 1024;
  pointAttributes.SetClearingValue(POINTATTRIBUTE(0));
  curveInfo.owner = this;
  curveInfo.Init(0);
  curveInfo.calculationMethod = 0;
  curveInfo.prepared = false;
}

template <class X, class Y>
void GraphArray<X, Y>::NotifyItemsChanged() {
  regionsValid = false;
  curveInfo.prepared = false;
}

template <class X, class Y>
void GraphArray<X, Y>::Fill(const X* xs, const Y* ys, int n) {
  // A negative count is taken as 0, so nothing is copied.
  if (n < 0) n = 0;
  this->xValues.SetSize(n);
  this->yValues.SetSize(n);
  NotifyItemsChanged();
  std::copy(xs, xs + n, this->xValues.data);
  std::copy(ys, ys + n, this->yValues.data);
}

template class XYArray<double, double>;
template struct CURVEINFOSTR<double, double>;
template class GraphArray<double, double>;
