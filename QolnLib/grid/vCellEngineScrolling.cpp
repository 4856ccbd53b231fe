// Scrolling the first visible cell, the scroll bars' 0 .. 1000000 scale,
// storage positions, the last column filling the width and the cursor kept
// on a shown cell.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"
#include "platform/win32/SystemMetrics.h"

using namespace vGridDetail;

namespace {

constexpr int kScrollRange = 1000000;

vDirectionSet OneDirection(vBorderSet d) {
  vDirectionSet s;
  s.Include(d);
  return s;
}

}  // namespace

// A single step works on LeftCol and TopRow directly. A page step first runs PaintCells, because
// it starts from the extents in Detect, and then reports whether either first position changed.
bool vCellEngine::ScrollWindow(const vDirectionSet& dir, bool byPage) {
  const int oldLeft = LeftCol, oldTop = TopRow;
  if (!byPage) return FindNextVisCellByDir(dir, LeftCol, TopRow);
  PaintCells(false, true, false);
  vRect<int> r(Detect.ScrollStartCol, Detect.ScrollStartRow, Detect.LastVisibleCol, Detect.LastVisibleRow);
  int cols = 0, rows = 0;
  CalcActualVisibleCAndR(r, cols, rows);
  if (dir.Contains(vbHere)) CheckFirstCell(true);
  int unused = 0;
  if (dir.Contains(vbLeft)) {
    // With first column 10, five columns in view and none hidden, this gives 6, and the step left
    // then gives 5: columns 5 to 9 come into view. Going right, the search starts at the last
    // visible column instead.
    r.left += 1 - cols;
    FindNextVisCellByDir(OneDirection(vbLeft), r.left, unused);
    LeftCol = r.left;
  } else if (dir.Contains(vbRight)) {
    FindNextVisCellByDir(OneDirection(vbRight), r.right, unused);
    LeftCol = r.right;
  }
  if (dir.Contains(vbUp)) {
    r.top += 1 - rows;
    FindNextVisCellByDir(OneDirection(vbUp), unused, r.top);
    TopRow = r.top;
  } else if (dir.Contains(vbDown)) {
    FindNextVisCellByDir(OneDirection(vbDown), unused, r.bottom);
    TopRow = r.bottom;
  }
  return LeftCol != oldLeft || TopRow != oldTop;
}

// A cell already inside the visible extents changes nothing. A target before the first visible
// cell becomes the first one itself, while one past the end moves the first position on by as many
// shown cells as are needed.
void vCellEngine::MakeCellVisible(const vPoint<int>& cell) {
  const vRect<int> r(Detect.ScrollStartCol, Detect.ScrollStartRow, Detect.LastVisibleCol, Detect.LastVisibleRow);
  if (r.ContainsCell(cell.x, cell.y)) return;
  int col = cell.x, row = cell.y;
  if (!DetectNotHiddenY(row, false) && !DetectNotHiddenX(col, false)) return;
  // Steps the first position over the shown ones between the last visible
  // position and the target; one plain step when none moved it.
  auto advance = [](int& first, int lastVisible, int target, auto hidden, auto next) {
    // With last visible column 9 and target 12, the columns 9, 10 and 11 count as 3 steps; if 10
    // is hidden, 2 steps are enough.
    int n = 0;
    for (int i = lastVisible; i <= target - 1; ++i) n += hidden(i) ? 0 : 1;
    const int old = first;
    for (int k = 0; k < n; ++k) first = next(first);
    if (first == old) ++first;
  };
  if (r.right < col)
    advance(
        LeftCol, r.right, col, [&](int c) { return IsColHidden(c); },
        [&](int c) { return FindNextVisibleCol(c, false); });
  else if (col < r.left)
    LeftCol = col;
  if (r.bottom < row)
    advance(
        TopRow, r.bottom, row, [&](int w) { return IsRowHidden(w); },
        [&](int w) { return FindNextVisibleRow(w, false); });
  else if (row < r.top)
    TopRow = row;
}

// Both ends count and the corners may come in either order: columns 1 to 4 with 3 hidden give 3.
void vCellEngine::CalcActualVisibleCAndR(const vRect<int>& range, int& cols, int& rows) {
  vRect<int> n;
  range.GetNormalized(n);
  cols = rows = 0;
  for (int c = n.left; c <= n.right; ++c) cols += IsColHidden(c) ? 0 : 1;
  for (int r = n.top; r <= n.bottom; ++r) rows += IsRowHidden(r) ? 0 : 1;
}

// The last row or column stands at the end of the scale. With 102 rows, one of them fixed, the
// span is 100, and TopRow 26 gives 25 / 100 of the range, 250000. The product is taken in double
// because it would overflow an int from a first position of about 2148.
int vCellEngine::CalcSBPosition(bool vertical) {
  const int first = vertical ? TopRow - FixedRows : LeftCol - FixedCols;
  const int span = vertical ? RowCount - 1 - FixedRows : ColCount - 1 - FixedCols;
  if (span <= 0) return 0;
  return int(double(first) * kScrollRange / span);
}

