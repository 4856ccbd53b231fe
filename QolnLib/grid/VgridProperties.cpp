// The published properties: each reads and writes the book's current sheet;
// without one a read gives 0 or false and a write is dropped. To repaint is
// to invalidate the control.
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdPublish.h"

namespace {

// Stores value; true when it differed.
template <class T>
bool Changed(T& field, T value) {
  // An equal value is not stored and gives false, which lets a setter return before it corrects or
  // repaints anything. Both arguments deduce T, so their types must agree; hence the casts at some
  // calls.
  if (field == value) return false;
  field = value;
  return true;
}

// The default row height and column width have no field of their own: both are read from the
// clearing value of the sheet's size array, and an array without one counts as 0.
int16_t ClearingValueOf(const ObjArray<int16_t>& sizes) {
  const int16_t* value = sizes.GetClearingValue();
  return value ? *value : 0;
}

}  // namespace

VCL_DEFINE_CLASS(TVGrid)

void TVGrid::RegisterProperties(TPropertyRegistrar<TVGrid>& r) {
  using E = TVGrid;
  struct Flag {
    const char* name;
    bool (E::*get)() const;
    void (E::*set)(bool);
    bool stored;
  };
  // The last column is the stored default. A property equal to it is left out when the form is
  // saved, so AllowEdit is written only as false and LineSelect only as true. It has to agree with
  // what a new sheet starts with, or an omitted property would load as something else.
  const Flag flags[] = {
      {"LeftNumerate", &E::GetLeftNumerate, &E::SetLeftNumerate, false},
      {"TopNumerate", &E::GetTopNumerate, &E::SetTopNumerate, false},
      {"NeedHGrid", &E::GetNeedHGrid, &E::SetNeedHGrid, true},
      {"NeedVGrid", &E::GetNeedVGrid, &E::SetNeedVGrid, true},
      {"LineSelect", &E::GetLineSelect, &E::SetLineSelect, false},
      {"AutoResizeLastColumn", &E::GetAutoResizeLastColumn, &E::SetAutoResizeLastColumn, false},
      {"AllowSelect", &E::GetAllowSelect, &E::SetAllowSelect, true},
      {"AllowMultiSelect", &E::GetAllowMultiSelect, &E::SetAllowMultiSelect, true},
      {"AllowVertMoving", &E::GetAllowVertMoving, &E::SetAllowVertMoving, false},
      {"AllowHorzMoving", &E::GetAllowHorzMoving, &E::SetAllowHorzMoving, false},
      {"AllowFixedLProect", &E::GetAllowFixedLProect, &E::SetAllowFixedLProect, true},
      {"AllowFixedTProect", &E::GetAllowFixedTProect, &E::SetAllowFixedTProect, true},
      {"AllowFixedCLProect", &E::GetAllowFixedCLProect, &E::SetAllowFixedCLProect, true},
      {"AllowFixedCTProect", &E::GetAllowFixedCTProect, &E::SetAllowFixedCTProect, true},
      {"AllowFixedSelect", &E::GetAllowFixedSelect, &E::SetAllowFixedSelect, true},
      {"AllowEdit", &E::GetAllowEdit, &E::SetAllowEdit, true},
      {"AllowMoveSelectionWithMouseDown", &E::GetAllowMoveSelectionWithMouseDown,
       &E::SetAllowMoveSelectionWithMouseDown, true},
      {"AllowF2Edit", &E::GetAllowF2Edit, &E::SetAllowF2Edit, true},
      {"AllowKeybClipboard", &E::GetAllowKeybClipboard, &E::SetAllowKeybClipboard, true},
      {"AllowColSizing", &E::GetAllowColSizing, &E::SetAllowColSizing, true},
      {"AllowRowSizing", &E::GetAllowRowSizing, &E::SetAllowRowSizing, true},
      {"NotifyClpPasteCell", &E::GetNotifyClpPasteCell, &E::SetNotifyClpPasteCell, true},
      {"AllowVSort", &E::GetAllowVSort, &E::SetAllowVSort, false},
      {"AllowParser", &E::GetAllowParser, &E::SetAllowParser, true},
  };
  for (const Flag& f : flags) r.Boolean(f.name, f.get, f.set).SetDefault(f.stored);
  struct Number {
    const char* name;
    int (E::*get)() const;
    void (E::*set)(int);
    int stored;
  };
  // The same rule holds for these defaults: a grid of 10 columns writes no ColCount, one of 12
  // does. The -1 of YPosOfMarkedLine lies above a TopRow of 0 or more, so SetYPosOfMarkedLine
  // draws nothing for it.
  const Number numbers[] = {
      {"XPos", &E::GetXPos, &E::SetXPos, 1},
      {"YPos", &E::GetYPos, &E::SetYPos, 1},
      {"YPosOfMarkedLine", &E::GetYPosOfMarkedLine, &E::SetYPosOfMarkedLine, -1},
      {"ColCount", &E::GetColCount, &E::SetColCount, 10},
      {"RowCount", &E::GetRowCount, &E::SetRowCount, 10},
      {"DefaultCellH", &E::GetDefaultCellH, &E::SetDefaultCellH, 16},
      {"DefaultCellW", &E::GetDefaultCellW, &E::SetDefaultCellW, 20},
      {"LeftCol", &E::GetLeftCol, &E::SetLeftCol, 0},
      {"TopRow", &E::GetTopRow, &E::SetTopRow, 0},
      {"FixedCols", &E::GetFixedCols, &E::SetFixedCols, 0},
      {"FixedRows", &E::GetFixedRows, &E::SetFixedRows, 0},
  };
  for (const Number& n : numbers) r.Integer(n.name, n.get, n.set).SetDefault(n.stored);
  r.Object("FontOfFixNormal", &E::FontOfFixNormal, &E::SetFontOfFixNormal);
  r.Object("FontOfFixBold", &E::FontOfFixBold, &E::SetFontOfFixBold);
  r.Object("FontOfFixInvBold", &E::FontOfFixInvBold, &E::SetFontOfFixInvBold);
  r.Object("FontOfDefault", &E::FontOfDefault, &E::SetFontOfDefault);
  r.Object("FontOfSelected", &E::FontOfSelected, &E::SetFontOfSelected);
  r.Object("FontOfSelectedFocused", &E::FontOfSelectedFocused, &E::SetFontOfSelectedFocused);
  r.Object("PopupedMenu", &E::PopupedMenu, &E::SetPopupedMenu);
  // Both bar setters do more than keep the pointer: a bar that is set has its position and range
  // reset and its OnScroll taken over, so what it held before is lost.
  r.Object("ScrollBarHorz", &E::ScrollBarHorz, &E::SetScrollBarHorz);
  r.Object("ScrollBarVert", &E::ScrollBarVert, &E::SetScrollBarVert);
  // The colours have no stored default: they are always written.
  r.Integer("ColorOfSelection", &E::GetColorOfSelection, &E::SetColorOfSelection);
  r.Integer("ColorOfFocus", &E::GetColorOfFocus, &E::SetColorOfFocus);
  r.Integer("ColorOfOutBk", &E::GetColorOfOutBk, &E::SetColorOfOutBk);
  r.Integer("ColorOfBk", &E::GetColorOfBk, &E::SetColorOfBk);
  r.Integer("ColorOfVGrid", &E::GetColorOfVGrid, &E::SetColorOfVGrid);
  r.Integer("ColorOfHGrid", &E::GetColorOfHGrid, &E::SetColorOfHGrid);
  r.Object("SheetLister", &E::SheetLister, &E::SetSheetLister);
  PublishHostControlProperties(r);
  for (const char* event :
       {"OnClickCell", "OnDblClickCell", "OnMouseUpCell", "OnMouseDownCell", "OnMouseMoveCell", "OnKeyUpCell", "OnKeyDownCell", "OnSizingBegin",
        "OnSizingEnd", "OnMovingBegin", "OnMovingEnd", "OnApplyEditText", "OnApplyClpText", "OnChange",
        "OnPageChange", "OnMiscItemChanged", "OnPageChanging", "OnAllowChangeCell", "OnMouseWheelCell"})
    r.Event(event);
}

