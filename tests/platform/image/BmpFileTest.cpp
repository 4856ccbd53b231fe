/*
 * Checks the BMP writer and reader, in memory through EncodeBmp and DecodeBmp and on disk through
 * SaveBmpFile and LoadBmpFile. A round trip alone would miss a mistake that both sides share, so
 * one test reads the written header byte by byte and another decodes files built by MakeBmp. The
 * remaining tests cover damaged input, which must leave the target picture as it was, and requests
 * that the writer must refuse.
 */
#include "platform/image/BmpFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/image/ImageTestPictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// The file stores the lowest byte first. Each byte is widened before the shift, as a plain byte
// becomes a signed int and 0x80 or more shifted by 24 would run into the sign bit. The caller must
// make sure that four bytes exist at this offset.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

// Overwrites four bytes in place, lowest first: 0x7FFFFFFF is stored as FF FF FF 7F. The damage
// tests use it to change one field of a good file.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A hand-made file of any depth: file header, 40-byte info header, palette, rows.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& rows, uint32_t compression = 0) {
  // The headers take 14 + 40 = 54 bytes and each palette colour 4. Fields not set below stay zero.
  std::vector<uint8_t> b(54 + palette.size() * 4, 0);
  b[0] = 'B';
  b[1] = 'M';
  // The pixel offset is taken before the rows are added: with three colours it is 54 + 12 = 66.
  Put32(b, 10, uint32_t(b.size()));
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  // A negative height keeps its bits through the cast, -2 becoming 0xFFFFFFFE, and tells the
  // reader that the top row comes first.
  Put32(b, 22, uint32_t(height));
  b[26] = 1;
  b[28] = uint8_t(bits);
  Put32(b, 30, compression);
  Put32(b, 46, uint32_t(palette.size()));
  // A colour written as 0xRRGGBB lands lowest byte first, which is the blue, green, red, zero
  // order of the file.
  for (size_t i = 0; i < palette.size(); ++i) Put32(b, 54 + i * 4, palette[i]);
  b.insert(b.end(), rows.begin(), rows.end());
  // The file size can be filled in only now that the rows are in place.
  Put32(b, 2, uint32_t(b.size()));
  return b;
}

}  // namespace

TEST(BmpFile, TwentyFourBitHeaderAndPaddedBottomUpRows) {
  PixelBuffer p(3, 2);
  p.SetPixel(0, 0, PackArgb(1, 2, 3));      // top-left
  p.SetPixel(2, 1, PackArgb(200, 100, 50)); // bottom-right
  std::vector<uint8_t> b;
  ASSERT_TRUE(EncodeBmp(p.View(), 24, b));

  const uint32_t rowSize = 12;  // 3 * 3 bytes padded to 4
  ASSERT_EQ(b.size(), 54u + rowSize * 2);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(int32_t(Le32(b, 18)), 3);
  EXPECT_EQ(int32_t(Le32(b, 22)), 2);  // positive: bottom-up
  EXPECT_EQ(Le16(b, 26), 1);
  EXPECT_EQ(Le16(b, 28), 24);
  EXPECT_EQ(Le32(b, 30), 0u);
  EXPECT_EQ(Le32(b, 34), rowSize * 2);
  // The bottom row comes first, in B, G, R order.
  EXPECT_EQ(b[54 + 6], 50);
  EXPECT_EQ(b[54 + 7], 100);
  EXPECT_EQ(b[54 + 8], 200);
  // The top row is stored second, so pixel 0, 0 begins at 54 + 12 = 66.
  EXPECT_EQ(b[54 + rowSize + 0], 3);
  EXPECT_EQ(b[54 + rowSize + 1], 2);
  EXPECT_EQ(b[54 + rowSize + 2], 1);
}

