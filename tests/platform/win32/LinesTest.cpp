/*
 * Draws lines, polylines and single pixels through GDI calls on small white canvases, then reads
 * the pixels back and compares colours, counts or whole snapshots with values worked out by hand.
 * Each test makes its own canvas, so no picture or DC state passes from one to the next. Within a
 * test the DC carries state between calls: MoveToEx sets the point from which LineTo starts, and
 * LineTo moves it on. A pen that a test creates is selected, used, swapped out for the old one and
 * only then deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

// The pixel count is the larger of the horizontal and vertical distances: (0,0) to (10,3) steps
// along x and gives 10, and a line that ends where it starts gives 0.
struct LineCase {
  POINT from, to;
  int pixels;  // drawn: the span without the last point
};

class LineEndTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineEndTest, LineLeavesOutItsLastPoint) {
  const LineCase& c = GetParam();
  GdiTestCanvas canvas(20, 20);
  MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
  LineTo(canvas.dc, c.to.x, c.to.y);
  // With equal ends the start is also the left-out last point, so it has to stay white and this
  // check would fail.
  if (c.pixels > 0) {
    EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack);
  }
  EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite);
  EXPECT_EQ(canvas.Count(kBlack), c.pixels);
  // The position moves to the end point although that pixel is not drawn, which lets the next
  // LineTo begin there and draw it.
  POINT pos;
  GetCurrentPositionEx(canvas.dc, &pos);
  EXPECT_EQ(pos.x, c.to.x);
  EXPECT_EQ(pos.y, c.to.y);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineEndTest,
                         ::testing::Values(LineCase{{2, 5}, {12, 5}, 10}, LineCase{{12, 5}, {2, 5}, 10},
                                           LineCase{{4, 1}, {4, 9}, 8}, LineCase{{1, 1}, {8, 8}, 7},
                                           LineCase{{8, 1}, {1, 8}, 7}, LineCase{{3, 3}, {3, 3}, 0},
                                           LineCase{{0, 0}, {10, 3}, 10}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           // The name is built from the end points, so two cases with the same
                           // ends would clash, and a negative coordinate would put a minus sign in
                           // it, which gtest does not accept in a test name.
                           const LineCase& c = info.param;
                           return "From" + std::to_string(c.from.x) + "_" + std::to_string(c.from.y) + "To" +
                                  std::to_string(c.to.x) + "_" + std::to_string(c.to.y);
                         });

TEST(Lines, PolylineDrawsEachVertexOnceAndLeavesTheLastOut) {
  GdiTestCanvas canvas(20, 20);
  POINT pts[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  ASSERT_TRUE(Polyline(canvas.dc, pts, 4));
  // Each of the three sides leaves out its last point and the next side draws it as its first, so
  // a corner counts once; only (2,10), which no side starts from, stays white.
  EXPECT_EQ(canvas.Count(kBlack), 8 + 8 + 8);
  EXPECT_EQ(canvas.At(10, 2), kBlack);
  EXPECT_EQ(canvas.At(2, 10), kWhite);
  EXPECT_FALSE(Polyline(canvas.dc, pts, 1));
}

TEST(Lines, XorLineTwiceRestoresThePicture) {
  GdiTestCanvas canvas(30, 30);
  RECT band{0, 10, 30, 20};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(canvas.dc, &band, red);
  auto before = canvas.Snapshot();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
  EXPECT_EQ(SetROP2(canvas.dc, R2_XORPEN), R2_COPYPEN);
  // The path closes on its first point. The first side draws (1,1) and the last leaves it out, so
  // it is XORed once per pass; a second touch would turn it white again.
  POINT pts[] = {{1, 1}, {28, 25}, {3, 27}, {1, 1}};
  Polyline(canvas.dc, pts, 4);
  EXPECT_NE(canvas.Snapshot(), before);
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 255));  // white XOR green
  Polyline(canvas.dc, pts, 4);
  EXPECT_EQ(canvas.Snapshot(), before);
  SelectObject(canvas.dc, oldPen);
  DeleteObject(pen);
  DeleteObject(red);
}

TEST(Lines, Rop2ModesCombinePenAndPicture) {
  struct Case {
    int rop;
    COLORREF expected;  // pen red on a blue picture
  };
  // Red is FF0000 and blue 0000FF. They share no bits, so XOR and merge both give FF00FF and mask
  // gives black; NOT looks only at the picture and turns blue into FFFF00.
  const Case cases[] = {{R2_COPYPEN, kRed},           {R2_XORPEN, RGB(255, 0, 255)},  {R2_NOT, RGB(255, 255, 0)},
                        {R2_NOTXORPEN, RGB(0, 255, 0)}, {R2_MERGEPEN, RGB(255, 0, 255)}, {R2_MASKPEN, kBlack},
                        {R2_NOP, kBlue},              {R2_BLACK, kBlack},             {R2_WHITE, kWhite},
                        {R2_NOTCOPYPEN, RGB(0, 255, 255)}};
  for (const Case& c : cases) {
    GdiTestCanvas canvas(5, 5);
    canvas.Clear(kBlue);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    SetROP2(canvas.dc, c.rop);
    MoveToEx(canvas.dc, 0, 2, nullptr);
    LineTo(canvas.dc, 4, 2);
    EXPECT_EQ(canvas.At(1, 2), c.expected) << "ROP2 " << c.rop;
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
  }
}

TEST(Lines, NullPenDrawsNothingButMoves) {
  GdiTestCanvas canvas(10, 10);
  // A stock pen is not created here, so it needs no deletion.
  SelectObject(canvas.dc, GetStockObject(NULL_PEN));
  MoveToEx(canvas.dc, 0, 0, nullptr);
  LineTo(canvas.dc, 9, 9);
  EXPECT_EQ(canvas.Count(kWhite), 100);
  POINT pos;
  GetCurrentPositionEx(canvas.dc, &pos);
  EXPECT_EQ(pos.x, 9);
}

TEST(Lines, DashedAndDottedPensLeaveGaps) {
  for (int style : {PS_DASH, PS_DOT}) {
    GdiTestCanvas canvas(60, 5);
    HPEN pen = CreatePen(style, 1, kBlack);
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    SetBkMode(canvas.dc, TRANSPARENT);
    MoveToEx(canvas.dc, 0, 2, nullptr);
    LineTo(canvas.dc, 60, 2);
    // The line covers x 0 to 59 of one row. A solid line would give 60 black pixels, so a count
    // below that shows gaps.
    int black = canvas.Count(kBlack);
    EXPECT_GT(black, 10) << style;
    EXPECT_LT(black, 60) << style;
    // Opaque mode paints the gaps with the background colour.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    MoveToEx(canvas.dc, 0, 2, nullptr);
    LineTo(canvas.dc, 60, 2);
    // A pixel of the row that the opaque pass missed would still be white, and the sum would fall
    // short of 60.
    EXPECT_EQ(canvas.Count(kBlack) + canvas.Count(kRed), 60) << style;
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
  }
}

TEST(Lines, WidePenCoversMoreRowsAndXorTouchesEachPixelOnce) {
  GdiTestCanvas canvas(40, 20);
  HPEN pen = CreatePen(PS_SOLID, 4, kBlack);
  HGDIOBJ old = SelectObject(canvas.dc, pen);
  MoveToEx(canvas.dc, 5, 10, nullptr);
  LineTo(canvas.dc, 30, 10);
  RECT ink = canvas.Ink(kWhite);
  EXPECT_EQ(ink.bottom - ink.top, 4);
  canvas.Clear(kWhite);
  SetROP2(canvas.dc, R2_XORPEN);
  SelectObject(canvas.dc, old);
  DeleteObject(pen);
  // XOR with white inverts a pixel, so on the cleared canvas white can only turn black and back,
  // and the two counts add up to all 800 pixels.
  pen = CreatePen(PS_SOLID, 5, kWhite);
  old = SelectObject(canvas.dc, pen);
  MoveToEx(canvas.dc, 3, 3, nullptr);
  LineTo(canvas.dc, 30, 15);
  EXPECT_EQ(canvas.Count(kWhite) + canvas.Count(kBlack), 40 * 20);
  LineTo(canvas.dc, 3, 3);  // back over the same pixels
  SelectObject(canvas.dc, old);
  DeleteObject(pen);
}

TEST(Lines, HugeCoordinatesAreHandledQuickly) {
  GdiTestCanvas canvas(10, 10);
  MoveToEx(canvas.dc, -2000000000, 5, nullptr);
  // The span is 4000000000, more than a signed 32-bit int holds, and a walk over every point of it
  // would be slow. Only the ten pixels of row 5 are visible.
  LineTo(canvas.dc, 2000000000, 5);
  EXPECT_EQ(canvas.CountIn(kBlack, 0, 5, 10, 6), 10);
}

// Level and upright solid lines are drawn a stretch at a time: through a
// clip region of several pieces each visible pixel of the line, and no
// other, takes the XOR exactly once.
TEST(Lines, LevelAndUprightLinesThroughAClipRegionTouchEachVisiblePixelOnce) {
  struct Case {
    const char* what;
    POINT from, to;
  };
  const Case cases[] = {
      {"level, rightwards", {-5, 6}, {40, 6}},    {"level, leftwards", {27, 6}, {1, 6}},
      {"upright, down", {7, -3}, {7, 40}},        {"upright, up", {12, 25}, {12, 2}},
      {"along a piece's edge", {0, 10}, {30, 10}}, {"outside every piece", {0, 29}, {30, 29}},
      {"off the surface", {-9, -1}, {40, -1}},    {"huge", {-2000000000, 4}, {2000000000, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GdiTestCanvas canvas(30, 30);
    HRGN clip = CreateRectRgn(2, 2, 10, 20);
    // This piece overlaps the first in columns 8 and 9, where painting piece by piece would XOR
    // twice and restore white. The third stands apart, so row 6 shows x 2 to 19 and 22 to 25.
    HRGN second = CreateRectRgn(8, 4, 20, 12);
    HRGN third = CreateRectRgn(22, 0, 26, 30);
    CombineRgn(clip, clip, second, RGN_OR);
    CombineRgn(clip, clip, third, RGN_OR);
    SelectClipRgn(canvas.dc, clip);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    SetROP2(canvas.dc, R2_XORPEN);
    MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
    LineTo(canvas.dc, c.to.x, c.to.y);
    const bool level = c.from.y == c.to.y;
    const long long lo = std::min<long long>(level ? c.from.x : c.from.y, level ? c.to.x : c.to.y);
    const long long hi = std::max<long long>(level ? c.from.x : c.from.y, level ? c.to.x : c.to.y);
    // The left-out point is the low end when the line runs left or up: from 27 to 1 it is x = 1. A
    // range open at its high end would therefore be wrong for those cases.
    const long long last = level ? c.to.x : c.to.y;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const long long along = level ? x : y;
        const bool onLine = (level ? y == c.from.y : x == c.from.x) && along >= lo && along <= hi && along != last;
        // The region is read again for each pixel, so it must not be deleted before this loop
        // ends.
        const COLORREF expected = onLine && PtInRegion(clip, x, y) ? RGB(255, 0, 255) : kWhite;  // white XOR green
        ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
      }
    SelectClipRgn(canvas.dc, 0);
    SelectObject(canvas.dc, oldPen);
    DeleteObject(pen);
    DeleteObject(third);
    DeleteObject(second);
    DeleteObject(clip);
  }
}

TEST(Pixels, SetAndGetPixelWithClipAndBounds) {
  GdiTestCanvas canvas(10, 10);
  EXPECT_EQ(SetPixel(canvas.dc, 3, 4, kRed), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 3, 4), kRed);
  // Columns run from 0 to 9, so 10 is the first one outside.
  EXPECT_EQ(GetPixel(canvas.dc, 10, 4), CLR_INVALID);
  EXPECT_EQ(SetPixel(canvas.dc, -1, 4, kRed), CLR_INVALID);
  IntersectClipRect(canvas.dc, 0, 0, 2, 2);
  // The pixel lies on the surface but outside the clip box, and that too is reported as a failure
  // and leaves the picture alone.
  EXPECT_EQ(SetPixel(canvas.dc, 5, 5, kRed), CLR_INVALID);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  EXPECT_EQ(GetPixel(0, 0, 0), CLR_INVALID);
}

}  // namespace

namespace {

TEST(ExtPens, GeometricFlatPenStopsAtTheEndsAndRoundOneGoesBeyond) {
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &lb, 0, nullptr);
  ASSERT_NE(flat, 0u);
  GdiTestCanvas canvas(30, 20);
  HGDIOBJ old = SelectObject(canvas.dc, flat);
  MoveToEx(canvas.dc, 5, 10, nullptr);
  LineTo(canvas.dc, 15, 10);
  RECT ink = canvas.Ink(kWhite);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.right, 15);
  EXPECT_EQ(ink.top, 9);
  EXPECT_EQ(ink.bottom, 12);
  // Ten columns, 5 to 14, times three rows, 9 to 11; the right and bottom of the ink box are
  // exclusive.
  EXPECT_EQ(canvas.Count(kBlack), 30);
  // Grid lines drawn in one call.
  canvas.Clear(kWhite);
  POINT pts[] = {{0, 2}, {30, 2}, {4, 0}, {4, 20}};
  // Each count takes the next two points, so the level line and the upright one are not joined.
  DWORD counts[] = {2, 2};
  EXPECT_TRUE(PolyPolyline(canvas.dc, pts, counts, 2));
  EXPECT_EQ(canvas.At(20, 2), kBlack);
  EXPECT_EQ(canvas.At(4, 15), kBlack);
  SelectObject(canvas.dc, old);
  DeleteObject(flat);

  HPEN round = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 3, &lb, 0, nullptr);
  // The returned handle can be ignored, because the old variable still holds the canvas's first
  // pen, which was put back above.
  SelectObject(canvas.dc, round);
  canvas.Clear(kWhite);
  MoveToEx(canvas.dc, 5, 10, nullptr);
  LineTo(canvas.dc, 15, 10);
  ink = canvas.Ink(kWhite);
  EXPECT_LT(ink.left, 5);
  EXPECT_GT(ink.right, 15);
  SelectObject(canvas.dc, old);
  DeleteObject(round);
}

TEST(ExtPens, CosmeticAlternatePenAndBadRequests) {
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  HPEN alt = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
  ASSERT_NE(alt, 0u);
  GdiTestCanvas canvas(20, 3);
  SetBkMode(canvas.dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(canvas.dc, alt);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 20, 1);
  // Every other pixel of the 20 is drawn.
  EXPECT_EQ(canvas.Count(kBlack), 10);
  SelectObject(canvas.dc, old);
  DeleteObject(alt);
  // These requests yield a null handle: a cosmetic pen wider than 1, a geometric pen without a
  // brush, and a user style without its array of lengths.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), 0u);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 0, nullptr), 0u);
}

}  // namespace
