// Scripted mouse and key input on a sheet of 8 columns and 40 rows with one
// fixed column and row on a 400 x 300 window: what the selection, the
// cursor, the sizes and the order become, and which events the host hears
// with which arguments. Between two inputs the host's part is played: the
// pending regions are invalidated and the window repainted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Paint.h"
#include "tests/QolnLib/grid/GridTestSupport.h"
#include "tests/QolnLib/grid/InputTestSupport.h"

namespace {

using Rects = std::vector<vRect<int>>;

vShiftState Keys(std::initializer_list<V_Classes__1> members) { return ShiftStateOf(members); }

class InputTest : public ::testing::Test {
protected:
  InputTest() {
    inf.window = t.window.hwnd;
    t.book.InformedObject = &inf;
    s = &t.AddSheet("In");
    s->SetGridSize(8, 40);
    s->FixedCols = 1;
    s->FixedRows = 1;
    s->CheckFirstCell(true);
    s->Selections.SetSize(0);
    s->XPos = s->YPos = 1;
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 40; ++r) s->SetCellText(c, r, zvar((std::to_string(c) + "," + std::to_string(r)).c_str()));
    Settle();
    inf.Clear();
  }
  // The host's part after an input: pending regions invalidated, the window repainted.
  void Settle() {
    s->NotifyInvalidateRegions();
    t.book.Paint();
    ValidateRect(t.window.hwnd, nullptr);
  }
  vRect<int> Rect(int col, int row) {
    vRect<int> r;
    s->Cell2Rect(col, row, r);
    return r;
  }
  vPoint<int> Centre(int col, int row) {
    const vRect<int> r = Rect(col, row);
    return vPoint<int>((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Down(vPoint<int> p, vShiftState keys) {
    s->MouseDown(p.x, p.y, keys);
    Settle();
  }
  void Move(vPoint<int> p, vShiftState keys) {
    s->MouseMove(p.x, p.y, keys);
    Settle();
  }
  void Up(vPoint<int> p, vShiftState keys) {
    s->MouseUp(p.x, p.y, keys);
    Settle();
  }
  // A press and release on a cell; mods are held besides the left button.
  void Click(int col, int row, std::initializer_list<V_Classes__1> mods = {}) {
    vShiftState keys = Keys(mods);
    const vShiftState released = keys;
    keys.Include(vssLeftButton);
    Down(Centre(col, row), keys);
    Up(Centre(col, row), released);
  }
  void Key(uint16_t key, std::initializer_list<V_Classes__1> mods = {}) {
    vShiftState keys = Keys(mods);
    s->KeyDown(key, keys, nullptr);
    Settle();
  }
  Rects Selection() const { return Rects(s->Selections.data, s->Selections.data + s->Selections.count); }
  vPoint<int> Cursor() const { return vPoint<int>(s->XPos, s->YPos); }

  SleepRecorder sleeper;
  TestBook t;
  InputRecorder inf;
  vCellEngine* s = nullptr;
};

TEST_F(InputTest, AClickSelectsTheCellShiftExtendsFromTheAnchorCtrlAddsAndAPlainClickStartsAfresh) {
  Click(2, 3);
  EXPECT_EQ(Selection(), (Rects{{2, 3, 2, 3}}));
  EXPECT_EQ(Cursor(), vPoint<int>(2, 3));
  const vPoint<int> p = Centre(2, 3);
  // The click comes before the press notice, then the release.
  EXPECT_EQ(inf.events, (std::vector<InputEvent>{{ceClickCell, 2, 3, p.x, p.y},
                                                 {ceMouseDownCell, 2, 3, p.x, p.y},
                                                 {ceMouseUpCell, 2, 3, p.x, p.y}}));
  Click(4, 6, {vssShift});
  EXPECT_EQ(Selection(), (Rects{{2, 3, 4, 6}}));
  EXPECT_EQ(Cursor(), vPoint<int>(4, 6));
  Click(6, 8, {vssCtrl});
  Click(7, 9, {vssCtrl});
  EXPECT_EQ(Selection(), (Rects{{2, 3, 4, 6}, {6, 8, 6, 8}, {7, 9, 7, 9}}));
  Click(3, 2);
  EXPECT_EQ(Selection(), (Rects{{3, 2, 3, 2}}));
  EXPECT_EQ(s->SelectionAnchorX, 3);
  EXPECT_EQ(s->SelectionAnchorY, 2);
  // A Ctrl press over the empty selection overwrites it instead of adding.
  s->Selections.SetSize(0);
  s->Selections.Add(vRect<int>());
  Click(5, 5, {vssCtrl});
  EXPECT_EQ(Selection(), (Rects{{5, 5, 5, 5}}));
}

TEST_F(InputTest, DraggingExtendsTheSelectionAndReportsEachMove) {
  Down(Centre(2, 2), Keys({vssLeftButton}));
  Move(Centre(3, 4), Keys({vssLeftButton}));
  Move(Centre(5, 5), Keys({vssLeftButton}));
  EXPECT_EQ(Selection(), (Rects{{2, 2, 5, 5}}));
  EXPECT_EQ(Cursor(), vPoint<int>(5, 5));
  Up(Centre(5, 5), Keys({}));
  const std::vector<InputEvent> moves = inf.Of(ceMouseMoveCell);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1], (InputEvent{ceMouseMoveCell, 5, 5, Centre(5, 5).x, Centre(5, 5).y}));
  EXPECT_FALSE(s->MouseButtonDown);
  // A release the sheet never heard of is made up by the next move.
  Down(Centre(2, 2), Keys({vssLeftButton}));
  inf.Clear();
  Move(Centre(3, 3), Keys({}));
  EXPECT_FALSE(s->MouseButtonDown);
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell, ceMouseMoveCell}));
  EXPECT_EQ(Selection(), (Rects{{2, 2, 2, 2}}));
}

