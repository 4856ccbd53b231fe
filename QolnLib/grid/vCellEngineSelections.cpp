// The selection: a list of cell rectangles in the order they were made, the
// last one the current one that extending operations change, each keeping
// the corner it was started from first.
#include <algorithm>
#include <climits>

#include "QolnLib/grid/vCellEngine.h"

namespace {

vRect<int> Normalized(const vRect<int>& r) {
  vRect<int> n;
  r.GetNormalized(n);
  return n;
}

// The list's last rectangle, made (0, 0, 0, 0) first when the list is empty.
vRect<int>& LastRect(ObjArray<vRect<int>>& list) {
  if (list.count == 0) list.Add(vRect<int>());
  return list.data[list.count - 1];
}

// The band toggling of BreakSelection in one direction: lo and hi pick a
// rectangle's extent across the band (rows for a row band).
template <class Lo, class Hi, class Part>
void BreakOut(ObjArray<vRect<int>>& list, vRect<int>& band, bool removeOld, bool normalise, Lo lo, Hi hi,
              Part part) {
  if (normalise) {
    for (int32_t i = 0; i < list.count; ++i) list.data[i] = Normalized(list.data[i]);
    band = Normalized(band);
  }
  for (int32_t i = 0; i < list.count; ++i) {
    // A copy, not a reference: the Add calls below may move the list's memory.
    const vRect<int> r = list.data[i];
    // Just the band's start decides: the first rectangle that holds it is the one broken up, and
    // later ones stay as they are.
    if (lo(r) > lo(band) || lo(band) > hi(r)) continue;
    // Rows 2 to 9 with a band of 4 to 6 leave 2 to 3 and 7 to 9. The pieces go to the end of the
    // list, so index i still names the old rectangle when it is deleted.
    if (lo(r) < lo(band)) list.Add(part(r, lo(r), lo(band) - 1));
    if (hi(r) >= hi(band) + 1) list.Add(part(r, hi(band) + 1, hi(r)));
    if (removeOld) list.Delete(i, 1);
    return;
  }
  // No rectangle holds the band's start, so the band is selected instead, which makes the whole a
  // toggle.
  list.Add(band);
}

}  // namespace

// Rectangles are normalised and cut to the new size: columns 2 to 9 in a sheet of 5 become 2 to 4.
// One that starts outside is deleted, and the index then stays put because the next one has moved
// into its place.
void vCellEngine::ShrinkSelectionSizes(ObjArray<vRect<int>>& list, int cols, int rows) {
  for (int32_t i = 0; i < list.count;) {
    vRect<int> r = Normalized(list.data[i]);
    if (r.left < cols && r.top < rows) {
      r.right = std::min(r.right, cols - 1);
      r.bottom = std::min(r.bottom, rows - 1);
      list.data[i] = r;
      ++i;
    } else {
      list.Delete(i, 1);
    }
  }
}

// To be called once the sheet has become smaller. The cursor is held to the last cell, and one
// that ends up among the fixed cells goes to the first scrolled one.
void vCellEngine::CheckSelectionsSize() {
  for (auto* list : {&Selections, &CopiedRects, &RememberedSelections, &ExtraRects})
    ShrinkSelectionSizes(*list, ColCount, RowCount);
  XPos = std::min(XPos, ColCount - 1);
  YPos = std::min(YPos, RowCount - 1);
  if (XPos < FixedCols) XPos = LeftCol;
  if (YPos < FixedRows) YPos = TopRow;
}

// The search starts at ColCount and RowCount, beyond the last cell. An empty list leaves these
// values in place and returns 0, so the count tells whether the corner means anything.
int vCellEngine::GetUpLeftOfSelectionTo(int& col, int& row, ObjArray<vRect<int>>& list) {
  col = ColCount;
  row = RowCount;
  for (int32_t i = 0; i < list.count; ++i) {
    const vRect<int> n = Normalized(list.data[i]);
    col = std::min(col, n.left);
    row = std::min(row, n.top);
  }
  return list.count;
}

