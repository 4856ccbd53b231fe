/*
 * Finds the points of a chart series around an x and derives a y or the extremes of y from them.
 * FindArroundedIndexes does the searching for both GetY and CalcStatistic, and -1 is its sign that
 * no position was found. In the window mode GetPointsArround widens the pair it finds, FillArray
 * copies those points into the window arrays, and GetY evaluates the polynomial from them. Each
 * such call overwrites the window, so the object carries state between calls.
 */
#include "QolnLib/controls/SeriesGetValue.h"

#include <algorithm>

#include "platform/chart/Series.h"

namespace {

// Halving over an ordered list whose ends enclose x: the largest index whose
// value is not past x, and the next one.
void Halve(double x, const TChartValueList& list, bool descending, int& lower, int& upper) {
  // The value at lo is never past x, while hi is either past x or equal to n, which is never read.
  // For 1, 3, 5 and x 3, lo moves to 1 and hi to 2, giving the pair 1 and 2.
  const int n = list.Count();
  int lo = 0, hi = n;
  while (hi - lo > 1) {
    const int middle = (lo + hi) / 2;
    const bool before = descending ? x > list.Value(middle) : x < list.Value(middle);
    if (before)
      hi = middle;
    else
      lo = middle;
  }
  lower = lo;
  upper = lo == n - 1 ? lo : lo + 1;
}

}  // namespace

void FindArroundedIndexes(double x, const TChartValueList& list, int& lower, int& upper, bool clamp) {
  lower = upper = -1;
  const int n = list.Count();
  if (n == 0) return;
  switch (list.Order()) {
    case loNone:
      // Without an order, the first rising pair that encloses x wins and falling pairs are passed
      // over: 5, 1, 4 with x 3 gives 1 and 2. An exact hit gives one index twice, unlike the
      // halving search.
      for (int i = 0; i + 1 < n; ++i) {
        const double a = list.Value(i), b = list.Value(i + 1);
        if (!(a <= x && x <= b)) continue;
        if (a == x)
          lower = upper = i;
        else if (b == x)
          lower = upper = i + 1;
        else
          lower = i, upper = i + 1;
        return;
      }
      return;
    case loAscending:
      if (x < list.First()) {
        if (clamp) lower = upper = 0;
        return;
      }
      if (x > list.Last()) {
        if (clamp) lower = upper = n - 1;
        return;
      }
      Halve(x, list, false, lower, upper);
      return;
    case loDescending:
      if (x > list.First() || x < list.Last()) return;
      Halve(x, list, true, lower, upper);
      return;
  }
}

void FindMinMaxInValuesList(const TChartValueList& xs, const TChartValueList& ys, double lowX, double highX,
                            double& minimum, double& maximum) {
  // The results are not reset here, so the caller must set starting values and may chain several
  // ranges. Both lists share one index, so ys must reach as far as xs.
  for (int i = 0; i < xs.Count(); ++i) {
    const double x = xs.Value(i);
    if (x < lowX || x > highX) continue;
    const double y = ys.Value(i);
    if (y > maximum) maximum = y;
    if (y < minimum) minimum = y;
  }
}

void SeriesGetValue::FillArray(int first, int last) {
  // The window has room for four points: a wider range is cut to its first four.
  last = std::min(last, first + kWindow - 1);
  windowFirst = first;
  windowLast = last;
  for (int i = first, k = 0; i <= last; ++i, ++k) {
    windowX[k] = series ? series->XValue(i) : 0;
    windowY[k] = series ? series->YValue(i) : 0;
  }
}

