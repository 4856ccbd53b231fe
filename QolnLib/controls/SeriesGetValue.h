// Vclutil, series value lookup: the stored points around an x, the extremes
// of y over an x range, and a series' y at any x by linear interpolation
// between neighbours or by the polynomial through a window of up to four
// points. Only the kit's point count and value lists are read.
#pragma once

#include <cstdint>

class TChartSeries;
class TChartValueList;

// The indices of list's values around x, lower first; -1 and -1 when x lies
// outside. A value equal to x gives that index and the next; the last value
// gives the last index twice. With clamp, an x beyond an ascending list's ends
// gives the end's index twice.
void FindArroundedIndexes(double x, const TChartValueList& list, int& lower, int& upper, bool clamp);
// Widens minimum and maximum by the y of every point whose x lies in lowX..highX.
void FindMinMaxInValuesList(const TChartValueList& xs, const TChartValueList& ys, double lowX, double highX,
                            double& minimum, double& maximum);

class SeriesGetValue {
public:
  // 1 interpolates between the two neighbours; any other value through the
  // window of up to four points around x.
  static constexpr uint8_t kNeighbours = 1;
  static constexpr int kWindow = 4;

  explicit SeriesGetValue(TChartSeries* series = nullptr, uint8_t mode = kNeighbours) : series(series), mode(mode) {}

  // Copies points first..last (at most kWindow of them) into the window.
  void FillArray(int first, int last);
  // The points the window mode interpolates through.
  void GetPointsArround(double x, int& lower, int& upper);
  // The series' y at x. Where x lies outside the points there is no value: 0
  // comes back and found, when given, is set false (it is true otherwise).
  double GetY(double x, bool* found = nullptr);
  // The smallest and largest y of the points from x1 to x2; 3.4028234663852886e38
  // and its negative when no point lies there. In an ascending series the
  // points are exactly those with x in x1..x2.
  void CalcStatistic(double x1, double x2, double& minimum, double& maximum);

  TChartSeries* series;  // not owned
  uint8_t mode;
  double windowX[kWindow] = {};
  double windowY[kWindow] = {};
  int32_t windowFirst = -1;
  int32_t windowLast = -1;
};
