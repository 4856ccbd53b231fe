// Clipping to rectangles nests: a level keeps the clip it found and gives it back.
#include <gtest/gtest.h>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Regions.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

// Fills the whole canvas with black through the driver; returns the black pixels.
int FillAll(DriverOnBitmap& d, int w, int h) {
  d.canvas.Clear(kWhite);
  d.driver.ApplyBrush(4);
  d.driver.FillRect(-d.driver.OriginX, -d.driver.OriginY, w, h);
  return d.canvas.Count(kBlack);
}

}  // namespace

TEST(Clipping, AProgressBarInsideAClippedCellLeavesTheCellClipped) {
  DriverOnBitmap d(60, 30);
  d.driver.OriginX = 2;
  d.driver.OriginY = 1;
  d.driver.SetClipRect(vRect<int>(0, 0, 40, 20));  // the cell: device (2, 1) to (42, 21)
  d.driver.DrawProgressBar100(4, 4, 50, 10, false, 100);
  EXPECT_EQ(d.At(41, 8), kNavy) << "the bar draws inside the cell";
  EXPECT_EQ(d.At(45, 8), kWhite) << "the bar leaked out of the cell";
  EXPECT_TRUE(d.driver.ClipActive);
  EXPECT_EQ(FillAll(d, 60, 30), 40 * 20) << "the bar unclipped the rest of the cell";
  d.driver.RemoveClippings(false);
  EXPECT_FALSE(d.driver.ClipActive);
  EXPECT_EQ(FillAll(d, 60, 30), 60 * 30);
}

TEST(Clipping, LevelsNestInsideACallersClipAndComeBackOneAtATime) {
  DriverOnBitmap d(50, 50);
  // A host clip set on the context before the driver clips.
  HRGN host = CreateRectRgn(0, 0, 30, 30);
  SelectClipRgn(d.canvas.dc, host);
  DeleteObject(host);
  d.driver.SetClipRect(vRect<int>(10, 10, 45, 45));
  EXPECT_EQ(FillAll(d, 50, 50), 20 * 20) << "clipped inside the host's clip";
  d.driver.SetClipRect(vRect<int>(12, 0, 14, 50));
  EXPECT_EQ(FillAll(d, 50, 50), 2 * 20);
  d.driver.RemoveClippings(false);
  EXPECT_EQ(FillAll(d, 50, 50), 20 * 20);
  d.driver.RemoveClippings(false);
  EXPECT_EQ(FillAll(d, 50, 50), 30 * 30) << "the host's clip came back";
  GdiCallLog log;
  d.driver.RemoveClippings(false);  // no level open: nothing
  EXPECT_EQ(log.Count("SelectClipRgn"), 0u);
  EXPECT_EQ(FillAll(d, 50, 50), 30 * 30);
  // Forcing switches every clip off, the host's too.
  d.driver.SetClipRect(vRect<int>(0, 0, 5, 5));
  d.driver.RemoveClippings(true);
  EXPECT_EQ(FillAll(d, 50, 50), 50 * 50);
  d.driver.RemoveClippings(true);
  EXPECT_EQ(log.Count("SelectClipRgn"), 3u);
}

TEST(Clipping, RegionsAreNeverLeft) {
  const size_t regions = GdiLiveObjectCount(OBJ_REGION);
  {
    DriverOnBitmap d(20, 20);
    d.driver.SetClipRect(vRect<int>(0, 0, 10, 10));
    d.driver.SetClipRect(vRect<int>(2, 2, 8, 8));
    d.driver.SetClipRect(vRect<int>(3, 3, 4, 4));
    d.driver.RemoveClippings(false);
    d.driver.RemoveClippings(false);
    d.driver.RemoveClippings(false);
    EXPECT_EQ(GdiLiveObjectCount(OBJ_REGION), regions);
    // A driver destroyed with clips open deletes its regions.
    d.driver.SetClipRect(vRect<int>(0, 0, 10, 10));
    d.driver.SetClipRect(vRect<int>(2, 2, 8, 8));
  }
  EXPECT_EQ(GdiLiveObjectCount(OBJ_REGION), regions);

  // Clips left open when a painting scope ends go with its context.
  TestWindow window(30, 30);
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
  driver.CanvasSet = &set;
  driver.BeginPaint(true, window.hwnd);
  driver.SetClipRect(vRect<int>(0, 0, 5, 5));
  driver.BeginPaint(false, 0);
  driver.BeginPaint(true, window.hwnd);
  GdiCallLog log;
  driver.RemoveClippings(false);
  EXPECT_EQ(log.Count("SelectClipRgn"), 0u) << "the new context was never clipped by us";
  EXPECT_FALSE(driver.ClipActive);
  driver.BeginPaint(false, 0);
  EXPECT_EQ(GdiLiveObjectCount(OBJ_REGION), regions);
  // Without a context there is nothing to clip.
  driver.SetClipRect(vRect<int>(0, 0, 5, 5));
  EXPECT_FALSE(driver.ClipActive);
}
