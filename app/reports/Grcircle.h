// TfrmCirc: the off-screen form for top charts, drawn as a pie or as
// horizontal bars whose labels stand on the left axis.
#pragma once

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "platform/chart/Chart.h"
#include "platform/vcl/Forms.h"

class TfrmCirc : public TForm {
public:
  explicit TfrmCirc(TComponent* owner);
  ~TfrmCirc() override;

  TChart* ch1 = nullptr;
  TPieSeries* ser1 = nullptr;
  THorizBarSeries* serHBars = nullptr;
  // One label per bar, in bar order.
  vDualList<zvar> barLabels;

  void ResetChart();
  void ch1GetAxisLabel(TChartAxis* sender, TChartSeries* series, int valueIndex, AnsiString& labelText);
};
