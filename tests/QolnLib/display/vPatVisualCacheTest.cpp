// The bitmap cache: recolouring rows on their way out (odd widths
// included), and moving rows with and without flagged ones.
#include <gtest/gtest.h>

#include <vector>

#include "QolnLib/display/vPatVisualCache.h"
#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

using Cache = vPatVisualCache::OneChannelCache;

uint16_t& Pixel16(Cache& c, int x, int pictureRow) {
  const int stride = (c.Width * 2 + 3) & ~3;
  return *reinterpret_cast<uint16_t*>(c.Pixels16 + (c.PictureHeight() - 1 - pictureRow) * stride + 2 * x);
}

TEST(OneChannelCache, CreatesBitmapsOfTheBandsAndOneRow) {
  GdiTestCanvas screen(10, 10);
  Cache c;
  ASSERT_TRUE(c.CreateBitmapCache(screen.dc, 5, 8, 2, 3));
  EXPECT_EQ(c.RowHeight(), 4);
  EXPECT_EQ(c.Header16.bmiHeader.biHeight, 24);
  EXPECT_EQ(c.Header16.bmiHeader.biBitCount, 16);
  EXPECT_EQ(c.Header32.bmiHeader.biHeight, 4);
  EXPECT_EQ(c.Header32.bmiHeader.biBitCount, 32);
  BITMAP b{};
  ASSERT_EQ(GetObjectA(c.Bitmap16, sizeof b, &b), int(sizeof b));
  EXPECT_EQ(b.bmWidth, 5);
  EXPECT_EQ(b.bmHeight, 24);

  // Made again, the old bitmaps are given up.
  const HBITMAP old16 = c.Bitmap16, old32 = c.Bitmap32;
  ASSERT_TRUE(c.CreateBitmapCache(screen.dc, 6, 8, 1, 1));
  EXPECT_EQ(GetObjectA(old16, sizeof b, &b), 0);
  EXPECT_EQ(GetObjectA(old32, sizeof b, &b), 0);

  // Rows per band below 1 are refused.
  Cache bad;
  EXPECT_FALSE(bad.CreateBitmapCache(screen.dc, 5, 8, 0, 1));
  EXPECT_FALSE(bad.CreateBitmapCache(screen.dc, 5, 8, -2, 1));
}

