// Scrolling by moving pixels: the part of the sheet that stays visible is
// copied once to its new place through a bitmap off screen, and only the
// cells the scroll exposes are drawn.
#include <algorithm>
#include <climits>

#include "QolnLib/display/vPatVisualCache.h"
#include "QolnLib/grid/vCellEngine.h"
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/Paint.h"

void vCellEngine::ScrollAreaX(int oldLeftCol, int newLeftCol) { ScrollArea(false, oldLeftCol, newLeftCol); }

void vCellEngine::ScrollAreaY(int oldTopRow, int newTopRow) { ScrollArea(true, oldTopRow, newTopRow); }

void vCellEngine::ScrollArea(bool vertical, int oldFirst, int newFirst) {
  if (oldFirst == newFirst || !DisplayDriver) return;
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  const int dir = newFirst < oldFirst ? 1 : -1;
  // The pixels the lines take as they are laid out: shown lines only, each
  // with its grid line.
  const auto span = [this, vertical](int from, int to) {
    int64_t sum = 0;
    for (int i = from; i <= to; ++i)
      if (!(vertical ? IsRowHidden(i) : IsColHidden(i))) sum += (vertical ? RowHeight(i) : ColWidth(i)) + 1;
    return int(std::min<int64_t>(sum, INT_MAX));
  };
  const int fixed = vertical ? span(0, FixedRows - 1) : span(0, FixedCols - 1);
  const int shift = span(std::min(oldFirst, newFirst), std::max(oldFirst, newFirst) - 1);
  const CELLDETECT old = Detect;

  // The area that moves takes in the header lines running along the scroll.
  vRect<int> area(0, 0, VisualWidth, VisualHeight);
  int& start = vertical ? area.top : area.left;
  int& end = vertical ? area.bottom : area.right;
  start = dir > 0 ? fixed : fixed + shift;
  if (dir > 0) end -= shift;

  // The first cell moved: the caches are laid out anew before anything reads them.
  RelayEdges();
  PaintCells(false, true, false);

  const HWND window = DisplayDriver->CheckWinHandle();
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (window && w > 0 && h > 0) {
    HDC dc = GetDC(window);
    vPatVisualCache::OneChannelCache copy;
    // One band of one row: its 32-bit bitmap holds the whole area unchanged.
    if (dc && copy.CreateBitmapCache(dc, w, h, 1, 1)) {
      const int x = area.left + XOffset, y = area.top + YOffset;
      BitBlt(copy.DC32, 0, 0, w, h, dc, x, y, SRCCOPY);
      BitBlt(dc, x + (vertical ? 0 : dir * shift), y + (vertical ? dir * shift : 0), w, h, copy.DC32, 0, 0, SRCCOPY);
    }
    if (dc) ReleaseDC(window, dc);
  }

  ObjArray<vRect<int>> exposed;
  const int lines = vertical ? RowCount : ColCount;
  vRect<int> cells;
  int& across0 = vertical ? cells.left : cells.top;
  int& across1 = vertical ? cells.right : cells.bottom;
  int& along0 = vertical ? cells.top : cells.left;
  int& along1 = vertical ? cells.bottom : cells.right;
  across0 = vertical ? FixedCols : FixedRows;
  across1 = (vertical ? old.LastVisibleCol : old.LastVisibleRow) + 1;
  if (dir > 0) {
    along0 = newFirst;
    along1 = oldFirst - 1;
  } else {
    along0 = (vertical ? old.LastVisibleRow : old.LastVisibleCol) + 1;
    const int shown = vertical ? Detect.LastVisibleRow - Detect.ScrollStartRow : Detect.LastVisibleCol - Detect.ScrollStartCol;
    along1 = std::min(newFirst + shown + 1, lines - 1);
  }
  exposed.Add(cells);
  ObjArray<ObjArray<vRect<int>>*>& lists = Detect.RegionLists;
  lists.Add(&exposed);
  lists.Add(&RememberedSelections);
  lists.Add(&Selections);
  FillSelectionsDifferences(vertical, !vertical, false);
  PaintOutCellFone(INT_MAX, INT_MAX);
  lists.SetSize(0);
  GdiFlush();
}
