// The walk over the visible cells that paints the sheet, or only measures
// its visible extent, or looks for the cell under a point. Painting also
// fills the edge caches that the geometry searches.
#include <algorithm>

#include "QolnLib/grid/vCellEngine.h"

// The fixed cells go first, walked from cell 0, 0 over the whole view; the scrolled cells follow
// from where Cell2Rect puts LeftCol, TopRow. A hit in the fixed part ends the call. Neither pass
// clears Detect.HitFound, so it must be false before a hit test.
void vCellEngine::PaintCells(bool hitTest, bool measureOnly, bool skipFixed) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  if (DisplayDriver) DisplayDriver->ActivePen = DisplayDriver->ActiveBrush = DisplayDriver->ActiveFont = -1;
  CheckFirstCell(true);
  vRect<int> area(0, 0, VisualWidth, VisualHeight);
  if (!measureOnly) EdgeCache.Empty();
  if (!skipFixed) {
    PaintSub(0, 0, area, true, hitTest, measureOnly);
    if (hitTest && Detect.HitFound) return;
  }
  vRect<int> r;
  Cell2Rect(LeftCol, TopRow, r);
  area = vRect<int>(r.left, r.top, VisualWidth - 1, VisualHeight - 1);
  if (r.left < VisualWidth - 1 && r.top <= VisualHeight - 1) {
    Detect.PaintedRight = Detect.PaintedBottom = 0;
    PaintSub(LeftCol, TopRow, area, false, hitTest, measureOnly);
  }
  // Only a pass that drew cells may drop the update matrix; measuring and edge relaying draw
  // nothing.
  if (!hitTest && !measureOnly && !EdgesOnly) ReleaseUpdateMatrix();
}

void vCellEngine::RelayEdges() {
  EdgesOnly = true;
  PaintCells(false, false, false);
  EdgesOnly = false;
}

// The walk meets a column again in later rows, so only an index above the largest recorded adds an
// entry. With one fixed row, one fixed column and LeftCol 5, the first row records 0, 5, 6 and so
// on.
void vCellEngine::RecordEdges(const vRect<int>& cell, int col, int row) {
  if (col > EdgeCache.LastCachedCol) {
    EdgeCache.LastCachedCol = col;
    *EdgeCache.ColEdges.At(++EdgeCache.ColEdgeCount) = {cell.left, cell.right, col};
  }
  if (row > EdgeCache.LastCachedRow) {
    EdgeCache.LastCachedRow = row;
    *EdgeCache.RowEdges.At(++EdgeCache.RowEdgeCount) = {cell.top, cell.bottom, row};
  }
}

