// What follows a full paint: the background outside the cells, the extents
// brought up to date, and the dotted outlines of copied ranges.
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

void vCellEngine::AfterPaintCells() {
  PaintAfter(true);
  if (InplaceEdit) InplaceEdit->DoPaint();
}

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
  if (TopRow + std::abs(Detect.LastVisibleRow - Detect.ScrollStartRow) < n.bottom) {
    y2 = VisualHeight;
    bottom = false;
  }
  if (LeftCol + std::abs(Detect.LastVisibleCol - Detect.ScrollStartCol) < n.right) {
    x2 = VisualWidth;
    right = false;
  }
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
