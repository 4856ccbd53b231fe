// Frame styles and progress bars as pixel tables. Legend: '.' untouched
// white, 'W' pen 1 (near white), 'G' pen 2 (grey), 'K' pen 3 (black), 'S'
// pen 4 (silver), 'N' the fill (brush 6, navy), 'R' the caller's own pen,
// 'B' the window colour (brush 9).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/SysColors.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

COLORREF Legend(char c) {
  switch (c) {
    case 'W': return kNearWhite;
    case 'G': return kGrey;
    case 'K': return kBlack;
    case 'S': return kSilver;
    case 'N': return kNavy;
    case 'R': return kRed;
    case 'B': return GetSysColor(COLOR_WINDOW);
    default: return kWhite;
  }
}

// Compares the rows given, from row `first` down, pixel by pixel.
void ExpectRows(const DriverOnBitmap& d, const Rows& rows, int first = 0) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      EXPECT_EQ(d.At(int(x), first + int(y)), Legend(rows[y][x])) << "pixel (" << x << ", " << first + int(y) << ")";
}

}  // namespace

TEST(DrawRect, EveryFrameStyleOnOneRectangle) {
  // The rectangle (1, 1, 6, 5) on a 9 x 7 canvas; rows 0 and 6 stay white.
  const std::map<int, Rows> table = {
      {0, {".WWWWWG..", ".WNNNNG..", ".WNNNNG..", ".WNNNNG..", ".GGGGGG.."}},
      {1, {".RRRRRR..", ".R....R..", ".R....R..", ".R....R..", ".RRRRRR.."}},
      {2, {".WWWWWG..", ".NNNNNG..", ".NNNNNG..", ".NNNNNG..", ".GGGGGG.."}},
      {3, {".WNNNN...", ".WNNNNG..", ".WNNNNG..", ".WNNNNG..", ".GGGGGG.."}},
      {4, {".NNNNNS..", ".NNNNNS..", ".NNNNNS..", ".NNNNNS..", ".SSSSSS.."}},
      {5, {".GGGGGS..", ".GNNNNS..", ".GNNNNS..", ".GNNNNS..", ".SSSSSS.."}},
      {6, {".NNNNNN..", ".NNNNNN..", ".NNNNNN..", ".NNNNNN..", ".SSSSSS.."}},
      {7, {".NNNNNS..", ".NNNNNS..", ".NNNNNS..", ".NNNNNS..", ".NNNNNS.."}},
      {8, {".NNNNNN..", ".NNNNNN..", ".NNNNNN..", ".NNNNNN..", ".NNNNNN.."}},
      {9, {".WWWW.K..", ".WNNNGK..", ".WNNNGK..", "..GGGGK..", ".KKKKKK.."}},
      {10, {".........", ".........", ".........", ".........", "........."}},
      {11, {".KKKKK...", ".KKKKK...", ".KKKKK...", ".KKKKK...", "........."}},
      {12, {".WNNNGK..", ".WNNNGK..", ".WNNNGK..", ".SGGGKS..", ".S.KK.S.."}},
      {13, {".KKKKKK..", ".WNNNGK..", ".WNNNGK..", ".SGGGKS..", ".S.KK.S.."}},
      {14, {".KKKKK...", ".KNNNGW..", ".KNNNGW..", ".KGGGGW..", ".WWWWWW.."}},
  };
  HPEN own = CreatePen(PS_SOLID, 1, kRed);
  for (const auto& [style, rows] : table) {
    SCOPED_TRACE("style " + std::to_string(style));
    DriverOnBitmap d(9, 7);
    SelectObject(d.canvas.dc, own);
    d.driver.ApplyBrush(6);
    d.driver.DrawRect(vRect<int>(1, 1, 6, 5), vFrameStyle(style), true);
    ExpectRows(d, {"........."});
    ExpectRows(d, rows, 1);
    ExpectRows(d, {"........."}, 6);
  }
  DeleteObject(own);
}

TEST(DrawRect, WithoutFillOnlyTheLinesAndUnknownStylesNothing) {
  struct Case { int style; Rows rows; };
  for (const Case& c : {Case{0, {".WWWWWG..", ".W....G..", ".W....G..", ".W....G..", ".GGGGGG.."}},
                        Case{9, {".WWWW.K..", ".W...GK..", ".W...GK..", "..GGGGK..", ".KKKKKK.."}},
                        Case{8, {".........", ".........", ".........", ".........", "........."}},
                        Case{11, {".KKKKK...", ".KKKKK...", ".KKKKK...", ".KKKKK...", "........."}},
                        Case{15, {".........", ".........", ".........", ".........", "........."}},
                        Case{255, {".........", ".........", ".........", ".........", "........."}}}) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    DriverOnBitmap d(9, 7);
    d.driver.ApplyBrush(6);
    d.driver.DrawRect(vRect<int>(1, 1, 6, 5), vFrameStyle(c.style), false);
    ExpectRows(d, c.rows, 1);
  }
}

