/*
 * Supplies the default behaviour of an engine: it stores the view's geometry, focus and key state,
 * answers hit tests, and leaves painting, cursor moves and mouse handling as empty bodies for
 * derived engines. The public colour calls pass through four private helpers to the driver's
 * presets, so a colour set without a driver is dropped. SetXYOffset hands the origin only to a
 * driver present at that moment; after attaching one, call it again. Two free functions build the
 * shift states that hosts pass in.
 */
#include "QolnLib/display/vInteractiveEngine.h"

#include "QolnLib/display/vColor.h"
#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Paint.h"

namespace {

// Preset numbers of the engine colours.
constexpr int32_t kSelectionBrush = 14;
constexpr int32_t kFocusBrush = 11;
constexpr int32_t kMarkedLineBrush = 12;
constexpr int32_t kOutsideBrush = 13;
constexpr int32_t kBackgroundBrush = 9;
constexpr int32_t kVGridPen = 7;
constexpr int32_t kHGridPen = 8;

constexpr TColor kNoDriverColour = 1;

}  // namespace

// A destructor reaches no override of a more derived class, which is already gone by now; the
// qualified call makes that plain. A derived engine must release its own drawing resources in its
// own destructor.
vInteractiveEngine::~vInteractiveEngine() { vInteractiveEngine::DeleteCanvas(); }

bool vInteractiveEngine::IsInvalidRegions() { return false; }

void vInteractiveEngine::SetInformedObject(vVariableValueSourcer* object) { InformedObject = object; }

vVariableValueSourcer* vInteractiveEngine::GetInformedObject() { return InformedObject; }

void vInteractiveEngine::GetCursorPosInPixels(int32_t& x, int32_t& y) { x = y = 0; }

void vInteractiveEngine::MoveCursorToPixPoint(int32_t, int32_t, vDirectionSet*) {}

void vInteractiveEngine::MoveCursorTo(int32_t, int32_t, vDirectionSet*, bool, bool) {}

void vInteractiveEngine::SetFocus(bool focused) { Focused = focused; }

void vInteractiveEngine::SetXYOffset(int32_t x, int32_t y) {
  XOffset = x;
  YOffset = y;
  if (DisplayDriver) {
    DisplayDriver->OriginX = x;
    DisplayDriver->OriginY = y;
  }
}

// Both far edges count as inside: with an offset of 10 and a width of 100, x from 10 to 110 is
// accepted. The sums are made in 64 bits so that a large offset plus size cannot overflow.
bool vInteractiveEngine::IsInPixRect(int32_t x, int32_t y) {
  return XOffset <= x && int64_t(x) <= int64_t(XOffset) + VisualWidth && YOffset <= y &&
         int64_t(y) <= int64_t(YOffset) + VisualHeight;
}

void vInteractiveEngine::DeleteCanvas() {
  // A borrowed driver is neither deleted nor detached, and DisplayDriver keeps pointing to it. For
  // an owned one the pointer is cleared too, so the destructor's call does nothing after an
  // earlier DeleteCanvas.
  if (OwnsDisplayDriver && DisplayDriver) {
    // Cleared before the delete, so that the driver no longer refers to this engine while it is
    // being destroyed.
    DisplayDriver->OwnerEngine = nullptr;
    delete DisplayDriver;
    DisplayDriver = nullptr;
  }
  OwnsDisplayDriver = false;
}

void vInteractiveEngine::SetVisualSize(int32_t width, int32_t height) {
  VisualWidth = width;
  VisualHeight = height;
}

// Goes through the virtual Invalidate, so an engine that overrides only that one also changes what
// Refresh does.
void vInteractiveEngine::Refresh() { Invalidate(); }

void vInteractiveEngine::Invalidate() {
  if (!DisplayDriver) return;
  // A zero handle must stop here: InvalidateRect with a null window would invalidate every window
  // on the screen.
  if (HWND window = DisplayDriver->CheckWinHandle()) {
    const RECT r{0, 0, VisualWidth, VisualHeight};
    InvalidateRect(window, &r, FALSE);
  }
}

// The value 1 comes back both without a driver and when the driver has no brush for the number. It
// is also an ordinary colour, so a caller that must tell the cases apart has to ask
// IsDisplayDriverAssigned first.
TColor vInteractiveEngine::BrushColour(int32_t preset) {
  const vBrush* brush = DisplayDriver ? DisplayDriver->BrushPreset(preset) : nullptr;
  return brush ? brush->color : kNoDriverColour;
}

TColor vInteractiveEngine::PenColour(int32_t preset) {
  const vPen* pen = DisplayDriver ? DisplayDriver->PenPreset(preset) : nullptr;
  return pen ? pen->color : kNoDriverColour;
}

void vInteractiveEngine::SetBrushColour(int32_t preset, TColor colour) {
  if (DisplayDriver) DisplayDriver->SetPresetBrushColor(preset, VColorToRGB(colour));
}

void vInteractiveEngine::SetPenColour(int32_t preset, TColor colour) {
  if (DisplayDriver) DisplayDriver->SetPresetPenColor(preset, VColorToRGB(colour));
}

