// The cursors the program carries: found by name, decoded, and loaded by
// LoadCursorA with the hot spot their files give.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Cursor.h"
#include "platform/win32/CursorResources.h"

TEST(CursorResources, TheCrossIsAThickWhitePlusWithABlackOutline) {
  // Lower case here and upper case in the other tests: the lookup ignores case.
  const auto bytes = FindCursorResource("excelcross");
  ASSERT_FALSE(bytes.empty());
  CursorImage image;
  ASSERT_TRUE(DecodeCursorFile(bytes, image));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  EXPECT_EQ(image.hotSpot.x, 7);
  EXPECT_EQ(image.hotSpot.y, 7);
  struct Case {
    int x, y;
    CursorPixel shown;
  };
  // The samples walk outward from the hot spot at 7,7. White still shows at x 1 and y 13, black
  // follows at x 0 and y 14, and 5,5 is outline in the corner between two arms.
  const Case cases[] = {
      {7, 7, CursorPixel::White},  {1, 7, CursorPixel::White},        {7, 13, CursorPixel::White},
      {0, 7, CursorPixel::Black},  {7, 14, CursorPixel::Black},       {5, 5, CursorPixel::Black},
      {2, 2, CursorPixel::Transparent}, {20, 20, CursorPixel::Transparent}, {31, 0, CursorPixel::Transparent},
  };
  for (const Case& c : cases) EXPECT_EQ(image.At(c.x, c.y), c.shown) << c.x << "," << c.y;
}

TEST(CursorResources, LoadingAProgramCursorRegistersItOnce) {
  const HCURSOR cross = LoadCursorA(0, "EXCELCROSS");
  ASSERT_NE(cross, HCURSOR(0));
  EXPECT_EQ(LoadCursorA(0, "ExcelCross"), cross);
  // The name keeps the spelling of the first load, although a later load used another one.
  EXPECT_EQ(CursorName(cross), "EXCELCROSS");
  POINT hot{};
  ASSERT_TRUE(GetCursorHotSpot(cross, &hot));
  EXPECT_EQ(hot.x, 7);
  EXPECT_EQ(hot.y, 7);
  EXPECT_EQ(LoadCursorA(0, "NOSUCHCURSOR"), HCURSOR(0));
  EXPECT_TRUE(FindCursorResource("NOSUCHCURSOR").empty());
}

TEST(CursorResources, BrokenFilesAreRefused) {
  const auto good = FindCursorResource("EXCELCROSS");
  ASSERT_FALSE(good.empty());
  std::vector<uint8_t> bytes(good.begin(), good.end());
  CursorImage image;
  struct Case {
    const char* name;
    size_t keep;       // bytes kept from the start
    size_t at;         // a byte changed (past the end: none)
    uint8_t value;
  };
  // A cursor file has a 6-byte header and a 16-byte entry, so the bitmap header starts at 22 and
  // its bit depth at 22 + 14. Byte 2 is the file type, byte 18 the low byte of the image offset.
  const Case cases[] = {
      {"empty", 0, 999, 0},          {"an icon, not a cursor", bytes.size(), 2, 1},
      {"cut short", bytes.size() - 1, 999, 0}, {"not one bit deep", bytes.size(), 22 + 14, 4},
      {"offset beyond the file", bytes.size(), 18, 0xFF},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the good bytes, so it carries one kind of damage.
    std::vector<uint8_t> broken(bytes.begin(), bytes.begin() + long(c.keep));
    // 999 stands for no change just as long as the kept part is no longer than 999 bytes.
    if (c.at < broken.size()) broken[c.at] = c.value;
    EXPECT_FALSE(DecodeCursorFile(broken, image)) << c.name;
  }
}