// One shift serves the whole list, so the rectangles keep their places relative to each other:
// left edges 3 and 5 moved to column 10 become 10 and 12. Nothing is cut at the sheet's edge here.
void vCellEngine::MoveUpLeftOfSelectionTo(int col, int row, ObjArray<vRect<int>>& list) {
  int minLeft = 0, minTop = 0;
  GetUpLeftOfSelectionTo(minLeft, minTop, list);
  for (int32_t i = 0; i < list.count; ++i) list.data[i].Offset(col - minLeft, row - minTop);
}

void vCellEngine::BreakSelection(ObjArray<vRect<int>>& list, vRect<int>& band, bool removeOld, bool normalise) {
  BreakOut(
      list, band, removeOld, normalise, [](const vRect<int>& r) { return r.top; },
      [](const vRect<int>& r) { return r.bottom; },
      [](const vRect<int>& r, int from, int to) { return vRect<int>(r.left, from, r.right, to); });
}

// Compares columns alone; the pieces keep the rows of the rectangle they come from, whatever rows
// the band has.
void vCellEngine::BreakSelectionVert(ObjArray<vRect<int>>& list, vRect<int>& band, bool removeOld, bool normalise) {
  BreakOut(
      list, band, removeOld, normalise, [](const vRect<int>& r) { return r.left; },
      [](const vRect<int>& r) { return r.right; },
      [](const vRect<int>& r, int from, int to) { return vRect<int>(from, r.top, to, r.bottom); });
}

// The corners are compared as they stand, so a rectangle drawn from bottom to top does not count
// until it is normalised.
bool vCellEngine::SpansWholeColumns(const vRect<int>& r) const { return r.top == FixedRows && r.bottom == RowCount - 1; }

bool vCellEngine::LastSelectionSpansWholeColumns() const {
  return Selections.count > 0 && SpansWholeColumns(Normalized(Selections.data[Selections.count - 1]));
}

bool vCellEngine::SpansWholeRows(const vRect<int>& r) const { return r.left == FixedCols && r.right == ColCount - 1; }

// Reduces the selection to its current rectangle and that to one corner cell, with the cursor on
// it. Under LineSelect the result is a whole line instead, and the cursor goes to the given cell
// or to the first scrolled column.
void vCellEngine::PointizeSelection(vBorderSet corner, vPoint<int>* cell) {
  vRect<int> r = Selections.count > 0 ? Selections.data[Selections.count - 1] : vRect<int>();
  Selections.SetSize(0);
  Selections.Add(r);
  vRect<int>& s = Selections.data[0];
  if (LineSelect) {
    s.bottom = s.top;
    if (cell) {
      XPos = cell->x;
      YPos = cell->y;
    } else {
      XPos = LeftCol;
      YPos = s.top;
    }
    s.left = FixedCols;
    s.right = ColCount - 1;
    return;
  }
  // Read before the switch, which shrinks the rectangle and would lose both answers.
  const bool wholeColumns = SpansWholeColumns(s);
  const bool wholeRows = SpansWholeRows(s);
  switch (corner) {
    case vbUpLeft: s = vRect<int>(s.left, s.top, s.left, s.top); break;
    case vbUpRight: s = vRect<int>(s.right, s.top, s.right, s.top); break;
    case vbDownLeft: s = vRect<int>(s.left, s.bottom, s.left, s.bottom); break;
    case vbDownRight: s = vRect<int>(s.right, s.bottom, s.right, s.bottom); break;
    default: break;
  }
  // A selection of whole columns stays one: columns 3 to 5 reduced to the upper left become all of
  // column 3, and the cursor keeps its row.
  if (!wholeColumns) {
    YPos = s.bottom;
  } else {
    s.top = FixedRows;
    s.bottom = RowCount - 1;
  }
  if (!wholeRows) {
    XPos = s.right;
  } else {
    s.left = FixedCols;
    s.right = ColCount - 1;
  }
}

// Puts the corners in order in place, so the corner a rectangle was started from is no longer
// known afterwards.
void vCellEngine::Normalize(ObjArray<vRect<int>>& list) {
  for (int32_t i = 0; i < list.count; ++i) list.data[i] = Normalized(list.data[i]);
}

