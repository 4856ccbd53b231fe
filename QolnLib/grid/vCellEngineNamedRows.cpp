// Rows as records: each row may carry a VName (a key that is not shown), and
// each column is found by its head, the value in row 0.
#include <algorithm>
#include <climits>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"
#include "QolnLib/services/Vformat.h"

using vGridDetail::Shown;

namespace {

// Values are compared as text through their views, exactly and with no copy made.
bool Same(const zvar& a, const zvar& b) { return a.View() == b.View(); }
bool Same(const AnsiString& a, const zvar& b) { return a.view() == b.View(); }

// A selection may run upwards, so its ends are ordered first: top 7 and bottom 3 still contain row
// 5.
bool RowInside(const vRect<int>& r, int row) { return std::min(r.top, r.bottom) <= row && row <= std::max(r.top, r.bottom); }

}  // namespace

// Row -1 stands for the current row. A row out of range or without a stored name gives an empty
// string, so callers cannot tell a missing name from an empty one.
AnsiString vCellEngine::GetRowVName(int row) {
  if (row == -1) row = YPos;
  if (row < 0 || row >= RowVNames.count) return AnsiString();
  const AnsiString* name = Shown(RowVNames, row);
  return name ? *name : AnsiString();
}

// The first column from the left wins when two heads are equal; -1 means no head matched.
int vCellEngine::FindColumnByHead(const zvar& head) {
  for (int c = 0; c < ColCount; ++c)
    if (Same(GetValue(c, 0), head)) return c;
  return -1;
}

zvar vCellEngine::GetItemByHead(const zvar& head, int row) {
  // An unknown head names no column: reading the first instead would hand
  // out a value of another field.
  const int c = FindColumnByHead(head);
  if (c < 0) return zvar();
  return GetValue(c, row == -1 ? YPos : row);
}

void vCellEngine::SetItemByHead(const zvar& head, const zvar& value, int row) {
  const int c = FindColumnByHead(head);
  // The current row is filled in before the range check, so a position outside the rows is dropped
  // quietly too.
  if (row == -1) row = YPos;
  if (c < 0 || row < 0 || row >= RowCount) return;
  SetCellText(c, row, value);
}

namespace {

// Moves the position to the first row that matches and stops there. A negative column leaves XPos
// as it was, which is how SetPosToVNamed keeps the column.
template <class Match>
bool PositionOn(vCellEngine& s, bool select, int column, Match match) {
  bool found = false;
  for (int r = 0; r < s.RowCount && !found; ++r) {
    if (!match(r)) continue;
    if (column >= 0) s.XPos = column;
    s.YPos = r;
    found = true;
  }
  // This runs with or without a match; when nothing matched, the selection is rebuilt on the
  // unchanged position.
  if (select) {
    s.Selections.SetSize(0);
    s.Selections.Add(vRect<int>(s.XPos, s.YPos, s.XPos, s.YPos));
    s.PointizeSelection(vbUpLeft, nullptr);
  }
  return found;
}

}  // namespace

bool vCellEngine::SetPosToItemC(const zvar& text, int column, bool select) {
  return PositionOn(*this, select, column, [&](int r) { return Same(GetValue(column, r), text); });
}

bool vCellEngine::SetPosToVNamed(const zvar& name, bool select) {
  return PositionOn(*this, select, -1, [&](int r) { return Same(GetRowVName(r), name); });
}

// Replaces the selection with the rows from fromRow to toRow, both included, whose value is in the
// list. The old selection is kept if several selections are not allowed.
void vCellEngine::SelectItemsByColumn(FOBJLIST<zvar>& values, int column, int fromRow, int toRow) {
  if (!AllowMultiSelect) return;
  Selections.SetSize(0);
  for (int r = fromRow; r <= toRow; ++r) {
    const zvar value = GetValue(column, r);
    for (int i = 0; i < values.count; ++i) {
      if (!Same(value, *values.GetItem(i))) continue;
      // A row already selected is taken out again.
      vRect<int> band = LineSelect ? vRect<int>(FixedCols, r, ColCount - 1, r) : vRect<int>(column, r, column, r);
      BreakSelection(Selections, band, true, true);
    }
  }
}

// Works like SelectItemsByColumn, but on row names. Without line mode the first column after the
// fixed ones stands for the row.
void vCellEngine::SelectItemsByVNames(FOBJLIST<zvar>& names, int fromRow, int toRow) {
  if (!AllowMultiSelect) return;
  Selections.SetSize(0);
  for (int r = fromRow; r <= toRow; ++r) {
    const AnsiString name = GetRowVName(r);
    for (int i = 0; i < names.count; ++i) {
      if (!Same(name, *names.GetItem(i))) continue;
      vRect<int> band = LineSelect ? vRect<int>(FixedCols, r, ColCount - 1, r) : vRect<int>(FixedCols, r, FixedCols, r);
      BreakSelection(Selections, band, true, true);
    }
  }
}

// Here toRow is not included, unlike in the selecting methods. A row counts as selected by its row
// range alone, whichever columns the selection covers.
void vCellEngine::GetListOfSelectedInColumn(FOBJLIST<zvar>& list, int column, int fromRow, int toRow) {
  for (int r = fromRow; r < toRow; ++r) {
    for (int i = 0; i < Selections.count; ++i) {
      if (!RowInside(Selections.data[i], r)) continue;
      list.AddCopy(GetValue(column, r));
      return;
    }
  }
}

