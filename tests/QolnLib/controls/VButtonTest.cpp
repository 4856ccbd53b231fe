// TVButton: the centred frame, the strips by state, focus, capture and popup.
#include <gtest/gtest.h>

#include <memory>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Tknob.h"
#include "QolnLib/controls/VButton.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowSystem.h"

namespace {

using ctltest::FrameColour;
using ctltest::MakePicture;
using ctltest::MakeStrip;
using ctltest::Rgb;
using ctltest::ScreenPixel;

// Puts one 40 x 40 button on a visible form. Its light grey colour acts as a marker: a grey pixel
// means that neither a strip nor a background was painted there.
class VButtonTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(60, 60, 240, 160);
    // The form passed to the constructor owns the button, so no test deletes it.
    button = new TVButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 10, 40, 40);
    button->SetColor(Rgb(240, 240, 240));
    form->Show();
    ProcessPendingMessages();
  }

  TVButton* button = nullptr;
};

TEST_F(VButtonTest, FrameIsCentred) {
  // A 10 x 10 frame in a 40 x 40 button starts at (40 - 10) / 2 = 15 and covers pixels 15 to 24.
  // The checks look at the first and last pixel inside and at their neighbours outside; FrameArea
  // gives 25 because its right and bottom edges are exclusive.
  button->SetKnobImages(MakeStrip(form.get(), 3, 10, 10, false));
  EXPECT_EQ(ScreenPixel(button, 15, 15), FrameColour(0));
  EXPECT_EQ(ScreenPixel(button, 24, 24), FrameColour(0));
  EXPECT_EQ(ScreenPixel(button, 14, 15), Rgb(240, 240, 240));
  EXPECT_EQ(ScreenPixel(button, 25, 24), Rgb(240, 240, 240));
  EXPECT_EQ(button->FrameArea(), TRect(15, 15, 25, 25));
  // (41 - 10) / 2 is 15.5 and (31 - 10) / 2 is 10.5, which place the frame at 15, 10.
  button->SetBounds(10, 10, 41, 31);
  ProcessPendingMessages();
  EXPECT_EQ(ScreenPixel(button, 15, 10), FrameColour(0)) << "odd sizes round the halves down";
  EXPECT_EQ(button->FrameArea(), TRect(15, 10, 25, 20));

  button->SetKind(vbkMultiSwitch);
  EXPECT_EQ(ScreenPixel(button, 15, 10), FrameColour(0)) << "a multi-switch shows frame 0 as well";
}

TEST_F(VButtonTest, BackgroundAloneWithoutAStrip) {
  button->SetBackgroundImage(MakePicture(form.get(), 40, 40, Rgb(0, 90, 0)));
  EXPECT_EQ(ScreenPixel(button, 20, 20), Rgb(0, 90, 0));
  // The 8 x 8 frame covers 16 to 23, so the pixel at 5, 5 must still show the background picture.
  button->SetKnobImages(MakeStrip(form.get(), 2, 8, 8, true));
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0));
  EXPECT_EQ(ScreenPixel(button, 5, 5), Rgb(0, 90, 0));
  // The size follows a single frame, neither the whole strip of two nor the 40 x 40 background.
  button->SetAutoSize(true);
  EXPECT_EQ(button->Width(), 8);
  EXPECT_EQ(button->Height(), 8);
}

TEST_F(VButtonTest, StripsByState) {
  // The last argument of MakeStrip gives the strip its own colours, matched by the second argument
  // of FrameColour, so one pixel tells which strip is on display.
  button->SetKnobImages(MakeStrip(form.get(), 1, 10, 10, false, 0));
  button->SetKnobImagesHotTracked(MakeStrip(form.get(), 1, 10, 10, false, 1));
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0, 0));
  button->SetState(kpsPressed);
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0, 0)) << "no pressed strip: the present one stays";
  button->SetState(kpsHotTracked);
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0, 1));
  // Going back to normal first matters: a state that brings no strip of its own keeps the present
  // one, so the hot-tracked strip has to be gone before the next step can prove anything.
  button->SetState(kpsNormal);
  button->SetAllowHilightHotTrack(false);
  button->SetState(kpsHotTracked);
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0, 0));
  button->SetKnobImagesPressed(MakeStrip(form.get(), 1, 10, 10, false, 2));
  button->SetState(kpsPressed);
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0, 2));
}

TEST_F(VButtonTest, PressTakesFocusAndCapture) {
  int keys = 0;
  // Counting a real key press shows that the focus works and not only that GetFocus names the
  // button.
  button->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keys; };
  sim.MoveTo(button->Handle(), 5, 5);
  sim.Press();
  ProcessPendingMessages();
  EXPECT_EQ(GetFocus(), button->Handle());
  EXPECT_EQ(GetCapture(), button->Handle());
  // The release ends the capture but not the focus, which is why the key sent next still arrives
  // here.
  sim.Release();
  ProcessPendingMessages();
  EXPECT_EQ(GetCapture(), HWND(0));
  sim.KeyPress('A');
  ProcessPendingMessages();
  EXPECT_EQ(keys, 1);
}

