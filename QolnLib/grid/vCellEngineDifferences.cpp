// The difference pass: after a small change the cells whose look may have
// changed (the old and new cursor cells, the cells of the old and new
// selections, the header cells that echo them) are drawn at once, each at
// most once. Cells drawn this way are noted in the update matrix, so that a
// window repaint following soon does not draw them a second time.
#include <algorithm>

#include "QolnLib/grid/vCellEngine.h"

namespace {

// A scratch byte per cell of a block, zero at first; cells outside count as not done.
class BlockBytes {
public:
  // Keeps the pointer without owning it: the buffer must outlive this object and hold one byte for
  // each cell of the block. The rectangle is copied.
  BlockBytes(char* bytes, const vRect<int>& block) : bytes_(bytes), block_(block) {}
  // Bytes lie row by row. In a block with left 2, top 5 and right 6, a row takes 5 bytes, so cell
  // (4, 7) is at 2 * 5 + 2 = 12. Null means outside the block, which callers also use as an inside
  // test.
  char* At(int col, int row) const {
    const int dc = col - block_.left, dr = row - block_.top;
    const int cols = block_.right - block_.left + 1;
    if (dc < 0 || dr < 0 || dc >= cols || row > block_.bottom) return nullptr;
    return bytes_ + int64_t(dr) * cols + dc;
  }
  bool Done(int col, int row) const {
    const char* b = At(col, row);
    return b && *b != 0;
  }
  void Mark(int col, int row) const {
    if (char* b = At(col, row)) *b = 1;
  }

private:
  char* bytes_;
  vRect<int> block_;
};

}  // namespace

// Collects the selection edges a cell lies on as bits: 1 top, 2 left, 4 right, 8 bottom, joined
// over all rectangles. The left cell of a one-row selection three columns wide gives 1 + 2 + 8 =
// 11. An inner cell gives 0, just like a cell outside every rectangle, so the result alone does
// not tell whether a cell is selected.
int GetTypeOfBorder(const vArray<vRect<int>>& rects, int col, int row) {
  int type = 0;
  for (int32_t i = 0; i < rects.count; ++i) {
    vRect<int> n;
    rects.data[i].GetNormalized(n);
    if (n.top <= row && row <= n.bottom) {
      if (col == n.left) type |= 2;
      if (col == n.right) type |= 4;
    }
    if (n.left <= col && col <= n.right) {
      if (row == n.top) type |= 1;
      if (row == n.bottom) type |= 8;
    }
  }
  return type;
}

// Offsets are taken from the scroll position stored when the matrix was made, not from the present
// one. With no matrix, no cell counts as drawn.
bool vCellEngine::IsCellDrawn(int col, int row) const {
  if (UpdateMatrix.size <= 0) return false;
  const int dc = col - UpdateMatrixLeftCol, dr = row - UpdateMatrixTopRow;
  // A column beyond the matrix's width would read another row's byte.
  if (dc < 0 || dr < 0 || dc >= UpdateMatrixStride) return false;
  const int64_t at = int64_t(dr) * UpdateMatrixStride + dc;
  return at < UpdateMatrix.size && UpdateMatrix.data[at] != 0;
}

// The first mark creates the matrix and fixes its origin and size; later marks reuse them, and
// cells outside are ignored.
void vCellEngine::MarkCellDrawn(int col, int row) {
  if (UpdateMatrix.size <= 0) {
    UpdateMatrixTopRow = TopRow;
    UpdateMatrixLeftCol = LeftCol;
    // One more than the inclusive count: columns 3 to 9 give 8, leaving room for the extra column
    // that the difference pass adds to its block.
    UpdateMatrixStride = Detect.LastVisibleCol - Detect.ScrollStartCol + 2;
    UpdateMatrixRows = Detect.LastVisibleRow - Detect.ScrollStartRow + 2;
    if (UpdateMatrixStride <= 0 || UpdateMatrixRows <= 0) return;
    UpdateMatrix.Set(int64_t(UpdateMatrixStride) * UpdateMatrixRows, 0);
  }
  const int dc = col - UpdateMatrixLeftCol, dr = row - UpdateMatrixTopRow;
  if (dc < 0 || dr < 0 || dc >= UpdateMatrixStride) return;
  const int64_t at = int64_t(dr) * UpdateMatrixStride + dc;
  if (at < UpdateMatrix.size) ++UpdateMatrix.data[at];
}

