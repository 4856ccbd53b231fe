// Row and column layout: the grid size, sizes held in 16 bits, hidden flags
// with the last shown column kept, and rows and columns added and deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/grid/vCellEngineArrays.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Texts = std::vector<std::string>;

// A sheet whose cell (c, r) holds "c<c>r<r>".
vCellEngine& Labelled(TestBook& t, int cols, int rows) {
  vCellEngine& s = t.AddSheet("L");
  s.SetGridSize(cols, rows);
  // Each label records where its cell started out, so after moves, inserts and deletes a text
  // shows which stored column and row it came from.
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) s.SetCellText(c, r, zvar(("c" + std::to_string(c) + "r" + std::to_string(r)).c_str()));
  return s;
}

// Column numbers here are shown positions: once columns have been moved, the widths come out in
// display order, not storage order.
std::vector<int> Widths(vCellEngine& s) {
  std::vector<int> w;
  for (int c = 0; c < s.ColCount; ++c) w.push_back(s.ColWidth(c));
  return w;
}

std::vector<int> HiddenCols(vCellEngine& s) {
  std::vector<int> h;
  for (int c = 0; c < s.ColCount; ++c)
    if (s.IsColHidden(c)) h.push_back(c);
  return h;
}

std::vector<int> HiddenRows(vCellEngine& s) {
  std::vector<int> h;
  for (int r = 0; r < s.RowCount; ++r)
    if (s.IsRowHidden(r)) h.push_back(r);
  return h;
}

TEST(Layout, GridSizeSetsEveryArrayAndKeepsWhatFits) {
  TestBook t;
  vCellEngine& s = Labelled(t, 3, 3);
  s.ChangeColsWidth(30, 1, 1);
  // One negative size refuses the whole call: the valid row count of 5 is not applied either, and
  // both counts stay 3.
  s.SetGridSize(-1, 5);
  EXPECT_EQ(s.ColCount, 3);
  EXPECT_EQ(s.RowCount, 3);
  s.SetGridSize(5, 4);
  EXPECT_EQ(s.ColCount, 5);
  EXPECT_EQ(s.RowCount, 4);
  EXPECT_EQ(Widths(s), (std::vector<int>{20, 30, 20, 20, 20}));
  EXPECT_EQ(Text(s, 2, 2), "c2r2");
  EXPECT_EQ(Text(s, 4, 3), "");
  EXPECT_EQ(s.RowHeight(3), 16);
  EXPECT_EQ(s.RowVNames.count, 4);
  // Reaches beyond the coming 2 by 2 grid, so shrinking must cut it: columns 1 to 4 and rows 1 to
  // 3 become the single cell (1, 1).
  s.Selections.Add(vRect<int>(1, 1, 4, 3));
  s.SetGridSize(2, 2);
  // Values.rows is indexed by column first, despite its name: its count is the column count, and
  // data[1].count is the number of rows held for column 1.
  EXPECT_EQ(s.Values.rows.count, 2);
  EXPECT_EQ(s.Values.rows.data[1].count, 2);
  ASSERT_EQ(s.Selections.count, 1);
  EXPECT_TRUE(s.Selections.data[0] == vRect<int>(1, 1, 1, 1));
  EXPECT_EQ(s.XPos, 1);
  // With no cells left a selection cannot be cut to fit, so it is dropped.
  s.SetGridSize(0, 0);
  EXPECT_EQ(s.ColCount, 0);
  EXPECT_EQ(s.RowCount, 0);
  EXPECT_EQ(s.Values.rows.count, 0);
  EXPECT_EQ(s.Selections.count, 0);
}

TEST(Layout, SizesAreHeldInSixteenBits) {
  struct Case {
    int asked;
    int kept;
  };
  // Out-of-range sizes go to the nearest limit instead of wrapping. Plain truncation to a signed
  // 16-bit value would turn 40000 into -25536 and 70000 into 4464.
  for (const Case c : {Case{45, 45}, Case{0, 0}, Case{32767, 32767}, Case{40000, 32767}, Case{70000, 32767},
                       Case{-5, 0}}) {
    TestBook t;
    vCellEngine& s = t.AddSheet("S");
    // Both bounds are inclusive: columns 2 and 3 change, while column 4 keeps its 20.
    s.ChangeColsWidth(c.asked, 2, 3);
    s.ChangeRowsHeight(c.asked, 4, 4);
    // Sets what later columns and rows start with and leaves existing ones alone, so column 4 is
    // still 20 wide below. Growing from ten columns to twelve then brings the new value into use.
    s.SetDefaultCellSize(c.asked, c.asked);
    EXPECT_EQ(s.ColWidth(2), c.kept) << c.asked;
    EXPECT_EQ(s.ColWidth(3), c.kept) << c.asked;
    EXPECT_EQ(s.ColWidth(4), 20) << c.asked;
    EXPECT_EQ(s.RowHeight(4), c.kept) << c.asked;
    EXPECT_EQ(*s.ColWidths.GetClearingValue(), c.kept) << c.asked;
    s.SetGridSize(12, 12);
    EXPECT_EQ(s.ColWidth(11), c.kept) << "a new column takes the default";
  }
}

