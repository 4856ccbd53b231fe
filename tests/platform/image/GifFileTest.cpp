#include "platform/image/GifFile.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include "platform/image/ImageFile.h"
#include "tests/platform/image/ImageTestPictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

struct GifInfo {
  int width = -1, height = -1, colors = -1, frameWidth = -1, frameHeight = -1;
};

// Read with giflib's own whole-file reader.
GifInfo ReadWithGiflib(const std::string& path) {
  GifInfo info;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) return info;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    info.width = gif->SWidth;
    info.height = gif->SHeight;
    const ColorMapObject* map = gif->SavedImages[0].ImageDesc.ColorMap ? gif->SavedImages[0].ImageDesc.ColorMap
                                                                       : gif->SColorMap;
    info.colors = map ? map->ColorCount : 0;
    info.frameWidth = gif->SavedImages[0].ImageDesc.Width;
    info.frameHeight = gif->SavedImages[0].ImageDesc.Height;
  }
  DGifCloseFile(gif, &code);
  return info;
}

}  // namespace

TEST(GifFile, FourColoursKeepAnExactPalette) {
  const PixelBuffer p = FourColourPicture(40, 30);
  const IndexedImage indexed = IndexColors(p.View());
  EXPECT_TRUE(indexed.exact);
  EXPECT_EQ(indexed.palette.size(), 4u);

  TempFolder dir;
  const std::string path = dir / "bars.gif";
  std::string error;
  ASSERT_TRUE(SaveGifFile(p.View(), path, &error)) << error;
  const GifInfo info = ReadWithGiflib(path);
  EXPECT_EQ(info.width, 40);
  EXPECT_EQ(info.height, 30);
  EXPECT_EQ(info.frameWidth, 40);
  EXPECT_EQ(info.frameHeight, 30);
  EXPECT_EQ(info.colors, 4);

  PixelBuffer back;
  ASSERT_TRUE(LoadGifFile(path, back, &error)) << error;
  ASSERT_EQ(back.Width(), 40);
  ASSERT_EQ(back.Height(), 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(back.Pixel(x, y), p.Pixel(x, y)) << x << "," << y;
}

TEST(GifFile, ExactlyTwoHundredFiftySixColoursStayExact) {
  PixelBuffer p(16, 16);
  for (int32_t i = 0; i < 256; ++i) p.SetPixel(i % 16, i / 16, PackArgb(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeGif(p.View(), bytes));
  PixelBuffer back;
  ASSERT_TRUE(DecodeGif(bytes.data(), bytes.size(), back));
  for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(back.Pixel(i % 16, i / 16), p.Pixel(i % 16, i / 16));
}

TEST(GifFile, GradientIsQuantisedCloselyAtTheAskedSize) {
  const PixelBuffer p = GradientPicture(301, 157);
  const IndexedImage indexed = IndexColors(p.View());
  EXPECT_FALSE(indexed.exact);
  EXPECT_LE(indexed.palette.size(), 256u);
  EXPECT_GT(indexed.palette.size(), 128u);

  TempFolder dir;
  const std::string path = dir / "gradient.gif";
  std::string error;
  ASSERT_TRUE(SaveGifFile(p.View(), path, &error)) << error;
  const GifInfo info = ReadWithGiflib(path);
  EXPECT_EQ(info.width, 301);
  EXPECT_EQ(info.height, 157);
  EXPECT_EQ(info.colors, 256);

  PixelBuffer back;
  ASSERT_TRUE(LoadGifFile(path, back, &error)) << error;
  ASSERT_EQ(back.Width(), 301);
  ASSERT_EQ(back.Height(), 157);
  int worst = 0;
  for (int32_t y = 0; y < 157; ++y)
    for (int32_t x = 0; x < 301; ++x) worst = std::max(worst, ChannelDistance(back.Pixel(x, y), p.Pixel(x, y)));
  EXPECT_LE(worst, 40);
}

TEST(GifFile, OneColourAndOnePixel) {
  PixelBuffer p(1, 1, PackArgb(9, 8, 7));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeGif(p.View(), bytes));
  EXPECT_EQ(DetectImageFormat(bytes.data(), bytes.size()), ImageFormat::Gif);
  PixelBuffer back;
  ASSERT_TRUE(DecodeGif(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Pixel(0, 0), PackArgb(9, 8, 7));
}

TEST(GifFile, BadInputFailsWithAMessage) {
  std::string error;
  PixelBuffer back;
  const std::vector<uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1};
  EXPECT_FALSE(DecodeGif(junk.data(), junk.size(), back, &error));
  EXPECT_FALSE(error.empty());

  const PixelBuffer p = GradientPicture(30, 30);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeGif(p.View(), bytes));
  for (size_t keep : {size_t(13), bytes.size() / 2, bytes.size() - 2}) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
    error.clear();
    EXPECT_FALSE(DecodeGif(cut.data(), cut.size(), back, &error)) << keep;
    EXPECT_FALSE(error.empty()) << keep;
  }

  std::vector<uint8_t> out;
  EXPECT_FALSE(EncodeGif(PixelView{}, out, &error));
  TempFolder dir;
  EXPECT_FALSE(SaveGifFile(p.View(), dir / "none/x.gif", &error));
}
