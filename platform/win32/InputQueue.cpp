/*
 * Turns pointer, button, wheel, key, text and file-drop events into window messages and queues
 * them. Events must be fed in the order they happened: buttons and the wheel use the cursor
 * position left by the last move, and text is tied to the last key pressed. Button and key events
 * update the live key state at once, while the key and its direction travel with the queued
 * message for the state seen by GetKeyState. The static Router remembers what has to last from one
 * event to the next.
 */
#include "platform/win32/InputQueue.h"

#include <cstdlib>
#include <utility>

#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

// The click fields describe the last single press and mean something only while haveClick is set.
struct Router {
  HWND hover = 0;
  bool haveClick = false;
  MouseButton clickButton = MouseButton::Left;
  HWND clickWindow = 0;
  uint64_t clickTime = 0;
  POINT clickPoint{};
  bool menuTap = false;  // Alt is down, and nothing else was pressed since
  // The last key pressed whose text the desktop sends (0: the last key or
  // button pressed sends none), so the text that follows goes with it.
  uint32_t textStroke = 0;
};

Router& R() {
  static Router router;
  return router;
}

// Numbers keystrokes; never reset, so an old number never names a new one.
uint32_t NextStroke() {
  static uint32_t strokes = 0;
  // Skips 0 when the counter wraps, since 0 stands for "no text follows".
  if (++strokes == 0) ++strokes;
  return strokes;
}

// Reads the live state, not the one GetKeyState sees, so the flags fit the moment the event is
// fed.
WPARAM MouseKeys() {
  WPARAM mk = 0;
  if (AsyncKeyDown(VK_LBUTTON)) mk |= MK_LBUTTON;
  if (AsyncKeyDown(VK_RBUTTON)) mk |= MK_RBUTTON;
  if (AsyncKeyDown(VK_MBUTTON)) mk |= MK_MBUTTON;
  if (AsyncKeyDown(VK_SHIFT)) mk |= MK_SHIFT;
  if (AsyncKeyDown(VK_CONTROL)) mk |= MK_CONTROL;
  return mk;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT pt{};
  GetCursorPos(&pt);
  return MSG{hwnd, message, wParam, lParam, GetTickCount(), pt};
}

POINT ToClient(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return screen;
}

// HTCLIENT, or where in the frame a screen point lies.
int HitTest(HWND hwnd, POINT screen) {
  WindowObject* w = Find(hwnd);
  if (!w) return HTNOWHERE;
  POINT c = ToClient(hwnd, screen);
  // The client area moved to the origin, to match the point in client coordinates.
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  if (c.x >= 0 && c.y >= 0 && c.x < client.right && c.y < client.bottom) return HTCLIENT;
  // With a 200 by 100 client area and both scroll bars, (205, 50) is the vertical bar and (50,
  // 105) the horizontal one. The corner at (205, 105) belongs to neither and ends as HTBORDER.
  if ((w->style & WS_VSCROLL) && c.x >= client.right && c.y >= 0 && c.y < client.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && c.y >= client.bottom && c.x >= 0 && c.x < client.right) return HTHSCROLL;
  // WS_CAPTION is made of more than one bit, so all of them must be present; a plain border has
  // only some.
  if ((w->style & WS_CAPTION) == WS_CAPTION && c.y < 0) return HTCAPTION;
  return HTBORDER;
}

// Gives the "down" message. The "up" and double-click messages of a button follow it as +1 and +2,
// which FeedMouseButton relies on.
UINT ButtonBase(MouseButton b) {
  switch (b) {
    case MouseButton::Right:
      return WM_RBUTTONDOWN;
    case MouseButton::Middle:
      return WM_MBUTTONDOWN;
    default:
      return WM_LBUTTONDOWN;
  }
}

BYTE ButtonKey(MouseButton b) {
  switch (b) {
    case MouseButton::Right:
      return VK_RBUTTON;
    case MouseButton::Middle:
      return VK_MBUTTON;
    default:
      return VK_LBUTTON;
  }
}

// The window under a screen point: inside the top-level window the desktop
// delivered the event to, where it names one and the point lies in it.
HWND UnderPoint(POINT pt, HWND delivered) {
  if (delivered)
    if (HWND hit = WindowFromPointIn(delivered, pt)) return hit;
  return WindowFromPoint(pt);
}

// The window that takes a mouse message at the pointer, 0 when none may.
HWND MouseTarget(POINT pt, HWND delivered) {
  // The capture holder is taken as it is, without the enabled test that other windows must pass.
  if (HWND capture = GetCapture()) return capture;
  HWND target = UnderPoint(pt, delivered);
  return target && EffectivelyEnabled(target) ? target : 0;
}

