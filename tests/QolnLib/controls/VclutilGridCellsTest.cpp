// String-grid helpers: columns and the header row grown to their texts (never
// shrunk), and cells painted by the per-column style presets.
#include "QolnLib/controls/VclutilGridCells.h"

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/vcl/Grids.h"

namespace {

using ctltest::Rgb;

class GridCellsTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    grid = new TStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 200);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    for (int c = 0; c < 3; ++c) grid->SetColWidths(c, 20);
  }
  TStringGrid* grid = nullptr;
};

TEST_F(GridCellsTest, OptimizeWidensButNeverNarrows) {
  grid->SetCells(0, 1, "a rather long text");
  grid->SetCells(1, 3, "mid text");
  grid->SetColWidths(2, 300);
  OptimizeGridCellsLength(grid, 0, nullptr);
  const int longWidth = grid->ColWidths(0);
  EXPECT_GT(longWidth, 20);
  EXPECT_GT(longWidth, grid->ColWidths(1));
  EXPECT_GT(grid->ColWidths(1), 20);
  EXPECT_EQ(grid->ColWidths(2), 300);  // already wider than its text
  OptimizeGridCellsLength(grid, 0, nullptr);
  EXPECT_EQ(grid->ColWidths(0), longWidth);  // settled: no growth on a second pass

  // Only the last row measured: row 1's long text no longer counts in column 0.
  grid->SetColWidths(0, 20);
  STRINGGRIDOPTIMIZETASK task = STRINGGRIDOPTIMIZETASK::For(grid);
  task.rowCount = 1;
  task.margin = 0;
  OptimizeGridCellsLength(grid, 0, &task);
  EXPECT_EQ(grid->ColWidths(0), 20);
  EXPECT_LT(grid->ColWidths(1), longWidth);
  // Counts beyond the grid and columns outside it are held to the grid.
  task.rowCount = 99;
  task.fromEnd = false;
  task.lastColumn = 9;
  OptimizeGridCellsLength(grid, 0, &task);
  EXPECT_GT(grid->ColWidths(0), 20);
}

TEST_F(GridCellsTest, OptimizeHeightensTheFirstRowByKind) {
  grid->SetRowHeights(0, 4);
  grid->SetCells(1, 0, "Header");
  grid->SetColWidths(1, 5);
  OptimizeGridCellsLength(grid, 1, nullptr);
  EXPECT_GT(grid->RowHeights(0), 4);
  EXPECT_EQ(grid->ColWidths(1), 5);  // kind 1 leaves the columns alone
  OptimizeGridCellsLength(grid, 2, nullptr);
  EXPECT_GT(grid->ColWidths(1), 5);
  const int height = grid->RowHeights(0);
  grid->SetColWidths(1, 5);
  OptimizeGridCellsLength(grid, 7, nullptr);  // an unknown kind does nothing
  EXPECT_EQ(grid->ColWidths(1), 5);
  EXPECT_EQ(grid->RowHeights(0), height);
}

TEST(VarVis, Presets) {
  VARVISSTRUCT s;
  struct Case {
    void (VARVISSTRUCT::*set)();
    int flags[6];
  } cases[] = {
      {&VARVISSTRUCT::SetNormal00, {0, 0, 0, 0, 0, 0}},
      {&VARVISSTRUCT::SetDefaults, {0, vvNoText, vvBold, vvNoText, 0, 0}},
      {&VARVISSTRUCT::SetDefaults2, {0, vvNoText, vvBold | vvNoText, vvNoText, 0, 0}},
      {&VARVISSTRUCT::Set1, {vvNoText, 0, vvBold, vvNoText, 0, vvUnderline}},
  };
  for (const Case& c : cases) {
    s.columns[7].flags = 0x100;  // cleared by every preset
    (s.*c.set)();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.columns[i].flags, c.flags[i]) << i;
    EXPECT_EQ(s.columns[7].flags, 0);
    EXPECT_EQ(s.oddBrushColor, 0xFFFFFF);
    EXPECT_EQ(s.evenBrushColor, 0xE9E9E9);
    EXPECT_EQ(s.selectedOddBrushColor, 0x800040);
    EXPECT_EQ(s.selectedEvenBrushColor, 0x6A0035);
  }
  EXPECT_EQ(DefaultVarVis().columns[2].flags, vvBold);
  EXPECT_EQ(NormalVarVis().columns[2].flags, 0);
}

