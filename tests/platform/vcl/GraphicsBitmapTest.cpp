/*
 * Checks that a bitmap keeps its pixels and settings through resizing, copying, files and streams,
 * and what it does with bad input. Paint lays down a known pattern through the bitmap's canvas,
 * and the tests read single pixels back afterwards to see whether it survived. A bitmap stays
 * empty until it has both a width and a height, and an empty one cannot be saved.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image/BmpFile.h"
#include "platform/vcl/Pictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Fills the left half red and the upper right quarter with a second colour; the lower right keeps
// its white. The values 1, 2, 3 differ from each other, so swapped channels would show. At 10 by
// 10 red covers columns 0 to 4, and an odd width of 13 splits at 6.
void Paint(TBitmap& bitmap) {
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, bitmap.Width() / 2, bitmap.Height()));
  c->Brush()->SetColor(MakeColor(1, 2, 3));
  c->FillRect(Rect(bitmap.Width() / 2, 0, bitmap.Width(), bitmap.Height() / 2));
}

}  // namespace

TEST(GraphicsBitmap, NewBitmapIsEmptyThenWhite) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Handle(), 0u);
  bitmap.SetHeight(7);  // the height first, as callers do: still empty
  EXPECT_TRUE(bitmap.Empty());
  bitmap.SetWidth(5);
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(bitmap.Height(), 7);
  EXPECT_NE(bitmap.Handle(), 0u);
  EXPECT_EQ(bitmap.Canvas()->Pixels(4, 6), clWhite);
}

TEST(GraphicsBitmap, ResizeKeepsTheTopLeftPart) {
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  Paint(bitmap);
  int changes = 0;
  bitmap.OnChange = [&](TObject*) { ++changes; };
  // Wider and lower at once, yet it counts as one change.
  bitmap.SetSize(20, 6);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(bitmap.Canvas()->Pixels(0, 5), clRed);
  EXPECT_EQ(bitmap.Canvas()->Pixels(7, 2), MakeColor(1, 2, 3));
  EXPECT_EQ(bitmap.Canvas()->Pixels(15, 2), clWhite);
  // The canvas keeps working on the new pixels.
  bitmap.Canvas()->Brush()->SetColor(clBlue);
  bitmap.Canvas()->FillRect(Rect(18, 0, 20, 6));
  EXPECT_EQ(bitmap.Canvas()->Pixels(19, 5), clBlue);
  EXPECT_GE(changes, 2);  // drawing marks the bitmap changed
  // A size that cannot be used empties the bitmap and raises no error.
  bitmap.SetSize(-5, 40000);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(GraphicsBitmap, SaveToFileAndLoadFromFileRoundTrip) {
  TempFolder dir;
  for (TPixelFormat format : {pf24bit, pf32bit, pfDevice}) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(13, 9);
    Paint(bitmap);
    const std::string path = dir / "chart.bmp";
    bitmap.SaveToFile(path);
    // pfDevice is written with 24 bits, like pf24bit.
    const int bits = format == pf32bit ? 32 : 24;
    // BMP rows are padded to a multiple of 4 bytes: 13 * 3 = 39 becomes 42, and clearing the low
    // two bits gives 40. At 32 bits a row is 52 and needs no padding. With the 54 bytes of headers
    // the files have 414 and 522 bytes.
    const uint32_t row = bits == 32 ? 13 * 4 : (13 * 3 + 3) & ~3u;
    EXPECT_EQ(std::filesystem::file_size(path), 54u + row * 9);
    const std::string bytes = dir.Read("chart.bmp");
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The BMP header keeps the bits per pixel at this offset.
    EXPECT_EQ(uint8_t(bytes[28]), bits);

    TBitmap back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Width(), 13);
    ASSERT_EQ(back.Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(back.Canvas()->Pixels(x, y), bitmap.Canvas()->Pixels(x, y));
  }
}

TEST(GraphicsBitmap, FileErrorsThrowAndLeaveTheBitmap) {
  TempFolder dir;
  TBitmap bitmap;
  bitmap.SetSize(3, 3);
  EXPECT_THROW(bitmap.LoadFromFile(dir / "missing.bmp"), EFOpenError);
  // The right first two letters, so the refusal has to come from what follows them.
  dir.Write("bad.bmp", "BM not really");
  EXPECT_THROW(bitmap.LoadFromFile(dir / "bad.bmp"), EInvalidGraphic);
  // Still the old size: a failed load does not touch the bitmap.
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_THROW(bitmap.SaveToFile(dir / "no/folder/x.bmp"), EFCreateError);
  TBitmap empty;
  EXPECT_THROW(empty.SaveToFile(dir / "e.bmp"), EInvalidGraphic);
  // EXPECT_THROW cannot look into the exception, so the load is repeated to check that the message
  // names the file.
  try {
    bitmap.LoadFromFile(dir / "missing.bmp");
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message.c_str()).find("missing.bmp"), std::string::npos);
  }
}

TEST(GraphicsBitmap, AssignCopiesPixelsAndSettings) {
  TBitmap a;
  a.SetPixelFormat(pf32bit);
  a.SetSize(6, 4);
  Paint(a);
  a.SetTransparent(true);
  TBitmap b;
  b.Assign(&a);
  EXPECT_EQ(b.Width(), 6);
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_TRUE(b.Transparent());
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
  // The copy is independent.
  a.Canvas()->Brush()->SetColor(clBlack);
  // Painting over the source would show up in the copy if the two shared their pixels.
  a.Canvas()->FillRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
}

TEST(GraphicsBitmap, StreamsRoundTrip) {
  TBitmap a;
  a.SetSize(5, 5);
  Paint(a);
  TMemoryStream stream;
  a.SaveToStream(stream);
  // Saving leaves the position at the end, and loading reads from the current position.
  stream.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(stream);
  EXPECT_EQ(b.Width(), 5);
  // 5 / 2 = 2, so the second colour covers columns 2 to 4 of the two top rows.
  EXPECT_EQ(b.Canvas()->Pixels(4, 0), MakeColor(1, 2, 3));
}

TEST(GraphicsBitmap, PublishedProperties) {
  TBitmap bitmap;
  SetOrdProp(&bitmap, "Width", 8);
  SetOrdProp(&bitmap, "Height", 4);
  // The enumeration value is given by its name, not its number.
  SetEnumProp(&bitmap, "PixelFormat", "pf32bit");
  EXPECT_EQ(bitmap.Width(), 8);
  EXPECT_EQ(bitmap.Height(), 4);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_TRUE(IsA<TGraphic>(&bitmap));
}
