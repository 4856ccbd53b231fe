// TKnobParamValueHolder: one tunable number of a TKnob (its frame value or
// its slider position): the range, the step, the value and the one change
// rule every input path follows, the hint texts, the interaction state and
// the settings that steer how mouse, wheel and keys change it. The knob owns
// two of them and streams their published properties as its sub-properties.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

class TKnob;
class TPopupMenu;

enum TKnobParamID { kpiNone, kpiKnobVal, kpiTrackVal };
enum KNOBSTATETYPE { knobWorked, knobMuted, knobDisabled };
enum WHEELACEPTTYPE { watNone, watHotTracked, watAlways };
enum MOUSEXYDEPENDENCY { mdX, mdY };
enum KNOBPARAMSTATE { kpsNormal = 0, kpsHotTracked = 1, kpsPressed = 2 };

using TKnobValueEvent = std::function<void(TObject* Sender, double& NewVal)>;
using TKnobStateEvent = std::function<void(TObject* Sender, KNOBSTATETYPE& NewState)>;
using TKnobDescribeEvent = std::function<void(TObject* Sender, AnsiString& hintDescr, double val)>;
using TKnobAutomationEvent = std::function<void(TObject* Sender, bool& val)>;

class TKnobParamValueHolder : public TPersistent {
  VCL_DECLARE_CLASS(TKnobParamValueHolder, TPersistent)

public:
  // Left of an area that is not placed.
  static constexpr int kNotPlaced = 2147483647;

  explicit TKnobParamValueHolder(TKnob* owner);

  TKnob* Owner() const { return owner_; }
  TKnobParamID ParamID() const { return paramID_; }
  void SetParamID(TKnobParamID id) { paramID_ = id; }

  // Where the parameter sits in the knob's client area.
  const TRect& Area() const { return area_; }
  void SetArea(const TRect& area) { area_ = area; }
  bool IsPlaced() const { return area_.Left != kNotPlaced; }
  void Unplace() { area_.Left = kNotPlaced; }

  // ---- the value ----
  double GetMin() const { return min_; }
  void SetMin(double v);
  double GetMax() const { return max_; }
  void SetMax(double v);
  double GetStep() const { return step_; }
  void SetStep(double v);
  // The owner may replace the stored value first (OnGetExtValue).
  double GetValue();
  // The value as stored, without asking the owner.
  double StoredValue() const { return value_; }
  // The change rule: nothing while disabled; x is held inside Min..Max, then
  // OnValueChanging may adjust it before UpdateValue takes it.
  void SetValue(double x);
  // Stores x when it differs and tells the knob; false when it equals the value.
  bool UpdateValue(double x);
  // The value for a pointer position relative to the area's top-left corner.
  double PixPosInRectToValue(int x, int y);

  // ---- state ----
  KNOBSTATETYPE StateType() const { return stateType_; }
  void SetStateType(KNOBSTATETYPE state);
  KNOBPARAMSTATE State() const { return state_; }
  void SetState(KNOBPARAMSTATE state);
  bool GetAutomated();
  void SetAutomated(bool flag);
  bool StoredAutomated() const { return automated_; }
  bool Inverted() const { return inverted_; }
  void SetInverted(bool v);

  // ---- hints ----
  // The hint text RecalcHint last built.
  const AnsiString& HintText() const { return hintText_; }
  void SetHintText(const AnsiString& text) { hintText_ = text; }
  void RecalcHint();
  // Min, Max or Mid text at those values, else the value through Format.
  AnsiString ValueText(double value) const;
  const AnsiString& Format() const { return format_; }
  void SetFormat(const AnsiString& v) { format_ = v; }
  const AnsiString& MinStr() const { return minStr_; }
  void SetMinStr(const AnsiString& v) { minStr_ = v; }
  const AnsiString& MaxStr() const { return maxStr_; }
  void SetMaxStr(const AnsiString& v) { maxStr_ = v; }
  const AnsiString& MidStr() const { return midStr_; }
  void SetMidStr(const AnsiString& v) { midStr_ = v; }
  const AnsiString& DisableHint() const { return disableHint_; }
  void SetDisableHint(const AnsiString& v) { disableHint_ = v; }
  const AnsiString& MuteHint() const { return muteHint_; }
  void SetMuteHint(const AnsiString& v) { muteHint_ = v; }
  bool AutoHint() const { return autoHint_; }
  void SetAutoHint(bool v) { autoHint_ = v; }