TColor vInteractiveEngine::GetColorOfSelection() { return BrushColour(kSelectionBrush); }
void vInteractiveEngine::SetColorOfSelection(TColor colour) { SetBrushColour(kSelectionBrush, colour); }
TColor vInteractiveEngine::GetColorOfHGrid() { return PenColour(kHGridPen); }
void vInteractiveEngine::SetColorOfHGrid(TColor colour) { SetPenColour(kHGridPen, colour); }
TColor vInteractiveEngine::GetColorOfVGrid() { return PenColour(kVGridPen); }
void vInteractiveEngine::SetColorOfVGrid(TColor colour) { SetPenColour(kVGridPen, colour); }
TColor vInteractiveEngine::GetColorOfFocus() { return BrushColour(kFocusBrush); }
void vInteractiveEngine::SetColorOfFocus(TColor colour) { SetBrushColour(kFocusBrush, colour); }
TColor vInteractiveEngine::GetColorOfMarkedLine() { return BrushColour(kMarkedLineBrush); }
void vInteractiveEngine::SetColorOfMarkedLine(TColor colour) { SetBrushColour(kMarkedLineBrush, colour); }
TColor vInteractiveEngine::GetColorOfOutBk() { return BrushColour(kOutsideBrush); }
void vInteractiveEngine::SetColorOfOutBk(TColor colour) { SetBrushColour(kOutsideBrush, colour); }
TColor vInteractiveEngine::GetColorOfBk() { return BrushColour(kBackgroundBrush); }
void vInteractiveEngine::SetColorOfBk(TColor colour) { SetBrushColour(kBackgroundBrush, colour); }

void vInteractiveEngine::LoadDefaultsFromCanvas() {
  // Without an assigned handle there is no device context to read, so Font and Brush keep their
  // present values.
  if (!DisplayDriver || !DisplayDriver->IsHandleAssigned()) return;
  DisplayDriver->CopyFontTo(Font);
  DisplayDriver->CopyBrushTo(Brush);
}

bool vInteractiveEngine::IsDisplayDriverAssigned() { return DisplayDriver != nullptr; }

vRect<int>* vInteractiveEngine::IsInRects(int32_t x, int32_t y, ObjArray<vRect<int>>& rects) {
  for (int32_t i = 0; i < rects.count; ++i) {
    vRect<int>* r = rects.GetOrderedItem(i);
    vRect<int> n;
    // The test runs on a normalised copy, so a rectangle with left 50 and right 20 still holds x =
    // 30. The returned pointer is to the list's own item, whose edges may still be swapped. Where
    // rectangles overlap or share an edge, the lowest index wins.
    r->GetNormalized(n);
    if (n.left <= x && x <= n.right && n.top <= y && y <= n.bottom) return r;
  }
  return nullptr;
}

void vInteractiveEngine::DoPaint() {}

void vInteractiveEngine::KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet*) {
  // The caller may pass the engine's own ShiftState, which then needs no copy. HeldKeys follows
  // the key codes alone and does not depend on what shift contains.
  if (&shift != &ShiftState) ShiftState = shift;
  if (key == kVkControl) HeldKeys.Include(vssCtrl);
  if (key == kVkShift) HeldKeys.Include(vssShift);
}

void vInteractiveEngine::KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet*) {
  if (&shift != &ShiftState) ShiftState = shift;
  if (key == kVkControl) HeldKeys.Exclude(vssCtrl);
  if (key == kVkShift) HeldKeys.Exclude(vssShift);
}

void vInteractiveEngine::MouseDown(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseUp(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseDblClick(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseMove(int32_t, int32_t, vShiftState&) {}
bool vInteractiveEngine::MouseLeave(int32_t, int32_t, vShiftState&) { return true; }
void vInteractiveEngine::DoChar(char32_t, vShiftState&) {}
void vInteractiveEngine::MouseWheel(vShiftState&, int32_t, int32_t, int32_t, bool&) {}
zvar vInteractiveEngine::GetText() { return zvar(); }

vShiftState KeyboardShiftState() {
  vShiftState shift;
  const struct {
    int vk;
    V_Classes__1 member;
  } keys[] = {{VK_SHIFT, vssShift},       {VK_CONTROL, vssCtrl},      {VK_LSHIFT, vssLeftShift},
              {VK_LCONTROL, vssLeftCtrl}, {VK_RSHIFT, vssRightShift}, {VK_RCONTROL, vssRightCtrl}};
  // GetKeyState sets the sign bit while a key is down; the low bit is only the toggle state, so
  // the test is for a negative value. Right Shift held alone gives both vssShift and
  // vssRightShift, because VK_SHIFT answers for either side.
  for (const auto& k : keys)
    if (GetKeyState(k.vk) < 0) shift.Include(k.member);
  return shift;
}

// The mouse flags do not tell left modifier keys from right ones, so the sided members stay out of
// the result. MK_SHIFT | MK_LBUTTON gives vssShift and vssLeftButton.
vShiftState MouseKeysShiftState(uint32_t keys) {
  vShiftState shift;
  if (keys & MK_SHIFT) shift.Include(vssShift);
  if (keys & MK_CONTROL) shift.Include(vssCtrl);
  if (keys & MK_LBUTTON) shift.Include(vssLeftButton);
  if (keys & MK_RBUTTON) shift.Include(vssRightButton);
  if (keys & MK_MBUTTON) shift.Include(vssMiddleButton);
  return shift;
}