TEST(BmpFile, RoundTripKeepsSizeAndPixels) {
  TempFolder dir;
  for (int bits : {24, 32}) {
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {64, 17}}) {
      const PixelBuffer p = FourColourPicture(w, h);
      const std::string path = dir / "a.bmp";
      std::string error;
      ASSERT_TRUE(SaveBmpFile(p.View(), path, bits, &error)) << error;
      // Rows of 24 bits are rounded up to a multiple of 4: a width of 5 gives 15 bytes, (15 + 3) &
      // ~3 = 16. Rows of 32 bits need no padding.
      const uint32_t row = bits == 24 ? (uint32_t(w) * 3 + 3) & ~3u : uint32_t(w) * 4;
      EXPECT_EQ(std::filesystem::file_size(path), 54u + row * uint32_t(h));
      PixelBuffer back;
      ASSERT_TRUE(LoadBmpFile(path, back, &error)) << error;
      ASSERT_EQ(back.Width(), w);
      ASSERT_EQ(back.Height(), h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(back.Pixel(x, y), p.Pixel(x, y)) << bits << " " << x << "," << y;
    }
  }
}

// Many 32-bit files leave the fourth byte at zero. Taken as alpha it would make the whole picture
// invisible, so the pixels come back opaque.
TEST(BmpFile, ThirtyTwoBitWithZeroAlphaReadsOpaque) {
  PixelBuffer p(2, 1, PackArgb(10, 20, 30, 0));
  std::vector<uint8_t> b;
  ASSERT_TRUE(EncodeBmp(p.View(), 32, b));
  PixelBuffer back;
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), back));
  EXPECT_EQ(back.Pixel(1, 0), PackArgb(10, 20, 30));
}

TEST(BmpFile, ReadsPalettedAndTopDownFiles) {
  // 8 bits, 3 x 2, top-down (negative height).
  const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00};
  // Each row is three palette indexes and one padding byte. Read from the top, row 0 is red,
  // green, black, and the last pixel of row 1 has index 1, red.
  std::vector<uint8_t> rows = {1, 2, 0, 0, /* row 2 */ 2, 2, 1, 0};
  std::vector<uint8_t> b = MakeBmp(3, -2, 8, pal, rows);
  PixelBuffer p;
  std::string error;
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), p, &error)) << error;
  EXPECT_EQ(p.Pixel(0, 0), PackArgb(255, 0, 0));
  EXPECT_EQ(p.Pixel(1, 0), PackArgb(0, 255, 0));
  EXPECT_EQ(p.Pixel(2, 1), PackArgb(255, 0, 0));

  // 1 bit, 10 x 1: bits 1010000011.
  b = MakeBmp(10, 1, 1, {0xFFFFFF, 0x0000FF}, {0xA0, 0xC0, 0, 0});
  // The highest bit is the leftmost pixel: 0xA0 gives 1, 0, 1 and five zeros, and 0xC0 gives
  // pixels 8 and 9. Bit 1 picks the second colour, blue.
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), p, &error)) << error;
  EXPECT_EQ(p.Pixel(0, 0), PackArgb(0, 0, 255));
  EXPECT_EQ(p.Pixel(1, 0), PackArgb(255, 255, 255));
  EXPECT_EQ(p.Pixel(8, 0), PackArgb(0, 0, 255));
  EXPECT_EQ(p.Pixel(9, 0), PackArgb(0, 0, 255));

  // 4 bits, 3 x 1, bottom-up.
  b = MakeBmp(3, 1, 4, {0, 0x808080, 0xFFFF00}, {0x21, 0x00, 0, 0});
  // The high half of a byte comes first, so 0x21 is index 2, yellow, then index 1, grey.
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), p, &error)) << error;
  EXPECT_EQ(p.Pixel(0, 0), PackArgb(255, 255, 0));
  EXPECT_EQ(p.Pixel(1, 0), PackArgb(128, 128, 128));
  EXPECT_EQ(p.Pixel(2, 0), PackArgb(0, 0, 0));

  // 16 bits, 5-5-5 without masks: pure red and pure blue.
  b = MakeBmp(2, 1, 16, {}, {0x00, 0x7C, 0x1F, 0x00});
  // The bytes 00 7C form 0x7C00, red at its full 31. It must be scaled to 255; a plain shift by 3
  // would give only 248.
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), p, &error)) << error;
  EXPECT_EQ(p.Pixel(0, 0), PackArgb(255, 0, 0));
  EXPECT_EQ(p.Pixel(1, 0), PackArgb(0, 0, 255));
}

