// Mouse input of a sheet: a press selects, starts a resize or a move, or is
// taken by the in-place editor or a mouse-active cell object; a drag extends
// the selection (scrolling when it leaves the area), resizes or shows where
// a moved row or column would land; the release ends what the press began.
// Every step reports to the informed object, which may refuse a resize or a
// move before it starts.
#include <algorithm>

#include "QolnLib/grid/vBookEngine.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win32/Input.h"

// Turns presses, moves and releases into changes of the sheet's state. MouseDown settles what a
// press means and records it in flags such as Sizing, ColMoving and MouseCaptured, along with the
// press point and the start size. MouseMove and MouseLeave read these to carry the action on, and
// MouseUp ends it. The hit test leaves the cell rectangle and border kind in Detect, which the
// resize test and the cell objects' handling read, so DetectCellAtMouse has to run before them.
// Handlers take the host's coordinates and shift them themselves, so one handler calling another
// must pass the unshifted point.
void (*vCellEngine::Sleeper)(uint32_t) = &Sleep;

namespace {

// The start every mouse handler shares: the host's window is asked for, the
// paint bracket stays open until the handler leaves, and the point becomes
// the sheet's own.
class InputFrame {
public:
  // x and y are references to the handler's own parameters, so from here on they hold sheet
  // coordinates. With an XOffset of 40, a host x of 100 becomes 60.
  InputFrame(vCellEngine& sheet, int32_t& x, int32_t& y, vShiftState& shift)
      : painter_(sheet.DisplayDriver, sheet.AskWindowHandle()) {
    x -= sheet.XOffset;
    y -= sheet.YOffset;
    sheet.ShiftState = shift;
  }

private:
  // As a member it lives as long as the frame, so the early returns in the handlers also close the
  // bracket.
  vPainter<vEngineDisplayDriver> painter_;
};

bool Edge(uint8_t border, std::initializer_list<uint8_t> kinds) {
  return std::find(kinds.begin(), kinds.end(), border) != kinds.end();
}

}  // namespace

// The arguments travel in the informed object's own fields and must be set before the command is
// sent. Without an informed object the answer is true, so resizes and moves are allowed by
// default.
bool vCellEngine::InformCell(vCellEvent code, int col, int row, int x, int y) {
  if (!InformedObject) return true;
  InformedObject->IntArg1 = col;
  InformedObject->IntArg2 = row;
  InformedObject->IntArg3 = x;
  InformedObject->IntArg4 = y;
  return InformedObject->SendCommandArg(code, this);
}

void vCellEngine::RaiseClickEvent(int col, int row, int x, int y, bool dbl) {
  if (!InformedObject) return;
  InformCell(dbl ? ceDblClickCell : ceClickCell, col == -1 ? XPos : col, row == -1 ? YPos : row, x, y);
}

