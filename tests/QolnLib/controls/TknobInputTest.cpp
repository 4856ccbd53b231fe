// TKnob driven by simulated mouse, wheel and keys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Tknob.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowSystem.h"
#include "tests/support/DesktopStandIn.h"

namespace {

using ctltest::FrameColour;
using ctltest::MakeStrip;
using ctltest::ScreenPixel;

// The pointer's display counter, read without changing it.
int PointerCounter() {
  // ShowCursor returns the counter after the change: from 0 the hiding call gives -1, and adding 1
  // gives back the 0 that the second call restores.
  const int hidden = ShowCursor(FALSE);
  ShowCursor(TRUE);
  return hidden + 1;
}

class KnobInputTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(100, 100, 300, 260);
    knob = new TKnob(form.get());
    knob->SetParent(form.get());
    // A height of 100 over the range 0 to 100 makes one pixel of y one unit, so the tests can read
    // expected values straight off y.
    knob->SetBounds(20, 20, 40, 100);
    knob->SetKnobImagesOrientation(orHorizontal);
    knob->SetForcedKnobCount(10);
    // Ten frames of 40 by 100, matching the forced count and the knob's size.
    knob->SetKnobImages(MakeStrip(form.get(), 10, 40, 100, false));
    form->Show();
    ProcessPendingMessages();
  }
  TKnobParamValueHolder* Val() { return knob->KnobVal(); }
  void MoveTo(int x, int y) {
    sim.MoveTo(knob->Handle(), x, y);
    Pump();
  }
  // Presses are a second apart, so none is taken for a double click.
  void Press(int x, int y, MouseButton button = MouseButton::Left) {
    MoveTo(x, y);
    clock.Advance(1000);
    sim.Press(button);
    Pump();
  }
  void Click(int x, int y, unsigned modifiers = kModNone) {
    clock.Advance(1000);
    sim.Click(knob->Handle(), x, y, MouseButton::Left, modifiers);
    Pump();
  }
  void Release(MouseButton button = MouseButton::Left) {
    sim.Release(button);
    Pump();
  }
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    Pump();
  }

  TKnob* knob = nullptr;
};

TEST_F(KnobInputTest, HotTrackingAndLeaving) {
  Val()->SetCursor(crHandPoint);
  MoveTo(10, 10);
  EXPECT_EQ(Val()->State(), kpsHotTracked);
  EXPECT_EQ(knob->Cursor(), crHandPoint);
  sim.MoveTo(form->Handle(), 200, 200);
  Pump();
  EXPECT_EQ(Val()->State(), kpsNormal);
  EXPECT_EQ(knob->Cursor(), crDefault) << "the control's own cursor is back";
}

TEST_F(KnobInputTest, WithoutShiftStateToChangeNoPressTunes) {
  // It has no owner, so the test deletes it; the parameter must then drop its pointer.
  auto* menu = new TPopupMenu(nullptr);
  menu->Items()->Add(new TMenuItem(menu));
  Val()->SetPopupMenu(menu);
  Val()->SetValue(30);
  Press(20, 50);
  EXPECT_EQ(GetCapture(), HWND(0));
  MoveTo(20, 10);
  Release();
  EXPECT_EQ(Val()->StoredValue(), 30);
  EXPECT_EQ(knob->ActiveParam(), Val()) << "the keys act on it from now on";

  Press(20, 50, MouseButton::Right);
  ASSERT_NE(menu->Window(), nullptr) << "a right press opens the parameter's menu";
  EXPECT_EQ(knob->PressedParam(), nullptr);
  menu->CloseMenu();
  Release(MouseButton::Right);
  delete menu;
  EXPECT_EQ(Val()->PopupMenu(), nullptr);
}

