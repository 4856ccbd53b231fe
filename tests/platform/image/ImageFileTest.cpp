/*
 * Checks what the picture formats have in common: telling them apart by their first bytes,
 * decoding through one entry point, and loading and saving files. It also covers the icon format
 * and the limits of PixelBuffer, on which the decoders build. Small pictures are encoded in memory
 * and handed to DetectImageFormat and DecodeImage, while TwoByTwoIcon builds an icon byte by byte,
 * so that reading one does not depend on EncodeIco.
 */
#include "platform/image/ImageFile.h"

#include <gtest/gtest.h>

#include "platform/image/BmpFile.h"
#include "platform/image/GifFile.h"
#include "platform/image/IcoFile.h"
#include "platform/image/JpegFile.h"
#include "platform/image/PngFile.h"
#include "tests/platform/image/ImageTestPictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Stores the low byte first, as BMP and ICO files do. It overwrites in place, so b must already
// reach past at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// An icon of one 2 x 2 24-bit image whose AND mask hides the top-left pixel.
std::vector<uint8_t> TwoByTwoIcon() {
  // A 40-byte bitmap header: its own size, width, height, planes and bits per pixel are set below,
  // and the zeros left elsewhere mean uncompressed data.
  std::vector<uint8_t> dib(40, 0);
  Put32(dib, 0, 40);
  Put32(dib, 4, 2);
  Put32(dib, 8, 4);  // colour rows plus mask rows
  Put16(dib, 12, 1);
  Put16(dib, 14, 24);
  // Colour rows bottom-up, each padded to 8 bytes: bottom row red, green; top row blue, white.
  const uint8_t rows[] = {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0};
  // Pixels are stored blue, green, red, so 0, 0, 255 is red. Two pixels take 6 bytes and rows are
  // padded to a multiple of 4, giving 8.
  dib.insert(dib.end(), rows, rows + sizeof rows);
  // Mask rows bottom-up, 4 bytes each: the top row's first pixel is transparent.
  const uint8_t mask[] = {0, 0, 0, 0, 0x80, 0, 0, 0};
  // The highest bit of a mask byte is the leftmost pixel, so 0x80 hides x = 0 in the second stored
  // row, which is the top one.
  dib.insert(dib.end(), mask, mask + sizeof mask);

  // A 6-byte directory header (type 1 for icon, one image) and a single 16-byte entry.
  std::vector<uint8_t> ico(6 + 16, 0);
  Put16(ico, 2, 1);
  Put16(ico, 4, 1);
  // The entry gives the visible size, 2 x 2, unlike the doubled height inside the bitmap header.
  ico[6] = 2;
  ico[7] = 2;
  Put16(ico, 6 + 4, 1);
  Put16(ico, 6 + 6, 24);
  Put32(ico, 6 + 8, uint32_t(dib.size()));
  // The image data starts right after the directory, at 6 + 16 = 22; its length, stored just
  // before, is 40 + 16 + 8 = 64.
  Put32(ico, 6 + 12, 22);
  ico.insert(ico.end(), dib.begin(), dib.end());
  return ico;
}

}  // namespace

TEST(ImageFile, DetectsFormatsBySignature) {
  const PixelBuffer p = FourColourPicture(4, 4);
  std::vector<uint8_t> bmp, jpg, gif, png;
  ASSERT_TRUE(EncodeBmp(p.View(), 24, bmp));
  ASSERT_TRUE(EncodeJpeg(p.View(), 80, jpg));
  ASSERT_TRUE(EncodeGif(p.View(), gif));
  ASSERT_TRUE(EncodePng(p.View(), false, png));
  const std::vector<uint8_t> ico = TwoByTwoIcon();
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  struct Case {
    const std::vector<uint8_t>* bytes;
    ImageFormat format;
  } cases[] = {{&bmp, ImageFormat::Bmp}, {&jpg, ImageFormat::Jpeg}, {&gif, ImageFormat::Gif},
               {&png, ImageFormat::Png}, {&ico, ImageFormat::Ico},  {&text, ImageFormat::Unknown}};
  for (const Case& c : cases) {
    EXPECT_EQ(DetectImageFormat(c.bytes->data(), c.bytes->size()), c.format);
    PixelBuffer back;
    std::string error;
    // Decoding must succeed for exactly those inputs whose format was recognised.
    EXPECT_EQ(DecodeImage(c.bytes->data(), c.bytes->size(), back, &error), c.format != ImageFormat::Unknown) << error;
    // The icon is 2 x 2, so it is left out of the 4 x 4 check.
    if (c.format != ImageFormat::Unknown && c.format != ImageFormat::Ico) {
      EXPECT_EQ(back.Width(), 4);
      EXPECT_EQ(back.Height(), 4);
    }
  }
  EXPECT_EQ(DetectImageFormat(nullptr, 0), ImageFormat::Unknown);
}

