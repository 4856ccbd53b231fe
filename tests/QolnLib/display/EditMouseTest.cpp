// The edit engine's mouse and pixel placement: a click puts the cursor on the
// nearer character boundary under the pointer (a Shift+click extends the
// selection there), and a host may place the cursor at a pixel point or a
// given place, entering from a side.
#include <gtest/gtest.h>

#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace {

// A view at (10, 5) of its window: clicks come in window coordinates.
constexpr int kLeft = 10;
constexpr int kTop = 5;

struct Clicker {
  Clicker() : w(400, 100, kLeft, kTop) {
    w.engine.KeepSelection = true;
    LoadLines(w.engine, "abcdefgh\nabcdefgh\nab");
    w.Paint();
  }
  // A click at view coordinates with these buttons and keys.
  void Click(int x, int y, vShiftState shift = ShiftStateOf({vssLeftButton})) {
    vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
    w.engine.MouseDown(kLeft + x, kTop + y, shift);
    w.engine.MouseUp(kLeft + x, kTop + y, shift);
  }
  vPoint<int> Cursor() const { return vPoint<int>(w.engine.XPos, w.engine.YPos); }

  EngineOnWindow w;
};

// The x of a point `offset` pixels into character `column` (text starts at 4).
int X(int column, int offset) { return 4 + 8 * column + offset; }

TEST(EditMouse, AClickFindsTheNearerBoundary) {
  struct Case {
    int x, y;
    vPoint<int> cursor;
  };
  const Case cases[] = {
      {X(2, 3), 20, {2, 1}},   // left half of the third character
      {X(2, 4), 20, {3, 1}},   // exactly its middle: after it
      {X(2, 6), 20, {3, 1}},
      {0, 3, {0, 0}},          // over the margin
      {X(8, 1), 3, {8, 0}},    // just past the last character
      {X(1, 1), 90, {1, 2}},   // below the text: the last line
  };
  for (const Case& c : cases) {
    Clicker k;
    k.Click(c.x, c.y);
    EXPECT_EQ(k.Cursor(), c.cursor) << c.x << "," << c.y;
    EXPECT_FALSE(k.w.engine.MouseButtonDown);
  }
}

TEST(EditMouse, AClickPastTheEndPadsInContinuousLineModeOnly) {
  struct Case {
    bool continuous, grow, overwrite;
    vPoint<int> cursor;
    const char* line;
  };
  const Case cases[] = {
      {true, true, false, {5, 2}, "ab   "},
      {false, true, false, {2, 2}, "ab"},
      {false, false, false, {1, 2}, "ab"},  // without growing: onto the last character
      {true, true, true, {5, 2}, "ab   "},
  };
  for (const Case& c : cases) {
    Clicker k;
    k.w.engine.ContinuousLine = c.continuous;
    k.w.engine.AllowGrowText = c.grow;
    k.w.engine.OverwriteMode = c.overwrite;
    k.Click(X(5, 2), 40);
    EXPECT_EQ(k.Cursor(), c.cursor) << c.continuous << c.grow;
    EXPECT_EQ(std::string(k.w.engine.Lines.GetItem(2)->View()), c.line);
  }
}

TEST(EditMouse, ShiftClickExtendsTheSelectionFromTheCursor) {
  Clicker k;
  vEditEngine& e = k.w.engine;
  k.Click(X(1, 1), 3);
  const vShiftState shiftClick = ShiftStateOf({vssLeftButton, vssShift});
  k.Click(X(3, 1), 20, shiftClick);
  EXPECT_EQ(e.SelectionStart, vPoint<int>(1, 0));
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(3, 1));
  EXPECT_EQ(k.Cursor(), vPoint<int>(3, 1));
  // The end the cursor is on follows the next Shift+click.
  k.Click(X(5, 1), 3, shiftClick);
  EXPECT_EQ(e.SelectionStart, vPoint<int>(1, 0));
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(5, 0));
  // The marks are drawn on the lines between as well.
  EXPECT_EQ(k.w.At(X(3, 0), 0), RGB(192, 192, 192));
  EXPECT_EQ(k.w.At(X(6, 0), 0), RGB(255, 255, 255));
  EXPECT_EQ(k.w.At(X(3, 0), 16), RGB(255, 255, 255));
  // A plain click moves the cursor and keeps the selection's ends.
  k.Click(X(7, 1), 20);
  EXPECT_EQ(k.Cursor(), vPoint<int>(7, 1));
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(5, 0));
  EXPECT_FALSE(e.SelectionHidden);
  // Where a plain move does not keep it, the selection is hidden.
  e.KeepSelection = false;
  k.Click(X(0, 1), 3);
  EXPECT_TRUE(e.SelectionHidden);
}