// If either bound is -1 the whole list of names is searched. Names are appended to what the list
// already holds, once for each selection that covers the row.
void vCellEngine::GetListOfVNamesSelected(FOBJLIST<zvar>& list, int fromRow, int toRow) {
  if (fromRow == -1 || toRow == -1) {
    fromRow = 0;
    toRow = RowVNames.count;
  }
  for (int r = fromRow; r < toRow; ++r)
    for (int i = 0; i < Selections.count; ++i)
      if (RowInside(Selections.data[i], r)) list.AddCopy(zvar(GetRowVName(r)));
}

// Both bounds are included, and -1 stands for the first or last row. With names A, B, B, C,
// deleting B removes row 1 twice, then looks at C in row 1 and ends.
void vCellEngine::DeleteByVName(const zvar& name, int fromRow, int toRow) {
  if (fromRow == -1) fromRow = 0;
  if (toRow == -1) toRow = RowCount - 1;
  fromRow = std::max(fromRow, 0);
  // After a deletion the next row has moved into this place and the range
  // has shrunk by one: examine the same index again.
  for (int r = fromRow; r <= toRow && r < RowCount;) {
    if (Same(GetRowVName(r), name)) {
      DeleteRows(r, 1);
      --toRow;
    } else {
      ++r;
    }
  }
}

void vCellEngine::HideByVNames(ObjArray<zvar>& names, bool hide) {
  // The first row of each name in the order shown, so the row hidden is the
  // one found whatever display order the rows have.
  for (int i = 0; i < names.count; ++i) {
    for (int r = 0; r < RowVNames.count; ++r) {
      if (!Same(GetRowVName(r), names.data[i])) continue;
      // A row with no flag of its own is left alone, and the search for that name still ends here.
      if (bool* flag = Shown(RowHidden, r)) *flag = hide;
      break;
    }
  }
}

// Writes the pieces into neighbouring columns and drops those that run past the last one. Pieces
// a, b, c from column 2 land in 2, 4 and 5 when column 3 is hidden and skipped.
void vCellEngine::SetRowValues(int row, int startColumn, const zvar& text, bool skipHidden, char separator) {
  FOBJLIST<zvar> pieces;
  text.SplitByCharQuoted(pieces, separator, true);
  int c = startColumn;
  for (int i = 0; i < pieces.count && c != ColCount; ++i) {
    if (skipHidden) {
      while (c < ColCount && c >= 0 && IsColHidden(c)) ++c;
      if (c == ColCount) return;
    }
    // A negative start column uses up pieces without writing them: from -1 the first piece is
    // dropped and the second goes into column 0.
    if (c >= 0 && c < ColCount && row >= 0 && row < RowCount) SetCellText(c, row, *pieces.GetItem(i));
    ++c;
  }
}

void vCellEngine::CreateHeadedColumns(const zvar& description, bool reset, int fixedCols) {
  // Without a host there is no window to draw in; the columns are built all the same.
  const HWND window = AskWindowHandle();
  // This opens the drawing bracket that the last line closes, so a return added in between would
  // leave it open.
  if (DisplayDriver) DisplayDriver->BeginPaint(true, window);
  FOBJLIST<zvar> entries;
  description.SplitByChar(entries, '|');
  // Going backwards keeps the indexes still to be visited valid after a deletion.
  for (int i = entries.count - 1; i >= 0; --i)
    if (entries.GetItem(i)->IsEmpty()) entries.Delete(i);
  if (entries.count == 0) entries.AddCopy(zvar("-;10;100"));
  const int n = entries.count;
  int column = 0;
  if (reset) {
    Objects.DeleteAll();
    SetGridSize(std::max(n, 1), 1);
    for (int c = 0; c < ColHidden.count; ++c) ColHidden.data[c] = false;
    XPos = 0;
    YPos = 1;
  } else {
    // The old column count is read before AddCols raises it, so the heads go into the new columns.
    column = ColCount;
    AddCols(kAtEnd, n, zvar(""));
  }
  FixedCols = std::clamp(fixedCols, 0, ColCount);
  for (int i = 0; i < n; ++i) {
    FOBJLIST<zvar> pieces;
    entries.GetItem(i)->SplitByCharQuoted(pieces, ';', true);
    if (pieces.count != 5) continue;
    // The button's name is built from its column, so column 2 gets btnSort2.
    if (pieces.GetItem(3)->View() == "SORTBUTTON")
      CreateButtonCell(column, 0, zvar(AnsiString("btnSort") + AnsiString(std::to_string(column).c_str())), zvar(),
                       cbkVSort, pieces.GetItem(4)->AsAnsiString());
    if (column < ColCount && RowCount > 0) SetCellText(column, 0, *pieces.GetItem(0));
    const auto width = [&](int k) {
      const long double v = atoN(pieces.GetItem(k)->c_str());
      // A value that is not a number differs from itself and gives 0; others are held between 0
      // and kMaxCellSize, so -20 also gives 0.
      return v == v ? int(std::clamp<long double>(v, 0, kMaxCellSize)) : 0;
    };
    MeasureCellValue(column, 0, true, false, false, vRect<int>(width(1), 0, width(2), 10000), -2);
    ++column;
  }
  if (DisplayDriver) DisplayDriver->BeginPaint(false, 0);
}
