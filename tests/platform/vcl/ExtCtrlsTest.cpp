/*
 * Checks panels, radio groups, images, timers and splitters by their geometry and by what they
 * draw. Tests place controls on the fixture's form with Add, call ShowForm before reading pixels
 * or simulating the mouse, and call Pump after a change before looking at the pixels again. The
 * timer test needs no visible form: it moves a manual clock forward and lets the message loop
 * deliver what has fallen due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using namespace stdcontrols_test;

// Adds nothing to the fixture; the class exists so that the tests get their own suite name.
class ExtCtrlsTest : public FormFixture {};

TEST_F(ExtCtrlsTest, PanelBevelsLookDifferentAndShrinkTheClientArea) {
  auto* raised = Add<TPanel>(10, 10, 150, 60);
  auto* lowered = Add<TPanel>(170, 10, 150, 60);
  lowered->SetBevelOuter(bvLowered);
  raised->SetCaption("Panel");
  lowered->SetCaption("Panel");
  ShowForm();
  EXPECT_NE(Pixels(raised), Pixels(lowered));
  // Raised: light on the top-left edge, shadow on the bottom-right.
  EXPECT_EQ(ShownColour(raised, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  // In a panel of 150 by 60 the last pixel is 149, 59.
  EXPECT_EQ(ShownColour(raised, 149, 59), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ShownColour(lowered, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  // The caption is drawn inside, centred.
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(CountColour(raised, text, TRect(40, 15, 110, 45)), 10);
  // No text colour in the left strip, together with the hits in the middle, shows that the caption
  // is not left-aligned.
  EXPECT_EQ(CountColour(raised, text, TRect(1, 1, 30, 59)), 0);

  auto* child = Add<TPanel>(0, 0, 10, 10, raised);
  child->SetAlign(alClient);
  raised->SetBorderWidth(3);
  raised->SetBevelInner(bvLowered);
  raised->SetBevelWidth(2);
  // Outer bevel 2, border 3 and inner bevel 2 put the child at 7. The same is lost on the right,
  // so its width is 150 - 14 = 136. BevelWidth counts once for each of the two bevels.
  EXPECT_EQ(child->Left(), 2 + 3 + 2);
  EXPECT_EQ(child->Width(), 150 - 2 * 7);
  // Too large a width is cut to the limit instead of being refused.
  raised->SetBevelWidth(500);
  EXPECT_EQ(raised->BevelWidth(), kMaxBevelWidth);
}

TEST_F(ExtCtrlsTest, RadioGroupIndexFromCodeAndFromClicks) {
  auto* group = Add<TRadioGroup>(10, 10, 200, 110);
  group->SetCaption("Period");
  std::vector<int> clicks;
  // Reads the index inside the handler, which proves that the selection is already updated when
  // OnClick runs.
  group->OnClick = [&](TObject*) { clicks.push_back(group->ItemIndex()); };
  group->Items()->SetCommaText("Day,Week,Month");
  ASSERT_NE(group->Buttons(2), nullptr);
  EXPECT_EQ(group->Buttons(3), nullptr);
  EXPECT_EQ(group->ItemIndex(), -1);
  group->SetItemIndex(1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  group->SetItemIndex(7);  // outside: nothing selected, no error
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  ShowForm();
  TRadioButton* month = group->Buttons(2);
  // The click goes to the group's window, so the point inside the button is converted to the
  // group's coordinates first.
  const TPoint p = month->ClientToParent(TPoint(5, month->Height() / 2), group);
  ClickAt(group, p.x, p.y);
  EXPECT_EQ(group->ItemIndex(), 2);
  // Selecting 1 from code also raised OnClick, while the out-of-range 7 raised nothing; the mouse
  // then added 2.
  EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
  // Deleting the selected item clears the selection and takes its button away.
  group->Items()->Delete(2);
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_EQ(group->Buttons(2), nullptr);
  group->SetColumns(2);
  EXPECT_GT(group->Buttons(1)->Left(), group->Buttons(0)->Left());
}

TEST_F(ExtCtrlsTest, ImageDrawsItsPictureStretchedOrCentred) {
  auto* image = Add<TImage>(10, 10, 80, 60);
  TBitmap* bmp = image->Picture()->Bitmap();
  bmp->SetSize(20, 10);
  bmp->Canvas()->Brush()->SetColor(clBlue);
  bmp->Canvas()->FillRect(TRect(0, 0, 20, 10));
  ShowForm();
  const COLORREF blue = RGB(0, 0, 255);
  // At its natural size the bitmap covers 20 * 10 = 200 pixels.
  EXPECT_EQ(CountColour(image, blue, image->ClientRect()), 200);
  EXPECT_EQ(ShownColour(image, 0, 0), blue);
  image->SetCenter(true);
  Pump();
  // The free space is halved: (80 - 20) / 2 = 30 and (60 - 10) / 2 = 25.
  EXPECT_EQ(image->DestRect(), TRect(30, 25, 50, 35));
  EXPECT_NE(ShownColour(image, 0, 0), blue);
  EXPECT_EQ(ShownColour(image, 40, 30), blue);
  image->SetStretch(true);
  Pump();
  EXPECT_EQ(CountColour(image, blue, image->ClientRect()), 80 * 60);
  image->SetProportional(true);
  // The smaller factor wins: 80 / 20 = 4 against 60 / 10 = 6. That gives 80 by 40, and the 20
  // spare rows are split into 10 above and 10 below.
  EXPECT_EQ(image->DestRect(), TRect(0, 10, 80, 50));
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 20);
  // Drawing on the image's canvas draws on its bitmap and shows.
  image->SetAutoSize(false);
  // With stretching and centring off, the bitmap lies unscaled at 0, 0, so canvas and image
  // coordinates agree for the check below.
  image->SetStretch(false);
  image->SetCenter(false);
  image->Canvas()->Brush()->SetColor(clLime);
  image->Canvas()->FillRect(TRect(0, 0, 5, 5));
  Pump();
  EXPECT_EQ(ShownColour(image, 2, 2), RGB(0, 255, 0));
  // An empty picture becomes a bitmap the size of the image.
  image->Picture()->SetGraphic(nullptr);
  // Asking for the canvas is what creates the new bitmap.
  TCanvas* canvas = image->Canvas();
  EXPECT_EQ(canvas, image->Picture()->Bitmap()->Canvas());
  EXPECT_EQ(image->Picture()->Width(), image->Width());
}

TEST_F(ExtCtrlsTest, TimerTicksThroughTheLoopOnTheInjectedClock) {
  ManualTickClock clock;
  // Counts are compared with this starting value, so timers that are already running do not
  // matter.
  const size_t timersBefore = ActiveTimerCount();
  int ticks = 0;
  {
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.OnTimer = [&](TObject* sender) {
      EXPECT_EQ(sender, &timer);
      ++ticks;
    };
    EXPECT_EQ(ActiveTimerCount(), timersBefore + 1);
    clock.Advance(50);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 0);
    // The clock stands at 110, past the period of 100, and one tick is delivered.
    clock.Advance(60);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 1);
    clock.Advance(100);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 2);
    timer.SetEnabled(false);
    clock.Advance(500);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(ActiveTimerCount(), timersBefore);
    timer.SetEnabled(true);  // a fresh period starts now
    // 99 is one short of the period and the next step of 1 completes it, so the tick comes exactly
    // at 100. Time that passed while the timer was disabled is not made up.
    clock.Advance(99);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 2);
    clock.Advance(1);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 3);
    // An interval of zero stops the ticks even though the timer is still enabled.
    timer.SetInterval(0);
    clock.Advance(1000);
    ProcessPendingMessages();
    EXPECT_EQ(ticks, 3);
    // A usable interval again, so that the timer is running when the block destroys it.
    timer.SetInterval(10);
  }
  // A freed timer leaves nothing running.
  EXPECT_EQ(ActiveTimerCount(), timersBefore);
  clock.Advance(1000);
  ProcessPendingMessages();
  EXPECT_EQ(ticks, 3);
}

TEST_F(ExtCtrlsTest, SplitterDragResizesTheControlItFollows) {
  auto* left = Add<TPanel>(0, 0, 100, 100);
  left->SetAlign(alLeft);
  // Its left position of 100 places it after the left panel, which is aligned to the same side.
  auto* splitter = Add<TSplitter>(100, 0, 3, 100);
  splitter->SetAlign(alLeft);
  auto* rest = Add<TPanel>(0, 0, 100, 100);
  rest->SetAlign(alClient);
  int moved = 0;
  splitter->OnMoved = [&](TObject*) { ++moved; };
  ShowForm();
  ASSERT_EQ(splitter->Left(), left->Width());
  EXPECT_EQ(splitter->FindResizeControl(), left);
  // The splitter is 3 pixels wide, so x = 1 grabs its middle.
  const TPoint at = splitter->ClientToParent(TPoint(1, 50), form.get());
  sim.MoveTo(form->Handle(), at.x, at.y);
  sim.Press();
  Pump();
  sim.MoveTo(form->Handle(), at.x + 40, at.y);
  Pump();
  sim.Release();
  Pump();
  // The panel grows by the distance dragged: 100 + 40 = 140.
  EXPECT_EQ(left->Width(), 140);
  EXPECT_EQ(splitter->Left(), 140);
  EXPECT_EQ(moved, 1);
  // Never below MinSize.
  const TPoint again = splitter->ClientToParent(TPoint(1, 50), form.get());
  sim.MoveTo(form->Handle(), again.x, again.y);
  sim.Press();
  Pump();
  // Moving 400 left from 140 would give a negative width, so the lower limit has to step in.
  sim.MoveTo(form->Handle(), again.x - 400, again.y);
  Pump();
  sim.Release();
  Pump();
  EXPECT_EQ(left->Width(), splitter->MinSize());
}

}  // namespace