TEST_F(InputTest, CtrlOnHeadersTogglesWholeRowsAndColumnsAndTheCornerTogglesEverything) {
  Click(0, 4, {vssCtrl});  // row header: the row is added
  EXPECT_EQ(Selection(), (Rects{{1, 4, 7, 4}}));
  Click(0, 4, {vssCtrl});  // and split out again
  EXPECT_EQ(Selection(), Rects{});
  Click(3, 0, {vssCtrl});  // column header
  EXPECT_EQ(Selection(), (Rects{{3, 1, 3, 39}}));
  Click(0, 0);
  EXPECT_EQ(Selection(), (Rects{{1, 1, 7, 39}}));
  Click(0, 0);
  EXPECT_EQ(Selection(), Rects{});
  // A plain press on a row header selects the whole row, Shift grows it.
  Click(0, 5);
  Click(0, 7, {vssShift});
  EXPECT_EQ(Selection(), (Rects{{1, 5, 7, 7}}));
  EXPECT_FALSE(s->PressInFixedCols);
}

TEST_F(InputTest, ARightPressInsideTheSelectionOnlyMovesTheCursor) {
  Click(2, 2);
  Click(4, 4, {vssShift});
  inf.Clear();
  Down(Centre(3, 3), Keys({vssRightButton}));
  Up(Centre(3, 3), Keys({}));
  EXPECT_EQ(Selection(), (Rects{{2, 2, 4, 4}}));
  EXPECT_EQ(Cursor(), vPoint<int>(3, 3));
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell}));
  // Outside it the right press selects like the left one.
  Down(Centre(6, 6), Keys({vssRightButton}));
  EXPECT_EQ(Selection(), (Rects{{6, 6, 6, 6}}));
}

