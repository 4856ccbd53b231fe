/*
 * Checks how a pen or brush keeps three things in step: its own fields, its log structure and its
 * GDI handle. Assignment rebuilds the target's handle and deletes the old one. Reading a log
 * structure differs between the two types: a pen takes over only the field values, while a brush
 * also gets a new handle. Handles are judged by what GDI reports for them, by the count of live
 * objects and, at the end, by drawn pixels.
 */
#include "QolnLib/display/vBrush.h"
#include "QolnLib/display/vPen.h"

#include <gtest/gtest.h>

#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

// Asks GDI what the handle really holds, not the wrapper's copy. A dead handle fails the size
// check and yields a zeroed record.
template <class Record>
Record RecordOf(HGDIOBJ handle) {
  Record r{};
  EXPECT_EQ(GetObjectA(handle, sizeof r, &r), int(sizeof r));
  return r;
}

}  // namespace

TEST(vPen, DefaultPen) {
  vPen p;
  EXPECT_EQ(p.color, 0);
  EXPECT_EQ(p.mode, 4);
  EXPECT_EQ(p.style, 0);
  EXPECT_EQ(p.width, 1);
  EXPECT_EQ(p.logPen.lopnStyle, PS_SOLID);
  EXPECT_EQ(p.logPen.lopnWidth.x, 1);
  EXPECT_EQ(p.logPen.lopnWidth.y, 1);
  ASSERT_EQ(GetObjectType(p.handle), OBJ_PEN);
  EXPECT_EQ(RecordOf<LOGPEN>(p.handle).lopnWidth.x, 1);
}

TEST(vPen, AssignmentCopiesFieldsIntoANewHandle) {
  vPen src;
  src.color = clMaroon;
  src.mode = 3;
  src.style = PS_DOT;
  src.width = 3;
  vPen p;
  const HPEN before = p.handle;
  p = src;
  EXPECT_EQ(p.color, clMaroon);
  EXPECT_EQ(p.mode, 3);
  EXPECT_EQ(p.style, PS_DOT);
  EXPECT_EQ(p.width, 3);
  EXPECT_NE(p.handle, src.handle);
  EXPECT_EQ(GetObjectType(before), 0u);
  LOGPEN made = RecordOf<LOGPEN>(p.handle);
  EXPECT_EQ(made.lopnStyle, PS_DOT);
  EXPECT_EQ(made.lopnWidth.x, 3);
  EXPECT_EQ(made.lopnColor, COLORREF(clMaroon));
}

TEST(vPen, ReadingALogPenLeavesTheHandleAsItWas) {
  vPen p;
  LOGPEN lp{PS_DASH, {5, 9}, RGB(1, 2, 3)};
  VLOGPENToVPen(&lp, &p);
  EXPECT_EQ(p.style, PS_DASH);
  // The width comes from lopnWidth.x; the 9 in y is ignored.
  EXPECT_EQ(p.width, 5);
  EXPECT_EQ(p.color, TColor(RGB(1, 2, 3)));
  EXPECT_EQ(p.mode, 4);
  EXPECT_EQ(p.logPen.lopnStyle, PS_SOLID);
  // The handle still draws the old pen until the pen is rebuilt.
  EXPECT_EQ(RecordOf<LOGPEN>(p.handle).lopnStyle, PS_SOLID);
}

