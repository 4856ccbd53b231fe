// TTransparentArrow: the outline and the window's shape, hot tracking,
// dragging an end point, the drop target, the colour fade and the meter.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Transparentarrow.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/Screen.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Regions.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowSystem.h"

namespace {

using ctltest::MakePicture;
using ctltest::Rgb;

// Takes drops left of x = 200, snapped to tens; refuses the rest.
class LeftHalfTarget : public vThrowPointTarget {
public:
  // The division rounds down to tens, so 147 becomes 140. The placed point is filled in even on a
  // refusal, and the result tells the arrow whether to use it.
  bool CheckThrowPoint(TTransparentArrow*, int x, int y, int& placedX, int& placedY, bool probe) override {
    (probe ? probes : drops)++;
    placedX = x / 10 * 10;
    placedY = y / 10 * 10;
    return x < 200;
  }
  int probes = 0, drops = 0;
};

class ArrowTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(50, 50, 420, 320);
    form->SetColor(Rgb(250, 245, 230));
    arrow = new TTransparentArrow(form.get());
    arrow->SetParent(form.get());
    form->Show();
    // Every test starts from these end points. The arrow is drawn 3 pixels right of and below
    // them, which is why the tests aim at 53 for an end at 50.
    arrow->SetPos(50, 50, 250, 150);
    Pump();
  }
  // Screen point of a point in the form's client area.
  POINT OnScreen(int x, int y) {
    const TPoint p = form->ClientToScreen(TPoint(x, y));
    return POINT{p.x, p.y};
  }
  void MoveOnForm(int x, int y) {
    sim.MoveTo(OnScreen(x, y));
    Pump();
  }
  void PressOnForm(int x, int y, MouseButton button = MouseButton::Left) {
    // The pointer goes there first, so the arrow already knows which end is under it when the
    // button goes down.
    MoveOnForm(x, y);
    // A second between presses keeps two of them at one place from counting as a double click.
    clock.Advance(1000);
    sim.Press(button);
    Pump();
  }
  void Release(MouseButton button = MouseButton::Left) {
    sim.Release(button);
    Pump();
  }
  TColor FormPixel(int x, int y) {
    // The form and its children are repainted before the read, so the pixel is the current look of
    // the parent with the arrow on top.
    RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    return ctltest::SurfacePixel(form->Handle(), x, y);
  }

  TTransparentArrow* arrow = nullptr;
};

TEST_F(ArrowTest, ShaftHalfHeight) {
  struct Case {
    int lineWidth, width, half;
  };
  // A line width of 0 takes a quarter of the arrow width but at least 1: 8 gives 2, while 3 and 2
  // both give 1. A positive line width is used as it stands, and -4 with a width of 12 gives 3.
  for (const Case& c : {Case{0, 8, 2}, Case{0, 3, 1}, Case{0, 2, 1}, Case{5, 8, 5}, Case{-4, 12, 3}}) {
    arrow->SetarrowWidth(c.width);
    arrow->SetarrowLineWidth(c.lineWidth);
    const auto& t = arrow->OutlineTemplate();
    EXPECT_EQ(t[0].y, c.half) << c.lineWidth << "/" << c.width;
    // Points 0 and 15 are the two sides of the shaft, mirrored about the axis the template lies
    // on.
    EXPECT_EQ(t[15].y, -c.half);
    EXPECT_EQ(t[2].y, c.width) << "the barb";
    // The ends are 200 and 100 apart, a length of 223.6 cut to 223. Counting starts at 0, so the
    // tip is at 222.
    EXPECT_EQ(t[7].x, 223 - 1) << "the template runs the arrow's length";
  }
}

