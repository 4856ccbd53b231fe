// The back end under a window manager (openbox, started by the test on its
// own Xvfb): the desktop frames the windows, raises and activates them and
// places them by its rules; the program's windows keep their places, and its
// input goes where the user sees it go.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/sdl/SdlOnXvfb.h"
// X's headers last: their macros would rename words of the ones above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window manager's view of a shown window: its X window and the display.
struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

struct Heard {
  HWND hwnd;
  UINT message;
};

std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}

LRESULT HearingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN) Log().push_back({hwnd, message});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The names of the atoms a window property holds.
std::string AtomNames(Display* display, Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string names;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
      names += std::string(names.empty() ? "" : " ") + name;
      XFree(name);
    }
    XFree(data);
  }
  return names;
}

class UnderOpenbox : public SdlOnXvfb {
protected:
  void SetUp() override {
    RegisterTestClass("OrvOpenboxWindow", &HearingProc);
    StartDesktop(true);
    Log().clear();
  }
  HWND Form(const char* title, int x, int y, int w, int h, DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowExA(0, "OrvOpenboxWindow", title, style | WS_VISIBLE, x, y, w, h, 0, 0, 0, nullptr);
  }
  // Whether the window manager has framed the window.
  bool Framed(HWND hwnd) {
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_Window* w = SdlWindowOf(hwnd);
    return w && SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 && top > 0;
  }
  POINT Place(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{r.left, r.top};
  }
  static bool SameXY(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
  XWindow X(HWND hwnd) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* w = SdlWindowOf(hwnd);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return XWindow{info.info.x11.display, info.info.x11.window};
  }
  // Where X has the window's client area on the screen ({-1, -1} when not shown).
  POINT ClientOnScreen(HWND hwnd) {
    const XWindow x = X(hwnd);
    if (!x.display) return POINT{-1, -1};
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0, &sx, &sy, &child);
    return POINT{sx, sy};
  }
};

TEST_F(UnderOpenbox, AWindowComesBackWhereItWasAndGoesWhereTheProgramMovesIt) {
  struct Case {
    const char* name;
    POINT saved;
    DWORD style;
  } cases[] = {
      {"a main window", {100, 120}, WS_OVERLAPPEDWINDOW},
      {"a window of fixed size", {420, 260}, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    POINT saved = c.saved;
    // Three starts, each at the place the one before left the window.
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE(start);
      const HWND hwnd = Form("placed", saved.x, saved.y, 300, 200, c.style);
      ASSERT_TRUE(PumpUntil([&] {
        return Framed(hwnd) && SameXY(ClientOnScreen(hwnd), saved) && SameXY(Place(hwnd), saved);
      })) << "asked for " << saved.x << "," << saved.y << "; the desktop has " << ClientOnScreen(hwnd).x << ","
          << ClientOnScreen(hwnd).y << ", the program " << Place(hwnd).x << "," << Place(hwnd).y;
      saved = Place(hwnd);
      DestroyWindow(hwnd);
    }
  }
  // The program moves a framed window: its client area goes there.
  const HWND hwnd = Form("moved", 200, 150, 300, 200);
  ASSERT_TRUE(PumpUntil([&] { return Framed(hwnd); }));
  SetWindowPos(hwnd, 0, 260, 310, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return SameXY(ClientOnScreen(hwnd), POINT{260, 310}); }))
      << ClientOnScreen(hwnd).x << "," << ClientOnScreen(hwnd).y;
  EXPECT_TRUE(SameXY(Place(hwnd), POINT{260, 310}));
  DestroyWindow(hwnd);
}