// Cases are tried in a fixed order: open editor, cell object, resize line, row or column move,
// selection. A case that takes the press returns at once, so the later ones do not see it.
void vCellEngine::MouseDown(int32_t x, int32_t y, vShiftState& shift) {
  InputFrame frame(*this, x, y, shift);
  SkipPopupMenu = false;
  MouseButtonDown = true;
  const bool ctrl = shift.Contains(vssCtrl);
  const bool left = shift.Contains(vssLeftButton);
  if (!ctrl && InplaceEdit) {
    if (InplaceEdit->IsInPixRect(x, y)) {
      // The click places the caret; the editor's text stays where it is.
      InplaceEdit->DrawingSuspended = true;
      InplaceEdit->MouseDown(x, y, shift);
      // The pointer is tested again because the editor's own handling of the press may have ended
      // the edit.
      if (InplaceEdit) InplaceEdit->DrawingSuspended = false;
      if (InplaceConfigurator) InplaceConfigurator->CheckChanges(InplaceEdit, this, vPoint<int>(XPos, YPos));
      InformCell(ceMouseDownCell, XPos, YPos, x, y);
      return;
    }
    InplaceEdit->MouseButtonDown = false;
    EndEdit(false, true);
  }
  if (Book && Book->CanvasSet.WindowHandle) ::SetFocus(Book->CanvasSet.WindowHandle);
  // The press point is kept in sheet coordinates; MouseMove measures a resize from it.
  PressX = x;
  PressY = y;
  const vPoint<int> cell = DetectCellAtMouse(x, y);
  if (cell.x == -1) return;
  const int col = cell.x, row = cell.y;

  const int previous = OwnObjectIndex;
  OwnObjectIndex = OwnerOfCell(col, row);
  OwnObjectRect = Detect.HitRect;
  OwnObjectCol = col;
  OwnObjectRow = row;
  // With Shift held the old anchor stays, so the selection is stretched from where it began.
  if (!shift.Contains(vssShift)) {
    SelectionAnchorX = col;
    SelectionAnchorY = row;
  }
  if (vCellObject* old = ObjectAt(previous); old && previous != OwnObjectIndex) {
    old->StateFlags &= uint8_t(~vCellObject::kPressed);
    DrawLastOwn(x, y, false);
  }
  if (vCellObject* o = ObjectAt(OwnObjectIndex)) {
    if (left)
      o->StateFlags |= vCellObject::kPressed;
    else
      o->StateFlags &= uint8_t(~vCellObject::kPressed);
    if (DrawLastOwn(x, y, false)) {
      // From here until MouseUp clears it, MouseMove leaves the drag to the object and selects
      // nothing.
      MouseCaptured = true;
      SkipPopupMenu = o->skipPopupMenu;
      if (o->MouseClick(x, y, col, row, shift)) return;
      // The object drew itself into the update matrix; the press goes on.
      KeepMatrix = true;
    }
  }

  if (left) {
    // The column test comes first because it refreshes the border kind in Detect that the row test
    // then reads. If the informed object refuses, Sizing stays false and the press goes on as an
    // ordinary one.
    if (IsMouseOnColRowResizeLine(col, row, true, &SizingIndex)) {
      if (InformCell(ceSizingBeginCol, col, row, x, y)) {
        Sizing = true;
        SizingArray = &ColWidths;
        SizingStartSize = ColWidth(SizingIndex);
      }
    } else if (IsMouseOnColRowResizeLine(col, row, false, &SizingIndex)) {
      if (InformCell(ceSizingBeginRow, col, row, x, y)) {
        Sizing = true;
        SizingArray = &RowHeights;
        SizingStartSize = RowHeight(SizingIndex);
      }
      if (Sizing) return;
    }
  }
  // Where fixed cells can be selected, a plain press on them selects and Ctrl is needed to move;
  // where they cannot, a plain press is enough to start the move.
  if (left && (ctrl || !AllowFixedSelect)) {
    // The source cell is stored without ShowMCell, so nothing is redrawn; MouseUp reads it as the
    // place the move started from.
    if (MarkedCells.count > miMoveSource) MarkedCells.data[miMoveSource] = cell;
    if (row < FixedRows && col >= FixedCols && AllowVertMoving) {
      if (InformCell(ceMovingBeginCol, col, row, x, y)) {
        ColMoving = true;
        CheckCursorTypeC(col, row);
        return;
      }
    } else if (col < FixedCols && row >= FixedRows && AllowHorzMoving) {
      if (InformCell(ceMovingBeginRow, col, row, x, y)) {
        RowMoving = true;
        CheckCursorTypeC(col, row);
        return;
      }
    }
  }

  // The state remembered here is what CheckInvalidating is later called against, so changes to the
  // selection belong between the two calls.
  if (RememberInvalidateObjects()) {
    if (!Sizing) {
      PressInFixedCols = col < FixedCols;
      PressInFixedRows = row < FixedRows;
      if ((PressInFixedCols || PressInFixedRows) && InplaceConfigurator) InplaceConfigurator->RemoveLocalSelections();
    }
    // A right press inside the selection moves the current position but keeps the selection as it
    // is.
    if (shift.Contains(vssRightButton) && IsInSelection(cell)) {
      XPos = col;
      YPos = row;
      CheckInvalidating(false, false);
      return;
    }
    // Ctrl works on whole bands for presses in fixed cells and in line mode. A press on column 3
    // in the fixed rows, for example, gives a band from FixedRows down to the last row of column
    // 3.
    if (ctrl && AllowMultiSelect) {
      if (PressInFixedRows && AllowFixedSelect && !LineSelect) {
        vRect<int> band(col, FixedRows, col, RowCount - 1);
        BreakSelectionVert(Selections, band, true, true);
      } else if (PressInFixedCols && AllowFixedSelect) {
        vRect<int> band(FixedCols, row, ColCount - 1, row);
        BreakSelection(Selections, band, true, true);
      } else if (!PressInFixedCols && !PressInFixedRows) {
        if (LineSelect) {
          vRect<int> band(FixedCols, row, ColCount - 1, row);
          BreakSelection(Selections, band, true, true);
          XPos = col;
          YPos = row;
        } else if (Selections.count == 1 && Selections.data[0] == vRect<int>()) {
          Selections.data[0] = vRect<int>(col, row, col, row);
        } else {
          Selections.Add(vRect<int>(col, row, col, row));
        }
      }
    } else if (shift.Contains(vssShift)) {
      MoveSelectionEnd(cell);
    } else if (PressInFixedCols && PressInFixedRows && AllowFixedSelect) {
      SelectAll(true, false);
    } else {
      // The selection is first cut to one rectangle and its end is then put on the anchor, which
      // is the pressed cell.
      SelectionAnchorX = col;
      SelectionAnchorY = row;
      StartNewSelection();
      MoveSelectionEnd(vPoint<int>(SelectionAnchorX, SelectionAnchorY));
    }
    RaiseClickEvent(col, row, x, y, false);
    CheckInvalidating(false, false);
  }
  InformCell(ceMouseDownCell, col, row, x, y);
}

