// The edit engine's keys and mouse. Keys are virtual-key codes; Ctrl is
// tested before Shift. Up, Down, Page Up and Page Down move nothing here:
// they are passed to the host (the grid moves to another cell), and move the
// cursor only when the host hands in their directions itself.
#include "QolnLib/display/vEditColumns.h"
#include "QolnLib/display/vEditEngine.h"

void vEditEngine::KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet* directions) {
  vInteractiveEngine::KeyDown(key, shift, directions);
  if (key == 'K' && ShiftState.Contains(vssCtrl)) {
    CommandPrefixPending = true;
    key = 0;
    return;
  }
  if (CommandPrefixPending) {
    CommandPrefixPending = false;
    if (ProcessCommandKey(key)) return;
  }
  RememberState();
  const bool ctrl = ShiftState.Contains(vssCtrl);
  const bool extend = ShiftState.Contains(vssShift) && (!ShiftNeedsCtrl || ctrl);
  vDirectionSet local;
  vDirectionSet& dirs = directions ? *directions : local;
  // A selection that is hidden is not acted on: copying or deleting it does nothing.
  const vPoint<int> unset(kUnsetColumn, kUnsetColumn);
  const vPoint<int>& from = SelectionHidden ? unset : SelectionStart;
  const vPoint<int>& to = SelectionHidden ? unset : SelectionEnd;
  bool changed = false;
  switch (key) {
    case kVkRecheck:
      dirs.Include(vbHere);
      break;
    case kVkRecheckAfresh:
      RememberedXPos = RememberedYPos = -1;
      dirs.Include(vbHere);
      changed = true;
      break;
    case kVkBack:
      if (ctrl) {
        DeleteWord(vbLeft);
        changed = true;
      } else {
        DeleteChar(kVkBack);
      }
      break;
    case kVkReturn:
      if (InputMode != vepLINE) InsertLines(YPos, 0);
      break;
    case kVkPrior:
    case kVkNext:
    case kVkUp:
    case kVkDown:
      PassKeyToHost = true;
      break;
    case kVkEnd:
      dirs.Include(vbLineEnd);
      changed = true;
      break;
    case kVkHome:
      dirs.Include(vbLineStart);
      changed = true;
      break;
    case kVkLeft:
    case kVkRight: {
      // With Shift needing Ctrl, Ctrl only extends: the move stays one character.
      const bool word = ctrl && !(ShiftNeedsCtrl && extend);
      dirs.Include(key == kVkLeft ? (word ? vbWordLeft : vbLeft) : (word ? vbWordRight : vbRight));
      changed = true;
      break;
    }
    case kVkInsert:
      if (ctrl) {
        CopyRangeToClipboard(from, to, false, true);
      } else if (ShiftState.Contains(vssShift)) {
        PasteRangeFromClipboard(XPos, YPos, true);
        changed = true;
      } else {
        OverwriteMode = !OverwriteMode;
        changed = true;
      }
      break;
    case kVkDelete:
      if (ctrl)
        CopyRangeToClipboard(from, to, true, false);
      else if (ShiftState.Contains(vssShift))
        CopyRangeToClipboard(from, to, true, true);
      else
        DeleteChar(kVkDelete);
      changed = true;
      break;
    case 'Y':
      if (ctrl) {
        DeleteCursorLine();
        changed = true;
      }
      break;
    default:
      break;
  }
  DoCursorXYShifting();
  if (!dirs.IsEmpty() && key != 0) {
    if (extend && SelectionResetPending) {
      SelectionStart.x = SelectionEnd.x = kUnsetColumn;
      InplaceKeyFlag = false;
    }
    const vPoint<int> next = FindNextPosByDir(dirs, extend);
    Selecting = extend;
    XPos = next.x;
    YPos = next.y;
    CorrectCursorPos();
    Selecting = false;
    if (key == kVkRecheckAfresh) StepPastLastCharacterForTyping();
  }
  if (extend) {
    if (!KeepHorizontalKeys && (dirs.Contains(vbLeft) || dirs.Contains(vbRight))) PassKeyToHost = false;
    if (!KeepVerticalKeys && (dirs.Contains(vbUp) || dirs.Contains(vbDown))) PassKeyToHost = false;
  }
  if (changed || FullRepaintNeeded) RedrawChanges(dirs.Contains(vbPageUp) || dirs.Contains(vbPageDown));
  SelectionResetPending = false;
}

void vEditEngine::KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet* directions) {
  vInteractiveEngine::KeyUp(key, shift, directions);
}

// The afresh re-check opens an editor for typing (F2 in a cell): in insert
// mode, where typing may lengthen the line, a caret that End left on the last
// character goes after it, so what is typed next is appended.
void vEditEngine::StepPastLastCharacterForTyping() {
  if (OverwriteMode || !AllowGrowText) return;
  const vEditLine* line = Lines.GetItem(YPos);
  if (!line) return;
  const int32_t last = LastCharColumn(line->View());
  if (last >= 0 && XPos == last) XPos = line->Length();
}

bool vEditEngine::ProcessCommandKey(uint16_t key) {
  if (key != 'H') return false;
  SelectionHidden = !SelectionHidden;
  FullRepaintNeeded = true;
  PaintEdit();
  // The letter the same key stroke types is swallowed.
  CharsToDiscard = 1;
  return true;
}

void vEditEngine::DeleteCursorLine() {
  if (Lines.count == 0) return;
  if (YPos == 0 && Lines.count == 1) {
    Lines.GetItem(0)->SetLength(0);
    ForgetPadding();
    RecordChange(0);
    SelectionStart = SelectionEnd;
  } else {
    DeleteRange(YPos, 1, false);
  }
  // The cursor stays at its index: on the line that followed.
  XPos = 0;
  CorrectCursorPos();
  Selecting = false;
}

void vEditEngine::MouseDown(int32_t x, int32_t y, vShiftState& shift) {
  MouseButtonDown = true;
  PressX = x - XOffset;
  PressY = y - YOffset;
  // The right button places the cursor too, so that a popup menu opened by
  // it acts where the user clicked.
  if (!shift.Contains(vssLeftButton) && !shift.Contains(vssRightButton)) return;
  RememberState();
  Selecting = shift.Contains(vssShift) && (!ShiftNeedsCtrl || shift.Contains(vssCtrl));
  MoveCursorToPixPoint(x - XOffset, y - YOffset, nullptr);
  // A Shift+click may change the selection on lines other than the cursor's.
  if (!DrawingSuspended) RedrawChanges(false);
}

void vEditEngine::MouseUp(int32_t, int32_t, vShiftState&) { MouseButtonDown = false; }

void vEditEngine::MouseDblClick(int32_t, int32_t, vShiftState&) {}

void vEditEngine::MouseMove(int32_t, int32_t, vShiftState& shift) {
  if (!shift.Contains(vssLeftButton)) MouseButtonDown = false;
}

bool vEditEngine::MouseLeave(int32_t, int32_t, vShiftState&) { return true; }

void vEditEngine::MouseWheel(vShiftState& shift, int32_t, int32_t, int32_t, bool&) {
  if (&shift != &ShiftState) ShiftState = shift;
}