TEST(OneChannelCache, RecolouringReplacesExactlyTheWhitePixelsOfAnOddWidthRow) {
  constexpr int kW = 5, kRow = 4;
  GdiTestCanvas screen(20, 20);
  Cache c;
  ASSERT_TRUE(c.CreateBitmapCache(screen.dc, kW, 8, 2, 2));
  // Every pixel of the picture gets a value of its own, some white (0x7FFF).
  auto value = [](int x, int y) -> uint16_t { return (x + y) % 3 == 0 ? 0x7FFF : uint16_t((x << 10) | (y << 5) | (x + y)); };
  for (int y = 0; y < c.PictureHeight(); ++y)
    for (int x = 0; x < kW; ++x) Pixel16(c, x, y) = value(x, y);

  const COLORREF colour = RGB(0, 128, 255);
  c.DrawRect(2, 3, screen.dc, 0, 4, kW, kRow, colour);  // the second row: picture rows 4..7
  for (int y = 0; y < kRow; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint16_t v = value(x, 4 + y);
      const COLORREF want =
          v == 0x7FFF ? colour : RGB(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
      EXPECT_EQ(screen.At(2 + x, 3 + y), want) << x << "," << y;
    }
  EXPECT_EQ(screen.CountIn(kWhite, 2, 3, 2 + kW, 3 + kRow), 0);
  EXPECT_EQ(screen.Count(kWhite), 20 * 20 - kW * kRow);

  // White copies the cached pixels as they are.
  screen.Clear(kWhite);
  c.DrawRect(0, 0, screen.dc, 0, 4, kW, kRow, RGB(255, 255, 255));
  for (int y = 0; y < kRow; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(screen.At(x, y) == kWhite, value(x, 4 + y) == 0x7FFF) << x << "," << y;
}

TEST(OneChannelCache, ARecolouredRowMustLieInsideThePicture) {
  GdiTestCanvas screen(20, 20);
  Cache c;
  ASSERT_TRUE(c.CreateBitmapCache(screen.dc, 5, 8, 2, 2));  // 16 rows of pixels, rows of 4
  for (int sy : {-1, 13, 16, 1000}) {
    c.DrawRect(0, 0, screen.dc, 0, sy, 5, 4, RGB(1, 2, 3));
    EXPECT_EQ(screen.Count(kWhite), 20 * 20) << sy;
  }
  c.DrawRect(0, 0, screen.dc, 0, 12, 5, 4, RGB(1, 2, 3));  // the last row is inside
  EXPECT_LT(screen.Count(kWhite), 20 * 20);
  // A cache never made draws nothing.
  Cache none;
  none.DrawRect(0, 0, screen.dc, 0, 0, 5, 4, RGB(255, 255, 255));
}

// A cache whose rows of 4 pixels are painted with their own numbers.
class CacheRows : public ::testing::Test {
protected:
  static constexpr int kRowHeight = 4, kRows = 10, kWidth = 3;

  void Make(int bands) {
    cache = cacheList.AddChannel(new Cache);
    ASSERT_TRUE(cache->CreateBitmapCache(screen.dc, kWidth, kRows * kRowHeight, kRows, bands));
    for (int band = 0; band < bands; ++band)
      for (int r = 0; r < kRows; ++r) PaintRow(band * kRows * kRowHeight + r * kRowHeight, band * kRows + r);
  }
  void PaintRow(int top, int id) {
    HBRUSH brush = CreateSolidBrush(RGB(id * 8, 64, 128));
    const RECT r{0, top, kWidth, top + kRowHeight};
    FillRect(cache->DC16, &r, brush);
    DeleteObject(brush);
  }
  // The number each row of pixels shows, read from its middle.
  int IdAt(int top) { return GetRValue(GetPixel(cache->DC16, 1, top + 1)) >> 3; }
  // Row r of the flagged operations (from 1) at (r - 1) x the row height.
  std::vector<int> FlaggedRowIds() {
    std::vector<int> ids;
    for (int r = 1; r <= kRows; ++r) ids.push_back(IdAt((r - 1) * kRowHeight));
    return ids;
  }
  // Row r of AddLines/RemoveLines (from 0) at r x the row height, in a band.
  std::vector<int> BandIds(int band) {
    std::vector<int> ids;
    for (int r = 0; r < kRows; ++r) ids.push_back(IdAt(band * kRows * kRowHeight + r * kRowHeight));
    return ids;
  }

  GdiTestCanvas screen{4, 4};
  vPatVisualCache cacheList;
  Cache* cache = nullptr;
};

TEST_F(CacheRows, AddAndRemoveLinesMoveTheRowsOfBothBands) {
  Make(2);
  cacheList.AddLines(1, 2, -1);
  EXPECT_EQ(BandIds(0), (std::vector<int>{0, 1, 2, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(BandIds(1), (std::vector<int>{10, 11, 12, 11, 12, 13, 14, 15, 16, 17}));

  cacheList.RemoveLines(1, 2, 0);
  EXPECT_EQ(BandIds(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 6, 7}));
  EXPECT_EQ(BandIds(1), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 16, 17}));

  // A channel that does not exist moves nothing.
  cacheList.RemoveLines(1, 2, 5);
  EXPECT_EQ(BandIds(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 6, 7}));
}

struct FlaggedCase {
  const char* what;
  bool add;        // AddLines2, else RemoveLines2
  int first;
  int countOrLast;
  std::vector<int> flagged;  // rows whose flag is true
  std::vector<int> ids;      // rows 1..10 afterwards
  std::vector<int> points;   // rows reported for repainting
};

TEST_F(CacheRows, FlaggedRowsNeitherMoveNorReceiveRows) {
  const FlaggedCase cases[] = {
      {"remove 2..3", false, 2, 3, {}, {1, 4, 5, 6, 7, 8, 9, 8, 9, 10}, {8, 9}},
      {"remove 2..3, 5 kept", false, 2, 3, {5}, {1, 4, 6, 7, 5, 8, 9, 8, 9, 10}, {8, 9}},
      {"remove 2..3, 9 kept", false, 2, 3, {9}, {1, 4, 5, 6, 7, 8, 7, 8, 9, 10}, {7, 8}},
      {"add 2 at 2", true, 2, 2, {}, {1, 2, 3, 2, 3, 4, 5, 6, 7, 10}, {2, 3}},
      {"add 2 at 2, 6 kept", true, 2, 2, {6}, {1, 2, 3, 2, 3, 6, 4, 5, 7, 10}, {2, 3}},
      {"add 2 at 2, 3 kept", true, 2, 2, {3}, {1, 2, 3, 4, 2, 4, 5, 6, 7, 10}, {2, 4}},
  };
  for (const FlaggedCase& c : cases) {
    SCOPED_TRACE(c.what);
    cacheList.Channels.DeleteAll();
    Make(1);
    ObjArray<bool> flags;
    for (int r = 0; r <= kRows; ++r) flags.Add(false);
    for (int r : c.flagged) *flags.At(r) = true;
    vArray<POINT> points;
    if (c.add)
      cacheList.AddLines2(c.first, c.countOrLast, flags, 0, &points, 7);
    else
      cacheList.RemoveLines2(c.first, c.countOrLast, flags, 0, &points, 7);
    std::vector<int> ids = c.ids;
    for (int& id : ids) --id;  // row r shows the number r - 1
    EXPECT_EQ(FlaggedRowIds(), ids);
    std::vector<int> reported;
    for (int i = 0; i < points.count; ++i) {
      EXPECT_EQ(points.data[i].x, 7);
      reported.push_back(points.data[i].y);
    }
    EXPECT_EQ(reported, c.points);
  }
}

TEST_F(CacheRows, FlaggedOperationsOnEveryChannelMoveLikeThePlainOnes) {
  Make(1);
  ObjArray<bool> flags;
  vArray<POINT> points;
  cacheList.AddLines2(1, 2, flags, -1, &points, 0);
  EXPECT_EQ(BandIds(0), (std::vector<int>{0, 1, 2, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(points.count, 0);
  cacheList.RemoveLines2(1, 2, flags, -1, &points, 0);
  EXPECT_EQ(BandIds(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 6, 7}));
}

}  // namespace
