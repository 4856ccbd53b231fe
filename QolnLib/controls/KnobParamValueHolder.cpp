/*
 * Keeps one number inside its range and passes each accepted change on to the hint text and to the
 * knob. SetValue clamps the input, lets a handler adjust it and hands it to UpdateValue, which
 * stores it, rebuilds the hint and notifies the owner. Range, state and appearance setters return
 * early when nothing changes; otherwise they tell the owner which part of its drawing is out of
 * date. GetValue and GetAutomated let handlers refresh the cached fields, while the registered
 * properties read those caches directly. The owner may be null, so calls to it are guarded.
 */
#include "QolnLib/controls/KnobParamValueHolder.h"

#include <algorithm>

#include "QolnLib/controls/Tknob.h"
#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/Vformat.h"
#include "platform/vcl/Menus.h"

VCL_DEFINE_CLASS(TKnobParamValueHolder)

void TKnobParamValueHolder::RegisterProperties(TPropertyRegistrar<TKnobParamValueHolder>& r) {
  using P = TKnobParamValueHolder;
  static const std::initializer_list<const char*> ids{"kpiNone", "kpiKnobVal", "kpiTrackVal"};
  r.Float("Min", &P::GetMin, &P::SetMin);
  r.Float("Max", &P::GetMax, &P::SetMax);
  // Reading goes to StoredValue, so it never runs OnGetExtValue. Writing goes through SetValue,
  // which clamps to the range in force at that moment: with the initial 0..100, a Value of 150 set
  // before Max is raised to 200 is stored as 100.
  r.Float("Value", &P::StoredValue, &P::SetValue);
  r.Float("Step", &P::GetStep, &P::SetStep);
  r.Float("WheelSpeedMultiplier", &P::WheelSpeedMultiplier, &P::SetWheelSpeedMultiplier);
  r.String("Format", &P::Format, &P::SetFormat);
  r.String("MaxStr", &P::MaxStr, &P::SetMaxStr);
  r.String("MinStr", &P::MinStr, &P::SetMinStr);
  r.String("MidStr", &P::MidStr, &P::SetMidStr);
  r.Event("OnValueChanging");
  r.Event("OnStateChanging");
  // The defaults given here and below repeat the field initialisers in the class. VCL streaming
  // leaves out a property that stands at its default, so the two must be changed together.
  r.Enumeration("SubstParamID", &P::SubstParamID, &P::SetSubstParamID, ids).SetDefault(kpiNone);
  r.Event("OnDescribeValue");
  r.Event("OnGetExtValue");
  r.Event("OnGetIsAutomated");
  r.Event("OnSetIsAutomated");
  r.Boolean("IsAutomated", &P::StoredAutomated, &P::SetAutomated).SetDefault(false);
  r.Boolean("Inverted", &P::Inverted, &P::SetInverted).SetDefault(false);
  r.Enumeration("StateType", &P::StateType, &P::SetStateType, {"knobWorked", "knobMuted", "knobDisabled"})
      .SetDefault(knobWorked);
  r.Enumeration("WheelAccept", &P::WheelAccept, &P::SetWheelAccept, {"watNone", "watHotTracked", "watAlways"})
      .SetDefault(watHotTracked);
  r.Boolean("DirectMouseDepend", &P::DirectMouseDepend, &P::SetDirectMouseDepend).SetDefault(true);
  r.Boolean("AutoHint", &P::AutoHint, &P::SetAutoHint).SetDefault(true);
  r.Boolean("AllowChangeByKeyboard", &P::AllowChangeByKeyboard, &P::SetAllowChangeByKeyboard).SetDefault(true);
  r.Boolean("AllowHilightHotTrack", &P::AllowHilightHotTrack, &P::SetAllowHilightHotTrack).SetDefault(true);
  r.String("DisableHint", &P::DisableHint, &P::SetDisableHint);
  r.String("MuteHint", &P::MuteHint, &P::SetMuteHint);
  r.Object("PopupMenu", &P::PopupMenu, &P::SetPopupMenu);
  r.Set("ShiftStateToChange", &P::ShiftStateToChange, &P::SetShiftStateToChange).SetDefault(0);
  r.Integer("MouseSensibility", &P::MouseSensibility, &P::SetMouseSensibility).SetDefault(100);
  r.Enumeration("MouseXYDependency", &P::MouseXYDependency, &P::SetMouseXYDependency, {"mdX", "mdY"})
      .SetDefault(mdY);
  r.Integer("CursorForChange", &P::CursorForChange, &P::SetCursorForChange).SetDefault(0);
  r.Integer("Cursor", &P::Cursor, &P::SetCursor).SetDefault(0);
}

TKnobParamValueHolder::TKnobParamValueHolder(TKnob* owner) : owner_(owner) {}

// ---- the value ----

void TKnobParamValueHolder::SetMin(double v) {
  if (min_ == v) return;
  min_ = v;
  if (owner_) owner_->BackBufferStale();
}

void TKnobParamValueHolder::SetMax(double v) {
  if (max_ == v) return;
  max_ = v;
  if (owner_) owner_->BackBufferStale();
}

void TKnobParamValueHolder::SetStep(double v) {
  if (step_ == v) return;
  step_ = v;
  if (owner_) owner_->BackBufferStale();
}

double TKnobParamValueHolder::GetValue() {
  // The handler starts from the stored value, so one that writes nothing leaves it alone. The
  // answer goes straight into value_, without the clamp, the hint or ValueChange, so a read raises
  // no change notice.
  if (OnGetExtValue) {
    double v = value_;
    OnGetExtValue(this, v);
    value_ = v;
  }
  return value_;
}

