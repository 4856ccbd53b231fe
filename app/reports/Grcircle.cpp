/*
 * Sets up one chart holding a pie series and a horizontal bar series, of which a top chart shows
 * one. ResetChart empties both and leaves both inactive, so whoever fills a series must also
 * activate it. For bars the left axis asks ch1GetAxisLabel for its texts, which come from
 * barLabels and must therefore stay in place until the chart is drawn.
 */
#include "app/reports/Grcircle.h"

TfrmCirc::TfrmCirc(TComponent* owner) : TForm(owner) {
  SetBounds(0, 0, 445, 321);
  ch1 = new TChart(this);
  ch1->SetParent(this);
  ch1->SetAlign(alClient);
  ch1->SetColor(clWhite);
  ch1->Legend().SetAlignment(laLeft);
  ch1->Legend().SetTextStyle(ltsPlain);
  // The title keeps its place in the top strip whatever the legend takes.
  ch1->Title().SetLeft(8);
  ch1->Title().SetTop(4);
  ch1->SetMarginTop(8);
  ch1->BottomAxis().SetVisible(false);
  TChartAxis& left = ch1->LeftAxis();
  // Inverted so that the first bar stands at the top and the bars read downwards.
  left.SetInverted(true);
  left.SetLabelStyle(talText);
  left.SetLabelsSize(200);
  left.Grid().Visible = false;
  ch1->SetChart3DPercent(25);
  TView3DOptions& v = ch1->View3DOptions();
  v.Elevation = 315;
  v.Rotation = 360;
  v.Perspective = 0;
  v.Orthogonal = false;
  ch1->OnGetAxisLabel = [this](TChartAxis* sender, TChartSeries* series, int i, AnsiString& text) {
    ch1GetAxisLabel(sender, series, i, text);
  };

  ser1 = new TPieSeries(this);
  ser1->SetCircled(true);
  ser1->Marks().SetVisible(true);
  ser1->OtherSlice().SetShowInLegend(false);
  ser1->SetParentChart(ch1);
  serHBars = new THorizBarSeries(this);
  serHBars->SetActive(false);
  serHBars->Marks().SetVisible(true);
  serHBars->SetBarStyle(bsRectGradient);
  serHBars->SetMultiBar(mbNone);
  serHBars->SetShowInLegend(false);
  serHBars->SetParentChart(ch1);
  ResetChart();
}

TfrmCirc::~TfrmCirc() {
  // Taken off first, because the handler captures this form and the chart must not call it during
  // destruction.
  ch1->OnGetAxisLabel = nullptr;
  DestroyComponents();
}

void TfrmCirc::ResetChart() {
  ch1->SetView3D(true);
  ser1->SetActive(false);
  ser1->Clear();
  serHBars->SetActive(false);
  serHBars->Clear();
  barLabels.DeleteAll();
  ch1->LeftAxis().Title().SetCaption("");
}

void TfrmCirc::ch1GetAxisLabel(TChartAxis* sender, TChartSeries*, int i, AnsiString& labelText) {
  if (sender != &ch1->LeftAxis()) return;
  // Found by index, so barLabels must be filled in the order of the bars; an index outside the
  // list keeps the text the chart passed in.
  if (barLabels.count > 0 && i >= 0 && i < barLabels.count) labelText = barLabels.itemPtrs.data[i]->AsAnsiString();
}