TEST_F(KnobInputTest, DirectTuningFollowsThePointer) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Press(20, 50);  // the middle of the area: no grab offset
  // Without the capture the move to y = 400, far outside the knob, would not reach it.
  EXPECT_EQ(GetCapture(), knob->Handle());
  MoveTo(20, 25);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 25);
  MoveTo(20, 400);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 100) << "held in its range";
  Release();
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_EQ(Val()->State(), kpsNormal);

  // Shift held makes the key flags differ: no tuning.
  sim.KeyDown(VK_SHIFT);
  // The pressed set is now Shift and left, and it must equal the one given to
  // SetShiftStateToChange, not just contain it.
  Press(20, 50);
  MoveTo(20, 10);
  Release();
  sim.KeyUp(VK_SHIFT);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 100);
}

TEST_F(KnobInputTest, RelativeTuning) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Val()->SetDirectMouseDepend(false);
  // Relative tuning ignores where the press lands and counts the distance moved. Here moving up
  // raises the value, the reverse of direct tuning, where y = 25 gives 25 and y = 0 gives Min.
  Press(20, 80);
  MoveTo(20, 70);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 10) << "10 pixels up";
  MoveTo(20, -10);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 60) << "a jump of 80 moves half the range";
  // The capped jump still moves the reference to y = -10, so 10 pixels back down take 10 off the
  // 60.
  MoveTo(20, 0);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 50);
  Release();

  Val()->SetMouseXYDependency(mdX);
  Press(20, 80);
  MoveTo(27, 80);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 57) << "rightwards raises along x";
  Release();
}

TEST_F(KnobInputTest, PointerRolledBackAtTheScreensEdges) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Val()->SetDirectMouseDepend(false);
  // The setting is the number of pixels for the whole range: 100 / 4000 = 0.025. The cap of half
  // the range on one move then lies at 2000 pixels.
  Val()->SetMouseSensibility(4000);  // 0.025 per pixel, far from the travel limit
  Val()->SetValue(50);
  const int h = Screen->Height();
  Press(20, 50);
  POINT start{0, 0};
  GetCursorPos(&start);
  // On a screen 768 high with the press at row 200, the 567 rows down take off 14.175 and the warp
  // another 0.025, which leaves 35.8. Without the warp the pointer would be stuck at the last row
  // and tuning by distance would end there.
  sim.MoveTo(POINT{start.x, h - 1});
  Pump();
  POINT now{0, 0};
  GetCursorPos(&now);
  EXPECT_EQ(now.y, h - 6) << "the pointer comes back from the last row";
  // Down to the last row, then the warp's own move one pixel up from the kept reference.
  EXPECT_NEAR(Val()->StoredValue(), 50 - (h - 1 - start.y) * 0.025 - 0.025, 1e-9);
  Release();

  Val()->SetMouseXYDependency(mdX);
  Val()->SetValue(50);
  Press(20, 50);
  sim.MoveTo(POINT{0, start.y});
  Pump();
  GetCursorPos(&now);
  EXPECT_EQ(now.x, 6) << "and from column 0";
  // Along x the reference moves with the pointer: the warp adds nothing.
  EXPECT_NEAR(Val()->StoredValue(), 50 - start.x * 0.025, 1e-9);
  Release();
}

TEST_F(KnobInputTest, HiddenPointerComesBackInsideTheArea) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Val()->SetCursorForChange(-1);
  const int shown = PointerCounter();
  Press(20, 50);
  POINT pressed{0, 0};
  GetCursorPos(&pressed);
  EXPECT_EQ(PointerCounter(), shown - 1) << "hidden while tuning";
  // y = 300 is 200 below the end of the area, and the column changes too, so both parts of the
  // pointer's return are tested.
  MoveTo(35, 300);
  Release();
  EXPECT_EQ(PointerCounter(), shown);
  POINT now{0, 0};
  GetCursorPos(&now);
  const TPoint bottom = knob->ClientToScreen(TPoint(0, 100));
  EXPECT_EQ(now.x, pressed.x) << "back at the column it was pressed in";
  EXPECT_EQ(now.y, bottom.y) << "and no lower than the area";
}

