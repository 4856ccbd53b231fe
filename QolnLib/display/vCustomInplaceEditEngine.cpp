/*
 * Finds a switch by number and hands out the field's own address, so writing through it changes
 * this engine.
 */
#include "QolnLib/display/vCustomInplaceEditEngine.h"

bool* vCustomInplaceEditEngine::InplaceOption(int i) {
  bool* options[] = {&OverwriteMode, &MultiLine,   &ContinuousLine,   &KeepSelection,
                     &AllowGrowText, &NoCursorAdvanceOnInput, &AllowDeleteChars, &HigherHighlightWins};
  return i >= 0 && i < 8 ? options[i] : nullptr;
}
