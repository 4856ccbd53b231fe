// The selection list's own operations on a sheet of 10 columns and 10 rows
// with one fixed column and row: splitting bands out, collapsing to a corner,
// growing from the anchor, the whole-grid toggle, clipping, moving, and the
// walk through a marking's rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Rects = std::vector<vRect<int>>;

// Copies the list's first count entries in list order with their corners as stored, so a
// comparison also catches a wrong order of rectangles or a swapped corner.
Rects Of(const ObjArray<vRect<int>>& list) { return Rects(list.data, list.data + list.count); }

// Adds the rectangles exactly as given, without normalising them; the cases with reversed corners
// depend on that.
void Set(ObjArray<vRect<int>>& list, const Rects& rects) {
  list.SetSize(0);
  for (const vRect<int>& r : rects) list.Add(r);
}

class SelectionsTest : public ::testing::Test {
protected:
  // With one fixed column and row on a 10 by 10 sheet the scrollable cells run from 1 to 9 both
  // ways, so {1, y, 9, y} is a whole row and {x, 1, x, 9} a whole column in the cases below.
  SelectionsTest() : s(t.AddSheet("S")) {
    s.FixedCols = 1;
    s.FixedRows = 1;
    s.Selections.SetSize(0);
  }
  TestBook t;
  // Refers to a sheet created through t, so it must stay declared after t: members are initialised
  // in the order of their declaration.
  vCellEngine& s;
};

// A row band cuts by its rows alone. Band row 4 against a rectangle of rows 2 to 6 leaves rows 2
// to 3 and 5 to 6, both with the rectangle's own columns 2 to 4.
TEST_F(SelectionsTest, BreakingABandSplitsTheFirstRectangleCoveringItsRowOrAddsTheBand) {
  struct Case {
    const char* what;
    Rects before;
    vRect<int> band;
    Rects after;
  };
  // Rectangles read left, top, right, bottom. What remains of a split rectangle goes to the end of
  // the list: in the case with two covering rectangles the untouched second one moves to the front
  // and the rest of the first, rows 1 to 8, follows it.
  const Case cases[] = {
      {"middle row", {{2, 2, 4, 6}}, {1, 4, 9, 4}, {{2, 2, 4, 3}, {2, 5, 4, 6}}},
      {"first row of the rectangle: only the part below", {{2, 4, 4, 6}}, {1, 4, 9, 4}, {{2, 5, 4, 6}}},
      {"a one-row rectangle disappears", {{2, 4, 4, 4}}, {1, 4, 9, 4}, {}},
      {"columns are not looked at", {{7, 3, 8, 5}}, {1, 5, 2, 5}, {{7, 3, 8, 4}}},
      {"no rectangle covers the row: the band is added", {{2, 2, 4, 3}}, {1, 7, 9, 7}, {{2, 2, 4, 3}, {1, 7, 9, 7}}},
      {"only the first covering rectangle", {{1, 1, 2, 9}, {5, 1, 6, 9}}, {1, 9, 9, 9}, {{5, 1, 6, 9}, {1, 1, 2, 8}}},
      {"stored corners are normalised first", {{4, 6, 2, 2}}, {9, 3, 1, 3}, {{2, 2, 4, 2}, {2, 4, 4, 6}}},
  };
  for (const Case& c : cases) {
    Set(s.Selections, c.before);
    vRect<int> band = c.band;
    // The third argument is removeOld. The band is handed over as a local copy because the case
    // table is const.
    vCellEngine::BreakSelection(s.Selections, band, true, true);
    EXPECT_EQ(Of(s.Selections), c.after) << c.what;
  }
  // Without removeOld the covering rectangle stays and the parts are added.
  Set(s.Selections, {{2, 2, 4, 6}});
  vRect<int> band(1, 4, 9, 4);
  vCellEngine::BreakSelection(s.Selections, band, false, true);
  EXPECT_EQ(Of(s.Selections), (Rects{{2, 2, 4, 6}, {2, 2, 4, 3}, {2, 5, 4, 6}}));
  // The column band keeps the rows of the rectangle it splits.
  Set(s.Selections, {{2, 3, 6, 5}});
  // Column 4 cuts columns 2 to 6 into 2 to 3 and 5 to 6. The band itself spans rows 1 to 9, but
  // the parts stay at rows 3 to 5.
  vRect<int> column(4, 1, 4, 9);
  vCellEngine::BreakSelectionVert(s.Selections, column, true, true);
  EXPECT_EQ(Of(s.Selections), (Rects{{2, 3, 3, 5}, {5, 3, 6, 5}}));
}

