// What follows a full paint (the background outside the cells, the extents
// brought up to date, the dotted outlines of copied ranges), and the partial
// repaints: the fixed cells alone, a block of cells, the object under the mouse.
#include <climits>
#include <cstdlib>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"

namespace {

constexpr int kBrushCell = 9;
constexpr int kBrushOutside = 13;
constexpr int kPenOutline = 9;
constexpr int kPenAfterPaint = 2;

}  // namespace

// The outside fill and the copied outlines come first, so the in-place editor is painted on top of
// them. While a column or row is being moved, its target mark is shown again, since the paint has
// just covered it.
void vCellEngine::AfterPaintCells() {
  PaintAfter(true);
  if (InplaceEdit) InplaceEdit->DoPaint();
  if (ColMoving || RowMoving) ReshowMCell(miMoveTarget);
  if (InplaceConfigurator) InplaceConfigurator->ReloadEdit(this, EditCol, EditRow);
}

// Without a driver nothing is done. The outside is filled from the extents already held in Detect,
// and PaintCells then runs to bring the extents up to date. Clippings are removed before the
// outlines, which can cross many cells.
void vCellEngine::PaintAfter(bool fillOutside) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  if (fillOutside) PaintOutCellFone(INT_MAX, INT_MAX);
  d->ActivateBrush(kBrushCell);
  d->ActivatePen(kPenOutline);
  PaintCells(false, true, false);
  d->RemoveClippings(false);
  if (ShowCopiedRects)
    for (int32_t i = 0; i < CopiedRects.count; ++i)
      if (const vRect<int>* r = vGridDetail::Shown(CopiedRects, i)) PaintOutLine(*r);
  d->ActivatePen(kPenAfterPaint);
}

// INT_MAX asks for the full size: the whole window width for the strip below the cells, and the
// painted height for the strip to their right. With PaintedBottom 99 and VisualHeight 300, the
// lower strip covers 100 to 300 and the right one stops at 100, so the corner is filled once. A
// size of 0 or less leaves its strip out, which is how PaintFixedFrom fills just one of them.
void vCellEngine::PaintOutCellFone(int width, int height) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  if (width == INT_MAX) width = VisualWidth;
  if (height == INT_MAX) height = Detect.PaintedBottom + 1;
  d->RemoveClippings(true);
  d->ActivateBrush(kBrushOutside);
  if (Detect.PaintedBottom < VisualHeight && width > 0) d->FillRect(0, Detect.PaintedBottom + 1, width, VisualHeight);
  if (Detect.PaintedRight < VisualWidth && height > 0) d->FillRect(Detect.PaintedRight + 1, 0, VisualWidth, height);
}

void vCellEngine::PaintOutLine(const vRect<int>& cells) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  vRect<int> n;
  cells.GetNormalized(n);
  if (n.left < 0 || n.right < LeftCol || n.bottom < TopRow) return;
  bool left = true, top = true, right = true, bottom = true;
  // A range that begins before the first scrolled cell is cut there, and the side that falls out
  // of view is not drawn.
  if (n.left < LeftCol) {
    n.left = LeftCol;
    left = false;
  }
  if (n.top < TopRow) {
    n.top = TopRow;
    top = false;
  }
  vRect<int> a, b;
  Cell2Rect(n.left, n.top, a);
  Cell2Rect(n.right, n.bottom, b);
  const int x1 = a.left, y1 = a.top;
  int x2 = b.right, y2 = b.bottom;
  // With TopRow 10 and ten rows in view, the last one is 19. A range down to row 25 then runs to
  // the window's lower edge and gets no bottom line.
  if (TopRow + std::abs(Detect.LastVisibleRow - Detect.ScrollStartRow) < n.bottom) {
    y2 = VisualHeight;
    bottom = false;
  }
  if (LeftCol + std::abs(Detect.LastVisibleCol - Detect.ScrollStartCol) < n.right) {
    x2 = VisualWidth;
    right = false;
  }
  // The far edges are drawn one pixel inward, so a range cut at a window 300 high has its side
  // lines end at 299.
  --x2;
  --y2;
  auto side = [d](bool draw, int fx, int fy, int tx, int ty) {
    if (!draw) return;
    d->MoveTo(fx, fy);
    d->LineTo(tx, ty);
  };
  side(top, x1, y1, x2, y1);
  side(right, x2, y1, x2, y2);
  side(bottom, x2, y2, x1, y2);
  side(left, x1, y2, x1, y1);
}

