// Scrolling by moving pixels: after ScrollAreaX/Y the window shows exactly
// what a full repaint of the scrolled sheet shows, with fewer cells drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Paint.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

std::vector<COLORREF> WindowPixels(HWND hwnd, int width, int height) {
  std::vector<COLORREF> px;
  HDC dc = GetDC(hwnd);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px.push_back(GetPixel(dc, x, y));
  ReleaseDC(hwnd, dc);
  return px;
}

// The first pixel where two pictures differ, as "x,y", or "" when none does.
std::string FirstDifference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int width) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return std::to_string(int(i) % width) + "," + std::to_string(int(i) / width);
  return a.size() == b.size() ? "" : "sizes";
}

TEST(AreaScroll, MovedPixelsAndExposedCellsMatchAFullRepaint) {
  constexpr int kWidth = 230, kHeight = 160;
  struct Case {
    const char* name;
    bool vertical;
    int from, to;
    int hidden;  // a row (column) hidden between the two, or -1
  };
  const Case cases[] = {
      {"down by three rows", true, 1, 4, -1},
      {"up by two rows", true, 6, 4, -1},
      {"over a hidden row", true, 2, 6, 4},
      {"right by two columns", false, 1, 3, -1},
      {"left by three columns, one hidden", false, 5, 2, 3},
      {"further than the view", true, 1, 20, -1},
  };
  for (const Case& c : cases) {
    TestBook t(kWidth, kHeight);
    t.UseFixedFace();
    RecordingDriver& d = t.UseRecordingDriver();
    vCellEngine& s = t.AddSheet("A");
    s.SetGridSize(12, 40);
    s.FixedCols = s.FixedRows = 1;
    s.ChangeColsWidth(30, 0, 11);
    for (int col = 0; col < 12; ++col)
      for (int row = 0; row < 40; ++row) {
        const std::string text = std::to_string(col) + ":" + std::to_string(row);
        s.SetCellText(col, row, zvar(text.c_str()));
      }
    s.Selections.SetSize(0);
    s.Selections.Add(vRect<int>(2, 3, 4, 8));
    s.XPos = 3;
    s.YPos = 5;
    if (c.hidden >= 0) {
      if (c.vertical)
        s.ChangeRowsHidden(true, c.hidden, c.hidden);
      else
        s.ChangeColsHidden(true, c.hidden, c.hidden);
    }
    (c.vertical ? s.TopRow : s.LeftCol) = c.from;
    t.book.Paint();

    (c.vertical ? s.TopRow : s.LeftCol) = c.to;
    d.Clear();
    if (c.vertical)
      s.ScrollAreaY(c.from, c.to);
    else
      s.ScrollAreaX(c.from, c.to);
    const std::vector<COLORREF> scrolled = WindowPixels(t.window.hwnd, kWidth, kHeight);
    const size_t drawnCells = d.Only({"text"}).size();

    s.ReleaseUpdateMatrix();
    d.Clear();
    t.book.Paint();
    const size_t allCells = d.Only({"text"}).size();
    const std::vector<COLORREF> repainted = WindowPixels(t.window.hwnd, kWidth, kHeight);
    EXPECT_EQ(FirstDifference(scrolled, repainted, kWidth), "") << c.name;
    // Fewer cells than a full repaint (the exposed ones, the selected ones,
    // their headers), unless everything was exposed.
    if (std::string(c.name) != "further than the view") {
      EXPECT_LT(drawnCells, allCells) << c.name;
    }
  }
}

}  // namespace
