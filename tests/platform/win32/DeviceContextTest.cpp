/*
 * Checks device contexts and bitmaps of a GDI implementation by drawing small figures and reading
 * single pixels back, through the calls or straight from bitmap memory. Handles are selected into
 * a context, which returns the previous one, and must be put back or the context deleted before a
 * bitmap can go. Pens and fonts may be deleted while selected and live on until the last context
 * lets go, which the live object counts show. Other tests cover bit layouts, refused formats,
 * surface contexts and clipping.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

TEST(DeviceContexts, NewDCHasTheDefaultState) {
  HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), 0u);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetTextAlign(dc), TA_LEFT | TA_TOP);
  EXPECT_EQ(GetTextCharacterExtra(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // The handle is dead after the first delete: a second delete fails and a getter returns 0, which
  // is no valid background mode.
  EXPECT_EQ(GetBkMode(dc), 0);
}

TEST(DeviceContexts, SettersReturnThePreviousValueAndRejectBadOnes) {
  GdiTestCanvas canvas(2, 2);
  EXPECT_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(canvas.dc, 7), 0);
  // The refused value 7 returned 0 and left the earlier setting in place.
  EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
  // The raster operations run from 1 to 16, so 0 and 17 are the nearest values outside.
  EXPECT_EQ(SetROP2(canvas.dc, 0), 0);
  EXPECT_EQ(SetROP2(canvas.dc, 17), 0);
  EXPECT_EQ(SetTextColor(canvas.dc, kRed), kBlack);
  EXPECT_EQ(SetBkColor(canvas.dc, kBlue), kWhite);
  // 0 would be a valid colour, black, so failure needs a value of its own.
  EXPECT_EQ(SetBkColor(0, kBlue), CLR_INVALID);
}

TEST(DeviceContexts, SelectObjectReturnsThePreviousObject) {
  GdiTestCanvas canvas(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kRed);
  EXPECT_EQ(SelectObject(canvas.dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(canvas.dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), pen);
  EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_EQ(SelectObject(canvas.dc, 123456), 0u);
  EXPECT_EQ(SelectObject(0, pen), 0u);
  // The stock brush goes back in, as the stock pen did above, so neither tool is held when it is
  // deleted.
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(DeviceContexts, AToolDeletedWhileSelectedLivesUntilItIsLetGo) {
  GdiTestCanvas canvas(4, 2);
  GdiTestCanvas other(4, 2);
  // Counts are compared with this start, because stock and default objects may already be counted.
  const size_t pens = GdiLiveObjectCount(OBJ_PEN);
  const size_t fonts = GdiLiveObjectCount(OBJ_FONT);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(canvas.dc, pen);
  SelectObject(other.dc, pen);
  EXPECT_EQ(DeleteObject(pen), TRUE);
  // The handle is dead at once for every call...
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(DeleteObject(pen), FALSE);
  GdiTestCanvas third(2, 2);
  EXPECT_EQ(SelectObject(third.dc, pen), 0u);
  // ...while the contexts holding the pen still draw with it.
  MoveToEx(canvas.dc, 0, 0, nullptr);
  LineTo(canvas.dc, 2, 0);
  EXPECT_EQ(canvas.At(0, 0), kRed);
  // One pen is counted although two contexts hold it. It stays counted when the first lets go and
  // disappears only after the second selects another pen at the end.
  EXPECT_EQ(GdiLiveObjectCount(OBJ_PEN), pens + 1);
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GdiLiveObjectCount(OBJ_PEN), pens + 1) << "the other context still holds the pen";
  // Deleting the context lets go of what it holds.
  HDC extra = CreateCompatibleDC(0);
  LOGFONTA lf{};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectA(&lf);
  SelectObject(extra, font);
  DeleteObject(font);
  EXPECT_EQ(GdiLiveObjectCount(OBJ_FONT), fonts + 1);
  DeleteDC(extra);
  EXPECT_EQ(GdiLiveObjectCount(OBJ_FONT), fonts);
  SelectObject(other.dc, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GdiLiveObjectCount(OBJ_PEN), pens);
}

TEST(Bitmaps, ABitmapSitsInOneDCAtATimeAndCannotBeDeletedThere) {
  HBITMAP bitmap = CreateCompatibleBitmap(0, 8, 4);
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HGDIOBJ oldA = SelectObject(a, bitmap);
  EXPECT_NE(oldA, 0u);
  EXPECT_EQ(SelectObject(b, bitmap), 0u);
  // Unlike a pen, a selected bitmap refuses deletion outright and stays valid, so the caller has
  // to select it out first.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetDCSurface(a)->Width(), 8);
  EXPECT_EQ(SelectObject(a, oldA), bitmap);
  EXPECT_NE(SelectObject(b, bitmap), 0u);
  EXPECT_TRUE(DeleteDC(b));  // deleting the DC lets the bitmap go
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(a));
}

TEST(Bitmaps, GetObjectDescribesTheBitmap) {
  HBITMAP bitmap = CreateCompatibleBitmap(0, 7, 3);
  BITMAP bm{};
  EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 7);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Seven pixels of 4 bytes each make rows of 28 bytes.
  EXPECT_EQ(bm.bmWidthBytes, 28);
  // A plain bitmap gives no access to its memory. The DIB section tests check the opposite.
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
  DeleteObject(bitmap);
  EXPECT_EQ(CreateCompatibleBitmap(0, -1, 3), 0u);
  EXPECT_EQ(CreateCompatibleBitmap(0, 40000, 3), 0u);
  // Refused for its area: this is over a thousand million pixels, although each side is shorter
  // than the 40000 refused above.
  EXPECT_EQ(CreateCompatibleBitmap(0, 32000, 32000), 0u);
  HBITMAP tiny = CreateCompatibleBitmap(0, 0, 0);
  GetObject(tiny, sizeof bm, &bm);
  // An empty size is not an error but gives a bitmap one pixel wide.
  EXPECT_EQ(bm.bmWidth, 1);
  DeleteObject(tiny);
}

TEST(Bitmaps, DibSectionBitsAreThePixelsBottomUpOrTopDown) {
  // A positive height stores the bottom row first, a negative one the top row first.
  for (int sign : {1, -1}) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 4, sign * 3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(dib, 0u);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, dib);
    SetPixel(dc, 1, 0, kRed);  // top row
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    // The pixel is in the top row. Of three rows that is row 2 in memory when stored bottom-up, so
    // word 2 * 4 + 1 = 9, and row 0 or word 1 when stored top-down.
    int memoryRow = sign > 0 ? 2 : 0;
    // A pixel in memory has red in bits 16 to 23. The mask leaves the top byte out of the
    // comparison.
    EXPECT_EQ(p[memoryRow * 4 + 1] & 0xFFFFFF, 0xFF0000u) << sign;
    BITMAP bm{};
    GetObject(dib, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBits, bits);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
  BITMAPINFO bad{};
  bad.bmiHeader = BITMAPINFOHEADER{40, 4, 3, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // Starts as a non-null value, so the check below proves that the failed call cleared it.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &bits, 0, 0), 0u);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(CreateDIBSection(0, nullptr, DIB_RGB_COLORS, nullptr, 0, 0), 0u);
}

TEST(Bitmaps, ADibSectionStartsBlackOrInThePixelAsked) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, 5, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  struct Case {
    bool ofPixel;
    uint32_t pixel;
    uint32_t expected;
  };
  for (const Case c : {Case{false, 0, 0xFF000000u}, Case{true, 0xFFFFFFFFu, 0xFFFFFFFFu}, Case{true, 0xFF123456u, 0xFF123456u}}) {
    void* bits = nullptr;
    HBITMAP dib = c.ofPixel ? CreateDIBSectionOf(&info, &bits, c.pixel) : CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(dib, 0u);
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    // Five by three pixels of 32 bits leave no padding between rows, so the memory can be read as
    // 15 words in a row.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(p[i], c.expected) << i;
    DeleteObject(dib);
  }
  BITMAPINFO sixteen{};
  sixteen.bmiHeader = BITMAPINFOHEADER{40, 4, 3, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = reinterpret_cast<void*>(1);
  // The variant with a start pixel refuses 16 bits, a depth that CreateDIBSection itself accepts.
  EXPECT_EQ(CreateDIBSectionOf(&sixteen, &bits, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(bits, nullptr);
}

TEST(Bitmaps, CreateBitmapReadsMonochromeAndColourBits) {
  // The leftmost pixel is the highest bit and a set bit is white. 0xA0 is 1010 0000, so the first
  // row reads white, black, white; 0x40 is 0100 0000, so just the middle pixel of the second row
  // is white.
  const uint8_t mono[] = {0xA0, 0x00, 0x40, 0x00};  // rows padded to 2 bytes
  HBITMAP bitmap = CreateBitmap(3, 2, 1, 1, mono);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(dc, 1, 0), kBlack);
  EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
  // The old bitmap must go back first, since a bitmap still selected cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  const uint32_t colour[] = {0x00FF0000, 0x000000FF};
  bitmap = CreateBitmap(2, 1, 1, 32, colour);
  SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 1, 0), kBlue);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), 0u);
}

TEST(SurfaceDCs, DrawIntoTheGivenSurfaceAtItsOriginAndInsideItsPart) {
  Surface surface(30, 20);
  surface.Fill(ColorToPixel(kWhite));
  // Given in surface coordinates, not those of the context. Right and bottom are exclusive, so the
  // last pixel that may be drawn is 19,14.
  RECT visible{10, 5, 20, 15};
  HDC dc = CreateSurfaceDC(&surface, POINT{10, 5}, &visible);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  EXPECT_EQ(GetDCSurface(dc), &surface);
  HBRUSH red = CreateSolidBrush(kRed);
  // Far larger than the surface, so what stays white is due to the clipping and not to the
  // rectangle.
  RECT all{-50, -50, 100, 100};
  FillRect(dc, &all, red);
  EXPECT_EQ(PixelToColor(surface.Pixel(10, 5)), kRed);
  EXPECT_EQ(PixelToColor(surface.Pixel(19, 14)), kRed);
  EXPECT_EQ(PixelToColor(surface.Pixel(9, 5)), kWhite);
  EXPECT_EQ(PixelToColor(surface.Pixel(20, 14)), kWhite);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  RECT box;
  GetClipBox(dc, &box);
  // The box comes back relative to the origin: 10 - 10 = 0 on the left and 20 - 10 = 10 on the
  // right.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  // A bitmap cannot go into a window DC.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_EQ(SelectObject(dc, bitmap), 0u);
  // A context is released with DeleteDC. DeleteObject refuses it and leaves it working for the
  // next call.
  EXPECT_FALSE(DeleteObject(dc));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(CreateSurfaceDC(nullptr), 0u);
  DeleteObject(bitmap);
  DeleteObject(red);
}

TEST(SurfaceDCs, ResizedSurfaceKeepsItsPixelsAndClip) {
  Surface surface(4, 4);
  surface.SetPixel(1, 1, ColorToPixel(kRed));
  HDC dc = CreateSurfaceDC(&surface);
  // The context exists across the resize and must follow it: pixel 1,1 survives, the new column 7
  // is black, and row 3 is now outside, so reading it fails.
  surface.Resize(8, 2);
  EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
  EXPECT_EQ(GetPixel(dc, 7, 1), kBlack);
  EXPECT_EQ(GetPixel(dc, 1, 3), CLR_INVALID);
  DeleteDC(dc);
}

TEST(DeviceContexts, NoObjectsLeak) {
  size_t before = GdiLiveObjectCount();
  {
    GdiTestCanvas canvas(10, 10);
    HRGN rgn = CreateRectRgn(0, 0, 5, 5);
    SelectClipRgn(canvas.dc, rgn);
    // SelectClipRgn works with a copy of the region, so the caller still owns this one and has to
    // delete it.
    DeleteObject(rgn);
    Rectangle(canvas.dc, 0, 0, 5, 5);
  }
  // Counted after the inner block, when the canvas has been destroyed together with its own
  // objects.
  EXPECT_EQ(GdiLiveObjectCount(), before);
}

}  // namespace

namespace {

// Reads one 16-bit pixel straight from bitmap memory, low byte first. Row y counts from the top as
// in GDI, so y = 0 of four rows is found at offset 3 * stride.
uint16_t Pixel16(const void* bits, int stride, int height, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(bits) + size_t(height - 1 - y) * size_t(stride);  // bottom-up
  return uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
}

TEST(Bitmaps, SixteenBitDibSectionKeepsItsMemoryLevelWithDrawing) {
  const int width = 3, height = 4;  // odd width: rows end in two filler bytes
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, width, height, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  ASSERT_NE(dib, 0u);
  BITMAP bm{};
  GetObject(dib, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 16);
  // Three pixels take 6 bytes, and rows are padded to a multiple of four, which gives 8.
  EXPECT_EQ(bm.bmWidthBytes, 8);
  EXPECT_EQ(bm.bmBits, bits);

  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, dib);
  HBRUSH white = CreateSolidBrush(kWhite);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, white);
  SetPixel(dc, 2, 3, kRed);
  // Each colour has five bits and the top bit stays clear, so white is 0x7FFF and not 0xFFFF.
  EXPECT_EQ(Pixel16(bits, 8, height, 0, 0), 0x7FFF);
  EXPECT_EQ(Pixel16(bits, 8, height, 2, 3), 0x7C00);  // red is the highest five bits

  // Memory written by the program is what GDI reads next.
  auto* row0 = static_cast<uint8_t*>(bits) + size_t(height - 1) * 8;
  // 0x001F sets the lowest five bits, which hold blue. It is written to the last row in memory,
  // the top row on screen.
  row0[0] = 0x1F;
  row0[1] = 0x00;
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
  GdiTestCanvas out(width, height);
  BitBlt(out.dc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At(0, 0), kBlue);
  EXPECT_EQ(out.At(1, 0), kWhite);
  EXPECT_EQ(out.At(2, 3), kRed);

  // Scrolling within the section moves its memory too.
  ScrollDC(dc, 0, 1, nullptr, nullptr, 0, nullptr);
  // The blue pixel written at 0,0 has moved down by one row.
  EXPECT_EQ(Pixel16(bits, 8, height, 0, 1), 0x001F);
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteDC(dc);
  DeleteObject(dib);
}

}  // namespace

namespace {

TEST(DeviceContexts, DeviceCapsDescribeA32BitDisplay) {
  GdiTestCanvas canvas(2, 2);
  EXPECT_EQ(GetDeviceCaps(canvas.dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 96);
  EXPECT_GT(GetDeviceCaps(canvas.dc, HORZRES), 0);
  EXPECT_TRUE(GetDeviceCaps(canvas.dc, RASTERCAPS) & RC_STRETCHBLT);
  // Without a context the answer is 0, not the value of some default display.
  EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), 0);
}

}  // namespace