void SeriesGetValue::GetPointsArround(double x, int& lower, int& upper) {
  lower = upper = -1;
  if (!series) return;
  FindArroundedIndexes(x, series->XValues(), lower, upper, false);
  // Equal indexes mean either no position or a single point; neither needs a window, and GetY
  // tells them apart.
  if (lower == upper) return;
  const int n = series->XValues().Count();
  // Up to four points are all used. Otherwise the window takes one more point on each side, or
  // four points at an end: with ten points, the pair 3 and 4 becomes 2..5, and 6 and 7 becomes
  // 6..9.
  if (n < 5) {
    lower = 0, upper = n - 1;
  } else if (upper < 4) {
    lower = 0, upper = 3;
  } else if (upper > n - 4) {
    lower = n - 4, upper = n - 1;
  } else {
    lower = lower - 1, upper = upper + 1;
  }
}

double SeriesGetValue::GetY(double x, bool* found) {
  if (found) *found = true;
  if (!series) {
    if (found) *found = false;
    return 0;
  }
  const TChartValueList& xs = series->XValues();
  if (xs.Count() == 1) return series->YValue(0);
  int lower = -1, upper = -1;
  if (mode == kNeighbours) {
    if (series->Count() > 0 && x > xs.Last()) return series->YValue(series->Count() - 1);
    FindArroundedIndexes(x, xs, lower, upper, false);
  } else {
    GetPointsArround(x, lower, upper);
  }
  const int d = upper - lower;
  if (d >= 2) {
    FillArray(lower, upper);
    const int m = windowLast - windowFirst + 1;
    // This is the Lagrange form: each y is weighted by the product of (x - xj) / (xi - xj) over
    // the other points. For (0,0), (1,1), (2,4) and x 1.5 the terms are 0, 0.75 and 1.5, which sum
    // to 2.25.
    long double sum = 0;
    for (int i = 0; i < m; ++i) {
      long double term = windowY[i];
      for (int j = 0; j < m; ++j) {
        if (j == i) continue;
        const long double span = (long double)windowX[i] - windowX[j];
        if (span != 0) {
          term *= ((long double)x - windowX[j]) / span;
        } else {
          // Two points at one x: their mean stands for what was summed so far.
          sum = ((long double)windowY[i] + windowY[j]) / 2;
          term = 0;
        }
      }
      sum += term;
    }
    return double(sum);
  }
  if (d == 1) {
    const double x0 = series->XValue(lower), x1 = series->XValue(upper);
    const double y0 = series->YValue(lower), y1 = series->YValue(upper);
    // Two points at one x have no slope, and returning the lower one's y avoids dividing by zero.
    if (x0 == x1) return y0;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  // The pair -1 and -1 also has a difference of 0, so lower must be tested to tell it from a
  // single point.
  if (d == 0 && lower != -1) return series->YValue(lower);
  if (found) *found = false;
  return 0;
}

void SeriesGetValue::CalcStatistic(double x1, double x2, double& minimum, double& maximum) {
  minimum = 3.4028234663852886e38;
  maximum = -3.4028234663852886e38;
  if (!series) return;
  const TChartValueList& xs = series->XValues();
  if (xs.Count() == 1) {
    minimum = maximum = series->YValue(0);
    return;
  }
  // In an ascending list a range beyond either end holds no point, and a
  // range that starts on a point holds that point.
  const bool ascending = xs.Order() == loAscending && xs.Count() > 0;
  // Leaving early is needed because the search answers -1 beyond the ends, and below -1 stands for
  // the first or last point. Without this test a range past the end would take in the whole
  // series.
  if (ascending && (x1 > xs.Last() || x2 < xs.First())) return;
  int lower = -1, upper = -1;
  FindArroundedIndexes(x1, xs, lower, upper, false);
  int first = upper == -1 ? 0 : upper;
  if (ascending && lower != -1 && xs.Value(lower) == x1) first = lower;
  FindArroundedIndexes(x2, xs, lower, upper, false);
  const int last = lower == -1 ? xs.Count() - 1 : lower;
  // When no point lies between the two ends, first passes last and the loop does not run: for 1,
  // 3, 5, 7 and the range 3.5..4, first is 2 and last is 1, so the starting bounds remain.
  for (int i = first; i <= last; ++i) {
    const double y = series->YValue(i);
    if (y < minimum) minimum = y;
    if (y > maximum) maximum = y;
  }
}
