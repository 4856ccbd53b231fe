/*
 * Draws rectangles, ellipses, polygons, pies and other shapes on a 40 by 40 canvas and reads the
 * pixels back. The fixture selects a one-pixel black pen and a red brush, so black pixels show the
 * outline and red ones the fill on the white canvas. Tests that need another pen, brush or mode
 * set it on the DC before drawing, and several clear the canvas between two drawings to compare
 * them.
 */
#include <gtest/gtest.h>

#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

class Shapes : public ::testing::Test {
protected:
  void SetUp() override {
    pen = CreatePen(PS_SOLID, 1, kBlack);
    brush = CreateSolidBrush(kRed);
    oldPen = SelectObject(canvas.dc, pen);
    oldBrush = SelectObject(canvas.dc, brush);
  }
  void TearDown() override {
    // The original objects go back first, because a pen or brush should not be deleted while
    // selected in a DC. This also releases whatever stock object a test left selected.
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  GdiTestCanvas canvas{40, 40};
  HPEN pen = 0;
  HBRUSH brush = 0;
  HGDIOBJ oldPen = 0, oldBrush = 0;
};

TEST_F(Shapes, RectangleBorderAndFillStayInsideRightAndBottom) {
  ASSERT_TRUE(Rectangle(canvas.dc, 5, 5, 15, 12));
  RECT ink = canvas.Ink(kWhite);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 15);
  EXPECT_EQ(ink.bottom, 12);
  // The box is 10 wide and 7 high: two full rows of 10, plus the two sides with the 5 rows between
  // them.
  EXPECT_EQ(canvas.Count(kBlack), 2 * 10 + 2 * 5);  // the one-pixel outline
  EXPECT_EQ(canvas.Count(kRed), 8 * 5);             // the inside
  EXPECT_EQ(canvas.At(5, 5), kBlack);
  EXPECT_EQ(canvas.At(14, 11), kBlack);
  EXPECT_EQ(canvas.At(6, 6), kRed);
}

TEST_F(Shapes, RectangleWithNullPenIsOnePixelSmaller) {
  SelectObject(canvas.dc, GetStockObject(NULL_PEN));
  Rectangle(canvas.dc, 5, 5, 15, 12);
  // Without an outline the last column and row are not filled, so 10 by 7 becomes 9 by 6.
  EXPECT_EQ(canvas.Count(kRed), 9 * 6);
  EXPECT_EQ(canvas.Count(kBlack), 0);
}

TEST_F(Shapes, NullBrushLeavesTheInside) {
  SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
  Rectangle(canvas.dc, 5, 5, 15, 12);
  EXPECT_EQ(canvas.Count(kRed), 0);
  EXPECT_EQ(canvas.At(8, 8), kWhite);
}

TEST_F(Shapes, XorRectangleTwiceRestores) {
  // The blue part ends at x 20, in the middle of the rectangle, so the XOR runs over both blue and
  // white pixels.
  RECT r{0, 0, 20, 40};
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(canvas.dc, &r, blue);
  auto before = canvas.Snapshot();
  SetROP2(canvas.dc, R2_XORPEN);
  Rectangle(canvas.dc, 10, 10, 30, 30);
  EXPECT_NE(canvas.Snapshot(), before);
  Rectangle(canvas.dc, 10, 10, 30, 30);
  EXPECT_EQ(canvas.Snapshot(), before);
  DeleteObject(blue);
}

TEST_F(Shapes, EllipseFitsItsBoxAndIsSymmetric) {
  ASSERT_TRUE(Ellipse(canvas.dc, 5, 5, 25, 15));
  RECT ink = canvas.Ink(kWhite);
  EXPECT_GE(ink.left, 5);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 25);
  EXPECT_LE(ink.bottom, 15);
  EXPECT_EQ(canvas.At(5, 5), kWhite);  // corners are outside
  EXPECT_EQ(canvas.At(15, 10), kRed);  // centre is filled
  // The box is centred on x 15, so its two halves must hold equally many filled pixels.
  EXPECT_EQ(canvas.CountIn(kRed, 5, 5, 15, 15), canvas.CountIn(kRed, 15, 5, 25, 15));
  EXPECT_GT(canvas.Count(kBlack), 0);
}

TEST_F(Shapes, RoundRectLeavesCornersOpen) {
  RoundRect(canvas.dc, 2, 2, 30, 20, 10, 10);
  EXPECT_EQ(canvas.At(2, 2), kWhite);
  // Row 2 is the top edge, and x 16 lies past the rounded corner, where the outline runs straight.
  EXPECT_EQ(canvas.At(16, 2), kBlack);
  EXPECT_EQ(canvas.At(16, 10), kRed);
}

