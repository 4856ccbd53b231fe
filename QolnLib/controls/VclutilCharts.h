// Vclutil, charts: the grid visibility of a chart's four axes as a short
// text, so forms can keep it among their settings and restore it.
#pragma once

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"

class TChart;

// Each axis grid is shown when spec names it ("left", "top", "bottom",
// "right", case-sensitive) and hidden otherwise; an empty spec changes nothing.
void SetChartAxisGridsVisibility(const AnsiString& spec, TChart* chart);
// The visible grids in the order left, top, bottom, right. A comma follows
// each step once the text is not empty, so only the left grid gives "left,,,"
// — stored settings carry that form and it reads back the same.
zvar GetChartAxisGridsVisibility(TChart* chart);

// ---- chart utilities ----

class TChartSeries;


// The first series whose Title is exactly title; nullptr when none.
TChartSeries* FindByTitle(const AnsiString& title, TChart* chart);

// Marks drawn on the chart's canvas in XOR mode (in colour XOR the chart's
// back colour, so they show in colour on the plot): drawing the same marks
// twice leaves the picture as it was. DrawSmallCross puts four 7-pixel ticks
// where x and y meet the plot rectangle's edges; DrawFocRect draws the
// rectangle's outline count times.
void DrawSmallCross(TChart* chart, int x, int y, TColor colour, int penStyle);
void DrawFocRect(TChart* chart, const TRect& rect, int count, TColor colour, int penStyle);

// Whether the screen shows more than 256 colours.
bool IsScreenHighColor();

// Fixes each axis at the range it shows now.
void MakeTChartTouchSnap(TChart* chart);
// Keeps the left and right axes' spans between their smallest and largest,
// and a date bottom axis below its largest, about their centres.
void LimitChartZoom(TChart* chart, double minLeftSpan, double minRightSpan, double maxLeftSpan,
                    double maxRightSpan, double maxBottomSpan);
// Binds the series to the axes the text names ("Bottom", "Top", "Left",
// "Right"; a later one wins) and marks its x and y values as dates when it
// holds "HorizDate" and "VertDate".
void ChangeAxisJoining(TChartSeries* series, const AnsiString& text);
void ClearChartsYAxisesTitles(TChartSeries* series);
// Moves the series to the end of its chart's list, so it is drawn last.
void BringToFrontSeries(TChartSeries* series);
// |x1 - x2| in percent of the span of the series' horizontal axis (the bottom
// axis for a series on both); 0 without a chart or span.
double GetScreenPercOffsetXofX2(TChartSeries* series, double x1, double x2);
// Animated zoom by the number of points each chart holds (off above 2000,
// fewer steps the more points), and the background gradient by the screen's
// colours, for each chart up to the first nullptr.
void CheckSomethings(TChart* c1, TChart* c2 = nullptr, TChart* c3 = nullptr, TChart* c4 = nullptr,
                     TChart* c5 = nullptr, TChart* c6 = nullptr);
// Appends one point just after the last of every series but point and arrow
// series, so the kit never scales an axis to a zero span; a second call adds
// nothing.
void CorrectTeeChartLargeValuesBag(TChart* chart);
// Points of a point series or arrows of an arrow series from text: records
// separated by LF, fields by CR, quotes dropped. A point is "label, colour, y,
// x", an arrow "label, colour, y0, x0, y1, x1"; records of another size are
// skipped. More than 512 records, or fields in a record, throw
// "SStrings capacity error" (the points added before stay).
void FillSeriesFromTextString(const AnsiString& text, TChartSeries* series, bool clear);