TEST(Layout, MinusOneNamesTheSelectedColumnsOrEveryNonFixedRow) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.FixedRows = 2;
  s.Selections.Add(vRect<int>(5, 1, 3, 2));  // stored unnormalised
  s.Selections.Add(vRect<int>(8, 0, 8, 0));
  // A first bound of -1 takes the columns of all selections, here 3 to 5 from the reversed one and
  // column 8; the last argument plays no part.
  s.ChangeColsWidth(7, -1, 0);
  EXPECT_EQ(Widths(s), (std::vector<int>{20, 20, 20, 7, 7, 7, 20, 20, 7, 20}));
  // For rows, -1 ignores the selections and means everything from FixedRows on. Row 1 is selected
  // but fixed, so it keeps 16, while row 9 changes without being selected.
  s.ChangeRowsHeight(9, -1, 0);
  EXPECT_EQ(s.RowHeight(1), 16);
  EXPECT_EQ(s.RowHeight(2), 9);
  EXPECT_EQ(s.RowHeight(9), 9);
  // Unlike SetDefaultCellSize, this changes existing columns too. The upper bound may be the
  // column count itself, one past the last column.
  s.SetDefaultCellW(33, 0, s.ColCount);
  EXPECT_EQ(Widths(s), std::vector<int>(10, 33));
}

TEST(Layout, ColumnWidthSumsCountEveryGridLine) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.ChangeColsWidth(30, 2, 2);
  s.ChangeColsWidth(40, 4, 4);
  s.ChangeColsHidden(true, 3, 3);
  EXPECT_EQ(s.CalcColWidths(3, 2, false), 0);
  // The hidden column 3 adds no width but still adds its grid line, hence three lines for two
  // shown columns. Passing true also counts its width of 20.
  EXPECT_EQ(s.CalcColWidths(2, 4, false), 30 + 40 + 3);
  EXPECT_EQ(s.CalcColWidths(2, 4, true), 30 + 20 + 40 + 3);
  // Ten rows of 16 pixels, each with one pixel of grid line.
  EXPECT_EQ(s.CalcRowHeights(0, 9, false), 10 * 17);
}

struct HideCase {
  const char* what;
  int fixedCols, fixedRows;
  std::vector<int> hiddenBefore;  // columns (for column cases) or rows
  bool columns;
  bool hide;
  int from, to;
  // The complete list of hidden lines expected afterwards, not just those that changed.
  std::vector<int> hiddenAfter;
};

TEST(Layout, HidingKeepsSomethingShown) {
  // Two outcomes protect the last shown line. If just one non-fixed line is still shown and the
  // range covers it, the call changes nothing. If several are shown and the range covers them all,
  // they are hidden and the first non-fixed line is shown again: with 1 to 3 hidden, hiding 4 to 9
  // leaves 2 to 9 hidden and 1 shown. A fixed column does not count as the one kept.
  const HideCase cases[] = {
      {"hide a range", 1, 0, {}, true, true, 2, 4, {2, 3, 4}},
      {"reversed bounds", 1, 0, {}, true, true, 4, 2, {2, 3, 4}},
      {"a range starting in the fixed part changes nothing", 1, 0, {}, true, true, 0, 3, {}},
      {"the last shown column stays", 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}, true, true, 9, 9, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"even when the range names others", 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}, true, true, 3, 9, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"hiding all of several shows the first again", 1, 0, {1, 2, 3}, true, true, 4, 9, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"showing", 0, 0, {2, 3}, true, false, 3, 5, {2}},
      {"a fixed row can be hidden", 0, 1, {}, false, true, 0, 0, {0}},
      {"hiding every non-fixed row shows the first", 0, 1, {}, false, true, 1, 9, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"the last shown row stays", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false, true, 9, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const HideCase& c : cases) {
    TestBook t;
    vCellEngine& s = t.AddSheet("H");
    s.FixedCols = c.fixedCols;
    s.FixedRows = c.fixedRows;
    ObjArray<bool>& flags = c.columns ? s.ColHidden : s.RowHidden;
    // Written straight into the flags so that the starting state does not depend on the method
    // under test.
    for (int i : c.hiddenBefore) flags.data[i] = true;
    if (c.columns)
      s.ChangeColsHidden(c.hide, c.from, c.to);
    else
      s.ChangeRowsHidden(c.hide, c.from, c.to);
    EXPECT_EQ(c.columns ? HiddenCols(s) : HiddenRows(s), c.hiddenAfter) << c.what;
  }
}

