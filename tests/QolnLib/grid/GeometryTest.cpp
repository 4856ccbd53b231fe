// Geometry and scrolling: cell rectangles, the cell under a point (cell
// borders and grid lines included), stepping over hidden cells, scrolling by
// lines and pages, and the scroll bars' 0 .. 1000000 scale both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

vRect<int> Rect(vCellEngine& s, int col, int row) {
  vRect<int> r;
  s.Cell2Rect(col, row, r);
  return r;
}

TEST(Geometry, CellRectanglesFollowTheLayout) {
  TestBook t;
  vCellEngine& s = t.AddSheet("G");
  s.FixedCols = 1;
  s.LeftCol = 3;
  struct Case {
    int col;
    int left, right;
  };
  for (const Case c : {Case{0, 0, 20}, Case{3, 21, 41}, Case{4, 42, 62}, Case{2, 21, 41}, Case{1, 21, 41}}) {
    const vRect<int> r = Rect(s, c.col, 0);
    EXPECT_EQ(r.left, c.left) << c.col;
    EXPECT_EQ(r.right, c.right) << c.col;
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 16);
  }
  // A scrolled-away column takes the place and the width of the first scrolling one.
  s.ChangeColsWidth(50, 3, 3);
  EXPECT_EQ(Rect(s, 2, 0).right, 21 + 50);
  // A hidden column adds no pixels here, but one to the width sums.
  s.ChangeColsHidden(true, 4, 4);
  EXPECT_EQ(Rect(s, 5, 0).left, 21 + 51);
  EXPECT_EQ(s.CalcColWidths(3, 5, false), 50 + 20 + 3);
  vRect<int> all;
  s.Cell2Rect3(5, 0, all);
  EXPECT_EQ(all.left, 21 + 51 + 21);
  // Rows alike, with a first scrolling row.
  s.FixedRows = 2;
  s.TopRow = 5;
  s.ChangeRowsHeight(0, 6, 6);
  EXPECT_EQ(Rect(s, 0, 6).top, 34 + 17);
  EXPECT_EQ(Rect(s, 0, 6).bottom, 34 + 17);
  EXPECT_EQ(Rect(s, 0, 7).top, 34 + 17 + 1);
  EXPECT_EQ(Rect(s, 0, 3).top, 34);  // scrolled away
}

// A painted sheet of 1 fixed column and row, the columns 20 pixels wide and
// rows 16 high, with column 3 hidden.
struct PaintedSheet {
  PaintedSheet() : t(200, 120), s(t.AddSheet("P")) {
    s.FixedCols = 1;
    s.FixedRows = 1;
    s.ChangeColsHidden(true, 3, 3);
    t.book.Paint();
  }
  TestBook t;
  vCellEngine& s;
};

struct HitCase {
  int x, y;
  int col, row;
};

TEST(Geometry, HitTestsOnBordersAndGridLines) {
  PaintedSheet p;
  // Columns start at 0, 21, 42, (3 hidden), 63, ...; rows at 0, 17, 34, ...
  const HitCase cases[] = {
      {0, 0, 0, 0},     {20, 16, 0, 0},   // the last pixel of a cell is its own
      {21, 17, 1, 1},   {41, 33, 1, 1},   // a grid-line pixel belongs to the cell before it
      {42, 34, 2, 2},   {62, 50, 2, 2},   // grid line after column 2, before column 4
      {63, 51, 4, 3},   {-1, 20, -1, 1},  // left of everything: no column
      {50, -1, 2, -1},                    // above everything: no row
  };
  for (const HitCase& c : cases) {
    const vPoint<int> hit = p.s.DetectCellAtMouse(c.x, c.y);
    EXPECT_EQ(hit.x, c.col) << c.x << "," << c.y;
    EXPECT_EQ(hit.y, c.row) << c.x << "," << c.y;
    EXPECT_EQ(p.s.Detect.HitX, c.x);
  }
  const vPoint<int> inside = p.s.DetectCellAtMouse(50, 20);
  EXPECT_EQ(inside.x, 2);
  EXPECT_TRUE(p.s.Detect.HitRect == vRect<int>(42, 17, 62, 33));
}

