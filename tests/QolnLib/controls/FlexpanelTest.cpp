// TFlexPanel: drag scrolling and the wheel in a scroll box, the wallpaper
// tiled with the scroll offset, the selection and focus outlines.
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Flexpanel.h"
#include "platform/vcl/Forms.h"

namespace {

using ctltest::Rgb;

// The wallpaper's colour at a column: it changes with x only.
TColor StripeColour(int x) { return Rgb(x * 4, 100, 200 - x * 3); }

class FlexPanelTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 300, 260);
    box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(10, 10, 200, 150);
    box->SetBorderStyle(bsNone);
    panel = new TFlexPanel(box);
    panel->SetBounds(0, 0, 600, 500);
    box->HorzScrollBar()->SetRange(600);
    box->VertScrollBar()->SetRange(500);
    form->Show();
    Pump();
  }
  // A wallpaper of 64 x 64 whose colour tells its column.
  TImage* Stripes() {
    auto* image = new TImage(form.get());
    TBitmap* bitmap = image->Picture()->Bitmap();
    bitmap->SetSize(64, 64);
    for (int x = 0; x < 64; ++x) {
      bitmap->Canvas()->Brush()->SetColor(StripeColour(x));
      bitmap->Canvas()->FillRect(TRect(x, 0, x + 1, 64));
    }
    return image;
  }
  void Scroll(int h, int v) {
    box->HorzScrollBar()->SetPosition(h);
    box->VertScrollBar()->SetPosition(v);
    Pump();
  }
  TPoint Position() const { return TPoint(box->HorzScrollBar()->Position(), box->VertScrollBar()->Position()); }

  TScrollBox* box = nullptr;
  TFlexPanel* panel = nullptr;
};

TEST_F(FlexPanelTest, ALeftDragScrollsTheBoxSoTheContentsFollowTheMouse) {
  EXPECT_EQ(panel->Parent(), box);
  struct Case {
    POINT from, to;
    MouseButton button;
    int dh, dv;
  } cases[] = {
      {{150, 150}, {180, 150}, MouseButton::Left, -30, 0},
      {{150, 150}, {140, 130}, MouseButton::Left, 10, 20},
      {{150, 150}, {190, 190}, MouseButton::Right, 0, 0},
      {{150, 150}, {100, 150}, MouseButton::Middle, 0, 0},
  };
  for (const Case& c : cases) {
    Scroll(100, 100);
    clock.Advance(1000);
    // The press lands on the panel where the box shows it; each step is
    // handled before the pointer moves on, as a person's drag is.
    sim.MoveTo(box->Handle(), c.from.x - 100, c.from.y - 100);
    Pump();
    sim.Press(c.button);
    Pump();
    for (int step = 1; step <= 3; ++step) {
      sim.MoveTo(box->Handle(), c.from.x - 100 + (c.to.x - c.from.x) * step / 3,
                 c.from.y - 100 + (c.to.y - c.from.y) * step / 3);
      Pump();
    }
    sim.Release(c.button);
    Pump();
    EXPECT_EQ(Position(), TPoint(100 + c.dh, 100 + c.dv)) << c.to.x << "," << c.to.y;
    EXPECT_EQ(panel->LastMouseDownX(), c.from.x);
    EXPECT_EQ(panel->LastMouseDownY(), c.from.y);
  }
  // Once the button is up, moving scrolls nothing.
  Scroll(100, 100);
  sim.MoveTo(box->Handle(), 90, 90);
  Pump();
  EXPECT_EQ(Position(), TPoint(100, 100));
}

TEST_F(FlexPanelTest, TheWheelScrollsTheBoxVertically) {
  Scroll(50, 0);
  SendMessage(panel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(Position(), TPoint(50, 120));
  SendMessage(panel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-240)), 0);
  EXPECT_EQ(Position(), TPoint(50, 0));

  // On a parent that does not scroll the wheel and a drag do nothing.
  auto* loose = new TFlexPanel(form.get());
  loose->SetBounds(220, 10, 60, 60);
  Pump();
  SendMessage(loose->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  sim.Drag(loose->Handle(), POINT{10, 10}, POINT{40, 40});
  Pump();
  EXPECT_EQ(loose->Left(), 220);
  EXPECT_EQ(Position(), TPoint(50, 0));
}

TEST_F(FlexPanelTest, TheWallpaperIsTiledWithTheScrollOffset) {
  panel->SetWallPaper(Stripes());
  Scroll(100, 0);
  UpdateWindowTree(form->Handle());
  // The box shows the panel from x = 100 on, up to its scroll bar: the
  // tiles of columns 1 to 4.
  const int last = box->ClientWidth() - 1;
  ASSERT_GT(100 + last, 256);
  for (int x : {0, 27, 28, 91, 92, 155, 156, last}) {
    const int onPanel = 100 + x;
    EXPECT_EQ(ctltest::SurfacePixel(box->Handle(), x, 40), StripeColour(onPanel % 64)) << x;
  }
  // Scrolled down too, the rows follow the same way.
  Scroll(37, 90);
  UpdateWindowTree(form->Handle());
  for (int x : {0, 100, last}) EXPECT_EQ(ctltest::SurfacePixel(box->Handle(), x, 120), StripeColour((37 + x) % 64));
  ctltest::SaveShot(form->Handle(), "flex_panel_wallpaper");

  // A freed wallpaper is forgotten: the panel paints as a plain panel again.
  delete panel->WallPaper();
  EXPECT_EQ(panel->WallPaper(), nullptr);
  UpdateWindowTree(form->Handle());
}

TEST_F(FlexPanelTest, SelectionsAndTheFocusRectangleAreOutlined) {
  auto* plain = new TFlexPanel(form.get());
  plain->SetBounds(220, 10, 70, 120);
  plain->SetBevelOuter(bvNone);
  plain->SelectionPen()->SetColor(Rgb(255, 0, 0));
  plain->FocusedPen()->SetColor(Rgb(0, 0, 255));
  plain->selections.Add(vRect<int>(5, 5, 30, 25));
  plain->selections.Add(vRect<int>(20, 30, 60, 50));
  plain->SetNewFocusRect(vRect<int>(10, 70, 50, 100));
  struct Point {
    int x, y;
    TColor colour;
  } points[] = {{5, 5, Rgb(255, 0, 0)},   {29, 24, Rgb(255, 0, 0)}, {20, 30, Rgb(255, 0, 0)},
                {59, 49, Rgb(255, 0, 0)}, {10, 70, Rgb(0, 0, 255)}, {49, 99, Rgb(0, 0, 255)}};
  for (const Point& p : points) EXPECT_EQ(ctltest::ScreenPixel(plain, p.x, p.y), p.colour) << p.x << "," << p.y;
  const TColor face = ctltest::ScreenPixel(plain, 15, 15);
  EXPECT_NE(face, Rgb(255, 0, 0));
  EXPECT_NE(ctltest::ScreenPixel(plain, 30, 25), Rgb(255, 0, 0));
  ctltest::SaveShot(form->Handle(), "flex_panel_selections");

  plain->SetNewFocusRect(vRect<int>(TFlexPanel::kNoFocusRect, 0, 0, 0));
  EXPECT_EQ(ctltest::ScreenPixel(plain, 10, 70), face);
  EXPECT_EQ(ctltest::ScreenPixel(plain, 49, 99), face);
}

}  // namespace