TEST(Layout, HidingBySelectionAndShowingAll) {
  TestBook t;
  vCellEngine& s = t.AddSheet("H");
  s.FixedCols = 1;
  s.FixedRows = 1;
  s.Selections.Add(vRect<int>(3, 2, 2, 4));
  s.Selections.Add(vRect<int>(6, 7, 6, 7));
  // The selection marker works in either bound, as the next two calls show, and the 0 beside it is
  // ignored: neither column 0 nor row 0 gets hidden.
  s.ChangeColsHidden(true, vCellEngine::kSelectionBound, 0);
  s.ChangeRowsHidden(true, 0, vCellEngine::kSelectionBound);
  EXPECT_EQ(HiddenCols(s), (std::vector<int>{2, 3, 6}));
  EXPECT_EQ(HiddenRows(s), (std::vector<int>{2, 3, 4, 7}));
  s.RowHidden.data[0] = true;
  s.UnhideAllColsRows(true, true);
  EXPECT_TRUE(HiddenCols(s).empty());
  EXPECT_EQ(HiddenRows(s), (std::vector<int>{0}));  // fixed rows are left alone
}

TEST(Layout, AddingRowsFillsTheNonFixedCells) {
  TestBook t;
  vCellEngine& s = Labelled(t, 3, 3);
  s.FixedCols = 1;
  s.ChangeRowsHeight(30, 2, 2);
  s.AddRows(vCellEngine::kAtEnd, 2, zvar("x"));
  EXPECT_EQ(s.RowCount, 5);
  EXPECT_EQ(Column(s, 0), (Texts{"c0r0", "c0r1", "c0r2", "", ""}));
  EXPECT_EQ(Column(s, 2), (Texts{"c2r0", "c2r1", "c2r2", "x", "x"}));
  // Inserts before row 1, so the old row 2 becomes row 3 and takes its height of 30 along, while
  // the new row starts at the default 16. Column 0 is fixed and stays empty in new rows.
  s.AddRows(1, 1, zvar("ä"));
  EXPECT_EQ(Column(s, 1), (Texts{"c1r0", "ä", "c1r1", "c1r2", "x", "x"}));
  EXPECT_EQ(Column(s, 0), (Texts{"c0r0", "", "c0r1", "c0r2", "", ""}));
  EXPECT_EQ(s.RowHeight(3), 30);
  EXPECT_EQ(s.RowHeight(1), 16);
  for (int count : {0, -1}) s.AddRows(0, count, zvar("no"));
  // A position of -1 is refused; it is not another way of writing kAtEnd.
  s.AddRows(-1, 1, zvar("no"));
  EXPECT_EQ(s.RowCount, 6);
}

struct DeleteRowsCase {
  int at, count;
  Texts left;
};

TEST(Layout, DeletingRowsCountsBackwardsForANegativeCount) {
  // A negative count removes the rows just before the position: 5 with -2 takes rows 3 and 4 and
  // leaves 5. A count running past the end is cut, but one reaching back before row 0 deletes
  // nothing.
  const DeleteRowsCase cases[] = {
      {5, -2, {"r0", "r1", "r2", "r5", "r6"}},
      {1, 2, {"r0", "r3", "r4", "r5", "r6"}},
      {5, 10, {"r0", "r1", "r2", "r3", "r4"}},
      {1, -2, {"r0", "r1", "r2", "r3", "r4", "r5", "r6"}},
      {3, 0, {"r0", "r1", "r2", "r3", "r4", "r5", "r6"}},
  };
  for (const DeleteRowsCase& c : cases) {
    TestBook t;
    vCellEngine& s = t.AddSheet("D");
    s.SetGridSize(2, 7);
    for (int r = 0; r < 7; ++r) s.SetCellText(1, r, zvar(("r" + std::to_string(r)).c_str()));
    // The cursor starts on the last row, so any real deletion would leave it outside the grid
    // unless it is pulled back.
    s.YPos = 6;
    s.DeleteRows(c.at, c.count);
    EXPECT_EQ(Column(s, 1), c.left) << c.at << " " << c.count;
    EXPECT_EQ(s.RowCount, int(c.left.size()));
    EXPECT_EQ(s.RowHeights.count, int(c.left.size()));
    EXPECT_LT(s.YPos, s.RowCount);
  }
}