// The limits live in the shared Detect, so they are set for this one pass and put back to INT_MAX
// at the end; left in place, they would cut short later paints. With FixedCols 2 the column limit
// is 1, the last fixed column, and the rows stay unlimited.
void vCellEngine::PaintFixedFrom(int /*ignored*/, bool columns) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  CELLDETECT& d = Detect;
  if (columns) {
    d.PaintColLimit = FixedCols - 1;
    d.PaintRowLimit = INT_MAX;
  } else {
    d.PaintRowLimit = FixedRows - 1;
    d.PaintColLimit = INT_MAX;
  }
  PaintSub(0, 0, vRect<int>(0, 0, VisualWidth, VisualHeight), true, false, false);
  if (columns)
    PaintOutCellFone(CalcColWidths(0, FixedCols - 1, false), -1);
  else
    PaintOutCellFone(-1, CalcRowHeights(0, FixedRows - 1, false));
  d.PaintColLimit = d.PaintRowLimit = INT_MAX;
}

void vCellEngine::DrawRectOfCells(int col, int row, int cols, int rows, bool forgetPresets) {
  if (forgetPresets && DisplayDriver)
    DisplayDriver->ActivePen = DisplayDriver->ActiveBrush = DisplayDriver->ActiveFont = -1;
  const CELLDETECT& d = Detect;
  // The margin of 2 leaves room for the exclusive end row + rows: with rows 10 to 19 in view the
  // limit is 21, so a block of rows 18 to 20 still passes.
  const int lastRow = TopRow + (d.LastVisibleRow - d.ScrollStartRow) + 2;
  const int lastCol = LeftCol + (d.LastVisibleCol - d.ScrollStartCol) + 2;
  const auto within = [](int v, int from, int to) { return from <= v && v <= to; };
  const bool shown = row < FixedRows ||
                     (col < FixedCols && within(row, TopRow, lastRow) && within(row + rows, TopRow, lastRow)) ||
                     (within(col, LeftCol, lastCol) && within(col + cols, LeftCol, lastCol));
  if (!shown) return;
  CheckFirstCell(true);
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  for (int r = row; r < row + rows; ++r) {
    if (IsRowHidden(r)) continue;
    for (int c = col; c < col + cols; ++c) {
      vRect<int> cell;
      if (IsColHidden(c) || !Cell2Rect2(c, r, cell)) continue;
      DrawCellOwn(c, r, cell, -2, nullptr, false);
    }
  }
}

// Redraws the object remembered from the mouse at its remembered cell and rectangle. An index of
// -1 gives no object and the answer false. The pressed flag is on only while the pointer is
// inside, edges included, and the button is not released, so dragging out and back in switches the
// look.
bool vCellEngine::DrawLastOwn(int x, int y, bool released) {
  vCellObject* o = ObjectAt(OwnObjectIndex);
  if (!o || !o->mouseActive) return false;
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  const bool inside = OwnObjectRect.left <= x && x <= OwnObjectRect.right && OwnObjectRect.top <= y &&
                      y <= OwnObjectRect.bottom;
  if (inside && !released)
    o->StateFlags |= vCellObject::kPressed;
  else
    o->StateFlags &= uint8_t(~vCellObject::kPressed);
  DrawCellOwn(OwnObjectCol, OwnObjectRow, OwnObjectRect, OwnObjectIndex, nullptr, false);
  MarkCellDrawn(OwnObjectCol, OwnObjectRow);
  InvalidRects.Add(OwnObjectRect);
  return true;
}