void vCellEngine::PaintSub(int col0, int row0, const vRect<int>& area, bool fixedPass, bool hitTest,
                           bool measureOnly) {
  CELLDETECT& d = Detect;
  if (measureOnly) {
    d.ScrollStartCol = col0;
    d.ScrollStartRow = row0;
  }
  d.PaintedRight = d.PaintedBottom = 0;
  bool firstCell = true;
  bool rowJumped = false;  // the scrolled-away part is passed over once
  int row = row0;
  int64_t y = area.top;
  while (y < area.bottom) {
    if (row >= RowCount) break;
    if (fixedPass && row >= FixedRows && FixedCols == 0) break;
    // With FixedRows 1 and TopRow 10 the fixed pass visits rows 0, 10, 11. The limits are tested
    // after the jump because TopRow itself may lie beyond them.
    if (row == FixedRows && !rowJumped) {
      row = TopRow;
      rowJumped = true;
    }
    if (row > d.PaintRowLimit || row >= RowCount) break;
    if (IsRowHidden(row)) {
      ++row;
      continue;
    }
    const int top = int(y);
    const int bottom = top + RowHeight(row);
    int col = col0;
    bool colJumped = false;
    int64_t x = area.left;
    // Below the fixed rows the fixed pass stops at FixedCols; the cells to the right belong to the
    // second pass.
    while (x < area.right && (!fixedPass || col < FixedCols || row < FixedRows) && col < ColCount &&
           col <= d.PaintColLimit) {
      if (col == FixedCols && !colJumped) {
        col = LeftCol;
        colJumped = true;
        if (col >= ColCount || col > d.PaintColLimit) break;
      }
      if (IsColHidden(col)) {
        ++col;
        continue;
      }
      vRect<int> cell(int(x), top, int(x) + ColWidth(col), bottom);
      if (hitTest) {
        if (cell.left <= d.HitX && d.HitX <= cell.right && cell.top <= d.HitY && d.HitY <= cell.bottom) {
          d.HitFound = true;
          d.HitRect = cell;
          d.HitCol = col;
          d.HitRow = row;
          d.HitDX = d.HitX - cell.left;
          d.HitDY = d.HitY - cell.top;
          d.HitBorder = DetectRectBorder(d.HitX, d.HitY, cell, d.ResizeTolerance);
          return;
        }
        // A point beside the cells still leaves the column or row it lies in, with HitFound
        // unchanged.
        if (cell.left <= d.HitX && d.HitX <= cell.right) d.HitCol = col;
        if (cell.top <= d.HitY && d.HitY <= cell.bottom) d.HitRow = row;
      } else {
        if (!measureOnly) {
          if (!EdgesOnly && !IsCellDrawn(col, row)) DrawCellOwn(col, row, cell, -2, nullptr, false);
          RecordEdges(cell, col, row);
        }
        if (cell.right > d.PaintedRight) {
          d.PaintedRight = cell.right;
          d.RightmostLeft = cell.left;
          // A cell counts as the last visible one only if it ends before the area's edge; ending
          // right on it is not enough.
          if (cell.right < area.right) d.LastVisibleCol = col;
        }
        if (cell.bottom > d.PaintedBottom) {
          d.PaintedBottom = cell.bottom;
          d.BottommostTop = cell.top;
          if (cell.bottom < area.bottom) d.LastVisibleRow = row;
        }
        if (firstCell) {
          d.FirstPaintedLeft = cell.left;
          d.FirstPaintedTop = cell.top;
          firstCell = false;
        }
      }
      // Edges are inclusive: a column of width 20 at x 0 covers 0 to 20 and the next starts at 21.
      // The 64-bit sum keeps the added 1 from overflowing.
      x = int64_t(cell.right) + 1;
      ++col;
    }
    y = int64_t(bottom) + 1;
    ++row;
  }
  // A first scrolled column wider than the view fails the test above, so the start cell is the
  // least answer.
  d.LastVisibleCol = std::max(d.LastVisibleCol, d.ScrollStartCol);
  d.LastVisibleRow = std::max(d.LastVisibleRow, d.ScrollStartRow);
}

// Corners are tried before sides because a point near a corner is near two sides: for a rectangle
// 0, 0, 100, 20 and tolerance 5, point 98, 3 gives vbUpRight.
uint8_t DetectRectBorder(int px, int py, const vRect<int>& r, int tolerance) {
  const auto near = [tolerance](int64_t v, int64_t at) { return at - tolerance <= v && v <= at + tolerance; };
  const bool l = near(px, r.left), rt = near(px, r.right), t = near(py, r.top), b = near(py, r.bottom);
  if (!l && !rt && !t && !b) return vbHere;
  if (r.left == r.right && r.top == r.bottom) return px == r.left && py == r.top ? vbPoint : vbHere;
  if (l && t) return vbUpLeft;
  if (rt && t) return vbUpRight;
  if (rt && b) return vbDownRight;
  if (l && b) return vbDownLeft;
  if (int64_t(r.top) - tolerance <= py && py <= int64_t(r.bottom) + tolerance) {
    if (l) return vbLeft;
    if (rt) return vbRight;
  }
  if (px < int64_t(r.left) - tolerance || px > int64_t(r.right) + tolerance) return vbHere;
  // In a cell 8 high with tolerance 5, y 4 is near both edges, and the bottom one wins.
  if (b) return vbDown;
  if (t) return vbUp;
  return vbHere;
}
