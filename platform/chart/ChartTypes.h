// The small value types of the chart kit: enumerations, a pen and a gradient
// of its own, and the colour helpers the drawing shares.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

// "The series' own colour" / "the chart decides": resolved when drawn.
constexpr TColor clTeeColor = clDefault;

enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
enum TLegendStyle { lsAuto, lsSeries, lsValues, lsLastValues };
enum TLegendTextStyle { ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent, ltsRightPercent };
enum TAxisLabelStyle { talAuto, talNone, talValue, talMark, talText };
enum TMultiBar { mbNone, mbSide, mbStacked, mbStacked100 };
enum TBarStyle { bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient };
enum TSeriesPointerStyle { psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, psDiamond };
enum TSeriesMarksStyle {
  smsValue,
  smsPercent,
  smsLabel,
  smsLabelPercent,
  smsLabelValue,
  smsLegend,
  smsPercentTotal,
  smsLabelPercentTotal,
  smsXValue
};
enum THorizAxis { aTopAxis, aBottomAxis, aBothHorizAxis };
enum TVertAxis { aLeftAxis, aRightAxis, aBothVertAxis };
enum TChartListOrder { loNone, loAscending, loDescending };
enum TPieOtherStyle { poNone, poBelowPercent, poBelowValue };

// A line the chart draws (axis line, grid, frame, series outline). The
// chart's parts are persistents so the chart streams them as sub-properties
// and settings copy between charts with Assign.
class TChartPen : public TPersistent {
  VCL_DECLARE_CLASS(TChartPen, TPersistent)

public:
  TChartPen() = default;
  TChartPen(bool visible, TColor color, int width, int style)
      : Visible(visible), Color(color), Width(width), Style(style) {}
  void Assign(TPersistent* source) override;

  bool Visible = true;
  TColor Color = clBlack;
  int Width = 1;
  int Style = 0;  // a TPenStyle
};

class TChartGradient : public TPersistent {
  VCL_DECLARE_CLASS(TChartGradient, TPersistent)

public:
  void Assign(TPersistent* source) override;

  bool Visible = false;
  TColor StartColor = clWhite;
  TColor EndColor = clSilver;
};

// How the user may zoom the chart with the mouse.
class TChartZoom : public TPersistent {
  VCL_DECLARE_CLASS(TChartZoom, TPersistent)

public:
  void Assign(TPersistent* source) override;

  bool Allow = true;
  bool Animated = false;
  int AnimatedSteps = 8;
  int MinimumPixels = 16;
};

struct TView3DOptions {
  int Elevation = 345;
  int Rotation = 345;
  int Perspective = 15;
  bool Orthogonal = true;
  int Zoom = 100;
};

namespace chartcolor {
// A shade of c: factor below 100 darkens, above 100 lightens toward white.
TColor Shade(TColor c, int factor);
// The colour of the default palette at index (it repeats).
TColor Palette(int index);
// c with clTeeColor and system colours resolved to RGB.
TColor Resolve(TColor c, TColor fallback);
}  // namespace chartcolor
