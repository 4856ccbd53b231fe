// vCustomInplaceEditEngine: the editing state an in-place editor needs on top
// of the interactive engine base: the selection and the editing switches. The
// grid holds its cell editor through this class.
#pragma once

#include <climits>
#include <cstdint>

#include "QolnLib/display/vInteractiveEngine.h"

// The kind of in-place editor; 0 is the text editor, and the grid prepares
// and loads an editor only when it is 0 (otherwise the editor is someone else's).
using INPLACEEDITTYPE = int32_t;

// A point whose column is this is unset.
constexpr int32_t kUnsetColumn = INT_MAX;

class vCustomInplaceEditEngine : public vInteractiveEngine {
public:
  // Set by the grid: the next extending key move starts a new selection.
  bool SelectionResetPending = false;
  bool InplaceKeyFlag = false;  // the grid's; cleared when a pending reset empties the selection
  // The eight editing switches, in the order the grid's option bytes give them (InplaceOption).
  bool OverwriteMode = false;  // typed characters replace the one at the cursor
  bool MultiLine = false;      // the host allows more lines; the engine never reads it
  bool ContinuousLine = true;  // the cursor may go past the end of a line
  bool KeepSelection = false;  // moving without extending leaves the selection shown
  bool AllowGrowText = true;   // typing may lengthen a line
  bool NoCursorAdvanceOnInput = false;
  bool AllowDeleteChars = true;
  bool HigherHighlightWins = true;  // of two nested highlights the higher number shows
  bool ShiftNeedsCtrl = false;      // extending a selection takes Shift and Ctrl together
  INPLACEEDITTYPE InplaceType = 0;
  vPoint<int> SelectionStart{kUnsetColumn, kUnsetColumn};  // either end; not necessarily the first
  vPoint<int> PrevSelectionStart{kUnsetColumn, kUnsetColumn};  // at the last repaint
  vPoint<int> SelectionEnd{kUnsetColumn, kUnsetColumn};
  vPoint<int> PrevSelectionEnd{kUnsetColumn, kUnsetColumn};

  // Switch i (0 to 7) of the order above, from overwrite mode to higher
  // highlight wins; null for any other i.
  bool* InplaceOption(int i);
};