// Cuts several selections down to the newest one. The last rectangle is copied before SetSize,
// since shrinking the list drops its slot. With none or one selected nothing changes.
void vCellEngine::StartNewSelection() {
  if (Selections.count > 1) {
    const vRect<int> last = Selections.data[Selections.count - 1];
    Selections.SetSize(1);
    Selections.data[0] = last;
  }
}

void vCellEngine::MouseUp(int32_t x, int32_t y, vShiftState& shift) {
  InputFrame frame(*this, x, y, shift);
  // A press that began in the editor also ends there, so the sheet's own release steps are left
  // out.
  if (!PressInFixedCols && !PressInFixedRows && InplaceEdit && InplaceEdit->MouseButtonDown) {
    InplaceEdit->MouseUp(x, y, shift);
    MouseButtonDown = false;
    return;
  }
  PressInFixedCols = PressInFixedRows = MouseButtonDown = false;
  if (vCellObject* o = ObjectAt(OwnObjectIndex)) {
    o->StateFlags &= uint8_t(~vCellObject::kPressed);
    // When the object takes part in the drawing the release belongs to it: the capture ends and no
    // resize or move is finished here.
    if (DrawLastOwn(x, y, true)) {
      OwnObjectIndex = -1;
      MouseCaptured = false;
      return;
    }
  }
  const vPoint<int> under = DetectCellAtMouse(x, y);
  InformCell(ceMouseUpCell, under.x, under.y, x, y);
  if (Sizing) {
    Sizing = false;
    CheckInvalidating(true, false);
    InformCell(ceSizingEnd, under.x, under.y, x, y);
    Inform(ceChange);
  }
  if (ColMoving || RowMoving) {
    const vPoint<int> c = DetectCellAtMouse(x, y);
    if (MarkedCells.count > miMoveSource) {
      MarkedCells.data[miMoveTarget] = c;
      HideMCell(miMoveTarget);
      const vPoint<int> start = MarkedCells.data[miMoveSource];
      // The move needs a different column that is not fixed. From column 3 to column 5 calls
      // MoveColumn(3, 5); a release outside the cells gives -1 and leaves the order alone.
      if (ColMoving && start.x != c.x && c.x >= FixedCols) {
        MoveColumn(start.x, c.x);
        CheckInvalidating(true, false);
      } else if (RowMoving && start.y != c.y && c.y >= FixedRows) {
        MoveRow(start.y, c.y);
        CheckInvalidating(true, false);
      }
    }
    ColMoving = RowMoving = false;
    CheckCursorTypeC(c.x, c.y);
    // The end of the move and the change are reported even when the row or column stayed where it
    // was.
    InformCell(ceMovingEnd, c.x, c.y, x, y);
    Inform(ceChange);
  }
}

