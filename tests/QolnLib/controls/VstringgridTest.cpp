/*
 * Drives a string grid on a form with simulated mouse, keyboard, wheel and file-drop input, and
 * checks it through cell texts, pixels read back from its window and the events it raises. The
 * fixture fills the cells with "column:row" texts, so a moved cell can still be recognised by its
 * content. The input helpers handle pending messages before returning, and pixels are read only
 * after a forced repaint. Input state and clipboard outlive a single test, so they are reset
 * before and after each one. Where the grid needs a host, as for dragging rows or taking dropped
 * files, the test plays that part with its own handlers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/controls/Vstringgrid.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Red goes in the low byte, as TColor expects: Rgb(10, 20, 30) is 0x1E140A.
TColor Rgb(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

class VStringGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    ResetClipboard();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 300);
    // The form owns the grid, so resetting the form also frees it; the raw pointer must not be
    // deleted.
    grid = new TVStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(8, 8, 380, 240);
    grid->SetColCount(5);
    grid->SetRowCount(12);
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, AnsiString(c) + ":" + AnsiString(r));
    form->Show();
    // The keyboard tests need the focus, which can be given only once the form is shown.
    grid->SetFocus();
    ProcessPendingMessages();
  }
  void TearDown() override {
    // The form goes first, so messages left by its destruction are handled before the input state
    // is reset for the next test.
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
    ResetClipboard();
  }

  // In the grid's client coordinates, as the simulator takes them; the cell has to be scrolled
  // into view for a click to reach it.
  POINT Centre(int col, int row) {
    const TRect r = grid->CellRect(col, row);
    return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void ClickCell(int col, int row, unsigned modifiers = kModNone) {
    const POINT p = Centre(col, row);
    sim.Click(grid->Handle(), p.x, p.y, MouseButton::Left, modifiers);
    ProcessPendingMessages();
  }
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // A pixel inside the cell, away from its text.
  TColor CellPixel(int col, int row) {
    // GetPixel reads what is on the window now, so the repaint has to be finished first;
    // Invalidate alone would only request it.
    grid->Invalidate();
    grid->Update();
    HDC dc = GetDC(grid->Handle());
    const TRect r = grid->CellRect(col, row);
    const TColor c = TColor(GetPixel(dc, r.Right - 3, r.Bottom - 3));
    ReleaseDC(grid->Handle(), dc);
    return c;
  }
  // Writes into the current directory. A failed ASSERT leaves this helper but not the calling
  // test.
  void SavePicture(const char* name) {
    form->Update();
    grid->Update();
    const std::string path = (std::filesystem::current_path() / name).string();
    std::string error;
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), path, &error)) << error;
  }

  std::unique_ptr<TForm> form;
  TVStringGrid* grid = nullptr;
  InputSimulator sim;
};

TEST_F(VStringGridTest, OddRowsAreShaded) {
  grid->SetColor(clWhite);
  // The coefficient is added to each colour channel: 255 - 20 = 235. The parity is that of the
  // grid's own row index, so row 1, directly below the fixed row, is shaded.
  grid->SetDarkenCoef(-20);
  for (int row : {1, 3, 5}) EXPECT_EQ(CellPixel(2, row), Rgb(235, 235, 235)) << row;
  for (int row : {2, 4}) EXPECT_EQ(CellPixel(2, row), clWhite) << row;
  EXPECT_EQ(CellPixel(0, 3), ColorToRGB(clBtnFace)) << "fixed cells are never shaded";
  EXPECT_EQ(CellPixel(2, 0), ColorToRGB(clBtnFace));

  grid->SetColor(Rgb(240, 100, 10));
  // A positive coefficient lightens and stops at 255: 240 + 30 is cut to 255, while 100 and 10
  // become 130 and 40.
  grid->SetDarkenCoef(30);
  EXPECT_EQ(CellPixel(2, 3), Rgb(255, 130, 40));

  grid->SetColor(clWindow);  // a system colour is resolved before shading
  grid->SetDarkenCoef(-16);
  const int window = int(ColorToRGB(clWindow));
  EXPECT_EQ(CellPixel(2, 3), Rgb(std::max((window & 0xFF) - 16, 0), std::max(((window >> 8) & 0xFF) - 16, 0),
                                 std::max(((window >> 16) & 0xFF) - 16, 0)));
}

TEST_F(VStringGridTest, SelectionIsTintedOrHighlighted) {
  grid->SetColor(clWhite);
  grid->SetOptions(grid->Options() << goRangeSelect);
  // The rectangle is left, top, right, bottom: columns 1 to 3 of row 2. The pixel checks use
  // column 2, away from both ends of the range.
  grid->SetSelection(TGridRect{1, 2, 3, 2});
  EXPECT_EQ(CellPixel(2, 2), ColorToRGB(clHighlight));
  // A coefficient other than the initial one replaces the highlight colour by a tint. On white,
  // -40 lowers only red: 255 - 40 = 215.
  grid->SetSelectionColorCoef(-40);
  EXPECT_EQ(CellPixel(2, 2), Rgb(215, 255, 255));
  EXPECT_EQ(CellPixel(2, 4), clWhite);
  // Shading comes first and the tint is added to it: 255 - 20 = 235 for each channel, then red 235
  // - 40 = 195.
  grid->SetDarkenCoef(-20);
  grid->SetSelection(TGridRect{1, 3, 3, 3});
  EXPECT_EQ(CellPixel(2, 3), Rgb(195, 235, 235)) << "the tint starts from the shaded row";
}

TEST_F(VStringGridTest, OutsideAreaAndLineColour) {
  // Two columns and three rows leave free space on the right and below, where the two outside
  // pixels are taken.
  grid->SetColCount(2);
  grid->SetRowCount(3);
  grid->SetOutCellColor(Rgb(10, 20, 30));
  grid->SetLineColor(Rgb(200, 0, 0));
  grid->Invalidate();
  grid->Update();
  HDC dc = GetDC(grid->Handle());
  EXPECT_EQ(TColor(GetPixel(dc, grid->ClientWidth() - 2, 5)), Rgb(10, 20, 30));
  EXPECT_EQ(TColor(GetPixel(dc, 5, grid->ClientHeight() - 2)), Rgb(10, 20, 30));
  const TRect r = grid->CellRect(1, 1);
  // CellRect leaves out the grid line, so r.Bottom is the first pixel below the cell, on the line
  // itself.
  EXPECT_EQ(TColor(GetPixel(dc, r.Left + 3, r.Bottom)), Rgb(200, 0, 0));
  ReleaseDC(grid->Handle(), dc);
}

TEST_F(VStringGridTest, WithoutDefaultDrawingOnlyTheEventsPaint) {
  // The three events must still come, in this order, when the grid paints nothing by itself. The
  // handlers record one cell only, since they are called for the others as well.
  grid->SetDefaultDrawing(false);
  std::vector<std::string> calls;
  grid->OnTuneCellAttribs = [&](TVStringGrid*, int col, int row, TGridDrawState) {
    if (col == 2 && row == 3) calls.push_back("tune");
  };
  grid->OnDrawCell = [&](TObject*, int col, int row, TRect, TGridDrawState) {
    if (col == 2 && row == 3) calls.push_back("draw");
  };
  grid->OnAfterDrawCell = [&](TObject*, int col, int row, TRect, TGridDrawState) {
    if (col == 2 && row == 3) calls.push_back("after");
  };
  grid->Invalidate();
  grid->Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"tune", "draw", "after"}));
}

TEST_F(VStringGridTest, MiscChangedTellsWhatMoved) {
  std::vector<int> items;
  grid->OnMiscChanged = [&](TVStringGrid*, MISCTVSTRINGGRIDITEM& item) { items.push_back(item); };
  grid->SetCol(1);
  grid->SetRow(2);
  ClickCell(3, 5);
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2}));
  items.clear();
  // A click on the cell that is already current moves nothing and reports nothing.
  ClickCell(3, 5);
  EXPECT_TRUE(items.empty());
  // From (3, 5) to (2, 5) only the column changes, which is item 1; the Down key below changes
  // only the row, which is item 0.
  ClickCell(2, 5);
  EXPECT_EQ(items, (std::vector<int>{1}));
  items.clear();
  Key(VK_DOWN);
  EXPECT_EQ(items, (std::vector<int>{0}));
}

TEST_F(VStringGridTest, CtrlClickGoesToTheHostOnly) {
  int downs = 0;
  TShiftState last;
  grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
    ++downs;
    last = shift;
  };
  grid->SetCol(1);
  grid->SetRow(1);
  // The host hears of the press, but the current cell stays at (1, 1). The plain click afterwards
  // does both: it is reported and it moves the cell.
  ClickCell(3, 4, kModCtrl);
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(last.Contains(ssCtrl) && last.Contains(ssLeft));
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 1);
  ClickCell(3, 4);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(grid->Row(), 4);
}

TEST_F(VStringGridTest, CtrlInsertCopiesTheSelection) {
  grid->SetOptions(grid->Options() << goRangeSelect);
  grid->SetCells(1, 1, "a");
  grid->SetCells(2, 1, "b");
  grid->SetCells(1, 2, "c");
  grid->SetCells(2, 2, "d");
  ClickCell(1, 1);
  // Shift extends the range from the clicked cell, so the selection is the block of four cells
  // filled above.
  ClickCell(2, 2, kModShift);
  Key(VK_INSERT, kModCtrl);
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  // Columns are separated by a tab and every row ends with CR LF, the last one included.
  EXPECT_EQ(text, "a\tb\r\nc\td\r\n");
}

TEST_F(VStringGridTest, ShiftInsertPastesAtTheSelection) {
  // The last line has no line end; its cells must be pasted all the same.
  ASSERT_TRUE(SetClipboardText("p\tq\r\nr\ts"));
  grid->SetCol(2);
  grid->SetRow(3);
  // The current cell (2, 3) takes the first value, and the rest spreads to the right and downwards
  // from there.
  Key(VK_INSERT, kModShift);
  EXPECT_EQ(grid->Cells(2, 3), "p");
  EXPECT_EQ(grid->Cells(3, 3), "q");
  EXPECT_EQ(grid->Cells(2, 4), "r");
  EXPECT_EQ(grid->Cells(3, 4), "s");
}

TEST_F(VStringGridTest, ClipboardKeysThatDoNothing) {
  // Differs from the cell's "1:1", so a copy would show in the clipboard and a paste in the cell.
  ASSERT_TRUE(SetClipboardText("zz"));
  grid->SetCol(1);
  grid->SetRow(1);
  // With both modifiers held the key is neither copy nor paste.
  Key(VK_INSERT, kModCtrl | kModShift);
  EXPECT_EQ(grid->Cells(1, 1), "1:1");
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "zz");

  // Turning the clipboard off stops both keys, each of which works in the tests above.
  grid->SetAllowClipboard(false);
  Key(VK_INSERT, kModShift);
  Key(VK_INSERT, kModCtrl);
  EXPECT_EQ(grid->Cells(1, 1), "1:1");
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "zz");
}

TEST_F(VStringGridTest, ControlCharactersOpenNoEditorAndWholeCharactersAreTyped) {
  // With editing on, a typed character opens the editor. Ctrl with a letter produces a control
  // character, which must neither do that nor change the cell or the clipboard.
  grid->SetOptions(grid->Options() << goEditing);
  grid->SetCol(1);
  grid->SetRow(1);
  ASSERT_TRUE(SetClipboardText("zz"));
  for (BYTE letter : {'C', 'V', 'X', 'Z'}) {
    SCOPED_TRACE(char(letter));
    Key(letter, kModCtrl);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "1:1");
  }
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "zz");
  // One plain letter and one character of four UTF-8 bytes, which must arrive in the editor as a
  // unit and not byte by byte.
  sim.Type("a\xF0\x9F\x98\x80");
  ProcessPendingMessages();
  EXPECT_TRUE(grid->EditorMode());
  // Return commits the text; the typed characters have replaced the old "1:1" and not been added
  // to it.
  Key(VK_RETURN);
  EXPECT_EQ(grid->Cells(1, 1), "a\xF0\x9F\x98\x80");
}

TEST_F(VStringGridTest, InsertionLineTakesTheNearerBorder) {
  const TRect r = grid->CellRect(2, 4);
  // One pixel below the top of row 4 the upper border is nearer, so the line position is 4, the
  // border in front of that row.
  grid->SetInsertionLine(r.Left + 2, r.Top + 1);
  EXPECT_EQ(grid->InsertionLinePos(), 4);
  // The border belongs to two rows: 1 tells row 4 that the line is at its top, and 2 tells row 3
  // that it is at its bottom.
  EXPECT_EQ(grid->CheckNeedInsertionLine(4), 1);
  EXPECT_EQ(grid->CheckNeedInsertionLine(3), 2);
  // Picks the first pixel at or past the middle. With an even height the division is exact; with
  // an odd one it rounds down, so 1 is added: for 100 to 121 the half is 110.5 and the point is
  // 111.
  grid->SetInsertionLine(r.Left + 2, (r.Top + r.Bottom) / 2 + ((r.Bottom - r.Top) % 2 == 0 ? 0 : 1));
  EXPECT_EQ(grid->InsertionLinePos(), 5) << "half way goes below";
  // The value -2 stands for no line at all, so no row has to draw one.
  grid->SetInsertionLinePos(-2);
  EXPECT_EQ(grid->CheckNeedInsertionLine(4), 0);
}

// The host of a list reorders rows the way the list editor does: the insertion
// line follows the dragging mouse and the row is moved there on release.
TEST_F(VStringGridTest, RowDraggedToANewPlace) {
  int from = -1;
  grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {};
  grid->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
    // Only a move with the left button held is a drag; plain movement must not show a line.
    if (shift.Contains(ssLeft)) grid->SetInsertionLine(x, y);
  };
  grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
    int target = grid->InsertionLinePos();
    if (target < 0 || from < 0) return;
    // Positions are borders counted with the dragged row still in place. Here the drop near the
    // bottom of row 6 gives 7, and since row 2 leaves a gap above it, the row ends at 6 after four
    // single moves.
    if (target > from) --target;
    int row = from;
    while (row < target && grid->MoveRow(row, true)) ++row;
    while (row > target && grid->MoveRow(row, false)) --row;
    grid->SetInsertionLinePos(-2);
  };
  // Stands for the row that a host would remember when the button goes down; it must be set before
  // the drag begins.
  from = 2;
  const POINT start = Centre(1, 2);
  const TRect dest = grid->CellRect(1, 6);
  sim.Drag(grid->Handle(), start, POINT{start.x, dest.Bottom - 2});
  ProcessPendingMessages();
  EXPECT_EQ(grid->InsertionLinePos(), -2);
  std::vector<std::string> firstColumn;
  for (int r = 1; r <= 7; ++r) firstColumn.push_back(grid->Cells(1, r).c_str());
  EXPECT_EQ(firstColumn, (std::vector<std::string>{"1:1", "1:3", "1:4", "1:5", "1:6", "1:2", "1:7"}));
}

TEST_F(VStringGridTest, MoveRowStopsAtFixedRowsAndTheEnd) {
  // Row 1 is the first one below the fixed row and row 11 the last of twelve, so neither has a
  // neighbour to change places with.
  EXPECT_FALSE(grid->MoveRow(1, false));
  EXPECT_FALSE(grid->MoveRow(11, true));
  EXPECT_TRUE(grid->MoveRow(3, true));
  // The fixed column travels with its row: the whole rows 3 and 4 have changed places.
  EXPECT_EQ(grid->Cells(0, 3), "0:4");
  EXPECT_EQ(grid->Cells(0, 4), "0:3");
}

TEST_F(VStringGridTest, AddAndDeleteRows) {
  grid->SetRowCount(5);
  // A position far beyond the end appends the rows.
  grid->AddRows(0x7FFFFFFF, 2);
  ASSERT_EQ(grid->RowCount(), 7);
  EXPECT_EQ(grid->Cells(1, 5), "");
  EXPECT_EQ(grid->Cells(1, 6), "");
  grid->SetRowCount(5);
  // Inserts in front of row 1: rows 1 and 2 are empty, and the old row 1 is now row 3.
  grid->AddRows(1, 2);
  ASSERT_EQ(grid->RowCount(), 7);
  std::vector<std::string> col;
  for (int r = 0; r < 7; ++r) col.push_back(grid->Cells(1, r).c_str());
  EXPECT_EQ(col, (std::vector<std::string>{"1:0", "", "", "1:1", "1:2", "1:3", "1:4"}));

  grid->SetRowCount(6);
  for (int r = 0; r < 6; ++r) grid->SetCells(1, r, AnsiString(r));
  grid->SetOptions(grid->Options() << goRangeSelect);
  // Rows 2 and 3 go as a whole, although only one column is selected: six rows become four, and
  // "4" and "5" move up to their places.
  grid->SetSelection(TGridRect{1, 2, 1, 3});
  grid->DelSelectionRows();
  ASSERT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Cells(1, 2), "4");
  EXPECT_EQ(grid->Cells(1, 3), "5");
}

TEST_F(VStringGridTest, ClientColumnTakesTheRestOfTheWidth) {
  grid->SetColCount(3);
  grid->SetFixedCols(0);
  grid->SetWidth(300);
  grid->SetColWidths(1, 50);
  grid->SetColWidths(2, 60);
  grid->SetAutoResizeColumns(true);
  // Column 0 takes what the others leave. Each of them counts its width and one pixel of grid
  // line: 300 - 51 - 61 - 4 = 184.
  EXPECT_EQ(grid->ColWidths(0), 184);
  grid->SetClientCol(2);
  // By the same sum 300 - 185 - 51 - 4 = 60, so column 2 keeps its width when it becomes the one
  // that fills the rest.
  EXPECT_EQ(grid->ColWidths(2), 300 - (184 + 1) - (50 + 1) - 4);
}

TEST_F(VStringGridTest, RowStatesFollowTheRowCount) {
  EXPECT_EQ(grid->GetRowState(3), 0);
  grid->SetRowState(3, 2);  // no images: nothing kept
  EXPECT_EQ(grid->GetRowState(3), 0);
  auto* images = new TImageList(form.get());
  grid->SetStateImages(images);
  grid->SetRowState(3, 2);
  EXPECT_EQ(grid->GetRowState(3), 2);
  // The states must grow with the rows: row 19 did not exist when the images were attached.
  grid->SetRowCount(20);
  grid->SetRowState(19, 1);
  EXPECT_EQ(grid->GetRowState(19), 1);
  // Freeing the images while they are attached must clear the grid's pointer, and the row states
  // go with it.
  delete images;
  EXPECT_EQ(grid->StateImages(), nullptr);
  EXPECT_EQ(grid->GetRowState(3), 0);
}

TEST_F(VStringGridTest, WheelScrollsOnlyOverTheGrid) {
  grid->SetRow(3);
  const TPoint outside = form->ClientToScreen(TPoint(form->ClientWidth() - 4, form->ClientHeight() - 4));
  sim.MoveTo(POINT{outside.x, outside.y});
  // Sent straight to the grid, so only the position can make it ignore the wheel. The message
  // carries screen coordinates.
  SendMessage(grid->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(outside.x, outside.y));
  ProcessPendingMessages();
  EXPECT_EQ(grid->Row(), 3);
  const TPoint inside = grid->ClientToScreen(TPoint(50, 50));
  sim.MoveTo(POINT{inside.x, inside.y});
  // One notch down over the grid moves the current row from 3 to 4.
  sim.Wheel(-1);
  ProcessPendingMessages();
  EXPECT_EQ(grid->Row(), 4);
}

TEST_F(VStringGridTest, MouseLeaveReportsPositionAndButtons) {
  int calls = 0;
  TShiftState got;
  grid->OnMouseLeave = [&](TObject*, TShiftState shift, int x, int y) {
    ++calls;
    got = shift;
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
  };
  // The first parameter carries the button and key flags, the second the position with x in its
  // low word.
  grid->Perform(CM_MOUSELEAVE, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, MAKELPARAM(7, 9));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(got.Contains(ssLeft) && got.Contains(ssCtrl));
  EXPECT_FALSE(got.Contains(ssRight) || got.Contains(ssShift));
}

TEST_F(VStringGridTest, RegisteredAndPublished) {
  Vstringgrid::Register();
  const auto page = PaletteComponents("Qoln");
  EXPECT_NE(std::find(page.begin(), page.end(), TVStringGrid::StaticClass()), page.end());
  EXPECT_EQ(GetOrdProp(grid, "DarkenCoef"), 0);
  EXPECT_EQ(GetOrdProp(grid, "LineColor"), clSilver);
  EXPECT_EQ(GetOrdProp(grid, "InsertionLinePos"), -2);
  // Setting by name must go through the property's setter, so the grid's own accessor shows the
  // new value.
  SetOrdProp(grid, "DarkenCoef", -12);
  EXPECT_EQ(grid->DarkenCoef(), -12);
}

TEST_F(VStringGridTest, ExternalScrollBarFollowsAndDrivesTheGrid) {
  auto* bar = new TScrollBar(form.get());
  bar->SetKind(sbVertical);
  bar->SetParent(form.get());
  bar->SetBounds(392, 8, 16, 240);
  int ownChanges = 0;
  bar->OnChange = [&](TObject*) { ++ownChanges; };
  grid->SetVertScrollBar(bar);
  // The bar's range is the scrollable rows: from the first one below the fixed rows to the last,
  // here 1 to 11.
  EXPECT_EQ(bar->Min(), grid->FixedRows());
  EXPECT_EQ(bar->Max(), grid->RowCount() - 1);
  grid->SetTopRow(5);
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_EQ(bar->PageSize(), grid->VisibleRowCount());
  grid->SetRowCount(40);
  EXPECT_EQ(bar->Max(), 39);
  // Now the other way round: moving the bar scrolls the grid.
  bar->SetPosition(9);
  EXPECT_EQ(grid->TopRow(), 9);
  EXPECT_EQ(ownChanges, 0) << "the grid's handler replaced the bar's own";
  grid->SetVertScrollBar(nullptr);
  // Once detached, the bar calls only its own handler, and the grid stays at row 9.
  bar->SetPosition(3);
  EXPECT_EQ(ownChanges, 1) << "detaching gives the bar its handler back";
  EXPECT_EQ(grid->TopRow(), 9);
  grid->SetVertScrollBar(bar);
  // A bar freed while attached must be forgotten, or the grid's next scroll would use a dead
  // pointer.
  delete bar;
  EXPECT_EQ(grid->ExtScrollBarVert(), nullptr);
}

TEST_F(VStringGridTest, AShrinkingGridTakesItsAttachedBarsPageInFirst) {
  auto* bar = new TScrollBar(form.get());
  bar->SetKind(sbVertical);
  bar->SetParent(form.get());
  bar->SetBounds(392, 8, 16, 240);
  grid->SetRowCount(100);
  grid->SetVertScrollBar(bar);
  grid->SetTopRow(5);
  // Ensures that the old page is larger than the range left by the first shrink; otherwise the
  // steps below would prove nothing.
  ASSERT_GT(bar->PageSize(), 3);
  for (int rows : {3, 1, 50}) {
    SCOPED_TRACE(rows);
    // A scroll bar refuses a page larger than its range, so the page must shrink before the
    // maximum does. With three rows, one of them fixed, the range is 1 to 2 and the page at most
    // 2.
    EXPECT_NO_THROW(grid->SetRowCount(rows));
    EXPECT_EQ(bar->Min(), grid->FixedRows());
    EXPECT_EQ(bar->Max(), std::max(grid->RowCount() - 1, grid->FixedRows()));
    EXPECT_LE(bar->PageSize(), bar->Max() - bar->Min() + 1);
  }
}

TEST_F(VStringGridTest, DroppedFilesReachTheHost) {
  std::vector<std::string> all, each;
  TPoint where;
  grid->OnNotifyAcceptFiles = [&](TObject*, TPoint pt, const TStringList& names) {
    where = pt;
    for (int i = 0; i < names.Count(); ++i) all.push_back(names[i].c_str());
  };
  grid->OnNotifyAcceptFile = [&](TObject*, const AnsiString& name) { each.push_back(name.c_str()); };
  grid->SignalizeCanFileDragAccept(true);
  // One drop raises both events: the list once with the drop point, and the single-file event once
  // for each name.
  ASSERT_TRUE(sim.DropFiles(grid->Handle(), 30, 40, {"/tmp/a.log", "/tmp/b.log"}));
  ProcessPendingMessages();
  EXPECT_EQ(all, (std::vector<std::string>{"/tmp/a.log", "/tmp/b.log"}));
  EXPECT_EQ(each, all);
  EXPECT_EQ(where.x, 30);
  EXPECT_EQ(where.y, 40);
  // The grid must release the drop's handle after reading the names.
  EXPECT_EQ(LiveDropCount(), 0u);
  // From here on the window takes no files, so the next drop must not reach either handler.
  grid->SignalizeCanFileDragAccept(false);
  all.clear();
  sim.DropFiles(grid->Handle(), 30, 40, {"/tmp/c.log"});
  ProcessPendingMessages();
  EXPECT_TRUE(all.empty());
}

// An 8 x 8 image in one colour.
int AddSolid(TImageList* list, TColor colour) {
  TBitmap bitmap;
  bitmap.SetSize(8, 8);
  bitmap.Canvas()->Brush()->SetColor(colour);
  bitmap.Canvas()->FillRect(TRect(0, 0, 8, 8));
  return list->Add(&bitmap, nullptr);
}

TEST_F(VStringGridTest, StateImagesAndMarkers) {
  auto* images = new TImageList(form.get(), 8, 8);
  // Image 0 marks the current row in the focus column; a row's state selects a later image, so
  // with this one alone state 1 has nothing to draw.
  AddSolid(images, Rgb(0, 0, 255));  // the focus marker
  grid->SetStateImages(images);
  grid->SetStateCol(3);
  grid->SetFocusDrawingCol(2);
  grid->SetRow(4);
  grid->SetRowState(6, 1);
  grid->Invalidate();
  grid->Update();
  HDC dc = GetDC(grid->Handle());
  TRect focusCell = grid->CellRect(2, 4);
  EXPECT_EQ(TColor(GetPixel(dc, focusCell.Right - 4, focusCell.Top + 2)), Rgb(0, 0, 255));
  TRect stateCell = grid->CellRect(3, 6);
  EXPECT_NE(TColor(GetPixel(dc, stateCell.Right - 2, stateCell.Top + 2)), Rgb(255, 0, 0))
      << "one image only: no state images";
  ReleaseDC(grid->Handle(), dc);

  // Now image 1 exists, and both the state of row 6 and the hot insert mark at cell (1, 8) use it:
  // one at the right of its cell, the other at the left.
  AddSolid(images, Rgb(255, 0, 0));
  grid->SetHotInsertImageIndex(1);
  grid->SetMouseHotInsertDrawCellX(1);
  grid->SetMouseHotInsertDrawCellY(8);
  grid->Invalidate();
  grid->Update();
  // The device context is taken again after the repaint, since the earlier one was released.
  dc = GetDC(grid->Handle());
  EXPECT_EQ(TColor(GetPixel(dc, stateCell.Right - 2, stateCell.Top + 2)), Rgb(255, 0, 0));
  const TRect hot = grid->CellRect(1, 8);
  EXPECT_EQ(TColor(GetPixel(dc, hot.Left + 2, hot.Top + 2)), Rgb(255, 0, 0));
  ReleaseDC(grid->Handle(), dc);
  SavePicture("vstringgrid_states.png");
}

TEST_F(VStringGridTest, CachedCellsLookTheSame) {
  grid->SetColor(clWhite);
  grid->SetDarkenCoef(-20);
  // Taken without the cache, as the reference for the cached drawing and for drawing after the
  // cache is switched off again.
  const TColor plain = CellPixel(2, 3);
  grid->SetCacheCellDraw(true);
  EXPECT_EQ(CellPixel(2, 3), plain);
  EXPECT_EQ(CellPixel(2, 4), clWhite);
  SavePicture("vstringgrid_cached.png");
  grid->SetCacheCellDraw(false);
  EXPECT_EQ(CellPixel(2, 3), plain);
}

TEST_F(VStringGridTest, RendersToAPicture) {
  grid->SetColor(clWhite);
  grid->SetDarkenCoef(-24);
  grid->SetSelectionColorCoef(-60);
  grid->SetOptions(grid->Options() << goRangeSelect);
  ClickCell(1, 2);
  ClickCell(3, 3, kModShift);
  SavePicture("vstringgrid_render.png");
  // The pressed range is the selection, tinted on the rows' own shades;
  // the cells beside it keep their shades.
  const TGridRect selected = grid->Selection();
  EXPECT_EQ(std::vector<int>({selected.Left, selected.Top, selected.Right, selected.Bottom}),
            std::vector<int>({1, 2, 3, 3}));
  EXPECT_EQ(CellPixel(2, 2), Rgb(195, 255, 255));
  // Row 3 gets both: 255 - 24 = 231 from the shading, then red 231 - 60 = 171 from the tint. Row 2
  // is unshaded, so only its red falls, to 195.
  EXPECT_EQ(CellPixel(2, 3), Rgb(171, 231, 231));
  EXPECT_EQ(CellPixel(4, 2), clWhite);
  EXPECT_EQ(CellPixel(4, 3), Rgb(231, 231, 231));
  EXPECT_EQ(CellPixel(2, 4), clWhite);
}

}  // namespace
