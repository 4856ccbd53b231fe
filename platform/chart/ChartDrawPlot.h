// What the axis drawing hands to the series painters: the plot's front
// plane, its depth and the scales of both axes.
#pragma once

#include <vector>

#include "platform/chart/Chart.h"

namespace chartdraw {

struct Scale {
  double min = 0;
  double max = 1;
  double step = 1;
  bool inverted = false;
};

struct AxisLabel {
  double pos;
  AnsiString text;
};

struct Plot {
  TChart* chart = nullptr;
  TCanvas* canvas = nullptr;
  TRect outer;      // the whole chart
  TRect front;      // the plot's front plane
  int depth = 0;    // 3-D depth in pixels (0 flat)
  bool horizontalValues = false;
  Scale value;      // the axis of the values
  Scale category;   // the axis of the point positions
  // The pixel of v along the horizontal (x) or vertical (y) axis.
  int Pos(const Scale& s, double v, bool horizontal) const;
  // A point's pixel: value and position placed on their axes.
  TPoint At(double position, double value) const {
    return horizontalValues ? TPoint{Pos(this->value, value, true), Pos(category, position, false)}
                            : TPoint{Pos(category, position, true), Pos(this->value, value, false)};
  }
};

void DrawSeriesOnAxes(Plot& plot, const std::vector<TChartSeries*>& series);
void DrawPieSeries(TChart& chart, TCanvas* c, TPieSeries& pie, TRect room, const TRect& outer);
// A mark box with its text, kept inside outer; anchor is the point it names.
void DrawMark(TCanvas* c, const TSeriesMarks& marks, const AnsiString& text, TPoint anchor, bool above,
              const TRect& outer);

}  // namespace chartdraw
