// TKnob: hot tracking, press and tune, the tuning hint, the wheel, the keys
// and the messages the knob routes itself.
#include <algorithm>
#include <cmath>

#include "QolnLib/controls/Tknob.h"
#include "QolnLib/controls/Vclutil.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win32/Input.h"

namespace {

constexpr UINT kReloadImages = WM_USER + 100;

bool IsKeyDown(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

// Follows one redirection: a param that names a substitute is replaced by it, while null or a
// param naming none comes back as it was. The wheel and the keys go through here; WMMouseDown
// makes its own choice because the key flags matter there.
TKnobParamValueHolder* TKnob::Substitute(TKnobParamValueHolder* p) const {
  if (p && p->SubstParamID() != kpiNone) return Id2Param(p->SubstParamID());
  return p;
}

void TKnob::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE:
      // With the flag down, the next mouse move, press, wheel turn or buffer rebuild runs
      // ApplyNewImages, which sizes the bitmaps and areas to the new client rectangle.
      imagesApplied_ = false;
      // The control layer keeps its bounds in step with the window here.
      return TCustomPanel::Dispatch(m);
    case kReloadImages:
      ImagesStale();
      return;
    case WM_SETFOCUS:
      ImagesStale();
      // The form learns which control is active from here.
      return TCustomPanel::Dispatch(m);
    case WM_KILLFOCUS:
      ImagesStale();
      // Losing focus ends a press as a release would, giving back the capture and a hidden
      // pointer. False keeps OnMouseUp from firing, since no button went up.
      WMMouseUp(m, false);
      return TCustomPanel::Dispatch(m);
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_KEYDOWN:
      return WMKeyDown(m);
    case WM_KEYUP:
      return WMKeyUp(m);
    case WM_MOUSEMOVE:
      return WMMouseMove(m);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return WMMouseDown(m);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return WMMouseUp(m, true);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // Windows sends a double-click message in place of the second button-down, so a check box
      // treats it as a press and quick clicks each step it. Other kinds drop it.
      if (kind_ == knbtpeCheckBox) WMMouseDown(m);
      return;
    case WM_MOUSEWHEEL:
      return WMMouseWheel(m);
    case CM_MOUSELEAVE:
      if (savedCursor_ != kNoSavedCursor) {
        SetCursor(savedCursor_);
        savedCursor_ = kNoSavedCursor;
      }
      // Hot tracking ends with the pointer gone; a press in progress keeps its state.
      if (!pressedParam_) {
        if (knobVal_->State() == kpsHotTracked) knobVal_->SetState(kpsNormal);
        if (trackVal_->State() == kpsHotTracked) trackVal_->SetState(kpsNormal);
      }
      return;
    default:
      return TCustomPanel::Dispatch(m);
  }
}

// ---- the pointer ----

void TKnob::WMMouseMove(TMessage& m) {
  if (!imagesApplied_) ApplyNewImages();
  const int x = m.XPos(), y = m.YPos();
  if (pressedParam_) {
    TuneTo(x, y);
    return;
  }
  TKnobParamValueHolder* p = FindParamByCoord(x, y);
  if (p) {
    // The cursor is saved just on the first hit. Moving straight from thumb to track finds a saved
    // value and leaves it, otherwise the thumb's cursor would be restored later as the control's
    // own.
    if (savedCursor_ == kNoSavedCursor) savedCursor_ = Cursor();
    SetCursor(p->Cursor());
    (p == knobVal_.get() ? trackVal_ : knobVal_)->SetState(kpsNormal);
    p->SetState(kpsHotTracked);
    return;
  }
  knobVal_->SetState(kpsNormal);
  trackVal_->SetState(kpsNormal);
  if (savedCursor_ != kNoSavedCursor) {
    SetCursor(savedCursor_);
    savedCursor_ = kNoSavedCursor;
  }
}

