/*
 * Tests regions as sets of pixels and then as clips on a device context. The region tests build
 * shapes, combine or move them and probe single points. The clipping tests draw on a small canvas
 * and count coloured pixels, which shows exactly where drawing was let through, and they also
 * cover saved DC states and shifted origins. Each test deletes the GDI objects it creates.
 */
#include <gtest/gtest.h>

#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

TEST(Regions, CombineModes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  // One point that must belong to the result, one that must not, and the region kind that
  // CombineRgn has to report.
  struct Case {
    int mode;
    POINT inside, outside;
    int kind;
  };
  // The squares overlap from 5 to 10, so (7,7) lies in both, (2,2) only in a and (12,12) only in
  // b. AND and COPY leave a single rectangle, the other modes do not.
  const Case cases[] = {{RGN_AND, {7, 7}, {2, 2}, SIMPLEREGION},
                        {RGN_OR, {2, 2}, {12, 2}, COMPLEXREGION},
                        {RGN_XOR, {12, 12}, {7, 7}, COMPLEXREGION},
                        {RGN_DIFF, {2, 2}, {7, 7}, COMPLEXREGION},
                        {RGN_COPY, {2, 2}, {12, 12}, SIMPLEREGION}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y)) << c.mode;
  }
  // A null source where two are needed, and an unknown mode, both report ERROR.
  EXPECT_EQ(CombineRgn(out, a, 0, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(out);
}

TEST(Regions, RightAndBottomEdgesAreOutside) {
  // Covers x 2 to 5 and y 3 to 7, since the right and bottom values are the first ones outside.
  HRGN r = CreateRectRgn(2, 3, 6, 8);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_TRUE(PtInRegion(r, 5, 7));
  EXPECT_FALSE(PtInRegion(r, 6, 7));
  EXPECT_FALSE(PtInRegion(r, 5, 8));
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(OffsetRgn(r, 10, 1), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 12, 4));
  EXPECT_FALSE(PtInRegion(r, 2, 3));
  DeleteObject(r);
}

TEST(Regions, EqualityIsBySetOfPixels) {
  // The same L shape built two ways.
  HRGN a = CreateRectRgn(0, 0, 10, 5);
  // Built as a 10 by 5 top plus a 5 by 5 lower left; b is a 5 by 10 left side plus a 5 by 5 upper
  // right. Both cover the same 75 pixels.
  HRGN a2 = CreateRectRgn(0, 5, 5, 10);
  CombineRgn(a, a, a2, RGN_OR);
  HRGN b = CreateRectRgn(0, 0, 5, 10);
  HRGN b2 = CreateRectRgn(5, 0, 10, 5);
  CombineRgn(b, b, b2, RGN_OR);
  EXPECT_TRUE(EqualRgn(a, b));
  OffsetRgn(b, 1, 0);
  EXPECT_FALSE(EqualRgn(a, b));
  HRGN empty1 = CreateRectRgn(0, 0, 0, 0);
  // Left equals right, so it holds no pixel; its position must not make it differ from the other
  // empty region.
  HRGN empty2 = CreateRectRgn(5, 5, 5, 9);
  EXPECT_TRUE(EqualRgn(empty1, empty2));
  for (HRGN r : {a, a2, b, b2, empty1, empty2}) DeleteObject(r);
}

TEST(Regions, ShapedRegions) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
  HRGN p = CreatePolygonRgn(tri, 3, WINDING);
  // The slanted edge runs along x + y = 20, which puts (2,2) inside and (18,18) outside.
  EXPECT_TRUE(PtInRegion(p, 2, 2));
  EXPECT_FALSE(PtInRegion(p, 18, 18));
  // 7 is not a polygon fill mode, so no region is created.
  EXPECT_EQ(CreatePolygonRgn(tri, 3, 7), 0u);
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  // Only the part from 15 to 20 overlaps, and any overlap is enough.
  RECT probe{15, 15, 30, 30};
  EXPECT_TRUE(RectInRegion(rr, &probe));
  for (HRGN r : {e, p, rr}) DeleteObject(r);
}

