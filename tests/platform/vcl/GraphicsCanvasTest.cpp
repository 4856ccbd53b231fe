/*
 * Checks, pixel by pixel, what drawing calls leave on small white bitmaps. A Board joins a bitmap
 * with its canvas; tests set up the brush, pen or font, draw, and read the result back with
 * Pixels. Edges get special care: fills, lines and rectangles leave out their right and bottom
 * end, so pixels on both sides of a border are compared. The last tests leave the bitmap behind
 * and use a canvas with no context, then one placed over a context made elsewhere.
 */
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include "platform/vcl/Pictures.h"
#include "platform/win32/DeviceContext.h"

namespace {

// A bitmap canvas of known size on white.
struct Board {
  TBitmap bitmap;
  // Belongs to the bitmap, so it is valid for as long as the board lives.
  TCanvas* canvas;
  explicit Board(int w = 40, int h = 30) {
    bitmap.SetSize(w, h);
    canvas = bitmap.Canvas();
  }
};

}  // namespace

TEST(GraphicsCanvas, FillRectReachesTheBitmapWithoutItsRightAndBottomEdge) {
  Board b;
  EXPECT_EQ(b.canvas->Pixels(0, 0), clWhite);
  b.canvas->Brush()->SetColor(clRed);
  b.canvas->FillRect(Rect(5, 6, 15, 16));
  // The rectangle covers columns 5 to 14 and rows 6 to 15; the checks sit just inside and just
  // outside of that.
  EXPECT_EQ(b.canvas->Pixels(5, 6), clRed);
  EXPECT_EQ(b.canvas->Pixels(14, 15), clRed);
  EXPECT_EQ(b.canvas->Pixels(15, 15), clWhite);
  EXPECT_EQ(b.canvas->Pixels(14, 16), clWhite);
  EXPECT_EQ(b.canvas->Pixels(4, 6), clWhite);
  // The bitmap's own pixels hold it too.
  EXPECT_EQ(b.bitmap.ScanLine(6)[5], PackArgb(255, 0, 0));
  // Reading outside the bitmap gives -1 and no error.
  EXPECT_EQ(b.canvas->Pixels(100, 100), TColor(-1));
}

TEST(GraphicsCanvas, SystemColoursAndChangedToolsTakeEffect) {
  Board b;
  b.canvas->Brush()->SetColor(clBtnFace);
  b.canvas->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(b.canvas->Pixels(3, 3), ColorToRGB(clBtnFace));
  // Changing the brush after it was selected is seen by the next fill.
  b.canvas->Brush()->SetColor(clBlue);
  b.canvas->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(b.canvas->Pixels(3, 3), clBlue);
}

TEST(GraphicsCanvas, LinesAndPenPosition) {
  Board b;
  b.canvas->Pen()->SetColor(clGreen);
  b.canvas->MoveTo(2, 5);
  b.canvas->LineTo(12, 5);
  EXPECT_EQ(b.canvas->Pixels(2, 5), clGreen);
  EXPECT_EQ(b.canvas->Pixels(11, 5), clGreen);
  EXPECT_EQ(b.canvas->Pixels(12, 5), clWhite);  // the last point is left out
  // The pen still moves to the point it did not draw, so a following line joins without a gap.
  EXPECT_EQ(b.canvas->PenPos(), TPoint(12, 5));
  b.canvas->Polyline({TPoint(0, 20), TPoint(10, 20), TPoint(10, 25)});
  EXPECT_EQ(b.canvas->Pixels(5, 20), clGreen);
  EXPECT_EQ(b.canvas->Pixels(10, 22), clGreen);
}