// ---- switches ----

#define VGRID_PLAIN_FLAG(Name)                                             \
  bool TVGrid::Get##Name() const { return Sheet() && Sheet()->Name; }      \
  void TVGrid::Set##Name(bool v) {                                         \
    if (vCellEngine* s = Sheet()) s->Name = v;                             \
  }
// Name is pasted into the accessor names and is also the sheet's field name, so both must be spelt
// alike. A plain switch is stored with neither a comparison nor a repaint.
VGRID_PLAIN_FLAG(LineSelect)
VGRID_PLAIN_FLAG(AllowSelect)
VGRID_PLAIN_FLAG(AllowMultiSelect)
VGRID_PLAIN_FLAG(AllowFixedSelect)
VGRID_PLAIN_FLAG(AllowEdit)
VGRID_PLAIN_FLAG(AllowMoveSelectionWithMouseDown)
VGRID_PLAIN_FLAG(AllowF2Edit)
VGRID_PLAIN_FLAG(AllowKeybClipboard)
VGRID_PLAIN_FLAG(AllowColSizing)
VGRID_PLAIN_FLAG(AllowRowSizing)
VGRID_PLAIN_FLAG(NotifyClpPasteCell)
VGRID_PLAIN_FLAG(AllowVSort)
#undef VGRID_PLAIN_FLAG