TEST(BmpFile, DamagedFilesFailWithAMessage) {
  const PixelBuffer good = FourColourPicture(4, 4);
  std::vector<uint8_t> ok;
  ASSERT_TRUE(EncodeBmp(good.View(), 24, ok));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // Sixty bytes are enough for both headers, so it is the missing signature that fails.
  cases.push_back({"not BM", std::vector<uint8_t>(60, 'x')});
  auto cut = ok;
  cut.resize(ok.size() - 5);
  cases.push_back({"rows cut short", cut});
  auto huge = ok;
  // At 3 bytes a pixel this width overflows 32 bits, and a wrapped row size could look small
  // enough to pass.
  Put32(huge, 18, 0x7FFFFFFF);
  cases.push_back({"huge width", huge});
  auto zero = ok;
  Put32(zero, 22, 0);
  cases.push_back({"zero height", zero});
  auto depth = ok;
  depth[28] = 7;
  cases.push_back({"odd depth", depth});
  auto rle = ok;
  Put32(rle, 30, 1);
  cases.push_back({"RLE", rle});
  auto offset = ok;
  // Adding the size of the rows to this offset in 32 bits could wrap round to a position inside
  // the file.
  Put32(offset, 10, 0xFFFFFF00u);
  cases.push_back({"offset past end", offset});
  // A colour count of zero stands for the full 256 at this depth, which is 1024 bytes that the
  // file does not have.
  cases.push_back({"palette past end", MakeBmp(2, 2, 8, {}, {0, 0, 0, 0})});
  auto bigPalette = MakeBmp(2, 1, 8, {0}, {0, 0, 0, 0});
  // The file holds one colour but claims 100000, where 8 bits can address only 256.
  Put32(bigPalette, 46, 100000);
  cases.push_back({"palette count", bigPalette});

  for (const Case& c : cases) {
    // The target starts with a known pixel, which shows whether a failed decode has touched it.
    PixelBuffer p(1, 1, PackArgb(1, 2, 3));
    std::string error;
    // An empty vector may give a null data pointer, so the size has to be checked before a byte is
    // read.
    EXPECT_FALSE(DecodeBmp(c.bytes.data(), c.bytes.size(), p, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(p.Pixel(0, 0), PackArgb(1, 2, 3)) << c.what << ": the target is left alone";
  }
}

TEST(BmpFile, WriterRefusesWhatItCannotWrite) {
  std::string error;
  std::vector<uint8_t> b;
  EXPECT_FALSE(EncodeBmp(PixelView{}, 24, b, &error));
  PixelBuffer p(2, 2);
  // 16 bits can be read, as shown above, but not written.
  EXPECT_FALSE(EncodeBmp(p.View(), 16, b, &error));
  TempFolder dir;
  const std::string path = dir / "missing/folder/a.bmp";
  EXPECT_FALSE(SaveBmpFile(p.View(), path, 24, &error));
  // The message has to name the file that could not be written.
  EXPECT_NE(error.find("a.bmp"), std::string::npos);
  EXPECT_FALSE(LoadBmpFile(dir / "none.bmp", p, &error));
}

TEST(BmpFile, ViewWithWiderStride) {
  // A view into a larger surface: only width pixels of each row are written.
  PixelBuffer big = FourColourPicture(8, 4);
  // The view is 3 pixels wide but steps by the stride of the 8-pixel picture. A writer that
  // stepped by width would start its second row at pixel 3 of the first.
  PixelView v{big.Data(), 3, 4, big.Stride()};
  std::vector<uint8_t> b;
  ASSERT_TRUE(EncodeBmp(v, 32, b));
  PixelBuffer back;
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), back));
  ASSERT_EQ(back.Width(), 3);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(back.Pixel(x, y), big.Pixel(x, y));
}
