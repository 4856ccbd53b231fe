/*
 * Checks JPEG writing and reading, allowing for the loss the format brings. Sizes are compared
 * exactly, with libjpeg reading the header on its own, while colours are compared within a
 * tolerance and only well inside flat areas. The rest covers the quality setting and what failed
 * calls leave behind in the caller's picture and on disk.
 */
#include "platform/image/JpegFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <jpeglib.h>

#include "platform/image/ImageFile.h"
#include "tests/platform/image/ImageTestPictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// The size as libjpeg itself reads it from the file's header.
std::pair<int, int> JpegHeaderSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // No real picture has this size, so a missing file fails the caller's comparison.
  if (!f) return {-1, -1};
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  // The error handler has to be in place before jpeg_create_decompress, which already reports
  // through it. The standard one ends the process on a fatal error, so this helper suits only
  // files expected to be well formed.
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  // jpeg_read_header fills in the size, so no pixels need decoding; it is copied out before info
  // is destroyed.
  std::pair<int, int> size{int(info.image_width), int(info.image_height)};
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return size;
}

}  // namespace

TEST(JpegFile, SavedFileHasExactlyTheAskedSize) {
  TempFolder dir;
  for (auto [w, h] : {std::pair{1, 1}, {37, 23}, {300, 200}, {17, 400}}) {
    // GradientPicture divides by width - 1 and height - 1, so the buffer is at least 2 x 2 and the
    // view is cut down to the asked size. For 1 x 1 the view covers just the top-left pixel.
    const PixelBuffer p = GradientPicture(w < 2 ? 2 : w, h < 2 ? 2 : h);
    PixelView v = p.View();
    v.width = w;
    v.height = h;
    const std::string path = dir / "chart.jpg";
    std::string error;
    ASSERT_TRUE(SaveJpegFile(v, path, kDefaultJpegQuality, &error)) << error;
    EXPECT_EQ(JpegHeaderSize(path), (std::pair<int, int>{w, h}));
  }
}

TEST(JpegFile, ReadBackIsCloseToTheOriginal) {
  // The quarters meet at x = 32 and y = 24, so the four points sampled below lie one in each, well
  // away from the edges.
  const PixelBuffer p = FourColourPicture(64, 48);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeJpeg(p.View(), 95, bytes));
  EXPECT_EQ(DetectImageFormat(bytes.data(), bytes.size()), ImageFormat::Jpeg);
  PixelBuffer back;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), back, &error)) << error;
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  // Away from the edges between the flat areas the colours survive closely.
  for (auto [x, y] : {std::pair{5, 5}, {50, 5}, {5, 40}, {50, 40}})
    EXPECT_LE(ChannelDistance(back.Pixel(x, y), p.Pixel(x, y)), 8) << x << "," << y;
  // JPEG stores no alpha, so decoded pixels have to come out opaque.
  EXPECT_EQ(ArgbAlpha(back.Pixel(0, 0)), 0xFF);
}

TEST(JpegFile, QualityChangesTheFileSize) {
  const PixelBuffer p = GradientPicture(120, 90);
  std::vector<uint8_t> low, high, clamped;
  ASSERT_TRUE(EncodeJpeg(p.View(), 10, low));
  ASSERT_TRUE(EncodeJpeg(p.View(), 100, high));
  EXPECT_LT(low.size(), high.size());
  ASSERT_TRUE(EncodeJpeg(p.View(), 500, clamped));
  // A quality above the range acts as 100, down to the same bytes.
  EXPECT_EQ(clamped, high);
}

TEST(JpegFile, BadInputFailsWithAMessage) {
  std::string error;
  PixelBuffer back(1, 1, PackArgb(1, 2, 3));
  // A start marker, then an APP0 segment of length 0, which is impossible because the length
  // counts its own two bytes.
  std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 'x', 'y'};
  EXPECT_FALSE(DecodeJpeg(junk.data(), junk.size(), back, &error));
  EXPECT_FALSE(error.empty());
  // A failed decode must leave the caller's picture as it was.
  EXPECT_EQ(back.Pixel(0, 0), PackArgb(1, 2, 3));

  const PixelBuffer p = GradientPicture(40, 30);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeJpeg(p.View(), 75, bytes));
  bytes.resize(bytes.size() / 3);
  // A cut file decodes what it can (libjpeg pads) or fails; it never crashes.
  (void)DecodeJpeg(bytes.data(), bytes.size(), back, &error);

  std::vector<uint8_t> out;
  EXPECT_FALSE(EncodeJpeg(PixelView{}, 75, out, &error));
  TempFolder dir;
  EXPECT_FALSE(SaveJpegFile(p.View(), dir / "no/such/x.jpg", 75, &error));
  EXPECT_FALSE(std::filesystem::exists(dir / "no/such/x.jpg"));
}
