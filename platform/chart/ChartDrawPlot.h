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
// One mark of a pie slice: where the slice's middle meets the rim, where its
// arrow would end, which side of the pie it belongs to, the size of its text
// and the slice's share of the whole.
struct PieMark {
  TPoint edge;
  TPoint tip;
  bool right = true;
  TSize text;
  double share = 0;
};
// The boxes of a pie's marks (as DrawMark draws them): on their slice's side
// of the pie, as near their tips as they can be without two boxes overlapping
// or a box covering the pie (centre, radii, depth of its 3-D body), inside
// outer. When a side cannot hold all its boxes, those of the smallest slices
// get an empty box and are not drawn.
std::vector<TRect> LayOutPieMarks(const std::vector<PieMark>& marks, TPoint center, int rx, int ry, int depth,
                                  const TRect& outer);
// A mark box with its text, kept inside outer; anchor is the point it names.
void DrawMark(TCanvas* c, const TSeriesMarks& marks, const AnsiString& text, TPoint anchor, bool above,
              const TRect& outer);

}  // namespace chartdraw
