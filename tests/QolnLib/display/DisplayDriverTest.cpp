// The driver interface: painting scopes, handles, preset selection and copies.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QolnLib/display/vDisplayDriver.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Paint.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

using Names = std::vector<std::string>;

}  // namespace

TEST(DisplayDriver, NestedPaintingScopesGetAndReleaseOneContext) {
  TestWindow window(120, 80);
  ASSERT_NE(window.hwnd, 0u);
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
  driver.CanvasSet = &set;
  // The depth is noted at each scope boundary, so one comparison at the end checks the whole path
  // up and down.
  std::vector<int32_t> depths{set.PaintDepth};
  GdiCallLog log;
  {
    // The painter begins painting when built and ends it when destroyed, so the braces set the
    // order of the calls.
    vPainter<vCustomDisplayDriver> outer(&driver, window.hwnd);
    depths.push_back(set.PaintDepth);
    const HDC dc = set.DC;
    EXPECT_NE(dc, 0u);
    EXPECT_TRUE(driver.IsHandleAssigned());
    EXPECT_EQ(driver.GetWinHandle(), window.hwnd);
    EXPECT_TRUE(set.PaintLock.IsWriter());
    {
      vPainter<vCustomDisplayDriver> inner(&driver, window.hwnd);
      depths.push_back(set.PaintDepth);
      EXPECT_EQ(set.DC, dc) << "a nested scope keeps the outer context";
    }
    depths.push_back(set.PaintDepth);
    EXPECT_EQ(set.DC, dc);
    // The inner scope has given back its own hold on the lock, and the outer one still has its
    // single hold.
    EXPECT_EQ(set.PaintLock.Count(), 1);
  }
  depths.push_back(set.PaintDepth);
  EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 2, 1, 0}));
  // Only the outermost scope gets and releases a context, so two scopes leave a single pair of
  // calls.
  EXPECT_EQ(log.Names(), (Names{"GetDC", "ReleaseDC"}));
  EXPECT_EQ(log.Of("ReleaseDC")[0].args[0], int64_t(window.hwnd));
  // The released context is forgotten, so nothing can draw on it or read it afterwards.
  EXPECT_EQ(set.DC, 0u);
  EXPECT_FALSE(driver.IsHandleAssigned());
  EXPECT_FALSE(set.PaintLock.Writing());

  // The next outermost scope gets a context of its own.
  log.Clear();
  driver.BeginPaint(true, window.hwnd);
  EXPECT_NE(set.DC, 0u);
  driver.BeginPaint(false, 0);
  EXPECT_EQ(log.Count("GetDC"), 1u);
  EXPECT_EQ(log.Count("ReleaseDC"), 1u);
}

TEST(DisplayDriver, APaintingScopeKeepsOtherThreadsOut) {
  TestWindow window(40, 40);
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
  driver.CanvasSet = &set;
  driver.BeginPaint(true, window.hwnd);
  bool otherGotIt = false;
  std::thread other([&] {
    set.PaintLock.BeginRead();
    otherGotIt = true;
    // A reader gets in only after the depth is back to 0, so the end of painting must lower the
    // depth before it lets go of the lock.
    EXPECT_EQ(set.PaintDepth, 0);
    set.PaintLock.EndRead();
  });
  // The wait gives the other thread time to reach the lock. A slow thread cannot make the next
  // check fail, only a lock that lets it in.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(otherGotIt);
  driver.BeginPaint(false, 0);
  // The thread uses locals of this test by reference, so it must be joined before they go.
  other.join();
  EXPECT_TRUE(otherGotIt);
}

TEST(DisplayDriver, AnEndWithoutItsBeginFailsLoudly) {
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
  driver.CanvasSet = &set;
  EXPECT_THROW(driver.BeginPaint(false, 0), std::logic_error);
  // The depth must not drop to -1, or the next begin would not count as the outermost.
  EXPECT_EQ(set.PaintDepth, 0);
}