void TKnob::WMMouseDown(TMessage& m) {
  if (!Focused() && CanFocus()) SetFocus();
  if (!imagesApplied_) ApplyNewImages();
  const int x = m.XPos(), y = m.YPos();
  const WPARAM keys = m.Keys();
  lastPressX_ = int16_t(x);
  lastPressY_ = int16_t(y);
  TKnobParamValueHolder* p = FindParamByCoord(x, y);
  // The two part ways after the press: WMMouseUp clears pressedParam_ but leaves activeParam_,
  // which is what WMKeyDown acts on. A press that hits nothing clears both, so the value keys then
  // do nothing.
  activeParam_ = pressedParam_ = p;
  if (!p) return;
  if (p == knobVal_.get()) {
    const TRect a = p->Area();
    // Keeps the pointer's distance from the thumb's centre so the thumb does not jump when
    // grabbed. With Left 40, Width 20 and a press at 53, grabX_ is 3; if the track, starting at 0,
    // is then tuned directly, TuneTo passes 53 - 0 - 3 = 50, the thumb's centre.
    grabX_ = int16_t(x - a.Left - a.Width() / 2);
    grabY_ = int16_t(y - a.Top - a.Height() / 2);
  } else {
    grabX_ = grabY_ = 0;
  }
  p->SetState(kpsPressed);
  // A press whose keys do not match the param's own combination is handed to its substitute.
  // activeParam_ stays on the param under the pointer, which holds the pressed state and must get
  // it taken back on release.
  if (p->SubstParamID() != kpiNone && keys != ShiftStateToKeys(p->ShiftStateToChange()))
    pressedParam_ = Id2Param(p->SubstParamID());
  TKnobParamValueHolder* pressed = pressedParam_;
  if (!pressed) return;
  if ((keys & MK_LBUTTON) && (keys & MK_CONTROL)) {
    pressed->SetAutomated(!pressed->GetAutomated());
    // The press ends here: moving on must not tune.
    pressedParam_ = nullptr;
    return;
  }
  // The flags must match exactly: a combination of the left button alone does not start tuning
  // while Shift is also held.
  if (keys == ShiftStateToKeys(pressed->ShiftStateToChange())) {
    if (needHindWindow_) hintWindow_ = std::make_unique<THintWindow>(this);
    StartTuning(m);
    return;
  }
  pressedParam_ = nullptr;
  if (keys & MK_RBUTTON) {
    // A right press is finished here as a release, so OnMouseUp has fired and the press state is
    // clear before the menu opens. The local copy still names the param, as WMMouseUp sets
    // pressedParam_ to null.
    pressedParam_ = pressed;
    WMMouseUp(m, true);
    if (TPopupMenu* menu = pressed->PopupMenu()) {
      POINT at{0, 0};
      GetCursorPos(&at);
      menu->PopupComponent = this;
      menu->Popup(at.x, at.y);
    }
  }
}

void TKnob::StartTuning(TMessage& m) {
  // Capture keeps the moves coming while the pointer is outside the control; WMMouseUp gives it
  // back.
  SetCapture(Handle());
  TKnobParamValueHolder* p = pressedParam_;
  if (p->CursorForChange() == -1) {
    POINT at{0, 0};
    GetCursorPos(&at);
    // A stored position also marks the pointer as hidden. Windows counts ShowCursor calls, so
    // WMMouseUp uses this mark to make exactly one matching call that shows it again.
    savedPointer_ = TPoint(at.x, at.y);
    ShowCursor(FALSE);
  } else {
    Screen->SetCursor(p->CursorForChange());
  }
  if (kind_ == knbtpeCheckBox) {
    StepCheckBox();
  } else {
    tuneRefX_ = m.XPos();
    tuneRefY_ = m.YPos();
  }
}

// A check box goes one state further per press and starts again after its
// last; with one frame (or none) it turns between Min and Max.
void TKnob::StepCheckBox() {
  const double value = knobVal_->GetValue();
  const double min = knobVal_->GetMin(), max = knobVal_->GetMax();
  const int n = strip_.count;
  double next;
  if (n <= 1) {
    next = value >= max ? min : max;
  } else {
    // The values are spread so the first frame stands for Min and the last for Max. Three frames
    // over 0..1 give a step of 0.5, so presses go 0, 0.5, 1 and then back to 0.
    const double step = (max - min) / (n - 1);
    next = value + step;
    // The small tolerance lets a sum of steps that lands just above max through rounding still
    // count as the last state instead of wrapping too early.
    if (next > max + std::fabs(step) * 1e-9) next = min;
  }
  knobVal_->SetValue(next);
}

