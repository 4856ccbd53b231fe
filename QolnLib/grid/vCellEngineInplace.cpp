// The in-place editor's life on a sheet: opened over a cell through the
// configurator, re-opened where the cursor went, ended with its text stored
// (or dropped), and the caret remembered for the next one.
#include <climits>

#include "QolnLib/display/vEditEngine.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"

// Runs the editor through InplaceConfigurator, which chooses its type, creates it and fills it.
// CreateInplaceEdit removes the old editor first, then records the new cell in EditCol and
// EditRow, and EndEdit stores the text there, not at the cursor. EndEdit saves the caret in
// Detect.LastInplacePos while the editor still exists; the next opening without caretToEnd uses
// that position once. InplaceEdit can be null after any attempt to open, so callers test it before
// touching the editor.
void vCellEngine::TryCreateEdit(int x, int y, int col, int row, vShiftState* press, bool noText, bool caretToEnd) {
  if (InformedObject) {
    InformedObject->IntArg1 = col;
    InformedObject->IntArg2 = row;
    if (!InformedObject->SendCommandArg(ceAllowChangeCell, this)) return;
  }
  // The rectangle is not worked out here: the caller must have filled Detect.HitRect for this
  // cell, as KeyDown does with Cell2Rect.
  vRect<int> rect = Detect.HitRect;
  if (vCellObject* owner = ObjectAt(OwnerOfCell(col, row))) {
    if (!owner->allowInplaceEdit) return;
    vCellStateSet state;
    GetCellState(col, row, state, 0);
    rect = owner->GetTextRect(Detect.HitRect, state);
  }
  CreateInplaceEdit(rect, vPoint<int>(col, row), noText, caretToEnd, false, false);
  // Only a mouse press is handed on, so that the click that opens the editor also places its
  // caret; keyboard callers pass null.
  if (InplaceEdit && press) {
    InplaceEdit->Focused = true;
    if (InplaceConfigurator) InplaceEdit->DrawingSuspended = InplaceConfigurator->NoScrollOnOpen;
    InplaceEdit->MouseDown(x, y, *press);
  }
}

void vCellEngine::CreateInplaceEdit(vRect<int>& rect, vPoint<int> cell, bool noText, bool caretToEnd,
                                    bool withDetect, bool keepOld) {
  if (cell.x < 0 || cell.y < 0) return;
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  const bool hadEditor = InplaceEdit != nullptr;
  // The old editor is gone even if no new one follows, for example when the cell has no stored
  // value.
  DeleteInplaceEdit();
  if (hadEditor && !keepOld) CheckInvalidating(true, false);
  const zvar* stored = CellAt(cell.x, cell.y);
  if (!stored || !InplaceConfigurator) return;
  const zvar cellText = *stored;
  // With noText the editor starts empty, but its type above is still chosen from the cell's real
  // text.
  const zvar text = noText ? zvar() : cellText;

  vInplaceConfigurator& c = *InplaceConfigurator;
  const INPLACEEDITTYPE type = c.GetInplaceType(cell.x, cell.y, rect, cellText);
  InplaceEdit = c.CreateInplaceEdit(type, this, rect, cell, noText, caretToEnd);
  if (!InplaceEdit) return;
  // Must follow the creation and precede PrepareEdit; an option for which the editor returns null
  // is skipped.
  if (BookProps)
    for (int i = 0; i < 8; ++i)
      if (bool* option = InplaceEdit->InplaceOption(i)) *option = BookProps[i] != 0;
  c.PrepareEdit(InplaceEdit, this, cell.x, cell.y, rect, text);
  c.SetEditText(InplaceEdit, this, cell.x, cell.y, rect, text);

  EditCol = cell.x;
  EditRow = cell.y;
  CursorType = c.GetCursorType(this, EditCol, EditRow);
  ShowThruEditConfigurator(cell.x, cell.y, rect, nullptr, nullptr);
  if (withDetect) ShowThruEditConfigurator(cell.x, cell.y, rect, nullptr, &Detect);

  INPLACEPOS& last = Detect.LastInplacePos;
  if (caretToEnd) {
    // The caret after the last character, nothing selected.
    InplaceEdit->Focused = true;
    vShiftState noShift;
    vDirectionSet noMove;
    for (uint16_t key : {kVkEnd, kVkRecheckAfresh}) InplaceEdit->KeyDown(key, noShift, &noMove);
  } else if (last.Valid) {
    InplaceEdit->DrawingSuspended = c.NoScrollOnOpen;
    InplaceEdit->MoveCursorToPixPoint(last.CaretX, last.CaretY, &last.Direction);
    // Used up: a later opening must not jump to an old caret position.
    last.Valid = false;
  }
  if (DisplayDriver) DisplayDriver->ActivePen = DisplayDriver->ActiveBrush = DisplayDriver->ActiveFont = -1;
}