TEST(Geometry, PointsBeyondTheCellsLandOnTheLastVisibleOnes) {
  PaintedSheet p;
  const int lastCol = p.s.Detect.LastVisibleCol;
  const int lastRow = p.s.Detect.LastVisibleRow;
  ASSERT_GT(lastCol, 4);
  ASSERT_GT(lastRow, 3);
  // Nine columns (one hidden) reach past 200 pixels; make room beside them.
  p.s.SetGridSize(5, 4);
  p.t.book.Paint();
  EXPECT_EQ(p.s.DetectCellAtMouse(190, 20).x, 4);  // right of the last column, over row 1
  EXPECT_EQ(p.s.DetectCellAtMouse(190, 20).y, 1);
  const vPoint<int> corner = p.s.DetectCellAtMouse(190, 110);
  EXPECT_EQ(corner.x, 4);
  EXPECT_EQ(corner.y, 3);
  const vPoint<int> below = p.s.DetectCellAtMouse(50, 110);
  EXPECT_EQ(below.x, 2);
  EXPECT_EQ(below.y, 3);
}

TEST(Geometry, RectanglesFromTheEdgeCaches) {
  PaintedSheet p;
  vRect<int> r;
  ASSERT_TRUE(p.s.Cell2Rect2(2, 2, r));
  EXPECT_TRUE(r == vRect<int>(42, 34, 62, 50));
  ASSERT_TRUE(p.s.Cell2Rect2(3, 1, r));  // hidden: the column before it
  EXPECT_EQ(r.left, 42);
  EXPECT_FALSE(p.s.Cell2Rect2(40, 1, r));
  EXPECT_FALSE(p.s.Cell2Rect2(1, -1, r));
  // Empty caches are filled by laying the cells out first.
  p.s.EdgeCache.Empty();
  EXPECT_TRUE(p.s.Cell2Rect2(4, 1, r));
  EXPECT_EQ(r.left, 63);
}

TEST(Geometry, SearchesStepOverHiddenCellsAndNeverIntoTheFixedOnes) {
  TestBook t;
  vCellEngine& s = t.AddSheet("F");
  s.FixedCols = 1;
  for (int c : {2, 3, 9}) s.ColHidden.data[c] = true;
  EXPECT_EQ(s.FindNextVisibleCol(1, false), 4);
  EXPECT_EQ(s.FindNextVisibleCol(4, true), 1);
  EXPECT_EQ(s.FindNextVisibleCol(1, true), 1);  // never the fixed column
  EXPECT_EQ(s.FindNextVisibleCol(8, false), 8);  // the last shown column
  int col = 2;
  EXPECT_TRUE(s.DetectNotHiddenX(col, false));
  EXPECT_EQ(col, 4);
  col = 9;
  EXPECT_TRUE(s.DetectNotHiddenX(col, false));  // nothing after it: back down
  EXPECT_EQ(col, 8);
  col = 3;
  EXPECT_TRUE(s.DetectNotHiddenX(col, true));
  EXPECT_EQ(col, 1);
  col = 40;
  EXPECT_TRUE(s.DetectNotHiddenX(col, false));
  EXPECT_EQ(col, 8);
  col = -3;
  EXPECT_FALSE(s.DetectNotHiddenX(col, false));
  EXPECT_EQ(col, -3);
  s.FixedRows = 1;
  EXPECT_EQ(s.FindNextVisibleRow(1, true), 1);
  vDirectionSet right;
  right.Include(vbRight);
  right.Include(vbDown);
  int c = 1, r = 1;
  EXPECT_TRUE(s.FindNextVisCellByDir(right, c, r));
  EXPECT_EQ(c, 4);
  EXPECT_EQ(r, 2);
  s.SetGridSize(0, 0);
  col = 0;
  EXPECT_FALSE(s.DetectNotHiddenX(col, false));
}