// A switch the picture shows: repainted when it changes.
#define VGRID_SHOWN_FLAG(Name)                                             \
  bool TVGrid::Get##Name() const { return Sheet() && Sheet()->Name; }      \
  void TVGrid::Set##Name(bool v) {                                         \
    vCellEngine* s = Sheet();                                              \
    if (s && Changed(s->Name, v)) Invalidate();                            \
  }
VGRID_SHOWN_FLAG(NeedHGrid)
VGRID_SHOWN_FLAG(NeedVGrid)
VGRID_SHOWN_FLAG(AllowFixedLProect)
VGRID_SHOWN_FLAG(AllowFixedTProect)
VGRID_SHOWN_FLAG(AllowFixedCLProect)
VGRID_SHOWN_FLAG(AllowFixedCTProect)
#undef VGRID_SHOWN_FLAG

// The switch places or removes the numbering object along the sheet's edge.
#define VGRID_NUMERATE(Name)                                               \
  bool TVGrid::Get##Name() const { return Sheet() && Sheet()->Name; }      \
  void TVGrid::Set##Name(bool v) {                                         \
    vCellEngine* s = Sheet();                                              \
    if (!s || s->Name == v) return;                                        \
    s->Set##Name(v, 0);                                                    \
    Invalidate();                                                          \
  }
VGRID_NUMERATE(LeftNumerate)
VGRID_NUMERATE(TopNumerate)
#undef VGRID_NUMERATE

bool TVGrid::GetAutoResizeLastColumn() const { return Sheet() && Sheet()->AutoResizeLastColumn; }
void TVGrid::SetAutoResizeLastColumn(bool v) {
  vCellEngine* s = Sheet();
  if (!s || !Changed(s->AutoResizeLastColumn, v)) return;
  // The flag is already stored when the column is resized. Switching it off brings back no earlier
  // width; it only repaints.
  if (v) s->ResizeLastColumn();
  Invalidate();
}

bool TVGrid::GetAllowVertMoving() const { return Sheet() && Sheet()->AllowVertMoving; }
void TVGrid::SetAllowVertMoving(bool v) {
  vCellEngine* s = Sheet();
  if (!s || !Changed(s->AllowVertMoving, v)) return;
  s->InitVertMovingSystem(v);
  Invalidate();
}