TEST_F(InputTest, DraggingAColumnEdgeResizesItAndNeverBelowZero) {
  const vRect<int> header = Rect(2, 0);
  const int start = s->ColWidth(2);
  Down(vPoint<int>(header.right, 8), Keys({vssLeftButton}));
  EXPECT_TRUE(s->Sizing);
  EXPECT_EQ(inf.Of(ceSizingBeginCol), (std::vector<InputEvent>{{ceSizingBeginCol, 2, 0, header.right, 8}}));
  Move(vPoint<int>(header.right + 15, 8), Keys({vssLeftButton}));
  EXPECT_EQ(s->ColWidth(2), start + 15);
  Move(vPoint<int>(header.right - 300, 8), Keys({vssLeftButton}));
  EXPECT_EQ(s->ColWidth(2), 0);
  inf.Clear();
  Up(vPoint<int>(header.right - 300, 8), Keys({}));
  EXPECT_FALSE(s->Sizing);
  EXPECT_EQ(s->ColWidth(2), 0);
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell, ceSizingEnd, ceChange}));
  // The press also moved the cursor and the selection to the pressed column.
  EXPECT_EQ(Cursor().x, 2);
}

TEST_F(InputTest, ARowEdgeResizesTheRowAndARefusalKeepsTheSizes) {
  const vRect<int> header = Rect(0, 3);
  Down(vPoint<int>(10, header.bottom), Keys({vssLeftButton}));
  ASSERT_TRUE(s->Sizing);
  EXPECT_EQ(s->SizingArray, &s->RowHeights);
  Move(vPoint<int>(10, header.bottom - 500), Keys({vssLeftButton}));
  EXPECT_EQ(s->RowHeight(3), 0);
  Up(vPoint<int>(10, header.bottom - 500), Keys({}));

  inf.answers[ceSizingBeginCol] = false;
  inf.answers[ceSizingBeginRow] = false;
  const vRect<int> col = Rect(4, 0);
  const int width = s->ColWidth(4);
  Down(vPoint<int>(col.right, 8), Keys({vssLeftButton}));
  EXPECT_FALSE(s->Sizing);
  Move(vPoint<int>(col.right + 30, 8), Keys({vssLeftButton}));
  Up(vPoint<int>(col.right + 30, 8), Keys({}));
  EXPECT_EQ(s->ColWidth(4), width);
  EXPECT_TRUE(inf.Of(ceSizingEnd).size() == 1u);  // only the first resize ended
}

TEST_F(InputTest, AColumnAndARowAreMovedWithTheirMarks) {
  s->AllowFixedSelect = false;
  s->AllowVertMoving = true;
  s->InitVertMovingSystem(true);
  Down(Centre(2, 0), Keys({vssLeftButton}));
  EXPECT_TRUE(s->ColMoving);
  EXPECT_EQ(s->MarkedCells.data[miMoveSource], vPoint<int>(2, 0));
  EXPECT_EQ(s->CursorType, 3);
  Move(Centre(5, 3), Keys({vssLeftButton}));
  EXPECT_EQ(s->MarkedCells.data[miMoveTarget], vPoint<int>(5, 0));
  inf.Clear();
  Up(Centre(5, 3), Keys({}));
  EXPECT_FALSE(s->ColMoving);
  EXPECT_EQ(s->MarkedCells.data[miMoveTarget].x, -1);
  // Dropped on column 5, the column lands before it.
  EXPECT_EQ(Text(*s, 4, 1), "2,1");
  EXPECT_EQ(Text(*s, 2, 1), "3,1");
  EXPECT_EQ(Text(*s, 5, 1), "5,1");
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell, ceMovingEnd, ceChange}));

  s->AllowHorzMoving = true;
  s->InitHorzMovingSystem(true);
  Down(Centre(0, 4), Keys({vssLeftButton}));
  EXPECT_TRUE(s->RowMoving);
  Move(Centre(3, 2), Keys({vssLeftButton}));
  EXPECT_EQ(s->MarkedCells.data[miMoveTarget], vPoint<int>(0, 2));
  Up(Centre(3, 2), Keys({}));
  EXPECT_EQ(Text(*s, 1, 2), "1,4");
  EXPECT_EQ(Text(*s, 1, 3), "1,2");
  EXPECT_EQ(Text(*s, 1, 5), "1,5");
}

