// TUpDown.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "platform/rtl/FloatFormat.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"

// Implements a pair of arrow buttons that steps an integer within a range and can be tied to a
// sibling control whose text shows the number. Mouse presses and the Up and Down keys caught from
// that sibling both end in Press, which reads the current value, steps it, asks OnChanging, stores
// and writes it, then fires OnClick. The sibling's window procedure is replaced while the tie
// lasts, so it must be put back before this object goes away. With a sibling attached, its text
// counts as the value as long as it parses and lies in range; otherwise position_ does.
VCL_DEFINE_CLASS(TCustomUpDown)
void TCustomUpDown::RegisterProperties(TPropertyRegistrar<TCustomUpDown>& r) {
  r.Enumeration("AlignButton", &TCustomUpDown::AlignButton, &TCustomUpDown::SetAlignButton, {"udLeft", "udRight"})
      .SetDefault(udRight);
  r.Boolean("ArrowKeys", &TCustomUpDown::ArrowKeys, &TCustomUpDown::SetArrowKeys).SetDefault(true);
  r.Object("Associate", &TCustomUpDown::Associate, &TCustomUpDown::SetAssociate);
  r.Boolean("Enabled", &TCustomUpDown::Enabled, &TCustomUpDown::SetEnabled).SetDefault(true);
  r.Integer("Increment", &TCustomUpDown::Increment, &TCustomUpDown::SetIncrement).SetDefault(1);
  r.Integer("Max", &TCustomUpDown::Max, &TCustomUpDown::SetMax).SetDefault(100);
  r.Integer("Min", &TCustomUpDown::Min, &TCustomUpDown::SetMin).SetDefault(0);
  r.Enumeration("Orientation", &TCustomUpDown::Orientation, &TCustomUpDown::SetOrientation,
                {"udHorizontal", "udVertical"})
      .SetDefault(udVertical);
  r.Integer("Position", &TCustomUpDown::Position, &TCustomUpDown::SetPosition).SetDefault(0);
  r.Boolean("Thousands", &TCustomUpDown::Thousands, &TCustomUpDown::SetThousands).SetDefault(true);
  r.Boolean("Visible", &TCustomUpDown::Visible, &TCustomUpDown::SetVisible).SetDefault(true);
  r.Boolean("Wrap", &TCustomUpDown::Wrap, &TCustomUpDown::SetWrap).SetDefault(false);
  r.Event("OnChanging");
  r.Event("OnClick");
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TUpDown)

TCustomUpDown::TCustomUpDown(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 16, 24);
  // The buttons never take the focus away from the associate.
  SetTabStop(false);
  // Without csClickEvents a release does not run the inherited Click; OnClick is fired from Press
  // through ButtonClick instead. A fast second press still reaches MouseDown and steps again.
  controlStyle_ >> csClickEvents;
  controlStyle_ >> csDoubleClicks;
  controlStyle_ << csOpaque;
  color_ = clBtnFace;
}

TCustomUpDown::~TCustomUpDown() { Unhook(); }

// Restores the saved window procedure. The hook captures this object, so leaving it in place after
// destruction would call into freed memory.
void TCustomUpDown::Unhook() {
  if (!associate_) return;
  associate_->WindowProc = std::move(associateProc_);
  associateProc_ = nullptr;
  associate_->RemoveFreeNotification(this);
  associate_ = nullptr;
}

void TCustomUpDown::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == associate_) {
    // Its window procedure goes with it.
    associateProc_ = nullptr;
    associate_ = nullptr;
  }
}

void TCustomUpDown::SetAssociate(TWinControl* control) {
  if (control == associate_) return;
  // The old tie is dropped before the new control is checked, so null or a control with another
  // parent leaves no associate at all.
  Unhook();
  // As the VCL has it: only a sibling can be a buddy.
  if (!control || control == this || control->Parent() != Parent()) return;
  associate_ = control;
  associate_->FreeNotification(this);
  // Saved before it is overwritten; the hook below passes on to it whatever it does not take
  // itself.
  associateProc_ = associate_->WindowProc;
  associate_->WindowProc = [this](TMessage& message) {
    if (message.Msg == WM_KEYDOWN && arrowKeys_ && Enabled() &&
        (message.WParam == VK_UP || message.WParam == VK_DOWN)) {
      Press(message.WParam == VK_UP ? btNext : btPrev);
      message.Result = 0;
      return;
    }
    associateProc_(message);
  };
  PlaceBesideAssociate();
  WriteAssociate();
}

