// Column letters and A1-style addresses.
#include "platform/office/CellAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(CellAddress, ColumnLetters) {
  // Letters count in base 26 without a zero digit, so Z (26) is followed by AA (27). XFD is 24*676
  // + 6*26 + 4 = 16384, the last column; numbers outside 1 to 16384 give empty text.
  const std::pair<int, const char*> cases[] = {{1, "A"},     {26, "Z"},     {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                               {702, "ZZ"},  {703, "AAA"},  {16384, "XFD"},
                                               {0, ""},      {-3, ""},      {16385, ""}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(ColumnLetters(n), letters) << n;
}

TEST(CellAddress, RangeAddresses) {
  // A rectangle lists top row, left column, bottom row, right column. "C5:A1" is therefore put in
  // order as {1, 1, 5, 3}. Whole columns or rows need both ends: "B:D" is valid, "B" is not.
  struct Case {
    const char* text;
    bool valid;
    CellRect rect;
  } cases[] = {
      {"A1", true, {1, 1, 1, 1}},
      {"$b$7", true, {7, 2, 7, 2}},
      {"C5:A1", true, {1, 1, 5, 3}},
      {" A1 : B2 ", true, {1, 1, 2, 2}},
      {"B:D", true, {1, 2, kMaxSheetRows, 4}},
      {"$2:$4", true, {2, 1, 4, kMaxSheetColumns}},
      {"XFD1048576", true, {kMaxSheetRows, kMaxSheetColumns, kMaxSheetRows, kMaxSheetColumns}},
      {"XFE1", false, {}},
      {"A1048577", false, {}},
      {"A0", false, {}},
      {"B", false, {}},
      {"7", false, {}},
      {"A1:B", false, {}},
      {"A$", false, {}},
      {"$$1", false, {}},
      {"", false, {}},
      {"A1:B2:C3", false, {}},
      {"R1C1", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto rect = ParseRangeAddress(c.text);
    EXPECT_EQ(rect.has_value(), c.valid);
    // EXPECT_EQ does not stop the test, so an empty result must not be dereferenced here.
    if (rect && c.valid) {
      EXPECT_EQ(*rect, c.rect);
    }
  }
  EXPECT_EQ(RangeAddress({1, 1, 1, 1}), "A1");
  // Column 28 is 26 + 2, hence AB.
  EXPECT_EQ(RangeAddress({2, 3, 10, 28}), "C2:AB10");
}

}  // namespace