// PointizeSelection works on the last rectangle, drops the others and moves the cursor along with
// the corner it keeps.
TEST_F(SelectionsTest, PointizingCollapsesTheLastRectangleToACornerAndKeepsWholeLines) {
  struct Case {
    const char* what;
    vRect<int> last;
    vBorderSet corner;
    vRect<int> result;
    int xPos, yPos;
  };
  // In the line cases one cursor coordinate keeps its starting value 2: the row for whole columns,
  // the column for whole rows. The value that is no corner leaves the rectangle alone and still
  // puts the cursor at its lower right, (6, 8).
  const Case cases[] = {
      {"up-left", {3, 4, 6, 8}, vbUpLeft, {3, 4, 3, 4}, 3, 4},
      {"up-right", {3, 4, 6, 8}, vbUpRight, {6, 4, 6, 4}, 6, 4},
      {"down-left", {3, 4, 6, 8}, vbDownLeft, {3, 8, 3, 8}, 3, 8},
      {"down-right", {3, 4, 6, 8}, vbDownRight, {6, 8, 6, 8}, 6, 8},
      {"another value leaves it", {3, 4, 6, 8}, vbUp, {3, 4, 6, 8}, 6, 8},
      // Whole columns stay whole: only the right column is kept, the cursor row stays.
      {"whole columns", {3, 1, 6, 9}, vbDownRight, {6, 1, 6, 9}, 6, 2},
      {"whole rows", {1, 4, 9, 5}, vbUpLeft, {1, 4, 9, 4}, 2, 4},
  };
  for (const Case& c : cases) {
    // The extra rectangle in front must be gone afterwards, since each result is a list of one.
    Set(s.Selections, {{1, 1, 1, 1}, c.last});
    s.XPos = s.YPos = 2;
    s.PointizeSelection(c.corner, nullptr);
    EXPECT_EQ(Of(s.Selections), Rects{c.result}) << c.what;
    EXPECT_EQ(s.XPos, c.xPos) << c.what;
    EXPECT_EQ(s.YPos, c.yPos) << c.what;
  }
  // A line-selecting sheet keeps the top row as a whole row.
  s.LineSelect = true;
  s.LeftCol = 2;
  // The corner asked for is the lower right, yet row 4 and not row 8 survives when lines are
  // selected.
  Set(s.Selections, {{3, 4, 6, 8}});
  s.PointizeSelection(vbDownRight, nullptr);
  EXPECT_EQ(Of(s.Selections), (Rects{{1, 4, 9, 4}}));
  EXPECT_EQ(s.XPos, 2);
  EXPECT_EQ(s.YPos, 4);
  vPoint<int> cell(5, 7);
  // A cell passed in decides the cursor: the selection lies in row 4, but YPos becomes 7.
  s.PointizeSelection(vbDownRight, &cell);
  EXPECT_EQ(s.XPos, 5);
  EXPECT_EQ(s.YPos, 7);
  // An empty list gets a rectangle at (0, 0) first.
  s.LineSelect = false;
  s.Selections.SetSize(0);
  s.PointizeSelection(vbUpLeft, nullptr);
  EXPECT_EQ(Of(s.Selections), (Rects{{0, 0, 0, 0}}));
}