bool TVGrid::GetAllowHorzMoving() const { return Sheet() && Sheet()->AllowHorzMoving; }
void TVGrid::SetAllowHorzMoving(bool v) {
  vCellEngine* s = Sheet();
  if (!s) return;
  // Unlike the vertical switch, this one makes no comparison: InitHorzMovingSystem runs on each
  // write, even of the present value, and no repaint is asked for here.
  s->AllowHorzMoving = v;
  s->InitHorzMovingSystem(v);
}

// This switch has no flag behind it: it reads true while the sheet has a Parser, and a write
// creates or deletes that object. Nothing is compared first, so writing true twice calls
// CreateParser twice.
bool TVGrid::GetAllowParser() const { return Sheet() && Sheet()->Parser; }
void TVGrid::SetAllowParser(bool v) {
  vCellEngine* s = Sheet();
  if (!s) return;
  if (v)
    s->CreateParser();
  else
    s->DeleteParser();
}

// ---- the cursor and the marked row ----

int TVGrid::GetXPos() const { return Sheet() ? Sheet()->XPos : 0; }
void TVGrid::SetXPos(int v) {
  vCellEngine* s = Sheet();
  // Writing the present column returns at once, so it does not scroll a cursor that is out of view
  // back into it.
  if (!s || !Changed(s->XPos, int32_t(v))) return;
  // The raw value goes in first and is corrected in place. The next call therefore reads XPos back
  // from the sheet instead of using v, which may lie outside the grid.
  s->CorrectCurrentPos();
  s->MakeCellVisible(vPoint<int>(s->XPos, s->YPos));
  Invalidate();
}

int TVGrid::GetYPos() const { return Sheet() ? Sheet()->YPos : 0; }
void TVGrid::SetYPos(int v) {
  vCellEngine* s = Sheet();
  if (!s || !Changed(s->YPos, int32_t(v))) return;
  s->CorrectCurrentPos();
  s->MakeCellVisible(vPoint<int>(s->XPos, s->YPos));
  Invalidate();
}

int TVGrid::GetYPosOfMarkedLine() const { return Sheet() ? Sheet()->YPosOfMarkedLine : 0; }
// Only the old and the new row are drawn, directly and under the write lock, instead of
// invalidating the whole control.
void TVGrid::SetYPosOfMarkedLine(int v) {
  vCellEngine* s = Sheet();
  if (!s || s->YPosOfMarkedLine == v) return;
  UnderWriteLock([&] {
    const int old = s->YPosOfMarkedLine;
    // The new value must be in place before drawing: moving the mark from 4 to 7 redraws row 4, by
    // then unmarked, and after it row 7 with the mark.
    s->YPosOfMarkedLine = v;
    for (int row : {old, v}) {
      // Rows scrolled off above the first visible one need no drawing.
      if (row < s->TopRow || s->IsRowHidden(row)) continue;
      if (s->MarkLineInFixed) s->DrawRectOfCells(0, row, s->FixedCols, 1, false);
      // The width is counted from the visible range: with LastVisibleCol 9 and ScrollStartCol 3 it
      // is 9 - 3 + 2 = 8 columns, one more than the seven from 3 to 9.
      if (s->MarkLineInCells)
        s->DrawRectOfCells(s->LeftCol, row, s->Detect.LastVisibleCol - s->Detect.ScrollStartCol + 2, 1, false);
    }
  });
}

// ---- size and layout ----

int TVGrid::GetColCount() const { return Sheet() ? Sheet()->ColCount : 0; }
void TVGrid::SetColCount(int v) {
  vCellEngine* s = Sheet();
  if (!s || s->ColCount == v) return;
  s->SetGridSize(v, s->RowCount);
  Invalidate();
}

int TVGrid::GetRowCount() const { return Sheet() ? Sheet()->RowCount : 0; }
void TVGrid::SetRowCount(int v) {
  vCellEngine* s = Sheet();
  if (!s || s->RowCount == v) return;
  s->SetGridSize(s->ColCount, v);
  Invalidate();
}