// Whether any pixel of the rectangle shows something other than the colour.
bool HasInk(TCanvas* canvas, const TRect& r, TColor background) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (canvas->Pixels(x, y) != background) return true;
  return false;
}

TEST(VarVis, DrawingCellsByTheStyle) {
  ResetInputState();
  TForm form(nullptr);
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 500, 200);
  grid->SetColCount(22);
  grid->SetRowCount(3);
  for (int c = 0; c < 22; ++c) grid->SetColWidths(c, 40);
  for (int c = 0; c < 22; ++c) {
    grid->SetCells(c, 1, "Wy");
    grid->SetCells(c, 2, "Wy");
  }
  TCanvas* canvas = grid->Canvas();
  VARVISSTRUCT style;
  style.SetDefaults();
  style.columns[4].flags = vvOwnBrushColors;
  style.columns[4].oddBrushColor = 0x00FF00;
  const TRect r(0, 0, 40, 20);

  struct Case {
    const char* what;
    int column, row;
    TGridDrawState state;
    TColor background;
    bool text;
  } cases[] = {
      {"odd row", 0, 1, {}, TColor(0xFFFFFF), true},
      {"even row", 0, 2, {}, TColor(0xE9E9E9), true},
      {"selected odd row", 0, 1, {gdSelected}, TColor(0x800040), true},
      {"selected even row", 0, 2, {gdSelected}, TColor(0x6A0035), true},
      {"a column without text", 1, 1, {}, TColor(0xFFFFFF), false},
      {"the column's own brush", 4, 1, {}, TColor(0x00FF00), true},
      {"column 20 has no entry", 20, 1, {}, TColor(0xFFFFFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(r);
    DrawVarVisCell(grid, c.column, c.row, r, c.state, &style, nullptr);
    EXPECT_EQ(canvas->Pixels(r.Right - 1, r.Bottom - 1), c.background);
    EXPECT_EQ(HasInk(canvas, r, c.background), c.text);
  }
  // A given text is drawn in place of the cell's; fixed cells get a grey shade
  // and an empty fixed cell of a later row its row number.
  grid->SetCells(2, 2, "");
  DrawVarVisCell(grid, 2, 2, r, {}, &style, nullptr);
  EXPECT_FALSE(HasInk(canvas, r, TColor(0xE9E9E9)));  // the cell is empty
  const AnsiString given = "given";
  DrawVarVisCell(grid, 2, 2, r, {}, &style, &given);
  EXPECT_TRUE(HasInk(canvas, r, TColor(0xE9E9E9)));
  grid->SetCells(0, 2, "");
  DrawVarVisCell(grid, 0, 2, r, {gdFixed}, &style, nullptr);
  EXPECT_EQ(grid->Cells(0, 2), "2");
  EXPECT_EQ(canvas->Pixels(0, 10), Rgb(255, 255, 255));
  EXPECT_EQ(canvas->Pixels(39, 10), Rgb(130, 130, 130));  // 255 - 39 * 3.2
  const int h = grid->RowHeights(0);
  DrawVarVisCell(grid, 0, 0, TRect(0, 0, 40, h), {gdFixed}, &style, nullptr);
  const int g = int(255.0f - float(h - 1) * (128.0f / float(h)));
  EXPECT_EQ(canvas->Pixels(30, h - 1), Rgb(g, g, g));
  // The canvas keeps its font style; without a style nothing is drawn.
  EXPECT_TRUE(canvas->Font()->Style().Empty());
  canvas->Brush()->SetStyle(bsSolid);  // the last cell left it clear
  canvas->Brush()->SetColor(clBlack);
  canvas->FillRect(r);
  DrawVarVisCell(grid, 0, 1, r, {}, nullptr, nullptr);
  EXPECT_EQ(canvas->Pixels(5, 5), clBlack);
}

}  // namespace
