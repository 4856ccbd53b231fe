#include "platform/chart/Axis.h"

#include <cmath>
#include <cstdio>

TChartAxisTitle::TChartAxisTitle() : font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlack);
}

void TChartAxisTitle::Assign(const TChartAxisTitle& other) {
  caption_ = other.caption_;
  visible_ = other.visible_;
  font_->Assign(other.font_.get());
}

TChartAxis::TChartAxis(TChart* chart, bool horizontal)
    : chart_(chart), horizontal_(horizontal), labelsFont_(std::make_unique<TFont>()) {
  labelsFont_->SetName("Arial");
  labelsFont_->SetColor(clBlack);
  if (!horizontal) title_.Font()->SetStyle(TFontStyles{});
}

void TChartAxis::SetMinMax(double min, double max) {
  if (min > max) std::swap(min, max);
  minimum_ = min;
  maximum_ = max;
  automatic_ = false;
}

AnsiString TChartAxis::FormatValue(double v) const {
  char buf[64];
  const std::string& f = valuesFormat_.c_str();
  size_t dot = f.find('.');
  if (f == "0" || dot == std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.0f", std::round(v) == 0 ? 0.0 : std::round(v));
  } else if (f.find('#', dot) == std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.*f", int(f.size() - dot - 1), v);
  } else {
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return AnsiString(s);
  }
  return AnsiString(buf);
}