TEST(EditMouse, OtherButtonsAndMovesOnlyKeepTheButtonState) {
  Clicker k;
  vEditEngine& e = k.w.engine;
  e.XPos = 1;
  vShiftState middle = ShiftStateOf({vssMiddleButton});
  e.MouseDown(kLeft + X(5, 1), kTop + 20, middle);
  EXPECT_TRUE(e.MouseButtonDown);
  EXPECT_EQ(k.Cursor(), vPoint<int>(1, 0));
  EXPECT_EQ(e.PressX, X(5, 1));
  EXPECT_EQ(e.PressY, 20);
  // Dragging neither moves the cursor nor selects; a move without the left
  // button ends the press.
  vShiftState left = ShiftStateOf({vssLeftButton});
  e.MouseMove(kLeft + X(7, 1), kTop + 36, left);
  EXPECT_TRUE(e.MouseButtonDown);
  EXPECT_EQ(k.Cursor(), vPoint<int>(1, 0));
  vShiftState none;
  e.MouseMove(kLeft + X(7, 1), kTop + 36, none);
  EXPECT_FALSE(e.MouseButtonDown);
  // A right click places the cursor, so that the popup menu acts where the user clicked.
  k.Click(X(4, 1), 20, ShiftStateOf({vssRightButton}));
  EXPECT_EQ(k.Cursor(), vPoint<int>(4, 1));
}

TEST(EditMouse, AClickWhileScrolledFindsTheCharacterShownThere) {
  Clicker k;
  vEditEngine& e = k.w.engine;
  LoadLines(e, "0123456789abcdefghij");
  e.HorizontalShift = -40;
  k.w.Paint();
  // Character 10 is drawn at 4 - 40 + 80 = 44.
  k.Click(44 + 2, 3);
  EXPECT_EQ(k.Cursor(), vPoint<int>(10, 0));
  EXPECT_EQ(e.HorizontalShift, -40);
}

TEST(EditMouse, EnteringFromASide) {
  struct Case {
    vBorderSet side;
    int x, y;
    vPoint<int> cursor;
  };
  const Case cases[] = {
      {vbLeft, 0, 20, {7, 1}},         // at the end of the line under y: on its last character
      {vbRight, 0, 20, {0, 1}},        // at its start
      {vbUp, X(1, 1), 0, {1, 2}},      // from below: the last line, the column under x
      {vbDown, X(3, 1), 40, {3, 0}},   // from above: the first line
  };
  for (const Case& c : cases) {
    Clicker k;
    k.w.engine.XPos = 2;
    k.w.engine.YPos = 0;
    vDirectionSet side;
    side.Include(c.side);
    vPainter<VCLDisplayDriver> scope(&k.w.driver, k.w.window.hwnd);
    k.w.engine.MoveCursorToPixPoint(c.x, c.y, &side);
    EXPECT_EQ(k.Cursor(), c.cursor) << int(c.side);
  }
}

TEST(EditMouse, MoveCursorToAPlaceOrASide) {
  Clicker k;
  vEditEngine& e = k.w.engine;
  vPainter<VCLDisplayDriver> scope(&k.w.driver, k.w.window.hwnd);
  e.MoveCursorTo(5, 1, nullptr, true, false);
  EXPECT_EQ(k.Cursor(), vPoint<int>(5, 1));
  vDirectionSet left;
  left.Include(vbLeft);
  e.MoveCursorTo(0, 2, &left, true, true);
  EXPECT_EQ(k.Cursor(), vPoint<int>(1, 2));
  EXPECT_EQ(e.SelectionStart, vPoint<int>(1, 2));
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(1, 2));
  vDirectionSet up;
  up.Include(vbUp);
  e.MoveCursorTo(3, 0, &up, false, false);
  EXPECT_EQ(k.Cursor(), vPoint<int>(3, 2));
  // A column inside a character is taken to the character's start.
  LoadLines(e, "a\xC3\xA9z");
  e.MoveCursorTo(2, 0, nullptr, false, false);
  EXPECT_EQ(k.Cursor(), vPoint<int>(1, 0));
}

TEST(EditMouse, PendingShiftsAndCorrectionsKeepTheCursorInTheText) {
  EngineOnWindow w(200, 60);
  vEditEngine& e = w.engine;
  LoadLines(e, "abc\nde");
  struct Case {
    vPoint<int> cursor, shift;
    bool overwrite, grow;
    vPoint<int> after;
  };
  const Case cases[] = {
      {{1, 0}, {5, 0}, false, true, {3, 0}},   // held to the line's length
      {{1, 0}, {5, 0}, true, false, {2, 0}},   // overwrite without growing: onto the last character
      {{1, 0}, {5, 0}, true, true, {3, 0}},    // overwrite may stand after the last to type on
      {{2, 0}, {0, 1}, false, true, {2, 1}},
      {{2, 0}, {9, 7}, false, true, {2, 1}},   // past the last line: the column is left alone
      {{2, 1}, {0, -5}, false, true, {2, 0}},
  };
  for (const Case& c : cases) {
    e.XPos = c.cursor.x;
    e.YPos = c.cursor.y;
    e.PendingShift = c.shift;
    e.OverwriteMode = c.overwrite;
    e.AllowGrowText = c.grow;
    e.DoCursorXYShifting();
    EXPECT_EQ(vPoint<int>(e.XPos, e.YPos), c.after) << c.shift.x << "," << c.shift.y;
    EXPECT_EQ(e.PendingShift, vPoint<int>(0, 0));
  }
  e.XPos = -4;
  e.YPos = 9;
  e.CorrectCursorPos();
  EXPECT_EQ(vPoint<int>(e.XPos, e.YPos), vPoint<int>(0, 1));
}

}  // namespace