TEST(vPen, StyleIsSignExtendedAndAnUndrawableStyleLeavesNoHandle) {
  vPen src;
  src.style = -1;
  LOGPEN lp{};
  VPenToVLOGPEN(&src, &lp);
  EXPECT_EQ(lp.lopnStyle, 0xFFFFFFFFu);
  // Counted with src alive, so p must add nothing: its default pen is deleted by the assignment
  // and no new one can be made.
  const size_t live = GdiLiveObjectCount();
  vPen p;
  p = src;
  EXPECT_EQ(p.handle, 0u);
  EXPECT_EQ(p.DeleteHandle(), 0);
  EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST(vBrush, DefaultBrush) {
  vBrush b;
  EXPECT_EQ(b.color, 0);
  EXPECT_EQ(b.style, 0);
  EXPECT_EQ(b.logBrush.lbStyle, BS_SOLID);
  EXPECT_EQ(b.logBrush.lbHatch, 0u);
  ASSERT_EQ(GetObjectType(b.handle), OBJ_BRUSH);
}

TEST(vBrush, AssignmentAndReadingALogBrushBothRebuild) {
  vBrush src;
  src.color = clTeal;
  src.style = BS_HOLLOW;
  vBrush b;
  HBRUSH before = b.handle;
  b = src;
  EXPECT_EQ(b.color, clTeal);
  EXPECT_EQ(b.style, BS_HOLLOW);
  EXPECT_NE(b.handle, src.handle);
  EXPECT_EQ(GetObjectType(before), 0u);
  EXPECT_EQ(RecordOf<LOGBRUSH>(b.handle).lbStyle, BS_HOLLOW);

  // Unlike a pen, a brush read from a record draws with the new values at once.
  LOGBRUSH lb{BS_SOLID, RGB(7, 8, 9), HS_CROSS};
  before = b.handle;
  VLOGBRUSHToVBrush(&lb, &b);
  EXPECT_EQ(b.color, TColor(RGB(7, 8, 9)));
  EXPECT_EQ(b.style, BS_SOLID);
  // The HS_CROSS passed in is dropped, not carried over.
  EXPECT_EQ(b.logBrush.lbHatch, 0u);
  EXPECT_NE(b.handle, before);
  LOGBRUSH made = RecordOf<LOGBRUSH>(b.handle);
  EXPECT_EQ(made.lbColor, RGB(7, 8, 9));
  EXPECT_EQ(made.lbHatch, 0u);
}

TEST(vBrush, DeleteHandleAndNullConverters) {
  const size_t live = GdiLiveObjectCount();
  {
    vBrush b;
    EXPECT_EQ(b.DeleteHandle(), TRUE);
    EXPECT_EQ(b.DeleteHandle(), 0);
    VBrushToVLOGBRUSH(nullptr, &b.logBrush);
    VBrushToVLOGBRUSH(&b, nullptr);
    VLOGBRUSHToVBrush(nullptr, &b);
    VLOGBRUSHToVBrush(&b.logBrush, nullptr);
    vPen p;
    VPenToVLOGPEN(nullptr, &p.logPen);
    VPenToVLOGPEN(&p, nullptr);
    VLOGPENToVPen(nullptr, &p);
    VLOGPENToVPen(&p.logPen, nullptr);
    // Still 0, so a null record did not trigger the rebuild that a real one causes.
    EXPECT_EQ(b.handle, 0u);
  }
  // The pen still had its handle when the block ended, so its destructor must have freed it.
  EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST(vPenBrush, AReadPenDrawsOldUntilRebuiltAReadBrushDrawsNewAtOnce) {
  GdiTestCanvas canvas(10, 4);
  vPen pen;
  LOGPEN red{PS_SOLID, {1, 0}, kRed};
  VLOGPENToVPen(&red, &pen);
  SelectObject(canvas.dc, pen.handle);
  MoveToEx(canvas.dc, 0, 0, nullptr);
  LineTo(canvas.dc, 10, 0);
  EXPECT_EQ(canvas.At(5, 0), kBlack);
  // The handle is built from logPen, so the fields go there first; otherwise the new pen would be
  // black again.
  VPenToVLOGPEN(&pen, &pen.logPen);
  pen.CreateHandleFromLog();
  SelectObject(canvas.dc, pen.handle);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 10, 1);
  EXPECT_EQ(canvas.At(5, 1), kRed);

  vBrush brush;
  LOGBRUSH blue{BS_SOLID, kBlue, 0};
  VLOGBRUSHToVBrush(&blue, &brush);
  RECT r{0, 2, 10, 4};
  FillRect(canvas.dc, &r, brush.handle);
  EXPECT_EQ(canvas.At(5, 3), kBlue);
  // Deselects the pen before its destructor runs, since GDI does not delete a pen that is still
  // selected.
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
}
