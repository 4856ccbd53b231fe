/*
 * Implements a scrolling cell grid with fixed rows and columns, and a string grid that stores a
 * text and an object for each cell. The layout is not kept: CalcDrawInfo works it out from the
 * cell sizes, the options, the client size and topLeft_ whenever painting, hit testing or
 * scrolling needs it. Keyboard, mouse and wheel change the current cell through MoveCurrent, and
 * scrolling goes through MoveTopLeft, which limits the position and updates the scroll bars and
 * the editor. The selection is the block between anchor_ and current_. Count changes and moves
 * call hooks that the string grid overrides to keep its cells in step.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>

#include "platform/win32/Drawing.h"
#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Scrolling.h"
#include "platform/win32/Window.h"

namespace {

// Rows and columns are each limited, so a damaged stream or a wrong count
// cannot ask for gigabytes of sizes.
constexpr int kMaxCellCount = 1 << 24;

// How near a column border the pointer must be to start sizing.
constexpr int kSizingMargin = 3;

RECT ToRECT(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

bool Intersects(const TRect& a, const TRect& b) {
  // The right and bottom edges lie outside a rectangle, so two that just touch do not intersect.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Fills an axis's layout: fixed cells from 0, then the scrolling cells from
// the first shown one until the client size is used up.
void FillAxis(TGridAxisDrawInfo& a, int extent, int fixedCount, int first, int count, int lineWidth,
              std::function<int(int)> getExtent) {
  a.GridExtent = extent;
  a.EffectiveLineWidth = lineWidth;
  a.FixedCellCount = fixedCount;
  a.FirstGridCell = first;
  a.GridCellCount = count;
  a.GetExtent = std::move(getExtent);
  int fixed = 0;
  for (int i = 0; i < fixedCount; ++i) fixed += a.GetExtent(i) + lineWidth;
  // Each size includes the line after the cell. One fixed cell of 20 with a line of 1 gives a
  // fixed boundary of 21, where the scrolling cells begin.
  a.FixedBoundary = fixed;
  a.GridBoundary = fixed;
  a.FullVisBoundary = fixed;
  // Starts at the first shown cell, so the result is not below it even when that cell does not
  // fit.
  a.LastFullVisibleCell = first;
  for (int i = first; i < count; ++i) {
    a.GridBoundary += a.GetExtent(i) + lineWidth;
    // The line after the last cell may fall outside the client area, the cell itself may not. With
    // extent 100, a fixed boundary of 21 and cells of 30 plus 1, the ends are 52, 83 and 114; the
    // third is over 101, so the grid boundary becomes 100 and the second cell is the last whole
    // one.
    if (a.GridBoundary > extent + lineWidth) {
      a.GridBoundary = extent;
      break;
    }
    a.LastFullVisibleCell = i;
    a.FullVisBoundary = a.GridBoundary;
  }
}

// The cell under a pixel along one axis; -1 outside the cells.
int AxisCoord(const TGridAxisDrawInfo& a, int pos) {
  if (pos < 0) return -1;
  int start = 0;
  if (pos < a.FixedBoundary) {
    for (int i = 0; i < a.FixedCellCount; ++i) {
      // The line after a cell counts as part of it: with a width of 20 and a line of 1, position
      // 20 still gives cell 0 and position 21 the next.
      start += a.GetExtent(i) + a.EffectiveLineWidth;
      if (pos < start) return i;
    }
    return -1;
  }
  start = a.FixedBoundary;
  // Cells between the fixed ones and the first shown one are scrolled away and take no room, so
  // the search skips them.
  for (int i = a.FirstGridCell; i < a.GridCellCount && start < a.GridExtent; ++i) {
    start += a.GetExtent(i) + a.EffectiveLineWidth;
    if (pos < start) return i;
  }
  return -1;
}

}  // namespace

// ---- TCustomGrid ----

VCL_DEFINE_CLASS(TCustomGrid)
void TCustomGrid::RegisterProperties(TPropertyRegistrar<TCustomGrid>& r) {
  // The fixed counts come after the total counts in this list. That matters to code that applies
  // the values in turn, because SetFixedCols and SetFixedRows throw when the count is not below
  // the total.
  r.Integer("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).SetDefault(5);
  r.Integer("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).SetDefault(64);
  r.Integer("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).SetDefault(24);
  r.Boolean("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).SetDefault(1);
  r.Integer("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor).SetDefault(clBtnFace);
  r.Integer("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).SetDefault(1);
  r.Integer("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).SetDefault(5);
  r.Integer("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).SetDefault(1);
  r.Integer("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).SetDefault(1);
  r.Set("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions)
      .SetDefault(int64_t(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect}.ToInt()));
  r.Enumeration("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars,
                {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})
      .SetDefault(ssBoth);
  r.Event("OnDrawCell");
  r.Event("OnSelectCell");
  r.Event("OnTopLeftChanged");
  r.Event("OnRowMoved");
  r.Event("OnColumnMoved");
}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
  // The size vectors hold one entry per column and row. ColWidths and RowHeights check against the
  // counts and not the vectors, so whatever changes a count must resize its vector too.
  colWidths_.assign(size_t(colCount_), defaultColWidth_);
  rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
  controlStyle_ << csOpaque;
  color_ = clWindow;
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

// ---- size ----

void TCustomGrid::SetColCount(int count) {
  count = std::max(count, 1);
  // Thrown before any member changes, so the grid stays as it was.
  if (count > kMaxCellCount) throw EInvalidGridOperation("Grid too large for operation");
  if (count == colCount_) return;
  const int oldCols = colCount_;
  // At least one column must scroll. Going from 5 columns with 2 fixed down to 2 columns leaves 1
  // fixed, and a single column leaves none.
  if (count <= fixedCols_) fixedCols_ = count - 1;
  colCount_ = count;
  colWidths_.resize(size_t(count), defaultColWidth_);
  // The limits come from fixedCols_ and colCount_, so both must have their new values by now.
  current_ = ClampToScrolling(current_);
  anchor_ = ClampToScrolling(anchor_);
  topLeft_.X = std::clamp(topLeft_.X, fixedCols_, colCount_ - 1);
  // The string grid resizes its cells here, before MoveTopLeft can raise OnTopLeftChanged and a
  // handler can read them.
  SizeChanged(oldCols, rowCount_);
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  // MoveTopLeft returns early when the first cell stays the same, but the scroll range has
  // changed, so the bars are updated here as well.
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetRowCount(int count) {
  count = std::max(count, 1);
  if (count > kMaxCellCount) throw EInvalidGridOperation("Grid too large for operation");
  if (count == rowCount_) return;
  const int oldRows = rowCount_;
  // As with columns, the fixed rows give way so that one scrolling row remains.
  if (count <= fixedRows_) fixedRows_ = count - 1;
  rowCount_ = count;
  rowHeights_.resize(size_t(count), defaultRowHeight_);
  current_ = ClampToScrolling(current_);
  anchor_ = ClampToScrolling(anchor_);
  topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, rowCount_ - 1);
  // The column count is unchanged, so it is passed as the old one; rowCount_ already has its new
  // value.
  SizeChanged(colCount_, oldRows);
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  UpdateScrollBars();
  Invalidate();
}

// Refuses a count that leaves no scrolling column, where SetColCount lowers the fixed count
// instead.
void TCustomGrid::SetFixedCols(int count) {
  if (count < 0) throw EInvalidGridOperation("Fixed column count cannot be negative");
  if (count >= colCount_) throw EInvalidGridOperation("Fixed column count must be less than column count");
  if (count == fixedCols_) return;
  fixedCols_ = count;
  current_ = ClampToScrolling(current_);
  anchor_ = ClampToScrolling(anchor_);
  // The first shown column must not be a fixed one. Lowering the count from 3 to 1 does not pull
  // the position back, so columns 1 and 2 may start out scrolled away.
  topLeft_.X = std::max(topLeft_.X, fixedCols_);
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int count) {
  if (count < 0) throw EInvalidGridOperation("Fixed row count cannot be negative");
  if (count >= rowCount_) throw EInvalidGridOperation("Fixed row count must be less than row count");
  if (count == fixedRows_) return;
  fixedRows_ = count;
  current_ = ClampToScrolling(current_);
  anchor_ = ClampToScrolling(anchor_);
  topLeft_.Y = std::max(topLeft_.Y, fixedRows_);
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width) {
  width = std::max(width, 0);
  defaultColWidth_ = width;
  // Every column takes the new width, including those that were sized one by one.
  std::fill(colWidths_.begin(), colWidths_.end(), width);
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int height) {
  height = std::max(height, 0);
  defaultRowHeight_ = height;
  std::fill(rowHeights_.begin(), rowHeights_.end(), height);
  RowHeightsChanged();
}

// An index outside the grid has width 0, so layout code can ask without checking first.
int TCustomGrid::ColWidths(int col) const {
  return col >= 0 && col < colCount_ ? colWidths_[size_t(col)] : 0;
}

int TCustomGrid::RowHeights(int row) const {
  return row >= 0 && row < rowCount_ ? rowHeights_[size_t(row)] : 0;
}

void TCustomGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= colCount_) return;
  width = std::max(width, 0);
  // Sizing with the mouse calls this on every move, so an unchanged width returns before the
  // layout and repaint.
  if (colWidths_[size_t(col)] == width) return;
  colWidths_[size_t(col)] = width;
  ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int row, int height) {
  if (row < 0 || row >= rowCount_) return;
  height = std::max(height, 0);
  if (rowHeights_[size_t(row)] == height) return;
  rowHeights_[size_t(row)] = height;
  RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int width) {
  width = std::max(width, 0);
  if (width == gridLineWidth_) return;
  gridLineWidth_ = width;
  // The line width counts on both axes, and this one call lays out and repaints both.
  ColWidthsChanged();
}

// Adds up all columns, scrolled away or not, each with its line. Five columns of 64 with a line of
// 1 give 325, or 320 when both vertical line options are off.
int TCustomGrid::GridWidth() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  int w = 0;
  for (int c = 0; c < colCount_; ++c) w += colWidths_[size_t(c)] + info.Horz.EffectiveLineWidth;
  return w;
}

int TCustomGrid::GridHeight() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  int h = 0;
  for (int r = 0; r < rowCount_; ++r) h += rowHeights_[size_t(r)] + info.Vert.EffectiveLineWidth;
  return h;
}

void TCustomGrid::ColWidthsChanged() {
  // Passing the current position makes MoveTopLeft check it against the new sizes: wider cells
  // raise the highest first cell and narrower ones lower it.
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions options) {
  if (options == options_) return;
  options_ = options;
  if (!options_.Contains(goEditing)) editorMode_ = false;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor color) {
  if (color == fixedColor_) return;
  fixedColor_ = color;
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool on) {
  if (on == defaultDrawing_) return;
  defaultDrawing_ = on;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle bars) {
  if (bars == scrollBars_) return;
  scrollBars_ = bars;
  // The bars are window styles set in CreateParams, so an existing window must be made again to
  // show the change.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetEditorMode(bool on) {
  if (on)
    ShowEditor();
  else
    HideEditor(true);
}

// ---- current cell and selection ----

TGridCoord TCustomGrid::ClampToScrolling(TGridCoord c) const {
  // std::clamp needs a low limit that is not above the high one, and the inner max makes sure of
  // that.
  return {std::clamp(c.X, fixedCols_, std::max(fixedCols_, colCount_ - 1)),
          std::clamp(c.Y, fixedRows_, std::max(fixedRows_, rowCount_ - 1))};
}

// Orders the two corners, so the anchor may lie on either side of the current cell: anchor (3, 4)
// and current (1, 2) give columns 1 to 3 and rows 2 to 4. With goRowSelect the columns widen to
// all the scrolling ones.
TGridRect TCustomGrid::SelectionOf(TGridCoord anchor, TGridCoord current) const {
  TGridRect r{std::min(anchor.X, current.X), std::min(anchor.Y, current.Y), std::max(anchor.X, current.X),
              std::max(anchor.Y, current.Y)};
  if (options_.Contains(goRowSelect)) {
    r.Left = fixedCols_;
    r.Right = colCount_ - 1;
  }
  return r;
}

TGridRect TCustomGrid::Selection() const { return SelectionOf(anchor_, current_); }

// Takes the corners in any order and limits them to the scrolling cells. The anchor goes to the
// bottom right and the current cell to the top left. SelectCell is not asked here, so a handler
// cannot refuse.
void TCustomGrid::SetSelection(TGridRect rect) {
  const TGridCoord a = ClampToScrolling({std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)});
  const TGridCoord c = ClampToScrolling({std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom)});
  // The old block is repainted before the corners change and the new one after, since Selection()
  // reads the corners.
  InvalidateGridRect(Selection());
  anchor_ = a;
  current_ = c;
  InvalidateGridRect(Selection());
  ClampInView();
}

void TCustomGrid::SetCol(int col) { MoveCurrent(col, current_.Y, true, true); }
void TCustomGrid::SetRow(int row) { MoveCurrent(current_.X, row, true, true); }

bool TCustomGrid::SelectCell(int col, int row) {
  bool can = true;
  // The handler can refuse the move by clearing the flag; without a handler the cell can be
  // selected.
  if (OnSelectCell) OnSelectCell(this, col, row, can);
  return can;
}

// Returns true when the current cell or the anchor has changed. A cell outside the scrolling area
// is refused and not limited, so callers such as KeyDown limit the target first.
bool TCustomGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show) {
  if (col < fixedCols_ || col >= colCount_ || row < fixedRows_ || row >= rowCount_) return false;
  const TGridCoord target{col, row};
  // Already there, and there is no range to collapse: the cell is at most scrolled into view.
  if (target == current_ && (!moveAnchor || anchor_ == current_)) {
    if (show) ClampInView();
    return false;
  }
  // Collapsing a range onto the current cell does not change the cell, so SelectCell is asked just
  // for a real move. It must be asked before anything changes, because a refusal leaves all as it
  // was.
  if (target != current_ && !SelectCell(col, row)) return false;
  // Read before HideEditor, which ends the editing of the old cell.
  const bool reopen = editorMode_ && options_.Contains(goAlwaysShowEditor);
  HideEditor(true);
  InvalidateGridRect(Selection());
  InvalidateCell(current_.X, current_.Y);
  current_ = target;
  // When the anchor stays, the selection grows or shrinks between it and the new cell.
  if (moveAnchor) anchor_ = target;
  InvalidateGridRect(Selection());
  InvalidateCell(current_.X, current_.Y);
  if (show) ClampInView();
  if (reopen) ShowEditor();
  return true;
}

// ---- scrolling ----

int TCustomGrid::VisibleRowCount() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // With top row 5 and last whole row 9 the count is 5. It is at least 1, so paging moves even
  // when one row is taller than the window.
  return std::max(1, info.Vert.LastFullVisibleCell - topLeft_.Y + 1);
}

int TCustomGrid::VisibleColCount() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  return std::max(1, info.Horz.LastFullVisibleCell - topLeft_.X + 1);
}

namespace {

// The smallest first cell that still shows the last cell whole.
int MaxFirstCell(const TGridAxisDrawInfo& a) {
  // Walks back from the last cell while the cells still fit. With room for 100 and ten cells of 30
  // plus 1, the sums are 31, 62, 93 and 124, so cell 7 is the highest first cell. A last cell
  // larger than the room is itself the answer.
  const int room = a.GridExtent - a.FixedBoundary;
  int used = 0;
  int first = a.GridCellCount - 1;
  for (int i = a.GridCellCount - 1; i >= a.FixedCellCount; --i) {
    used += a.GetExtent(i) + a.EffectiveLineWidth;
    if (used > room + a.EffectiveLineWidth) break;
    first = i;
  }
  return std::max(first, a.FixedCellCount);
}

}  // namespace

// Limits the position between the first scrolling cell and the highest first cell, so callers may
// pass any value, such as one page too far. Nothing is repainted or reported when the position
// stays the same.
void TCustomGrid::MoveTopLeft(int col, int row) {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  col = std::clamp(col, fixedCols_, std::max(fixedCols_, MaxFirstCell(info.Horz)));
  row = std::clamp(row, fixedRows_, std::max(fixedRows_, MaxFirstCell(info.Vert)));
  if (col == topLeft_.X && row == topLeft_.Y) return;
  topLeft_ = {col, row};
  Invalidate();
  UpdateScrollBars();
  PlaceEditor();
  // Raised last, when the position, the scroll bars and the editor already agree.
  TopLeftChanged();
}

void TCustomGrid::SetTopRow(int row) { MoveTopLeft(topLeft_.X, row); }
void TCustomGrid::SetLeftCol(int col) { MoveTopLeft(col, topLeft_.Y); }

void TCustomGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Does nothing here; the string grid overrides it to resize its cells.
void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::ClampInView() {
  // Without a client area no cell fits, and the calculation would scroll for no reason.
  if (ClientWidth() <= 0 || ClientHeight() <= 0) return;
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // The first cell from which `target` still shows whole.
  auto firstShowing = [](const TGridAxisDrawInfo& a, int target) {
    // Walks back from the target while the cells fit. With room for 100 and cells of 30 plus 1,
    // target 9 gives first cell 7. A target larger than the room becomes the first cell itself.
    const int room = a.GridExtent - a.FixedBoundary;
    int used = 0;
    int first = target;
    for (int i = target; i >= a.FixedCellCount; --i) {
      used += a.GetExtent(i) + a.EffectiveLineWidth;
      if (used > room + a.EffectiveLineWidth) break;
      first = i;
    }
    return first;
  };
  int col = topLeft_.X;
  int row = topLeft_.Y;
  // Scrolls no further than needed: a cell before the shown part becomes the first one, a cell
  // after it becomes the last whole one, and a visible cell moves nothing.
  if (current_.X < topLeft_.X)
    col = current_.X;
  else if (current_.X > info.Horz.LastFullVisibleCell)
    col = firstShowing(info.Horz, current_.X);
  if (current_.Y < topLeft_.Y)
    row = current_.Y;
  else if (current_.Y > info.Vert.LastFullVisibleCell)
    row = firstShowing(info.Vert, current_.Y);
  MoveTopLeft(col, row);
}

void TCustomGrid::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  const HWND hwnd = Handle();
  TGridDrawInfo info;
  CalcDrawInfo(info);
  auto update = [&](int bar, const TGridAxisDrawInfo& a, int pos, bool wanted) {
    // A bar that the window was not created with is left alone, since SetScrollInfo could make it
    // appear.
    if (!wanted) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = a.FixedCellCount;
    // Windows lets the thumb reach nMax - nPage + 1. With 10 cells, 1 of them fixed, and a highest
    // first cell of 7, nMax is 9 and the page is 3, so the thumb stops at 7.
    si.nMax = std::max(a.FixedCellCount, a.GridCellCount - 1);
    // Page: so that the highest position is the highest first cell.
    si.nPage = UINT(std::max(1, si.nMax - MaxFirstCell(a) + 1));
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, TRUE);
  };
  update(SB_VERT, info.Vert, topLeft_.Y, scrollBars_ == ssVertical || scrollBars_ == ssBoth);
  update(SB_HORZ, info.Horz, topLeft_.X, scrollBars_ == ssHorizontal || scrollBars_ == ssBoth);
}

void TCustomGrid::ScrollMessage(TMessage& message, bool vertical) {
  const int code = int(LOWORD(message.WParam));
  const int thumb = int(SHORT(HIWORD(message.WParam)));
  const int pos = vertical ? topLeft_.Y : topLeft_.X;
  const int page = vertical ? VisibleRowCount() : VisibleColCount();
  const int fixed = vertical ? fixedRows_ : fixedCols_;
  const int count = vertical ? rowCount_ : colCount_;
  int target = pos;
  switch (code) {
    // The targets are not limited here; MoveTopLeft does that, so a step past either end stays at
    // the end.
    case SB_LINEUP: target = pos - 1; break;
    case SB_LINEDOWN: target = pos + 1; break;
    case SB_PAGEUP: target = pos - page; break;
    case SB_PAGEDOWN: target = pos + page; break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the grid stays still during the drag and moves once, at
      // SB_THUMBPOSITION.
      if (!options_.Contains(goThumbTracking)) return;
      target = thumb;
      break;
    case SB_THUMBPOSITION: target = thumb; break;
    case SB_TOP: target = fixed; break;
    // The last cell lies past the highest first cell as a rule, and MoveTopLeft brings it back to
    // that one.
    case SB_BOTTOM: target = count - 1; break;
    default: return;
  }
  if (vertical)
    MoveTopLeft(topLeft_.X, target);
  else
    MoveTopLeft(target, topLeft_.Y);
  message.Result = 0;
}

// ---- geometry ----

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& info) const { CalcDrawInfoXY(info, ClientWidth(), ClientHeight()); }

void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo& info, int userWidth, int userHeight) const {
  // Vertical lines take up width, so they belong to the horizontal axis. An axis has one line
  // width for fixed and scrolling cells alike, so either option reserves the room in both parts,
  // and DrawLines paints it in the cell colour where the option is off.
  const bool vertLines = options_.Contains(goVertLine) || options_.Contains(goFixedVertLine);
  const bool horzLines = options_.Contains(goHorzLine) || options_.Contains(goFixedHorzLine);
  FillAxis(info.Horz, userWidth, fixedCols_, topLeft_.X, colCount_, vertLines ? gridLineWidth_ : 0,
           [this](int i) { return ColWidths(i); });
  FillAxis(info.Vert, userHeight, fixedRows_, topLeft_.Y, rowCount_, horzLines ? gridLineWidth_ : 0,
           [this](int i) { return RowHeights(i); });
}

// Gives the pixel where a cell starts, or -1 when it is scrolled away or past the client area.
// With a fixed boundary of 21, first cell 3 and cells of 30 plus 1, cell 4 starts at 52.
int TCustomGrid::LinePos(const TGridAxisDrawInfo& axis, int line) {
  if (line < 0 || line >= axis.GridCellCount) return -1;
  int start = 0;
  if (line < axis.FixedCellCount) {
    for (int i = 0; i < line; ++i) start += axis.GetExtent(i) + axis.EffectiveLineWidth;
    return start;
  }
  if (line < axis.FirstGridCell) return -1;
  start = axis.FixedBoundary;
  for (int i = axis.FirstGridCell; i < line; ++i) {
    start += axis.GetExtent(i) + axis.EffectiveLineWidth;
    if (start >= axis.GridExtent) return -1;
  }
  return start < axis.GridExtent ? start : -1;
}

// Turns a range of cells on one axis into pixels. False means that nothing of it shows, and the
// outputs are then not to be used.
bool TCustomGrid::CalcAxis(const TGridAxisDrawInfo& axis, int gridRectMin, int gridRectMax, int& screenRectMin,
                           int& screenRectMax, bool includeLine) {
  if (gridRectMin > gridRectMax) std::swap(gridRectMin, gridRectMax);
  // Scrolled-away cells of the block are not shown: start at the first shown one.
  if (gridRectMin >= axis.FixedCellCount && gridRectMin < axis.FirstGridCell) {
    if (gridRectMax < axis.FirstGridCell) return false;
    gridRectMin = axis.FirstGridCell;
  }
  // The range starts among the fixed cells and ends among the scrolled-away ones, so just its
  // fixed part shows. With 2 fixed cells and first cell 5, the range 0 to 3 becomes 0 to 1.
  if (gridRectMax >= axis.FixedCellCount && gridRectMax < axis.FirstGridCell) gridRectMax = axis.FixedCellCount - 1;
  screenRectMin = LinePos(axis, gridRectMin);
  if (screenRectMin < 0) return false;
  const int maxStart = LinePos(axis, gridRectMax);
  // The range ends beyond the visible cells, so it is cut at the end of the drawn grid.
  if (maxStart < 0) {
    screenRectMax = axis.GridBoundary;
  } else {
    screenRectMax = maxStart + axis.GetExtent(gridRectMax);
    if (includeLine) screenRectMax += axis.EffectiveLineWidth;
  }
  // Cells of size 0 give an empty span, which counts as not visible.
  return screenRectMax > screenRectMin;
}

TRect TCustomGrid::GridRectToScreenRect(TGridRect rect, bool includeLine) const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  TRect r;
  if (!CalcAxis(info.Horz, rect.Left, rect.Right, r.Left, r.Right, includeLine)) return TRect();
  if (!CalcAxis(info.Vert, rect.Top, rect.Bottom, r.Top, r.Bottom, includeLine)) return TRect();
  return r;
}

TRect TCustomGrid::BoxRect(int left, int top, int right, int bottom) const {
  return GridRectToScreenRect({left, top, right, bottom}, false);
}

TRect TCustomGrid::CellRect(int col, int row) const { return BoxRect(col, row, col, row); }

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  const int col = AxisCoord(info.Horz, x);
  const int row = AxisCoord(info.Vert, y);
  // A point that misses on one axis hits no cell, so both indexes become -1 and callers may test
  // either one.
  if (col < 0 || row < 0) return {-1, -1};
  return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  const TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

void TCustomGrid::InvalidateGridRect(TGridRect rect) {
  if (!HandleAllocated()) return;
  // The lines are included, so they are painted again together with the cells.
  const TRect r = GridRectToScreenRect(rect, true);
  if (r.IsEmpty()) return;
  const RECT rr = ToRECT(r);
  InvalidateRect(Handle(), &rr, FALSE);
}

void TCustomGrid::InvalidateCell(int col, int row) { InvalidateGridRect({col, row, col, row}); }
void TCustomGrid::InvalidateRow(int row) { InvalidateGridRect({0, row, colCount_ - 1, row}); }
void TCustomGrid::InvalidateCol(int col) { InvalidateGridRect({col, 0, col, rowCount_ - 1}); }

// ---- moves ----

namespace {

// Moves one entry and shifts those in between by one place. In a b c d e, moving 1 to 3 gives a c
// d b e, and 3 to 1 gives a d b c e. Both indexes must lie within the container.
template <class V>
void MoveEntry(V& v, int from, int to) {
  if (from < to)
    std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
  else
    std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

// Where index ends up when the entry at from moves to to.
int MovedIndex(int index, int from, int to) {
  // Must agree with MoveEntry. For a move from 1 to 3, index 1 becomes 3, 2 becomes 1, 3 becomes
  // 2, and 0 and 4 stay.
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (from > to && index >= to && index < from) return index + 1;
  return index;
}

}  // namespace

// Sizes, data, current cell and anchor move together, so the selection stays on the same content.
// The event comes last, and its handler sees the finished order.
void TCustomGrid::MoveRow(int fromIndex, int toIndex) {
  if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ || toIndex >= rowCount_) return;
  MoveEntry(rowHeights_, fromIndex, toIndex);
  MoveRowData(fromIndex, toIndex);
  // A row moved into the fixed part would take the current cell with it, so the index is limited
  // to the scrolling rows.
  current_.Y = std::clamp(MovedIndex(current_.Y, fromIndex, toIndex), fixedRows_, rowCount_ - 1);
  anchor_.Y = std::clamp(MovedIndex(anchor_.Y, fromIndex, toIndex), fixedRows_, rowCount_ - 1);
  Invalidate();
  RowMoved(fromIndex, toIndex);
}

void TCustomGrid::MoveColumn(int fromIndex, int toIndex) {
  if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_) return;
  // Widths move before the data hook and the selection after it, in the same order as in MoveRow.
  MoveEntry(colWidths_, fromIndex, toIndex);
  MoveColumnData(fromIndex, toIndex);
  current_.X = std::clamp(MovedIndex(current_.X, fromIndex, toIndex), fixedCols_, colCount_ - 1);
  anchor_.X = std::clamp(MovedIndex(anchor_.X, fromIndex, toIndex), fixedCols_, colCount_ - 1);
  Invalidate();
  ColumnMoved(fromIndex, toIndex);
}

// Empty here because this class stores no cell data; the string grid moves its rows and cells in
// these hooks.
void TCustomGrid::MoveRowData(int, int) {}
void TCustomGrid::MoveColumnData(int, int) {}

void TCustomGrid::RowMoved(int fromIndex, int toIndex) {
  if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
}

void TCustomGrid::ColumnMoved(int fromIndex, int toIndex) {
  if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

// ---- painting ----

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

bool TCustomGrid::IsGridFocused() const { return Focused(); }

// Draws the lines of one region, with stops as its left, top, right and bottom. The walk starts at
// the given cell, which must be the one whose edge lies on the left or top stop.
void TCustomGrid::DrawLines(const TGridDrawInfo& info, bool doHorz, bool doVert, int startCol, int startRow,
                            const int (&stops)[4], TColor onColor, TColor offColor) {
  TCanvas* canvas = Canvas();
  const int vw = info.Horz.EffectiveLineWidth;  // vertical lines sit between columns
  const int hw = info.Vert.EffectiveLineWidth;
  if (vw > 0) {
    canvas->Brush()->SetStyle(bsSolid);
    // A line that is switched off is still painted, in the cell colour, because its room is
    // reserved and would otherwise keep old pixels.
    canvas->Brush()->SetColor(doVert ? onColor : offColor);
    int x = stops[0];
    for (int c = startCol; c < colCount_ && x < stops[2]; ++c) {
      x += ColWidths(c);
      canvas->FillRect(TRect(x, stops[1], x + vw, stops[3]));
      x += vw;
    }
  }
  if (hw > 0) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(doHorz ? onColor : offColor);
    int y = stops[1];
    for (int r = startRow; r < rowCount_ && y < stops[3]; ++r) {
      y += RowHeights(r);
      canvas->FillRect(TRect(stops[0], y, stops[2], y + hw));
      y += hw;
    }
  }
}

// Paints the cells of one region from a start cell and pixel up to the stop pixel. The last cell
// may run past the stop and is then cut by the window edge.
void TCustomGrid::DrawCells(const TGridDrawInfo& info, int startCol, int startRow, int startX, int startY, int stopX,
                            int stopY, TColor color, TGridDrawState includeDrawState) {
  TCanvas* canvas = Canvas();
  const TRect clip = canvas->ClipRect();
  const TGridRect sel = Selection();
  const bool focusedGrid = IsGridFocused();
  int y = startY;
  for (int row = startRow; row < rowCount_ && y < stopY; ++row) {
    int x = startX;
    const int h = RowHeights(row);
    for (int col = startCol; col < colCount_ && x < stopX; ++col) {
      const TRect where(x, y, x + ColWidths(col), y + h);
      // Moved on before the checks below, because a skipped cell must still shift the ones after
      // it.
      x = where.Right + info.Horz.EffectiveLineWidth;
      // Hidden cells of size 0 and cells outside the area to repaint are skipped, which also saves
      // calling the draw handler for them.
      if (where.IsEmpty() || !Intersects(where, clip)) continue;
      TGridDrawState state = includeDrawState;
      const bool focused = focusedGrid && col == current_.X && row == current_.Y;
      if (focused) state << gdFocused;
      if (!state.Contains(gdFixed) && sel.Contains(col, row)) state << gdSelected;
      // The editor covers this cell, so it is not painted underneath.
      if (focused && options_.Contains(goEditing) && editorMode_) continue;
      if (defaultDrawing_) {
        // Set again for every cell, because a highlighted cell changes the font colour and a draw
        // handler may change more.
        canvas->SetFont(Font());
        canvas->Brush()->SetStyle(bsSolid);
        // The focused cell keeps its normal colours inside a selection, so it stands out, unless
        // goDrawFocusSelected or goRowSelect asks for the highlight.
        const bool highlight = state.Contains(gdSelected) &&
                               (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
                                options_.Contains(goRowSelect));
        if (highlight) {
          canvas->Brush()->SetColor(clHighlight);
          canvas->Font()->SetColor(clHighlightText);
        } else {
          canvas->Brush()->SetColor(color);
        }
        canvas->FillRect(where);
      }
      // Comes after the background fill, which would otherwise cover the content.
      DrawCell(col, row, where, state);
      if (defaultDrawing_ && state.Contains(gdFixed)) {
        RECT r = ToRECT(where);
        UINT sides = 0;
        if (options_.Contains(goFixedVertLine)) sides |= BF_LEFT | BF_RIGHT;
        if (options_.Contains(goFixedHorzLine)) sides |= BF_TOP | BF_BOTTOM;
        if (sides) DrawEdge(canvas->Handle(), &r, BDR_RAISEDINNER, sides);
      }
      // With goRowSelect the focus frame goes around the whole row and is drawn in Paint, not
      // here.
      if (defaultDrawing_ && focused && !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor)) &&
          !options_.Contains(goRowSelect))
        canvas->DrawFocusRect(where);
    }
    y += h + info.Vert.EffectiveLineWidth;
  }
}

// Splits the grid at the fixed boundaries into corner, top, left and scrolling body. Lines and
// cells are painted region by region, and the rest of the client area is filled at the end. The
// control is opaque, so these steps together must cover all of it.
void TCustomGrid::Paint() {
  TCanvas* canvas = Canvas();
  TGridDrawInfo info;
  CalcDrawInfo(info);
  const int fx = info.Horz.FixedBoundary, fy = info.Vert.FixedBoundary;
  const int gx = info.Horz.GridBoundary, gy = info.Vert.GridBoundary;
  if (info.Horz.EffectiveLineWidth > 0 || info.Vert.EffectiveLineWidth > 0) {
    const bool fixedHorz = options_.Contains(goFixedHorzLine), fixedVert = options_.Contains(goFixedVertLine);
    DrawLines(info, fixedHorz, fixedVert, 0, 0, {0, 0, fx, fy}, clBlack, fixedColor_);
    // The top strip scrolls sideways and not down, so it starts at the first shown column but at
    // row 0. The left strip is the reverse.
    DrawLines(info, fixedHorz, fixedVert, topLeft_.X, 0, {fx, 0, gx, fy}, clBlack, fixedColor_);
    DrawLines(info, fixedHorz, fixedVert, 0, topLeft_.Y, {0, fy, fx, gy}, clBlack, fixedColor_);
    DrawLines(info, options_.Contains(goHorzLine), options_.Contains(goVertLine), topLeft_.X, topLeft_.Y,
              {fx, fy, gx, gy}, clSilver, Color());
  }
  DrawCells(info, 0, 0, 0, 0, fx, fy, fixedColor_, {gdFixed});
  DrawCells(info, topLeft_.X, 0, fx, 0, gx, fy, fixedColor_, {gdFixed});
  DrawCells(info, 0, topLeft_.Y, 0, fy, fx, gy, fixedColor_, {gdFixed});
  DrawCells(info, topLeft_.X, topLeft_.Y, fx, fy, gx, gy, Color(), {});
  if (options_.Contains(goRowSelect) && defaultDrawing_ && IsGridFocused()) {
    const TRect focus = GridRectToScreenRect(Selection(), false);
    if (!focus.IsEmpty()) canvas->DrawFocusRect(focus);
  }
  // The client area beyond the last cells.
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Color());
  // The right strip ends at the last row, and the bottom strip takes the full width, so the two do
  // not overlap.
  if (gx < ClientWidth()) canvas->FillRect(TRect(gx, 0, ClientWidth(), gy));
  if (gy < ClientHeight()) canvas->FillRect(TRect(0, gy, ClientWidth(), ClientHeight()));
}

// ---- window ----

void TCustomGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  // Read when the window is made, so SetScrollBars and SetBorderStyle must recreate the window for
  // a change to show.
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // UpdateScrollBars does nothing without a window, so ranges set before this point reach the bars
  // here.
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::Resize() {
  // A larger client area lowers the highest first cell, so the grid may have to scroll back to
  // avoid a gap after the last cell.
  MoveTopLeft(topLeft_.X, topLeft_.Y);
  UpdateScrollBars();
  TCustomControl::Resize();
}

void TCustomGrid::DoEnter() {
  // The focus changes how the selected cells look, so they are repainted on entering and on
  // leaving.
  InvalidateGridRect(Selection());
  TCustomControl::DoEnter();
}

void TCustomGrid::DoExit() {
  InvalidateGridRect(Selection());
  TCustomControl::DoExit();
}

void TCustomGrid::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_VSCROLL:
      ScrollMessage(message, true);
      return;
    case WM_HSCROLL:
      ScrollMessage(message, false);
      return;
    case CM_WANTSPECIALKEY:
      switch (message.WParam) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          // A result of 1 claims the key for the grid, so that it arrives in KeyDown and does not
          // move the focus to another control.
          message.Result = 1;
          return;
        case VK_TAB:
          // Tab is claimed just with goTabs; otherwise the base class answers and Tab can leave
          // the grid.
          message.Result = options_.Contains(goTabs) ? 1 : 0;
          if (message.Result) return;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(message);
}

// ---- keyboard ----

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The base class runs first, and a key set to 0 there has been used up.
  if (key == 0) return;
  const bool ctrl = shift.Contains(ssCtrl);
  const bool rowSelect = options_.Contains(goRowSelect);
  if (options_.Contains(goEditing) && !editorMode_ && (key == VK_F2 || key == VK_RETURN)) {
    ShowEditor();
    key = 0;
    return;
  }
  TGridCoord target = current_;
  const int page = VisibleRowCount();
  switch (key) {
    case VK_UP: target.Y -= 1; break;
    case VK_DOWN: target.Y += 1; break;
    case VK_LEFT:
      if (rowSelect) {
        // A selected row has no current column to show, so the arrow scrolls sideways and the
        // current cell stays.
        MoveTopLeft(topLeft_.X - 1, topLeft_.Y);
        return;
      }
      target.X -= 1;
      break;
    case VK_RIGHT:
      if (rowSelect) {
        MoveTopLeft(topLeft_.X + 1, topLeft_.Y);
        return;
      }
      target.X += 1;
      break;
    case VK_PRIOR:
      if (ctrl) {
        target.Y = topLeft_.Y;
      } else {
        target.Y -= page;
        // The view moves by the same page as the cell, which keeps its place in the window. With
        // top row 10, page 5 and current row 12, Page Down gives top row 15 and row 17.
        MoveTopLeft(topLeft_.X, topLeft_.Y - page);
      }
      break;
    case VK_NEXT:
      if (ctrl) {
        // The last whole row in view, so Ctrl with Page Down does not scroll.
        target.Y = topLeft_.Y + page - 1;
      } else {
        target.Y += page;
        MoveTopLeft(topLeft_.X, topLeft_.Y + page);
      }
      break;
    case VK_HOME:
      if (ctrl || rowSelect)
        target.Y = fixedRows_;
      else
        target.X = fixedCols_;
      break;
    case VK_END:
      if (ctrl || rowSelect)
        target.Y = rowCount_ - 1;
      else
        target.X = colCount_ - 1;
      break;
    case VK_TAB:
      if (!options_.Contains(goTabs) || ctrl) return;
      if (shift.Contains(ssShift)) {
        // Tab runs through the scrolling cells and wraps at both ends. With 5 columns, 1 fixed,
        // Tab in column 4 of row 2 goes to column 1 of row 3, and after the last row to the first
        // scrolling one.
        if (--target.X < fixedCols_) {
          target.X = colCount_ - 1;
          if (--target.Y < fixedRows_) target.Y = rowCount_ - 1;
        }
      } else if (++target.X >= colCount_) {
        target.X = fixedCols_;
        if (++target.Y >= rowCount_) target.Y = fixedRows_;
      }
      MoveCurrent(target.X, target.Y, true, true);
      return;
    default:
      return;
  }
  // At an edge the limited target equals the current cell, so an arrow key does not leave the
  // grid.
  target = ClampToScrolling(target);
  // With Shift the anchor stays and the range grows; without goRangeSelect the anchor follows the
  // cell.
  const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
  MoveCurrent(target.X, target.Y, !extend, true);
}

// ---- mouse ----

bool TCustomGrid::ColumnBorderAt(int x, int y, int& col) const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // Columns are sized in the fixed rows, so a grid without fixed rows has no border to grab.
  if (y < 0 || y >= info.Vert.FixedBoundary) return false;
  const int lw = info.Horz.EffectiveLineWidth;
  auto near = [&](int c, int border) {
    // The line itself and 3 pixels on either side count. A border at 64 with a line of 1 takes x
    // from 61 to 67. Columns are tried from left to right, so the left one wins where two zones
    // overlap.
    if (x >= border - kSizingMargin && x <= border + lw + kSizingMargin - 1) {
      col = c;
      return true;
    }
    return false;
  };
  int start = 0;
  for (int c = 0; c < fixedCols_; ++c) {
    if (near(c, start + ColWidths(c))) return true;
    start += ColWidths(c) + lw;
  }
  for (int c = topLeft_.X; c < colCount_ && start < info.Horz.GridExtent; ++c) {
    if (near(c, start + ColWidths(c))) return true;
    start += ColWidths(c) + lw;
  }
  return false;
}

int TCustomGrid::RowBorderNear(int y) const {
  const TGridCoord c = MouseCoord(0, y);
  // Limits a drop on a fixed row to the first scrolling row. Outside the cells, a point above
  // gives that row too and a point below gives the last row.
  if (c.Y >= 0) return std::max(c.Y, fixedRows_);
  TGridDrawInfo info;
  CalcDrawInfo(info);
  return y < info.Vert.FixedBoundary ? fixedRows_ : rowCount_ - 1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // Noted before SetFocus, so the click that brings the focus to the grid selects a cell and
    // does not open the editor.
    const bool focusedBefore = Focused();
    if (!focusedBefore && CanFocus()) SetFocus();
    int col = -1;
    const TGridCoord cell = MouseCoord(x, y);
    // Tested before the cell, because a border zone lies over the cells and would otherwise start
    // a column move.
    if (options_.Contains(goColSizing) && ColumnBorderAt(x, y, col)) {
      gridState_ = gsColSizing;
      sizingIndex_ = col;
      sizingStart_ = x;
      sizingOriginal_ = ColWidths(col);
    } else if (cell.X >= 0) {
      if (options_.Contains(goRowMoving) && cell.X < fixedCols_ && cell.Y >= fixedRows_) {
        // Pressing a fixed cell of a scrolling row starts a move of the row, and moveTo_ follows
        // the pointer until release. Both start equal, so a plain click moves nothing.
        gridState_ = gsRowMoving;
        moveFrom_ = moveTo_ = cell.Y;
      } else if (options_.Contains(goColMoving) && cell.Y < fixedRows_ && cell.X >= fixedCols_) {
        gridState_ = gsColMoving;
        moveFrom_ = moveTo_ = cell.X;
      } else if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell == current_ && focusedBefore &&
                 options_.Contains(goEditing) && !shift.Contains(ssShift)) {
        ShowEditor();
      } else if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
        const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
        MoveCurrent(cell.X, cell.Y, !extend, true);
        gridState_ = gsSelecting;
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  switch (gridState_) {
    case gsSelecting: {
      TGridCoord cell = MouseCoord(x, y);
      // Positions over fixed cells or outside the grid leave the selection as it is during the
      // drag.
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell != current_)
        MoveCurrent(cell.X, cell.Y, !options_.Contains(goRangeSelect), true);
      break;
    }
    case gsRowMoving:
      moveTo_ = RowBorderNear(y);
      break;
    case gsColMoving: {
      const TGridCoord cell = MouseCoord(x, 0);
      if (cell.X >= fixedCols_) moveTo_ = cell.X;
      break;
    }
    case gsColSizing:
      // Measured from where the drag began, so rounding or limits do not add up: an original width
      // of 64 pressed at x 200 becomes 44 at x 180. Further left it stops at 0.
      SetColWidths(sizingIndex_, std::max(0, sizingOriginal_ + x - sizingStart_));
      break;
    default:
      break;
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    const TGridState state = gridState_;
    // The state is cleared before the move, because MoveRow and MoveColumn raise events whose
    // handlers may run code that depends on it.
    gridState_ = gsNormal;
    if (state == gsRowMoving && moveTo_ != moveFrom_) MoveRow(moveFrom_, moveTo_);
    if (state == gsColMoving && moveTo_ != moveFrom_) MoveColumn(moveFrom_, moveTo_);
    moveFrom_ = moveTo_ = sizingIndex_ = -1;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  // The base class goes first and can use up the message.
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  if (wheelDelta == 0) return false;
  // Turning the wheel towards the user gives a negative delta and moves down. One message moves
  // one row whatever the size of the delta.
  const int row = std::clamp(current_.Y + (wheelDelta < 0 ? 1 : -1), fixedRows_, rowCount_ - 1);
  MoveCurrent(current_.X, row, true, true);
  return true;
}

// ---- TDrawGrid, TStringGrid ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TDrawGrid)

VCL_DEFINE_CLASS_NO_PROPERTIES(TStringGrid)

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {
  // One entry per row, left empty until something is stored in it. A row is either empty or as
  // long as the column count, and the methods below rely on that.
  rows_.resize(size_t(RowCount()));
}

TStringGrid::~TStringGrid() = default;

// Null for a position outside the grid and for a row that was not written yet; readers then return
// an empty text or a null object.
const TStringGrid::Cell* TStringGrid::At(int col, int row) const {
  if (row < 0 || row >= int(rows_.size()) || col < 0 || col >= int(rows_[size_t(row)].size())) return nullptr;
  return &rows_[size_t(row)][size_t(col)];
}

TStringGrid::Cell* TStringGrid::Writable(int col, int row) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount() || size_t(row) >= rows_.size()) return nullptr;
  auto& cells = rows_[size_t(row)];
  // The first write to a row makes all its cells at once. The returned pointer holds until the
  // rows are resized or moved.
  if (cells.empty()) cells.resize(size_t(ColCount()));
  return &cells[size_t(col)];
}

AnsiString TStringGrid::Cells(int col, int row) const {
  const Cell* c = At(col, row);
  return c ? c->text : AnsiString();
}

void TStringGrid::SetCells(int col, int row, const AnsiString& text) {
  // Writing what is already there returns early, so clearing an unused row allocates nothing and
  // causes no repaint.
  if (Cells(col, row) == text) return;
  Cell* c = Writable(col, row);
  if (!c) return;
  c->text = text;
  InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
  const Cell* c = At(col, row);
  return c ? c->object : nullptr;
}

// Stores the bare pointer; nothing in this class deletes the object. The object is not drawn, so
// the cell is not repainted.
void TStringGrid::SetObjects(int col, int row, TObject* object) {
  if (Objects(col, row) == object) return;
  if (Cell* c = Writable(col, row)) c->object = object;
}

// Builds a copy, so changing the list does not change the grid; SetCols writes a list back.
TStringList TStringGrid::Cols(int col) const {
  TStringList list;
  if (col < 0 || col >= ColCount()) return list;
  for (int r = 0; r < RowCount(); ++r) list.AddObject(Cells(col, r), Objects(col, r));
  return list;
}

TStringList TStringGrid::Rows(int row) const {
  TStringList list;
  if (row < 0 || row >= RowCount()) return list;
  for (int c = 0; c < ColCount(); ++c) list.AddObject(Cells(c, row), Objects(c, row));
  return list;
}

void TStringGrid::SetCols(int col, const TStrings& strings) {
  if (col < 0 || col >= ColCount()) return;
  for (int r = 0; r < RowCount(); ++r) {
    // A short list clears the remaining cells and extra entries are ignored. With 5 rows and 3
    // strings, rows 3 and 4 lose their text and object.
    const bool has = r < strings.Count();
    SetCells(col, r, has ? strings[r] : AnsiString());
    SetObjects(col, r, has ? strings.Objects(r) : nullptr);
  }
}

void TStringGrid::SetRows(int row, const TStrings& strings) {
  if (row < 0 || row >= RowCount()) return;
  for (int c = 0; c < ColCount(); ++c) {
    const bool has = c < strings.Count();
    SetCells(c, row, has ? strings[c] : AnsiString());
    SetObjects(c, row, has ? strings.Objects(c) : nullptr);
  }
}

// An empty list makes SetCols clear every text and object in the column.
void TStringGrid::ClearCol(int col) { SetCols(col, TStringList()); }
void TStringGrid::ClearRow(int row) { SetRows(row, TStringList()); }

// Uses the new counts, which the base class has already set. Shrinking drops the cells outside,
// and growing again brings back empty ones.
void TStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
  rows_.resize(size_t(RowCount()));
  for (auto& row : rows_)
    if (!row.empty()) row.resize(size_t(ColCount()));
  TDrawGrid::SizeChanged(oldColCount, oldRowCount);
}

void TStringGrid::MoveRowData(int fromIndex, int toIndex) { MoveEntry(rows_, fromIndex, toIndex); }

void TStringGrid::MoveColumnData(int fromIndex, int toIndex) {
  // A row that was not written has no entries to rotate, so it is left out.
  for (auto& row : rows_)
    if (!row.empty()) MoveEntry(row, fromIndex, toIndex);
}

AnsiString TStringGrid::GetEditText(int col, int row) {
  AnsiString value = Cells(col, row);
  // The handler gets the stored text and can replace it before the editor shows it.
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TStringGrid::SetEditText(int col, int row, const AnsiString& value) {
  // Stored before the base class is called, so the grid already returns the new text there.
  SetCells(col, row, value);
  TDrawGrid::SetEditText(col, row, value);
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // The text is drawn 2 pixels in from the corner and clipped to the cell. The base class then
  // raises OnDrawCell, so a handler can paint over it.
  if (DefaultDrawing()) Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
  TDrawGrid::DrawCell(col, row, rect, state);
}
