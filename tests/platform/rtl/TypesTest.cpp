/*
 * Checks how colours are packed into integers and how rectangles treat their edges.
 */
#include "platform/rtl/Types.h"

#include <gtest/gtest.h>

TEST(Types, ColoursKeepRedInTheLowByte) {
  // Red is the low byte, then green, then blue: 1 + 2 * 0x100 + 3 * 0x10000.
  EXPECT_EQ(MakeColor(1, 2, 3), 0x030201);
  EXPECT_EQ(clRed, 0x0000FF);
  EXPECT_EQ(clBlue, 0xFF0000);
  EXPECT_EQ(ColorRed(clOlive), 0x80);
  EXPECT_EQ(ColorBlue(clOlive), 0);
  EXPECT_TRUE(IsSystemColor(clBtnFace));
  EXPECT_EQ(SystemColorIndex(clBtnFace), 15);
  EXPECT_LT(clWindow, 0);  // system colours are negative 32-bit values
  EXPECT_FALSE(IsSystemColor(clWhite));
  EXPECT_FALSE(IsSystemColor(clNone));
}

TEST(Types, RectanglesExcludeTheirRightAndBottomEdges) {
  const TRect r(10, 20, 30, 60);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_TRUE(r.Contains({10, 20}));
  // The right edge, 30, is already outside, which makes the width exactly 30 - 10 = 20.
  EXPECT_FALSE(r.Contains({30, 20}));
  EXPECT_FALSE(r.Contains({10, 60}));
  EXPECT_TRUE(TRect(5, 5, 5, 9).IsEmpty());
  EXPECT_EQ(TRect(Point(1, 2), Point(3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(TSize(3, 4).cy, 4);
}