// The last rectangle is rebuilt between the anchor and the target cell, and the press flags or
// LineSelect then widen it to whole lines.
TEST_F(SelectionsTest, MovingTheSelectionEndGrowsTheLastRectangleFromTheAnchor) {
  struct Case {
    const char* what;
    bool lineSelect, multi, pressCols, pressRows, withMouse;
    vRect<int> result;
    int xPos, yPos;
  };
  // Anchor (3, 2), target cell (5, 6), the cursor at (1, 1) before.
  const Case cases[] = {
      {"plain", false, true, false, false, true, {3, 2, 5, 6}, 5, 6},
      {"row header press", false, true, true, false, true, {1, 2, 9, 6}, 1, 6},
      {"row header press without multi-select", false, false, true, false, true, {1, 6, 9, 6}, 1, 6},
      {"column header press", false, true, false, true, true, {3, 1, 5, 9}, 5, 1},
      {"line select", true, true, false, false, true, {1, 2, 9, 6}, 5, 6},
      {"not with the mouse down: only the cursor", false, true, false, false, false, {7, 7, 7, 7}, 5, 6},
  };
  // The cases share one sheet, so each round sets every flag, the anchor and the cursor anew;
  // otherwise a case would inherit the state of the one before.
  for (const Case& c : cases) {
    s.LineSelect = c.lineSelect;
    s.AllowMultiSelect = c.multi;
    s.PressInFixedCols = c.pressCols;
    s.PressInFixedRows = c.pressRows;
    s.AllowMoveSelectionWithMouseDown = c.withMouse;
    s.SelectionAnchorX = 3;
    s.SelectionAnchorY = 2;
    s.XPos = s.YPos = 1;
    // A rectangle no move would produce: still finding it afterwards shows that the list was not
    // touched.
    Set(s.Selections, {{7, 7, 7, 7}});
    s.MoveSelectionEnd(vPoint<int>(5, 6));
    EXPECT_EQ(Of(s.Selections), Rects{c.result}) << c.what;
    EXPECT_EQ(s.XPos, c.xPos) << c.what;
    EXPECT_EQ(s.YPos, c.yPos) << c.what;
  }
}

TEST_F(SelectionsTest, MovingTheSelectionEndPullsFixedCellsAndRespectsAllowSelect) {
  s.LeftCol = 3;
  s.TopRow = 4;
  s.SelectionAnchorX = 0;
  s.SelectionAnchorY = 0;
  s.Selections.SetSize(0);
  // Anchor (0, 0) is pulled to the first scrolled cell (3, 4), and target row 0 is pulled to row 4
  // as well, which gives {3, 4, 6, 4}. The cursor is held only to the fixed rows, so YPos becomes
  // 1 and not 4.
  s.MoveSelectionEnd(vPoint<int>(6, 0));
  EXPECT_EQ(Of(s.Selections), (Rects{{3, 4, 6, 4}}));
  EXPECT_EQ(s.XPos, 6);
  EXPECT_EQ(s.YPos, 1);  // raised to FixedRows

  // With selecting off neither the list nor the cursor may change.
  s.AllowSelect = false;
  s.XPos = s.YPos = 2;
  s.MoveSelectionEnd(vPoint<int>(8, 8));
  EXPECT_EQ(Of(s.Selections), (Rects{{3, 4, 6, 4}}));
  EXPECT_EQ(s.XPos, 2);
  EXPECT_EQ(s.YPos, 2);
}

TEST_F(SelectionsTest, SelectAllTogglesTheWholeGridAndBoundsAndShrinkingClip) {
  s.SelectAll(true, false);
  EXPECT_EQ(Of(s.Selections), (Rects{{1, 1, 9, 9}}));
  // The list already holds exactly the whole grid, so the same call empties it.
  s.SelectAll(true, false);
  EXPECT_TRUE(Of(s.Selections).empty());
  // Stored corner order matters: a reversed whole grid is not toggled off.
  Set(s.Selections, {{9, 9, 1, 1}});
  s.SelectAll(true, false);
  EXPECT_EQ(Of(s.Selections), (Rects{{1, 1, 9, 9}}));
  // Called this way the rectangle starts at 0 and takes in the fixed column and row.
  s.SelectAll(false, true);
  EXPECT_EQ(Of(s.Selections), (Rects{{0, 0, 9, 9}}));

  s.LeftCol = 2;
  s.TopRow = 3;
  // Both {0, 0, 0, 0} entries are removed. Columns 10 to 12 lie past the last one and are pulled
  // to 9, and {0, 0, 4, 4} has its upper left raised to the first scrolled cell (2, 3).
  Set(s.Selections, {{0, 0, 0, 0}, {10, 3, 12, 4}, {0, 0, 4, 4}, {0, 0, 0, 0}});
  s.CheckSelectionsBounds();
  EXPECT_EQ(Of(s.Selections), (Rects{{9, 3, 9, 4}, {2, 3, 4, 4}}));

  // Unlike the bounds check above, shrinking removes a rectangle that starts past the last column,
  // here the one at 11. The first is cut at 9 and the reversed one comes out normalised.
  Set(s.Selections, {{8, 8, 12, 12}, {11, 1, 12, 2}, {3, 3, 2, 2}});
  vCellEngine::ShrinkSelectionSizes(s.Selections, 10, 10);
  EXPECT_EQ(Of(s.Selections), (Rects{{8, 8, 9, 9}, {2, 2, 3, 3}}));

  s.XPos = 4;
  s.YPos = 5;
  Set(s.Selections, {{1, 1, 2, 2}, {3, 3, 6, 6}});
  s.SelectFocusCell();
  EXPECT_EQ(Of(s.Selections), (Rects{{4, 5, 4, 5}}));
  EXPECT_TRUE(s.IsInSelection(vPoint<int>(4, 5)));
  EXPECT_FALSE(s.IsInSelection(vPoint<int>(4, 6)));
}