TEST_F(KnobInputTest, TuningHintFollowsTheValue) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Press(20, 50);
  ASSERT_NE(knob->HintWindow(), nullptr);
  MoveTo(20, 30);
  THintWindow* hint = knob->HintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Caption(), "30");
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  const TPoint corner = knob->ClientToScreen(TPoint(0, knob->Height()));
  RECT r{};
  GetWindowRect(hint->Handle(), &r);
  EXPECT_EQ(r.left, corner.x);
  EXPECT_EQ(r.top, corner.y);
  EXPECT_GE(r.right - r.left, knob->Width());
  EXPECT_EQ(hint->Brush()->Color(), clWhite);
  // Losing the focus ends tuning, so a hint that took it would stop the drag it describes.
  EXPECT_EQ(GetFocus(), knob->Handle()) << "the hint never takes the focus";
  MoveTo(20, 0);
  EXPECT_EQ(knob->HintWindow()->Caption(), "Min");
  Release();
  EXPECT_EQ(knob->HintWindow(), nullptr);
  EXPECT_TRUE(knob->ShowHint());

  Val()->OnDescribeValue = [](TObject*, AnsiString& text, double v) { text = AnsiString("gain ") + AnsiString(int(v)); };
  // The value is still 0 from the last move. The handler's text takes the place of "Min", and the
  // call stores it in Hint as well.
  EXPECT_EQ(knob->CalcCurrentHint(0, 0, true), "gain 0");
  EXPECT_EQ(knob->Hint(), "gain 0");
}

TEST_F(KnobInputTest, HomeEndAndPages) {
  int keys = 0;
  // Ctrl itself is left out, so keys rises by one for each paging key, Home or End: 1 before the
  // press, 9 in the table and 2 after it make 12.
  knob->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys += key != VK_CONTROL; };
  knob->SetFocus();
  Pump();
  Key(VK_PRIOR);
  EXPECT_EQ(Val()->StoredValue(), 0) << "no parameter pressed yet";
  EXPECT_EQ(keys, 1);
  // A press makes the parameter the active one even when it does not tune, and the keys act on the
  // active one.
  Press(20, 50);
  Release();
  Val()->SetValue(30);
  struct Step {
    BYTE key;
    unsigned modifiers;
    double expected;
  };
  // Home goes to Max, or to the middle when already there; End does the same with Min. From 30
  // that gives 100, 50, 100, 0, 50. Then Page Up adds 1, or 2 with Ctrl, and Page Down takes off
  // as much: 51, 53, 52, 50.
  const Step steps[] = {{VK_HOME, kModNone, 100}, {VK_HOME, kModNone, 50}, {VK_HOME, kModNone, 100},
                        {VK_END, kModNone, 0},    {VK_END, kModNone, 50},  {VK_PRIOR, kModNone, 51},
                        {VK_PRIOR, kModCtrl, 53}, {VK_NEXT, kModNone, 52}, {VK_NEXT, kModCtrl, 50}};
  for (const Step& s : steps) {
    Key(s.key, s.modifiers);
    EXPECT_DOUBLE_EQ(Val()->StoredValue(), s.expected) << int(s.key);
  }
  sim.KeyDown(VK_RCONTROL);
  Key(VK_PRIOR);
  sim.KeyUp(VK_RCONTROL);
  Pump();
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 54) << "the right Ctrl doubles the step twice";
  Val()->SetInverted(true);
  Key(VK_HOME);
  EXPECT_DOUBLE_EQ(Val()->StoredValue(), 0) << "inverted, Home aims at Min";
  EXPECT_EQ(keys, 12);
  EXPECT_EQ(SendMessage(knob->Handle(), WM_KEYDOWN, VK_END, 0), 1);
}