TEST_F(InputTest, APressOnAResizeLineMayStartAResizeAndAMoveTogether) {
  s->AllowFixedSelect = false;
  s->AllowVertMoving = true;
  s->InitVertMovingSystem(true);
  const vRect<int> header = Rect(2, 0);
  Down(vPoint<int>(header.right, 8), Keys({vssLeftButton}));
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceSizingBeginCol, ceMovingBeginCol}));
  EXPECT_TRUE(s->Sizing);
  EXPECT_TRUE(s->ColMoving);
  inf.Clear();
  Up(Centre(6, 3), Keys({}));
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell, ceSizingEnd, ceChange, ceMovingEnd, ceChange}));
  EXPECT_EQ(Text(*s, 5, 1), "2,1");
}

TEST_F(InputTest, AMoveReleasedOnItsStartMovesNothingAndARefusedMoveSelects) {
  s->AllowFixedSelect = false;
  s->AllowVertMoving = true;
  s->InitVertMovingSystem(true);
  Down(Centre(3, 0), Keys({vssLeftButton}));
  inf.Clear();
  Up(Centre(3, 0), Keys({}));
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell, ceMovingEnd, ceChange}));
  EXPECT_EQ(Text(*s, 3, 1), "3,1");

  // Refused, the press is an ordinary one on a header.
  inf.answers[ceMovingBeginCol] = false;
  inf.Clear();
  Click(4, 0);
  EXPECT_FALSE(s->ColMoving);
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMovingBeginCol, ceClickCell, ceMouseDownCell, ceMouseUpCell}));
}

TEST_F(InputTest, AMoveReleasedOverTheHeadersMovesNothingIntoThem) {
  s->AllowFixedSelect = false;
  s->AllowVertMoving = true;
  s->InitVertMovingSystem(true);
  Down(Centre(3, 0), Keys({vssLeftButton}));
  ASSERT_TRUE(s->ColMoving);
  inf.Clear();
  Up(Centre(0, 4), Keys({}));  // over the row headers
  EXPECT_FALSE(s->ColMoving);
  EXPECT_EQ(Text(*s, 0, 1), "0,1");
  EXPECT_EQ(Text(*s, 3, 1), "3,1");
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseUpCell, ceMovingEnd, ceChange}));
}

TEST_F(InputTest, ArrowsMoveTheCursorPageDownByTheShownRowsAndShiftExtends) {
  Click(2, 2);
  Key(39);
  Key(40);
  EXPECT_EQ(Cursor(), vPoint<int>(3, 3));
  EXPECT_EQ(Selection(), (Rects{{3, 3, 3, 3}}));
  Key(40, {vssShift});
  Key(39, {vssShift});
  EXPECT_EQ(Selection(), (Rects{{3, 3, 4, 4}}));
  EXPECT_EQ(inf.Of(ceKeyDownCell).back().a1, 39);
  // The rows fully shown from the first scrolling row down.
  s->PaintCells(false, true, false);
  int cols = 0, rows = 0;
  s->CalcActualVisibleCAndR(vRect<int>(s->Detect.ScrollStartCol, s->Detect.ScrollStartRow, s->Detect.LastVisibleCol,
                                       s->Detect.LastVisibleRow),
                            cols, rows);
  ASSERT_GT(rows, 5);
  const int from = Cursor().y;
  Key(34);
  EXPECT_EQ(Cursor().y, from + rows);
  EXPECT_GT(s->TopRow, 1);  // the cursor was made visible
  Key(33);
  EXPECT_EQ(Cursor().y, from);
}

