/*
 * Checks the progress bar, the status bar and the scroll bar by their properties and by the pixels
 * they draw. A test adds its control to the fixture's form, shows the form and pumps messages
 * after a change before it looks at pixels again. Positions and limits can be read back at once,
 * without a pump.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/ScrollBar.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using namespace stdcontrols_test;

class BarsTest : public FormFixture {};

TEST_F(BarsTest, ProgressBarFillsWithItsPosition) {
  auto* bar = Add<TProgressBar>(10, 10, 200, 18);
  // A smooth bar fills without gaps, so the count of highlight pixels grows in step with the
  // position.
  bar->SetSmooth(true);
  ShowForm();
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(CountColour(bar, hl, bar->ClientRect()), 0);
  bar->SetPosition(25);
  Pump();
  const int quarter = CountColour(bar, hl, bar->ClientRect());
  bar->SetPosition(50);
  Pump();
  const int half = CountColour(bar, hl, bar->ClientRect());
  EXPECT_GT(quarter, 0);
  // Twice the position should give about twice the pixels; the 20 allow for rounding at the bar's
  // end.
  EXPECT_NEAR(half, 2 * quarter, 20);
  // Positions are clamped to the range, here 0 to 100, instead of being refused.
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 100);
  bar->SetPosition(-3);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetMax(10);
  bar->StepIt();
  EXPECT_EQ(bar->Position(), 10);
  // A minimum above the maximum of 10 pulls the maximum up to 20, and the position with it.
  bar->SetMin(20);  // the range never turns over
  EXPECT_EQ(bar->Max(), 20);
  EXPECT_EQ(bar->Position(), 20);
  EXPECT_TRUE(bar->BarRect().Right <= bar->ClientRect().Right - 2);
}

TEST_F(BarsTest, StatusBarPanelsAndSimpleText) {
  auto* status = Add<TStatusBar>(0, 0, 100, 19);
  ASSERT_EQ(status->Align(), alBottom);
  status->Panels()->Add()->SetText("Ready");
  status->Panels()->Items(0)->SetWidth(100);
  status->Panels()->Add()->SetText("Files: 12");
  EXPECT_THROW(status->Panels()->Items(2), EListError);
  ShowForm();
  EXPECT_EQ(status->Width(), form->ClientWidth());
  EXPECT_EQ(status->Top() + status->Height(), form->ClientHeight());
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  const TRect first = status->PanelRect(0), second = status->PanelRect(1);
  EXPECT_EQ(first.Width(), 100);
  // The last panel runs to the right edge, whatever its own width.
  EXPECT_EQ(second.Right, status->ClientRect().Right);
  EXPECT_GT(CountColour(status, text, first), 10);
  EXPECT_GT(CountColour(status, text, second), 10);
  const auto panels = Pixels(status);
  status->SetSimpleText("Analysing...");
  Pump();
  EXPECT_EQ(Pixels(status), panels);  // simple text shows only in simple mode
  status->SetSimplePanel(true);
  Pump();
  EXPECT_NE(Pixels(status), panels);
  EXPECT_TRUE(status->PanelRect(0).IsEmpty());
}

TEST_F(BarsTest, ScrollBarArrowsTrackAndThumb) {
  auto* bar = Add<TScrollBar>(10, 10, 200, 17);
  std::vector<int> changes;
  std::vector<TScrollCode> codes;
  bar->OnChange = [&](TObject*) { changes.push_back(bar->Position()); };
  bar->OnScroll = [&](TObject*, TScrollCode code, int&) { codes.push_back(code); };
  bar->SetLargeChange(10);
  ShowForm();
  const auto atZero = Pixels(bar);
  // On a bar 200 wide, x = 195 hits the right arrow, for a step of 1. The track then adds
  // LargeChange, 1 + 10 = 11, and the left arrow takes 1 off again.
  ClickAt(bar, 195, 8);  // right arrow
  EXPECT_EQ(bar->Position(), 1);
  ClickAt(bar, 150, 8);  // the track after the thumb
  EXPECT_EQ(bar->Position(), 11);
  ClickAt(bar, 3, 8);  // left arrow
  EXPECT_EQ(bar->Position(), 10);
  EXPECT_EQ(changes, (std::vector<int>{1, 11, 10}));
  EXPECT_NE(Pixels(bar), atZero);
  // Dragging the thumb to the far end reaches the maximum.
  const TRect thumb = bar->ThumbRect();
  const TPoint grip = bar->ClientToParent(TPoint((thumb.Left + thumb.Right) / 2, 8), form.get());
  sim.MoveTo(form->Handle(), grip.x, grip.y);
  sim.Press();
  Pump();
  // 400 pixels is more than the bar's whole length, so the drag ends outside it and the position
  // must stop at the maximum.
  sim.MoveTo(form->Handle(), grip.x + 400, grip.y);
  Pump();
  sim.Release();
  Pump();
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_NE(std::find(codes.begin(), codes.end(), scTrack), codes.end());
  EXPECT_EQ(codes.back(), scEndScroll);
  // OnScroll may change where the bar goes.
  bar->OnScroll = [](TObject*, TScrollCode, int& pos) { pos = 42; };
  // The arrow alone would move from 100 to 99; the value the handler writes through its reference
  // wins.
  ClickAt(bar, 3, 8);
  EXPECT_EQ(bar->Position(), 42);
}

TEST_F(BarsTest, ScrollBarParamsAreChecked) {
  TScrollBar bar(nullptr);
  int changes = 0;
  bar.OnChange = [&](TObject*) { ++changes; };
  bar.SetParams(5, 0, 10);
  EXPECT_EQ(changes, 1);
  // A minimum above the maximum throws here and leaves the old range in place, unlike the progress
  // bar.
  EXPECT_THROW(bar.SetParams(0, 10, 5), EInvalidOperation);
  EXPECT_EQ(bar.Max(), 10);
  bar.SetPosition(99);
  EXPECT_EQ(bar.Position(), 10);
  bar.SetPageSize(4);
  // With a page of 4 in the range 0 to 10 the last position is 10 - 4 + 1 = 7, so 10 is pulled
  // back.
  EXPECT_EQ(bar.Position(), 7);  // the page stays inside the range
  EXPECT_THROW(bar.SetPageSize(50), EInvalidOperation);
  // A maximum beyond 16 bits has to survive unchanged.
  bar.SetMax(1000000);
  EXPECT_EQ(bar.Max(), 1000000);
}

}  // namespace