bool IsExtendedKey(BYTE vk) {
  switch (vk) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
      return true;
    default:
      return false;
  }
}

// Messages carry the generic code, while the sided key is queued beside them so that the key table
// can tell left from right.
BYTE GenericKey(BYTE vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

}  // namespace

namespace windowsys {

void ForgetRouterWindow(HWND hwnd) {
  if (R().hover == hwnd) R().hover = 0;
  // Enough to forget the click, as the other click fields are not compared unless haveClick is
  // set.
  if (R().clickWindow == hwnd) R().haveClick = false;
}

void ResetRouter() { R() = Router{}; }

HWND KeyboardTarget() {
  const HWND focus = GetFocus();
  return focus ? focus : GetActiveWindow();
}

}  // namespace windowsys

void FeedMouseMove(POINT screen, HWND delivered) {
  MoveCursorTo(screen);
  POINT pt{};
  // Read back because MoveCursorTo clamps the point to the screen.
  GetCursorPos(&pt);
  const WPARAM mk = MouseKeys();
  HWND under = UnderPoint(pt, delivered);
  Router& r = R();
  // The window left behind gets its notice before the new one gets the move.
  if (r.hover && r.hover != under && IsWindow(r.hover)) {
    POINT c = ToClient(r.hover, pt);
    PostInput(Make(r.hover, WM_MOUSELEAVE, mk, MAKELPARAM(c.x, c.y)), 0, false);
  }
  // Follows the window really under the pointer, even if that one is disabled or another holds the
  // capture.
  r.hover = under;
  HWND target = MouseTarget(pt, delivered);
  if (!target) return;
  // Under capture every move counts as a client move, so the coordinates may be negative or beyond
  // the client area.
  int hit = GetCapture() ? HTCLIENT : HitTest(target, pt);
  if (hit != HTCLIENT) {
    // Non-client messages carry the hit code and screen coordinates, client messages the button
    // flags and client coordinates.
    PostInput(Make(target, WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(pt.x, pt.y)), 0, false);
    return;
  }
  POINT c = ToClient(target, pt);
  PostInput(Make(target, WM_MOUSEMOVE, mk, MAKELPARAM(c.x, c.y)), 0, false);
}

void FeedMouseLeave() {
  Router& r = R();
  if (!r.hover) return;
  if (IsWindow(r.hover)) {
    POINT pt{};
    GetCursorPos(&pt);
    POINT c = ToClient(r.hover, pt);
    PostInput(Make(r.hover, WM_MOUSELEAVE, MouseKeys(), MAKELPARAM(c.x, c.y)), 0, false);
  }
  r.hover = 0;
}

void FeedMouseButton(MouseButton button, bool down, HWND delivered) {
  if (down) {
    // A click while Alt is held means the release of Alt is no longer a lone tap, and text fed
    // after the click belongs to no key.
    R().menuTap = false;
    R().textStroke = 0;
  }
  const BYTE vk = ButtonKey(button);
  // Done first, so the flags from MouseKeys below include the button on its press and leave it out
  // on its release.
  ApplyAsyncKey(vk, down);
  POINT pt{};
  GetCursorPos(&pt);
  HWND target = MouseTarget(pt, delivered);
  if (!target) {
    // The button state still has to reach GetKeyState.
    PostInput(Make(0, WM_NULL, 0, 0), vk, down);
    return;
  }
  const bool captured = GetCapture() != 0;
  UINT message = ButtonBase(button) + (down ? 0 : 1);
  Router& r = R();
  if (down) {
    WindowObject* w = Find(target);
    const uint64_t now = GetTickCount64();
    // The metric is the full width of the area, so half of it is allowed to either side: a width
    // of 4 accepts 2 pixels left or right.
    const int slopX = GetSystemMetrics(SM_CXDOUBLECLK) / 2, slopY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (w && (w->cls->style & CS_DBLCLKS) && r.haveClick && r.clickButton == button && r.clickWindow == target &&
        now - r.clickTime <= GetDoubleClickTime() && std::abs(pt.x - r.clickPoint.x) <= slopX &&
        std::abs(pt.y - r.clickPoint.y) <= slopY) {
      message = ButtonBase(button) + 2;
      // The pair is used up, so three quick presses give down, double click, down.
      r.haveClick = false;
    } else {
      // Starts a new click and keeps only the hover window from the old state.
      r = Router{r.hover, true, button, target, now, pt, false};
    }
    if (!captured) {
      HWND root = GetAncestor(target, GA_ROOT);
      // A press activates the window's root before the message is queued. Popups are passed over,
      // so the window that opened them stays active.
      if (root && root != GetActiveWindow() && !IsPopupKind(GetWindowKind(root))) SetActiveWindow(root);
      // Activation runs window handlers, and one of them may have destroyed the target.
      if (!IsWindow(target)) return;
    }
  }
  int hit = captured ? HTCLIENT : HitTest(target, pt);
  if (hit != HTCLIENT) {
    // The non-client messages are laid out in the same order, so the offset carries over:
    // WM_RBUTTONDOWN is 3 above WM_LBUTTONDOWN, and WM_NCRBUTTONDOWN 3 above WM_NCLBUTTONDOWN.
    PostInput(Make(target, message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(pt.x, pt.y)), vk,
              down);
    return;
  }
  POINT c = ToClient(target, pt);
  PostInput(Make(target, message, MouseKeys(), MAKELPARAM(c.x, c.y)), vk, down);
}