void TKnob::TuneTo(int x, int y) {
  TKnobParamValueHolder* p = pressedParam_;
  // A check box changes by presses only.
  if (kind_ == knbtpeCheckBox) return;
  if (p->DirectMouseDepend()) {
    const TRect a = p->Area();
    p->SetValue(p->PixPosInRectToValue(x - a.Left - grabX_, y - a.Top - grabY_));
  } else {
    int dx = 0, dy = 0;
    RollBackMousePointer(dx, dy);
    // MouseSensibility is the travel in pixels that covers the whole range, and one message may
    // move at most about half of it. With 200 over 0..1, a travel of 10 adds 10 * 1 / 200 = 0.05.
    // Zero or less leaves the value alone and avoids the division.
    const double half = p->MouseSensibility() * 0.5;
    if (half > 0) {
      int travel = 0;
      if (p->MouseXYDependency() == mdX) {
        travel = x - tuneRefX_;
        // Taking off dx keeps a pointer jump from being read as travel. At the left screen edge
        // the pointer goes from 0 to 6 and dx is -6, so the reference moves 6 to the right with
        // it.
        tuneRefX_ = x - dx;
      } else {
        // Window y grows downward, so the subtraction is turned round to make an upward move raise
        // the value.
        travel = tuneRefY_ - y;
        tuneRefY_ = y - dy;
      }
      const int limit = int(half);
      travel = std::clamp(travel, -limit, limit);
      p->SetValue(p->GetValue() + travel * (p->GetMax() - p->GetMin()) / (half * 2));
    }
  }
  UpdateHintWindow();
}

void TKnob::UpdateHintWindow() {
  if (!hintWindow_) return;
  // Passing false also turns the ordinary hint off while this window shows the value; WMMouseUp
  // turns it on again when autoHint_ is set.
  const AnsiString text = CalcCurrentHint(0, 0, false);
  if (text == hintWindow_->Caption()) return;
  TRect r = hintWindow_->CalcHintRect(100, text, nullptr);
  const TPoint corner = ClientToScreen(TPoint(0, Height()));
  r = TRect(corner.x, corner.y, corner.x + std::max(r.Width(), Width()), corner.y + r.Height());
  hintWindow_->Brush()->SetColor(clWhite);
  hintWindow_->ActivateHint(r, text);
}

void TKnob::RollBackMousePointer(int& dx, int& dy) {
  dx = dy = 0;
  POINT at{0, 0};
  GetCursorPos(&at);
  const int w = Screen->Width(), h = Screen->Height();
  POINT to = at;
  // A pointer on the screen's edge can move no further and tuning would stall there, so it is set
  // back inward. The axes are checked separately, so a corner moves both.
  if (at.y == h - 1) {
    to.y = h - 6;
    dy = 6;
  } else if (at.y == 0) {
    to.y = 6;
    dy = -6;
  }
  if (at.x == w - 1) {
    to.x = w - 6;
    dx = 6;
  } else if (at.x == 0) {
    to.x = 6;
    dx = -6;
  }
  if (dx != 0 || dy != 0) SetCursorPos(to.x, to.y);
}

void TKnob::WMMouseUp(TMessage& m, bool raiseMouseUp) {
  if (savedCursor_ != kNoSavedCursor) {
    SetCursor(savedCursor_);
    savedCursor_ = kNoSavedCursor;
  }
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  hintWindow_.reset();
  if (Screen) Screen->SetCursor(Cursor());
  if (autoHint_) SetShowHint(true);
  if (savedPointer_.x != kTKnobNoPointer) {
    TKnobParamValueHolder* p = pressedParam_;
    if (p && p->CursorForChange() == -1) {
      POINT now{0, 0};
      GetCursorPos(&now);
      // Areas are in client coordinates while the cursor calls use the screen's, so the corners
      // are converted before the pointer is held between them. Along the tuning axis it stays near
      // where it ended; across it, it returns to the saved position.
      const TPoint topLeft = ClientToScreen(p->Area().TopLeft());
      const TPoint bottomRight = ClientToScreen(p->Area().BottomRight());
      if (p->MouseXYDependency() == mdY)
        SetCursorPos(savedPointer_.x, std::clamp<int>(now.y, topLeft.y, std::max(topLeft.y, bottomRight.y)));
      else if (p->Area().Left != 0)
        SetCursorPos(std::clamp<int>(now.x, topLeft.x, std::max(topLeft.x, bottomRight.x)), savedPointer_.y);
    }
    // Shown again whatever happened since it was hidden.
    ShowCursor(TRUE);
    savedPointer_ = TPoint(kTKnobNoPointer, 0);
  }
  // This is the param that WMMouseDown marked as pressed, which can differ from pressedParam_
  // after a handover to a substitute.
  if (activeParam_) activeParam_->SetState(kpsNormal);
  lastPressX_ = -1;
  pressedParam_ = nullptr;
  // The event comes last, so its handler finds the capture, pointer and press state already reset.
  if (!raiseMouseUp || !OnMouseUp) return;
  // A button-up message names its button; a press acting as a release has it in the key flags.
  TMouseButton button = mbLeft;
  if (m.Msg == WM_RBUTTONUP || m.Keys() == MK_RBUTTON)
    button = mbRight;
  else if (m.Msg == WM_MBUTTONUP || m.Keys() == MK_MBUTTON)
    button = mbMiddle;
  OnMouseUp(this, button, TShiftState(), m.XPos(), m.YPos());
}