TEST_F(KnobInputTest, WheelSteps) {
  Val()->SetValue(50);
  Val()->SetStep(2);
  knob->SetFocus();  // the wheel goes to the focused window
  // The knob has the focus and so gets the message, but it also needs the pointer over a
  // parameter.
  sim.MoveTo(form->Handle(), 200, 200);
  sim.Wheel(1);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 50) << "over no parameter";
  MoveTo(10, 10);
  // Takes the hot state away while the pointer stays put, to show that its position alone is not
  // enough.
  Val()->SetState(kpsNormal);
  sim.Wheel(1);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 50) << "not hot tracked: refused";
  // One pixel is enough for a new mouse move, which makes the parameter hot again.
  MoveTo(11, 11);
  sim.Wheel(1);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 48) << "a positive delta lowers the value";
  sim.Wheel(-3);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 50) << "one step whatever the delta";
  Val()->SetInverted(true);
  // Step 2 times 2.5 gives 5, and inverted the same wheel turn now raises the value: 50 to 55.
  Val()->SetWheelSpeedMultiplier(2.5);
  sim.Wheel(1);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 55);
  Val()->SetWheelAccept(watNone);
  sim.Wheel(1);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 55);

  // The default parameter takes every wheel message, hot or not.
  knob->SetDefaultParamForMouseWheel(kpiTrackVal);
  knob->TrackVal()->SetWheelAccept(watAlways);
  knob->TrackVal()->SetValue(10);
  sim.Wheel(-1);
  Pump();
  EXPECT_EQ(knob->TrackVal()->StoredValue(), 11);
}

TEST_F(KnobInputTest, CtrlClickTogglesAutomation) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Val()->SetValue(40);
  // Ctrl makes the pressed set differ from ssLeft, so the click toggles automation and leaves the
  // 40 alone.
  Click(3, 3, kModCtrl);
  EXPECT_TRUE(Val()->GetAutomated());
  EXPECT_EQ(Val()->StoredValue(), 40);
  EXPECT_EQ(ScreenPixel(knob, 1, 50), clLime);
  Click(3, 3, kModCtrl);
  EXPECT_FALSE(Val()->GetAutomated());
  // A value of 40 in 0..100 picks frame 4 of the ten, seen again once the lime is gone.
  EXPECT_EQ(ScreenPixel(knob, 1, 50), FrameColour(4));
  EXPECT_EQ(Val()->StoredValue(), 40);
}

TEST_F(KnobInputTest, CheckBoxCyclesThroughItsStates) {
  knob->SetKind(knbtpeCheckBox);
  knob->SetForcedKnobCount(4);
  knob->SetKnobImages(MakeStrip(form.get(), 4, 40, 100, false));
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  // Four frames with values 0 to 3 give one frame for each state.
  Val()->SetMax(3);
  std::vector<double> seen;
  for (int i = 0; i < 5; ++i) {
    Click(10, 10 + i);
    seen.push_back(Val()->StoredValue());
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 0, 1}));
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(1));

  // Holding the button and moving does not tune a check box.
  Press(10, 10);
  MoveTo(10, 90);
  Release();
  EXPECT_EQ(Val()->StoredValue(), 2);

  // A double click is a press of its own.
  clock.Advance(1000);
  sim.DoubleClick(knob->Handle(), 10, 10);
  Pump();
  EXPECT_EQ(Val()->StoredValue(), 0) << "two presses: 3, then back to 0";

  // One frame: the box turns between Min and Max.
  knob->SetForcedKnobCount(1);
  knob->SetKnobImages(MakeStrip(form.get(), 1, 40, 100, false));
  Val()->SetMax(100);
  for (double expected : {100.0, 0.0, 100.0}) {
    Click(10, 10);
    EXPECT_EQ(Val()->StoredValue(), expected);
  }
}

TEST_F(KnobInputTest, ReleaseAndLostFocus) {
  std::vector<TMouseButton> ups;
  knob->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) { ups.push_back(b); };
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Press(20, 50);
  Release();
  // The right press already calls OnMouseUp and the release calls it again, so two clicks leave
  // three entries.
  Press(20, 50, MouseButton::Right);  // not tuning: acts as a release
  Release(MouseButton::Right);
  EXPECT_EQ(ups, (std::vector<TMouseButton>{mbLeft, mbRight, mbRight}));

  ups.clear();
  Press(20, 50);
  ASSERT_NE(knob->PressedParam(), nullptr);
  auto* other = new TKnob(form.get());
  other->SetParent(form.get());
  other->SetBounds(100, 20, 32, 32);
  other->SetFocus();
  Pump();
  EXPECT_EQ(knob->PressedParam(), nullptr) << "losing the focus ends tuning";
  EXPECT_EQ(knob->HintWindow(), nullptr);
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_TRUE(ups.empty()) << "without a made-up button";
  // The simulated left button is still down from Press; this lets it go.
  sim.Release();
  Pump();
}