// The next MarkCellDrawn then builds a new matrix from the scroll position of that moment.
void vCellEngine::ReleaseUpdateMatrix() {
  UpdateMatrix.Set(0);
  KeepMatrix = false;
}

void vCellEngine::RedrawCell(int col, int row, vRect<int>& rect) {
  if (IsCellDrawn(col, row)) return;
  DrawCellOwn(col, row, rect, -2, nullptr, false);
  // Header cells are not noted in the matrix; the per-row and per-column flags of the two header
  // methods keep them from being drawn repeatedly within a pass.
  if (col < FixedCols || row < FixedRows) return;
  MarkCellDrawn(col, row);
}

// Draws the fixed-column cells of one row, once per pass. The flags are indexed from TopRow, and a
// row outside their range is ignored, so callers need not check it.
void vCellEngine::DrawLeftProection(TMEM& done, int row) {
  const int at = row - TopRow;
  if (row < TopRow || at >= done.size || done.data[at]) return;
  for (int c = 0; c < FixedCols; ++c) {
    vRect<int> cell;
    if (Cell2Rect2(c, row, cell)) RedrawCell(c, row, cell);
  }
  done.data[at] = 1;
}

// The counterpart for the fixed rows above one column, with flags indexed from LeftCol.
void vCellEngine::DrawTopProection(TMEM& done, int col) {
  const int at = col - LeftCol;
  if (col < LeftCol || at >= done.size || done.data[at]) return;
  for (int r = 0; r < FixedRows; ++r) {
    vRect<int> cell;
    if (Cell2Rect2(col, r, cell)) RedrawCell(col, r, cell);
  }
  done.data[at] = 1;
}

// In cursor line mode the whole row changes its look, so each shown column of the block is drawn
// and marked, and the selection step skips these cells later.
void vCellEngine::DrawLineProection(char* done, int row, const vRect<int>& block) {
  const BlockBytes marks(done, block);
  for (int c = block.left; c <= block.right; ++c) {
    if (IsColHidden(c)) continue;
    vRect<int> cell;
    if (Cell2Rect2(c, row, cell)) RedrawCell(c, row, cell);
    marks.Mark(c, row);
  }
}

// Presets the bytes so that 1 means skip and 0 means draw. All start at -1, and each region list
// holding the cell with unchanged edges adds one. With two lists, a cell in both ends at 1, a cell
// in one at 0, and a cell in neither stays -1 and is turned into 0. Cells in a forced rectangle
// are never counted, so they stay drawable.
void vCellEngine::PreFillUpdMatrix(char* done, const vRect<int>& block, int cols, int rows, bool clearForced) {
  const int64_t n = int64_t(cols) * rows;
  if (n <= 0) return;
  std::fill(done, done + n, char(-1));
  const BlockBytes marks(done, block);
  const ObjArray<ObjArray<vRect<int>>*>& lists = Detect.RegionLists;
  for (int32_t l = 0; l < lists.count; ++l) {
    for (int c = block.left; c <= block.right; ++c) {
      if (IsColHidden(c)) continue;
      for (int r = block.top; r <= block.bottom; ++r) {
        if (IsRowHidden(r) || !IsInRects(c, r, *lists.data[l]) || IsInRects(c, r, ForcedRepaintRects)) continue;
        // A cell keeps its look when it keeps its selection edges.
        if (GetTypeOfBorder(RememberedSelections, c, r) != GetTypeOfBorder(Selections, c, r)) continue;
        if (char* b = marks.At(c, r)) ++*b;
      }
    }
  }
  // Counted in both lists: unchanged. Anything else is drawn.
  for (int64_t i = 0; i < n; ++i)
    if (done[i] != 0 && done[i] != 1) done[i] = 0;
  // Cleared only here, because the counting above still tests against these rectangles.
  if (clearForced) ForcedRepaintRects.SetSize(0);
}