TEST(GraphicsCanvas, XorPenDrawnTwiceRestores) {
  Board b;
  b.canvas->Brush()->SetColor(MakeColor(10, 20, 30));
  b.canvas->FillRect(Rect(0, 0, 40, 30));
  // XOR with white flips each channel: 10, 20, 30 becomes 245, 235, 225. Drawing the same line
  // again flips it back, which is how a rubber band is removed without saving what was under it.
  b.canvas->Pen()->SetMode(pmXor);
  b.canvas->Pen()->SetColor(clWhite);
  for (int pass = 0; pass < 2; ++pass) {
    b.canvas->MoveTo(0, 10);
    b.canvas->LineTo(30, 10);
    if (pass == 0) {
      EXPECT_EQ(b.canvas->Pixels(5, 10), MakeColor(245, 235, 225));
    }
  }
  EXPECT_EQ(b.canvas->Pixels(5, 10), MakeColor(10, 20, 30));
}

TEST(GraphicsCanvas, RectangleUsesPenAndBrush) {
  Board b;
  b.canvas->Pen()->SetColor(clBlack);
  b.canvas->Brush()->SetColor(clYellow);
  b.canvas->Rectangle(Rect(2, 2, 12, 12));
  EXPECT_EQ(b.canvas->Pixels(2, 2), clBlack);
  // The outline lies inside the rectangle, so its last pixel is 11 and 12 is untouched.
  EXPECT_EQ(b.canvas->Pixels(11, 11), clBlack);
  EXPECT_EQ(b.canvas->Pixels(6, 6), clYellow);
  EXPECT_EQ(b.canvas->Pixels(12, 12), clWhite);
  // A clear brush leaves the inside as it was, while the pen still draws the outline.
  b.canvas->Brush()->SetStyle(bsClear);
  b.canvas->Rectangle(Rect(20, 2, 30, 12));
  EXPECT_EQ(b.canvas->Pixels(25, 6), clWhite);
  EXPECT_EQ(b.canvas->Pixels(20, 6), clBlack);
}

TEST(GraphicsCanvas, TextIsDrawnAndMeasured) {
  Board b(200, 40);
  b.canvas->Font()->SetColor(clBlack);
  const TSize one = b.canvas->TextExtent("W");
  const TSize many = b.canvas->TextExtent("WWWW");
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(many.cx, one.cx);
  // The height comes from the font, not from the length of the text.
  EXPECT_EQ(one.cy, many.cy);
  b.canvas->Font()->SetSize(20);
  EXPECT_GT(b.canvas->TextHeight("W"), one.cy);

  // Keeps the text from filling its background, so that just the letters are drawn.
  b.canvas->Brush()->SetStyle(bsClear);
  b.canvas->TextOut(4, 4, "Hello");
  EXPECT_EQ(b.canvas->PenPos(), TPoint(4 + b.canvas->TextWidth("Hello"), 4));
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) dark += b.canvas->Pixels(x, y) == clBlack;
  // A low bound, since the exact count depends on the font; pixels of a mixed shade are not
  // counted.
  EXPECT_GT(dark, 10);
}

TEST(GraphicsCanvas, TextRectStaysInsideItsRectangleAndFillsIt) {
  Board b(100, 30);
  b.canvas->Brush()->SetColor(clAqua);
  // The text starts inside at 12, 7 and is too long for the space, so without clipping it would
  // run over column 31.
  b.canvas->TextRect(Rect(10, 5, 30, 25), 12, 7, "a long text that does not fit");
  EXPECT_EQ(b.canvas->Pixels(10, 5), clAqua);  // opaque brush fills the rectangle
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(b.canvas->Pixels(31, y), clWhite) << y;
    EXPECT_EQ(b.canvas->Pixels(9, y), clWhite) << y;
  }
}

