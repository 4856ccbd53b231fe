// What an input event repaints: the cells whose look changed are drawn at
// once (seen through a recording driver), noted in the update matrix so the
// window's repaint skips them, and a moved first cell invalidates the whole
// area instead. Also the sheet's focus.
//
// The sheet has one fixed column and row; column c starts at 21c, row r at 17r.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "QolnLib/display/vEditEngine.h"
#include "platform/win32/Paint.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

class InvalidationTest : public ::testing::Test {
protected:
  InvalidationTest() : d(t.UseRecordingDriver()), s(t.AddSheet("I")) {
    s.SetGridSize(6, 6);
    s.FixedCols = 1;
    s.FixedRows = 1;
    s.Selections.SetSize(0);
    s.XPos = s.YPos = 1;
    t.book.Paint();
    ValidateRect(t.window.hwnd, nullptr);
    d.Clear();
  }
  // One input event as a handler makes it: remember, change, compare.
  template <class F>
  void Event(F change) {
    d.Clear();
    vPainter<vEngineDisplayDriver> bracket(s.DisplayDriver, t.window.hwnd);
    ASSERT_TRUE(s.RememberInvalidateObjects());
    change();
    s.CheckInvalidating(false, false);
  }
  // The cells whose text the driver was asked to draw (every drawn cell asks).
  Cells Drawn() {
    Cells cells;
    for (const std::string& call : d.Only({"text"})) {
      int l = 0, top = 0;
      std::sscanf(call.c_str(), "text %d,%d", &l, &top);
      const vPoint<int> c = s.DetectCellAtMouse(l + 3, top + 3);
      EXPECT_TRUE(cells.insert({c.x, c.y}).second) << "drawn twice: " << c.x << "," << c.y;
    }
    return cells;
  }
  void Select(std::initializer_list<vRect<int>> rects) {
    s.Selections.SetSize(0);
    for (const vRect<int>& r : rects) s.Selections.Add(r);
  }

  TestBook t;
  RecordingDriver& d;
  vCellEngine& s;
};

TEST_F(InvalidationTest, ACursorMoveRedrawsTheOldAndNewCursorCellsAndTheirHeaders) {
  struct Case {
    bool projections;
    Cells drawn;
  };
  const Case cases[] = {
      {false, {{2, 2}, {3, 3}}},
      {true, {{2, 2}, {3, 3}, {0, 2}, {0, 3}, {2, 0}, {3, 0}}},
  };
  for (const Case& c : cases) {
    s.AllowFixedCLProect = s.AllowFixedCTProect = c.projections;
    Select({{1, 1, 4, 4}});
    s.XPos = s.YPos = 2;
    s.ReleaseUpdateMatrix();
    Event([&] { s.XPos = s.YPos = 3; });
    EXPECT_EQ(Drawn(), c.drawn) << c.projections;
    EXPECT_EQ(s.InvalidRects.count, 0);
    EXPECT_FALSE(s.InvalidateAll);
  }
  // The window's repaint that follows skips the two cells drawn already.
  d.Clear();
  t.book.Paint();
  const Cells repainted = Drawn();
  EXPECT_EQ(repainted.count({2, 2}) + repainted.count({3, 3}), 0u);
  EXPECT_EQ(repainted.size(), 36u - 1 - 2);  // every cell but the corner and those two
  EXPECT_EQ(s.UpdateMatrix.size, 0);
}

TEST_F(InvalidationTest, InputWaitsWhileDirectlyDrawnCellsAwaitTheirRepaint) {
  Event([&] { s.XPos = 2; });
  EXPECT_GT(s.UpdateMatrix.size, 0);
  EXPECT_FALSE(s.RememberInvalidateObjects());
  s.KeepMatrix = true;  // a cell object handling a click lets input go on
  EXPECT_TRUE(s.RememberInvalidateObjects());
  s.ReleaseUpdateMatrix();
  EXPECT_FALSE(s.KeepMatrix);
  EXPECT_TRUE(s.RememberInvalidateObjects());
}

