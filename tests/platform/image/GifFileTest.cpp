/*
 * Checks the GIF encoder, decoder and colour indexing against known pictures, against giflib as a
 * second reader and writer, and against damaged input. Pictures go through EncodeGif and DecodeGif
 * in memory, or through SaveGifFile and LoadGifFile in a temporary folder, and the pixels that
 * come back are compared with the originals. For the byte comparison giflib is fed the palette and
 * indices that IndexColors gives, so a mismatch there points at the file structure or the
 * compression rather than the choice of colours. The pictures from EncodeCases serve both that
 * comparison and the test of a reused GifScratch.
 */
#include "platform/image/GifFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <gif_lib.h>

#include "platform/image/ImageFile.h"
#include "tests/platform/image/ImageTestPictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// The -1 values stay when giflib cannot open or read the file, so a failed read shows up as a
// failed size comparison in the test that called.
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
    // A frame's own colour table takes precedence over the one for the whole screen; with neither,
    // the count is reported as 0.
    const ColorMapObject* map = gif->SavedImages[0].ImageDesc.ColorMap ? gif->SavedImages[0].ImageDesc.ColorMap
                                                                       : gif->SColorMap;
    info.colors = map ? map->ColorCount : 0;
    info.frameWidth = gif->SavedImages[0].ImageDesc.Width;
    info.frameHeight = gif->SavedImages[0].ImageDesc.Height;
  }
  // Closing frees the saved images and colour maps, so the numbers have to be copied into info
  // before this.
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
  // Colour tables in a GIF hold a power of two entries; four colours fill a table of four exactly,
  // so no padding shows in the count.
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
  // Red alone makes all 256 colours distinct. For example i = 37 lands at (5, 2) with red 37,
  // green 218 and blue 259 cut to 3.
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
  // More than 128 colours need the 256-entry table, which is why the count read back from the file
  // below is exactly 256 even if the palette is a little smaller.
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
  // The largest difference in one channel over the whole picture, so a single badly matched pixel
  // is enough to fail the limit of 40.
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
  // The six-byte signature is right, but only one byte of the seven-byte screen descriptor
  // follows.
  const std::vector<uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1};
  EXPECT_FALSE(DecodeGif(junk.data(), junk.size(), back, &error));
  EXPECT_FALSE(error.empty());

  const PixelBuffer p = GradientPicture(30, 30);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeGif(p.View(), bytes));
  // The cuts fall right after the signature and screen descriptor (6 + 7 = 13 bytes), in the
  // middle, and just before the last two bytes, which are the empty block ending the image data
  // and the file's trailer.
  for (size_t keep : {size_t(13), bytes.size() / 2, bytes.size() - 2}) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
    // Cleared for each cut, so that a message left by the one before cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(DecodeGif(cut.data(), cut.size(), back, &error)) << keep;
    EXPECT_FALSE(error.empty()) << keep;
  }

  std::vector<uint8_t> out;
  EXPECT_FALSE(EncodeGif(PixelView{}, out, &error));
  TempFolder dir;
  // The folder "none" was not made, so the picture is good and only opening the file can fail.
  EXPECT_FALSE(SaveGifFile(p.View(), dir / "none/x.gif", &error));
}

