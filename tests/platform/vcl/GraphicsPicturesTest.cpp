/*
 * Paints small pictures in memory, saves them in several image formats and checks what comes back,
 * then does the same kind of pixel check on an image list. Saved files are read either by plain
 * libjpeg and giflib calls, which judge a file independently of the class that wrote it, or by
 * TPicture, which has to find the right graphic class itself. Drawing tests compare single pixels
 * of a target bitmap, and the expected values follow from the rectangles painted earlier in the
 * same test.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>

#include "platform/image/GifFile.h"
#include "platform/image/PngFile.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// A chart-like picture: white, a red bar and a blue bar.
void PaintChart(TBitmap& bitmap, int w, int h) {
  // The background is not painted: white is what SetSize leaves. FillRect leaves out the right and
  // bottom edges, so at 300 by 200 the red bar covers x 2 to 99 and y 100 to 199, and the blue one
  // x 150 to 297 and y 50 to 199. The tests pick their sample points from these ranges.
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(w, h);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(2, h / 2, w / 3, h));
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(w / 2, h / 4, w - 2, h));
}

// Reads only the header, without decoding pixels. A file that cannot be opened gives {-1, -1},
// which no expected size equals, so the caller's comparison fails.
std::pair<int, int> JpegSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {-1, -1};
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_decompress, which already reports its
  // own errors through it.
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  // TRUE demands an image: a file with nothing but tables counts as an error.
  jpeg_read_header(&info, TRUE);
  std::pair<int, int> size{int(info.image_width), int(info.image_height)};
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return size;
}

// Takes the size of the logical screen, which giflib has read by the time the open call returns,
// so no frame is decoded. Failure to open gives {-1, -1}, as in JpegSize.
std::pair<int, int> GifSize(const std::string& path) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) return {-1, -1};
  std::pair<int, int> size{gif->SWidth, gif->SHeight};
  DGifCloseFile(gif, &code);
  return size;
}

}  // namespace

TEST(GraphicsPictures, ChartSavesAsJpegAndGifAtTheAskedSize) {
  TempFolder dir;
  TBitmap chart;
  PaintChart(chart, 300, 200);

  TJPEGImage jpeg;
  jpeg.Assign(&chart);
  EXPECT_EQ(jpeg.CompressionQuality(), 90);
  jpeg.SaveToFile(dir / "c.jpg");
  EXPECT_EQ(JpegSize(dir / "c.jpg"), (std::pair<int, int>{300, 200}));

  TGIFImage gif;
  gif.SetColorReduction(rmNone);
  gif.Assign(&chart);
  gif.SaveToFile(dir / "c.gif");
  EXPECT_EQ(GifSize(dir / "c.gif"), (std::pair<int, int>{300, 200}));
  // Three colours: the GIF holds them exactly.
  PixelBuffer back;
  ASSERT_TRUE(LoadGifFile(dir / "c.gif", back));
  // One point for each area: white corner, red bar, blue bar, and the last corner, which is white
  // because the blue bar stops at x 297.
  for (auto [x, y] : {std::pair{0, 0}, {5, 150}, {200, 100}, {299, 199}})
    EXPECT_EQ(back.Pixel(x, y), chart.ScanLine(y)[x]) << x << "," << y;
}

// Each format is written by its own class, then read through TPicture, which is given nothing but
// the path and must choose the graphic class.
TEST(GraphicsPictures, PictureLoadsEveryKindByContent) {
  TempFolder dir;
  TBitmap chart;
  PaintChart(chart, 30, 20);
  chart.SaveToFile(dir / "a.bmp");
  TJPEGImage jpeg;
  jpeg.Assign(&chart);
  jpeg.SaveToFile(dir / "a.jpg");
  TGIFImage gif;
  gif.Assign(&chart);
  gif.SaveToFile(dir / "a.gif");
  TPngImage png;
  png.Assign(&chart);
  png.SaveToFile(dir / "a.png");
  TIcon icon;
  icon.Assign(&chart);
  icon.SaveToFile(dir / "a.ico");

  // The class is compared for identity with ClassType, so a graphic of a derived class would not
  // pass.
  struct Case {
    const char* name;
    TClass kind;
  } cases[] = {{"a.bmp", TBitmap::StaticClass()},
               {"a.jpg", TJPEGImage::StaticClass()},
               {"a.gif", TGIFImage::StaticClass()},
               {"a.png", TPngImage::StaticClass()},
               {"a.ico", TIcon::StaticClass()}};
  for (const Case& c : cases) {
    TPicture picture;
    int changes = 0;
    // Set before the load so that the load itself is counted. The test asks for at least one call
    // and leaves the exact number open.
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile(dir / c.name);
    ASSERT_NE(picture.Graphic(), nullptr) << c.name;
    EXPECT_EQ(picture.Graphic()->ClassType(), c.kind) << c.name;
    EXPECT_EQ(picture.Width(), 30) << c.name;
    EXPECT_EQ(picture.Height(), 20) << c.name;
    EXPECT_GE(changes, 1) << c.name;

    // Drawn onto a bitmap, every kind shows the red bar.
    TBitmap target;
    target.SetSize(30, 20);
    target.Canvas()->Draw(0, 0, picture.Graphic());
    // At 30 by 20 the red bar covers x 2 to 9 and y 10 to 19, so (4, 17) is well inside it. The
    // limits of 200 and 60 leave room for JPEG, which does not keep colours exactly.
    const TColor red = target.Canvas()->Pixels(4, 17);
    EXPECT_GE(ColorRed(red), 200) << c.name;
    EXPECT_LE(ColorBlue(red), 60) << c.name;
  }
}

// Three loads fail in different ways, and the width of 4 checked after them shows that none
// replaced the bitmap already held.
TEST(GraphicsPictures, PictureErrorsKeepThePicture) {
  TempFolder dir;
  TPicture picture;
  picture.Bitmap()->SetSize(4, 4);
  // A missing file is an open error, distinct from the EInvalidGraphic given for a file whose
  // contents are no use.
  EXPECT_THROW(picture.LoadFromFile(dir / "none.png"), EFOpenError);
  dir.Write("text.bmp", "hello");
  EXPECT_THROW(picture.LoadFromFile(dir / "text.bmp"), EInvalidGraphic);
  // A valid GIF signature followed by one byte, so the data ends in the middle of the two-byte
  // screen width.
  dir.Write("cut.gif", "GIF89a\x05");
  EXPECT_THROW(picture.LoadFromFile(dir / "cut.gif"), EInvalidGraphic);
  EXPECT_EQ(picture.Width(), 4);
  // A picture without a graphic has nothing to write, and saving it throws.
  TPicture empty;
  EXPECT_THROW(empty.SaveToFile(dir / "x.bmp"), EInvalidGraphic);
}

TEST(GraphicsPictures, PictureBitmapAssignAndCopies) {
  TPicture picture;
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Width(), 0);
  // Asking for the bitmap creates one, since Graphic was null just before. It is sized before
  // OnChange is set, so only the later FillRect is counted.
  TBitmap* bitmap = picture.Bitmap();
  bitmap->SetSize(8, 6);
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  bitmap->Canvas()->FillRect(Rect(0, 0, 2, 2));  // the graphic's change reaches the picture
  EXPECT_GE(changes, 1);

  TPicture other;
  other.Assign(&picture);
  // Assign gives the other picture a graphic object of its own with the same size and kind.
  ASSERT_NE(other.Graphic(), picture.Graphic());
  EXPECT_EQ(other.Width(), 8);
  EXPECT_TRUE(IsA<TBitmap>(other.Graphic()));

  TIcon icon;
  other.SetGraphic(&icon);
  EXPECT_TRUE(IsA<TIcon>(other.Graphic()));
  other.Bitmap();  // another kind: replaced by an empty bitmap
  EXPECT_TRUE(IsA<TBitmap>(other.Graphic()));
  EXPECT_TRUE(other.Graphic()->Empty());
  other.Assign(nullptr);
  EXPECT_EQ(other.Graphic(), nullptr);
}

TEST(GraphicsPictures, IconAlphaBlendsOverTheCanvas) {
  // Pixel 0 stays fully transparent. Pixel 1 holds premultiplied colour: over white, blue becomes
  // 128 + 255 * 127 / 255 = 255, while red gets only the background's share, 127.
  PixelBuffer pixels(2, 1, 0);
  pixels.SetPixel(1, 0, PackArgb(0, 0, 0x80, 0x80));  // half-transparent blue
  TIcon icon;
  icon.SetPixels(pixels);
  EXPECT_TRUE(icon.HasAlpha());
  TBitmap target;
  target.SetSize(2, 1);
  target.Canvas()->Draw(0, 0, &icon);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clWhite);
  const TColor mixed = target.Canvas()->Pixels(1, 0);
  EXPECT_NEAR(ColorRed(mixed), 127, 2);
  EXPECT_NEAR(ColorBlue(mixed), 255, 2);
}

// Images are 4 by 4, so a strip 12 wide gives three. Both Add calls return the index of their
// first new image, which is why the second returns 3.
TEST(GraphicsImageList, AddSplitsStripsAndDrawsWithMasks) {
  TImageList list(nullptr);
  EXPECT_EQ(list.Width(), 16);
  list.SetSize(4, 4);
  TBitmap strip;
  strip.SetSize(12, 4);  // three images
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(0, 0, 4, 4));
  strip.Canvas()->Brush()->SetColor(clGreen);
  strip.Canvas()->FillRect(Rect(4, 0, 8, 4));
  // Black in the mask keeps a pixel and white makes it transparent.
  TBitmap mask;
  mask.SetSize(12, 4);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(Rect(0, 0, 12, 4));
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(Rect(0, 0, 1, 1));  // top-left of image 0 transparent
  EXPECT_EQ(list.Add(&strip, &mask), 0);
  EXPECT_EQ(list.Count(), 3);
  // Here the mask comes from the colour: white pixels become transparent. The third part of the
  // strip was left white, so image 5 is wholly transparent.
  EXPECT_EQ(list.AddMasked(&strip, clWhite), 3);
  EXPECT_EQ(list.Count(), 6);

  TBitmap target;
  target.SetSize(20, 4);
  target.Canvas()->Brush()->SetColor(clBlack);
  target.Canvas()->FillRect(Rect(0, 0, 20, 4));
  // Each image gets its own 4 pixel slot on the black target. Index 99 does not exist, and drawing
  // it must not throw.
  list.Draw(target.Canvas(), 0, 0, 0);
  list.Draw(target.Canvas(), 4, 0, 1);
  list.Draw(target.Canvas(), 8, 0, 5);  // white masked away
  list.Draw(target.Canvas(), 12, 0, 99);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(target.Canvas()->Pixels(5, 1), clGreen);
  EXPECT_EQ(target.Canvas()->Pixels(9, 1), clBlack);

  // Disabled images are drawn grey.
  list.Draw(target.Canvas(), 16, 0, 0, false);
  // This is pixel (1, 1) of image 0, which is red when drawn enabled; equal channels mean grey.
  const TColor grey = target.Canvas()->Pixels(17, 1);
  EXPECT_EQ(ColorRed(grey), ColorGreen(grey));
  EXPECT_EQ(ColorGreen(grey), ColorBlue(grey));

  TBitmap out;
  EXPECT_TRUE(list.GetBitmap(1, &out));
  EXPECT_EQ(out.Width(), 4);
  EXPECT_EQ(out.Canvas()->Pixels(2, 2), clGreen);
  EXPECT_FALSE(list.GetBitmap(-1, &out));

  // The 32 by 32 icon is fitted to the list's own size, so image 6 is 4 wide.
  TIcon icon;
  icon.SetPixels(PixelBuffer(32, 32, PackArgb(0, 0, 255)));
  EXPECT_EQ(list.AddIcon(&icon), 6);
  EXPECT_EQ(list.Image(6).Width(), 4);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 6);
  // A new width empties the list, because the stored images have the old size.
  list.SetWidth(8);
  EXPECT_EQ(list.Count(), 0);
  TBitmap empty;
  EXPECT_EQ(list.Add(&empty, nullptr), -1);
}