TEST(DisplayDriver, WithoutACanvasSetEveryOperationDoesNothing) {
  VCLDisplayDriver driver;
  GdiCallLog log;
  driver.BeginPaint(true, 0);
  driver.BeginPaint(false, 0);
  driver.SetHandle(5);
  driver.SetTextFlags(1);
  driver.TextOutA(0, 0, "x");
  driver.TextOutRect(0, 0, "x", nullptr);
  driver.SetCanvas(0);
  EXPECT_EQ(driver.GetHandle(), 0u);
  EXPECT_EQ(driver.CheckWinHandle(), 0u);
  EXPECT_FALSE(driver.IsHandleAssigned());
  EXPECT_EQ(log.Count("GetDC") + log.Count("ReleaseDC") + log.Count("ExtTextOutA"), 0u);
}

TEST(DisplayDriver, ThePlainTemplateDrawsNothingAndAnswersNothing) {
  TestWindow window(40, 40);
  CANVASCOMMONSET set;
  vDisplayDriver<TCanvas> plain;
  plain.CanvasSet = &set;
  // The canvas set gets a real context here, so the silence below comes from the template and not
  // from a missing context.
  vPainter<vCustomDisplayDriver> painting(&plain, window.hwnd);
  // The log starts after the scope has opened, which keeps its GetDC out of the empty list
  // expected below.
  GdiCallLog log;
  plain.Line(0, 0, 10, 5);
  plain.ApplyPen(3);
  plain.FillRect(0, 0, 5, 5);
  plain.TextOutA(1, 1, "abc");
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_TRUE(plain.GetFontName().IsEmpty());
  // This stays false even while the canvas set holds a context, which GetHandle does return.
  EXPECT_FALSE(plain.IsHandleAssigned());
  EXPECT_EQ(plain.GetFontSize(), 0);
  EXPECT_EQ(plain.CreateCopy(), nullptr);
  EXPECT_EQ(plain.ActivePen, -1);
  // Its handle operations still read the canvas set.
  EXPECT_EQ(plain.GetHandle(), set.DC);
  plain.SetTextFlags(1);
  EXPECT_EQ(set.TextFlags, 1);
}

TEST(DisplayDriver, ActivateSelectsOnlyWhatIsNotActive) {
  DriverOnBitmap d(10, 10);
  GdiCallLog log;
  // Applying also records the number as active, so the two activations that follow select nothing
  // and the count stays at 1.
  d.driver.ApplyPen(3);
  d.driver.ActivatePen(3);
  d.driver.ActivatePen(3);
  EXPECT_EQ(log.Count("SelectObject"), 1u);
  d.driver.ActivePen = -1;  // what callers do with a fresh context
  d.driver.ActivatePen(3);
  EXPECT_EQ(log.Count("SelectObject"), 2u);
  EXPECT_EQ(GetCurrentObject(d.canvas.dc, OBJ_PEN), d.driver.PenPreset(3)->handle);

  log.Clear();
  d.driver.ActivateBrush(6);
  d.driver.ActivateBrush(6);
  d.driver.ActivateFont(2);
  d.driver.ActivateFont(2);
  // One selection for the brush and one for the font; the repeats add none.
  EXPECT_EQ(log.Count("SelectObject"), 2u);
  EXPECT_EQ(d.driver.ActiveBrush, 6);
  EXPECT_EQ(d.driver.ActiveFont, 2);

  // Numbers outside the lists select nothing and leave the active numbers alone.
  log.Clear();
  // The valid numbers are 0 to 9 for pens, 0 to 14 for brushes and 0 to 7 for fonts, so 10, 15 and
  // 8 are the first ones past each list.
  for (int32_t n : {-1, 10, 1000}) d.driver.ApplyPen(n);
  for (int32_t n : {-2, 15}) d.driver.ApplyBrush(n);
  for (int32_t n : {8, -5}) d.driver.ActivateFont(n);
  EXPECT_EQ(log.Count("SelectObject"), 0u);
  EXPECT_EQ(d.driver.ActivePen, 3);
  EXPECT_EQ(d.driver.ActiveFont, 2);
  EXPECT_EQ(d.driver.PenPreset(10), nullptr);
  EXPECT_EQ(d.driver.FontPreset(-1), nullptr);
}

