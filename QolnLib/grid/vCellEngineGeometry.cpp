// The pixel model: cell rectangles from the layout and from the caches the
// last painting pass filled, the cell under a point, and the searches that
// step over hidden columns and rows.
//
// Every shown column takes its width plus one grid-line pixel: a cell runs
// from left to left + width and the next shown column starts one pixel on.
#include <algorithm>
#include <cstdint>

#include "QolnLib/grid/vCellEngine.h"

namespace {

// One direction of a cell rectangle: the fixed part is walked, then the
// scrolling part from its first shown position; a position scrolled away
// takes the place (and the size) of that first one.
template <class Size, class Hidden>
void EdgeWalk(int target, int fixed, int first, Size size, Hidden hidden, int& from, int& to) {
  int64_t pos = 0;
  for (int i = 0; i < target; ++i) {
    if (i == fixed) {
      if (first >= target) break;
      i = first;
    }
    if (!hidden(i)) pos += size(i) + 1;
  }
  const int stop = fixed <= target && target < first ? first : target;
  from = int(std::clamp<int64_t>(pos, INT32_MIN, INT32_MAX));
  to = int(std::clamp<int64_t>(pos + size(stop), INT32_MIN, INT32_MAX));
}

}  // namespace

void vCellEngine::Cell2Rect(int col, int row, vRect<int>& out) {
  EdgeWalk(
      col, FixedCols, LeftCol, [&](int c) { return ColWidth(c); }, [&](int c) { return IsColHidden(c); }, out.left,
      out.right);
  EdgeWalk(
      row, FixedRows, TopRow, [&](int r) { return RowHeight(r); }, [&](int r) { return IsRowHidden(r); }, out.top,
      out.bottom);
}

void vCellEngine::Cell2Rect3(int col, int row, vRect<int>& out) {
  auto none = [](int) { return false; };
  EdgeWalk(col, FixedCols, LeftCol, [&](int c) { return ColWidth(c); }, none, out.left, out.right);
  EdgeWalk(row, FixedRows, TopRow, [&](int r) { return RowHeight(r); }, none, out.top, out.bottom);
}