TEST_F(ArrowTest, PlacedBetweenItsEndPoints) {
  EXPECT_EQ(arrow->x1(), 50);
  EXPECT_EQ(arrow->y1(), 50);
  EXPECT_EQ(arrow->x2(), 250);
  EXPECT_EQ(arrow->y2(), 150);
  // The window has to reach 4 pixels beyond each end point to hold the end squares, 50 - 4 = 46,
  // and at the far side kShift more for the shifted drawing.
  EXPECT_LE(arrow->Left(), 46);
  EXPECT_LE(arrow->Top(), 46);
  EXPECT_GE(arrow->Left() + arrow->Width(), 254 + TTransparentArrow::kShift);
  EXPECT_GE(arrow->Top() + arrow->Height(), 154 + TTransparentArrow::kShift);
  EXPECT_TRUE(arrow->RegionCurrent());

  // The same value again rebuilds nothing.
  arrow->Setx1(50);
  EXPECT_TRUE(arrow->RegionCurrent());
  // Moving one coordinate leaves the other end where it was, although the window itself is placed
  // again.
  arrow->Setx1(60);
  EXPECT_EQ(arrow->x1(), 60);
  EXPECT_EQ(arrow->x2(), 250);

  // Start and end at one place: nothing is rebuilt.
  const TRect bounds = arrow->BoundsRect();
  // Two equal points give the arrow no direction, so the call leaves the old bounds.
  arrow->PlaceArrow(100, 100, 100, 100);
  EXPECT_EQ(arrow->BoundsRect(), bounds);
}

TEST_F(ArrowTest, OutlineFollowsTheClampedPoints) {
  // Both ends are out of reach: x1 is held at 0 and y2 at the parent's height. The outline has to
  // be built from the held values, or the drawn arrow and its reported points would part.
  arrow->SetPos(-30, 50, 250, 5000);
  EXPECT_EQ(arrow->x1(), 0);
  EXPECT_EQ(arrow->y2(), form->Height());
  // The polygon is in the arrow's own client coordinates, so Left and Top are added to compare it
  // with points on the form.
  const TPoint first = arrow->BodyPolygon()[0];
  EXPECT_NEAR(first.x + arrow->Left(), 0, 4) << "the outline starts at the held point";
  EXPECT_NEAR(first.y + arrow->Top(), 50, 4);
}

TEST_F(ArrowTest, WindowIsCutToTheArrow) {
  // The middle of the line from (50, 50) to (250, 150), plus the 3 pixel shift.
  const POINT shaft = OnScreen(150 + 3, 100 + 3);
  EXPECT_EQ(WindowFromPoint(shaft), arrow->Handle());
  EXPECT_EQ(WindowFromPoint(OnScreen(53, 53)), arrow->Handle()) << "the start square";
  const POINT off = OnScreen(70, 140);  // inside the bounding box, off the arrow
  EXPECT_EQ(WindowFromPoint(off), form->Handle());
  EXPECT_EQ(FormPixel(70, 140), Rgb(250, 245, 230)) << "the parent shows through";
  EXPECT_EQ(FormPixel(153, 103), clBlack) << "the centre line";
  EXPECT_EQ(FormPixel(152, 105), clSilver) << "the body beside it";
  EXPECT_EQ(FormPixel(250 + 3, 150 + 3), clRed) << "the end square";
  // GetWindowRgn copies into a region that must already exist and answers ERROR when the window
  // has none. The copy belongs to the caller, hence the DeleteObject.
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(arrow->Handle(), shape), ERROR);
  DeleteObject(shape);
}

