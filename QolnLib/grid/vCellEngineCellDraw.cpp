// One cell drawn (or measured) through the display driver's presets: its
// state flags, its frame or grid lines, its text in the font and paper its
// state asks for, and the marks over it.
#include "QolnLib/display/vColor.h"
#include "QolnLib/grid/vCellEngine.h"

namespace {

// Preset numbers of the roles cells are painted in.
constexpr int kBrushLineSelectedHeader = 7;
constexpr int kBrushHeader = 8;
constexpr int kBrushCell = 9;
constexpr int kBrushFocus = 11;
constexpr int kBrushMarkedLine = 12;
constexpr int kBrushSelection = 14;
constexpr int kPenSelected = 1;
constexpr int kPenSortMark = 6;
constexpr int kPenVGrid = 7;
constexpr int kPenHGrid = 8;
// Thickness in pixels of the inverted strip or square that marks a move target.
constexpr int kMarkSize = 5;

}  // namespace

// Only adds flags and never clears one, so the caller must pass an empty set. Header cells never
// become csSelected, even inside a selection; they get an echo flag at the end instead.
void vCellEngine::GetCellState(int col, int row, vCellStateSet& state, int /*unused*/) {
  const bool fixed = col < FixedCols || row < FixedRows;
  if (!fixed)
    for (int32_t i = 0; i < Selections.count; ++i)
      if (Selections.data[i].ContainsCell(col, row)) {
        state.Include(csSelected);
        break;
      }
  if (col == XPos && row == YPos) state.Include(csFocused);
  if (fixed) state.Include(csFixed);
  auto marked = [&](MARKINGITEM item) {
    // The count test lets MarkedCells be shorter than the list of items, and an x of -1 stands for
    // an unset mark.
    return item < MarkedCells.count && MarkedCells.data[item].x != -1 && MarkedCells.data[item] == vPoint<int>(col, row);
  };
  if (marked(miMoveTarget)) state.Include(csMarked);
  // Every order other than ascending yields the descending mark.
  if (marked(miSortColumn)) state.Include(SortOrder == VSORT_ASCENDING ? csSortMarkAsc : csSortMarkDesc);
  if ((col < FixedCols && row == YPos) || (row < FixedRows && col == XPos)) state.Include(csFixedInCursorLine);
  if (col < FixedCols && row == YPosOfMarkedLine) state.Include(csFixedInMarkedLine);
  if (!fixed) return;
  // Header cells echo the selections of their row (left) or column (top).
  const bool left = col < FixedCols && AllowFixedLProect;
  if (!left && !(row < FixedRows && AllowFixedTProect)) return;
  for (int32_t i = 0; i < Selections.count; ++i) {
    // WorkRect is a member used as scratch here, so whatever a caller kept in it is lost once a
    // header cell's state has been computed.
    Selections.data[i].GetNormalized(WorkRect);
    const vRect<int>& s = WorkRect;
    // A selection is whole when it spans all cells outside the headers. With FixedCols 1 and
    // ColCount 10, a row header needs a selection from column 1 to column 9; 1 to 8 gives only
    // csFixedProjected.
    const bool whole = left ? s.left == FixedCols && s.right == ColCount - 1 : s.top == FixedRows && s.bottom == RowCount - 1;
    const bool crosses = left ? s.top <= row && row <= s.bottom : s.left <= col && col <= s.right;
    if (!crosses) continue;
    // The first selection that crosses the line decides, and later ones are not looked at.
    state.Include(whole ? csFixedLineSelected : csFixedProjected);
    return;
  }
}

// The order of the tests is the precedence: selected with focus, selected, then the header echoes
// before the plain header. A focused cell that is not selected keeps font 1 and the ordinary cell
// paper.
void vCellEngine::TuneCellTextByState(vCellStateSet& state) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  int font = 1;
  const vBrush* paper = d->BrushPreset(kBrushCell);
  // Headers take their paper from the brush PreDrawCell left active, so when drawing it has to run
  // first. ActiveBrush is -1 after a configurator has drawn; preset 0 then stands in.
  const vBrush* active = d->BrushPreset(d->ActiveBrush >= 0 ? d->ActiveBrush : 0);
  if (state.Contains(csSelected) && state.Contains(csFocused)) {
    font = 3;
    paper = d->BrushPreset(kBrushFocus);
  } else if (state.Contains(csSelected)) {
    font = 2;
    paper = d->BrushPreset(kBrushSelection);
  } else if (state.Contains(csFixedProjected)) {
    font = 5;
    paper = active;
  } else if (state.Contains(csFixedLineSelected)) {
    font = 6;
    paper = active;
  } else if (state.Contains(csFixed)) {
    font = 4;
    paper = active;
  }
  d->ActivateFont(font);
  if (paper) d->ChangeFontPaper(uint32_t(VColorToRGB(paper->color)));
}