// Takes the buttons' width out of the associate. With buttons 16 wide and an associate at 10, 100
// wide, it shrinks to 84; udRight puts the buttons at 94, udLeft puts them at 10 and moves the
// associate to 26.
void TCustomUpDown::PlaceBesideAssociate() {
  if (!associate_) return;
  const int width = Width();
  associate_->SetWidth(std::max(0, associate_->Width() - width));
  // Computed before SetLeft below moves the associate, since udLeft needs its old left edge.
  const int left = alignButton_ == udRight ? associate_->Left() + associate_->Width() : associate_->Left();
  if (alignButton_ == udLeft) associate_->SetLeft(associate_->Left() + width);
  SetBounds(left, associate_->Top(), width, associate_->Height());
}

void TCustomUpDown::SetMin(int v) {
  min_ = v;
  // Min may be larger than Max, and std::clamp requires ordered bounds, hence the min and max of
  // the pair.
  position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
}

void TCustomUpDown::SetMax(int v) {
  max_ = v;
  position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
}

void TCustomUpDown::SetThousands(bool v) {
  if (thousands_ == v) return;
  thousands_ = v;
  WriteAssociate();
}

void TCustomUpDown::SetOrientation(TUDOrientation v) {
  if (orientation_ == v) return;
  orientation_ = v;
  Invalidate();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton v) { alignButton_ = v; }

AnsiString TCustomUpDown::PositionText(int v) const {
  // Widened first, because the lowest int has no positive counterpart in 32 bits.
  std::string digits = std::to_string(v < 0 ? -int64_t(v) : int64_t(v));
  // Works from the right: 1234567 gets a separator at index 4, then at 1, giving 1,234,567. The
  // sign is added afterwards so it does not shift the groups.
  if (thousands_)
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), 1, ThousandSeparator);
  return AnsiString(v < 0 ? "-" + digits : digits);
}

// Reads what the user typed, with spaces and separators removed. Empty text, trailing characters
// as in "12x", overflow or a value outside the range fall back to position_.
int TCustomUpDown::Position() const {
  if (!associate_) return position_;
  const AnsiString shown = associate_->Text();
  std::string text;
  for (char c : shown.view())
    if (c != ' ' && c != ThousandSeparator) text += c;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return position_;
  if (value < std::min(min_, max_) || value > std::max(min_, max_)) return position_;
  return value;
}

void TCustomUpDown::SetPosition(int v) {
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (v == position_) return;
  position_ = v;
  WriteAssociate();
  Invalidate();
}

void TCustomUpDown::WriteAssociate() {
  if (associate_) associate_->SetText(PositionText(position_));
}

bool TCustomUpDown::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomUpDown::ButtonClick(TUDBtnType button) {
  if (OnClick) OnClick(this, button);
}

// Steps from Position, so a number just typed is the starting point.
void TCustomUpDown::Press(TUDBtnType button) {
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  const int64_t step = button == btNext ? increment_ : -int64_t(increment_);
  // 64-bit arithmetic keeps the sum from overflowing. A reversed range reverses the step: with Min
  // 10, Max 0 and increment 1, btNext goes from 5 to 4.
  int64_t next = int64_t(Position()) + (min_ <= max_ ? step : -step);
  // Wrapping lands on the opposite end and drops the excess: in 0 to 100, 95 plus 10 becomes 0,
  // not 4.
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  // Asked before anything is stored, so a refusal leaves value and text as they were.
  if (!CanChange()) return;
  position_ = int(next);
  // A press always writes the text back, also at an end of the range.
  WriteAssociate();
  Invalidate();
  ButtonClick(button);
}

// Must split the area as Paint does: the upper or the right half is btNext.
TUDBtnType TCustomUpDown::ButtonAt(int x, int y) const {
  if (orientation_ == udVertical) return y < Height() / 2 ? btNext : btPrev;
  return x >= Width() / 2 ? btNext : btPrev;
}

void TCustomUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const TUDBtnType which = ButtonAt(x, y);
  // Holds the button drawn as pressed, or -1 for none.
  pressed_ = int(which);
  Invalidate();
  Press(which);
}

void TCustomUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  pressed_ = -1;
  Invalidate();
  inherited::MouseUp(button, shift, x, y);
}

void TCustomUpDown::Paint() {
  TCanvas* canvas = Canvas();
  const int w = Width(), h = Height();
  const bool vertical = orientation_ == udVertical;
  // Both halves share the same middle, so an odd size leaves no gap: height 25 gives rows 0 to 12
  // and 12 to 25.
  const TRect next = vertical ? TRect(0, 0, w, h / 2) : TRect(w / 2, 0, w, h);
  const TRect prev = vertical ? TRect(0, h / 2, w, h) : TRect(0, 0, w / 2, h);
  PaintArrowGlyph(canvas, PaintButtonFace(canvas, next, pressed_ == int(btNext), false),
                  vertical ? TArrowDirection::Up : TArrowDirection::Right, Enabled());
  PaintArrowGlyph(canvas, PaintButtonFace(canvas, prev, pressed_ == int(btPrev), false),
                  vertical ? TArrowDirection::Down : TArrowDirection::Left, Enabled());
}
