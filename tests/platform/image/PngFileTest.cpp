/*
 * Checks PNG writing with cairo as an independent reader, then with the program's own decoder,
 * which must return the exact pixels since the format is lossless. The other tests cover the
 * choice between keeping and dropping alpha, and refused input.
 */
#include "platform/image/PngFile.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include "tests/platform/image/ImageTestPictures.h"
#include "tests/platform/rtl/TempFolder.h"

TEST(PngFile, CairoReadsTheAskedSizeAndPixels) {
  TempFolder dir;
  const PixelBuffer p = FourColourPicture(33, 21);
  const std::string path = dir / "shot.png";
  std::string error;
  ASSERT_TRUE(SavePngFile(p.View(), path, false, &error)) << error;

  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // cairo returns a surface even when reading fails, so the status is what tells; a null check
  // would not.
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 33);
  EXPECT_EQ(cairo_image_surface_get_height(s), 21);
  cairo_surface_destroy(s);

  PixelBuffer back;
  ASSERT_TRUE(LoadPngFile(path, back, &error)) << error;
  ASSERT_EQ(back.Width(), 33);
  for (int32_t y = 0; y < 21; ++y)
    for (int32_t x = 0; x < 33; ++x) ASSERT_EQ(back.Pixel(x, y), p.Pixel(x, y));
}

TEST(PngFile, AlphaIsDroppedUnlessKept) {
  PixelBuffer p(2, 1, 0);
  p.SetPixel(1, 0, PackArgb(0x40, 0x20, 0x10, 0x80));
  std::vector<uint8_t> bytes;
  PixelBuffer back;
  ASSERT_TRUE(EncodePng(p.View(), false, bytes));
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Pixel(0, 0), PackArgb(0, 0, 0));
  // Dropping alpha makes the pixel opaque and leaves its colour alone; nothing is blended with a
  // background.
  EXPECT_EQ(back.Pixel(1, 0), PackArgb(0x40, 0x20, 0x10));

  ASSERT_TRUE(EncodePng(p.View(), true, bytes));
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Pixel(0, 0), 0u);
  // The same pixels encoded with the flag set keep their transparency, including the fully
  // transparent 0.
  EXPECT_EQ(ArgbAlpha(back.Pixel(1, 0)), 0x80);
}

TEST(PngFile, BadInputFails) {
  std::string error;
  PixelBuffer back;
  const std::vector<uint8_t> junk(40, 7);
  EXPECT_FALSE(DecodePng(junk.data(), junk.size(), back, &error));
  EXPECT_FALSE(error.empty());

  const PixelBuffer p = FourColourPicture(10, 10);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodePng(p.View(), false, bytes));
  // The signature (8 bytes) and the header chunk (25) end at 33, so the cut falls inside the chunk
  // after them.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
  EXPECT_FALSE(DecodePng(cut.data(), cut.size(), back, &error));
  // A header naming an enormous picture is refused before anything is allocated.
  std::vector<uint8_t> huge = bytes;
  // Byte 16 is the highest byte of the width, after the signature, the chunk length and the chunk
  // type. The width goes from 10 to 0x7F00000A, over two thousand million.
  huge[16] = 0x7F;
  EXPECT_FALSE(DecodePng(huge.data(), huge.size(), back, &error));
}