TEST_F(InvalidationTest, ExtendingASelectionRedrawsTheCellsWhoseEdgesChanged) {
  Select({{1, 1, 3, 2}});
  Event([&] { Select({{1, 1, 3, 3}}); });
  // The new row and the former bottom row; the top row keeps its edges. The
  // headers of every row and column of both selections are drawn once.
  EXPECT_EQ(Drawn(), (Cells{{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0},
                            {3, 0}}));
  // Without the header switches only the cells.
  s.ReleaseUpdateMatrix();
  s.AllowFixedLProect = s.AllowFixedTProect = false;
  Event([&] { Select({{1, 1, 3, 2}}); });
  EXPECT_EQ(Drawn(), (Cells{{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(InvalidationTest, ForcedRectanglesAreRedrawnOnceAndForgotten) {
  s.AllowFixedLProect = s.AllowFixedTProect = false;
  Select({{1, 1, 3, 3}});
  s.ForcedRepaintRects.Add(vRect<int>(2, 2, 2, 2));
  Event([] {});
  EXPECT_EQ(Drawn(), (Cells{{2, 2}}));
  EXPECT_EQ(s.ForcedRepaintRects.count, 0);
  s.ReleaseUpdateMatrix();
  Event([] {});
  EXPECT_EQ(Drawn(), Cells{});
}

TEST_F(InvalidationTest, TheCursorLineModeRedrawsTheShownCellsOfBothRows) {
  s.AllowFixedCLProect = s.AllowFixedCTProect = false;
  s.CursorLineMode = true;
  s.ChangeColsHidden(true, 2, 2);
  t.book.Paint();
  Event([&] { s.YPos = 3; });
  EXPECT_EQ(Drawn(), (Cells{{1, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 3}, {3, 3}, {4, 3}, {5, 3}}));
}

TEST_F(InvalidationTest, AScrollDrawsNothingAndInvalidatesTheWholeArea) {
  s.SetGridSize(6, 60);
  t.book.Paint();
  ValidateRect(t.window.hwnd, nullptr);
  Event([&] { s.TopRow = 5; });
  EXPECT_EQ(d.Only({"text", "line", "fill"}), std::vector<std::string>{});
  EXPECT_TRUE(s.InvalidateAll);
  ASSERT_EQ(s.InvalidRects.count, 1);
  EXPECT_EQ(s.InvalidRects.data[0], vRect<int>(0, 0, 400, 300));
  EXPECT_EQ(s.EdgeCache.ColEdgeCount, -1);
  EXPECT_TRUE(s.IsInvalidRegions());
  s.NotifyInvalidateRegions();
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(t.window.hwnd, &pending, FALSE));
  EXPECT_EQ(pending.left, 0);
  EXPECT_EQ(pending.top, 0);
  EXPECT_EQ(pending.right, 400);
  EXPECT_EQ(pending.bottom, 300);
  EXPECT_FALSE(s.InvalidateAll);
  EXPECT_FALSE(s.IsInvalidRegions());
}

TEST_F(InvalidationTest, PendingRegionsBecomeWindowInvalidation) {
  // An object's rectangle listed after direct drawing is invalidated as it is.
  s.InvalidRects.Add(vRect<int>(42, 34, 62, 50));
  s.NotifyInvalidateRegions();
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(t.window.hwnd, &pending, FALSE));
  EXPECT_EQ(pending.left, 42);
  EXPECT_EQ(pending.bottom, 50);
  ValidateRect(t.window.hwnd, nullptr);
  // With something pending in the window already, the whole sheet area is
  // invalidated and the matrix given up: one full paint draws everything.
  Event([&] { s.XPos = 2; });
  ASSERT_GT(s.UpdateMatrix.size, 0);
  const RECT some{300, 200, 310, 210};
  InvalidateRect(t.window.hwnd, &some, FALSE);
  s.InvalidRects.Add(vRect<int>(42, 34, 62, 50));
  s.NotifyInvalidateRegions();
  ASSERT_TRUE(GetUpdateRect(t.window.hwnd, &pending, FALSE));
  EXPECT_EQ(pending.left, 0);
  EXPECT_EQ(pending.top, 0);
  EXPECT_EQ(pending.right, 400);
  EXPECT_EQ(s.UpdateMatrix.size, 0);
  EXPECT_EQ(s.InvalidRects.count, 0);
}

TEST_F(InvalidationTest, TheSheetsEdgeSetsAlongACell) {
  ObjArray<vRect<int>> rects;
  rects.Add(vRect<int>(3, 3, 1, 1));  // normalised before use
  rects.Add(vRect<int>(3, 2, 4, 2));
  struct Case {
    int col, row, type;
  };
  for (const Case c : {Case{1, 1, 1 | 2}, Case{2, 2, 0}, Case{3, 3, 4 | 8}, Case{3, 2, 4 | 2 | 1 | 8}, Case{5, 5, 0},
                       Case{1, 2, 2}})
    EXPECT_EQ(GetTypeOfBorder(rects, c.col, c.row), c.type) << c.col << "," << c.row;
}

TEST_F(InvalidationTest, FocusReachesTheSheetAndItsEditor) {
  vEditEngine editor;
  s.InplaceEdit = &editor;
  s.SetFocus(true);
  EXPECT_TRUE(s.Focused);
  EXPECT_TRUE(editor.Focused);
  editor.Focused = false;
  s.SetFocus(true);  // focused already: nothing happens
  EXPECT_FALSE(editor.Focused);
  s.SetFocus(false);
  EXPECT_FALSE(s.Focused);
  s.InplaceEdit = nullptr;
  EXPECT_EQ(t.book.CanvasSet.PaintDepth, 0);
}

}  // namespace