// FocusedPoint is 0 for the start, 1 for the end and -1 for neither. Being hot concerns the arrow
// as a whole, so OnSetFocus is raised once on entry and once on leaving, not when the pointer goes
// from one part to another.
TEST_F(ArrowTest, HotTrackingAndFocusedPoints) {
  std::vector<bool> told;
  arrow->OnSetFocus = [&](TObject*, bool is) { told.push_back(is); };
  MoveOnForm(153, 103);
  EXPECT_TRUE(arrow->Hot());
  EXPECT_EQ(arrow->FocusedPoint(), -1);
  MoveOnForm(50 + 3 - 4, 50 + 3 - 4);  // the square's corner counts
  EXPECT_EQ(arrow->FocusedPoint(), 0);
  MoveOnForm(252, 152);
  EXPECT_EQ(arrow->FocusedPoint(), 1);
  // x = 249 is the left edge of the end square, 4 pixels from its drawn centre at 253.
  EXPECT_EQ(FormPixel(250 + 3 - 4, 150 + 3), clWhite) << "the focused square's outline";
  MoveOnForm(70, 140);
  EXPECT_FALSE(arrow->Hot());
  EXPECT_EQ(arrow->FocusedPoint(), -1);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(ArrowTest, DragIsHeldInsideTheParent) {
  MoveOnForm(53, 53);
  PressOnForm(53, 53);
  EXPECT_TRUE(arrow->Dragging());
  // Capture keeps the moves coming to the arrow after the pointer has left its narrow shape or
  // even the form.
  EXPECT_EQ(GetCapture(), arrow->Handle());
  // The drag takes off the 3 pixel shift, so a pointer at (123, 63) puts the end at (120, 60).
  MoveOnForm(123, 63);
  EXPECT_EQ(arrow->x1(), 120);
  EXPECT_EQ(arrow->y1(), 60);
  // Unlike SetPos, which holds a point at the edge, a drag beyond the parent is ignored, so x1
  // remains 120 and does not become 0.
  MoveOnForm(-40, 63);
  EXPECT_EQ(arrow->x1(), 120) << "outside the parent: the point stays";
  MoveOnForm(103, 33);
  EXPECT_EQ(arrow->x1(), 100);
  EXPECT_EQ(arrow->y1(), 30);
  Release();
  EXPECT_FALSE(arrow->Dragging());
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_EQ(WindowFromPoint(OnScreen(103, 33)), arrow->Handle()) << "the shape moved along";
}

TEST_F(ArrowTest, DropTargetDecides) {
  LeftHalfTarget target;
  arrow->ThrowPointTarget = &target;
  MoveOnForm(253, 153);
  PressOnForm(253, 153);
  MoveOnForm(150, 120);
  EXPECT_EQ(Screen->Cursor(), crDrag) << "the target would take it here";
  Release();
  EXPECT_EQ(target.drops, 1);
  // The target is given the end point and not the pointer: 150 - 3 = 147 is snapped to 140.
  // Snapping the pointer itself would have given 150.
  EXPECT_EQ(arrow->x2(), 140) << "placed where the target said";
  EXPECT_EQ(arrow->y2(), 110);
  EXPECT_EQ(Screen->Cursor(), arrow->Cursor());
  EXPECT_EQ(arrow->EndRamp()[0], clLime);

  // Refused: the point stays where the drag left it, red fading in from the
  // darkest shade over 15 ticks.
  MoveOnForm(143, 113);
  PressOnForm(143, 113);
  // The end comes to x = 300, past the target's limit of 200, so the probe refuses it and the drag
  // cursor goes away.
  MoveOnForm(303, 213);
  EXPECT_EQ(Screen->Cursor(), arrow->Cursor());
  Release();
  EXPECT_EQ(arrow->x2(), 300);
  // The fade walks the ramp backwards, one shade a tick from index 15 to the pure colour at index
  // 0. One tick here and 14 in the loop make the 15 that end the animation.
  EXPECT_EQ(arrow->Brush2()->Color(), arrow->EndRamp()[15]);
  EXPECT_EQ(arrow->EndRamp()[0], clRed);
  EXPECT_TRUE(arrow->Animated());
  arrow->DoTick();
  EXPECT_EQ(arrow->Brush2()->Color(), arrow->EndRamp()[14]);
  for (int i = 0; i < 14; ++i) arrow->DoTick();
  EXPECT_EQ(arrow->Brush2()->Color(), clRed);
  EXPECT_FALSE(arrow->Animated());
  EXPECT_EQ(FormPixel(303, 213), clRed) << "the last shade reached the screen";
  // The target lives on this test's stack while the arrow lasts as long as the form, so the
  // pointer is cleared before the target goes.
  arrow->ThrowPointTarget = nullptr;
}

TEST_F(ArrowTest, ColourRamps) {
  TTransparentArrow::Ramp ramp{};
  // Each channel moves by 12 per step by itself. A step that would take it out of range is left
  // out, not cut to the limit: 128 falls ten times to 8 and stays there, while 255 reaches 255 -
  // 15 * 12 = 75.
  TTransparentArrow::BuildColorRamp(ramp, Rgb(255, 128, 12), -12);
  EXPECT_EQ(ramp[1], Rgb(243, 116, 12)) << "a channel of 12 or less stays";
  EXPECT_EQ(ramp[10], Rgb(135, 8, 12));
  EXPECT_EQ(ramp[11], Rgb(123, 8, 12)) << "held above 0";
  EXPECT_EQ(ramp[15], Rgb(75, 8, 12));
  // Red would become 262 and so stays at 250, while the other channels go on rising.
  TTransparentArrow::BuildColorRamp(ramp, Rgb(250, 0, 100), 12);
  EXPECT_EQ(ramp[1], Rgb(250, 12, 112)) << "held below 255";
  arrow->Brush1()->SetColor(clBtnFace);
  EXPECT_EQ(arrow->StartRamp()[0], ColorToRGB(clBtnFace)) << "system colours are resolved first";
}

TEST_F(ArrowTest, ActivityMeterFalls) {
  arrow->SetCenterImage(MakePicture(form.get(), 12, 20, Rgb(0, 0, 120)));
  Pump();
  // Each tick takes off 0.2 and stops at zero: 0.3 falls to 0.1 and then to exactly 0, not to
  // -0.1.
  arrow->SetActivityLevel(0.3f);
  EXPECT_FALSE(arrow->PeakSeen());
  arrow->DoTick();
  EXPECT_NEAR(arrow->ActivityLevel(), 0.1, 1e-6);
  arrow->DoTick();
  EXPECT_EQ(arrow->ActivityLevel(), 0);
  arrow->SetActivityLevel(1.5f);
  EXPECT_TRUE(arrow->PeakSeen());
  // At 0.2 a tick even 1.5 is used up in 8 ticks, so ten are enough to empty the meter.
  for (int i = 0; i < 10; ++i) arrow->DoTick();
  EXPECT_EQ(arrow->ActivityLevel(), 0);
  EXPECT_TRUE(arrow->PeakSeen()) << "the peak dot stays for good";

  // Raised again so that there is a level to draw when the pixels are read.
  arrow->SetActivityLevel(0.5f);
  const TRect c = arrow->CenterRect();
  // CenterRect is in the arrow's client coordinates, while FormPixel and the mouse helpers want
  // the form's.
  const TPoint at = arrow->ClientToParent(TPoint(c.Left + 2, c.Top + 2));
  EXPECT_EQ(FormPixel(at.x, at.y), Rgb(0, 0, 120)) << "the centre image";
  const int meterX = c.Left + (c.Right - c.Left - 1) / 2 + 1;
  const TPoint peak = arrow->ClientToParent(TPoint(meterX, c.Top + 1));
  EXPECT_EQ(FormPixel(peak.x, peak.y), clYellow) << "the peak dot";
  EXPECT_EQ(WindowFromPoint(OnScreen(at.x, at.y)), arrow->Handle()) << "the centre is part of the shape";
  PressOnForm(at.x, at.y);
  EXPECT_EQ(arrow->PressedPart, 1);
  Release();
  // Without the centre the same stretch of the arrow counts as shaft, so a press there reports
  // part 3 instead of 1.
  arrow->SetNeedCenter(false);
  Pump();
  PressOnForm(153, 103);
  EXPECT_EQ(arrow->PressedPart, 3);
  Release();
}

TEST_F(ArrowTest, PopupMenuPerEnd) {
  auto* menu1 = new TPopupMenu(form.get());
  auto* menu2 = new TPopupMenu(form.get());
  auto* standard = new TPopupMenu(form.get());
  for (TPopupMenu* m : {menu1, menu2, standard}) m->Items()->Add(new TMenuItem(m));
  arrow->SetPopupMenu1(menu1);
  arrow->SetPopupMenu2(menu2);
  arrow->SetPopupMenu(standard);
  struct Case {
    int x, y;
    TPopupMenu* menu;
    int part;
  };
  // The start and the end open their own menus, and the shaft falls back on the ordinary
  // PopupMenu. PressedPart is set by right presses too: 0 start, 2 end, 3 shaft.
  for (const Case& c : {Case{53, 53, menu1, 0}, Case{253, 153, menu2, 2}, Case{153, 103, standard, 3}}) {
    MoveOnForm(c.x, c.y);
    PressOnForm(c.x, c.y, MouseButton::Right);
    EXPECT_NE(c.menu->Window(), nullptr) << c.x;
    EXPECT_EQ(arrow->PressedPart, c.part);
    c.menu->CloseMenu();
    Release(MouseButton::Right);
  }
  std::vector<TMouseButton> downs;
  // Attached after the right presses above, so the list can hold only the left press that follows.
  arrow->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) { downs.push_back(b); };
  PressOnForm(153, 103);
  Release();
  EXPECT_EQ(downs, std::vector<TMouseButton>{mbLeft});
}