// ---- the wheel and the keys ----

void TKnob::WMMouseWheel(TMessage& m) {
  if (!imagesApplied_) ApplyNewImages();
  // Unlike the other mouse messages, the wheel message carries screen coordinates.
  const TPoint at = ScreenToClient(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
  TKnobParamValueHolder* p = Substitute(FindParamByCoord(at.x, at.y));
  // A default wheel param wins over whatever lies under the pointer, and works even when nothing
  // does.
  if (defaultParamForMouseWheel_ != kpiNone) p = Id2Param(defaultParamForMouseWheel_);
  if (!p) return;
  const bool accepts = p->WheelAccept() == watAlways ||
                       (p->WheelAccept() == watHotTracked && p->State() == kpsHotTracked);
  if (!accepts) return;
  double step = p->GetStep();
  if (p->Inverted()) step = -step;
  step *= p->WheelSpeedMultiplier();
  // Just the sign of the turn counts, one step per message. Turning forward lowers the value: from
  // 5 with step 1 and multiplier 2 it goes to 3, or to 7 when inverted.
  p->SetValue(GET_WHEEL_DELTA_WPARAM(m.WParam) > 0 ? p->GetValue() - step : p->GetValue() + step);
  m.Result = 1;
}

void TKnob::WMKeyDown(TMessage& m) {
  WORD key = WORD(m.WParam);
  // Tab and the other dialog keys still move between the form's controls.
  if (DoDialogKey(key, m.LParam)) return;
  if (TKnobParamValueHolder* p = Substitute(activeParam_)) {
    double step = p->GetStep();
    if (IsKeyDown(VK_CONTROL)) step *= 2;
    // VK_CONTROL reports either Ctrl key, so the left one doubles the step and the right one
    // passes both tests and makes it four times as large.
    if (IsKeyDown(VK_RCONTROL)) step *= 2;
    const double min = p->GetMin(), max = p->GetMax();
    switch (key) {
      case VK_PRIOR:
        p->SetValue(p->GetValue() + step);
        m.Result = 1;
        break;
      case VK_NEXT:
        p->SetValue(p->GetValue() - step);
        m.Result = 1;
        break;
      case VK_HOME:
      case VK_END: {
        double aim = (key == VK_HOME) != p->Inverted() ? max : min;
        // Pressing the key again at the end it aims for goes to the middle. Over 0..10 and not
        // inverted, Home gives 10, then 5, then 10 again.
        if (p->GetValue() == aim) aim = (max + min) * 0.5;
        p->SetValue(aim);
        m.Result = 1;
        break;
      }
      default:
        break;
    }
  }
  if (OnKeyDown) OnKeyDown(this, key, KnobKeyShift());
  Sleep(1);
}

void TKnob::WMKeyUp(TMessage& m) {
  WORD key = WORD(m.WParam);
  if (OnKeyUp) OnKeyUp(this, key, KnobKeyShift());
  Sleep(1);
}

// ---- the hint ----

AnsiString TKnob::CalcCurrentHint(int, int, bool apply) {
  TKnobParamValueHolder* p = nullptr;
  // A describe handler on the track is preferred to one on the knob, whatever was pressed. The
  // last press position decides when neither has one.
  if (trackVal_->OnDescribeValue)
    p = trackVal_.get();
  else if (knobVal_->OnDescribeValue)
    p = knobVal_.get();
  else
    p = FindParamByCoord(lastPressX_, lastPressY_);
  if (!p || !autoHint_) return AnsiString();
  AnsiString text;
  if (p->OnDescribeValue) {
    const double value = p->GetValue();
    // The handler is given the previous hint text and may rewrite it; the result is stored and
    // becomes the input of the next call.
    text = p->HintText();
    p->OnDescribeValue(p, text, value);
    p->SetHintText(text);
  } else {
    text = p->ValueText(p->StoredValue());
    p->SetHintText(text);
  }
  if (apply) SetHint(text);
  SetShowHint(apply);
  return text;
}
