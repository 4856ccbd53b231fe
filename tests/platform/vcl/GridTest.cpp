/*
 * Drives a string grid on a visible form with simulated keys and mouse, and checks the current
 * cell, selection, scrolling, dragging, editing, painting and streaming. The fixture fills the
 * cells with text that names their first position, so after a move the text tells where a cell
 * came from. Input takes effect when pending messages are processed: the key and click helpers do
 * that themselves, while tests that use the simulator directly must do it before looking at the
 * grid. Streaming tests also build grids without a form.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Streaming.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Each test starts from a focused grid of 6 columns and 30 rows with one fixed column and one
// fixed row, so the current cell begins at (1, 1).
class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 300);
    // The form owns the grid and deletes it, so the pointer kept here must not be freed.
    grid = new TStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(8, 8, 380, 240);
    grid->SetColCount(6);
    grid->SetRowCount(30);
    // Row 0 gets headings such as "Col 2"; the others get column then row, so cell (2, 5) holds
    // "2:5".
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetCells(c, r, r == 0 ? AnsiString("Col ") + AnsiString(c) : AnsiString(c) + ":" + AnsiString(r));
    // The form is shown first, because a control can take the focus only in a visible window.
    form->Show();
    grid->SetFocus();
    ProcessPendingMessages();
  }
  void TearDown() override {
    // Messages left over from destroying the windows are processed before the input state is reset
    // for the next test.
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }

  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // Clicks the middle of the cell. An empty rectangle means the cell is not in view; the assertion
  // then leaves only this helper, and the test goes on with a recorded failure.
  void ClickCell(int col, int row, unsigned modifiers = kModNone) {
    const TRect r = grid->CellRect(col, row);
    ASSERT_FALSE(r.IsEmpty()) << col << "," << row;
    sim.Click(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, MouseButton::Left, modifiers);
    ProcessPendingMessages();
  }
  // Gives client coordinates for drags. The cell must be in view, since an empty rectangle is not
  // checked for here.
  POINT Centre(int col, int row) {
    const TRect r = grid->CellRect(col, row);
    return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }

  std::unique_ptr<TForm> form;
  TStringGrid* grid = nullptr;
  InputSimulator sim;
};

TEST_F(GridTest, KeysMoveTheCurrentCellAndScroll) {
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 1);
  ASSERT_TRUE(grid->Focused());
  // Every step starts where the one before ended. Up at row 1 and Left at column 1 stay put
  // because row 0 and column 0 are fixed. Ctrl+End and Ctrl+Home change the row and keep the
  // column.
  const struct {
    BYTE vk;
    unsigned mods;
    int col, row;
  } steps[] = {
      {VK_DOWN, kModNone, 1, 2}, {VK_RIGHT, kModNone, 2, 2}, {VK_END, kModNone, 5, 2},
      {VK_HOME, kModNone, 1, 2}, {VK_UP, kModNone, 1, 1},    {VK_UP, kModNone, 1, 1},
      {VK_LEFT, kModNone, 1, 1}, {VK_END, kModCtrl, 1, 29},  {VK_HOME, kModCtrl, 1, 1},
  };
  for (const auto& s : steps) {
    Key(s.vk, s.mods);
    EXPECT_EQ(grid->Col(), s.col) << int(s.vk);
    EXPECT_EQ(grid->Row(), s.row) << int(s.vk);
    EXPECT_EQ(grid->Selection(), (TGridRect{s.col, s.row, s.col, s.row}));
  }

  // The limits make the page test meaningful: a page is more than two rows, and from row 1 one
  // page down ends before the last row, 29, so the move is not cut short.
  const int page = grid->VisibleRowCount();
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 28);
  Key(VK_NEXT);
  EXPECT_EQ(grid->Row(), 1 + page);
  EXPECT_GT(grid->TopRow(), 1);
  EXPECT_LE(grid->TopRow(), grid->Row());
  EXPECT_GE(grid->TopRow() + grid->VisibleRowCount() - 1, grid->Row()) << "the current row stays in view";
  Key(VK_END, kModCtrl);
  EXPECT_EQ(grid->Row(), 29);
  EXPECT_EQ(grid->TopRow() + grid->VisibleRowCount() - 1, 29);
  Key(VK_PRIOR);
  EXPECT_EQ(grid->Row(), 29 - page);
  Key(VK_HOME, kModCtrl);
  EXPECT_EQ(grid->TopRow(), 1);

  // Shift extends the selection from the anchor.
  Key(VK_DOWN, kModShift);
  // The anchor stays at (1, 1) while the current cell goes to (2, 2). The plain Down that follows
  // starts from the current cell and shrinks the selection to it.
  Key(VK_RIGHT, kModShift);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 2}));
  Key(VK_DOWN);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 2, 3}));

  // Tab moves between cells only with goTabs.
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goTabs);
  // From the last column Tab goes on to the first column that is not fixed, one row down: (5, 3)
  // to (1, 4). Shift+Tab goes the same way back.
  grid->SetCol(5);
  Key(VK_TAB);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 4);
  Key(VK_TAB, kModShift);
  EXPECT_EQ(grid->Col(), 5);
  EXPECT_EQ(grid->Row(), 3);
}

// A handler that sets the key to 0 consumes it before the grid moves. The later jump to the last
// row shows that other keys still work, and that one jump reports one change of the top left cell,
// however many rows it passes.
TEST_F(GridTest, KeyHandlersAndScrollEventsComeFirst) {
  grid->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
    if (key == VK_DOWN) key = 0;
  };
  int topLeftChanges = 0;
  grid->OnTopLeftChanged = [&](TObject*) { ++topLeftChanges; };
  Key(VK_DOWN);
  EXPECT_EQ(grid->Row(), 1) << "the handler took the key";
  Key(VK_END, kModCtrl);
  EXPECT_EQ(grid->Row(), 29);
  EXPECT_EQ(topLeftChanges, 1);
}

TEST_F(GridTest, ColumnsAreDraggedByTheirFixedCell) {
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goColMoving);
  std::vector<std::pair<int, int>> moved;
  grid->OnColumnMoved = [&](TObject*, int from, int to) { moved.emplace_back(from, to); };
  // A width other than the default, so that it can be recognised after the move.
  grid->SetColWidths(1, 50);
  sim.Drag(grid->Handle(), Centre(1, 0), Centre(3, 0));
  ProcessPendingMessages();
  ASSERT_EQ(moved.size(), 1u);
  // Indexes are those before and after the move. Column 1 lands at 3, and the columns between
  // shift one to the left, so old column 2 is now column 1.
  EXPECT_EQ(moved[0], std::make_pair(1, 3));
  EXPECT_EQ(grid->Cells(3, 5), "1:5");
  EXPECT_EQ(grid->Cells(1, 5), "2:5");
  EXPECT_EQ(grid->ColWidths(3), 50) << "the width goes with the column";
}

// The handler is asked before the cell changes, for keys and clicks alike. A refusal drops the
// whole move: the click on (2, 3) changes neither the row nor the column. Refused row 3 can still
// be jumped over by a click on row 4.
TEST_F(GridTest, OnSelectCellCanRefuseAMove) {
  std::vector<std::pair<int, int>> asked;
  grid->OnSelectCell = [&](TObject* sender, int col, int row, bool& can) {
    EXPECT_EQ(sender, grid);
    asked.emplace_back(col, row);
    can = row != 3;
  };
  Key(VK_DOWN);
  EXPECT_EQ(grid->Row(), 2);
  Key(VK_DOWN);
  EXPECT_EQ(grid->Row(), 2) << "row 3 refused";
  ClickCell(2, 3);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Col(), 1);
  ClickCell(2, 4);
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 4);
  EXPECT_EQ(asked.back(), std::make_pair(2, 4));
}

TEST_F(GridTest, MouseSelectsCellsAndRanges) {
  ClickCell(3, 2);
  EXPECT_EQ(grid->Col(), 3);
  EXPECT_EQ(grid->Row(), 2);
  ClickCell(4, 5, kModShift);
  EXPECT_EQ(grid->Selection(), (TGridRect{3, 2, 4, 5}));
  // The press sets a new anchor at (1, 1), replacing the selection made before, and the current
  // cell ends under the release point.
  sim.Drag(grid->Handle(), Centre(1, 1), Centre(2, 3));
  ProcessPendingMessages();
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 3}));
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 3);
  // Fixed cells and the space beyond the cells do not move the current cell.
  ClickCell(0, 4);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(grid->MouseCoord(-1, 5), (TGridCoord{-1, -1}));

  // With goRowSelect the selection is the whole row.
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goRowSelect);
  // The selection spans columns 1 to 5: the fixed column is not part of it.
  ClickCell(3, 4);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 4, 5, 4}));
}

TEST_F(GridTest, RowsAreDraggedByTheirFixedCell) {
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goRowMoving);
  std::vector<std::pair<int, int>> moved;
  grid->OnRowMoved = [&](TObject*, int from, int to) { moved.emplace_back(from, to); };
  // The grid serves as a handy object pointer; it shows that objects travel with their row just as
  // the text does.
  grid->SetObjects(1, 2, grid);
  sim.Drag(grid->Handle(), Centre(0, 2), Centre(0, 4));
  ProcessPendingMessages();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], std::make_pair(2, 4));
  // Row 2 lands at 4, and rows 3 and 4 move up by one to close the gap.
  EXPECT_EQ(grid->Cells(1, 4), "1:2");
  EXPECT_EQ(grid->Objects(1, 4), grid);
  EXPECT_EQ(grid->Cells(1, 2), "1:3");
  EXPECT_EQ(grid->Cells(1, 3), "1:4");
  EXPECT_EQ(grid->Objects(1, 2), nullptr);
}

TEST_F(GridTest, ColumnsAreSizedInTheFixedRow) {
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goColSizing);
  // The drag starts on the right edge of the heading of column 1, since that border is what sizes
  // the column. Pulling it 30 pixels widens it from the default 64 to 94.
  const TRect r = grid->CellRect(1, 0);
  const int y = (r.Top + r.Bottom) / 2;
  sim.Drag(grid->Handle(), POINT{r.Right, y}, POINT{r.Right + 30, y});
  ProcessPendingMessages();
  EXPECT_EQ(grid->ColWidths(1), 64 + 30);
}

TEST_F(GridTest, ScrollBarAndWheelScroll) {
  SendMessage(grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->TopRow(), 2);
  // The thumb position is a row number: position 10 makes row 10 the top row, and GetScrollInfo
  // below reports the same number back.
  SendMessage(grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
  EXPECT_EQ(grid->TopRow(), 10);
  SendMessage(grid->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(grid->TopRow() + grid->VisibleRowCount() - 1, 29) << "never scrolled past the last row";
  SCROLLINFO si{};
  // GetScrollInfo needs the structure's size filled in before the call.
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nPos, grid->TopRow());
  grid->SetTopRow(1);
  grid->SetRow(5);
  const TPoint c = grid->ClientToScreen(TPoint(50, 50));
  // The pointer is put over the grid before the wheel turns. One notch down moves the current row
  // from 5 to 6.
  sim.MoveTo(POINT{c.x, c.y});
  sim.Wheel(-1);
  ProcessPendingMessages();
  EXPECT_EQ(grid->Row(), 6);
}

// The handler notes every cell it is asked to draw, and checks that the rectangle it gets is the
// one CellRect gives for that cell.
TEST_F(GridTest, DrawCellIsCalledForTheVisibleCellsOnly) {
  std::set<std::pair<int, int>> drawn;
  std::set<std::pair<int, int>> fixed;
  std::vector<TGridDrawState> focusedStates;
  grid->OnDrawCell = [&](TObject*, int col, int row, TRect rect, TGridDrawState state) {
    drawn.emplace(col, row);
    if (state.Contains(gdFixed)) fixed.emplace(col, row);
    if (state.Contains(gdFocused)) focusedStates.push_back(state);
    EXPECT_EQ(rect, grid->CellRect(col, row));
  };
  grid->SetTopRow(10);
  grid->Invalidate();
  // Update paints at once, so the sets are filled before the checks below.
  grid->Update();
  const int visibleRows = grid->VisibleRowCount();
  ASSERT_FALSE(drawn.empty());
  for (const auto& [col, row] : drawn) {
    // Row 10 + visibleRows is one past the fully visible rows; it is allowed because a part of it
    // may show at the bottom.
    EXPECT_TRUE(row == 0 || (row >= 10 && row <= 10 + visibleRows)) << row;
    EXPECT_FALSE(grid->CellRect(col, row).IsEmpty());
  }
  EXPECT_TRUE(drawn.count({2, 10}));
  EXPECT_TRUE(drawn.count({0, 0}));
  EXPECT_FALSE(drawn.count({2, 9}));
  EXPECT_TRUE(fixed.count({0, 12}));
  EXPECT_FALSE(fixed.count({1, 12}));

  // Repainting one cell draws only what its rectangle touches.
  drawn.clear();
  // Row 12 is already in view, so nothing scrolls and only the cells affected by the move need
  // painting. The limit of 8 is far below the number of cells on screen.
  grid->SetRow(12);
  grid->Update();
  EXPECT_TRUE(drawn.count({1, 12}));
  EXPECT_LE(drawn.size(), 8u);
  ASSERT_FALSE(focusedStates.empty());
  EXPECT_TRUE(focusedStates.back().Contains(gdSelected));
}

TEST_F(GridTest, RendersToAPicture) {
  grid->SetColWidths(0, 40);
  grid->SetCells(2, 3, "Selected");
  ClickCell(2, 3);
  // The selection is now (2, 3) to (3, 4), with (3, 4) as the current cell.
  ClickCell(3, 4, kModShift);
  form->Update();
  grid->Update();
  const std::string path = (std::filesystem::current_path() / "grid_render.png").string();
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(form->Handle(), path, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(path));

  // Fixed cells in the button face, the selection highlighted, other cells in the window colour.
  HDC dc = GetDC(grid->Handle());
  // Samples close to the bottom right corner of the cell, clear of the grid lines and of the short
  // text.
  auto pixel = [&](int col, int row) {
    const TRect r = grid->CellRect(col, row);
    return TColor(GetPixel(dc, r.Right - 3, r.Bottom - 4));
  };
  EXPECT_EQ(pixel(0, 2), ColorToRGB(clBtnFace));
  // This cell is selected without being the current one.
  EXPECT_EQ(pixel(3, 3), ColorToRGB(clHighlight));
  EXPECT_EQ(pixel(1, 6), ColorToRGB(clWindow));
  ReleaseDC(grid->Handle(), dc);
}

TEST_F(GridTest, TheInplaceEditorEditsTheCurrentCell) {
  Key(VK_F2);
  EXPECT_FALSE(grid->EditorMode()) << "only with goEditing";
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goEditing);
  std::vector<std::string> stored;
  // Records each stored edit as "column,row=text"; the list is compared at the end, so a missing,
  // extra or misplaced call shows up.
  grid->OnSetEditText = [&](TObject*, int col, int row, const AnsiString& v) {
    stored.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + v.str());
  };

  Key(VK_F2);
  ASSERT_TRUE(grid->EditorMode());
  // The same editor object is used for the later cells too, so the pointer stays good for the
  // whole test.
  TInplaceEdit* editor = grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), "1:1");
  EXPECT_TRUE(editor->Focused());
  EXPECT_EQ(editor->BoundsRect(), grid->CellRect(1, 1));
  // Typing replaces "1:1" instead of adding to it, so F2 opens the editor with its text selected.
  sim.Type("new");
  ProcessPendingMessages();
  Key(VK_RETURN);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(grid->Cells(1, 1), "new");

  // Typing on the grid opens the editor with that character; a move stores it.
  sim.Type("Zé");
  ProcessPendingMessages();
  ASSERT_TRUE(grid->EditorMode());
  EXPECT_EQ(editor->Text(), "Zé");
  // Down in the editor stores the text, closes the editor and moves the grid, all in one key.
  Key(VK_DOWN);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Cells(1, 1), "Zé");

  // Escape drops the edit.
  Key(VK_F2);
  sim.Type("gone");
  ProcessPendingMessages();
  // Escape must not reach OnSetEditText either: "gone" is absent from the list checked below.
  Key(VK_ESCAPE);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 2), "1:2");

  // A click on the current cell opens it; a click elsewhere stores and moves.
  ClickCell(1, 2);
  ASSERT_TRUE(grid->EditorMode());
  sim.Type("x");
  ProcessPendingMessages();
  ClickCell(3, 3);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 2), "x");
  // One entry for each finished edit, not for each typed letter.
  EXPECT_EQ(stored, (std::vector<std::string>{"1,1=new", "1,1=Zé", "1,2=x"}));
}

TEST_F(GridTest, SizesAndFixedCountsStayConsistent) {
  grid->SetRow(20);
  // The current row is pulled back from 20 to the new last row, 9. Cells beyond the end read as
  // empty, and writing to them is ignored without an error.
  grid->SetRowCount(10);
  EXPECT_EQ(grid->Row(), 9);
  EXPECT_EQ(grid->Cells(1, 9), "1:9");
  EXPECT_EQ(grid->Cells(1, 20), "");
  grid->SetCells(1, 20, "dropped");
  EXPECT_EQ(grid->Cells(1, 20), "");
  // Six fixed columns out of six would leave none to move in, so this throws. Two are accepted,
  // and the current column is pushed from 1 to 2, the first one that is not fixed.
  EXPECT_THROW(grid->SetFixedCols(6), EInvalidGridOperation);
  grid->SetFixedCols(2);
  EXPECT_EQ(grid->Col(), 2);
  // With a single column left, the fixed count falls to 0 so that one ordinary column remains.
  grid->SetColCount(1);
  EXPECT_EQ(grid->FixedCols(), 0);
  grid->SetColCount(3);
  EXPECT_EQ(grid->Cells(1, 2), "") << "cells of removed columns are gone";

  // Has one entry for each column. Column 0 survived the shrinking, so its text is still "0:2".
  TStringList row = grid->Rows(2);
  ASSERT_EQ(row.Count(), 3);
  EXPECT_EQ(row[0], "0:2");
  TStringList values;
  values.Add("a");
  values.Add("b");
  // Two values go to rows 0 and 1; row 2, for which the list has none, is empty.
  grid->SetCols(2, values);
  EXPECT_EQ(grid->Cells(2, 0), "a");
  EXPECT_EQ(grid->Cells(2, 1), "b");
  EXPECT_EQ(grid->Cells(2, 2), "");
}

TEST_F(GridTest, LargeGridsStayCheapAndHugeOnesAreRefused) {
  grid->SetRowCount(1000000);
  grid->SetCells(1, 999999, "last");
  Key(VK_END, kModCtrl);
  EXPECT_EQ(grid->Row(), 999999);
  EXPECT_EQ(grid->TopRow() + grid->VisibleRowCount() - 1, 999999);
  EXPECT_EQ(grid->Cells(1, 999999), "last");
  // 2^25 rows, about 33.5 million, are over the limit. The count is checked afterwards because a
  // refused change must leave the grid as it was.
  EXPECT_THROW(grid->SetRowCount(1 << 25), EInvalidGridOperation);
  EXPECT_EQ(grid->RowCount(), 1000000);

  // Reading creates the component from the class name in the stream, which works only for
  // registered classes.
  RegisterClass<TStringGrid>();
  TStringGrid huge(nullptr);
  TMemoryStream stream;
  WriteComponent(stream, &huge);
  // "RowCount" is not in a default stream: splice one in by hand.
  std::string bytes(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  // A property is a length byte, its name, a type tag and the value, here 0x40000000 with the low
  // byte first, which is 2^30. The explicit length of 4 is needed because the value contains zero
  // bytes that would otherwise end the string.
  const std::string prop = std::string("\x08RowCount") + char(vaInt32) + std::string("\x00\x00\x00\x40", 4);
  const size_t after = bytes.find("TStringGrid") + 11 + 1;  // class name, then the empty name's length byte
  bytes.insert(after, prop);
  TMemoryStream bad;
  bad.Write(bytes.data(), int32_t(bytes.size()));
  // Writing left the position at the end, so it goes back to the start before reading.
  bad.SetPosition(0);
  try {
    std::unique_ptr<TComponent> c(ReadComponent(bad));
    ADD_FAILURE() << "read a grid of 2^30 rows";
  } catch (const EReadError& e) {
    // Pos counts from 1 and gives 0 when the text is not found.
    EXPECT_NE(e.Message.Pos("Grid too large"), 0) << e.Message.str();
  }
}

TEST_F(GridTest, StreamsOnlyChangedProperties) {
  RegisterClass<TStringGrid>();
  TStringGrid fresh(nullptr);
  const AnsiString plain = ComponentToText(&fresh);
  // Properties at their default value are left out of the stream, so none of these names may
  // appear.
  for (const char* absent : {"RowCount", "FixedCols", "Options", "DefaultDrawing", "ScrollBars"})
    EXPECT_EQ(plain.Pos(absent), 0) << absent << "\n" << plain.str();

  fresh.SetName("sg1");
  fresh.SetColCount(2);
  fresh.SetFixedCols(0);
  fresh.SetDefaultDrawing(false);
  fresh.SetScrollBars(ssVertical);
  TMemoryStream stream;
  WriteComponent(stream, &fresh);
  const AnsiString text = ComponentToText(&fresh);
  EXPECT_NE(text.Pos("ColCount = 2"), 0) << text.str();
  EXPECT_NE(text.Pos("DefaultDrawing = False"), 0) << text.str();
  EXPECT_NE(text.Pos("ScrollBars = ssVertical"), 0) << text.str();
  EXPECT_EQ(text.Pos("RowCount"), 0) << text.str();

  stream.SetPosition(0);
  std::unique_ptr<TComponent> read(ReadComponent(stream));
  auto* copy = dynamic_cast<TStringGrid*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ColCount(), 2);
  EXPECT_EQ(copy->FixedCols(), 0);
  // RowCount was not written, so 5 is the default that a new grid starts with.
  EXPECT_EQ(copy->RowCount(), 5);
  EXPECT_FALSE(copy->DefaultDrawing());
  EXPECT_EQ(copy->ScrollBars(), ssVertical);
}

}  // namespace