TEST_F(Shapes, PolygonFillModesDifferOnOverlap) {
  // A five-pointed star: its centre is inside for WINDING, outside for ALTERNATE.
  POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  SelectObject(canvas.dc, GetStockObject(NULL_PEN));
  SetPolyFillMode(canvas.dc, ALTERNATE);
  Polygon(canvas.dc, star, 5);
  // The outline winds around the centre twice, an even number, which ALTERNATE leaves open and
  // WINDING fills; (20,8) in the top arm is enclosed once and is filled.
  EXPECT_EQ(canvas.At(20, 20), kWhite);
  EXPECT_EQ(canvas.At(20, 8), kRed);
  canvas.Clear(kWhite);
  SetPolyFillMode(canvas.dc, WINDING);
  Polygon(canvas.dc, star, 5);
  EXPECT_EQ(canvas.At(20, 20), kRed);
}

TEST_F(Shapes, PolygonOutlineClosesTheShape) {
  POINT tri[] = {{5, 5}, {30, 5}, {5, 30}};
  Polygon(canvas.dc, tri, 3);
  EXPECT_EQ(canvas.At(5, 5), kBlack);
  EXPECT_EQ(canvas.At(30, 5), kBlack);
  EXPECT_EQ(canvas.At(5, 30), kBlack);
  EXPECT_EQ(canvas.At(10, 10), kRed);
  // A single point makes no polygon, so the call fails.
  EXPECT_FALSE(Polygon(canvas.dc, tri, 1));
}

TEST_F(Shapes, PieAndChordAreParts) {
  // A quarter from the right radial (3 o'clock) counter-clockwise to 12 o'clock.
  Pie(canvas.dc, 0, 0, 40, 40, 40, 20, 20, 0);
  EXPECT_EQ(canvas.At(30, 10), kRed);
  EXPECT_EQ(canvas.At(10, 30), kWhite);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  int pie = canvas.Count(kRed);
  canvas.Clear(kWhite);
  Chord(canvas.dc, 0, 0, 40, 40, 40, 20, 20, 0);
  EXPECT_EQ(canvas.At(20, 20), kWhite);  // centre lies beyond the chord
  // The chord cuts off the triangle between the centre and the two ends of the arc, which the pie
  // includes.
  EXPECT_LT(canvas.Count(kRed), pie);
  canvas.Clear(kWhite);
  Arc(canvas.dc, 0, 0, 40, 40, 40, 20, 20, 0);
  // An arc uses the pen alone, so the selected red brush leaves no trace.
  EXPECT_EQ(canvas.Count(kRed), 0);
  RECT ink = canvas.Ink(kWhite);
  // The quarter lies right of and above the centre at (20,20); two pixels of slack are allowed on
  // each side.
  EXPECT_GE(ink.left, 18);
  EXPECT_LE(ink.bottom, 22);
}

TEST_F(Shapes, WideRectanglePenIsThicker) {
  HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
  SelectObject(canvas.dc, wide);
  Rectangle(canvas.dc, 10, 10, 30, 30);
  EXPECT_EQ(canvas.At(10, 20), kBlack);
  // With the fixture's one-pixel pen this column would already be red fill.
  EXPECT_EQ(canvas.At(11, 20), kBlack);
  EXPECT_EQ(canvas.At(20, 20), kRed);
  // Selecting the fixture's pen again frees the wide one for deletion.
  SelectObject(canvas.dc, pen);
  DeleteObject(wide);
}

TEST_F(Shapes, HatchedBrushUsesBackgroundInOpaqueMode) {
  LOGBRUSH lb{BS_HATCHED, kBlue, HS_CROSS};
  HBRUSH hatch = CreateBrushIndirect(&lb);
  RECT r{0, 0, 16, 16};
  // In opaque mode the gaps between the hatch lines take this colour, so black appears beside the
  // blue.
  SetBkColor(canvas.dc, kBlack);
  FillRect(canvas.dc, &r, hatch);
  EXPECT_GT(canvas.CountIn(kBlue, 0, 0, 16, 16), 0);
  EXPECT_GT(canvas.CountIn(kBlack, 0, 0, 16, 16), 0);
  canvas.Clear(kWhite);
  // Now the gaps are skipped, and the white of the cleared canvas stays visible.
  SetBkMode(canvas.dc, TRANSPARENT);
  FillRect(canvas.dc, &r, hatch);
  EXPECT_GT(canvas.CountIn(kWhite, 0, 0, 16, 16), 0);
  DeleteObject(hatch);
}

}  // namespace