void FeedMouseWheel(int delta, HWND delivered) {
  POINT pt{};
  GetCursorPos(&pt);
  // The wheel goes to the focus window and ignores the capture; the window under the pointer gets
  // it only when nothing has the focus.
  HWND target = GetFocus();
  if (!target) target = UnderPoint(pt, delivered);
  if (!target || !EffectivelyEnabled(target)) return;
  PostInput(Make(target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeys()), delta), MAKELPARAM(pt.x, pt.y)), 0, false);
}

void FeedKey(BYTE vk, bool down, bool desktopSendsText) {
  // Taken before the state changes; it tells a first press from auto-repeat and supplies bit 30
  // below.
  const bool wasDown = AsyncKeyDown(vk);
  ApplyAsyncKey(vk, down);
  bool menuTapped = false;
  // Alt down then up is a tap; Alt, F, then Alt up is not. An auto-repeated Alt must not arm the
  // tap again after another key has cleared it, hence the wasDown test.
  if (GenericKey(vk) != VK_MENU) {
    if (down) R().menuTap = false;
  } else if (down) {
    if (!wasDown) R().menuTap = true;
  } else {
    menuTapped = std::exchange(R().menuTap, false);
  }
  // When Alt itself is released the live state already shows it up, so that case is added to make
  // its release a WM_SYSKEYUP too.
  const bool alt = AsyncKeyDown(VK_MENU) || (!down && GenericKey(vk) == VK_MENU);
  // Ctrl together with Alt gives the plain messages, and F10 is a system key even without Alt.
  const bool sys = (alt && !AsyncKeyDown(VK_CONTROL)) || vk == VK_F10;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Starts with a repeat count of 1. Releasing the right arrow without Alt adds bits 24, 30 and
  // 31, giving 0xC1000001 before the two flags of this code.
  uint32_t lp = 1;
  if (IsExtendedKey(vk)) lp |= 1u << 24;
  if (alt) lp |= 1u << 29;
  if (wasDown) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  if (desktopSendsText) lp |= kKeyTextFromDesktop;
  if (menuTapped) lp |= kKeyMenuTapped;
  uint32_t stroke = 0;
  // A press without desktop text stores 0, so later text is not matched to an older key. A release
  // leaves the stored number alone.
  if (down) stroke = R().textStroke = desktopSendsText ? NextStroke() : 0;
  // Without a focus window the key goes to the active one; with neither it
  // waits in the queue until a window has the keyboard.
  PostKeyboardInput(Make(KeyboardTarget(), message, GenericKey(vk), LPARAM(lp)), vk, down, stroke);
}

void FeedChar(uint32_t codepoint) {
  // Zero is no character, and 0x10FFFF is the highest Unicode code point.
  if (codepoint == 0 || codepoint > 0x10FFFF) return;
  // Queued even when no window has the keyboard now: it waits for the one that gets it.
  PostKeyboardInput(Make(KeyboardTarget(), WM_CHAR, codepoint, 1), 0, false, R().textStroke);
}

bool FeedDropFiles(POINT screen, const std::vector<std::string>& files, HWND delivered) {
  if (files.empty()) return false;
  HWND target = UnderPoint(screen, delivered);
  // Climbs from the window under the point to the nearest one that accepts files; reaching the
  // desktop means nobody does.
  while (target) {
    WindowObject* w = Find(target);
    if (!w || IsDesktop(target)) return false;
    if (w->exStyle & WS_EX_ACCEPTFILES) break;
    target = IsDesktop(w->parent) ? 0 : w->parent;
  }
  if (!target) return false;
  // The drop point is relative to the window that accepts the files, which may be a parent of the
  // one that was hit.
  POINT c = ToClient(target, screen);
  HDROP drop = MakeDrop(files, c, HitTest(target, screen) == HTCLIENT);
  if (!drop) return false;
  PostInput(Make(target, WM_DROPFILES, WPARAM(drop), 0), 0, false);
  return true;
}
