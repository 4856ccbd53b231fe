// The report's charts: a collection over the intervals of a period (bars, or
// trend lines of the most frequent items) and the top rows of a collection
// over the whole range (a pie with "Other", or horizontal bars).
#pragma once

#include "app/reports/Grbyh.h"
#include "app/reports/Grcircle.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vCustomCollection.h"

// flags bit 0: no chart title.
void BuildDistributionChart(vAInfo* info, TfrmGrByH* form, vCustomCollection* c, int periodType, int flags);
void BuildTopChart(vAInfo* info, TfrmCirc* form, vCustomCollection* c, int flags);

void BuildTrendChart(vAInfo* info, vCustomCollection* c, vIntervalSeries* series, TfrmGrByH* form);
void FillTopChart(vAInfo* info, TfrmCirc* form, bool bars, vCustomCollection* c);
// The top rows of every interval's collection of that kind added together;
// the caller owns the result. Null for an empty series.
vCustomCollection* MergeTopRows(vIntervalSeries* series, int kind, int topCount);
// The first and last interval with a non-zero summary value, widened by one
// interval when they are the same one.
void FindNonZeroRange(vIntervalSeries* series, vCustomCollection* c, int& first, int& last);
AnsiString FormatSliceLabel(const AnsiString& name, double percent, int count, int labelFlags);
void ApplyChartFlags(TChart* chart, int flags);
// Whether a built chart shows anything: a point of some active series with a
// value other than 0. A chart without one is an empty frame.
bool ChartHasData(const TChart* chart);
// A bubble sort of all the chart's series by Tag; equal tags keep their order.
void SortSeriesByTag(TChart* chart, bool ascending);
int FindSeriesIndex(TChart* chart, TChartSeries* series);
void SetLineSeriesColor(TLineSeries* series, TColor color);
