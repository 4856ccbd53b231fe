// Vclutil, chart settings: a chart's published settings as one line of text
// (its component stream, packed, in the six-bit text encoding), applied back
// to a chart as titles, frame, gradient, legend, zoom and axis titles; and the
// chart kit's editor cut down to one page.
#pragma once

#include <cstdint>

#include "platform/chart/ChartEditor.h"
#include "platform/rtl/AnsiString.h"

class TChart;
class TComponent;
class TWinControl;

// The longest component stream (and packed stream) the text holds: its
// lengths are 16-bit.
constexpr int32_t kMaxChartCfgStream = 65535;

// Empty without a chart, and for a chart whose stream is longer than
// kMaxChartCfgStream (it cannot be written whole).
AnsiString GetChartCfg(TChart* chart);
// Nothing for an empty text or without a chart. A text that does not hold a
// sound chart stream (damaged symbols, an unknown tag, lengths past the
// decoded bytes, packed data that does not unpack to the stored length)
// throws EReadError and leaves the chart as it was.
void SetChartCfg(TChart* chart, const AnsiString& text);

// The editor on one page: "TabTitle", "TabLegend" or "TabAxis". Any error of
// the editor is swallowed; the show hook that was installed before is back
// when they return.
void EditTitles(TChart* chart);
void EditLegend(TChart* chart);
void EditAxis(TChart* chart);

// The show hook installed before ours while an editor is up.
extern TTeeEditorShowHook oldHShow;
// Cuts the editor down to the kept page, shrinks its fonts, hides "BAdd" and
// "BDelete", then calls oldHShow.
void hOnShowEditor(TForm* form);
// Hides every windowed child that neither is the kept page nor holds it;
// true when control holds it.
bool UpdateVisibility(TWinControl* control);
// Labels, radio groups, check boxes, group boxes, tab sheets and panels
// owned (at any depth) by component get the font "Small Fonts", 6 points.
bool ResmallFonts(TComponent* component);
// Hides the speed buttons owned (at any depth) by component named name1 or name2.
bool DisableElements(TComponent* component, const AnsiString& name1, const AnsiString& name2);