void TKnobParamValueHolder::SetValue(double x) {
  if (stateType_ == knobDisabled) return;
  // A range given upside down still holds the value between its two ends.
  const double lo = std::min(min_, max_), hi = std::max(min_, max_);
  x = x < lo ? lo : (x > hi ? hi : x);
  // Comparing after the clamp keeps a push against an end silent: at 100 with Max 100, an x of 130
  // becomes 100 and no event is raised.
  if (x == value_) return;
  // The handler gets the clamped x by reference, and UpdateValue compares once more, so a handler
  // that writes the old value back cancels the change.
  if (OnValueChanging) OnValueChanging(this, x);
  UpdateValue(x);
}

bool TKnobParamValueHolder::UpdateValue(double x) {
  if (x == value_) return false;
  // The store comes first because RecalcHint reads value_, and the knob is told last so that it
  // finds both value and hint up to date.
  value_ = x;
  RecalcHint();
  if (owner_) owner_->ValueChange(paramID_);
  return true;
}

double TKnobParamValueHolder::PixPosInRectToValue(int x, int y) {
  double p = 0, extent = 0;
  if (mouseXYDependency_ == mdX) {
    p = x;
    extent = area_.Width();
  } else if (mouseXYDependency_ == mdY) {
    p = y;
    extent = area_.Height();
  } else {
    return value_;
  }
  if (paramID_ == kpiTrackVal && owner_) {
    // The track offsets are fractions of the whole extent, so p must be shifted before extent
    // shrinks. With extent 200 and offsets 0.1 and 0.2, p 80 becomes 60 and extent becomes 140.
    p -= extent * owner_->TrackBegOffPos();
    extent -= extent * (owner_->TrackBegOffPos() + owner_->TrackEndOffPos());
  }
  // An area of no extent maps no position.
  if (extent <= 0) return value_;
  const double k = (max_ - min_) / extent;
  // For 0..100 over 200 pixels, p 50 gives 25, or 75 when inverted. A position outside the area
  // gives a value outside the range, which SetValue clamps.
  return inverted_ ? max_ - k * p : min_ + k * p;
}

// ---- state ----

void TKnobParamValueHolder::SetStateType(KNOBSTATETYPE state) {
  if (state == stateType_) return;
  // The handler runs while stateType_ still holds the old state and may replace the new one. The
  // hint follows the store because its text depends on stateType_.
  if (OnStateChanging) OnStateChanging(this, state);
  stateType_ = state;
  RecalcHint();
  if (owner_) owner_->BackBufferStale();
}

void TKnobParamValueHolder::SetState(KNOBPARAMSTATE state) {
  if (state == state_) return;
  state_ = state;
  if (owner_) owner_->UpdateParamHotTrackVisualization(paramID_);
}

bool TKnobParamValueHolder::GetAutomated() {
  if (OnGetIsAutomated) {
    bool v = automated_;
    OnGetIsAutomated(this, v);
    automated_ = v;
  }
  return automated_;
}

void TKnobParamValueHolder::SetAutomated(bool flag) {
  if (GetAutomated() == flag) return;
  // With a handler set, the flag is kept outside: automated_ is not written here and changes only
  // when GetAutomated asks OnGetIsAutomated.
  if (OnSetIsAutomated) {
    bool v = flag;
    OnSetIsAutomated(this, v);
  } else {
    automated_ = flag;
  }
  if (owner_) owner_->BackBufferStale();
}

void TKnobParamValueHolder::SetInverted(bool v) {
  if (inverted_ == v) return;
  inverted_ = v;
  if (owner_) owner_->ImagesStale();
}

void TKnobParamValueHolder::SetAllowHilightHotTrack(bool flag) {
  if (allowHilightHotTrack_ == flag) return;
  allowHilightHotTrack_ = flag;
  if (owner_) owner_->RedrawParam(paramID_);
}

// ---- hints ----

void TKnobParamValueHolder::RecalcHint() {
  if (!autoHint_) return;
  if (stateType_ == knobMuted)
    hintText_ = muteHint_;
  else if (stateType_ == knobDisabled)
    hintText_ = disableHint_;
  else
    hintText_ = ValueText(value_);
}

AnsiString TKnobParamValueHolder::ValueText(double value) const {
  // The comparisons are exact, which works at the ends because the clamp stores the bound itself.
  // Min is tested first, so its text wins when Min equals Max. An empty text falls through to the
  // next test.
  if (value == min_ && !minStr_.IsEmpty()) return minStr_;
  if (value == max_ && !maxStr_.IsEmpty()) return maxStr_;
  if (value == (min_ + max_) * 0.5 && !midStr_.IsEmpty()) return midStr_;
  if (format_.IsEmpty()) return AnsiString();
  // Format may come from a streamed form: only a format fit for one double is used.
  const AnsiString format = IsOneConversionFormat(format_.view(), fcFloating) ? format_ : AnsiString("%.0f");
  return DoubleToStr(value, format);
}

// ---- references ----

void TKnobParamValueHolder::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  TPopupMenu* old = popupMenu_;
  popupMenu_ = menu;
  if (owner_) owner_->ParamMenuChanged(old, menu);
}

void TKnobParamValueHolder::Notification(TComponent* component, TOperation operation) {
  // The field is cleared directly rather than through SetPopupMenu, so no dangling pointer stays
  // behind and ParamMenuChanged is not called for a menu that is going away.
  if (operation == opRemove && component && component == popupMenu_) popupMenu_ = nullptr;
}