TEST_F(SelectionsTest, TheUpperLeftCornerOfAListIsFoundAndMoved) {
  ObjArray<vRect<int>> list;
  int col = 0, row = 0;
  // An empty list gives the column and row counts, 10 and 10, one past the last valid indexes.
  EXPECT_EQ(s.GetUpLeftOfSelectionTo(col, row, list), 0);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 10);
  // The smallest column, 3, comes from the first rectangle and the smallest row, 2, from the
  // second, so the corner (3, 2) need not belong to either of them.
  Set(list, {{5, 4, 3, 6}, {6, 2, 7, 3}});
  EXPECT_EQ(s.GetUpLeftOfSelectionTo(col, row, list), 2);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 2);
  // The whole list shifts by one offset, from (3, 2) to (1, 1), that is by -2 columns and -1 row,
  // so the rectangles keep their places relative to each other.
  s.MoveUpLeftOfSelectionTo(1, 1, list);
  EXPECT_EQ(Of(list), (Rects{{3, 3, 1, 5}, {4, 1, 5, 2}}));  // corner order kept
  vCellEngine::Normalize(list);
  EXPECT_EQ(Of(list), (Rects{{1, 3, 3, 5}, {4, 1, 5, 2}}));
}

TEST_F(SelectionsTest, TheMarkingWalkStepsRightThenDownAndOnToTheNextRectangle) {
  vCellEngine::vMarkingType marking;
  Set(marking.Rects, {{2, 2, 3, 3}, {6, 5, 6, 6}});
  vDirectionSet right;
  right.Include(vbRight);
  struct Case {
    int col, row;
    bool wrap;
    int toCol, toRow;
  };
  // A step right at the end of a row goes to the next row of the same rectangle, and from its last
  // cell to the first cell of the next one. After the last rectangle wrap returns to (2, 2);
  // without wrap (6, 6) steps out to (6, 7). A cell outside all rectangles, such as (8, 8), stays
  // where it is.
  const Case cases[] = {
      {2, 2, false, 3, 2}, {3, 2, false, 2, 3}, {3, 3, false, 6, 5},  {6, 5, false, 6, 6},
      {6, 6, false, 6, 7}, {6, 6, true, 2, 2},  {3, 3, true, 6, 5},   {8, 8, false, 8, 8},
  };
  for (const Case& c : cases) {
    int col = c.col, row = c.row;
    s.GetNextInMarking(&marking, col, row, right, c.wrap);
    EXPECT_EQ(col, c.toCol) << c.col << "," << c.row << " wrap " << c.wrap;
    EXPECT_EQ(row, c.toRow) << c.col << "," << c.row << " wrap " << c.wrap;
  }
  // With only down in the set the walk does not step, even though wrap is on.
  int col = 2, row = 2;
  vDirectionSet down;
  down.Include(vbDown);
  s.GetNextInMarking(&marking, col, row, down, true);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 2);
}

}  // namespace
