/*
 * Sets up one chart with a bar series, a 3D bar series and a point series, and supplies the texts
 * of its bottom axis. A chart starts with ResetChart; FillAxisLabels then stores one text per
 * interval and FitAxisLabels makes room for them, so it has to run after the filling. While
 * drawing, the chart calls ch1GetAxisLabel, which reads axisLabels, weekdayLabels and labelOffset,
 * so these must stay unchanged until the picture is drawn.
 */
#include "app/reports/Grbyh.h"

#include <algorithm>
#include <cmath>

#include "app/analysis/vAModule.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/SysUtils.h"

TfrmGrByH::TfrmGrByH(TComponent* owner) : TForm(owner) {
  SetBounds(0, 0, 483, 362);
  ch1 = new TChart(this);
  ch1->SetParent(this);
  ch1->SetAlign(alClient);
  ch1->SetColor(clWhite);
  ch1->SetChart3DPercent(20);
  ch1->Legend().SetAlignment(laTop);
  ch1->Legend().SetLegendStyle(lsSeries);
  ch1->Legend().SetTextStyle(ltsPlain);
  ch1->Title().Font()->SetStyle(TFontStyles{fsBold});
  TChartAxis& bottom = ch1->BottomAxis();
  bottom.SetLabelStyle(talText);
  bottom.SetAxisValuesFormat("0");
  bottom.Grid().Visible = false;
  bottom.MinorTicks().Visible = false;
  ch1->LeftAxis().Grid().Visible = true;
  ch1->LeftAxis().Grid().Color = clSilver;
  ch1->OnGetAxisLabel = [this](TChartAxis* sender, TChartSeries* series, int i, AnsiString& text) {
    ch1GetAxisLabel(sender, series, i, text);
  };

  ser0 = new TBarSeries(this);
  ser0->SetActive(false);
  ser0->SetShowInLegend(false);
  ser0->SetParentChart(ch1);
  ser1 = new TBar3DSeries(this);
  ser1->SetBarWidthPercent(80);
  ser1->Marks().SetVisible(false);
  ser1->SetParentChart(ch1);
  ser1M = new TPointSeries(this);
  ser1M->SetActive(false);
  ser1M->SetShowInLegend(false);
  ser1M->Pointer().SetVisible(false);
  ser1M->Marks().SetVisible(true);
  ser1M->SetParentChart(ch1);
  // Has to come last: it clears all three series and would dereference null before they are made.
  ResetChart();
}

TfrmGrByH::~TfrmGrByH() {
  FreeTrendSeries();
  // The handler holds this form's pointer, so it is taken off before the components go and no
  // label request can reach a form half destroyed.
  ch1->OnGetAxisLabel = nullptr;
  DestroyComponents();
}

void TfrmGrByH::FreeTrendSeries() {
  for (TChartSeries* s : trendSeries) delete s;  // freeing takes it off the chart
  trendSeries.clear();
}

void TfrmGrByH::ResetChart() {
  FreeTrendSeries();
  ch1->SetView3D(false);
  ch1->Legend().SetVisible(false);
  ch1->Title().SetVisible(true);
  ch1->BottomAxis().SetLabelsSeparation(0);
  ch1->LeftAxis().Title().SetCaption("");
  axisLabels.DeleteAll();
  weekdayLabels = false;
  labelOffset = 0;
  ser0->Clear();
  ser1->Clear();
  ser1M->Clear();
  ser1M->SetActive(false);
  ser1->SetActive(true);
  ch1->Legend().SetAlignment(laTop);
  ch1->BottomAxis().Title().SetVisible(true);
  ch1->BottomAxis().SetLabelsAngle(0);
  ch1->BottomAxis().SetLabelsSize(0);
  ch1->BottomAxis().SetLabelsTurnWhenCrowded(false);
}

void TfrmGrByH::FillAxisLabels(vIntervalSeries* series, int kind) {
  if (!series) return;
  for (int32_t i = 0; i < series->itemPtrs.count; ++i) {
    vOneTimeIntervalInterest* interval = series->itemPtrs.data[i];
    if (kind == 0) {
      // Without a module the reference year is 0, which no ordinary date matches, so the label
      // then carries its year.
      const int year = interval->module ? interval->module->siteSettings.skipCurrentYear : 0;
      // The middle of the interval names the day, so an end at the next midnight does not count:
      // from 45000.0 to 45001.0 gives 45000.5, still day 45000.
      axisLabels.Add(new zvar(FormatDateLabel(year, (interval->startTime + interval->endTime) / 2)));
    } else if (kind == 2) {
      const int m = interval->periodIndex;
      // A month index outside 0 to 11 still adds an empty label, because labels are found by
      // interval position and a skipped one would shift the rest.
      axisLabels.Add(new zvar(m >= 0 && m < 12 ? ShortMonthNames[m] : AnsiString()));
    }
  }
}

// Works in steps by label count: one or two labels change nothing, three to twelve may be turned
// by the chart when crowded, and from thirteen on they are set upright with a fixed size.
// ResetChart undoes all of it for the next chart.
void TfrmGrByH::FitAxisLabels() {
  const int n = axisLabels.count;
  TChartAxis& bottom = ch1->BottomAxis();
  if (n > 2) {
    bottom.SetLabelsSeparation(1);
    // Fewer than 13 dates can still be too wide to stand side by side at the
    // size the chart is drawn at; they stand upright then, all of them.
    bottom.SetLabelsTurnWhenCrowded(true);
  }
  if (n < 13) return;
  TCanvas* canvas = ch1->Canvas();
  // The font is set before measuring, as TextWidth goes by the canvas's current font.
  canvas->SetFont(bottom.LabelsFont());
  int widest = 20;
  for (int i = 0; i < n; ++i)
    widest = std::max(widest, canvas->TextWidth(axisLabels.itemPtrs.data[i]->AsAnsiString()));
  bottom.SetLabelsAngle(90);
  // Five pixels are added to the widest text: 48 gives 53, and very short labels still get 25.
  bottom.SetLabelsSize(widest + 5);
}

void TfrmGrByH::ch1GetAxisLabel(TChartAxis* sender, TChartSeries* series, int i, AnsiString& labelText) {
  if (sender != &ch1->BottomAxis()) return;
  const double x = series ? series->XValue(i) : i;
  if (!weekdayLabels) {
    // The offset shifts a count from zero: with labelOffset 1 the first point reads "1".
    labelText = IntToStr(i + labelOffset);
  } else if (i >= 0 && i <= 6) {
    const int day = int(std::trunc(x));
    if (day >= 0 && day < 7) labelText = ShortDayNames[day];
  }
  // Stored labels win over the number or weekday set above. They are looked up by the point's x,
  // not its index, so a point with index 5 at x 3 gets label 3.
  if (axisLabels.count > 0 && i >= 0 && i < axisLabels.count) {
    // A point's x may lie outside the labels when the series holds more
    // points than intervals; it keeps the label made above.
    const int pos = int(std::trunc(x));
    if (pos >= 0 && pos < axisLabels.count) labelText = axisLabels.itemPtrs.data[pos]->AsAnsiString();
  }
}

AnsiString FormatDateLabel(int referenceYear, TDateTime date) {
  uint16_t y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  const AnsiString month = m >= 1 && m <= 12 ? ShortMonthNames[m - 1] : AnsiString();
  if (y == referenceYear) return Format("%d %s", int(d), month.c_str());
  return Format("%d %s %d", int(d), month.c_str(), int(y));
}