namespace {

// Write callback for EGifOpen: UserData is the vector handed over there, and it must outlive the
// GifFileType. giflib takes a returned count other than length as a write error.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// The picture written through giflib's encoder, with the palette and indices
// EncodeGif takes.
std::vector<uint8_t> EncodeWithGiflib(const PixelView& view) {
  const IndexedImage indexed = IndexColors(view);
  // Finds the smallest table that holds the palette, with at least one bit. Five colours give bits
  // = 3 and eight entries, the last three staying black; GifMakeMapObject accepts only a power of
  // two.
  int bits = 1;
  while ((size_t(1) << bits) < indexed.palette.size()) ++bits;
  std::vector<GifColorType> entries(size_t(1) << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < indexed.palette.size(); ++i) {
    const uint32_t rgb = indexed.palette[i];
    // The palette holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop
    // whatever lies above each byte.
    entries[i] = GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
  }
  ColorMapObject* map = GifMakeMapObject(int(entries.size()), entries.data());
  std::vector<uint8_t> bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendBytes, &code);
  // The map goes in as the screen's colour table and the image gets none of its own. The && chain
  // stops at the first failure, so a null gif is never used.
  bool ok = gif && EGifPutScreenDesc(gif, view.width, view.height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, view.width, view.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(size_t(view.width));
  for (int32_t y = 0; ok && y < view.height; ++y) {
    // EGifPutLine takes a writable row, so each row is copied out of the const indices first.
    std::copy_n(indexed.indices.data() + size_t(y) * size_t(view.width), line.size(), line.data());
    ok = EGifPutLine(gif, line.data(), view.width) == GIF_OK;
  }
  // Closing writes the trailer into bytes, so it has to come before the return. giflib keeps its
  // own copy of the map, hence the separate free below.
  if (gif) EGifCloseFile(gif, &code);
  GifFreeMapObject(map);
  // An empty vector stands for failure, and the caller checks for it before comparing.
  return ok ? bytes : std::vector<uint8_t>();
}

// Noise of `colours` colours; runs of `run` equal pixels make the strings long.
PixelBuffer NoisePicture(int32_t width, int32_t height, uint32_t colours, int run, uint32_t seed) {
  PixelBuffer p(width, height);
  // The same seed gives the same picture on each run, so a failing case can be repeated.
  uint32_t state = seed, colour = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Counting pixels across the whole picture lets a run go on into the next row: with width 5
      // and run 3, pixels 3, 4 and 5 share a colour although 5 starts row 1. Pixel 0 always draws
      // a colour. Neither run nor colours may be 0.
      if ((y * width + x) % run == 0) {
        // The multiplication wraps at 32 bits on purpose. The low eight bits are shifted away
        // because they repeat after a short period in a generator of this kind.
        state = state * 1664525u + 1013904223u;
        colour = (state >> 8) % colours;
      }
      // Green carries the number itself, so up to 256 numbers stay distinct colours. Number 10
      // gives red 370 cut to 114, green 10 and blue 110.
      p.SetPixel(x, y, PackArgb(uint8_t(colour * 37), uint8_t(colour), uint8_t(colour * 11)));
    }
  return p;
}

}  // namespace

namespace {

struct EncodeCase {
  const char* name;
  PixelBuffer picture;
};

// Every size of code and of colour table, tables filled and cleared many
// times, strings running across rows, data ending on a block's edge or not,
// and a median-cut palette.
std::vector<EncodeCase> EncodeCases() {
  using Case = EncodeCase;
  std::vector<Case> cases;
  cases.push_back({"one pixel", NoisePicture(1, 1, 1, 1, 1)});
  cases.push_back({"one colour, wide", NoisePicture(5000, 3, 1, 1, 1)});
  cases.push_back({"two colours", NoisePicture(333, 211, 2, 1, 7)});
  cases.push_back({"three colours", NoisePicture(97, 61, 3, 2, 8)});
  cases.push_back({"five colours in runs", NoisePicture(640, 360, 5, 9, 9)});
  cases.push_back({"seventeen colours", NoisePicture(120, 100, 17, 3, 10)});
  cases.push_back({"nine colours", NoisePicture(300, 200, 9, 1, 13)});
  // 32 colours just fit a five-bit table and 33 need six bits, so this case and the next stand on
  // either side of a step in table size.
  cases.push_back({"32 colours", NoisePicture(400, 300, 32, 1, 14)});
  cases.push_back({"33 colours", NoisePicture(400, 300, 33, 2, 15)});
  cases.push_back({"256 colours", NoisePicture(400, 300, 256, 1, 11)});
  cases.push_back({"129 colours in long runs", NoisePicture(760, 320, 129, 40, 12)});
  cases.push_back({"four colours", FourColourPicture(40, 30)});
  cases.push_back({"median cut", GradientPicture(301, 157)});
  // The width is also the seed, so these nine small pictures differ in content as well as in
  // length.
  for (int32_t width = 1; width <= 9; ++width) cases.push_back({"narrow", NoisePicture(width, 37, 4, 1, uint32_t(width))});
  return cases;
}

}  // namespace