int TVGrid::GetDefaultCellH() const { return Sheet() ? ClearingValueOf(Sheet()->RowHeights) : 0; }
void TVGrid::SetDefaultCellH(int v) {
  vCellEngine* s = Sheet();
  if (!s) return;
  // There is no comparison with the present default: single rows can have other heights, and 0
  // with RowCount spans them all, so writing the same default again still reaches the sheet.
  s->SetDefaultCellH(int16_t(v), 0, s->RowCount);
  Invalidate();
}

int TVGrid::GetDefaultCellW() const { return Sheet() ? ClearingValueOf(Sheet()->ColWidths) : 0; }
void TVGrid::SetDefaultCellW(int v) {
  vCellEngine* s = Sheet();
  if (!s) return;
  s->SetDefaultCellW(int16_t(v), 0, s->ColCount);
  Invalidate();
}

namespace {

// A first cell or fixed count written within [low, high] (both ends
// accepted); the sheet corrects the first cell either way.
void SetFirstCellField(TVGrid& grid, vCellEngine* s, int32_t vCellEngine::*field, int v, int low, int high) {
  if (!s) return;
  // The old value is kept because the check below may move the field as well, so even a refused
  // write can end in a repaint.
  const int32_t before = s->*field;
  // A value out of range is ignored, not clamped. With FixedCols 2 and ColCount 10, a LeftCol of 2
  // to 10 is taken, while 1 or 11 leaves the field as it was.
  if (low <= v && v <= high) s->*field = v;
  s->CheckFirstCell(true);
  // Only the outcome counts: a value that was stored and then corrected back to the old one causes
  // no repaint.
  if (s->*field != before) grid.Invalidate();
}

}  // namespace

int TVGrid::GetLeftCol() const { return Sheet() ? Sheet()->LeftCol : 0; }
void TVGrid::SetLeftCol(int v) {
  vCellEngine* s = Sheet();
  // The null test has to come before the call, because the bounds are read from s while the
  // arguments are built. FixedCols as the lower end keeps the scrolled part from starting inside
  // the fixed columns.
  if (s) SetFirstCellField(*this, s, &vCellEngine::LeftCol, v, s->FixedCols, s->ColCount);
}

int TVGrid::GetTopRow() const { return Sheet() ? Sheet()->TopRow : 0; }
void TVGrid::SetTopRow(int v) {
  vCellEngine* s = Sheet();
  if (s) SetFirstCellField(*this, s, &vCellEngine::TopRow, v, s->FixedRows, s->RowCount);
}

int TVGrid::GetFixedCols() const { return Sheet() ? Sheet()->FixedCols : 0; }
void TVGrid::SetFixedCols(int v) {
  vCellEngine* s = Sheet();
  // Raising FixedCols past LeftCol breaks the lower bound that SetLeftCol keeps, which is why the
  // helper has the first cell checked after the store.
  if (s) SetFirstCellField(*this, s, &vCellEngine::FixedCols, v, 0, s->ColCount);
}

int TVGrid::GetFixedRows() const { return Sheet() ? Sheet()->FixedRows : 0; }
void TVGrid::SetFixedRows(int v) {
  vCellEngine* s = Sheet();
  if (s) SetFirstCellField(*this, s, &vCellEngine::FixedRows, v, 0, s->RowCount);
}

// ---- colours ----

#define VGRID_COLOUR(Name)                                                 \
  TColor TVGrid::Get##Name() const { return Sheet() ? Sheet()->Get##Name() : 0; } \
  void TVGrid::Set##Name(TColor c) {                                       \
    vCellEngine* s = Sheet();                                              \
    if (!s || s->Get##Name() == c) return;                                 \
    s->Set##Name(c);                                                       \
    Invalidate();                                                          \
  }
// Colours go through the sheet's own accessors, and the comparison uses what its getter returns.
// The 0 read without a sheet is black as a TColor.
VGRID_COLOUR(ColorOfSelection)
VGRID_COLOUR(ColorOfFocus)
VGRID_COLOUR(ColorOfOutBk)
VGRID_COLOUR(ColorOfBk)
VGRID_COLOUR(ColorOfVGrid)
VGRID_COLOUR(ColorOfHGrid)
#undef VGRID_COLOUR