TEST(Clipping, SelectClipRgnLimitsDrawing) {
  GdiTestCanvas canvas(20, 20);
  HRGN clip = CreateRectRgn(5, 5, 10, 10);
  EXPECT_EQ(SelectClipRgn(canvas.dc, clip), SIMPLEREGION);
  // The DC keeps its own copy.
  SetRectRgn(clip, 0, 0, 20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  FillRect(canvas.dc, &all, red);
  // 25 is the 5 by 5 clip as it was selected; if the DC followed the later change to the region,
  // all 400 pixels would be red.
  EXPECT_EQ(canvas.Count(kRed), 25);
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  EXPECT_TRUE(PtVisible(canvas.dc, 7, 7));
  EXPECT_FALSE(PtVisible(canvas.dc, 12, 7));
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // The return value tells a set clip (1) from none (0).
  EXPECT_EQ(GetClipRgn(canvas.dc, copy), 1);
  EXPECT_TRUE(PtInRegion(copy, 5, 5));
  // Removing the clip opens the whole surface again.
  SelectClipRgn(canvas.dc, 0);
  EXPECT_EQ(GetClipRgn(canvas.dc, copy), 0);
  FillRect(canvas.dc, &all, red);
  EXPECT_EQ(canvas.Count(kRed), 400);
  for (HGDIOBJ o : {HGDIOBJ(clip), HGDIOBJ(copy), HGDIOBJ(red)}) DeleteObject(o);
}

TEST(Clipping, IntersectAndExcludeClipRects) {
  GdiTestCanvas canvas(20, 20);
  IntersectClipRect(canvas.dc, 0, 0, 10, 10);
  EXPECT_EQ(ExcludeClipRect(canvas.dc, 2, 2, 8, 8), COMPLEXREGION);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  FillRect(canvas.dc, &all, red);
  // The 10 by 10 clip loses a 6 by 6 hole, which leaves a ring of 64 pixels.
  EXPECT_EQ(canvas.Count(kRed), 100 - 36);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  // Lines, shapes and text keep to the clip too.
  canvas.Clear(kWhite);
  MoveToEx(canvas.dc, 0, 5, nullptr);
  LineTo(canvas.dc, 20, 5);
  // On row 5 the hole spans x 2 to 7, so only x 0, 1, 8 and 9 are drawn.
  EXPECT_EQ(canvas.Count(kBlack), 4);
  canvas.Clear(kWhite);
  SelectObject(canvas.dc, red);
  Ellipse(canvas.dc, 0, 0, 20, 20);
  // The right half is 10 by 20 pixels, and all 200 stay white although the ellipse reaches into
  // it.
  EXPECT_EQ(canvas.CountIn(kWhite, 10, 0, 20, 20), 200);
  DeleteObject(red);
}

TEST(Clipping, ClipFollowsSaveAndRestore) {
  GdiTestCanvas canvas(10, 10);
  int level = SaveDC(canvas.dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(canvas.dc, 0, 0, 2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(canvas.dc, pen);
  SetROP2(canvas.dc, R2_XORPEN);
  EXPECT_EQ(SaveDC(canvas.dc), 2);
  SetBkColor(canvas.dc, kBlue);
  // -1 undoes just the latest save: the background colour returns, while the XOR mode set before
  // that save stays.
  EXPECT_TRUE(RestoreDC(canvas.dc, -1));
  EXPECT_EQ(GetBkColor(canvas.dc), kWhite);
  EXPECT_EQ(GetROP2(canvas.dc), R2_XORPEN);
  // A positive number names a saved level; going back to level 1 undoes the clip, pen and drawing
  // mode together.
  EXPECT_TRUE(RestoreDC(canvas.dc, level));
  EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  RECT box;
  GetClipBox(canvas.dc, &box);
  EXPECT_EQ(box.right, 10);
  // No saved state is left, so a relative and an absolute restore both fail.
  EXPECT_FALSE(RestoreDC(canvas.dc, -1));
  EXPECT_FALSE(RestoreDC(canvas.dc, 5));
  DeleteObject(pen);
}

TEST(Clipping, ClipIsInDeviceUnitsWhileDrawingFollowsTheOrigin) {
  GdiTestCanvas canvas(20, 20);
  POINT old;
  SetViewportOrgEx(canvas.dc, 5, 5, &old);
  EXPECT_EQ(old.x, 0);
  SetPixel(canvas.dc, 0, 0, kRed);
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kRed);
  // IntersectClipRect takes logical coordinates.
  IntersectClipRect(canvas.dc, 0, 0, 2, 2);
  RECT box;
  GetClipBox(canvas.dc, &box);
  // The same clip reads 0 to 2 here, in logical units, but starts at 5 in the region from
  // GetClipRgn, which is in device units.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 2);
  HRGN clipped = CreateRectRgn(0, 0, 0, 0);
  GetClipRgn(canvas.dc, clipped);
  EXPECT_TRUE(PtInRegion(clipped, 5, 5));
  SetWindowOrgEx(canvas.dc, 5, 5, nullptr);
  POINT p{5, 5};
  LPtoDP(canvas.dc, &p, 1);
  // The window origin is subtracted and the viewport origin added: 5 - 5 + 5 = 5.
  EXPECT_EQ(p.x, 5);
  DeleteObject(clipped);
}

}  // namespace
