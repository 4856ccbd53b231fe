// Vclutil, charts: the grid visibility of a chart's four axes as a short
// text, so forms can keep it among their settings and restore it.
#pragma once

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class TChart;

// Each axis grid is shown when spec names it ("left", "top", "bottom",
// "right", case-sensitive) and hidden otherwise; an empty spec changes nothing.
void SetChartAxisGridsVisibility(const AnsiString& spec, TChart* chart);
// The visible grids in the order left, top, bottom, right. A comma follows
// each step once the text is not empty, so only the left grid gives "left,,,"
// — stored settings carry that form and it reads back the same.
zvar GetChartAxisGridsVisibility(TChart* chart);