void vCellEngine::MouseMove(int32_t x, int32_t y, vShiftState& shift) {
  // The host's point is kept because the frame shifts x and y, while MouseUp and MouseLeave shift
  // the point they get once more.
  const int32_t hostX = x, hostY = y;
  InputFrame frame(*this, x, y, shift);
  const bool left = shift.Contains(vssLeftButton);
  const bool ctrl = shift.Contains(vssCtrl);
  // The left button is up although a press is still on record, so the release is carried out now,
  // before the move is looked at.
  if (!left && MouseButtonDown) MouseUp(hostX, hostY, shift);
  vPoint<int> cell(-1, -1);
  bool found = false;
  if (!ctrl && !PressInFixedCols && !PressInFixedRows && InplaceEdit) {
    if (InplaceEdit->IsInPixRect(x, y) && InplaceEdit->MouseButtonDown) {
      InplaceEdit->MouseMove(x, y, shift);
      return;
    }
    if (MouseButtonDown) {
      cell = DetectCellAtMouse(x, y);
      found = true;
      // Dragging out of the edited cell ends the edit, and the drag can then go on as a selection.
      if (cell.x != EditCol || cell.y != EditRow) EndEdit(false, true);
    }
  }
  if (MouseButtonDown && !left && !shift.Contains(vssRightButton) && !shift.Contains(vssMiddleButton))
    MouseButtonDown = false;
  if (!found) cell = DetectCellAtMouse(x, y);
  Sleeper(1);
  if (ProcessOwnMouseMove(x, y, false, shift, cell) || MouseCaptured) return;
  if (!left && MouseButtonDown) {
    MouseButtonDown = RowMoving = ColMoving = false;
    HideMCell(miMoveTarget);
    Sizing = false;
  }
  const int col = cell.x, row = cell.y;
  if (Sizing) {
    const bool columns = SizingArray != &RowHeights;
    // The size is worked out from the press, not from the last move, so steps do not add up. Start
    // size 80 and a press at 200 give 110 at 230, and 0 at 100, where the sum would be -20.
    const int size = std::max(0, SizingStartSize + (columns ? x - PressX : y - PressY));
    if (columns)
      ChangeColsWidth(size, SizingIndex, SizingIndex);
    else
      ChangeRowsHeight(size, SizingIndex, SizingIndex);
    PaintFixedFrom(SizingIndex, !columns);
    return;
  }
  // Where sorting is allowed, a move over the column heads stops here and changes neither cursor,
  // marks nor selection.
  if (AllowVSort && row < FixedRows && col >= FixedCols) return;
  if (!MouseButtonDown) CheckCursorTypeC(col, row);
  if (ColMoving) {
    if (col >= FixedCols) ShowMCell(miMoveTarget, vPoint<int>(col, 0));
    return;
  }
  if (RowMoving) {
    if (row >= FixedRows) ShowMCell(miMoveTarget, vPoint<int>(0, row));
    return;
  }
  if (left && MouseButtonDown && !(ctrl && LineSelect)) {
    const bool fixedCell = col < FixedCols || row < FixedRows;
    // True when the pointer has gone back over the fixed cells while columns or rows are scrolled
    // out behind them. With FixedCols 1 and LeftCol 5, column 0 scrolls left; with LeftCol 1
    // nothing is hidden there and the selection is extended instead.
    const bool back = (PressInFixedRows && col < LeftCol) || (PressInFixedCols && row < TopRow) ||
                      (!PressInFixedRows && !PressInFixedCols && fixedCell &&
                       ((col < LeftCol && FixedCols < LeftCol) || (row < TopRow && FixedRows < TopRow)));
    if (back) {
      MouseLeave(hostX, hostY, shift);
      PaintCells(false, false, false);
      // The pause paces the scrolling; MouseLeave has just chosen the delay for the direction.
      Sleeper(uint32_t(std::max(0, AutoScrollDelay)));
    } else if (!ctrl && RememberInvalidateObjects()) {
      if (InplaceConfigurator && InplaceConfigurator->IsLocalSelections()) InplaceConfigurator->RemoveLocalSelections();
      MoveSelectionEnd(cell);
      CheckInvalidating(false, false);
    }
  }
  InformCell(ceMouseMoveCell, col, row, x, y);
}

