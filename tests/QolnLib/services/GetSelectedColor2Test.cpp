#include <gtest/gtest.h>

#include "QolnLib/services/GetSelectedColor2.h"

namespace {

constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

TEST(GetSelectedColor2, ChannelsMoveTowardTheOtherEnd) {
  struct Case {
    unsigned color, dr, dg, db, expected;
  } cases[] = {
      {Rgb(200, 100, 0), 30, 30, 30, Rgb(170, 130, 30)},
      {Rgb(128, 127, 255), 1, 1, 1, Rgb(127, 128, 254)},
      // The list grid's frame and the charts' line pens.
      {Rgb(190, 223, 243), 16, 16, 16, Rgb(174, 207, 227)},
      {Rgb(0, 0, 255), 20, 20, 20, Rgb(20, 20, 235)},
      // A top byte in the colour does not reach the result.
      {0xFF000000u | Rgb(10, 20, 30), 0, 0, 0, Rgb(10, 20, 30)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSelectedColor2(c.color, c.dr, c.dg, c.db), c.expected) << std::hex << c.color;
}

// Wrapping would give back nearly the same colour (10 + 250 would read 4).
TEST(GetSelectedColor2, LargeDeltasStopAtTheEnds) {
  EXPECT_EQ(GetSelectedColor2(Rgb(10, 0, 0), 250, 0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(GetSelectedColor2(Rgb(200, 200, 200), 250, 4000000000u, 0), Rgb(0, 0, 200));
  EXPECT_EQ(GetSelectedColor2(Rgb(0, 0, 0), 4000000000u, 0, 0), Rgb(255, 0, 0));
}

}  // namespace