TEST_F(InputTest, TabGoesRightShiftTabLeftWithoutExtendingAndOffItOnlyReports) {
  Click(3, 3);
  Key(9);
  EXPECT_EQ(Cursor(), vPoint<int>(4, 3));
  Key(9, {vssShift});
  Key(9, {vssShift});
  EXPECT_EQ(Cursor(), vPoint<int>(2, 3));
  EXPECT_EQ(Selection(), (Rects{{2, 3, 2, 3}}));
  s->AllowTabGoing = false;
  inf.Clear();
  Key(9);
  EXPECT_EQ(Cursor(), vPoint<int>(2, 3));
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceKeyDownCell}));
  EXPECT_EQ(inf.events[0].a1, 9);
  // Shift and Ctrl alone say nothing; a key release reports its key.
  inf.Clear();
  Key(16);
  Key(17);
  uint16_t key = 65;
  vShiftState none;
  s->KeyUp(key, none, nullptr);
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceKeyUpCell}));
  EXPECT_EQ(inf.events[0].a1, 65);
}

TEST_F(InputTest, TheWheelScrollsOneRowAndTheCursorWithItKeepingTheSelection) {
  Click(2, 5);
  Click(3, 6, {vssShift});
  inf.setArg1[ceMouseWheelCell] = 1;
  vShiftState keys;
  bool handled = false;
  s->MouseWheel(keys, -120, 50, 60, handled);
  Settle();
  EXPECT_EQ(s->TopRow, 2);
  EXPECT_EQ(Cursor(), vPoint<int>(3, 7));
  EXPECT_EQ(Selection(), (Rects{{2, 5, 3, 6}}));
  EXPECT_TRUE(handled);
  ASSERT_EQ(inf.Of(ceMouseWheelCell).size(), 1u);
  EXPECT_EQ(inf.Of(ceMouseWheelCell)[0].a1, 50);
  EXPECT_EQ(inf.Of(ceMouseWheelCell)[0].a2, 60);
  keys.Clear();
  s->MouseWheel(keys, 120, 50, 60, handled);
  Settle();
  EXPECT_EQ(s->TopRow, 1);
  EXPECT_EQ(Cursor(), vPoint<int>(3, 6));
  // At the first scrolling row nothing moves; a host that leaves 0 has not handled it.
  keys.Clear();
  inf.setArg1[ceMouseWheelCell] = 0;
  s->MouseWheel(keys, 120, 50, 60, handled);
  EXPECT_EQ(s->TopRow, 1);
  EXPECT_EQ(Cursor(), vPoint<int>(3, 6));
  EXPECT_FALSE(handled);
}

TEST_F(InputTest, ADragOutsideTheAreaScrollsOneCellPerStepTowardsThePointer) {
  struct Case {
    const char* what;
    int x, y;
    vPoint<int> cursor;
    int delay;
  };
  s->AutoScrollDelayHorz = 30;
  s->AutoScrollDelayVert = 40;
  // The press is on (4, 4); the header is 21 wide and 17 high.
  const Case cases[] = {
      {"right", 450, 100, {5, 4}, 30}, {"left", 5, 100, {3, 4}, 30}, {"down", 100, 350, {4, 5}, 40},
      {"up", 100, 5, {4, 3}, 40},      {"down-right", 450, 350, {5, 5}, 30},
  };
  for (const Case& c : cases) {
    s->Selections.SetSize(0);
    Down(Centre(4, 4), Keys({vssLeftButton}));
    vShiftState held = Keys({vssLeftButton});
    EXPECT_TRUE(s->MouseLeave(c.x, c.y, held)) << c.what;
    EXPECT_EQ(Cursor(), c.cursor) << c.what;
    Rects grown{{4, 4, c.cursor.x, c.cursor.y}};
    EXPECT_EQ(Selection(), grown) << c.what;
    EXPECT_EQ(s->AutoScrollDelay, c.delay) << c.what;
    Up(Centre(4, 4), Keys({}));
  }
  // Repeated steps walk on and scroll the view; without a held button the
  // leave only ends the hover.
  Down(Centre(6, 10), Keys({vssLeftButton}));
  vShiftState held = Keys({vssLeftButton});
  for (int i = 0; i < 25; ++i) {
    s->MouseLeave(100, 400, held);
    Settle();
  }
  EXPECT_EQ(Cursor(), vPoint<int>(6, 35));
  EXPECT_GT(s->TopRow, 10);
  Up(Centre(6, 10), Keys({}));
  vShiftState none;
  EXPECT_FALSE(s->MouseLeave(100, 400, none));
}