TEST_F(KnobInputTest, FreedWhileTuning) {
  Val()->SetShiftStateToChange(TShiftState{ssLeft});
  Val()->SetCursorForChange(-1);
  const int shown = PointerCounter();
  Press(20, 50);
  MoveTo(20, 30);
  ASSERT_NE(knob->HintWindow(), nullptr);
  // Deleted in mid-drag, with the hint open and the pointer hidden, the knob gets no release to
  // undo these, so its destruction has to bring the counter back.
  delete knob;
  knob = nullptr;
  EXPECT_EQ(PointerCounter(), shown) << "the pointer is shown again";
  sim.Release();
  Pump();
}

TEST_F(KnobInputTest, DeletedMenusAndStripsLeaveNoReferences) {
  auto menuOwner = std::make_unique<TComponent>(nullptr);
  auto* menu = new TPopupMenu(menuOwner.get());
  auto* trackMenu = new TPopupMenu(menuOwner.get());
  TImage* strip = MakeStrip(menuOwner.get(), 4, 40, 100, false);
  TImage* hot = MakeStrip(menuOwner.get(), 4, 40, 100, false, 1);
  TImage* mute = ctltest::MakePicture(menuOwner.get(), 8, 8, clRed);
  knob->SetKnobImages(strip);
  knob->SetKnobImagesHotTracked(hot);
  knob->SetMuteUpdrawImage(mute);
  Val()->SetPopupMenu(menu);
  knob->TrackVal()->SetPopupMenu(trackMenu);
  knob->SetPopupMenu(menu);
  MoveTo(10, 10);  // the hot strip is shown now
  ASSERT_EQ(knob->CurrentKnobImages(), hot);
  // Clearing one holder must not end the other's notice of the menu's deletion, or Val would keep
  // a dead pointer.
  knob->SetPopupMenu(nullptr);  // the parameter still holds the menu
  menuOwner.reset();
  EXPECT_EQ(Val()->PopupMenu(), nullptr);
  EXPECT_EQ(knob->TrackVal()->PopupMenu(), nullptr);
  EXPECT_EQ(knob->KnobImages(), nullptr);
  EXPECT_EQ(knob->CurrentKnobImages(), nullptr);
  EXPECT_EQ(knob->MuteUpdrawImage(), nullptr);
  // From here on each removed object would be asked for: the mute picture when painting, the menu
  // on the right press, the hot strip on the move.
  Val()->SetStateType(knobMuted);
  Press(20, 50, MouseButton::Right);
  Release(MouseButton::Right);
  MoveTo(12, 12);
  knob->Repaint();
  Pump();
  SUCCEED() << "pressed and painted after the removals";
}

