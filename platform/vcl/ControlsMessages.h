// The message record controls pass along their WindowProc/Dispatch chain,
// the control messages (CM_*) the control layer sends itself, and the shift
// state decoded from the MK_ flags of mouse messages. Window messages (WM_*)
// are the window system's, in platform/win32/Messages.h.
#pragma once

#include <cstdint>

#include "platform/vcl/SysSet.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Types.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(LParam); }
  WORD LParamHi() const { return HIWORD(LParam); }
  // The signed client position of mouse messages.
  int XPos() const { return int(SHORT(LOWORD(LParam))); }
  int YPos() const { return int(SHORT(HIWORD(LParam))); }
  // The MK_ flags of mouse messages.
  WPARAM Keys() const { return WParam; }
};

// Control messages. Numbers are fixed: stored code compares them.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
// wParam: the virtual key; sent to the form (and from there to its controls)
// for Tab, arrows, Return and Escape that the focused control does not want.
// Result 1: the key was used.
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
// wParam: a character (a code point), lParam: the key's data. Sent to the form
// for a letter typed with Alt, and for a letter typed alone on a button; the
// form passes it to its controls, and the one whose caption underlines the
// letter takes it. Result 1: a control took it.
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
// lParam: the client position (x low, y high); Result HTCLIENT when the
// point belongs to the control, HTNOWHERE to let the pointer through.
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
// Both carry the MK_ flags in wParam and the pointer's client position in
// lParam (as WM_MOUSEMOVE does), so leave handlers can read them.
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
// wParam: the virtual key. The focused control answers Result 1 to keep Tab,
// an arrow, Return or Escape for itself instead of the form's navigation.
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
// wParam: the control (a TControl*), lParam: 1 when it was added, 0 when removed.
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
// wParam: the virtual key, lParam: the control (TWinControl*) that has it.
// Result 1: a parent used the key.
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The shift state of a mouse message's MK_ flags (Alt from the keyboard state).
TShiftState KeysToShiftState(WPARAM keys);
// The shift state of the keyboard as the current message saw it.
TShiftState KeyboardStateToShiftState();
// The MK_ flags of a shift state (ssAlt and ssDouble have none).
WPARAM ShiftStateToKeys(TShiftState shift);
// lParam of a client position.
constexpr LPARAM PointToLParam(int x, int y) { return MAKELPARAM(x, y); }
