// Keys, characters and the wheel. Keys go to an open in-place editor first;
// a key the editor lets out, or any key without an editor, moves the cursor
// (growing the selection from its anchor with Shift) or the target of a row
// or column move, a page at a time for the page keys.
#include "QolnLib/grid/vBookEngine.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"
#include "platform/rtl/Utf8.h"
#include "platform/win32/Input.h"

namespace {

// The internal key that only re-checks the cursor in place.
constexpr uint16_t kKeyStay = 1;

}  // namespace

// The key is a reference that the base class and the editor may change; the later tests and the
// event use the value they leave. Return and Escape close the editor and then run on through the
// code below, where neither of them adds a direction.
void vCellEngine::KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet* dir) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  if (key == kVkShift || key == kVkControl) return;
  ShiftState = shift;
  vInteractiveEngine::KeyDown(key, shift, dir);
  const auto keyDownEvent = [&] {
    if (!InformedObject) return;
    InformedObject->IntArg1 = key;
    Inform(ceKeyDownCell);
  };
  // Taken before EndEdit can remove the editor; CheckInvalidating at the end uses it to decide
  // whether one may be opened at the new position.
  const bool editorAtStart = InplaceEdit != nullptr;
  if (!PressInFixedCols && !PressInFixedRows && InplaceEdit) {
    if (key == VK_RETURN || key == VK_ESCAPE) {
      EndEdit(key == VK_ESCAPE, true);
    } else if (key == 0) {
      keyDownEvent();
      return;
    } else {
      InplaceEdit->KeyDown(key, shift, dir);
      if (key != 1 && key != 2 && InplaceConfigurator) {
        zvar text = InplaceEdit->GetText();
        InplaceConfigurator->UpdateChanges(this, text, EditCol, EditRow);
      }
      const bool leaves = InplaceEdit->PassKeyToHost || (key == VK_TAB && AllowTabGoing);
      // The key stayed in the editor, so the remembered caret no longer fits.
      if (!leaves) Detect.LastInplacePos.Valid = false;
      if (InplaceConfigurator) InplaceConfigurator->CheckChanges(InplaceEdit, this, vPoint<int>(XPos, YPos));
      if (!leaves) {
        keyDownEvent();
        return;
      }
    }
  }
  const bool ctrl = shift.Contains(vssCtrl);
  if (key == VK_F2 && AllowF2Edit) {
    // TryCreateEdit reads the cell's rectangle from Detect.HitRect, so it is filled first.
    Cell2Rect(XPos, YPos, Detect.HitRect);
    TryCreateEdit(0, 0, XPos, YPos, nullptr, false, true);
  }
  if (ClipboardKeys) {
    // Ctrl+Shift+Insert fails this test and pastes in the next branch.
    if (key == VK_INSERT && ctrl && !shift.Contains(vssShift))
      CopyDataToClipboard(false, false);
    else if (key == VK_INSERT && shift.Contains(vssShift))
      PasteDataFromClipboard();
    else if (key == VK_DELETE && shift.Contains(vssShift))
      CopyDataToClipboard(true, false);
  }

  // Starts from the caller's direction, which is how the wheel passes its own.
  vDirectionSet d = dir ? *dir : vDirectionSet();
  bool extending = shift.Contains(vssShift);
  bool byPage = false;
  switch (key) {
    case kKeyStay: d.Include(vbHere); break;
    case VK_TAB:
      if (AllowTabGoing) {
        // Shift+Tab goes left; extending is then cleared, or Shift would grow the selection as
        // well.
        d.Include(extending ? vbLeft : vbRight);
        extending = false;
      }
      break;
    case VK_PRIOR: d.Include(vbUp), byPage = true; break;
    case VK_NEXT: d.Include(vbDown), byPage = true; break;
    case VK_LEFT: d.Include(vbLeft); break;
    case VK_UP: d.Include(vbUp); break;
    case VK_RIGHT: d.Include(vbRight); break;
    case VK_DOWN: d.Include(vbDown); break;
    default: break;
  }
  Detect.LastInplacePos.Direction = d;
  if (!d.IsEmpty()) {
    // Lays out the view without waiting for a paint, so that the visible range used below is up to
    // date.
    PaintCells(false, true, false);
    int steps = 1;
    // A page is the one-row step repeated, with steps set from the visible range.
    if (byPage) {
      int cols = 0;
      CalcActualVisibleCAndR(
          vRect<int>(Detect.ScrollStartCol, Detect.ScrollStartRow, Detect.LastVisibleCol, Detect.LastVisibleRow), cols,
          steps);
    }
    // While directly drawn cells wait for the window, the key moves nothing; only its event is
    // still sent.
    if (RememberInvalidateObjects()) {
      // Read before the branches below may take the direction out of d.
      const bool scrollLine = ctrl && (d.Contains(vbUp) || d.Contains(vbDown));
      if (ctrl && d.Contains(vbUp)) {
        const int top = FindNextVisibleRow(TopRow, true);
        // The search returns the row it was given when there is no other, so equality means the
        // edge is reached and the cursor must not step either.
        if (top == TopRow) d.Exclude(vbUp);
        TopRow = top;
      } else if (ctrl && d.Contains(vbDown)) {
        const int top = FindNextVisibleRow(TopRow, false);
        if (top == TopRow) d.Exclude(vbDown);
        TopRow = top;
      }
      // The steps below rebuild the selection; a Ctrl scroll puts this copy back afterwards.
      const ObjArray<vRect<int>> kept = Selections;
      for (int i = 0; i < steps; ++i) {
        if (ColMoving || RowMoving) {
          // The cursor steps on from the move's target along the moving
          // direction, and the target follows it.
          int col = XPos, row = YPos;
          if (MarkedCells.count > miMoveTarget && MarkedCells.data[miMoveTarget].x != -1)
            (ColMoving ? col : row) = ColMoving ? MarkedCells.data[miMoveTarget].x : MarkedCells.data[miMoveTarget].y;
          FindNextVisCellByDir(d, col, row);
          XPos = col;
          YPos = row;
          // The target has a position only along the moving direction; the other coordinate is 0.
          ShowMCell(miMoveTarget, ColMoving ? vPoint<int>(XPos, 0) : vPoint<int>(0, YPos));
        } else if (extending) {
          MoveSelectionEnd(FindNextCellByDir(d));
        } else {
          FindNextCellByDir(d);
          // Without Shift the anchor follows the cursor, so each step leaves a selection of that
          // one cell.
          SelectionAnchorX = XPos;
          SelectionAnchorY = YPos;
          StartNewSelection();
          MoveSelectionEnd(vPoint<int>(SelectionAnchorX, SelectionAnchorY));
        }
      }
      if (scrollLine) Selections = kept;
      // The view scrolled a row: the shown range is laid out anew, or the
      // cursor, still in view, would scroll it a second time.
      if (TopRow != RememberedTopRow) PaintCells(false, true, false);
      MakeCellVisible(vPoint<int>(XPos, YPos));
      CheckInvalidating(false, editorAtStart);
    }
  }
  keyDownEvent();
}