TEST_F(InputTest, DraggingBackOverTheHeadersScrollsBackAndWaitsTheDelay) {
  s->TopRow = 10;
  s->CheckFirstCell(true);
  Settle();
  Down(Centre(3, 12), Keys({vssLeftButton}));
  SleepRecorder::Slept().clear();
  s->AutoScrollDelay = 60;
  Move(Centre(3, 0), Keys({vssLeftButton}));
  EXPECT_EQ(Cursor(), vPoint<int>(3, 11));
  EXPECT_EQ(s->TopRow, 10);  // the cursor row was still shown
  EXPECT_EQ(SleepRecorder::Slept(), (std::vector<uint32_t>{1, 60}));
}

TEST_F(InputTest, EveryInputOpensAndClosesThePaintBracket) {
  Click(2, 2);
  Key(39);
  bool handled = false;
  vShiftState keys;
  s->MouseWheel(keys, -1, 0, 0, handled);
  s->DoChar(U'a', keys);
  s->MouseLeave(500, 500, keys);
  EXPECT_EQ(s->DisplayDriver->CanvasSet->PaintDepth, 0);
}

TEST_F(InputTest, TheEditorTakesPressesAndKeysAndAPressOutsideEndsTheEdit) {
  StubEditor editor;
  editor.text = "typed  ";
  editor.Place(Rect(3, 3));
  s->InplaceEdit = &editor;
  s->EditCol = s->EditRow = 3;
  s->XPos = s->YPos = 3;
  // A press inside goes to the editor, reported at the cursor cell.
  Down(Centre(3, 3), Keys({vssLeftButton}));
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"down " + std::to_string(Centre(3, 3).x) + "," +
                                                    std::to_string(Centre(3, 3).y)}));
  EXPECT_EQ(inf.Codes(), (std::vector<int>{ceMouseDownCell}));
  Up(Centre(3, 3), Keys({}));
  EXPECT_EQ(editor.calls.back().substr(0, 2), "up");
  // Keys go to the editor; one it keeps ends the handling there.
  Key(39);
  EXPECT_EQ(editor.calls.back(), "key 39");
  EXPECT_EQ(Cursor(), vPoint<int>(3, 3));
  // One it lets out moves the sheet's cursor, the editor staying.
  Key(40);
  EXPECT_EQ(Cursor(), vPoint<int>(3, 4));
  EXPECT_EQ(s->InplaceEdit, &editor);
  // A Ctrl press changes the selection and leaves the editor open.
  Click(6, 6, {vssCtrl});
  EXPECT_EQ(s->InplaceEdit, &editor);
  // A plain press elsewhere ends the edit, storing the text without its trailing blanks.
  inf.Clear();
  Click(5, 5);
  EXPECT_EQ(s->InplaceEdit, nullptr);
  EXPECT_EQ(Text(*s, 3, 3), "typed");
  EXPECT_EQ(inf.Codes().front(), ceApplyEditText);
  EXPECT_EQ(Cursor(), vPoint<int>(5, 5));
}