TEST(ImageFile, IconMaskMakesPixelsTransparent) {
  const std::vector<uint8_t> ico = TwoByTwoIcon();
  PixelBuffer p;
  std::string error;
  ASSERT_TRUE(DecodeIco(ico.data(), ico.size(), p, &error)) << error;
  ASSERT_EQ(p.Width(), 2);
  ASSERT_EQ(p.Height(), 2);
  // The colour data says blue here; the mask turns the pixel into 0, colour included.
  EXPECT_EQ(p.Pixel(0, 0), 0u);
  EXPECT_EQ(p.Pixel(1, 0), PackArgb(255, 255, 255));
  EXPECT_EQ(p.Pixel(0, 1), PackArgb(255, 0, 0));
  EXPECT_EQ(p.Pixel(1, 1), PackArgb(0, 255, 0));

  // 30 bytes hold the 22-byte directory and only 8 bytes of the bitmap header.
  std::vector<uint8_t> cut(ico.begin(), ico.begin() + 30);
  EXPECT_FALSE(DecodeIco(cut.data(), cut.size(), p, &error));
}

TEST(ImageFile, LoadImageFileByContentNotName) {
  TempFolder dir;
  const PixelBuffer p = FourColourPicture(6, 5);
  std::string error;
  // A GIF under a ".bmp" name still loads.
  ASSERT_TRUE(SaveGifFile(p.View(), dir / "odd.bmp", &error)) << error;
  PixelBuffer back;
  ASSERT_TRUE(LoadImageFile(dir / "odd.bmp", back, &error)) << error;
  // The last pixel of the last row, so a picture decoded only in part would not match.
  EXPECT_EQ(back.Pixel(5, 4), p.Pixel(5, 4));

  dir.Write("text.png", "not a picture");
  EXPECT_FALSE(LoadImageFile(dir / "text.png", back, &error));
  EXPECT_NE(error.find("text.png"), std::string::npos);
  EXPECT_FALSE(LoadImageFile(dir / "missing.png", back, &error));
}

TEST(ImageFile, SaveReplacesAnExistingFile) {
  TempFolder dir;
  dir.Write("a.bmp", std::string(10000, 'x'));
  const PixelBuffer p = FourColourPicture(2, 2);
  ASSERT_TRUE(SaveBmpFile(p.View(), dir / "a.bmp"));
  // 14 + 40 bytes of headers and two rows of 6 bytes padded to 8 make 70; bytes left over from the
  // longer old file would show in the size.
  EXPECT_EQ(dir.Read("a.bmp").size(), 54u + 8 * 2);
}

TEST(PixelBuffer, SizesAndBounds) {
  PixelBuffer p;
  EXPECT_TRUE(p.Empty());
  EXPECT_TRUE(p.Resize(3, 2, PackArgb(1, 2, 3)));
  EXPECT_EQ(p.Stride(), 12);
  EXPECT_EQ(p.Pixel(2, 1), PackArgb(1, 2, 3));
  // Reading outside the picture gives 0 instead of failing, just as writing outside is ignored.
  EXPECT_EQ(p.Pixel(3, 0), 0u);
  p.SetPixel(-1, 0, 5);  // ignored
  EXPECT_FALSE(p.Resize(-1, 5));
  // A refused size leaves the buffer empty; the earlier 3 x 2 picture is not kept.
  EXPECT_TRUE(p.Empty());
  EXPECT_FALSE(p.Resize(kMaxImageSide + 1, 1));
  // Zero by zero is an accepted size, yet its view does not count as valid, and so the encoders
  // can refuse it.
  EXPECT_TRUE(p.Resize(0, 0));
  EXPECT_FALSE(p.View().Valid());
}

TEST(ImageFile, IconWriterKeepsAlphaAndSize) {
  PixelBuffer p(20, 10, 0);
  p.SetPixel(3, 4, PackArgb(200, 100, 50));
  p.SetPixel(5, 6, PackArgb(0x40, 0x20, 0x10, 0x80));
  std::vector<uint8_t> ico;
  ASSERT_TRUE(EncodeIco(p.View(), ico));
  EXPECT_EQ(DetectImageFormat(ico.data(), ico.size()), ImageFormat::Ico);
  PixelBuffer back;
  std::string error;
  ASSERT_TRUE(DecodeIco(ico.data(), ico.size(), back, &error)) << error;
  ASSERT_EQ(back.Width(), 20);
  ASSERT_EQ(back.Height(), 10);
  EXPECT_EQ(back.Pixel(0, 0), 0u);
  EXPECT_EQ(back.Pixel(3, 4), PackArgb(200, 100, 50));
  // The half-transparent pixel returns with its colour unchanged, so colour is not scaled by alpha
  // on the way.
  EXPECT_EQ(back.Pixel(5, 6), PackArgb(0x40, 0x20, 0x10, 0x80));

  // 256 is the longest side an icon's directory entry can express, so 257 is the first to be
  // refused.
  PixelBuffer big(257, 1);
  EXPECT_FALSE(EncodeIco(big.View(), ico, &error));
}
