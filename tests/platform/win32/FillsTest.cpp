/*
 * Checks the GDI calls that fill, frame, invert and edge rectangles and regions by reading back
 * the pixels they leave. Each test draws on white GdiTestCanvas objects of its own and then
 * samples points with At, totals a colour with Count or compares whole Snapshots. The expected
 * totals rest on half-open rectangles, whose right column and bottom row are not drawn.
 */
#include <gtest/gtest.h>

#include "platform/win32/SysColors.h"
#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

TEST(Fills, FillRectLeavesOutRightColumnAndBottomRow) {
  GdiTestCanvas canvas(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{2, 3, 7, 9};
  EXPECT_EQ(FillRect(canvas.dc, &r, red), 1);
  // The rectangle is 7 - 2 = 5 wide and 9 - 3 = 6 high, so (6, 8) is its last red pixel.
  EXPECT_EQ(canvas.Count(kRed), 5 * 6);
  EXPECT_EQ(canvas.At(2, 3), kRed);
  EXPECT_EQ(canvas.At(6, 8), kRed);
  EXPECT_EQ(canvas.At(7, 8), kWhite);
  EXPECT_EQ(canvas.At(6, 9), kWhite);
  EXPECT_EQ(FillRect(canvas.dc, &r, 0), 0);
  EXPECT_EQ(FillRect(canvas.dc, nullptr, red), 0);
  DeleteObject(red);
}

TEST(Fills, FillRectIgnoresRop2) {
  GdiTestCanvas canvas(4, 4);
  HBRUSH red = CreateSolidBrush(kRed);
  // If the fill obeyed this mode, red over white would come out as cyan and the red count would be
  // 0.
  SetROP2(canvas.dc, R2_XORPEN);
  RECT r{0, 0, 4, 4};
  FillRect(canvas.dc, &r, red);
  EXPECT_EQ(canvas.Count(kRed), 16);
  DeleteObject(red);
}

TEST(Fills, FrameRectDrawsTheOneWideBorder) {
  GdiTestCanvas canvas(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{2, 2, 12, 8};
  FrameRect(canvas.dc, &r, red);
  // The outer size is 10 x 6: two full rows of 10, plus two columns of 4 that leave out the
  // corners already counted.
  EXPECT_EQ(canvas.Count(kRed), 2 * 10 + 2 * 4);
  EXPECT_EQ(canvas.At(11, 7), kRed);
  EXPECT_EQ(canvas.At(12, 7), kWhite);
  DeleteObject(red);
}

TEST(Fills, InvertRectTwiceRestores) {
  GdiTestCanvas canvas(20, 20);
  // A pixel with three different channels shows that each is inverted by itself: 255 - 10 = 245,
  // and so on.
  SetPixel(canvas.dc, 5, 5, RGB(10, 20, 30));
  auto before = canvas.Snapshot();
  RECT r{3, 3, 10, 10};
  InvertRect(canvas.dc, &r);
  EXPECT_EQ(canvas.At(5, 5), RGB(245, 235, 225));
  EXPECT_EQ(canvas.At(3, 3), kBlack);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  InvertRect(canvas.dc, &r);
  EXPECT_EQ(canvas.Snapshot(), before);
}

TEST(Fills, DrawFocusRectIsDottedAndTwiceRestores) {
  // The shapes are an ordinary rectangle, one a single pixel wide, a lone pixel and the whole
  // canvas.
  for (RECT r : {RECT{2, 2, 15, 11}, RECT{4, 4, 5, 9}, RECT{1, 1, 2, 2}, RECT{0, 0, 20, 20}}) {
    GdiTestCanvas canvas(20, 20);
    // The blue left half puts two backgrounds under the first and last rectangles, so restoring
    // has to work on both.
    RECT band{0, 0, 10, 20};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(canvas.dc, &band, blue);
    auto before = canvas.Snapshot();
    DrawFocusRect(canvas.dc, &r);
    EXPECT_NE(canvas.Snapshot(), before);
    DrawFocusRect(canvas.dc, &r);
    EXPECT_EQ(canvas.Snapshot(), before);
    DeleteObject(blue);
  }
  GdiTestCanvas canvas(20, 20);
  RECT r{2, 2, 15, 11};
  DrawFocusRect(canvas.dc, &r);
  int dots = canvas.Count(kBlack);
  EXPECT_GT(dots, 10);
  // A solid border of this 13 x 9 rectangle would be 40 pixels.
  EXPECT_LT(dots, 2 * 13 + 2 * 7);  // dotted, not solid
  EXPECT_EQ(canvas.At(8, 6), kWhite);
}

TEST(Fills, DrawEdgeUsesTheSystemColoursAndAdjusts) {
  GdiTestCanvas canvas(20, 20);
  RECT r{2, 2, 18, 18};
  ASSERT_TRUE(DrawEdge(canvas.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
  EXPECT_EQ(canvas.At(5, 2), COLORREF(GetSysColor(COLOR_3DLIGHT)));
  EXPECT_EQ(canvas.At(5, 3), COLORREF(GetSysColor(COLOR_3DHILIGHT)));
  EXPECT_EQ(canvas.At(5, 17), COLORREF(GetSysColor(COLOR_3DDKSHADOW)));
  EXPECT_EQ(canvas.At(5, 16), COLORREF(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(canvas.At(10, 10), COLORREF(GetSysColor(COLOR_3DFACE)));
  // BF_ADJUST shrinks the rectangle by the two-pixel edge on each side: 2 becomes 4 and 18 becomes
  // 16.
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.right, 16);
  EXPECT_EQ(canvas.At(1, 1), kWhite);

  canvas.Clear(kWhite);
  RECT side{2, 2, 18, 18};
  DrawEdge(canvas.dc, &side, BDR_SUNKENOUTER, BF_LEFT | BF_RIGHT);
  EXPECT_EQ(canvas.At(2, 10), COLORREF(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(canvas.At(17, 10), COLORREF(GetSysColor(COLOR_3DHILIGHT)));
  EXPECT_EQ(canvas.At(10, 2), kWhite);
}

TEST(Fills, FillAndFrameRegion) {
  GdiTestCanvas canvas(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  CombineRgn(a, a, b, RGN_OR);
  ASSERT_TRUE(FillRgn(canvas.dc, a, red));
  // Two 10 x 10 squares share a 5 x 5 corner, which must be counted once: 175.
  EXPECT_EQ(canvas.Count(kRed), 100 + 100 - 25);
  canvas.Clear(kWhite);
  HRGN square = CreateRectRgn(2, 2, 12, 12);
  FrameRgn(canvas.dc, square, red, 1, 1);
  // A one-wide frame of a 10 x 10 square is 100 - 64 = 36 pixels.
  EXPECT_EQ(canvas.Count(kRed), 4 * 9);
  InvertRgn(canvas.dc, square);
  EXPECT_EQ(canvas.At(5, 5), kBlack);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(square);
  DeleteObject(red);
}

}  // namespace