void vCellEngine::EndEdit(bool cancel, bool deleteEditor) {
  // The caret is measured in pixels: inside the paint bracket.
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  // Has to run before either branch deletes the editor; without an editor it marks the remembered
  // position invalid.
  RememberLastInplacePos();
  if (cancel) {
    DeleteInplaceEdit();
    CheckInvalidating(true, false);
  } else if (InplaceEdit) {
    // Without an editor there is no text: a stray end must not empty the cell.
    zvar text = InplaceEdit->GetText();
    // Only trailing spaces go: " ab  " is stored as " ab", and a text of spaces alone as an empty
    // one.
    std::string_view kept = text.View();
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    text = zvar(kept);

    bool refuse = InplaceConfigurator ? InplaceConfigurator->UpdateChanges(this, text, EditCol, EditRow) : false;
    if (InformedObject) {
      InformedObject->IntArg1 = EditCol;
      InformedObject->IntArg2 = EditRow;
      InformedObject->TextArg = text.AsAnsiString();
      // With an InformedObject its answer alone decides whether the text is stored, and it may
      // replace the text through TextArg; the configurator's result counts only without one.
      refuse = !InformedObject->SendCommandArg(ceApplyEditText, this);
      text = zvar(InformedObject->TextArg);
    }
    // A cell outside the present grid takes no text: with RowCount 5, EditRow 5 is already past
    // the end.
    if (!refuse && EditCol >= 0 && EditCol < ColCount && EditRow >= 0 && EditRow < RowCount)
      SetCellText(EditCol, EditRow, text);
    if (deleteEditor) {
      if (InplaceEdit && LastSelectionSpansWholeColumns()) {
        InplaceEdit->SelectionStart = InplaceEdit->SelectionEnd = vPoint<int>(INT_MAX, INT_MAX);
        InplaceEdit->SelectionResetPending = true;
      }
      DeleteInplaceEdit();
      if (!EditOnPress) CheckInvalidating(true, false);
    }
    if (!refuse && InformedObject) Inform(ceChange);
  }
  // The resize and move cursors are the mouse handling's to choose.
  if (!InplaceEdit)
    CursorType = ColMoving || RowMoving ? kCursorMoving : kCursorNormal;
  else
    CursorType = InplaceConfigurator ? InplaceConfigurator->GetCursorType(this, EditCol, EditRow) : uint8_t(kCursorText);
}

// Follows the cursor, not its unnamed arguments; an editor already on the cursor's cell is left
// open.
void vCellEngine::ReCreateEdit(int, int) {
  if (!InplaceEdit || EditCol != XPos || EditRow != YPos) {
    vRect<int> rect;
    Cell2Rect(XPos, YPos, rect);
    // The selection points live in the editor that CreateInplaceEdit deletes, so they are carried
    // over by hand when whole columns are selected.
    const bool keepAnchors = InplaceEdit && LastSelectionSpansWholeColumns();
    vPoint<int> start, end;
    if (keepAnchors) {
      start = InplaceEdit->SelectionStart;
      end = InplaceEdit->SelectionEnd;
    }
    // keepOld leaves out the invalidation of the whole area, which would cost a full repaint at
    // each step of the cursor.
    CreateInplaceEdit(rect, vPoint<int>(XPos, YPos), false, false, false, true);
    if (keepAnchors && InplaceEdit) {
      InplaceEdit->SelectionStart = start;
      InplaceEdit->SelectionEnd = end;
    }
  }
  if (InplaceConfigurator)
    InplaceConfigurator->PosChanged(InplaceEdit, this, XPos, YPos, RememberedXPos, RememberedYPos);
}

// Leaves Direction alone: KeyDown sets it, and the next opening reads it together with the pixel
// point.
void vCellEngine::RememberLastInplacePos() {
  INPLACEPOS& last = Detect.LastInplacePos;
  if (!InplaceEdit) {
    last.Valid = false;
    return;
  }
  last.CaretCol = InplaceEdit->XPos;
  last.CaretLine = InplaceEdit->YPos;
  InplaceEdit->GetCursorPosInPixels(last.CaretX, last.CaretY);
  last.Valid = true;
}

// The configurator removes its editor while it is still linked; afterwards the sheet falls back to
// its own default one.
void vCellEngine::UnlinkEditConfigurator() {
  if (InplaceConfigurator) {
    InplaceConfigurator->DeleteInplaceEdit(this);
    InplaceConfigurator->Unlink(this);
  }
  InplaceConfigurator = DefaultInplaceConfigurator.get();
}

void vCellEngine::InstallEditConfigurator(vInplaceConfigurator* configurator) {
  if (!configurator) configurator = DefaultInplaceConfigurator.get();
  // Installing the same one again changes nothing, so an open editor survives and no second link
  // is made.
  if (configurator == InplaceConfigurator) return;
  UnlinkEditConfigurator();
  InplaceConfigurator = configurator;
  // The sheet's own configurator dies with the sheet: it needs no link back.
  if (configurator != DefaultInplaceConfigurator.get()) configurator->Link(this);
}
