// Layout and painting of the edit engine in the fixed-metrics face: every
// character 8 pixels wide, every line 16 high, the text starting at the
// gutter width + 2. A character cell shows its paper in its top row and left
// column and its ink as a box inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/GdiCallLog.h"
#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The paper and the ink of character cell `column` of a line whose top is `top`.
COLORREF PaperAt(const EngineOnWindow& w, int column, int top, int gutter = 2) {
  return w.At(gutter + 2 + column * 8, top);
}
COLORREF InkAt(const EngineOnWindow& w, int column, int top, int gutter = 2) {
  return w.At(gutter + 2 + column * 8 + 3, top + 6);
}

TEST(EditPaint, PageRowsCountWhatWouldFitBelowTheLastLine) {
  struct Case {
    int lines, height, pageRows, visibleRows;
  };
  for (const Case& c : {Case{3, 100, 6, 3}, Case{0, 100, 1, 0}, Case{3, 40, 3, 3}, Case{5, 32, 2, 2}}) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.height) + " pixels");
    EngineOnWindow w(200, c.height);
    w.engine.Lines.DeleteAll();
    for (int i = 0; i < c.lines; ++i) w.engine.Lines.Add(new vEditLine(zvar("abc")));
    w.Paint();
    EXPECT_EQ(w.engine.PageRows, c.pageRows);
    EXPECT_EQ(w.engine.VisibleRowCount, c.visibleRows);
    for (int i = 0; i < std::min(c.lines, c.visibleRows); ++i) {
      EXPECT_EQ(w.engine.Lines.GetItem(i)->top, 16 * i);
      EXPECT_EQ(w.engine.Lines.GetItem(i)->height, 16);
    }
    // Below the text the view shows the background colour.
    if (16 * c.lines < c.height) {
      EXPECT_EQ(w.At(100, c.height - 2), kWhite);
    }
  }
}

TEST(EditPaint, TextStartsAfterTheGutterAndTheMargin) {
  struct Case {
    int gutter, textX, middleOfFirst;
    bool frame;
  };
  for (const Case& c : {Case{2, 4, 8, false}, Case{20, 22, 26, true}}) {
    SCOPED_TRACE(c.gutter);
    EngineOnWindow w(200, 60);
    w.engine.GuiterWidth = c.gutter;
    SetLines(w.engine, {"Mx"});
    w.engine.XPos = w.engine.YPos = 0;
    w.Paint();
    EXPECT_EQ(w.At(c.textX, 5), kWhite);  // the cell's paper column
    EXPECT_EQ(w.At(c.textX + 1, 5), kBlack);
    EXPECT_EQ(w.At(c.textX - 1, 5), kWhite);  // the margin
    EXPECT_EQ(w.engine.CaretRect.left, c.textX - 1);
    {
      // The engine measures through the device context of a painting scope.
      vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
      EXPECT_EQ(w.engine.GetSymbolPosAtPix(0, 0, true), c.middleOfFirst);
    }
    // The gutter: the raised frame (0, 0, gutter - 1, height - 2), only when wider than 2.
    EXPECT_EQ(w.At(0, 5) == kNearWhite, c.frame);
    if (c.frame) {
      EXPECT_EQ(w.At(c.gutter - 1, 5), kGrey);
      EXPECT_EQ(w.At(5, 58), kGrey);
      EXPECT_EQ(w.At(5, 5), kWhite);  // filled with brush 1
    }
  }
}