// Scrolls the sheet while a selection is dragged past its edges, by handing KeyDown a set of
// directions. It returns false when no button is held or an object has captured the mouse.
bool vCellEngine::MouseLeave(int32_t x, int32_t y, vShiftState& shift) {
  const int32_t hostX = x, hostY = y;
  InputFrame frame(*this, x, y, shift);
  if (!MouseButtonDown || MouseCaptured) {
    ProcessOwnMouseMove(x, y, true, shift, vPoint<int>(0, 0));
    return false;
  }
  if (Sizing) {
    vShiftState held = shift;
    // MouseMove would take a missing left button for a release, so it is set to keep the resize
    // going outside the sheet.
    held.Include(vssLeftButton);
    MouseMove(hostX, hostY, held);
  } else if (AllowMoveSelectionWithMouseDown) {
    const int fixedW = CalcColWidths(0, FixedCols - 1, false);
    const int fixedH = CalcRowHeights(0, FixedRows - 1, false);
    vDirectionSet dir;
    const bool toLeft = x < fixedW, toRight = !toLeft && x > VisualWidth;
    const bool toUp = y < fixedH, toDown = !toUp && y > VisualHeight;
    if (toLeft) dir.Include(vbLeft);
    if (toRight) dir.Include(vbRight);
    if (toUp) dir.Include(vbUp);
    if (toDown) dir.Include(vbDown);
    if (toLeft && toUp) dir.Include(vbUpLeft);
    if (toRight && toUp) dir.Include(vbUpRight);
    if (toLeft && toDown) dir.Include(vbDownLeft);
    if (toRight && toDown) dir.Include(vbDownRight);
    // A press in the fixed columns selects rows, so the pointer resting over those columns must
    // not scroll to the left.
    if (PressInFixedCols) dir.Exclude(vbLeft);
    if (PressInFixedRows) dir.Exclude(vbUp);
    vShiftState keys = shift;
    // An existing selection is extended as if Shift were held; without one the key only moves the
    // position.
    if (Selections.count > 0 && !(Selections.data[Selections.count - 1] == vRect<int>()))
      keys.Include(vssShift);
    else
      keys.Exclude(vssShift);
    uint16_t key = 0;
    KeyDown(key, keys, &dir);
    // On a diagonal the horizontal delay wins.
    if (dir.Contains(vbLeft) || dir.Contains(vbRight))
      AutoScrollDelay = AutoScrollDelayHorz;
    else if (dir.Contains(vbUp) || dir.Contains(vbDown))
      AutoScrollDelay = AutoScrollDelayVert;
  }
  return true;
}

void vCellEngine::MouseDblClick(int32_t x, int32_t y, vShiftState& shift) {
  InputFrame frame(*this, x, y, shift);
  const vPoint<int> cell = DetectCellAtMouse(x, y);
  if (Detect.HitRect.right == 0) return;
  const int col = cell.x, row = cell.y;
  OwnObjectIndex = OwnerOfCell(col, row);
  OwnObjectRect = Detect.HitRect;
  OwnObjectCol = col;
  OwnObjectRow = row;
  // An object that refuses double clicks gets a second press instead, so two quick clicks count as
  // two. The offsets are added back because MouseDown takes them off again.
  if (const vCellObject* o = ObjectAt(OwnObjectIndex); o && !o->allowDblClick) {
    MouseDown(x + XOffset, y + YOffset, shift);
    return;
  }
  if (col >= FixedCols && row >= FixedRows && AllowEdit) {
    if (InplaceEdit && EditCol == col && EditRow == row)
      InplaceEdit->MouseDblClick(x, y, shift);
    else
      TryCreateEdit(x + XOffset, y + YOffset, col, row, &shift, false, false);
  }
  RaiseClickEvent(col, row, x, y, true);
}

