// Grid size, default and individual sizes, hidden flags, and rows and
// columns added and deleted.
#include <algorithm>
#include <climits>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"

using namespace vGridDetail;

// Values.rows holds the columns, each an array of its rows, so it is resized by cols and each
// entry by rows. RowCount and ColCount are left to the caller.
void vCellEngine::ResizeAllArrays(int cols, int rows) {
  Resize(RowHeights, rows);
  Resize(RowVNames, rows);
  Resize(RowHidden, rows);
  Resize(ColWidths, cols);
  Resize(ColHidden, cols);
  const int32_t oldCols = Values.rows.count;
  Resize(Values.rows, cols);
  const auto* rowOrder = CurrentTable(RowHeights);
  for (int32_t c = 0; c < Values.rows.count; ++c) {
    CellObjArray<zvar>& column = Values.rows.data[c];
    // A new column follows the rows' display order like the columns beside it.
    if (c >= oldCols && rowOrder) SetTable(column, *rowOrder);
    Resize(column, rows);
  }
}

// The counts are set before the selections are checked, as those must fit the new size. A negative
// size changes nothing.
void vCellEngine::SetGridSize(int cols, int rows) {
  if (cols < 0 || rows < 0) return;
  ResizeAllArrays(cols, rows);
  RowCount = rows;
  ColCount = cols;
  CheckSelectionsSize();
}

// Sets only the value that new entries start with; existing columns and rows keep their size.
void vCellEngine::SetDefaultCellSize(int width, int height) {
  ColWidths.SetClearingValue(ClampSize(width));
  RowHeights.SetClearingValue(ClampSize(height));
}

// The default changes for all later rows, whatever the range. The end is excluded: from 2 to 5
// sets rows 2, 3 and 4.
void vCellEngine::SetDefaultCellH(int16_t height, int from, int to) {
  height = ClampSize(height);
  RowHeights.SetClearingValue(height);
  for (int r = std::max(from, 0); r < to && r < RowHeights.count; ++r) RowHeights.data[r] = height;
}

void vCellEngine::SetDefaultCellW(int16_t width, int from, int to) {
  width = ClampSize(width);
  ColWidths.SetClearingValue(width);
  for (int c = std::max(from, 0); c < to && c < ColWidths.count; ++c) ColWidths.data[c] = width;
}

// Unlike in SetDefaultCellW the end is included. A -1 at either end means the columns of each
// selection.
void vCellEngine::ChangeColsWidth(int width, int from, int to) {
  if (from == -1 || to == -1) {
    for (int32_t i = 0; i < Selections.count; ++i) {
      vRect<int> r;
      Selections.data[i].GetNormalized(r);
      ChangeColsWidth(width, r.left, r.right);
    }
    return;
  }
  const int16_t w = ClampSize(width);
  for (int c = from; c <= to; ++c)
    if (int16_t* p = Shown(ColWidths, c)) *p = w;
}

// Here -1 means all rows below the fixed ones, not the selections as for columns.
void vCellEngine::ChangeRowsHeight(int height, int from, int to) {
  if (from == -1 || to == -1) {
    from = FixedRows;
    to = RowCount - 1;
  }
  const int16_t h = ClampSize(height);
  for (int r = from; r <= to; ++r)
    if (int16_t* p = Shown(RowHeights, r)) *p = h;
}

// A position without an entry has width 0, so callers may ask beyond the end.
int vCellEngine::ColWidth(int col) {
  const int16_t* w = Shown(ColWidths, col);
  return w ? *w : 0;
}

int vCellEngine::RowHeight(int row) {
  const int16_t* h = Shown(RowHeights, row);
  return h ? *h : 0;
}

// A position without an entry counts as shown.
bool vCellEngine::IsColHidden(int col) {
  const bool* h = Shown(ColHidden, col);
  return h && *h;
}

bool vCellEngine::IsRowHidden(int row) {
  const bool* h = Shown(RowHidden, row);
  return h && *h;
}

