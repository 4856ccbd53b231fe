// Writes a picture of the frame styles, progress bars and preset fonts for a
// person to look at (build/test/screenshots/display_sampler.png), and checks
// that each part of it lands in its place.
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

TEST(DisplaySampler, WritesThePicture) {
  constexpr int kWidth = 420, kHeight = 330;
  DriverOnBitmap d(kWidth, kHeight);
  VCLDisplayDriver& drv = d.driver;
  drv.ApplyBrush(8);
  drv.FillRect(0, 0, kWidth, kHeight);
  drv.SetTextFlags(TRANSPARENT);

  // The fifteen frame styles, filled with the light grey brush, five to a row.
  for (int style = 0; style < 15; ++style) {
    drv.OriginX = 10 + (style % 5) * 80;
    drv.OriginY = 10 + (style / 5) * 40;
    drv.ApplyBrush(13);
    drv.DrawRect(vRect<int>(0, 0, 60, 26), vFrameStyle(style), true);
    const std::string label = std::to_string(style);
    drv.ApplyFont(0);
    drv.TextOutA(64, 8, label.c_str());
  }

  // Progress bars at 0, 25, 50, 75 and 100 percent.
  drv.OriginX = 10;
  drv.OriginY = 135;
  for (int i = 0; i <= 4; ++i) {
    drv.DrawProgressBar100(0, i * 16, 200, 12, false, i * 25);
    const std::string label = std::to_string(i * 25) + " %";
    drv.ApplyFont(0);
    drv.TextOutA(208, i * 16, label.c_str());
  }

  // A line in each preset font; the white ones on a dark band.
  drv.OriginX = 10;
  drv.OriginY = 220;
  for (int n = 0; n < 8; ++n) {
    const int y = n * 13;
    if (n == 3 || n == 6) {
      drv.ApplyBrush(7);
      drv.FillRect(0, y, 260, y + 13);
    }
    drv.ApplyFont(n);
    const std::string text = "Font " + std::to_string(n) + ": Orvanta draws through its driver";
    drv.TextOutA(2, y, text.c_str());
  }
  // And the tests' fixed-metrics face.
  vFont fixed;
  fixed.faceName = kTestFixedFace;
  fixed = vFont(fixed);
  drv.ApplyFont(fixed);
  drv.TextOutA(280, 0, "Fixed face");
  drv.OriginX = drv.OriginY = 0;

  EXPECT_TRUE(SaveScreenshot(d.canvas.dc, "display_sampler.png"));

  // Each part lands where its origin puts it (pixels away from any text).
  constexpr COLORREF kBackground = RGB(212, 208, 200), kFill = RGB(224, 224, 224), kBand = RGB(64, 64, 64);
  EXPECT_EQ(d.At(kWidth - 1, kHeight - 1), kBackground);
  EXPECT_EQ(d.At(40, 23), kFill) << "the first frame's inside";
  EXPECT_EQ(d.At(40, 44), kBackground) << "between the first two rows of frames";
  // The bars filled to their percentages: at their start, middle and end.
  const COLORREF bars[5][3] = {{kWhite, kWhite, kWhite}, {kNavy, kWhite, kWhite}, {kNavy, kWhite, kWhite},
                               {kNavy, kNavy, kWhite},   {kNavy, kNavy, kNavy}};
  for (int i = 0; i <= 4; ++i) {
    const int y = 135 + i * 16 + 6;
    EXPECT_EQ(d.At(13, y), bars[i][0]) << i * 25 << " %";
    EXPECT_EQ(d.At(110, y), bars[i][1]) << i * 25 << " %";
    EXPECT_EQ(d.At(206, y), bars[i][2]) << i * 25 << " %";
  }
  // The dark bands behind the white lines, the background elsewhere.
  EXPECT_EQ(d.At(11, 220 + 3 * 13 + 6), kBand);
  EXPECT_EQ(d.At(11, 220 + 6 * 13 + 6), kBand);
  EXPECT_EQ(d.At(11, 220 + 1 * 13 + 6), kBackground);
  SelectObject(d.canvas.dc, GetStockObject(SYSTEM_FONT));
}