TEST(EditPaint, CaretRectanglesInTheFourModes) {
  struct Case {
    const char* text;
    int column;
    bool overwrite;
    vRect<int> rect;
  };
  const Case cases[] = {
      {"abc", 1, false, {11, 16, 13, 32}},
      {"abc", 1, true, {12, 16, 20, 32}},
      {"abc", 3, false, {27, 16, 29, 32}},
      {"abc", 3, true, {28, 16, 36, 32}},  // at the end: as wide as a space
      {"", 0, false, {3, 16, 5, 31}},
      {"", 0, true, {4, 16, 12, 31}},
      {"\xC3\xA9z", 0, true, {4, 16, 12, 32}},  // a two-byte character is one cell
      {"\xC3\xA9z", 2, false, {11, 16, 13, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.column) + (c.overwrite ? " overwrite" : " insert"));
    EngineOnWindow w(200, 80);
    SetLines(w.engine, {"first", c.text, "third"});
    w.engine.OverwriteMode = c.overwrite;
    w.engine.XPos = c.column;
    w.engine.YPos = 1;
    w.Paint();
    w.Paint();  // an empty line's caret takes the height of the line's last layout
    const vRect<int>& r = w.engine.CaretRect;
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}

TEST(EditPaint, AFocusedEngineShowsTheWindowsCaretAtItsRectangle) {
  EngineOnWindow w(200, 80, 10, 5);
  SetLines(w.engine, {"first", "abc"});
  w.engine.XPos = 1;
  w.engine.YPos = 1;
  w.engine.SetFocus(true);
  w.Paint();
  CaretState caret = GetCaretState();
  EXPECT_EQ(caret.owner, w.window.hwnd);
  EXPECT_EQ(caret.pos.x, 10 + 11);
  EXPECT_EQ(caret.pos.y, 5 + 16);
  EXPECT_EQ(caret.size.cx, 2);
  EXPECT_EQ(caret.size.cy, 16);
  EXPECT_TRUE(caret.drawn);
  EXPECT_EQ(w.At(11, 20), kBlack);  // inverted paper

  // A cursor hidden under the gutter gets no caret.
  w.engine.HorizontalShift = -40;
  w.Paint();
  EXPECT_EQ(GetCaretState().owner, 0u);
  w.engine.HorizontalShift = 0;
  w.Paint();
  EXPECT_EQ(GetCaretState().owner, w.window.hwnd);

  // Losing the focus takes the caret away.
  w.engine.SetFocus(false);
  EXPECT_EQ(GetCaretState().owner, 0u);
  EXPECT_EQ(w.At(11, 20), kWhite);
}

TEST(EditPaint, TheBlinkTimeIsTheEnginesWindowsOwn) {
  EngineOnWindow w(100, 40);
  EXPECT_TRUE(w.engine.SetCaretBlinkTime(400));
  EXPECT_FALSE(w.engine.SetCaretBlinkTime(400));
  EXPECT_EQ(GetWindowCaretBlinkTime(w.window.hwnd), 400u);
  EXPECT_EQ(GetCaretBlinkTime(), 530u);  // the program's own pace is untouched
  EXPECT_TRUE(w.engine.SetCaretBlinkTime(-1));
  EXPECT_EQ(GetWindowCaretBlinkTime(w.window.hwnd), 530u);
  EXPECT_EQ(w.engine.CaretBlinkTime, 400);
  // Gaining the focus applies it, losing it gives the window the program's pace back.
  w.engine.SetFocus(true);
  EXPECT_EQ(GetWindowCaretBlinkTime(w.window.hwnd), 400u);
  w.engine.SetFocus(false);
  EXPECT_EQ(GetWindowCaretBlinkTime(w.window.hwnd), 530u);
}

TEST(EditPaint, SelectionMarksCoverTheSelectedColumnsOfEachLine) {
  struct Case {
    bool overwrite;
    bool swapped;
    // The first and one-past-last marked column of lines 0 to 5 (equal: none).
    std::vector<std::pair<int, int>> marked;
  };
  const Case cases[] = {
      {false, false, {{0, 0}, {3, 8}, {0, 8}, {0, 8}, {0, 2}, {0, 0}}},
      {true, false, {{0, 0}, {3, 8}, {0, 8}, {0, 8}, {0, 3}, {0, 0}}},
      {false, true, {{0, 0}, {3, 8}, {0, 8}, {0, 8}, {0, 2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.overwrite ? "overwrite" : "insert") + (c.swapped ? " swapped" : ""));
    EngineOnWindow w(200, 120);
    SetLines(w.engine, {"abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh"});
    w.engine.OverwriteMode = c.overwrite;
    w.engine.SelectionStart = vPoint<int>(3, 1);
    w.engine.SelectionEnd = vPoint<int>(2, 4);
    if (c.swapped) std::swap(w.engine.SelectionStart, w.engine.SelectionEnd);
    w.Paint();
    for (int line = 0; line < 6; ++line)
      for (int column = 0; column < 8; ++column) {
        const bool inside = column >= c.marked[line].first && column < c.marked[line].second;
        EXPECT_EQ(PaperAt(w, column, 16 * line), inside ? kSilver : kWhite) << line << ":" << column;
        EXPECT_EQ(InkAt(w, column, 16 * line), inside ? kNavy : kBlack) << line << ":" << column;
      }
    // The marks are not kept in the lines.
    EXPECT_FALSE(w.engine.Lines.GetItem(2)->HasUnpackedAppear());
    EXPECT_EQ(w.engine.Lines.GetItem(2)->packedAppear.count, 0);
    // A hidden selection is not marked.
    w.engine.SelectionHidden = true;
    w.Paint();
    EXPECT_EQ(PaperAt(w, 4, 32), kWhite);
  }
}

TEST(EditPaint, TextAfterAColouredRangeGoesBackToTheDefaultFont) {
  EngineOnWindow w(200, 40);
  auto* words = new vWordsColoringInfoHolder;
  words->words.Add(zvar("int"));
  words->delimiters = " ";
  words->font = FixedFont(TColor(0x0000FF));
  w.engine.ColoringHolders.Add(words);
  SetLines(w.engine, {"int x int"});
  w.engine.DoSyntaxHighLight(0);
  w.Paint();
  const COLORREF red = RGB(255, 0, 0);
  for (int column : {0, 1, 2, 6, 7, 8}) EXPECT_EQ(InkAt(w, column, 0), red) << column;
  EXPECT_EQ(InkAt(w, 4, 0), kBlack);
}

TEST(EditPaint, LinesUnderAPixelAndTheCursorsPixelPosition) {
  EngineOnWindow w(200, 100);
  SetLines(w.engine, {"a", "b", "c", "d", "e", "line5", "g", "h", "i"});
  w.engine.XPos = 2;
  w.engine.YPos = 5;
  w.Paint();
  struct Case {
    int y, line;
  };
  for (const Case& c : {Case{0, 0}, Case{15, 0}, Case{16, 0}, Case{32, 1}, Case{33, 2}, Case{99, 6}, Case{500, 6}})
    EXPECT_EQ(w.engine.GetLineUnderPixY(c.y), c.line) << c.y;  // a border belongs to the upper line
  int x = -1, y = -1;
  {
    vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
    w.engine.GetCursorPosInPixels(x, y);
  }
  EXPECT_EQ(y, 80 + 8);
  EXPECT_EQ(x, 24);  // the middle of the third character: 4 + 16 + 4
  vEditEngine none;
  none.GetCursorPosInPixels(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// The tops (view coordinates) of the lines that text was drawn on.
std::set<int> DrawnLineTops(const GdiCallLog& log, int originY) {
  std::set<int> tops;
  for (const GdiCall& call : log.Of("ExtTextOutA")) tops.insert(int(call.args[6]) - originY);
  return tops;
}

TEST(EditPaint, RedrawChangesRepaintsOnlyTheChangedLines) {
  EngineOnWindow w(200, 100, 0, 7);
  SetLines(w.engine, {"zero", "one", "two", "three", "four"});
  w.engine.XPos = 1;
  w.engine.YPos = 3;
  w.engine.SetFocus(true);
  w.Paint();
  auto redraw = [&](auto change) {
    w.engine.RememberedXPos = w.engine.XPos;
    w.engine.RememberedYPos = w.engine.YPos;
    change();
    GdiCallLog log;
    vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
    w.engine.RedrawChanges(false);
    return DrawnLineTops(log, 7);
  };

  // A changed line: that line only.
  EXPECT_EQ(redraw([&] { w.engine.ChangedLines.Add(2); }), (std::set<int>{32}));
  EXPECT_EQ(w.engine.ChangedLines.count, 0);
  // The cursor moving inside its line: nothing is drawn, the caret moves.
  EXPECT_EQ(redraw([&] { w.engine.XPos = 3; }), std::set<int>{});
  EXPECT_EQ(w.engine.CaretRect.left, 4 + 24 - 1);
  EXPECT_EQ(GetCaretState().pos.x, 4 + 24 - 1);
  EXPECT_TRUE(GetCaretState().visible);
  // A new selection on one line: that line.
  EXPECT_EQ(redraw([&] {
              w.engine.SelectionStart = vPoint<int>(1, 1);
              w.engine.SelectionEnd = vPoint<int>(3, 1);
            }),
            (std::set<int>{16}));
  // Its end moving to line 3: the lines the old and new selections do not share, and both ends' lines.
  EXPECT_EQ(redraw([&] { w.engine.SelectionEnd = vPoint<int>(2, 3); }), (std::set<int>{16, 32, 48}));
  // A change that reaches further: everything.
  EXPECT_EQ(redraw([&] { w.engine.FullRepaintNeeded = true; }), (std::set<int>{0, 16, 32, 48, 64}));
  EXPECT_FALSE(w.engine.FullRepaintNeeded);
  // The caret survived all of it.
  EXPECT_TRUE(GetCaretState().visible);
}

}  // namespace