// The reverse of CalcSBPosition, with the fraction cut off: for the same 102 rows, 255000 gives
// 25.5 + 1 and so row 26. With nothing to scroll, the first cell after the fixed ones is returned.
int vCellEngine::CalcFirstCellBySBPosition(int pos, bool vertical) {
  const int fixed = vertical ? FixedRows : FixedCols;
  const int span = vertical ? RowCount - 1 - FixedRows : ColCount - 1 - FixedCols;
  if (span <= 0) return fixed;
  return int(double(pos) * span * 0.000001 + fixed);
}

// A thumb movement that still falls on the same cell returns early, without a repaint.
void vCellEngine::SetFirstCellBySBPosition(int pos, bool vertical) {
  const int first = CalcFirstCellBySBPosition(pos, vertical);
  int& field = vertical ? TopRow : LeftCol;
  if (first == field) return;
  field = first;
  CheckFirstCell(true);
  Invalidate();
}

// The visible count here is last minus first, one less than the cells in view, hence the + 1 in
// the test for everything fitting, which returns the full length. With length 1000000, 100
// scrolling rows and 20 in view, the page is 1000000 * 19 / 100 = 190000. Half the system thumb
// size is the lower limit.
int vCellEngine::CalcSBPageSize(bool vertical, int max, int min) {
  const int64_t length = int64_t(max) - min;
  const int count = vertical ? RowCount : ColCount;
  const int fixed = vertical ? FixedRows : FixedCols;
  const int visible = vertical ? Detect.LastVisibleRow - Detect.ScrollStartRow : Detect.LastVisibleCol - Detect.ScrollStartCol;
  const int scrolling = count - fixed;
  if (scrolling <= 0 || scrolling == visible + 1) return int(std::clamp<int64_t>(length, INT_MIN, INT_MAX));
  // Many zero-height rows can show thousands at once: the product needs 64 bits.
  int64_t page = length * visible / scrolling;
  page = std::max<int64_t>(page, GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB) / 2);
  return int(std::clamp<int64_t>(page, INT_MIN, INT_MAX));
}

namespace {

// The storage position of a display position of one direction, read
// through its hidden flags' table, which stands for the whole direction.
int StoragePosition(ObjArray<bool>& flags, int pos, bool* hidden) {
  // Without a current table the display position is the storage position. With one, a position
  // outside it gives 0 and returns before *hidden is written, so a caller that reads the flag
  // should set it beforehand.
  int stored = pos;
  if (const auto* t = CurrentTable(flags)) {
    if (pos < 0 || pos >= t->count) return 0;
    stored = int(t->data[pos]);
  }
  if (hidden) *hidden = stored >= 0 && stored < flags.count && flags.data[stored];
  return stored;
}

}  // namespace

int vCellEngine::GetDataX(int col, bool* hidden) { return StoragePosition(ColHidden, col, hidden); }

int vCellEngine::GetDataY(int row, bool* hidden) { return StoragePosition(RowHidden, row, hidden); }

// Counted from the first column after the fixed ones: storage column 4 with one fixed column gives
// 3.
int vCellEngine::GetDX() { return GetDataX(XPos, nullptr) - FixedCols; }

int vCellEngine::GetDY() { return GetDataY(YPos, nullptr) - FixedRows; }

void vCellEngine::ResizeLastColumn() {
  if (ColCount - 1 < FixedCols) return;
  const int sum = CalcColWidths(FixedCols, ColCount - 1, false);
  if (sum >= VisualWidth) return;  // never narrower
  // The spare width goes to the last shown column, as widening a hidden one would fill nothing.
  // With a sum of 180 in a width of 200, a last column of 50 becomes 70.
  int last = ColCount - 1;
  while (last >= FixedCols && IsColHidden(last)) --last;
  int16_t* width = last >= FixedCols ? Shown(ColWidths, last) : nullptr;
  if (!width) return;
  *width = ClampSize(int64_t(*width) + VisualWidth - sum);
  if (InplaceEdit && EditCol == last) InplaceEdit->SetVisualSize(*width + 1, InplaceEdit->VisualHeight);
}

// The upper limit is applied last, so it wins when the sheet has nothing but fixed cells.
void vCellEngine::CorrectCurrentPos() {
  XPos = std::min(std::max(XPos, FixedCols), ColCount - 1);
  YPos = std::min(std::max(YPos, FixedRows), RowCount - 1);
  if (IsRowHidden(YPos)) {
    // The search starts one row before the cursor, so that it goes on from the cursor's own place.
    // An answer of TopRow - 1 counts as nothing found, and the search is then made the other way.
    const int g = FindNextVisibleRow(YPos - 1, false);
    YPos = g == TopRow - 1 ? FindNextVisibleRow(YPos + 1, true) : g;
  }
  if (IsColHidden(XPos)) {
    const int g = FindNextVisibleCol(XPos - 1, false);
    XPos = g == LeftCol - 1 ? FindNextVisibleCol(XPos + 1, true) : g;
  }
}