TEST(GraphicsCanvas, CopyRectAndDrawBetweenBitmaps) {
  Board src(10, 10), dst(20, 20);
  src.canvas->Brush()->SetColor(clRed);
  src.canvas->FillRect(Rect(0, 0, 5, 10));
  dst.canvas->CopyRect(Rect(10, 10, 20, 20), src.canvas, Rect(0, 0, 10, 10));
  // The source is red in columns 0 to 4, which land on 10 to 14 here.
  EXPECT_EQ(dst.canvas->Pixels(10, 10), clRed);
  EXPECT_EQ(dst.canvas->Pixels(15, 10), clWhite);
  EXPECT_EQ(dst.canvas->Pixels(9, 9), clWhite);

  // Doubles the size, so the red half now fills columns 0 to 9. It also covers the copy made
  // above.
  dst.canvas->StretchDraw(Rect(0, 0, 20, 20), &src.bitmap);
  EXPECT_EQ(dst.canvas->Pixels(9, 19), clRed);
  EXPECT_EQ(dst.canvas->Pixels(10, 0), clWhite);

  // MERGECOPY ands the source with the brush.
  Board m(10, 10);
  m.canvas->Brush()->SetColor(MakeColor(0, 255, 255));
  // The copy mode applies to Draw, and the brush has to be set before drawing because it takes
  // part in the result.
  m.canvas->SetCopyMode(cmMergeCopy);
  m.canvas->Draw(0, 0, &src.bitmap);
  EXPECT_EQ(m.canvas->Pixels(1, 1), clBlack);            // red AND cyan
  EXPECT_EQ(m.canvas->Pixels(7, 1), MakeColor(0, 255, 255));  // white AND cyan
}

TEST(GraphicsCanvas, TransparentBitmapDrawSkipsItsColour) {
  TBitmap sprite;
  sprite.SetSize(4, 4);
  sprite.Canvas()->Brush()->SetColor(clLime);
  sprite.Canvas()->FillRect(Rect(0, 0, 4, 4));
  sprite.Canvas()->Brush()->SetColor(clBlue);
  // The transparent colour is taken from the bottom-left pixel, so this fill must not reach it.
  sprite.Canvas()->FillRect(Rect(1, 0, 3, 2));  // the bottom-left stays lime
  sprite.SetTransparent(true);
  EXPECT_EQ(sprite.TransparentColor(), clLime);

  Board b(10, 10);
  b.canvas->Draw(2, 2, &sprite);
  // Pixel 2, 2 falls on the sprite's lime corner and is skipped; 3, 2 gets its blue pixel 1, 0.
  EXPECT_EQ(b.canvas->Pixels(2, 2), clWhite);
  EXPECT_EQ(b.canvas->Pixels(3, 2), clBlue);
}

TEST(GraphicsCanvas, ChangeEventsAndNoHandle) {
  Board b;
  int changing = 0, changed = 0;
  b.canvas->OnChanging = [&](TObject*) { ++changing; };
  b.canvas->OnChange = [&](TObject*) { ++changed; };
  b.canvas->FillRect(Rect(0, 0, 3, 3));
  b.canvas->LineTo(5, 5);
  // Each of the two drawing calls raises one event before and one after.
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);

  // A bare canvas without a context draws nothing and does not crash.
  TCanvas bare;
  bare.FillRect(Rect(0, 0, 5, 5));
  bare.TextOut(0, 0, "x");
  EXPECT_EQ(bare.Pixels(0, 0), TColor(-1));
  // Without a context there is no font to measure with, and the size is zero.
  EXPECT_EQ(bare.TextExtent("x"), TSize(0, 0));
  EXPECT_FALSE(bare.HandleAllocated());
}

TEST(GraphicsCanvas, CanvasOverAForeignContext) {
  Surface surface(8, 8);
  surface.Fill(0xFFFFFFFFu);
  HDC dc = CreateSurfaceDC(&surface);
  {
    // The block ends the canvas before its context is deleted.
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush()->SetColor(clMaroon);
    canvas.FillRect(Rect(0, 0, 4, 4));
    canvas.SetFont(canvas.Font());  // assigning itself changes nothing harmful
  }
  EXPECT_EQ(surface.Pixel(1, 1), PackArgb(0x80, 0, 0));
  EXPECT_EQ(surface.Pixel(5, 5), 0xFFFFFFFFu);
  // The test created the context, so the test deletes it; the surface, declared first, outlives
  // both.
  DeleteDC(dc);
}
