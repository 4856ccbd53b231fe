/*
 * Builds small string grids in memory, hands them to the grid helpers and compares whole rows,
 * sizes or produced text with literal expectations. Rows are read back over the grid's current
 * column count, so a wrong width shows up as a vector of another length. Pasting runs as a table
 * of cases through one shared body, while the textual form is checked against exact strings and by
 * writing a grid out and reading it into another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QolnLib/controls/UsefullibGrids.h"

namespace {

// A grid of cols x rows with no fixed cells, all empty.
std::unique_ptr<TStringGrid> MakeGrid(int cols, int rows) {
  // No owner is passed, so the unique_ptr alone deletes the grid.
  auto grid = std::make_unique<TStringGrid>(nullptr);
  grid->SetColCount(cols);
  grid->SetRowCount(rows);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  return grid;
}

std::vector<std::string> Row(TStringGrid& grid, int row) {
  std::vector<std::string> cells;
  for (int c = 0; c < grid.ColCount(); ++c) cells.push_back(grid.Cells(c, row).c_str());
  return cells;
}

using Cells = std::vector<std::string>;

TEST(UsefullibGridsTest, RectanglesAreNormalised) {
  const TGridRect r = SortGridRect(5, 7, 2, 3);
  EXPECT_EQ(r, (TGridRect{2, 3, 5, 7}));
  EXPECT_TRUE(isEqual(r, TGridRect{2, 3, 5, 7}));
  // Neither side is sorted here: both span columns 2..5 and rows 3..7, only with different corners
  // swapped, and still count as equal.
  EXPECT_TRUE(isEqual(TGridRect{5, 7, 2, 3}, TGridRect{2, 7, 5, 3}));
  EXPECT_FALSE(isEqual(r, TGridRect{2, 3, 5, 6}));
  // Each axis is sorted on its own: 9 and 0 change places, 1 and 4 stay.
  EXPECT_EQ(SortGridRect(TGridRect{9, 1, 0, 4}), (TGridRect{0, 1, 9, 4}));
  const TRect s = SortRect(4, 8, 1, 2);
  EXPECT_EQ(s.Left, 1);
  EXPECT_EQ(s.Top, 2);
  EXPECT_EQ(s.Right, 4);
  EXPECT_EQ(s.Bottom, 8);
}

struct PasteCase {
  const char* name;
  const char* text;
  TGridRect selection;
  std::vector<Cells> expected;  // rows 0..3 of a 4 x 4 grid filled with "."
};

class PasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTest, WritesCellsInsideTheGrid) {
  const PasteCase& c = GetParam();
  auto grid = MakeGrid(4, 4);
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) grid->SetCells(col, r, ".");
  // The selection's top left cell is where the pasted block starts; its size does not limit the
  // block, as a one-cell selection takes a 2 x 2 paste.
  grid->SetSelection(c.selection);
  SetTransferTextToGrid(c.text, grid.get());
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Row(*grid, r), c.expected[size_t(r)]) << c.name << " row " << r;
}

// In "empty cell kept" the empty piece between the tabs moves on one column but leaves the old "."
// in place. In "beyond the edges" the block starts at column 2, row 2, so only 1, 2, 4 and 5 fit.
// The reversed selection {3, 3, 1, 2} starts at column 1, row 2 once sorted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteTest,
    ::testing::Values(
        PasteCase{"block", "a\tb\r\nc\td", {1, 1, 1, 1},
                  {{".", ".", ".", "."}, {".", "a", "b", "."}, {".", "c", "d", "."}, {".", ".", ".", "."}}},
        PasteCase{"block with final CR LF", "a\tb\r\nc\td\r\n", {0, 0, 0, 0},
                  {{"a", "b", ".", "."}, {"c", "d", ".", "."}, {".", ".", ".", "."}, {".", ".", ".", "."}}},
        PasteCase{"empty cell kept", "x\t\ty", {0, 0, 0, 0},
                  {{"x", ".", "y", "."}, {".", ".", ".", "."}, {".", ".", ".", "."}, {".", ".", ".", "."}}},
        PasteCase{"beyond the edges", "1\t2\t3\r\n4\t5\t6\r\n7\t8\t9", {2, 2, 3, 3},
                  {{".", ".", ".", "."}, {".", ".", ".", "."}, {".", ".", "1", "2"}, {".", ".", "4", "5"}}},
        PasteCase{"reversed selection", "q", {3, 3, 1, 2},
                  {{".", ".", ".", "."}, {".", ".", ".", "."}, {".", "q", ".", "."}, {".", ".", ".", "."}}},
        PasteCase{"nothing", "", {0, 0, 0, 0},
                  {{".", ".", ".", "."}, {".", ".", ".", "."}, {".", ".", ".", "."}, {".", ".", ".", "."}}}),
    [](const auto& info) {
      // GoogleTest refuses spaces in parameter names, so "empty cell kept" becomes
      // empty_cell_kept. Case names must still differ after this replacement.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(UsefullibGridsTest, PasteNeverGrowsTheGrid) {
  auto grid = MakeGrid(2, 2);
  grid->SetSelection(TGridRect{0, 0, 0, 0});
  SetTransferTextToGrid("a\tb\tc\r\nd\te\tf\r\ng", grid.get());
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(Row(*grid, 1), (Cells{"d", "e"}));
  // A null text or a null grid must simply be ignored; getting past both calls is the check.
  SetTransferTextToGrid(nullptr, grid.get());
  SetTransferTextToGrid("a", nullptr);
}

TEST(UsefullibGridsTest, TextualFormSkipsRowsOfThreeEmptyCells) {
  auto three = MakeGrid(3, 3);
  three->SetCells(0, 0, "h");
  three->SetCells(1, 2, "x");
  AnsiString out;
  CreateTextualFromGrid(three.get(), out, true);
  // A CR follows each cell and an LF each row: row 0 gives h CR CR CR LF. Row 1 has three empty
  // cells and leaves no trace, so row 2 follows at once.
  EXPECT_EQ(out, "h\r\r\r\n\rx\r\r\n");
  CreateTextualFromGrid(three.get(), out, false);
  EXPECT_EQ(out, "\rx\r\r\n");

  auto two = MakeGrid(2, 2);
  two->SetCells(0, 0, "a");
  CreateTextualFromGrid(two.get(), out, true);
  // With two columns the empty row is written, as CR CR LF.
  EXPECT_EQ(out, "a\r\r\n\r\r\n");
}

TEST(UsefullibGridsTest, TextualFormRoundTrip) {
  for (bool withFirstRow : {true, false}) {
    auto source = MakeGrid(3, 4);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) source->SetCells(c, r, AnsiString(c) + "/" + AnsiString(r));
    source->SetCells(2, 3, "say \"hi\"");
    AnsiString text;
    CreateTextualFromGrid(source.get(), text, withFirstRow);

    auto copy = MakeGrid(1, 1);
    FillGridFromTextual(copy.get(), text, withFirstRow, 2);
    EXPECT_EQ(copy->ColCount(), 3);
    EXPECT_EQ(copy->RowCount(), 4 + 2);  // without the first row, the last one is not lost
    const int first = withFirstRow ? 0 : 1;
    // Row 3 holds the quoted cell, which does not come back unchanged, so it is left out of this
    // loop and checked below.
    for (int r = first; r < 3; ++r) EXPECT_EQ(Row(*copy, r), Row(*source, r)) << r;
    EXPECT_EQ(copy->Cells(2, 3), "say hi");  // quotes are lost on reading
  }
}

TEST(UsefullibGridsTest, InitGridAddRowAndRemoveEmptyRows) {
  auto grid = MakeGrid(5, 5);
  grid->SetCells(4, 4, "old");
  // Empty pieces make no column here: four pieces give three columns, and the quotes around Size
  // are dropped.
  InitGrid(grid.get(), "Name;;\"Size\";Date", 2, ';');
  EXPECT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(Row(*grid, 0), (Cells{"Name", "Size", "Date"}));
  EXPECT_EQ(Row(*grid, 1), (Cells{"", "", ""}));

  // Unlike in the header, an empty piece keeps its column. The values go into the blank last row
  // and a new blank row is added after it, so two calls take the grid from 2 rows to 4.
  AddSGRow(grid.get(), "a;;'c'", ';');
  AddSGRow(grid.get(), "d;e", ';');
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(Row(*grid, 1), (Cells{"a", "", "c"}));
  EXPECT_EQ(Row(*grid, 2), (Cells{"d", "e", ""}));
  EXPECT_EQ(Row(*grid, 3), (Cells{"", "", ""}));

  RemoveLastEmptyRows(grid.get(), 0);
  EXPECT_EQ(grid->RowCount(), 3);

  // The only row stays although it is empty.
  auto single = MakeGrid(2, 1);
  RemoveLastEmptyRows(single.get(), 0);
  EXPECT_EQ(single->RowCount(), 1);
}

TEST(UsefullibGridsTest, AddSGRowRefusesMoreThan512Pieces) {
  auto grid = MakeGrid(2, 2);
  std::string text;
  // 513 separators make 514 pieces, two above the limit.
  for (int i = 0; i < 513; ++i) text += "x,";
  text += "x";
  EXPECT_ANY_THROW(AddSGRow(grid.get(), AnsiString(text), ','));
}

}  // namespace