// A slider as the showcase has it: a thumb on a track, the wheel and the keys
// moving the track's value.
class SliderShownTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    auto made = std::make_unique<testsupport::DesktopStandIn>();
    // Taken before the move: the window system owns the driver from the next line on, and this
    // pointer is good until TearDown takes the driver away.
    driver = made.get();
    SetWindowDriver(std::move(made));
    FormTest::SetUp();
    form->SetBounds(100, 100, 200, 300);
    slider = new TKnob(form.get());
    slider->SetParent(form.get());
    slider->SetBounds(20, 20, 40, 220);
    slider->SetKind(knbtpeSlider);
    slider->SetTrackImage(MakeStrip(form.get(), 1, 8, 190, false, 1));
    slider->SetKnobImagesOrientation(orVertical);
    slider->SetForcedKnobCount(1);
    slider->SetKnobImages(MakeStrip(form.get(), 1, 28, 12, true));
    slider->TrackVal()->SetInverted(true);
    slider->TrackVal()->SetShiftStateToChange(TShiftState{ssLeft});
    slider->TrackVal()->SetValue(30);
    // The thumb stands for the track: a press on it acts on TrackVal.
    slider->KnobVal()->SetSubstParamID(kpiTrackVal);
    slider->SetDefaultParamForMouseWheel(kpiTrackVal);
    slider->TrackVal()->SetWheelAccept(watAlways);
    form->Show();
    Pump();
    // Brings the first picture out now, so that what is presented later comes from the input
    // alone.
    UpdateWindowTree(form->Handle());
  }
  void TearDown() override {
    // The form goes first, while the driver its window was made with still exists.
    FormTest::TearDown();
    SetWindowDriver(nullptr);
  }
  // The shown part of the thumb in the form's window, as the back end counts.
  RECT ThumbOnWindow() {
    TRect a = slider->KnobVal()->Area();
    // Clipped to the control, as a part beyond its edge is never shown and would make ThumbShown
    // fail.
    a = TRect(std::max(a.Left, 0), std::max(a.Top, 0), std::min(a.Right, slider->Width()),
              std::min(a.Bottom, slider->Height()));
    const TPoint tl = slider->ClientToScreen(a.TopLeft()), br = slider->ClientToScreen(a.BottomRight());
    RECT w{};
    // The rectangles in presented count from the window's outer corner, not from its client area.
    GetWindowRect(form->Handle(), &w);
    return RECT{tl.x - w.left, tl.y - w.top, br.x - w.left, br.y - w.top};
  }
  bool ThumbShown() {
    const RECT thumb = ThumbOnWindow();
    // One rectangle must cover the whole thumb; several that cover it together do not count.
    for (const auto& [hwnd, r] : driver->presented)
      if (hwnd == form->Handle() && r.left <= thumb.left && r.top <= thumb.top && r.right >= thumb.right &&
          r.bottom >= thumb.bottom)
        return true;
    return false;
  }

  testsupport::DesktopStandIn* driver = nullptr;
  TKnob* slider = nullptr;
};

TEST_F(SliderShownTest, TheThumbReachesTheScreenAsSoonAsTheValueChanges) {
  struct Case {
    const char* what;
    std::function<void(InputSimulator&, TKnob*)> input;
  };
  const Case cases[] = {
      {"wheel", [](InputSimulator& sim, TKnob*) { sim.Wheel(1); }},
      {"Page Up", [](InputSimulator& sim, TKnob*) { sim.KeyPress(VK_PRIOR); }},
      {"drag", [](InputSimulator& sim, TKnob* slider) {
         // Read when the case runs, as the earlier cases have moved the thumb.
         const TRect a = slider->KnobVal()->Area();
         const int x = (a.Left + a.Right) / 2, y = (a.Top + a.Bottom) / 2;
         sim.MoveTo(slider->Handle(), x, y);
         sim.Press();
         // Five moves of 4 pixels up and no release, so the check is made in mid-drag.
         for (int d = 4; d <= 20; d += 4) sim.MoveTo(slider->Handle(), x, y - d);
       }},
      {"End", [](InputSimulator& sim, TKnob*) { sim.KeyPress(VK_END); }},
  };
  // A press makes the track the parameter the keys act on; the wheel goes to the focus.
  const TRect a = slider->KnobVal()->Area();
  sim.Click(slider->Handle(), (a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2);
  Pump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.Advance(1000);
    const double before = slider->TrackVal()->GetValue();
    driver->presented.clear();
    c.input(sim, slider);
    // Only messages are pumped here, with no UpdateWindowTree as in SetUp: the new picture has to
    // come from the control's own handling of the input.
    Pump();
    // An unchanged value would leave the thumb in place and prove nothing.
    ASSERT_NE(slider->TrackVal()->GetValue(), before);
    EXPECT_TRUE(ThumbShown()) << "the moved thumb was never shown";
    // Ends the drag, which leaves the button down, before the next case starts.
    if (GetCapture() == slider->Handle()) {
      sim.Release();
      Pump();
    }
  }
}

}  // namespace