// Draws in two steps, the cursor cells first and then the region lists, sharing one set of done
// bytes. Detect is read after PaintCells, and the block reaches one column and row past the last
// visible ones where the sheet has them.
void vCellEngine::FillSelectionsDifferences(bool forceLeft, bool forceTop, bool prefill) {
  PaintCells(false, true, false);
  const CELLDETECT& d = Detect;
  vRect<int> block(d.ScrollStartCol, d.ScrollStartRow, d.LastVisibleCol, d.LastVisibleRow);
  if (block.right < ColCount - 1) ++block.right;
  if (block.bottom < RowCount - 1) ++block.bottom;
  const int cols = std::max(block.right - block.left + 1, 0);
  const int rows = std::max(block.bottom - block.top + 1, 0);
  TMEM doneBytes, leftDone, topDone;
  // At least one byte is requested even for an empty block; At returns null there, so it is never
  // used.
  doneBytes.Set(std::max(int64_t(cols) * rows, int64_t(1)), 0);
  leftDone.Set(rows, 0);
  topDone.Set(cols, 0);
  char* done = doneBytes.data;
  const BlockBytes marks(done, block);
  // Has to come before any drawing, since it overwrites every done byte.
  if (prefill) PreFillUpdMatrix(done, block, cols, rows, true);

  const bool leftEcho = forceLeft || AllowFixedCLProect;
  const bool topEcho = forceTop || AllowFixedCTProect;
  const auto redraw = [&](int c, int r) {
    vRect<int> cell;
    if (Cell2Rect2(c, r, cell)) RedrawCell(c, r, cell);
    marks.Mark(c, r);
  };
  // The cursor step does not ask Done, so a cursor cell preset as unchanged is still drawn here.
  if (XPos != RememberedXPos || YPos != RememberedYPos) {
    if (marks.At(XPos, YPos)) {
      if (CursorLineMode)
        DrawLineProection(done, YPos, block);
      else
        redraw(XPos, YPos);
      if (leftEcho) DrawLeftProection(leftDone, YPos);
      if (topEcho) DrawTopProection(topDone, XPos);
    }
    const int oc = RememberedXPos, orow = RememberedYPos;
    // A remembered position of -1 means there is no old cursor cell to restore.
    if (oc != -1 && orow != -1) {
      const bool colHidden = IsColHidden(oc), rowHidden = IsRowHidden(orow);
      if (marks.At(oc, orow)) {
        if (CursorLineMode) {
          if (!rowHidden) DrawLineProection(done, orow, block);
        } else if (!colHidden && !rowHidden) {
          redraw(oc, orow);
        }
      }
      // Unlike the new cursor's, the old cursor's headers are redrawn even if its cell lies
      // outside the block: its row may still be in view after its column has left it.
      if (leftEcho && !rowHidden) DrawLeftProection(leftDone, orow);
      if (topEcho && !colHidden) DrawTopProection(topDone, oc);
    }
  }

  const ObjArray<ObjArray<vRect<int>>*>& lists = Detect.RegionLists;
  for (int32_t l = 0; l < lists.count; ++l) {
    for (int c = block.left; c <= block.right; ++c) {
      if (IsColHidden(c)) continue;
      for (int r = block.top; r <= block.bottom; ++r) {
        if (IsRowHidden(r) || !IsInRects(c, r, *lists.data[l])) continue;
        // A cell found in several lists is drawn once, as redraw marks it. The header calls below
        // run even for skipped cells and rely on their own flags.
        if (!marks.Done(c, r)) redraw(c, r);
        if (forceLeft || AllowFixedLProect) DrawLeftProection(leftDone, r);
        if (forceTop || AllowFixedTProect) DrawTopProection(topDone, c);
      }
    }
  }
}
