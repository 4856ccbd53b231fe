// Placing values on a curve and finding its horizontal areas.
#include <cmath>
#include <cstdint>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/QuickSort.h"
#include "QolnLib/data/GraphArray.h"

namespace {

// Halving search; descending flips the comparison.
void HalvingBracket(const double* v, int n, double x, bool descending, int& lo, int& hi) {
  int a = 0;
  int b = n;
  for (;;) {
    const int m = (a + b) / 2;
    const bool atOrPast = descending ? !(x > v[m]) : !(x < v[m]);
    if (atOrPast) {
      lo = m;
      hi = b;
    } else {
      lo = a;
      hi = m;
    }
    if (hi - 1 == lo || hi == lo) return;
    a = lo;
    b = hi;
  }
}

// A point index from a real position, cut toward zero and held inside int.
int CutIndex(double position) {
  if (std::isnan(position)) return 0;
  if (position >= 2147483647.0) return 2147483647;
  if (position <= -2147483648.0) return -2147483647 - 1;
  return int(position);
}

// The extremes start beyond any usual value, so the first value read takes them.
constexpr double kNoMax = -131070.0;
constexpr double kNoMin = 131070.0;

// Appends one area, first dropping the one before when it starts at nearly
// the same height or, starting near that height, is the shorter one.
void StoreArea(const GraphArray<double, double>& curve, double tolerance, int a, int b, vArray<double>& areas) {
  // A window shorter than one point can put the candidate end before the curve.
  if (a < 0 || b < 0 || a >= curve.Count() || b >= curve.Count()) return;
  const double* X = curve.xValues.data;
  const double* Y = curve.yValues.data;
  if (areas.count > 3) {
    const double* last4 = areas.data + areas.count - 4;
    const double x1 = last4[0], y1 = last4[1], x2 = last4[2], y2 = last4[3];
    const double low = Y[a] - 5 * tolerance;
    const double high = Y[a] + 5 * tolerance;
    if (IsBetween(y1, low, high) || (IsBetween(y2, low, high) && std::fabs(X[a] - X[b]) > std::fabs(x1 - x2)))
      areas.Delete(areas.count - 4, 4);
  }
  areas.Add(X[a]);
  areas.Add(Y[a]);
  areas.Add(X[b]);
  areas.Add(Y[b]);
}

}  // namespace

void FindValueBracket(const vArray<double>& values, double x, int& lo, int& hi) {
  const int n = values.count;
  const double* v = values.data;
  lo = hi = -1;
  if (n <= 0) return;
  switch (values.contentOrder) {
    case VSORT_NONE:
      for (int i = 0; i + 1 < n; ++i) {
        if (v[i] <= x && v[i + 1] >= x) {
          if (v[i] == x)
            lo = hi = i;
          else if (v[i + 1] == x)
            lo = hi = i + 1;
          else
            lo = i, hi = i + 1;
          return;
        }
      }
      return;
    case VSORT_ASCENDING:
      if (x < v[0] || x > v[n - 1]) return;
      HalvingBracket(v, n, x, false, lo, hi);
      return;
    case VSORT_DESCENDING:
      if (x > v[0] || x < v[n - 1]) return;
      HalvingBracket(v, n, x, true, lo, hi);
      return;
    default: HalvingBracket(v, n, x, false, lo, hi); return;
  }
}

void DetectHorzAreasByMethod1(GraphArray<double, double>& curve, double window, double tolerance, double step,
                              vArray<double>& areas, double xFrom, double xTo) {
  // A step below one point would never move the scan on.
  if (!(step >= 1)) return;
  const int n = curve.Count();
  if (n <= 0 || curve.yValues.count < n) return;
  const double* X = curve.xValues.data;
  const double* Y = curve.yValues.data;

  int s = 0;
  int e = n - 1;
  if (xFrom != 0 || xTo != 0) {
    int lo = -1;
    FindValueBracket(curve.xValues, xFrom, lo, s);
    int hi = -1;
    FindValueBracket(curve.xValues, xTo, e, hi);
    if (s == -1 && X[0] > xFrom) s = 0;
    if (e == -1 && X[n - 1] < xTo) e = n - 1;
  }
  // A start that could not be placed on the curve: nothing to scan.
  if (s < 0 || s >= e) return;

  int a = s;
  int end = s;  // the candidate end of the open area
  int lastEnd = -100000;
  bool inArea = false;
  double areaMax = kNoMax, areaMin = kNoMin;
  for (int i = s; i < e;) {
    double windowMax = kNoMax, windowMin = kNoMin;
    bool cut = false;
    for (int k = 0; k < window; ++k) {
      const int64_t j = int64_t(i) + k;
      if (j >= e) {
        cut = true;
        break;
      }
      const double y = Y[j];
      if (windowMax < y) windowMax = y;
      if (windowMin > y) windowMin = y;
      if (areaMax < y) areaMax = y;
      if (areaMin > y) areaMin = y;
    }
    if (windowMax - windowMin < tolerance && !cut && i > lastEnd + window) {
      end = CutIndex(i + window - 1);
      if (!inArea) {
        a = i;
        areaMax = kNoMax;
        areaMin = kNoMin;
        inArea = true;
      }
    }
    if (windowMax - windowMin > tolerance || (inArea && areaMax - areaMin > tolerance)) {
      if (inArea) {
        lastEnd = end;
        StoreArea(curve, tolerance, a, lastEnd, areas);
        areaMax = kNoMax;
        areaMin = kNoMin;
      }
      inArea = false;
    }
    const int next = CutIndex(i + step);
    if (next <= i) break;
    i = next;
  }
  if (inArea) {
    lastEnd = e - 1;
    if (lastEnd > 0) StoreArea(curve, tolerance, a, lastEnd, areas);
  }
}