namespace {

// The last entry of a cache (entries 0 .. last, ascending by key) whose key
// is not above value; the caller has checked that the first one's is not.
template <class Key>
int32_t LastNotAbove(const vArray<CoordCalculator::COORD>& cache, int32_t last, int32_t value, Key key) {
  int32_t lo = 0, hi = last;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (key(cache.data[mid]) <= value)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace

// The entry of a cache for an index: its own entry, or for an index between
// two entries (hidden) the one before it. -1 outside the cache.
int32_t vCellEngine::CacheSearch(const vArray<CoordCalculator::COORD>& cache, int32_t last, int32_t index,
                                 int32_t& start, int32_t& end) {
  if (last < 0 || last >= cache.count) return -1;
  if (index < cache.data[0].Index || index > cache.data[last].Index) return -1;
  const int32_t found = LastNotAbove(cache, last, index, [](const CoordCalculator::COORD& e) { return e.Index; });
  start = cache.data[found].Start;
  end = cache.data[found].End;
  return found;
}

// The index of the cache entry holding a pixel; a grid-line pixel between
// two entries belongs to the one before it. -1 outside the cache.
int32_t vCellEngine::CacheHit(const vArray<CoordCalculator::COORD>& cache, int32_t last, int32_t pixel,
                              int32_t& start, int32_t& end) {
  if (last < 0 || last >= cache.count) return -1;
  // As unsigned numbers, a negative pixel lies beyond the end.
  if (uint32_t(pixel) < uint32_t(cache.data[0].Start) || uint32_t(pixel) > uint32_t(cache.data[last].End)) return -1;
  const int32_t found = LastNotAbove(cache, last, pixel, [](const CoordCalculator::COORD& e) { return e.Start; });
  start = cache.data[found].Start;
  end = cache.data[found].End;
  return cache.data[found].Index;
}

bool vCellEngine::Cell2Rect2(int col, int row, vRect<int>& out) {
  if (EdgeCache.ColEdgeCount == -1) PaintCells(false, false, false);
  if (EdgeCache.ColEdgeCount < 0 || EdgeCache.RowEdgeCount < 0) return false;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  const bool x = CacheSearch(EdgeCache.ColEdges, EdgeCache.ColEdgeCount, col, left, right) >= 0;
  const bool y = CacheSearch(EdgeCache.RowEdges, EdgeCache.RowEdgeCount, row, top, bottom) >= 0;
  if (x) {
    out.left = left;
    out.right = right;
  }
  if (y) {
    out.top = top;
    out.bottom = bottom;
  }
  return x && y;
}

vPoint<int> vCellEngine::DetectCellAtMouse(int x, int y) {
  if (EdgeCache.ColEdgeCount == -1) PaintCells(false, false, false);
  Detect.HitX = x;
  Detect.HitY = y;
  if (EdgeCache.ColEdgeCount < 0 || EdgeCache.RowEdgeCount < 0) return vPoint<int>(-1, -1);
  vRect<int>& e = EdgeCache.EdgesRect;
  int col = CacheHit(EdgeCache.ColEdges, EdgeCache.ColEdgeCount, x, e.left, e.right);
  int row = CacheHit(EdgeCache.RowEdges, EdgeCache.RowEdgeCount, y, e.top, e.bottom);
  if (col == -1 || row == -1) {
    // Beyond the cells (a drag outside them): the last visible cell of the
    // point's row or column.
    PaintCells(false, true, false);
    const vRect<int> r(Detect.ScrollStartCol, Detect.ScrollStartRow, Detect.LastVisibleCol, Detect.LastVisibleRow);
    if (col == -1 && row != -1) {
      col = r.right;
      row = std::clamp(row, r.top, std::max(r.top, r.bottom));
    } else if (row == -1 && col != -1) {
      row = r.bottom;
      col = std::clamp(col, r.left, std::max(r.left, r.right));
    }
    if (x > Detect.PaintedRight && y > Detect.PaintedBottom) {
      col = r.right;
      row = r.bottom;
    }
    if (y < Detect.FirstPaintedTop) row = -1;
    if (x < Detect.FirstPaintedLeft) col = -1;
  }
  Detect.HitRect = e;
  return vPoint<int>(col, row);
}

void vCellEngine::CheckFirstCell(bool full) {
  LeftCol = std::max(LeftCol, FixedCols);
  TopRow = std::max(TopRow, FixedRows);
  if (!full) return;
  DetectNotHiddenY(TopRow, false);
  DetectNotHiddenX(LeftCol, false);
  if (TopRow > RowCount - 1) TopRow = std::max(RowCount - 1, 0);
  if (LeftCol > ColCount - 1) LeftCol = std::max(ColCount - 1, 0);
}

namespace {

// The shown position nearest to pos in one direction (see DetectNotHiddenX).
template <class Hidden>
bool DetectNotHidden(int& pos, bool backward, int fixed, int count, int flags, Hidden hidden) {
  if (count <= 0 || flags <= 0) return false;
  int given = pos;
  int p = pos;
  if (!backward) {
    p = std::min(p, count - 1);
    given = p;
    if (p < 0 || p >= flags) return false;
    while (p < count - 1 && hidden(p)) ++p;
    if (hidden(p)) {
      p = given;
      while (p > fixed && hidden(p)) --p;
    }
  } else {
    p = std::max(p, fixed);
    given = p;
    if (p < 0 || p >= flags) return false;
    while (p > fixed && hidden(p)) --p;
    if (hidden(p)) {
      p = given;
      while (p < count - 1 && hidden(p)) ++p;
    }
  }
  if (hidden(p)) return false;
  pos = p;
  return true;
}

// The next shown position before or after pos, never one before fixed; pos
// itself when there is none.
template <class Hidden>
int FindNextVisible(int pos, bool backward, int fixed, int count, Hidden hidden) {
  if (backward) {
    int p = pos - 1;
    while (p >= fixed && hidden(p)) --p;
    return p >= fixed && !hidden(p) ? p : pos;
  }
  int p = pos + 1;
  while (p < count && hidden(p)) ++p;
  return p < count && p >= fixed && !hidden(p) ? p : pos;
}

}  // namespace

bool vCellEngine::DetectNotHiddenX(int& col, bool backward) {
  return DetectNotHidden(col, backward, FixedCols, ColCount, ColHidden.count, [&](int c) { return IsColHidden(c); });
}

bool vCellEngine::DetectNotHiddenY(int& row, bool backward) {
  return DetectNotHidden(row, backward, FixedRows, RowCount, RowHidden.count, [&](int r) { return IsRowHidden(r); });
}

int vCellEngine::FindNextVisibleCol(int col, bool backward) {
  return FindNextVisible(col, backward, FixedCols, ColCount, [&](int c) { return IsColHidden(c); });
}

int vCellEngine::FindNextVisibleRow(int row, bool backward) {
  return FindNextVisible(row, backward, FixedRows, RowCount, [&](int r) { return IsRowHidden(r); });
}

bool vCellEngine::FindNextVisCellByDir(const vDirectionSet& dir, int& col, int& row) {
  const int oldCol = col, oldRow = row;
  // A step that finds no shown cell leaves the position where it was.
  if (dir.Contains(vbLeft)) {
    int c = col - 1;
    if (DetectNotHiddenX(c, true)) col = c;
  } else if (dir.Contains(vbRight)) {
    int c = col + 1;
    if (DetectNotHiddenX(c, false)) col = c;
  }
  if (dir.Contains(vbUp)) {
    int r = row - 1;
    if (DetectNotHiddenY(r, true)) row = r;
  } else if (dir.Contains(vbDown)) {
    int r = row + 1;
    if (DetectNotHiddenY(r, false)) row = r;
  }
  return col != oldCol || row != oldRow;
}