TEST_F(VButtonTest, RightClickOpensThePopupAndKeepsTheCapture) {
  auto* menu = new TPopupMenu(form.get());
  menu->Items()->Add(new TMenuItem(menu));
  button->SetPopupMenu(menu);
  sim.MoveTo(button->Handle(), 5, 5);
  sim.Press(MouseButton::Right);
  ProcessPendingMessages();
  // The popup is already open although the mouse button is still down, so it is the press that
  // opens it. The assertion stops the test before a missing window could matter to CloseMenu.
  ASSERT_NE(menu->Window(), nullptr);
  EXPECT_EQ(GetCapture(), button->Handle()) << "captured until the next release";
  menu->CloseMenu();
  sim.Release(MouseButton::Right);
  ProcessPendingMessages();
  EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(VButtonTest, LosingTheFocusReleasesTheCapture) {
  auto* other = new TVButton(form.get());
  other->SetParent(form.get());
  other->SetBounds(100, 10, 30, 30);
  sim.MoveTo(button->Handle(), 5, 5);
  sim.Press();
  ProcessPendingMessages();
  ASSERT_EQ(GetCapture(), button->Handle());
  // The mouse button is still held at this point, so only the change of focus can end the capture.
  other->SetFocus();
  ProcessPendingMessages();
  EXPECT_EQ(GetCapture(), HWND(0));
  // Delivers the outstanding release, so the simulated mouse does not end the test with a button
  // held down.
  sim.Release();
  ProcessPendingMessages();
}

TEST_F(VButtonTest, RemovedStripsAndMenus) {
  // A separate owner for the pictures and the menu lets the test destroy all four at once while
  // the button still refers to them.
  auto elsewhere = std::make_unique<TComponent>(nullptr);
  TImage* strip = MakeStrip(elsewhere.get(), 2, 10, 10, false);
  TImage* pressed = MakeStrip(elsewhere.get(), 2, 10, 10, false, 2);
  TImage* background = MakePicture(elsewhere.get(), 40, 40, clNavy);
  auto* menu = new TPopupMenu(elsewhere.get());
  button->SetKnobImages(strip);
  button->SetKnobImagesPressed(pressed);
  button->SetBackgroundImage(background);
  button->SetPopupMenu(menu);
  // In the pressed state the strip on display is the pressed one, so CurrentImages has to be
  // cleared along with the properties.
  button->SetState(kpsPressed);
  EXPECT_EQ(ScreenPixel(button, 16, 16), FrameColour(0, 2));
  // From here on the button must hold no pointer to the destroyed components; the grey pixel below
  // shows that it also repaints without them.
  elsewhere.reset();
  EXPECT_EQ(button->KnobImages(), nullptr);
  EXPECT_EQ(button->CurrentImages(), nullptr);
  EXPECT_EQ(button->BackgroundImage(), nullptr);
  EXPECT_EQ(button->PopupMenu(), nullptr);
  EXPECT_EQ(ScreenPixel(button, 16, 16), Rgb(240, 240, 240));
  clock.Advance(1000);
  // A right click now finds no menu. Nothing is asserted afterwards: the click only has to pass
  // without reaching for the destroyed one.
  sim.MoveTo(button->Handle(), 5, 5);
  sim.Press(MouseButton::Right);
  sim.Release(MouseButton::Right);
  ProcessPendingMessages();
}

TEST_F(VButtonTest, LooksInTheirStates) {
  button->SetKnobImages(MakeStrip(form.get(), 1, 30, 30, false, 0));
  button->SetKnobImagesHotTracked(MakeStrip(form.get(), 1, 30, 30, false, 1));
  button->SetKnobImagesPressed(MakeStrip(form.get(), 1, 30, 30, false, 2));
  const KNOBPARAMSTATE states[] = {kpsNormal, kpsHotTracked, kpsPressed};
  for (int i = 0; i < 3; ++i) {
    auto* b = new TVButton(form.get());
    b->SetParent(form.get());
    // The buttons start at 60, 110 and 160, which leaves a gap of 10 between them.
    b->SetBounds(60 + 50 * i, 10, 40, 40);
    // The strips are shared: the buttons refer to the same images, which the form owns.
    b->SetKnobImages(button->KnobImages());
    b->SetKnobImagesHotTracked(button->KnobImagesHotTracked());
    b->SetKnobImagesPressed(button->KnobImagesPressed());
    b->SetState(states[i]);
  }
  ProcessPendingMessages();
  // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN takes in the buttons, so the
  // picture saved next is complete.
  RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ctltest::SaveShot(form->Handle(), "image_buttons");
  // Registration has to come first, since the palette page is searched for the class right after
  // it.
  Tknob::Register();
  const auto page = PaletteComponents("Qoln");
  EXPECT_NE(std::find(page.begin(), page.end(), TVButton::StaticClass()), page.end());
}

}  // namespace