TEST_F(InputTest, F2TypingAndDoubleClickOpenTheEditorAndEnterOrEscapeEndIt) {
  Click(2, 2);
  inf.Clear();
  Key(113);  // F2: the cell's text, the caret after it
  ASSERT_EQ(inf.Of(ceAllowChangeCell).size(), 1u);
  EXPECT_EQ(inf.Of(ceAllowChangeCell)[0].a1, 2);
  EXPECT_EQ(inf.Of(ceAllowChangeCell)[0].a2, 2);
  ASSERT_NE(s->InplaceEdit, nullptr);
  EXPECT_EQ(std::string(s->InplaceEdit->GetText().View()), "2,2");
  Key(27);
  EXPECT_EQ(s->InplaceEdit, nullptr);
  // Typing on a cell opens an empty editor with the character; Escape drops
  // it, Enter stores it.
  vShiftState none;
  s->DoChar(U'q', none);
  Settle();
  ASSERT_NE(s->InplaceEdit, nullptr);
  EXPECT_EQ(std::string(s->InplaceEdit->GetText().View()), "q");
  Key(27);
  EXPECT_EQ(s->InplaceEdit, nullptr);
  EXPECT_EQ(Text(*s, 2, 2), "2,2");
  s->DoChar(U'q', none);
  Settle();
  Key(13);
  EXPECT_EQ(s->InplaceEdit, nullptr);
  EXPECT_EQ(Text(*s, 2, 2), "q");
  // Without AllowTabGoing typing opens nothing.
  s->AllowTabGoing = false;
  inf.Clear();
  s->DoChar(U'x', none);
  EXPECT_EQ(s->InplaceEdit, nullptr);
  EXPECT_TRUE(inf.Of(ceAllowChangeCell).empty());
  // A double click asks for the clicked cell, opens there and reports the double click only.
  inf.Clear();
  vShiftState left = Keys({vssLeftButton});
  s->MouseDblClick(Centre(4, 5).x, Centre(4, 5).y, left);
  ASSERT_GE(inf.Codes().size(), 2u);
  EXPECT_EQ(inf.Codes().front(), ceAllowChangeCell);
  EXPECT_EQ(inf.events.back(), (InputEvent{ceDblClickCell, 4, 5, Centre(4, 5).x, Centre(4, 5).y}));
  EXPECT_NE(s->InplaceEdit, nullptr);
  EXPECT_EQ(s->EditCol, 4);
  EXPECT_EQ(s->EditRow, 5);
}

TEST_F(InputTest, TheCursorKindFollowsResizeLinesAndMoves) {
  vShiftState none;
  const vRect<int> header = Rect(2, 0);
  s->MouseMove(header.right, 8, none);
  EXPECT_EQ(s->CursorType, 1);
  s->MouseMove(10, Rect(0, 4).bottom, none);
  EXPECT_EQ(s->CursorType, 2);
  s->MouseMove(Centre(3, 3).x, Centre(3, 3).y, none);
  EXPECT_EQ(s->CursorType, 0);
  s->AllowColSizing = false;
  s->MouseMove(header.right, 8, none);
  EXPECT_EQ(s->CursorType, 0);
}

TEST_F(InputTest, TheLeftEdgeResizesTheNearestShownColumnBefore) {
  s->ChangeColsHidden(true, 3, 3);
  Settle();
  const vRect<int> r = Rect(4, 0);
  s->DetectCellAtMouse(r.left, 8);
  int32_t index = -1;
  EXPECT_TRUE(s->IsMouseOnColRowResizeLine(4, 0, true, &index));
  EXPECT_EQ(index, 2);
  s->DetectCellAtMouse(Centre(4, 4).x, Rect(4, 4).top);
  EXPECT_FALSE(s->IsMouseOnColRowResizeLine(4, 4, true, &index));  // not in a header row
}

}  // namespace