// Tells whether the pointer is on a line that can be dragged, and which column or row it resizes.
// index may be null when just the answer matters, as for the cursor.
bool vCellEngine::IsMouseOnColRowResizeLine(int col, int row, bool column, int32_t* index) {
  CELLDETECT& d = Detect;
  if (column) {
    if (!AllowColSizing) return false;
    // The kind is stored before the row check, so the row test finds it fresh even when the column
    // test fails.
    d.HitBorder = DetectRectBorder(d.HitX, d.HitY, d.HitRect, d.ResizeTolerance);
    if (row >= FixedRows) return false;
  } else if (!AllowRowSizing || col >= FixedCols) {
    return false;
  }
  // The row test reads the kind the hit test (or the column test) classified.
  const uint8_t b = d.HitBorder;
  // Corners count for both directions, and callers that ask for columns first therefore resize the
  // column there.
  const bool before = column ? Edge(b, {vbLeft, vbUpLeft, vbDownLeft}) : Edge(b, {vbUp, vbUpLeft, vbUpRight});
  const bool after = column ? Edge(b, {vbRight, vbUpRight, vbDownRight}) : Edge(b, {vbDown, vbDownLeft, vbDownRight});
  const int at = column ? col : row;
  if (before && at > 0) {
    // The edge before a cell resizes the nearest shown line before it.
    const int fixed = column ? FixedCols : FixedRows;
    // With column 4 hidden and 3 shown, the left edge of column 5 resizes column 3. The search
    // stops at the last fixed line, even if that one is hidden.
    int i = at - 1;
    while (i > 0 && i >= fixed && (column ? IsColHidden(i) : IsRowHidden(i))) --i;
    if (index) *index = i;
    return true;
  }
  if (!after) return false;
  if (index) *index = at;
  return true;
}

// The editor's cell is checked last, so its cursor replaces a resize or move cursor.
void vCellEngine::CheckCursorTypeC(int col, int row) {
  if (IsMouseOnColRowResizeLine(col, row, true, nullptr))
    CursorType = kCursorColResize;
  else if (IsMouseOnColRowResizeLine(col, row, false, nullptr))
    CursorType = kCursorRowResize;
  else
    CursorType = ColMoving || RowMoving ? kCursorMoving : kCursorNormal;
  if (InplaceEdit && EditCol == col && EditRow == row)
    CursorType = InplaceConfigurator ? InplaceConfigurator->GetCursorType(this, col, row) : uint8_t(kCursorText);
}

// Keeps the pressed and hover bits of cell objects in step with the pointer. True means an object
// has used the move and the sheet should do nothing more with it.
bool vCellEngine::ProcessOwnMouseMove(int x, int y, bool leaving, vShiftState& /*shift*/, const vPoint<int>& cell) {
  if (Detect.HitRect.right == 0) leaving = true;
  const auto setBits = [](vCellObject* o, bool pressed, bool hover) {
    o->StateFlags = uint8_t((o->StateFlags & ~(vCellObject::kPressed | vCellObject::kHover)) |
                            (pressed ? vCellObject::kPressed : 0) | (hover ? vCellObject::kHover : 0));
  };
  vCellObject* current = ObjectAt(OwnObjectIndex);
  // While the button is held the pressed object stays the current one: it looks pressed with the
  // pointer inside and released outside, and is redrawn just when that changes.
  if (current && MouseButtonDown) {
    if (!current->mouseActive) return false;
    const bool inside = !leaving && current->Covers(cell.x, cell.y);
    const bool pressed = current->StateFlags & vCellObject::kPressed;
    const bool hover = current->StateFlags & vCellObject::kHover;
    if (pressed == inside && hover == inside) return true;
    setBits(current, inside, inside);
    if (!InplaceEdit) DrawLastOwn(x, y, false);
    return true;
  }
  const int found = leaving ? -1 : OwnerOfCell(cell.x, cell.y);
  if (current && current->mouseActive) {
    // The pointer has moved off the old object, so its bits are reset and it is redrawn before the
    // new one takes its place.
    if (found != OwnObjectIndex) {
      setBits(current, MouseButtonDown, MouseButtonDown);
      if (!InplaceEdit) DrawLastOwn(x, y, true);
    }
    if (leaving) {
      OwnObjectIndex = -1;
      return true;
    }
  }
  OwnObjectIndex = found;
  OwnObjectRect = Detect.HitRect;
  OwnObjectCol = cell.x;
  OwnObjectRow = cell.y;
  vCellObject* o = ObjectAt(found);
  if (!o || !o->mouseActive) return false;
  if (bool(o->StateFlags & vCellObject::kPressed) == MouseButtonDown && (o->StateFlags & vCellObject::kHover))
    return true;
  setBits(o, MouseButtonDown, true);
  if (!InplaceEdit) DrawLastOwn(x, y, true);
  return true;
}