TEST(Layout, RowsAddedAndDeletedUnderMovedRowsAreTheOnesShown) {
  TestBook t;
  vCellEngine& s = Labelled(t, 2, 6);
  s.AllowHorzMoving = true;
  s.InitHorzMovingSystem(true);
  s.ChangeRowsHeight(40, 5, 5);
  // The index is a storage position, which equals the shown row only because nothing has moved
  // yet. The name and the height of 40 mark this row so it can be followed.
  s.RowVNames.data[5] = "five";
  s.MoveRow(5, 1);  // shows rows 0, 5, 1, 2, 3, 4
  ASSERT_EQ(Column(s, 1), (Texts{"c1r0", "c1r5", "c1r1", "c1r2", "c1r3", "c1r4"}));
  s.DeleteRows(2, 2);  // the shown rows 1 and 2 of storage
  EXPECT_EQ(Column(s, 0), (Texts{"c0r0", "c0r5", "c0r3", "c0r4"}));
  EXPECT_EQ(Column(s, 1), (Texts{"c1r0", "c1r5", "c1r3", "c1r4"}));
  EXPECT_EQ(s.RowHeight(1), 40);
  EXPECT_EQ(std::string(vGridDetail::Shown(s.RowVNames, 1)->c_str()), "five");
  // Moving goes on working afterwards.
  s.MoveRow(1, 4);
  // Target 4 equals the row count, so the row goes behind the last one: 0, 5, 3, 4 becomes 0, 3,
  // 4, 5.
  EXPECT_EQ(Column(s, 1), (Texts{"c1r0", "c1r3", "c1r4", "c1r5"}));
  s.AddRows(1, 1, zvar("new"));
  EXPECT_EQ(Column(s, 1), (Texts{"c1r0", "new", "c1r3", "c1r4", "c1r5"}));
  EXPECT_EQ(s.RowHeight(4), 40);
  s.MoveRow(4, 0);
  EXPECT_EQ(Column(s, 1), (Texts{"c1r5", "c1r0", "new", "c1r3", "c1r4"}));
}

TEST(Layout, ColumnsAddedAndDeletedUnderMovedColumnsAreTheOnesShown) {
  TestBook t;
  vCellEngine& s = Labelled(t, 5, 3);
  s.FixedRows = 1;
  s.AllowVertMoving = true;
  s.InitVertMovingSystem(true);
  s.ChangeColsWidth(50, 4, 4);
  s.MoveColumn(4, 0);  // shows columns 4, 0, 1, 2, 3
  s.DeleteCols(1, 2);  // the shown columns 0 and 1 of storage
  auto row = [&](int r) {
    Texts texts;
    for (int c = 0; c < s.ColCount; ++c) texts.push_back(Text(s, c, r));
    return texts;
  };
  EXPECT_EQ(row(2), (Texts{"c4r2", "c2r2", "c3r2"}));
  EXPECT_EQ(Widths(s), (std::vector<int>{50, 20, 20}));
  // The new column is filled from row 1 down; row 0 is fixed and stays empty.
  s.AddCols(1, 1, zvar("n"));
  EXPECT_EQ(row(0), (Texts{"c4r0", "", "c2r0", "c3r0"}));
  EXPECT_EQ(row(2), (Texts{"c4r2", "n", "c2r2", "c3r2"}));
  EXPECT_EQ(s.ColCount, 4);
  s.AddCols(vCellEngine::kAtEnd, 1, zvar("e"));
  EXPECT_EQ(row(1), (Texts{"c4r1", "n", "c2r1", "c3r1", "e"}));
  s.MoveColumn(0, 5);
  EXPECT_EQ(row(1), (Texts{"n", "c2r1", "c3r1", "e", "c4r1"}));
  EXPECT_EQ(s.ColWidth(4), 50);
  // Counts back from one past the last column, so columns 0 to 4 all go and an empty grid is
  // allowed.
  s.DeleteCols(5, -5);
  EXPECT_EQ(s.ColCount, 0);
}

}  // namespace