namespace {

// A mouse-active object that notes its clicks and answers as told.
class ClickedObject : public vCellObject {
public:
  bool handles = false;
  std::vector<std::string> clicks;
  bool MouseClick(int, int, int col, int row, vShiftState&) override {
    clicks.push_back(std::to_string(col) + "," + std::to_string(row));
    return handles;
  }
};

class ObjectInputTest : public InputTest {
protected:
  ObjectInputTest() {
    object = new ClickedObject;
    object->rect = vRect<int>(2, 2, 3, 3);
    object->mouseActive = true;
    object->skipPopupMenu = true;
    s->Objects.Add(object);
    Settle();
  }
  ClickedObject* object = nullptr;
};

TEST_F(ObjectInputTest, TheObjectUnderTheMouseIsHoveredPressedAndReleased) {
  vShiftState none;
  s->MouseMove(Centre(2, 3).x, Centre(2, 3).y, none);
  EXPECT_EQ(s->OwnObjectIndex, 0);
  EXPECT_EQ(object->StateFlags, vCellObject::kHover);
  Settle();
  inf.Clear();
  // A handled press ends there: no selection, no events.
  object->handles = true;
  Down(Centre(3, 2), Keys({vssLeftButton}));
  EXPECT_EQ(object->clicks, (std::vector<std::string>{"3,2"}));
  EXPECT_TRUE(s->MouseCaptured);
  EXPECT_TRUE(s->SkipPopupMenu);
  EXPECT_TRUE(object->StateFlags & vCellObject::kPressed);
  EXPECT_TRUE(inf.events.empty());
  // Dragging off the object releases its look; moves are ignored while captured.
  Move(Centre(6, 6), Keys({vssLeftButton}));
  EXPECT_FALSE(object->StateFlags & vCellObject::kPressed);
  EXPECT_EQ(Selection(), Rects{});
  Up(Centre(6, 6), Keys({}));
  EXPECT_FALSE(s->MouseCaptured);
  EXPECT_EQ(s->OwnObjectIndex, -1);
  // Leaving the area ends the hover.
  s->MouseMove(Centre(2, 2).x, Centre(2, 2).y, none);
  Settle();
  EXPECT_TRUE(s->MouseLeave(-50, -50, none) == false);
  EXPECT_EQ(s->OwnObjectIndex, -1);
  EXPECT_FALSE(object->StateFlags & vCellObject::kHover);
}

TEST_F(ObjectInputTest, AnUnhandledPressOnTheObjectGoesOnToSelectTheCell) {
  Click(2, 2);
  EXPECT_EQ(object->clicks.size(), 1u);
  EXPECT_EQ(Selection(), (Rects{{2, 2, 2, 2}}));
  EXPECT_EQ(inf.Codes().front(), ceClickCell);
  // A double click on an object that takes none is a press.
  object->allowDblClick = false;
  inf.Clear();
  vShiftState left = Keys({vssLeftButton});
  s->MouseDblClick(Centre(3, 3).x, Centre(3, 3).y, left);
  EXPECT_EQ(object->clicks.size(), 2u);
  EXPECT_TRUE(inf.Of(ceDblClickCell).empty());
}

// The text command names the book and sheet and the cursor row's name.
class CommandRecorder : public InputRecorder {
public:
  std::vector<std::string> commands;
  bool SendCommand(const AnsiString& command, const AnsiString& a, const AnsiString& b, TMEM*) override {
    commands.push_back(std::string(command.c_str()) + "|" + a.c_str() + "|" + b.c_str());
    return true;
  }
};

TEST(InputEvents, ATextCommandCarriesTheFullSheetNameAndTheRowName) {
  TestBook t;
  CommandRecorder rec;
  t.book.InformedObject = &rec;
  t.book.name = "Book";
  vCellEngine& s = t.AddSheet("Data");
  s.RowVNames.SetSize(s.RowCount);
  s.RowVNames.data[2] = "second";
  s.YPos = 2;
  s.InformEvent("refresh");
  s.YPos = 50;
  s.InformEvent("again");
  EXPECT_EQ(rec.commands, (std::vector<std::string>{"refresh|Book::Data|second", "again|Book::Data|"}));
}

}  // namespace
