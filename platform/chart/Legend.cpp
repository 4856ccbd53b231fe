#include "platform/chart/Legend.h"

TChartTitle::TChartTitle() : text_(std::make_unique<TStringList>()), font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlue);
}

AnsiString TChartTitle::Caption() const {
  std::string s;
  for (int i = 0; i < text_->Count(); ++i) {
    if (i) s += ' ';
    s += (*text_)[i].c_str();
  }
  return AnsiString(s);
}

void TChartTitle::SetCaption(const AnsiString& caption) {
  text_->Clear();
  if (caption.Length() > 0) text_->Add(caption);
}

bool TChartTitle::IsShown() const {
  if (!visible_) return false;
  for (int i = 0; i < text_->Count(); ++i)
    if ((*text_)[i].Length() > 0) return true;
  return false;
}

TChartLegend::TChartLegend() : font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlack);
}