TEST(DrawRect, StyleOneKeepsTheCallersPenAndTheOthersLeaveTheirLastPen) {
  DriverOnBitmap d(9, 7);
  d.driver.ApplyPen(6);
  d.driver.DrawRect(vRect<int>(1, 1, 6, 5), vFrameStyle(1), true);
  EXPECT_EQ(d.driver.ActivePen, 6);
  d.driver.DrawRect(vRect<int>(1, 1, 6, 5), vFrameStyle(9), false);
  EXPECT_EQ(d.driver.ActivePen, 3);
  d.driver.DrawRect(vRect<int>(1, 1, 6, 5), vFrameStyle(14), false);
  EXPECT_EQ(d.driver.ActivePen, 1);
}

TEST(DrawProgressBar100, BlocksUpToThePercentage) {
  // A bar 30 x 8 at (0, 0); rows 2 to 5 are alike.
  const std::string top = std::string(29, 'G') + "S";
  const std::string frame = "G" + std::string(28, 'W') + "S";
  const std::string bottom(30, 'S');
  struct Case { int percent; std::string middle; };
  for (const Case& c : {Case{0, "G" + std::string(27, 'B') + "WS"},
                        Case{50, "GWNNNNNNWNNNNNN" + std::string(13, 'B') + "WS"},
                        Case{100, "GWNNNNNNWNNNNNNWNNNNNNWNNNNNWS"},
                        Case{-20, "G" + std::string(27, 'B') + "WS"}}) {
    SCOPED_TRACE("percent " + std::to_string(c.percent));
    DriverOnBitmap d(32, 9);
    d.driver.DrawProgressBar100(0, 0, 30, 8, false, c.percent);
    ExpectRows(d, {top, frame, c.middle, c.middle, c.middle, c.middle, frame, bottom});
    EXPECT_EQ(d.driver.ClipActive, false);
  }
}

TEST(DrawProgressBar100, ABlockIsDrawnOnlyWhenItStartsBeforeTheFilledLengthLessOne) {
  // On a bar 100 pixels wide the percent is the filled length f; a block
  // starts at 2 + 7k and is drawn while 2 + 7k < f - 1.
  struct Case {
    int percent;
    int blocks;
  };
  for (const Case c : {Case{3, 0}, Case{4, 1}, Case{10, 1}, Case{11, 2}, Case{17, 2}, Case{18, 3}, Case{94, 13},
                       Case{95, 14}}) {
    SCOPED_TRACE("percent " + std::to_string(c.percent));
    DriverOnBitmap d(104, 10);
    d.driver.DrawProgressBar100(0, 0, 100, 10, false, c.percent);
    std::string middle = "GW";
    for (int block = 0; block < c.blocks; ++block) middle += std::string(6, 'N') + "W";
    // The rest starts on the last separator (on the inner frame when there is no block).
    middle.resize(size_t(1 + 7 * c.blocks));
    middle.resize(98, 'B');
    middle += "WS";
    ExpectRows(d, {middle}, 4);
  }
}

TEST(DrawProgressBar100, APercentBeyondAHundredStaysInsideTheBar) {
  DriverOnBitmap d(40, 12);
  d.driver.DrawProgressBar100(2, 2, 30, 8, true, 150);
  // Nothing outside the frame (2..31, 2..9) changed.
  int outside = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x < 2 || x > 31 || y < 2 || y > 9) && d.At(x, y) != kWhite) ++outside;
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(d.At(29, 5), kNavy);
}

TEST(DrawProgressBar100, AHundredPercentOfAHundredPixels) {
  DriverOnBitmap d(104, 10);
  d.driver.DrawProgressBar100(0, 0, 100, 10, false, 100);
  std::string expected = "GW";
  for (int block = 0; block < 14; ++block) expected += std::string(6, 'N') + "W";
  expected.resize(99, 'B');
  expected += "S";
  // The rest of the bar starts at x + 99, which is the inner frame's right line.
  expected[98] = 'W';
  ExpectRows(d, {expected}, 4);
}