TEST(DisplayDriver, CopiesHaveTheirOwnPresetsAndShareTheCanvasSet) {
  CANVASCOMMONSET set;
  auto source = std::make_unique<VCLDisplayDriver>();
  source->CanvasSet = &set;
  source->OriginX = 7;
  source->OriginY = -3;
  source->FontHeight = 21;
  source->ActivePen = 2;
  source->ActiveBrush = 4;
  source->ActiveFont = 1;
  vFont* font2 = source->FontPreset(2);
  // A new style reaches GDI only in this order: set the style, refill the log font from it, then
  // create the handle from the log font.
  font2->style |= vfsBold;
  VFontToVLOGFONT(font2, &font2->logFont);
  font2->CreateHandleFromLog();
  source->SetPresetBrushColor(11, clFuchsia);

  // The caller owns the copy that CreateCopy returns.
  std::unique_ptr<VCLDisplayDriver> copy(source->CreateCopy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->CanvasSet, &set);
  EXPECT_EQ(copy->OriginX, 7);
  EXPECT_EQ(copy->OriginY, -3);
  EXPECT_EQ(copy->FontHeight, 0) << "the font height is not copied";
  // The copy's objects are selected nowhere yet, so nothing counts as active.
  EXPECT_EQ(copy->ActivePen, -1);
  EXPECT_EQ(copy->ActiveBrush, -1);
  EXPECT_EQ(copy->ActiveFont, -1);
  EXPECT_EQ(copy->ClipRegion, 0u);
  ASSERT_EQ(copy->Pens.count, 10);
  ASSERT_EQ(copy->Brushes.count, 15);
  ASSERT_EQ(copy->Fonts.count, 8);
  EXPECT_EQ(copy->BrushPreset(11)->color, clFuchsia);
  EXPECT_NE(copy->FontPreset(2)->handle, font2->handle);
  // The handle is noted before the source is destroyed. GetObjectA would return 0 for a deleted
  // font, so the full size shows that the copy has a font of its own.
  const HFONT copied = copy->FontPreset(2)->handle;
  source.reset();
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(copied, sizeof lf, &lf), int(sizeof lf)) << "the copy's font went with the source";
  EXPECT_EQ(lf.lfWeight, FW_BOLD);

  // Assign keeps the target's own font height and engine links.
  VCLDisplayDriver other;
  other.FontHeight = 5;
  other.ActivePen = 8;
  other.Assign(copy.get());
  EXPECT_EQ(other.FontHeight, 5);
  // The target's presets are replaced, so its old active number 8 no longer says what is selected.
  EXPECT_EQ(other.ActivePen, -1);
  EXPECT_EQ(other.CanvasSet, &set);
  // Assigning a driver to itself must keep its lists; clearing the target before copying would
  // empty them.
  other.Assign(&other);
  EXPECT_EQ(other.Pens.count, 10);
}

TEST(DisplayDriver, DestroyingADriverFreesEveryPresetObject) {
  const size_t live = GdiLiveObjectCount();
  {
    VCLDisplayDriver driver;
    // 10 pens, 15 brushes and 8 fonts make 33 objects, and a copy brings 33 more.
    EXPECT_EQ(GdiLiveObjectCount(), live + 33);
    std::unique_ptr<VCLDisplayDriver> copy(driver.CreateCopy());
    EXPECT_EQ(GdiLiveObjectCount(), live + 66);
  }
  EXPECT_EQ(GdiLiveObjectCount(), live);
}