// The same bytes as giflib's encoder writes.
TEST(GifFile, WritesTheBytesGiflibWrites) {
  for (const EncodeCase& c : EncodeCases()) {
    std::vector<uint8_t> ours;
    ASSERT_TRUE(EncodeGif(c.picture.View(), ours)) << c.name;
    const std::vector<uint8_t> theirs = EncodeWithGiflib(c.picture.View());
    // Tells a failure of giflib apart from a difference in the bytes.
    ASSERT_FALSE(theirs.empty()) << c.name;
    ASSERT_EQ(ours, theirs) << c.name << " " << c.picture.Width() << "x" << c.picture.Height();
  }
}

// Room kept from picture to picture, whatever came before (larger or
// smaller, fewer colours or more, a picture that failed), gives each picture
// the bytes it gets on its own, and the strings' table is left clear.
TEST(GifFile, KeptRoomEncodesEachPictureAsAlone) {
  std::vector<EncodeCase> cases = EncodeCases();
  const size_t n = cases.size();
  cases.reserve(2 * n);
  // Appends the list in reverse, so each pair of neighbours is met in both orders, such as large
  // then small and small then large. The test i-- > 0 lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = n; i-- > 0;) cases.push_back({cases[i].name, cases[i].picture});
  // Declared outside the loop because the carry-over from one picture to the next is what is being
  // tested.
  GifScratch scratch;
  for (const EncodeCase& c : cases) {
    std::vector<uint8_t> alone, kept;
    ASSERT_TRUE(EncodeGif(c.picture.View(), alone)) << c.name;
    ASSERT_TRUE(EncodeGif(c.picture.View(), kept, nullptr, &scratch)) << c.name;
    ASSERT_EQ(kept, alone) << c.name << " " << c.picture.Width() << "x" << c.picture.Height();
    EXPECT_TRUE(std::all_of(scratch.strings.begin(), scratch.strings.end(), [](uint16_t code) { return code == 0; }))
        << c.name;
    std::string error;
    // A refused picture follows each good one on the same scratch, so the next good one also shows
    // that a failure leaves nothing behind.
    EXPECT_FALSE(EncodeGif(PixelView{}, kept, &error, &scratch));
  }
}

// At most 256 colours: the palette is the sorted distinct colours and each
// index the place of its pixel's colour, whatever the alpha, for long runs,
// runs of one pixel and a mix (runs kept, or numbers written pixel by pixel).
TEST(GifFile, ExactIndexesAreThePlacesOfTheSortedColours) {
  struct Case {
    int32_t width, height;
    uint32_t colours;
    int run;
  };
  const Case cases[] = {{640, 360, 5, 57}, {640, 360, 200, 1}, {300, 200, 256, 3}, {7, 5, 3, 1}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    PixelBuffer p = NoisePicture(c.width, c.height, c.colours, c.run, uint32_t(c.colours));
    // Clearing the top alpha bit in every third column gives pixels of equal colour different
    // 32-bit values, even inside a run.
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; x += 3) p.SetPixel(x, y, p.Pixel(x, y) & 0x7FFFFFFFu);  // alpha differs
    std::vector<uint32_t> sorted;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) sorted.push_back(p.Pixel(x, y) & 0xFFFFFF);
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first. The result is
    // an expected palette worked out without IndexColors.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const IndexedImage indexed = IndexColors(p.View());
    ASSERT_TRUE(indexed.exact);
    ASSERT_EQ(indexed.palette, sorted);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(indexed.palette[indexed.indices[size_t(y) * size_t(c.width) + size_t(x)]], p.Pixel(x, y) & 0xFFFFFF)
            << c.width << "x" << c.height << " at " << x << "," << y;
  }
}
