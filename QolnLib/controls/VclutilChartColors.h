// Vclutil, chart colours: records that keep a chart's colours, so a chart can
// be printed in black and white and then given its colours back.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class TChart;
class TChartAxis;

// The eight colours of one axis.
struct AXISCOLORREMEMBER {
  int32_t labelsFontColor = 0;
  int32_t axisPenColor = 0;
  int32_t gridPenColor = 0;
  int32_t minorGridPenColor = 0;
  int32_t minorTicksPenColor = 0;
  int32_t ticksPenColor = 0;
  int32_t innerTicksPenColor = 0;
  int32_t titleFontColor = 0;

  void GetColors(TChartAxis& axis);
  void RestColors(TChartAxis& axis);
  // Everything black but the grid, which turns light grey.
  static void ForceBWColors(TChartAxis& axis);
};

// The colours of a whole chart and of its first kMaxSeries series. Series
// further down the chart's list are left as they are by every operation.
struct CHARTCOLORS {
  static constexpr int kMaxSeries = 20;

  // A series' line width for black and white, found by its component name.
  struct WIDTHMODIFIER {
    AnsiString name;
    int32_t bwWidth = 1;
    int32_t reserved1 = 0;
    int32_t savedWidth = 1;
    int32_t reserved2 = 0;
    int32_t disabled = 0;
  };

  int32_t bevelOuter = 0;
  int32_t titleFontColor = 0;
  int32_t titleBrushColor = 0;
  int32_t titleFrameColor = 0;
  int32_t footColor = 0;
  int32_t titleColor = 0;
  int32_t gradientVisible = 0;
  int32_t titleBrushStyle = 0;
  int32_t footBrushStyle = 0;
  int32_t chartColor = 0;
  int32_t reserved[kMaxSeries] = {};
  int32_t seriesColor[kMaxSeries] = {};
  int32_t pointerBrushColor[kMaxSeries] = {};
  int32_t pointerPenColor[kMaxSeries] = {};
  int32_t marksBackColor[kMaxSeries] = {};
  int32_t marksFontColor[kMaxSeries] = {};
  AXISCOLORREMEMBER bottomAxis, leftAxis, rightAxis, topAxis;
  WIDTHMODIFIER modifiers[kMaxSeries];
  // Filled by the record's user; at most kMaxSeries count.
  int32_t modifierCount = 0;

  void GetColors(TChart* chart);
  void GetSeries(TChart* chart);
  void RestColors(TChart* chart);
  void RestSeries(TChart* chart);
  // White background without bevel or gradient; unless backgroundOnly, also
  // black texts, lines and series, and the modifiers' black-and-white widths.
  void ForceBWColors(TChart* chart, bool backgroundOnly);
  void CreateSeriesBW(TChart* chart);
  // The first modifier in use named exactly name; -1 when none.
  int FindModif(const AnsiString& name) const;

private:
  int ModifierCount() const { return modifierCount < 0 ? 0 : (modifierCount > kMaxSeries ? kMaxSeries : modifierCount); }
};