bool vCellEngine::IsInSelection(const vPoint<int>& cell) {
  for (int32_t i = 0; i < Selections.count; ++i)
    if (Selections.data[i].ContainsCell(cell.x, cell.y)) return true;
  return false;
}

// The rectangle is built anew from the anchor to the cell, with the anchor first, so its corners
// may be out of order. A press in the fixed columns selects whole rows and moves just the cursor's
// row; one in the fixed rows does the same for columns.
void vCellEngine::MoveSelectionEnd(const vPoint<int>& cell) {
  if (!AllowSelect) return;
  vRect<int>& s = LastRect(Selections);
  if (AllowFixedSelect && PressInFixedCols) {
    s = vRect<int>(FixedCols, AllowMultiSelect ? SelectionAnchorY : cell.y, ColCount - 1, cell.y);
    YPos = cell.y;
  } else if (AllowFixedSelect && PressInFixedRows) {
    s = vRect<int>(AllowMultiSelect ? SelectionAnchorX : cell.x, FixedRows, cell.x, RowCount - 1);
    XPos = cell.x;
  } else if (!PressInFixedCols && !PressInFixedRows) {
    if (AllowMoveSelectionWithMouseDown) {
      if (LineSelect) {
        const vRect<int> line(FixedCols, AllowMultiSelect ? SelectionAnchorY : cell.y, ColCount - 1, cell.y);
        // LastRect has made sure of at least one entry, so this only cuts the list down. The
        // reference s is not used after it.
        Selections.SetSize(1);
        Selections.data[0] = line;
      } else {
        s = vRect<int>(SelectionAnchorX, SelectionAnchorY, cell.x, cell.y);
        // A corner dragged into the fixed cells is put on the first scrolled column or row.
        if (s.left < FixedCols) s.left = LeftCol;
        if (s.right < FixedCols) s.right = LeftCol;
        if (s.top < FixedRows) s.top = TopRow;
        if (s.bottom < FixedRows) s.bottom = TopRow;
      }
    }
    XPos = cell.x;
    YPos = cell.y;
  }
  XPos = std::max(XPos, FixedCols);
  YPos = std::max(YPos, FixedRows);
}

void vCellEngine::CheckSelectionsBounds() {
  for (int32_t i = 0; i < Selections.count;) {
    vRect<int>& r = Selections.data[i];
    // An all-zero rectangle is the one LastRect makes for an empty list and is dropped, not pulled
    // into the sheet.
    if (r == vRect<int>()) {
      Selections.Delete(i, 1);
      continue;
    }
    // Each edge is pulled by itself, without normalising: with one fixed column and LeftCol 6, an
    // edge at 0 goes to 6.
    const auto pull = [](int& v, int fixed, int first, int last) {
      if (v < fixed) v = first;
      if (v > last) v = last;
    };
    pull(r.left, FixedCols, LeftCol, ColCount - 1);
    pull(r.right, FixedCols, LeftCol, ColCount - 1);
    pull(r.top, FixedRows, TopRow, RowCount - 1);
    pull(r.bottom, FixedRows, TopRow, RowCount - 1);
    ++i;
  }
}

// Moves the cursor itself; the returned point is its new place.
vPoint<int> vCellEngine::FindNextCellByDir(const vDirectionSet& dir) {
  FindNextVisCellByDir(dir, XPos, YPos);
  return vPoint<int>(XPos, YPos);
}

// With toggle, an exact match anywhere in the list clears the whole selection, other rectangles
// included.
void vCellEngine::SelectAll(bool toggle, bool withFixed) {
  const vRect<int> whole(withFixed ? 0 : FixedCols, withFixed ? 0 : FixedRows, ColCount - 1, RowCount - 1);
  if (toggle)
    for (int32_t i = 0; i < Selections.count; ++i)
      if (Selections.data[i] == whole) {
        Selections.SetSize(0);
        return;
      }
  Selections.SetSize(0);
  Selections.Add(whole);
}

void vCellEngine::SelectFocusCell() {
  Selections.SetSize(0);
  Selections.Add(vRect<int>(XPos, YPos, XPos, YPos));
}