  // ---- input settings ----
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  TKnobParamID SubstParamID() const { return substParamID_; }
  void SetSubstParamID(TKnobParamID v) { substParamID_ = v; }
  TShiftState ShiftStateToChange() const { return shiftStateToChange_; }
  void SetShiftStateToChange(TShiftState v) { shiftStateToChange_ = v; }
  float WheelSpeedMultiplier() const { return wheelSpeedMultiplier_; }
  void SetWheelSpeedMultiplier(float v) { wheelSpeedMultiplier_ = v; }
  WHEELACEPTTYPE WheelAccept() const { return wheelAccept_; }
  void SetWheelAccept(WHEELACEPTTYPE v) { wheelAccept_ = v; }
  bool AllowHilightHotTrack() const { return allowHilightHotTrack_; }
  void SetAllowHilightHotTrack(bool flag);
  bool AllowChangeByKeyboard() const { return allowChangeByKeyboard_; }
  void SetAllowChangeByKeyboard(bool v) { allowChangeByKeyboard_ = v; }
  bool DirectMouseDepend() const { return directMouseDepend_; }
  void SetDirectMouseDepend(bool v) { directMouseDepend_ = v; }
  int16_t MouseSensibility() const { return mouseSensibility_; }
  void SetMouseSensibility(int16_t v) { mouseSensibility_ = v; }
  MOUSEXYDEPENDENCY MouseXYDependency() const { return mouseXYDependency_; }
  void SetMouseXYDependency(MOUSEXYDEPENDENCY v) { mouseXYDependency_ = v; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v) { cursor_ = v; }
  TCursor CursorForChange() const { return cursorForChange_; }
  void SetCursorForChange(TCursor v) { cursorForChange_ = v; }

  // The knob passes its removal notices on.
  void Notification(TComponent* component, TOperation operation);

  TKnobValueEvent OnValueChanging;
  TKnobStateEvent OnStateChanging;
  TKnobDescribeEvent OnDescribeValue;
  TKnobValueEvent OnGetExtValue;
  TKnobAutomationEvent OnGetIsAutomated;
  TKnobAutomationEvent OnSetIsAutomated;

private:
  TRect area_{kNotPlaced, 0, 0, 0};
  TPopupMenu* popupMenu_ = nullptr;
  bool autoHint_ = true;
  AnsiString hintText_;
  TKnobParamID paramID_ = kpiKnobVal;
  TKnob* owner_;
  bool allowChangeByKeyboard_ = true;
  TKnobParamID substParamID_ = kpiNone;
  KNOBSTATETYPE stateType_ = knobWorked;
  TShiftState shiftStateToChange_;
  float wheelSpeedMultiplier_ = 1;
  WHEELACEPTTYPE wheelAccept_ = watHotTracked;
  bool automated_ = false;
  KNOBPARAMSTATE state_ = kpsNormal;
  bool allowHilightHotTrack_ = true;
  bool directMouseDepend_ = true;
  bool inverted_ = false;
  int16_t mouseSensibility_ = 100;
  MOUSEXYDEPENDENCY mouseXYDependency_ = mdY;
  TCursor cursor_ = crDefault;
  TCursor cursorForChange_ = 0;
  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
  double step_ = 1;
  AnsiString format_ = "%.0f";
  AnsiString maxStr_ = "Max";
  AnsiString minStr_ = "Min";
  AnsiString midStr_ = "Mid";
  AnsiString disableHint_ = "Disabled";
  AnsiString muteHint_ = "Muted";
};
