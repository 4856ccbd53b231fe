#include "platform/win32/DesktopEvents.h"

#include <algorithm>
#include <utility>

#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

// The one change being applied for the desktop: no nesting is needed, since a
// back end feeds one event at a time from its own loop.
struct Applying {
  HWND hwnd = 0;
  const RECT* placed = nullptr;  // the rectangle the desktop gave it, when it placed it
};

Applying& Current() {
  static Applying applying;
  return applying;
}

class DesktopChange {
public:
  explicit DesktopChange(HWND hwnd, const RECT* placed = nullptr) : previous_(Current()) {
    Current() = Applying{hwnd, placed};
  }
  ~DesktopChange() { Current() = previous_; }
  DesktopChange(const DesktopChange&) = delete;
  DesktopChange& operator=(const DesktopChange&) = delete;

private:
  Applying previous_;
};

bool IsTopLevel(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && !IsDesktop(hwnd) && IsDesktop(w->parent);
}

// Raises a top-level window to the top of the program's stacking order, under
// the topmost ones (menus, lists, hints, stay-on-top forms) unless it is one.
void RaiseInProgramOrder(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return;
  const bool topmost = w->exStyle & WS_EX_TOPMOST;
  const std::vector<HWND>& tops = Find(Desktop())->children;  // bottom first
  HWND lowestTopmost = 0;
  if (!topmost) {
    for (HWND t : tops) {
      WindowObject* o = Find(t);
      if (t != hwnd && o && (o->exStyle & WS_EX_TOPMOST)) {
        lowestTopmost = t;
        break;
      }
    }
  }
  // Already there: the next window up is the lowest topmost one, or none.
  auto at = std::find(tops.begin(), tops.end(), hwnd);
  if (at == tops.end()) return;
  const HWND above = at + 1 == tops.end() ? 0 : *(at + 1);
  if (above == lowestTopmost) return;
  SetWindowPos(hwnd, lowestTopmost ? lowestTopmost : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

bool windowsys::DesktopIsChanging(HWND hwnd, const RECT* placed) {
  const Applying& a = Current();
  if (!hwnd || a.hwnd != hwnd) return false;
  // A window that sets itself another size while it is placed (its size
  // limits) has the driver told of that one.
  if (!placed || !a.placed) return true;
  return placed->left == a.placed->left && placed->top == a.placed->top && placed->right == a.placed->right &&
         placed->bottom == a.placed->bottom;
}

HWND EnabledTopWindow(HWND except) {
  std::vector<HWND> tops = Find(Desktop())->children;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    WindowObject* w = Find(*it);
    if (*it != except && w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !IsPopupKind(w->kind) &&
        !EmptyRect(w->rect))
      return *it;
  }
  return 0;
}

void FeedCloseRequest(HWND hwnd) {
  if (!IsTopLevel(hwnd) || !EffectivelyEnabled(hwnd)) return;
  POINT pt{};
  GetCursorPos(&pt);
  PostInput(MSG{hwnd, WM_CLOSE, 0, 0, GetTickCount(), pt}, 0, false);
}

void FeedWindowPlaced(HWND hwnd, const RECT& r) {
  if (!IsTopLevel(hwnd)) return;
  DesktopChange change(hwnd, &r);
  SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
HWND heldActivation = 0;  // the window the desktop gave the keyboard back to
}  // namespace

void FeedActivation(HWND hwnd) {
  heldActivation = 0;
  if (hwnd == 0) {
    if (HWND active = GetActiveWindow()) {
      KeyboardInputTypedTo(KeyboardTarget());
      DesktopChange change(active);
      SetActiveWindow(0);
    }
    return;
  }
  if (!GetActiveWindow() && KeyboardInputTypedBeforeLeaving()) {
    heldActivation = hwnd;
    return;
  }
  if (!IsTopLevel(hwnd) || IsPopupKind(GetWindowKind(hwnd))) return;
  if (!EffectivelyEnabled(hwnd)) {
    // Handed on: the driver is told, so it raises the dialog.
    if (HWND dialog = EnabledTopWindow()) SetActiveWindow(dialog);
    return;
  }
  DesktopChange change(hwnd);
  RaiseInProgramOrder(hwnd);
  SetActiveWindow(hwnd);
}

void windowsys::ForgetHeldActivation() { heldActivation = 0; }

void FeedHeldActivation() {
  if (!heldActivation || KeyboardInputTypedBeforeLeaving()) return;
  const HWND hwnd = std::exchange(heldActivation, HWND(0));
  if (IsWindow(hwnd) && !GetActiveWindow()) FeedActivation(hwnd);
}

void FeedExpose(HWND hwnd, const RECT& area) {
  if (!IsTopLevel(hwnd) || EmptyRect(area)) return;
  GetWindowDriver().Present(hwnd, area);
}
