// Vclutil: small helpers the controls, the forms and the engines share:
// a named marker component, combo-box selection by text, system colours,
// bitmap sizing, program cursors in the screen's cursor table, display-safe
// text lines, and the library's shift-and-button
// state in the platform's terms.
#pragma once

#include <cstdint>
#include <functional>

#include "QolnLib/core/vObject.h"
#include "QolnLib/core/vSet.h"
#include "QolnLib/display/vInteractiveEngine.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/win32/DropFiles.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ControlsMessages.h"

class TCustomComboBox;
class TBitmap;
class TControl;

// The library's shift-and-button state is the engines' own (vShiftState);
// these are the short names the controls use for its members.
constexpr V_Classes__1 vsShift = vssShift;
constexpr V_Classes__1 vsAlt = vssAlt;
constexpr V_Classes__1 vsCtrl = vssCtrl;
constexpr V_Classes__1 vsLeft = vssLeftButton;
constexpr V_Classes__1 vsRight = vssRightButton;
constexpr V_Classes__1 vsMiddle = vssMiddleButton;

// A marker found or created by name under an owner; it has no behaviour.
class TControlLinker : public TComponent {
  VCL_DECLARE_CLASS(TControlLinker, TComponent)

public:
  explicit TControlLinker(TComponent* owner) : TComponent(owner) {}

  int32_t Value = 0;
};

// A list entry that refers to a control without owning it.
class vControlLink : public FOBJECT {
public:
  explicit vControlLink(TControl* linked) : control(linked) {}
  TControl* control = nullptr;
};

// "_first" and "_last" pick by position, any other text the first exact match.
// The item-list form: select gets the index chosen.
bool SelectItemByText(const AnsiString& text, TStrings* items, const std::function<void(int)>& select);
bool SelectComboBoxItem(const AnsiString& text, TCustomComboBox* box);
AnsiString GetComboBoxText(TCustomComboBox* box);

// A negative colour names a system colour by its low byte.
int SysColorToRGB(int colour);
void SetBitmapSize(TBitmap* bitmap, int width, int height);

// The number of the program cursor `name` in the screen's cursor table
// (stored in the first free number if not there yet); -2 when the table is
// full. Throws Exception when there is no such cursor.
int VLoadCursor(const AnsiString& name);

// Shortens an over-long line to head "..." tail and masks control characters.
AnsiString SafeTxtLineChange(const AnsiString& text, int maxLength, int tailLength);

// Only one button is reported, left before right before middle; `button`
// stays as it was when none is pressed.
void vShiftStateToVCL(const vShiftState& state, TMouseButton& button, TShiftState& shift);
// The MK_ flags of a mouse message (buttons, Ctrl, Shift) through the
// library's state into the platform's: one button only, as above.
void vMouseKeysToVCL(WPARAM keys, TMouseButton& button, TShiftState& shift);
// Calls a control's OnMouseLeave (when assigned) with the keys and the
// position a CM_MOUSELEAVE carries.
void RaiseMouseLeave(const std::function<void(TObject*, TShiftState, int, int)>& event, TObject* sender,
                     const TMessage& message);

// A reference of holder changed from old to now: holder hears when now is
// freed, and stops hearing of old unless it still refers to it elsewhere.
void RelinkFreeNotification(TComponent* holder, TComponent* old, TComponent* now, bool oldStillHeld);

// What a WM_DROPFILES brought: where it landed and the file names (UTF-8).
// The drop is released before the caller's handlers run, so a throwing
// handler cannot leak it.
struct vDroppedFiles {
  TPoint pt;
  TStringList names;
};
vDroppedFiles TakeDroppedFiles(HDROP drop);
