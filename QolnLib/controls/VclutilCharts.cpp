#include "QolnLib/controls/VclutilCharts.h"

#include <string_view>

#include "platform/chart/Chart.h"

void SetChartAxisGridsVisibility(const AnsiString& spec, TChart* chart) {
  if (!chart || spec.IsEmpty()) return;
  const std::string_view text(spec.c_str(), size_t(spec.Length()));
  const auto named = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
  chart->LeftAxis().Grid().Visible = named("left");
  chart->TopAxis().Grid().Visible = named("top");
  chart->BottomAxis().Grid().Visible = named("bottom");
  chart->RightAxis().Grid().Visible = named("right");
  chart->Invalidate();
}

zvar GetChartAxisGridsVisibility(TChart* chart) {
  zvar out("");
  if (!chart) return out;
  if (chart->LeftAxis().Grid().Visible) out += "left";
  if (!out.IsEmpty()) out += ",";
  if (chart->TopAxis().Grid().Visible) out += "top";
  if (!out.IsEmpty()) out += ",";
  if (chart->BottomAxis().Grid().Visible) out += "bottom";
  if (!out.IsEmpty()) out += ",";
  if (chart->RightAxis().Grid().Visible) out += "right";
  return out;
}
