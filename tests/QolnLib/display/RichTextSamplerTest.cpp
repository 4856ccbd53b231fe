// Writes a picture of rich cell texts, bars, images and formulas for a person
// to look at: build/test/screenshots/rich_text_sampler.png.
#include <gtest/gtest.h>

#include <iterator>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "QolnLib/display/vNamedImageSource.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

// Draws each row of markup with DrawExtended into a cell of its own on one bitmap, frames the cell
// and saves the bitmap. The checks only ask that each row reports a positive width and that the
// picture is written.
TEST(RichTextSampler, WritesThePicture) {
  constexpr int kWidth = 460, kRow = 28;
  const char* rows[] = {
      "[Color#clNavy]:|Navy:%60:|[Color#clBlack]:|plain, :|[Bold#1]:|bold:|[Bold#0]:|, :|[Size#12]:|larger",
      "Done:%60:|[Width#120]:|[Int#64]:|{#hbar}:|~:%10:|64 %",
      "Empty:%60:|{#hbar}:|~:%10:|[Width#60]:|[Int#100]:|{#hbar}",
      "{TVGLEFT1}:|~:%6:|Sheet 1:%70:|{TVGRITE1}",
      "Area:%60:|{%S = _pr|\\2}:|~:%20:|{%x|/i|r + y|/i}:|~:%20:|{%e|\\-x|r}",
      "[Font#Courier New]:|mono:%60:|[Font#Tahoma]:|'quoted :| stays one'",
      "[Color#clRed]:|red:%40:|[Color#clNone]",
  };
  // Seven rows of 28 and a margin of 5 above and below make 206.
  const int height = int(std::size(rows)) * kRow + 10;
  DriverOnBitmap d(kWidth, height);
  VCLDisplayDriver& drv = d.driver;
  vNamedImageSource images;
  drv.ImageSource = &images;
  drv.ApplyBrush(8);
  drv.FillRect(0, 0, kWidth, height);
  drv.ApplyFont(1);

  int y = 5;
  for (const char* text : rows) {
    const vRect<int> cell(5, y, kWidth - 5, y + kRow - 4);
    drv.ApplyBrush(1);
    int w = 0, h = 0;
    drv.DrawExtended(cell, zvar(text), w, h, true, false);
    drv.DrawRect(vRect<int>(cell.left, cell.top, cell.right - 1, cell.bottom - 1), vFrameStyle(5), false);
    EXPECT_GT(w, 0) << text;
    y += kRow;
  }

  EXPECT_TRUE(SaveScreenshot(d.canvas.dc, "rich_text_sampler.png"));
  // Puts a stock font back, so the context no longer holds a font of the driver's when the driver
  // goes.
  SelectObject(d.canvas.dc, GetStockObject(SYSTEM_FONT));
}
