/*
 * Holds focus, capture, active window, cursor and keyboard in one static record and sends the
 * window messages that go with their changes. There are two key tables: ApplyAsyncKey advances one
 * as events arrive, ApplyRetrievedKey the other for messages taken from the queue. SetFocus may
 * activate a root window through SetActiveWindow, which in turn may drop the focus. Window
 * handlers run inside these calls and can change the state again or destroy windows, so new state
 * is stored before a message is sent and handles are checked again afterwards.
 */
#include "platform/win32/Input.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/win32/Caret.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/Messages.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

struct InputState {
  HWND focus = 0;
  HWND capture = 0;
  HWND active = 0;
  // True only while SetFocus activates the root itself. ActivationSetsFocus then answers false, so
  // that activation can leave the focus to the SetFocus call in progress.
  bool activatingForFocus = false;
  // x in the low half, y in the high: messages posted from other threads read it.
  std::atomic<uint64_t> cursor{0};
  int cursorShown = 0;
  UINT doubleClickTime = 500;
  BYTE keys[256] = {};       // as of the last input message taken from the queue
  BYTE asyncKeys[256] = {};  // as of now
  bool pressedSinceAsked[256] = {};
};

InputState& S() {
  static InputState state;
  return state;
}

// The generic Shift, Ctrl and Alt keys follow their left and right keys.
void ApplyKey(BYTE* keys, BYTE vk, bool down) {
  // Bit 7 is "down" and bit 0 the toggle, which flips only when a key goes from up to down. From
  // 0x00 a press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next press 0x80.
  auto set = [keys](BYTE k, bool d) {
    bool was = keys[k] & 0x80;
    if (d && !was) keys[k] ^= 0x01;
    keys[k] = BYTE((keys[k] & 0x01) | (d ? 0x80 : 0));
  };
  // A generic code counts as its left key, so the generic entry is derived from the two sided ones
  // below.
  switch (vk) {
    case VK_SHIFT:
      vk = VK_LSHIFT;
      break;
    case VK_CONTROL:
      vk = VK_LCONTROL;
      break;
    case VK_MENU:
      vk = VK_LMENU;
      break;
    default:
      break;
  }
  set(vk, down);
  auto pair = [&](BYTE generic, BYTE left, BYTE right) {
    // With both Shift keys held, releasing one leaves VK_SHIFT down, because the other still has
    // its high bit.
    if (vk == left || vk == right) set(generic, (keys[left] & 0x80) || (keys[right] & 0x80));
  };
  pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  pair(VK_MENU, VK_LMENU, VK_RMENU);
}

bool Inside(HWND outer, HWND h) { return h && (h == outer || IsChild(outer, h)); }

}  // namespace

namespace windowsys {

void ApplyRetrievedKey(BYTE vk, bool down) { ApplyKey(S().keys, vk, down); }

void ApplyAsyncKey(BYTE vk, bool down) {
  // Has to come before ApplyKey, which sets the very bit tested here. Auto-repeat finds the bit
  // set and does not count as a new press.
  if (down && !(S().asyncKeys[vk] & 0x80)) S().pressedSinceAsked[vk] = true;
  ApplyKey(S().asyncKeys, vk, down);
}

void MoveCursorTo(POINT screen) {
  SIZE size = GetWindowDriver().ScreenSize();
  // On a screen 800 wide, x = 900 becomes 799 and x = -5 becomes 0.
  const LONG x = std::clamp<LONG>(screen.x, 0, std::max<LONG>(size.cx - 1, 0));
  const LONG y = std::clamp<LONG>(screen.y, 0, std::max<LONG>(size.cy - 1, 0));
  S().cursor.store(uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32));
}

bool AsyncKeyDown(BYTE vk) { return S().asyncKeys[vk] & 0x80; }

bool ActivationSetsFocus() { return !S().activatingForFocus; }

// Asks the window to set its pointer shape by a direct send. Under capture, and for the wheel, the
// shape is left as it is.
void OnMouseMessageRetrieved(const MSG& msg) {
  if (S().capture || msg.message == WM_MOUSEWHEEL || !IsWindow(msg.hwnd)) return;
  Send(msg.hwnd, WM_SETCURSOR, WPARAM(msg.hwnd), MAKELPARAM(HTCLIENT, msg.message));
}

