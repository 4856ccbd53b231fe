// TfrmGrByH: the off-screen form on which charts over time intervals (hours,
// weekdays, days of month, months, dates) are drawn. It is reused for every
// chart of a report; ResetChart clears what the last chart left.
#pragma once

#include <vector>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "app/statistics/vAInfo.h"
#include "platform/chart/Chart.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Forms.h"

class TfrmGrByH : public TForm {
public:
  explicit TfrmGrByH(TComponent* owner);
  ~TfrmGrByH() override;

  TChart* ch1 = nullptr;
  TBarSeries* ser0 = nullptr;
  TBar3DSeries* ser1 = nullptr;
  TPointSeries* ser1M = nullptr;  // value labels above weekday and month bars

  // Bottom-axis labels by interval position, when the chart has its own.
  vDualList<zvar> axisLabels;
  bool weekdayLabels = false;
  int labelOffset = 0;
  // Line series of a trend chart; the form owns them.
  std::vector<TChartSeries*> trendSeries;

  void ResetChart();
  // kind 0: one date label per interval; kind 2: one month name per interval.
  void FillAxisLabels(vIntervalSeries* series, int kind);
  void FitAxisLabels();
  void ch1GetAxisLabel(TChartAxis* sender, TChartSeries* series, int valueIndex, AnsiString& labelText);

private:
  void FreeTrendSeries();
};

// "day month" when the date falls in referenceYear, else "day month year".
AnsiString FormatDateLabel(int referenceYear, TDateTime date);
