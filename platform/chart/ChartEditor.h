// The chart kit's small settings editor: one modal form with a page for the
// titles ("TabTitle"), the legend ("TabLegend") and an axis ("TabAxis"), the
// series buttons "BAdd" and "BDelete" (shown, not used: the program makes the
// series) and "BClose". The fields write through as they change.
//
// Callers may cut the form down when it shows: TeeOnShowEditor, when set, is
// called with the form each time an editor form is shown.
#pragma once

#include "platform/vcl/Forms.h"

class TChart;
class TChartAxis;
class TChartTitle;

using TTeeEditorShowHook = void (*)(TForm* editor);
extern TTeeEditorShowHook TeeOnShowEditor;

// Each opens the editor on its page; the fields write through as they change.
// owner owns the form while it is up (nullptr: nobody).
void EditChartTitle(TComponent* owner, TChartTitle* title);
void EditChartLegend(TComponent* owner, TChart* chart);
void EditChartAxis(TComponent* owner, TChartAxis* axis);