void vCellEngine::PreDrawCell(int col, int row, const vRect<int>& rect, vCellStateSet& state) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  if (state.Contains(csFixed)) {
    int style = 3;
    int brush = kBrushHeader;
    if (state.Contains(csFixedLineSelected)) {
      style = 14;
      brush = kBrushLineSelectedHeader;
    } else if (state.Contains(csFixedProjected)) {
      style = 9;
    } else if (col < FixedCols && row < FixedRows) {
      style = 0;
    } else if (col < FixedCols) {
      style = 2;
    }
    // These line highlights replace the brush chosen above but keep the frame style. The marked
    // line is tested last, so it wins over the cursor line when a header lies in both.
    if ((AllowFixedCLProect && col < FixedCols) || (AllowFixedCTProect && row < FixedRows)) {
      if (state.Contains(csFixedInCursorLine)) brush = kBrushFocus;
      if (state.Contains(csFixedInMarkedLine)) brush = kBrushMarkedLine;
    }
    if (col < FixedCols && row < FixedRows) {
      // A corner cell shows no text, and no text call paints its inside:
      // the frame fills it, or whatever the window showed there before
      // (another sheet's head) would stay.
      d->ActivateBrush(brush);
      d->DrawRect(rect, vFrameStyle(style), true);
    } else {
      // Only the frame is drawn here. The brush is activated afterwards for TuneCellTextByState,
      // which turns its colour into the paper behind the text.
      d->DrawRect(rect, vFrameStyle(style), false);
      d->ActivateBrush(brush);
    }
  } else {
    const bool selected = state.Contains(csSelected);
    d->ActivateBrush(selected && state.Contains(csFocused) ? kBrushFocus : selected ? kBrushSelection : kBrushCell);
    // Grid lines lie on rect.right and rect.bottom. With both kinds on, the vertical line runs to
    // bottom + 1 and takes the corner; with horizontal lines alone, that line is extended to right
    // + 1 instead.
    if (NeedHGrid && NeedVGrid) {
      d->ActivatePen(kPenHGrid);
      d->Line(rect.left, rect.bottom, rect.right, rect.bottom);
      d->ActivatePen(kPenVGrid);
      d->Line(rect.right, rect.top, rect.right, rect.bottom + 1);
    } else if (NeedVGrid) {
      d->ActivatePen(kPenVGrid);
      d->Line(rect.right, rect.top, rect.right, rect.bottom + 1);
    } else if (NeedHGrid) {
      d->ActivatePen(kPenHGrid);
      d->Line(rect.left, rect.bottom, rect.right + 1, rect.bottom);
    }
  }
  if (state.Contains(csSelected)) d->ActivatePen(kPenSelected);
}

// Runs after the text, since the marks lie over it: a strip along the left edge while columns
// move, along the top edge while rows move, and otherwise a small square in the top left corner.
void vCellEngine::PostDrawCell(int /*col*/, int /*row*/, const vRect<int>& rect, vCellStateSet& state) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  if (state.Contains(csMarked)) {
    vRect<int> m = rect;
    if (ColMoving) {
      m.right = m.left + kMarkSize;
    } else if (RowMoving) {
      m.bottom = m.top + kMarkSize;
    } else {
      m.right = m.left + kMarkSize;
      m.bottom = m.top + kMarkSize;
    }
    d->InvertRect(m);
  }
  const bool ascending = state.Contains(csSortMarkAsc);
  if (!ascending && !state.Contains(csSortMarkDesc)) return;
  d->ActivatePen(kPenSortMark);
  // The sort mark's box is 7 by 7, centred vertically near the right edge. For a cell with right
  // 100, top 20 and bottom 40 it spans x 91 to 98 and y 26 to 33, with the tip at x 94.
  vRect<int> box(rect.right - 9, (rect.top + rect.bottom - 7) / 2, rect.right - 2, (rect.top + rect.bottom + 7) / 2);
  box.GetNormalized(box);
  const int mid = (box.left + box.right) / 2;
  // Ascending points down, descending up.
  const int base = ascending ? box.top : box.bottom;
  const int tip = ascending ? box.bottom : box.top;
  d->Line(box.left, base, mid, tip);
  d->LineTo(box.right, base);
  d->LineTo(box.left, base);
}