// The user raises the window behind (a click on its frame, or in a taskbar):
// the window manager raises and activates it. The program's stacking order
// follows, and a click where the two windows overlap, then the keys, go to
// the window the user sees there.
TEST_F(UnderOpenbox, TheWindowTheDesktopActivatesTakesTheClickAndTheKeysWhereWindowsOverlap) {
  const HWND behind = Form("behind", 100, 100, 400, 300);
  const HWND front = Form("front", 300, 220, 400, 300);  // made last: first in the program's order
  ASSERT_TRUE(PumpUntil([&] { return Framed(behind) && Framed(front); }));
  ASSERT_TRUE(KeyboardIn(front));
  ASSERT_EQ(GetWindow(behind, GW_HWNDFIRST), front);

  ASSERT_EQ(Xdotool({"windowactivate", "--sync", std::to_string(X(behind).window)}), 0);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == behind; })) << "the desktop's activation never came";
  EXPECT_EQ(GetWindow(behind, GW_HWNDFIRST), behind) << "the program's order did not follow the desktop's";

  // The middle of the overlap.
  ASSERT_EQ(Xdotool({"mousemove", "--sync", "400", "310", "click", "1"}), 0);
  ASSERT_TRUE(PumpUntil([&] {
    for (const Heard& h : Log())
      if (h.message == WM_LBUTTONDOWN) return true;
    return false;
  }));
  ASSERT_TRUE(PumpUntil([&] { return KeyboardIn(behind); }));
  ASSERT_EQ(Xdotool({"key", "x"}), 0);
  ASSERT_TRUE(PumpUntil([&] {
    for (const Heard& h : Log())
      if (h.message == WM_KEYDOWN) return true;
    return false;
  }));
  for (const Heard& h : Log()) EXPECT_EQ(h.hwnd, behind) << "message " << h.message << " went to the window underneath";
  EXPECT_EQ(GetActiveWindow(), behind);
  DestroyWindow(front);
  DestroyWindow(behind);
}

// Message boxes and dialogs get a dialog's frame from the window manager: no
// minimise or maximise buttons; forms keep theirs.
TEST_F(UnderOpenbox, DialogsAskForADialogsFrame) {
  const HWND form = Form("form", 60, 60, 500, 400);
  ASSERT_TRUE(PumpUntil([&] { return Framed(form); }));
  SetActiveWindow(form);
  struct Case {
    const char* name;
    DWORD style;
    bool resizable;
  } cases[] = {
      {"a message box", WS_POPUP | WS_CAPTION | WS_SYSMENU, false},
      {"a dialog that may be resized", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND dialog =
        CreateWindowExA(WS_EX_DLGMODALFRAME, "OrvOpenboxWindow", c.name, c.style, 120, 120, 260, 140, 0, 0, 0, nullptr);
    SetWindowKind(dialog, WindowKind::Dialog);
    ShowWindow(dialog, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return Framed(dialog); }));
    const XWindow x = X(dialog);
    EXPECT_EQ(AtomNames(x.display, x.window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG");
    // The Motif hints: flags, functions, decorations.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom motif = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    ASSERT_EQ(XGetWindowProperty(x.display, x.window, motif, 0, 5, False, AnyPropertyType, &type, &format, &count,
                                 &after, &data),
              Success);
    ASSERT_TRUE(data && count >= 3);
    const long* hints = reinterpret_cast<const long*>(data);
    constexpr long kFunctions = 1, kFuncAll = 1, kFuncResize = 2, kFuncMinimize = 8, kFuncMaximize = 16;
    constexpr long kDecorAll = 1, kDecorMinimize = 32, kDecorMaximize = 64;
    EXPECT_TRUE(hints[0] & kFunctions);
    EXPECT_FALSE(hints[1] & (kFuncAll | kFuncMinimize | kFuncMaximize));
    EXPECT_EQ(bool(hints[1] & kFuncResize), c.resizable);
    EXPECT_FALSE(hints[2] & (kDecorAll | kDecorMinimize | kDecorMaximize));
    XFree(data);
    DestroyWindow(dialog);
  }
  const XWindow x = X(form);
  EXPECT_EQ(AtomNames(x.display, x.window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
  DestroyWindow(form);
}

}  // namespace