// Clears each role the window holds without sending it any message from here; only the driver
// hears that the capture ended.
void ForgetWindowInput(HWND hwnd) {
  if (S().focus == hwnd) S().focus = 0;
  if (S().capture == hwnd) {
    S().capture = 0;
    GetWindowDriver().CaptureChanged(0);
  }
  if (S().active == hwnd) S().active = 0;
  ForgetRouterWindow(hwnd);
  ForgetCaret(hwnd);
}

}  // namespace windowsys

HWND SetFocus(HWND hwnd) {
  InputState& s = S();
  const HWND old = s.focus;
  if (hwnd == 0) {
    s.focus = 0;
    if (IsWindow(old)) Send(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  // Refuses before any state changes. EffectivelyEnabled is asked instead of looking at the window
  // alone.
  if (!IsWindow(hwnd) || !EffectivelyEnabled(hwnd)) return 0;
  if (old == hwnd) return old;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  // The focus goes into a menu or list while the window that opened it stays active.
  if (root && root != s.active && !IsPopupKind(GetWindowKind(root))) {
    s.activatingForFocus = true;
    SetActiveWindow(root);
    s.activatingForFocus = false;
    // The handlers run by the activation may have destroyed the window.
    if (!IsWindow(hwnd)) return 0;
  }
  const HWND before = s.focus;  // activation may have moved it
  s.focus = hwnd;
  if (IsWindow(before) && before != hwnd) Send(before, WM_KILLFOCUS, WPARAM(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed this window; then it must
  // not be told that it has the focus.
  if (s.focus == hwnd && IsWindow(hwnd)) Send(hwnd, WM_SETFOCUS, WPARAM(before), 0);
  return old;
}

HWND GetFocus() { return S().focus; }

HWND SetCapture(HWND hwnd) {
  InputState& s = S();
  const HWND old = s.capture;
  if (hwnd == 0) {
    ReleaseCapture();
    return old;
  }
  if (!IsWindow(hwnd)) return 0;
  // Stored before the messages go out, so a handler that calls GetCapture already sees the new
  // holder.
  s.capture = hwnd;
  if (old != hwnd) GetWindowDriver().CaptureChanged(hwnd);
  if (old && old != hwnd && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  const HWND old = S().capture;
  S().capture = 0;
  if (old) GetWindowDriver().CaptureChanged(0);
  if (old && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return S().capture; }

HWND SetActiveWindow(HWND hwnd) {
  InputState& s = S();
  HWND root = 0;
  if (hwnd) {
    root = GetAncestor(hwnd, GA_ROOT);
    if (!root || !EffectivelyEnabled(root)) return 0;
    // Popup kinds do not become active; the window active so far is returned unchanged.
    if (IsPopupKind(GetWindowKind(root))) return s.active;
  }
  // For a zero hwnd root is still 0 here, and the rest of the call deactivates the old window.
  const HWND old = s.active;
  if (old == root) return old;
  s.active = root;
  if (!DesktopIsChanging(root ? root : old)) GetWindowDriver().ActiveWindowChanged(root);
  // Captions change colour with activation.
  MarkFrameDirty(old);
  MarkFrameDirty(root);
  if (IsWindow(old)) {
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(root));
    // Only when no window takes over is the focus dropped, and only if it lies in the old window
    // or below it.
    if (!root && Inside(old, s.focus)) SetFocus(0);
  }
  // Checked again because the old window's WM_ACTIVATE handler may have destroyed the new one.
  if (root && IsWindow(root)) Send(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), LPARAM(old));
  return old;
}

HWND GetActiveWindow() { return S().active; }
HWND GetForegroundWindow() { return S().active; }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  // Judged by the outcome: SetActiveWindow may have refused a disabled root or passed over a
  // popup.
  return GetActiveWindow() == GetAncestor(hwnd, GA_ROOT) ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  const uint64_t packed = S().cursor.load();
  *point = POINT{LONG(uint32_t(packed)), LONG(uint32_t(packed >> 32))};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  MoveCursorTo(POINT{x, y});
  POINT now{};
  // Read back because MoveCursorTo clamps; the driver and the queued move then agree on the
  // position really set.
  GetCursorPos(&now);
  GetWindowDriver().CursorWarped(now);
  // A real pointer warp makes a mouse move, and code written for one expects it.
  FeedMouseMove(now);
  return TRUE;
}

int ShowCursor(BOOL show) { return show ? ++S().cursorShown : --S().cursorShown; }

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE k = S().keys[vk];
  // A key that is down gives a negative SHORT with bit 7 set as well: 0xFF81 when also toggled on,
  // 0xFF80 when not.
  return SHORT(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  SHORT r = SHORT(((S().asyncKeys[vk] & 0x80) ? 0x8000 : 0) | (S().pressedSinceAsked[vk] ? 1 : 0));
  // Asking uses up the press, so the low bit reports each one once, even if the key is already up
  // again.
  S().pressedSinceAsked[vk] = false;
  return r;
}

BOOL GetKeyboardState(BYTE* state256) {
  if (!state256) return FALSE;
  std::memcpy(state256, S().keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
  if (!state256) return FALSE;
  std::memcpy(S().keys, state256, 256);
  return TRUE;
}

uint32_t VirtualKeyToChar(UINT vk, const BYTE* state) {
  if (!state || vk > 255) return 0;
  const bool shift = state[VK_SHIFT] & 0x80;
  const bool ctrl = state[VK_CONTROL] & 0x80;
  const bool alt = state[VK_MENU] & 0x80;
  const bool caps = state[VK_CAPITAL] & 0x01;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl+A gives 1 and Ctrl+Z 26. With Alt held too, the key gives its ordinary letter.
    if (ctrl && !alt) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other out. For A with neither, 65 - 65 + 97 gives 97, the
    // lower-case letter.
    return (shift != caps) ? vk : vk - 'A' + 'a';
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return 0;
    // The string is indexed by digit, starting with 0: Shift+2 picks the character at index 2,
    // '@'.
    return shift ? uint32_t(")!@#$%^&*("[vk - '0']) : vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return ctrl ? '\n' : '\r';
    case VK_BACK:
      return ctrl ? 0x7F : 0x08;
    case VK_TAB:
      return ctrl ? 0 : '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      break;
  }
  struct Oem {
    BYTE vk;
    char plain, shifted, control;
  };
  // The last column is the character with Ctrl, which wins over Shift; 0 there means the key gives
  // none.
  static const Oem oem[] = {
      {VK_OEM_1, ';', ':', 0},      {VK_OEM_PLUS, '=', '+', 0},  {VK_OEM_COMMA, ',', '<', 0},
      {VK_OEM_MINUS, '-', '_', 0},  {VK_OEM_PERIOD, '.', '>', 0}, {VK_OEM_2, '/', '?', 0},
      {VK_OEM_3, '`', '~', 0},      {VK_OEM_4, '[', '{', 0x1B},  {VK_OEM_5, '\\', '|', 0x1C},
      {VK_OEM_6, ']', '}', 0x1D},   {VK_OEM_7, '\'', '"', 0},
  };
  for (const Oem& o : oem)
    if (o.vk == vk) return uint32_t(static_cast<unsigned char>(ctrl ? o.control : shift ? o.shifted : o.plain));
  return 0;
}

UINT GetDoubleClickTime() { return S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  S().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  return track && (track->hwndTrack == 0 || IsWindow(track->hwndTrack)) ? TRUE : FALSE;
}

// Sends no focus, capture or activation messages of its own; it just empties the record, then has
// the router and the held activation cleared as well.
void ResetInputState() {
  InputState& s = S();
  DestroyCaret();
  s.focus = s.capture = s.active = 0;
  s.activatingForFocus = false;
  s.cursor.store(0);
  s.cursorShown = 0;
  s.doubleClickTime = 500;
  std::memset(s.keys, 0, sizeof s.keys);
  std::memset(s.asyncKeys, 0, sizeof s.asyncKeys);
  std::fill(std::begin(s.pressedSinceAsked), std::end(s.pressedSinceAsked), false);
  ResetRouter();
  ForgetHeldActivation();
}