TEST(Geometry, ScrollingByLinesAndPages) {
  TestBook t(200, 120);
  vCellEngine& s = t.AddSheet("S");
  s.SetGridSize(40, 40);
  s.FixedCols = 1;
  s.FixedRows = 1;
  t.book.Paint();
  vDirectionSet right;
  right.Include(vbRight);
  EXPECT_TRUE(s.ScrollWindow(right, false));
  EXPECT_EQ(s.LeftCol, 2);
  s.ChangeColsHidden(true, 3, 3);
  EXPECT_TRUE(s.ScrollWindow(right, false));
  EXPECT_EQ(s.LeftCol, 4);
  // A page to the right: the column after the last fully visible one comes first.
  s.PaintCells(false, true, false);
  const int last = s.Detect.LastVisibleCol;
  EXPECT_TRUE(s.ScrollWindow(right, true));
  EXPECT_EQ(s.LeftCol, last + 1);
  vDirectionSet left;
  left.Include(vbLeft);
  EXPECT_TRUE(s.ScrollWindow(left, true));
  EXPECT_EQ(s.LeftCol, 4);
  vDirectionSet down;
  down.Include(vbDown);
  EXPECT_TRUE(s.ScrollWindow(down, true));
  EXPECT_EQ(s.TopRow, 7);  // 120 pixels: a header and six rows shown whole
  vDirectionSet up;
  up.Include(vbUp);
  EXPECT_TRUE(s.ScrollWindow(up, false));
  EXPECT_EQ(s.TopRow, 6);
  s.TopRow = 1;
  EXPECT_FALSE(s.ScrollWindow(up, false));  // at the top already
}

TEST(Geometry, MakingACellVisibleScrollsJustEnough) {
  TestBook t(200, 120);
  vCellEngine& s = t.AddSheet("V");
  s.SetGridSize(30, 30);
  s.FixedRows = 1;
  s.PaintCells(false, true, false);
  ASSERT_EQ(s.Detect.LastVisibleRow, 6);  // rows end at 118 of 119 pixels
  s.MakeCellVisible(vPoint<int>(1, 3));
  EXPECT_EQ(s.TopRow, 1);
  s.RowHidden.data[7] = true;
  s.MakeCellVisible(vPoint<int>(1, 9));
  EXPECT_EQ(s.TopRow, 3);  // the shown rows 6 and 8 stepped over
  s.PaintCells(false, true, false);
  s.MakeCellVisible(vPoint<int>(1, 2));
  EXPECT_EQ(s.TopRow, 2);
}

TEST(Geometry, TheScrollBarScaleBothWays) {
  TestBook t;
  vCellEngine& s = t.AddSheet("B");
  s.SetGridSize(5, 102);
  s.FixedRows = 1;
  s.TopRow = 51;
  EXPECT_EQ(s.CalcSBPosition(true), 500000);
  EXPECT_EQ(s.CalcFirstCellBySBPosition(500000, true), 51);
  struct Case {
    int top, position;
  };
  for (const Case c : {Case{1, 0}, Case{2, 10000}, Case{101, 1000000}, Case{26, 250000}}) {
    s.TopRow = c.top;
    EXPECT_EQ(s.CalcSBPosition(true), c.position) << c.top;
    EXPECT_EQ(s.CalcFirstCellBySBPosition(c.position, true), c.top) << c.position;
  }
  s.SetFirstCellBySBPosition(750000, true);
  EXPECT_EQ(s.TopRow, 76);
  // Horizontally with the columns; no scrolling part gives 0.
  s.FixedCols = 4;
  EXPECT_EQ(s.CalcSBPosition(false), 0);
  EXPECT_EQ(s.CalcFirstCellBySBPosition(600000, false), 4);
}

TEST(Geometry, ThePageSizeOfTheScrollBars) {
  TestBook t(300, 200);
  vCellEngine& s = t.AddSheet("P");
  s.SetGridSize(10, 10);
  s.PaintCells(false, true, false);
  EXPECT_EQ(s.CalcSBPageSize(true, 1000000, 0), 1000000);  // every row visible
  s.SetGridSize(10, 100);
  s.PaintCells(false, true, false);
  EXPECT_EQ(s.CalcSBPageSize(true, 1000000, 0), 1000000 * (s.Detect.LastVisibleRow) / 100);
  // The thumb never gets smaller than half the system's thumb (17 pixels).
  EXPECT_EQ(s.CalcSBPageSize(true, 10, 0), 8);
}