void vCellEngine::KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet* dir) {
  ShiftState = shift;
  vInteractiveEngine::KeyUp(key, shift, dir);
  if (!InformedObject) return;
  InformedObject->IntArg1 = key;
  Inform(ceKeyUpCell);
}

// A character goes to the open editor, or opens one if it is text. It is dropped while directly
// drawn cells are still pending.
void vCellEngine::DoChar(char32_t ch, vShiftState& shift) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  if (!RememberInvalidateObjects()) return;
  bool moved = false;
  if (InplaceEdit) {
    InplaceEdit->Focused = true;
    const int caretX = InplaceEdit->XPos, caretY = InplaceEdit->YPos;
    const int col = XPos, row = YPos;
    if (InplaceConfigurator) InplaceConfigurator->ReloadEdit(this, EditCol, EditRow);
    InplaceEdit->DoChar(ch, shift);
    CorrectCurrentPos();
    // Tested again, since the editor may be gone after the character; CheckChanges is called only
    // if its caret moved.
    if (InplaceEdit && (InplaceEdit->XPos != caretX || InplaceEdit->YPos != caretY) && InplaceConfigurator)
      InplaceConfigurator->CheckChanges(InplaceEdit, this, vPoint<int>(XPos, YPos));
    moved = XPos != col || YPos != row || !InplaceEdit;
  } else if (IsTypedText(ch)) {
    // Control characters (Tab, Enter, Escape, and Ctrl+letter such as Ctrl+C)
    // are no text: they open no editor.
    if (AllowTabGoing && AllowEdit && FixedCols < ColCount && FixedRows < RowCount) {
      Cell2Rect2(XPos, YPos, Detect.HitRect);
      // noText opens the editor empty, so the typed character replaces the old cell text instead
      // of joining it.
      TryCreateEdit(0, 0, XPos, YPos, nullptr, true, false);
      if (InplaceEdit) {
        InplaceEdit->Focused = true;
        InplaceEdit->DoChar(ch, shift);
      }
    }
  }
  // A focused editor keeps the view where it is; otherwise the cursor's cell is scrolled into
  // view.
  if (!InplaceEdit || !InplaceEdit->Focused) MakeCellVisible(vPoint<int>(XPos, YPos));
  CheckInvalidating(false, moved);
}

// Turns the wheel into Ctrl with an arrow key, which KeyDown treats as a scroll by one row
// whatever the size of delta. The caller's shift keeps the added Ctrl.
void vCellEngine::MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  ShiftState = shift;
  shift.Include(vssCtrl);
  vDirectionSet dir;
  uint16_t key = VK_UP;
  // A delta of 0 counts as down.
  if (delta < 1) {
    dir.Include(vbDown);
    key = VK_DOWN;
  } else {
    dir.Include(vbUp);
  }
  KeyDown(key, shift, &dir);
  if (!InformedObject) return;
  InformedObject->IntArg1 = x - XOffset;
  InformedObject->IntArg2 = y - YOffset;
  Inform(ceMouseWheelCell);
  // IntArg1 carries the x position out and the answer back: 0 means not handled.
  handled = InformedObject->IntArg1 != 0;
}

// The full name joins book and sheet, as in "B::S"; the row name stays empty if the cursor's row
// has none.
void vCellEngine::InformEvent(const zvar& text) {
  if (!InformedObject) return;
  AnsiString full = Book ? Book->name + "::" + Name : Name;
  AnsiString rowName;
  if (YPos >= 0 && YPos < RowVNames.count) rowName = RowVNames.data[YPos];
  InformedObject->SendCommand(text.AsAnsiString(), full, rowName, nullptr);
}