// With measure set nothing is drawn: the text's extent plus margins goes into Detect. Font
// selection comes first in both cases because the extent depends on it.
void vCellEngine::DrawCellText(int col, int row, const vRect<int>& rect, const zvar& text, vCellStateSet& state,
                               bool measure) {
  TuneCellTextByState(state);
  WorkRect = rect;
  const bool fixed = col < FixedCols || row < FixedRows;
  if (fixed) {
    // DrawCellDef passes header rectangles already widened, so this shrinking brings a top header
    // back to its own rectangle, and a left one to the same with its top one pixel lower.
    WorkRect = vRect<int>(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
  } else {
    // Without a grid line the text area grows over the pixel the line would have taken, so no
    // unpainted gap is left between cells.
    if (!NeedHGrid) WorkRect.bottom += 1;
    if (!NeedVGrid) WorkRect.right += 1;
  }
  vEngineDisplayDriver* d = DisplayDriver;
  if (measure) {
    int32_t w = 0, h = 0;
    if (d) d->TextExtent(text, w, h, -1);
    // A text of 30 by 12 measures 34 by 14 in an ordinary cell and 40 by 14 in a header.
    Detect.MeasuredWidth = w + (fixed ? 10 : 4);
    Detect.MeasuredHeight = h + 2;
    return;
  }
  if (!d) return;
  // The text's rectangle is in window pixels, its point in sheet pixels.
  RECT r{WorkRect.left + d->OriginX, WorkRect.top + d->OriginY, WorkRect.right + d->OriginX,
         WorkRect.bottom + d->OriginY};
  // With OriginX 10 and WorkRect.left 50 the rectangle starts at 60 while the text point is 52;
  // adding the origin to the point as well would break the split described above.
  d->TextRect(r, WorkRect.left + 2, WorkRect.top + (fixed ? 0 : 2), text, false);
}

// Frame, text and marks in that order; a measuring call skips the first and last. Corner cells
// have no text branch, so measuring one leaves the sizes in Detect as they were.
void vCellEngine::DrawCellDef(int col, int row, const vRect<int>& rect, const zvar& text, vCellStateSet& state,
                              bool measure) {
  if (!measure) PreDrawCell(col, row, rect, state);
  const bool leftHeader = col < FixedCols;
  const bool topHeader = row < FixedRows;
  if (!leftHeader && !topHeader) {
    DrawCellText(col, row, rect, text, state, measure);
  } else if (topHeader && !leftHeader) {
    if (!NoFixedTopText)
      DrawCellText(col, row, vRect<int>(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1), text, state,
                   measure);
  } else if (leftHeader && !topHeader) {
    DrawCellText(col, row, vRect<int>(rect.left - 1, rect.top, rect.right + 1, rect.bottom + 1), text, state, measure);
  }
  if (!measure) PostDrawCell(col, row, rect, state);
}

// Offers the cell first to the in-place configurator, then to the object on it, and falls back to
// DrawCellDef. A null state is worked out here.
void vCellEngine::DrawCellOwn(int col, int row, vRect<int>& rect, int objIndex, vCellStateSet* state, bool measure) {
  if (!CellAt(col, row)) return;
  // -2 asks for the owner to be looked up; any other index is used as given.
  if (objIndex == -2) objIndex = OwnerOfCell(col, row);
  vCellStateSet own;
  if (!state) {
    GetCellState(col, row, own, 0);
    state = &own;
  }
  if (ShowThruEditConfigurator(col, row, rect, state, &Detect)) return;
  vCellObject* o = ObjectAt(objIndex);
  if (!o) {
    DrawCellDef(col, row, rect, GetValue(col, row), *state, measure);
    return;
  }
  zvar text = o->ownerCalc ? o->CalcValue(col, row) : GetValue(col, row);
  if (!o->ownerDraw) {
    DrawCellDef(col, row, rect, text, *state, measure);
    return;
  }
  if (!measure && o->preDraw) PreDrawCell(col, row, rect, *state);
  o->OwnerDraw(col, row, rect, text, *state, measure);
  // An object that draws itself reports its size in its own fields; copying them to Detect lets
  // callers read every measurement from one place.
  if (measure) {
    Detect.MeasuredWidth = o->MeasuredWidth;
    Detect.MeasuredHeight = o->MeasuredHeight;
  }
  if (!measure && o->postDraw) PostDrawCell(col, row, rect, *state);
}

// True means the configurator has dealt with the cell and the caller must not draw it; false
// leaves the drawing to the caller.
bool vCellEngine::ShowThruEditConfigurator(int col, int row, vRect<int>& rect, vCellStateSet* state,
                                           CELLDETECT* detect) {
  vCellStateSet own;
  if (!state) {
    GetCellState(col, row, own, -1);
    state = &own;
  }
  // Must follow GetCellState, which may overwrite WorkRect while it checks the selections.
  WorkRect = rect;
  if (!InplaceConfigurator) return false;
  if (col >= FixedCols && row >= FixedRows) {
    if (!NeedHGrid) WorkRect.bottom += 1;
    if (!NeedVGrid) WorkRect.right += 1;
  }
  if (DisplayDriver) DisplayDriver->RemoveClippings(true);
  const zvar* stored = CellAt(col, row);
  // A copy, so that the area stays fixed even if WorkRect is reused during the call.
  const vRect<int> area = WorkRect;
  if (!InplaceConfigurator->ShowFromEdit(InplaceEdit, this, col, row, area, stored ? *stored : zvar(), state, detect))
    return false;
  // The configurator drew with presets of its own choosing.
  if (DisplayDriver) DisplayDriver->ActivePen = DisplayDriver->ActiveBrush = DisplayDriver->ActiveFont = -1;
  return true;
}