TEST(Geometry, ThousandsOfZeroHeightRowsDoNotOverflowThePageSize) {
  TestBook t(100, 3000);
  vCellEngine& s = t.AddSheet("Z");
  s.SetGridSize(2, 5000);
  s.ChangeRowsHeight(0, 0, 4999);
  s.PaintCells(false, true, false);
  ASSERT_GE(s.Detect.LastVisibleRow, 2500);
  const int visible = s.Detect.LastVisibleRow - s.Detect.ScrollStartRow;
  const int page = s.CalcSBPageSize(true, 1000000, 0);
  EXPECT_EQ(page, int(int64_t(1000000) * visible / 5000));
  EXPECT_GT(page, 0);
}

TEST(Geometry, StoragePositionsOfShownColumnsAndRows) {
  TestBook t;
  vCellEngine& s = t.AddSheet("D");
  s.FixedCols = 1;
  s.ColHidden.data[4] = true;
  bool hidden = false;
  EXPECT_EQ(s.GetDataX(4, &hidden), 4);
  EXPECT_TRUE(hidden);
  s.AllowVertMoving = true;
  s.InitVertMovingSystem(true);
  s.MoveColumn(4, 1);
  EXPECT_EQ(s.GetDataX(1, &hidden), 4);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(s.GetDataX(2, &hidden), 1);
  EXPECT_FALSE(hidden);
  hidden = true;
  EXPECT_EQ(s.GetDataX(50, &hidden), 0);
  EXPECT_TRUE(hidden);  // untouched
  s.XPos = 1;
  EXPECT_EQ(s.GetDX(), 3);
  EXPECT_EQ(s.GetDY(), 1);
}

TEST(Geometry, TheLastColumnFillsTheWidthButNeverShrinks) {
  TestBook t(300, 100);
  vCellEngine& s = t.AddSheet("W");
  s.SetGridSize(4, 3);
  s.FixedCols = 1;
  s.ColHidden.data[3] = true;
  s.ResizeLastColumn();
  // Non-fixed columns: 20 + 20 (shown) + 3 grid lines = 43; the fixed one is not counted.
  EXPECT_EQ(s.ColWidth(2), 20 + 300 - 43);
  s.SetVisualSize(100, 100);
  s.AutoResizeLastColumn = true;
  s.SetVisualSize(50, 100);
  EXPECT_EQ(s.ColWidth(2), 20 + 300 - 43);
  s.ChangeColsWidth(20, 2, 2);
  s.SetVisualSize(400, 100);
  EXPECT_EQ(s.ColWidth(2), 20 + 400 - 43);
}

TEST(Geometry, TheCursorIsKeptOnAShownCell) {
  struct Case {
    int x, y;
    std::vector<int> hiddenRows;
    int topRow;
    int wantX, wantY;
  };
  const Case cases[] = {
      {0, 0, {}, 1, 1, 1},         // raised to the fixed counts
      {40, 40, {}, 1, 9, 9},       // cut to the grid
      {3, 4, {4, 5}, 1, 3, 6},     // a hidden row: the next shown one down the sheet
      {3, 8, {8, 9}, 1, 3, 7},     // none below: the last shown one above
      {3, 8, {7, 8, 9}, 8, 3, 6},  // the next row down would be the one before the first: back up
  };
  for (const Case& c : cases) {
    TestBook t;
    vCellEngine& s = t.AddSheet("C");
    s.FixedCols = 1;
    s.FixedRows = 1;
    s.TopRow = c.topRow;
    for (int r : c.hiddenRows) s.RowHidden.data[r] = true;
    s.XPos = c.x;
    s.YPos = c.y;
    s.CorrectCurrentPos();
    EXPECT_EQ(s.XPos, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(s.YPos, c.wantY) << c.x << "," << c.y;
  }
}

TEST(Geometry, TheFirstCellStaysInTheScrollingPartOnAShownCell) {
  TestBook t;
  vCellEngine& s = t.AddSheet("F");
  s.FixedCols = 2;
  s.FixedRows = 1;
  s.LeftCol = 0;
  s.TopRow = 0;
  s.CheckFirstCell(false);
  EXPECT_EQ(s.LeftCol, 2);
  EXPECT_EQ(s.TopRow, 1);
  s.ColHidden.data[2] = true;
  s.TopRow = 50;
  s.CheckFirstCell(true);
  EXPECT_EQ(s.LeftCol, 3);
  EXPECT_EQ(s.TopRow, 9);
}

}  // namespace