namespace {

// The pixels of a run of columns or rows: each shown one (or every one) its
// size, and every one of them one grid-line pixel.
template <class Size, class Hidden>
int SumSizes(int from, int to, bool includeHidden, Size size, Hidden hidden) {
  // Starts with the grid-line pixels, one for each position, hidden or not. For columns 2 to 4
  // with widths 10, 20 and 30 and column 3 hidden, the result is 3 + 10 + 30 = 43, or 63 with
  // includeHidden. If to is from - 1, the sum is 0.
  int64_t sum = int64_t(to) - from + 1;
  for (int i = from; i <= to; ++i)
    if (includeHidden || !hidden(i)) sum += size(i);
  // Summed in 64 bits and clamped, so that a long run cannot wrap to a negative size.
  return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

}  // namespace

int vCellEngine::CalcColWidths(int from, int to, bool includeHidden) {
  return SumSizes(
      from, to, includeHidden, [&](int c) { return ColWidth(c); }, [&](int c) { return IsColHidden(c); });
}

int vCellEngine::CalcRowHeights(int from, int to, bool includeHidden) {
  return SumSizes(
      from, to, includeHidden, [&](int r) { return RowHeight(r); }, [&](int r) { return IsRowHidden(r); });
}

// Positions are display positions, which Shown maps to the stored flags; both ends are included
// and may come in either order. At least one scrolling position is kept visible, by the early
// return for hiding and by the check after the loop.
void vCellEngine::ChangeHiddenLines(bool columns, bool hide, int from, int to) {
  ObjArray<bool>& flags = columns ? ColHidden : RowHidden;
  const int fixed = columns ? FixedCols : FixedRows;
  auto hidden = [&](int i) {
    const bool* p = Shown(flags, i);
    return p && *p;
  };
  if (from > to) std::swap(from, to);
  if (hide) {
    int shown = 0;
    for (int i = fixed; i < flags.count; ++i) shown += hidden(i) ? 0 : 1;
    if (shown == 1) return;  // the last shown one stays
  }
  // Either end may carry the marker; the call then repeats itself for each selection with real
  // bounds.
  if (from == kSelectionBound || to == kSelectionBound) {
    for (int32_t i = 0; i < Selections.count; ++i) {
      vRect<int> r;
      Selections.data[i].GetNormalized(r);
      ChangeHiddenLines(columns, hide, columns ? r.left : r.top, columns ? r.right : r.bottom);
    }
    return;
  }
  // Fixed columns keep their flags; fixed rows can be hidden.
  if (!columns || (from >= fixed && to >= fixed))
    for (int i = std::max(from, 0); i <= to && i < flags.count; ++i)
      if (bool* p = Shown(flags, i)) *p = hide;
  // The range may have covered everything: with one fixed column and five in all, hiding 1 to 4
  // passes the first check, and column 1 is shown again here.
  bool anyShown = false;
  for (int i = fixed; i < flags.count && !anyShown; ++i) anyShown = !hidden(i);
  if (!anyShown)
    if (bool* p = Shown(flags, fixed)) *p = false;
  // With the cursor's column hidden, the caret rectangle is reduced to no width.
  if (columns && InplaceEdit && hidden(XPos)) InplaceEdit->CaretRect.left = InplaceEdit->CaretRect.right = 0;
}

void vCellEngine::ChangeColsHidden(bool hide, int from, int to) { ChangeHiddenLines(true, hide, from, to); }

void vCellEngine::ChangeRowsHidden(bool hide, int from, int to) { ChangeHiddenLines(false, hide, from, to); }

// Starts after the fixed part, so a fixed row hidden by ChangeRowsHidden stays hidden.
void vCellEngine::UnhideAllColsRows(bool cols, bool rows) {
  if (cols)
    for (int c = FixedCols; c < ColHidden.count; ++c)
      if (bool* p = Shown(ColHidden, c)) *p = false;
  if (rows)
    for (int r = FixedRows; r < RowHidden.count; ++r)
      if (bool* p = Shown(RowHidden, r)) *p = false;
}

namespace {

// The rows a sheet has: its longest column, or its row arrays without columns.
int LongestColumn(const ObjArray<CellObjArray<zvar>>& columns, int rowsWithoutColumns) {
  // The columns may differ in length: lengths 5 and 8 give 8 rows.
  if (columns.count == 0) return rowsWithoutColumns;
  int32_t n = 0;
  for (int32_t c = 0; c < columns.count; ++c) n = std::max(n, columns.data[c].count);
  return n;
}

}  // namespace

// Inserts before the display position at, or after the last row for kAtEnd. Only scrolling columns
// receive fill; the new cells of fixed columns are empty. The row order is dealt with before any
// array changes.
void vCellEngine::AddRows(int at, int count, const zvar& fill) {
  if (at == kAtEnd) at = RowCount;
  if (at < 0 || count <= 0) return;
  ApplyITableOrder();
  if (AllowVertMoving) EnsureIdentityTable(Values.rows);
  if (AllowHorzMoving) InitHorzMovingSystem(true);
  RowHeights.InsertSpace(at, count);
  RowVNames.InsertSpace(at, count);
  RowHidden.InsertSpace(at, count);
  for (int32_t c = 0; c < Values.rows.count; ++c) {
    CellObjArray<zvar>& column = Values.rows.data[c];
    // A column shorter than at gets the new cells at its own end: with at 10 and 7 rows they start
    // at 7.
    const int32_t place = std::min(at, column.count);
    column.InsertSpace(place, count);
    // Inserted slots of a text column still hold what was moved up.
    const zvar text = c >= FixedCols ? fill : zvar();
    for (int32_t r = place; r < place + count && r < column.count; ++r) column.data[r] = text;
  }
  RowCount = LongestColumn(Values.rows, RowHeights.count);
}

namespace {

// A negative count names the rows (columns) before at; false when nothing is named.
bool DeletionRange(int& at, int& count) {
  // For at 5 and count -2 this gives at 3 and count 2, rows 3 and 4; at 1 with -2 gives at -1 and
  // is refused.
  if (count < 0) {
    at += count;
    count = -count;
  }
  return at >= 0 && count >= 1;
}

}  // namespace

void vCellEngine::DeleteRows(int at, int count) {
  if (!DeletionRange(at, count)) return;
  // Positions are display positions only once the row order is in storage.
  FoldRowOrder();
  RowHeights.Delete(at, count);
  RowVNames.Delete(at, count);
  RowHidden.Delete(at, count);
  for (int32_t c = 0; c < Values.rows.count; ++c) Values.rows.data[c].Delete(at, count);
  RowCount = LongestColumn(Values.rows, RowHeights.count);
  // Comes last, because it needs the reduced RowCount.
  CheckSelectionsSize();
}

// Only rows below the fixed ones receive fill. The column order is folded into storage first, so
// that at means the same place in each array.
void vCellEngine::AddCols(int at, int count, const zvar& fill) {
  if (at == kAtEnd) at = ColCount;
  if (at < 0 || count <= 0) return;
  FoldColumnOrder();
  ColWidths.InsertSpace(at, count);
  ColHidden.InsertSpace(at, count);
  const int32_t place = std::min(at, Values.rows.count);
  Values.rows.InsertSpace(place, count);
  const auto* rowOrder = CurrentTable(RowHeights);
  for (int32_t c = place; c < place + count && c < Values.rows.count; ++c) {
    CellObjArray<zvar>& column = Values.rows.data[c];
    // The slot still holds a copy of the column that moved up: start afresh.
    column.DeleteIndexTables();
    column.SetSize(0);
    // The row order is set before the resize, as in ResizeAllArrays, so the new column lines up
    // with its neighbours.
    if (rowOrder) SetTable(column, *rowOrder);
    Resize(column, RowCount);
    for (int r = FixedRows; r < RowCount; ++r)
      if (zvar* cell = Shown(column, r)) *cell = fill;
  }
  ColCount = Values.rows.count;
}

// Each entry of Values.rows owns a whole column of cells, so removing the entries removes their
// values too.
void vCellEngine::DeleteCols(int at, int count) {
  if (!DeletionRange(at, count)) return;
  FoldColumnOrder();
  ColWidths.Delete(at, count);
  ColHidden.Delete(at, count);
  Values.rows.Delete(at, count);
  ColCount = Values.rows.count;
  CheckSelectionsSize();
}
