// The marked cells (the target of a row or column move, the sorted column's
// header): putting a mark on a cell redraws the cell it leaves and the cell
// it reaches at once.
#include "QolnLib/grid/vCellEngine.h"

namespace {

bool IsOn(const vArray<vPoint<int>>& marks, MARKINGITEM item) {
  return item >= 0 && item < marks.count && marks.data[item].x != -1;
}

}  // namespace

void vCellEngine::ShowMCell(MARKINGITEM item, const vPoint<int>& cell) {
  if (item < 0 || item >= MarkedCells.count) return;
  vPoint<int>& mark = MarkedCells.data[item];
  if (IsOn(MarkedCells, item) && mark == cell) return;
  const auto redraw = [this](const vPoint<int>& at) {
    vRect<int> r;
    Cell2Rect(at.x, at.y, r);
    RedrawCell(at.x, at.y, r);
  };
  if (IsOn(MarkedCells, item)) redraw(mark);
  mark = cell;
  redraw(cell);
}

void vCellEngine::HideMCell(MARKINGITEM item) {
  if (!IsOn(MarkedCells, item)) return;
  const vPoint<int> cell = MarkedCells.data[item];
  vRect<int> r;
  Cell2Rect(cell.x, cell.y, r);
  RedrawCell(cell.x, cell.y, r);
  MarkedCells.data[item].x = -1;
  Cell2Rect(cell.x, cell.y, r);
  RedrawCell(cell.x, cell.y, r);
}

void vCellEngine::ReshowMCell(MARKINGITEM item) {
  if (IsOn(MarkedCells, item)) ShowMCell(item, MarkedCells.data[item]);
}

void vCellEngine::GetNextInMarking(vMarkingType* marking, int& col, int& row, const vDirectionSet& dir, bool wrap) {
  if (!marking || !dir.Contains(vbRight)) return;
  const ObjArray<vRect<int>>& rects = marking->Rects;
  const auto topLeft = [&rects](int32_t i, int& c, int& r) {
    vRect<int> n;
    rects.data[i].GetNormalized(n);
    c = n.left;
    r = n.top;
  };
  const int entryCol = col, entryRow = row;
  for (int32_t i = 0; i < rects.count; ++i) {
    vRect<int> r;
    rects.data[i].GetNormalized(r);
    if (!r.ContainsCell(entryCol, entryRow)) continue;
    if (++col > r.right) {
      col = r.left;
      ++row;
    }
    if (row <= r.bottom) continue;
    if (wrap) {
      topLeft(i + 1 < rects.count ? i + 1 : 0, col, row);
      return;
    }
    if (i == rects.count - 1) {
      col = r.left;
      row = r.bottom + 1;
      return;
    }
    topLeft(++i, col, row);  // the next rectangle is entered, not scanned
  }
}