TEST_F(ArrowTest, DeferredPlacement) {
  const int left = arrow->Left();
  HDWP batch = BeginDeferWindowPos(1);
  // While a handle is set here the arrow adds its move to the batch instead of carrying it out, so
  // Left keeps its old value until the batch ends.
  arrow->DeferHandle = batch;
  arrow->SetPos(150, 150, 300, 200);
  EXPECT_EQ(arrow->Left(), left) << "the move waits for the batch";
  // Ended through the arrow's field and not through batch, because each DeferWindowPos call may
  // return a different handle. The field is then cleared, since an ended batch cannot be used
  // again.
  EndDeferWindowPos(arrow->DeferHandle);
  arrow->DeferHandle = 0;
  Pump();
  EXPECT_EQ(arrow->x1(), 150);
  EXPECT_EQ(arrow->y2(), 200);
}

TEST_F(ArrowTest, RemovedPicturesAndMenus) {
  // A separate owner, so that the pictures and menus can be destroyed while the arrow is still
  // alive.
  auto elsewhere = std::make_unique<TComponent>(nullptr);
  TImage* points = MakePicture(elsewhere.get(), 24, 8, clFuchsia);
  TImage* centre = MakePicture(elsewhere.get(), 10, 10, clNavy);
  TImage* muted = MakePicture(elsewhere.get(), 10, 10, clMaroon);
  auto* menu1 = new TPopupMenu(elsewhere.get());
  auto* menu2 = new TPopupMenu(elsewhere.get());
  arrow->SetPointImages(points);
  arrow->SetCenterImage(centre);
  arrow->SetCenterImageMuted(muted);
  arrow->SetMuted(true);
  arrow->SetPopupMenu1(menu1);
  arrow->SetPopupMenu2(menu2);
  // One menu is held by two properties. Clearing the second must not end the arrow's watch on the
  // menu, or PopupMenu1 would keep a dangling pointer after the reset below.
  arrow->SetPopupMenu(menu1);
  arrow->SetPopupMenu(nullptr);  // PopupMenu1 still holds that menu
  EXPECT_EQ(FormPixel(53, 53), clFuchsia) << "a cell of the point pictures";
  EXPECT_FALSE(arrow->Animated());
  elsewhere.reset();
  EXPECT_EQ(arrow->PointImages(), nullptr);
  EXPECT_EQ(arrow->CenterImage(), nullptr);
  EXPECT_EQ(arrow->CurrentCenterImage(), nullptr);
  EXPECT_EQ(arrow->PopupMenu1(), nullptr);
  EXPECT_EQ(arrow->PopupMenu2(), nullptr);
  // With the point pictures gone the ends are drawn with their brushes again, so the colour
  // animation returns and the start square shows lime.
  EXPECT_TRUE(arrow->Animated());
  EXPECT_EQ(FormPixel(53, 53), clLime);
  // From here on the steps only have to run through: a right press, a level change and a tick with
  // the former menus and pictures gone.
  MoveOnForm(53, 53);
  PressOnForm(53, 53, MouseButton::Right);
  Release(MouseButton::Right);
  arrow->SetActivityLevel(0.5f);
  arrow->DoTick();
}

TEST_F(ArrowTest, LooksInTheirStates) {
  arrow->SetCenterImage(MakePicture(form.get(), 14, 24, Rgb(40, 40, 140)));
  arrow->SetActivityLevel(0.6f);
  auto* hot = new TTransparentArrow(form.get());
  hot->SetParent(form.get());
  hot->SetPos(60, 220, 330, 180);
  hot->Brush()->SetColor(Rgb(120, 170, 230));
  // The hot look is set directly, without the mouse, so it holds while the other arrows are set up
  // and the picture is taken.
  hot->SetHotFocused(true);
  hot->SetFocusedPoint(1);
  auto* thick = new TTransparentArrow(form.get());
  thick->SetParent(form.get());
  thick->SetarrowWidth(14);
  thick->SetarrowLineWidth(4);
  thick->SetPos(350, 40, 300, 250);
  Pump();
  // Called for the repaint it causes before the shot; the colour itself is not used.
  FormPixel(0, 0);
  ctltest::SaveShot(form->Handle(), "transparent_arrows");
  Transparentarrow::Register();
  const auto page = PaletteComponents("Qoln");
  EXPECT_NE(std::find(page.begin(), page.end(), TTransparentArrow::StaticClass()), page.end());
}

}  // namespace
