// The SDL back end under SDL's dummy video driver (no X server): SDL events
// pushed in come out as the window system's messages, and what the loop
// painted lands 1:1 in the SDL window's surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/SdlDriver.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
// X's headers last: their macros would rename words of the ones above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool leftShift, rightShift, leftControl, rightControl;
  std::vector<std::string> files;
  HWND hwnd = 0;  // the window that heard it
};

std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}

constexpr COLORREF kFill = RGB(0x12, 0x9A, 0xE4);

LRESULT HearingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_CLOSE:
    case WM_SYSCOMMAND:
      Log().push_back({message, wParam, lParam, GetKeyState(VK_LSHIFT) < 0, GetKeyState(VK_RSHIFT) < 0,
                       GetKeyState(VK_LCONTROL) < 0, GetKeyState(VK_RCONTROL) < 0, {}, hwnd});
      return 0;
    case WM_DROPFILES: {
      auto drop = HDROP(wParam);
      Log().push_back({message, 0, 0, false, false, false, false, DroppedFiles(drop)});
      DragFinish(drop);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH brush = CreateSolidBrush(kFill);
      RECT all{0, 0, 10000, 10000};
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class SdlDriverTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = HearingProc;
    wc.lpszClassName = "OrvSdlTestWindow";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    DiscardQueuedMessages();
    ResetInputState();
    std::string error;
    auto made = SdlWindowDriver::Create(&error);
    ASSERT_TRUE(made) << error;
    driver = made.get();
    SetWindowDriver(std::move(made));
    hwnd = CreateWindowExA(0, "OrvSdlTestWindow", "Тест", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 320, 200, 0, 0,
                           0, nullptr);
    ASSERT_NE(hwnd, 0u);
    DragAcceptFiles(hwnd, TRUE);
    SetFocus(hwnd);
    id = driver->WindowIdOf(hwnd);
    ASSERT_NE(id, 0u);
    Pump();
    Log().clear();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    DiscardQueuedMessages();
    ResetInputState();
    SetWindowDriver(nullptr);
    KillAllTimers();
  }

public:
  void Pump() { ProcessPendingMessages(); }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Key(SDL_Scancode scancode, SDL_Keycode sym, bool down, uint16_t mod = 0, uint32_t windowId = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId ? windowId : id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    Push(e);
  }
  void WindowEvent(uint32_t windowId, SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    Push(e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
  }
  void Button(int x, int y, bool down, uint32_t windowId = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId ? windowId : id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void Motion(int x, int y, uint32_t windowId = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId ? windowId : id;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  // X's own report of a key (its X key code), as SDL hands it on just before
  // its own event for it when it runs on X11.
  void DesktopReport(unsigned keycode, bool down) {
    // Kept for as long as the test runs: the event points at it.
    static std::deque<SDL_SysWMmsg> reports;
    SDL_SysWMmsg& msg = reports.emplace_back();
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event.xkey.type = down ? KeyPress : KeyRelease;
    msg.msg.x11.event.xkey.keycode = keycode;
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    Push(e);
  }
  // A key pressed and let go on X11, as SDL reads it: X's press, SDL's press
  // and text, X's release, SDL's release.
  void Typed(SDL_Scancode scancode, SDL_Keycode sym, const char* text) {
    DesktopReport(unsigned(scancode) + 8, true);
    Key(scancode, sym, true);
    Text(text);
    DesktopReport(unsigned(scancode) + 8, false);
    Key(scancode, sym, false);
  }
  // The desktop's keyboard moves from one window of the program to another
  // (both gone by the time the program reads this, or not made yet).
  void KeyboardMoves() {
    WindowEvent(id + 100, SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(id + 101, SDL_WINDOWEVENT_FOCUS_GAINED);
  }
  std::vector<Heard> Of(UINT message) const {
    std::vector<Heard> out;
    for (const Heard& h : Log())
      if (h.message == message) out.push_back(h);
    return out;
  }

  SdlWindowDriver* driver = nullptr;
  HWND hwnd = 0;
  uint32_t id = 0;
};

TEST_F(SdlDriverTest, KeysBecomeVirtualKeysWithTheirSidesState) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    WPARAM vk;
    bool leftShift, rightShift, leftControl, rightControl;
  } cases[] = {
      {"letter", SDL_SCANCODE_A, SDLK_a, 0, 'A', false, false, false, false},
      {"French layout", SDL_SCANCODE_Q, SDLK_a, 0, 'A', false, false, false, false},
      {"Russian layout", SDL_SCANCODE_A, SDL_Keycode(0x0444), 0, 'A', false, false, false, false},
      {"digit", SDL_SCANCODE_7, SDLK_7, 0, '7', false, false, false, false},
      {"function key", SDL_SCANCODE_F5, SDLK_F5, 0, VK_F5, false, false, false, false},
      {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, VK_RETURN, false, false, false, false},
      {"keypad with Num Lock", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, VK_NUMPAD0 + 1, false, false, false, false},
      {"keypad without", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, VK_END, false, false, false, false},
      {"punctuation", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, VK_OEM_1, false, false, false, false},
      {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, VK_SHIFT, true, false, false, false},
      {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, VK_SHIFT, false, true, false, false},
      {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, VK_CONTROL, false, false, true, false},
      {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, VK_CONTROL, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    Key(c.scancode, c.sym, true, c.mod);
    Pump();
    auto downs = Of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, c.vk);
    EXPECT_EQ(downs[0].leftShift, c.leftShift);
    EXPECT_EQ(downs[0].rightShift, c.rightShift);
    EXPECT_EQ(downs[0].leftControl, c.leftControl);
    EXPECT_EQ(downs[0].rightControl, c.rightControl);
    Key(c.scancode, c.sym, false, c.mod);
    Pump();
    EXPECT_EQ(Of(WM_KEYUP).size(), 1u);
  }
}

TEST_F(SdlDriverTest, TextArrivesAsCodePointsAndNoKeyMakesASecondCharacter) {
  struct Case {
    const char* name;
    std::vector<std::function<void(SdlDriverTest&)>> events;
    std::vector<WPARAM> chars;
  } cases[] = {
      {"Cyrillic", {[](SdlDriverTest& t) { t.Text("ж"); }}, {0x0436}},
      {"beyond the BMP", {[](SdlDriverTest& t) { t.Text("😀"); }}, {0x1F600}},
      {"a key and its text",
       {[](SdlDriverTest& t) { t.Key(SDL_SCANCODE_A, SDLK_a, true); },
        [](SdlDriverTest& t) { t.Text("a"); },
        [](SdlDriverTest& t) { t.Key(SDL_SCANCODE_A, SDLK_a, false); }},
       {'a'}},
      {"a Russian key and its text",
       {[](SdlDriverTest& t) { t.Key(SDL_SCANCODE_A, SDL_Keycode(0x0444), true); },
        [](SdlDriverTest& t) { t.Text("ф"); },
        [](SdlDriverTest& t) { t.Key(SDL_SCANCODE_A, SDL_Keycode(0x0444), false); }},
       {0x0444}},
      {"return has no text from the desktop",
       {[](SdlDriverTest& t) { t.Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true); },
        [](SdlDriverTest& t) { t.Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false); }},
       {'\r'}},
      {"ctrl+a is a control character, whatever text comes",
       {[](SdlDriverTest& t) { t.Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true); },
        [](SdlDriverTest& t) { t.Key(SDL_SCANCODE_A, SDLK_a, true, KMOD_LCTRL); },
        [](SdlDriverTest& t) { t.Text("a"); },
        [](SdlDriverTest& t) { t.Key(SDL_SCANCODE_A, SDLK_a, false, KMOD_LCTRL); },
        [](SdlDriverTest& t) { t.Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false); }},
       {0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    for (const auto& event : c.events) event(*this);
    Pump();
    std::vector<WPARAM> chars;
    for (const Heard& h : Of(WM_CHAR)) chars.push_back(h.wParam);
    EXPECT_EQ(chars, c.chars);
  }
}

TEST_F(SdlDriverTest, WheelNotchesAreWheelDeltas) {
  for (auto [y, flipped, delta] : {std::tuple{1, false, 120}, std::tuple{-2, false, -240}, std::tuple{1, true, -120}}) {
    Log().clear();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    Push(e);
    Pump();
    auto wheels = Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(SHORT(HIWORD(wheels[0].wParam)), delta);
  }
}

TEST_F(SdlDriverTest, TwoQuickClicksAreADoubleClickFoundByTheWindowSystem) {
  Motion(20, 15);
  for (int i = 0; i < 2; ++i) {
    Button(20, 15, true);
    Button(20, 15, false);
  }
  Pump();
  ASSERT_EQ(Of(WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
  const Heard down = Of(WM_LBUTTONDOWN)[0];
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(GET_X_LPARAM(down.lParam), 20);  // the desktop draws the frame: window and client coincide
  EXPECT_EQ(GET_Y_LPARAM(down.lParam), 15);
  EXPECT_EQ(client.right, 320);
}

// Two forms overlap, and the desktop shows the one behind in the program's
// own stacking order in front (the user raised it there): the desktop
// delivers the press to the window the user sees, and it goes there, to the
// child under the pointer inside it.
TEST_F(SdlDriverTest, APressGoesToTheWindowTheDesktopDeliveredIt) {
  // Made last, so first in the program's order; it covers the middle of hwnd.
  const HWND front = CreateWindowExA(0, "OrvSdlTestWindow", "front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, 320,
                                     200, 0, 0, 0, nullptr);
  const HWND child =
      CreateWindowExA(0, "OrvSdlTestWindow", "", WS_CHILD | WS_VISIBLE, 200, 100, 80, 60, hwnd, 0, 0, nullptr);
  ASSERT_TRUE(front && child);
  const uint32_t frontId = driver->WindowIdOf(front);
  ASSERT_NE(frontId, 0u);
  Pump();
  struct Case {
    const char* name;
    uint32_t deliveredTo;
    POINT at;  // in the client area of the window delivered to
    HWND hears;
  } cases[] = {
      {"the window behind, where the front one covers it", id, {180, 100}, hwnd},
      {"a child of the window behind", id, {250, 120}, child},
      {"the front window", frontId, {30, 40}, front},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    Motion(c.at.x, c.at.y, c.deliveredTo);
    Button(c.at.x, c.at.y, true, c.deliveredTo);
    Button(c.at.x, c.at.y, false, c.deliveredTo);
    Pump();
    const auto downs = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, c.hears);
    const auto moves = Of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().hwnd, c.hears);
  }
  DestroyWindow(front);
}

TEST_F(SdlDriverTest, TheCaptureKeepsADragGoingOutsideTheWindow) {
  Motion(20, 15);
  Button(20, 15, true);
  Pump();
  SetCapture(hwnd);
  Log().clear();
  Motion(-30, 250);  // left of and below the window
  Pump();
  auto moves = Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -30);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 250);
  ReleaseCapture();
  Button(-30, 250, false);
  Pump();
}

TEST_F(SdlDriverTest, TheAltOfAChordThatClosedADialogIsNoAltAloneOnTheWindowBelow) {
  // Alt+N answered a dialog and closed it while Alt was held: SDL lets go of
  // the keys as the dialog's window goes (its focus loss names a window that
  // is gone by then), presses Alt again on the window below, and there the
  // user lets go of it. That is no press of Alt alone: the menu bar stays.
  const uint32_t gone = id + 100;
  Key(SDL_SCANCODE_LALT, SDLK_LALT, true);
  Key(SDL_SCANCODE_N, SDLK_n, true);
  Pump();
  Key(SDL_SCANCODE_N, SDLK_n, false, 0, gone);
  Key(SDL_SCANCODE_LALT, SDLK_LALT, false, 0, gone);
  WindowEvent(gone, SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
  Key(SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT);
  Pump();
  Key(SDL_SCANCODE_LALT, SDLK_LALT, false);
  Pump();
  EXPECT_TRUE(Of(WM_SYSCOMMAND).empty());
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  // Alt pressed and let go by itself still enters the menu bar.
  Key(SDL_SCANCODE_LALT, SDLK_LALT, true);
  Key(SDL_SCANCODE_LALT, SDLK_LALT, false);
  Pump();
  auto commands = Of(WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam & 0xFFF0, WPARAM(SC_KEYMENU));
}

// Windows that answer a key by closing and giving the keyboard on: a menu
// whose item is chosen by its letter, a box answered by a letter.
std::function<void(HWND, WPARAM)>& OnChooserKey() {
  static std::function<void(HWND, WPARAM)> onKey;
  return onKey;
}

LRESULT ChooserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && OnChooserKey()) {
    OnChooserKey()(hwnd, wParam);
    return 0;
  }
  return HearingProc(hwnd, message, wParam, lParam);
}

// What a window heard of the keyboard, in order: "v" for a key-down of the
// key v ("+" marks the desktop's repeat), "^v" for its release, and the text.
std::string KeysHeard(HWND hwnd) {
  std::string heard;
  for (const Heard& h : Log()) {
    if (h.hwnd != hwnd) continue;
    if (h.message == WM_KEYDOWN || h.message == WM_SYSKEYDOWN) heard += std::string(1, char(h.wParam)) + (h.lParam & (1 << 30) ? "+ " : " ");
    else if (h.message == WM_KEYUP) heard += "^" + std::string(1, char(h.wParam)) + " ";
    else if (h.message == WM_CHAR) heard += "'" + std::string(1, char(h.wParam)) + "' ";
  }
  return heard;
}

// On X11, SDL's key events come with X's own (the back end reads both): a
// key the user let go and pressed again is a keystroke of its own, with its
// own text, whichever windows came and went between the two presses; only a
// press the desktop made up (SDL pressing a held key again as the keyboard
// comes to a window, or the desktop's key repeat) is merged with the key
// that was down.
TEST_F(SdlDriverTest, AKeyLetGoAndPressedAgainAcrossAKeyboardMoveIsAKeystrokeOfItsOwn) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ChooserProc;
  wc.lpszClassName = "OrvSdlTestChooser";
  RegisterClassA(&wc);
  auto chooser = [](const char* title) {
    const HWND w = CreateWindowExA(0, "OrvSdlTestChooser", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 200, 100,
                                   0, 0, 0, nullptr);
    SetActiveWindow(w);
    SetFocus(w);
    return w;
  };
  constexpr SDL_Scancode kS = SDL_SCANCODE_S, kN = SDL_SCANCODE_N;
  struct Case {
    const char* name;
    bool menuFirst;  // the first key goes to a menu that closes on it
    std::function<void(SdlDriverTest&)> events;
    std::string menuHears, formHears;
  } cases[] = {
      {"a menu item's letter, then a name starting with it",
       true,
       [](SdlDriverTest& t) {
         t.Typed(kS, SDLK_s, "s");
         t.KeyboardMoves();
         t.Typed(kS, SDLK_s, "s");
         t.Typed(SDL_SCANCODE_A, SDLK_a, "a");
       },
       "S ", "^S S 's' ^S A 'a' ^A "},
      {"the same key again in the same window, SDL took its release for a repeat",
       false,
       [](SdlDriverTest& t) {
         t.DesktopReport(kS + 8, true);
         t.Key(kS, SDLK_s, true);
         t.Text("s");
         t.DesktopReport(kS + 8, false);  // SDL read no release of it
         t.DesktopReport(kS + 8, true);
         SDL_Event e{};
         e.type = SDL_KEYDOWN;
         e.key.windowID = t.id;
         e.key.state = SDL_PRESSED;
         e.key.repeat = 1;
         e.key.keysym.scancode = kS;
         e.key.keysym.sym = SDLK_s;
         t.Push(e);
         t.Text("s");
         t.DesktopReport(kS + 8, false);
         t.Key(kS, SDLK_s, false);
       },
       "", "S 's' ^S S 's' ^S "},
      {"a key held as the keyboard moves, the desktop repeating it",
       false,
       [](SdlDriverTest& t) {
         t.DesktopReport(kS + 8, true);
         t.Key(kS, SDLK_s, true);
         t.Text("s");
         t.Key(kS, SDLK_s, false);  // SDL lets go as the keyboard leaves
         t.KeyboardMoves();
         t.DesktopReport(kS + 8, true);  // the desktop's repeat: no release came
         t.Key(kS, SDLK_s, true);
         t.Text("s");
         t.DesktopReport(kS + 8, false);
         t.Key(kS, SDLK_s, false);
       },
       "", "S 's' ^S "},
      {"Alt of a chord, pressed again by SDL on the next window",
       false,
       [](SdlDriverTest& t) {
         t.DesktopReport(SDL_SCANCODE_LALT + 8, true);
         t.Key(SDL_SCANCODE_LALT, SDLK_LALT, true);
         t.Key(SDL_SCANCODE_LALT, SDLK_LALT, false);
         t.KeyboardMoves();
         t.Key(SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT);
         t.DesktopReport(SDL_SCANCODE_LALT + 8, false);
         t.Key(SDL_SCANCODE_LALT, SDLK_LALT, false);
       },
       "", std::string(1, char(VK_MENU)) + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    const HWND menu = c.menuFirst ? chooser("menu") : 0;
    if (!menu) {
      SetActiveWindow(hwnd);
      SetFocus(hwnd);
    }
    Pump();
    Log().clear();
    OnChooserKey() = [&](HWND w, WPARAM key) {
      Log().push_back({WM_KEYDOWN, key, 0, false, false, false, false, {}, w});
      DestroyWindow(w);
      SetActiveWindow(hwnd);
      SetFocus(hwnd);
    };
    c.events(*this);
    Pump();
    EXPECT_EQ(KeysHeard(menu), c.menuHears);
    EXPECT_EQ(KeysHeard(hwnd), c.formHears);
    EXPECT_GE(GetKeyState('S'), 0);
    OnChooserKey() = nullptr;
    if (IsWindow(menu)) DestroyWindow(menu);
  }
  // Alt pressed and let go across the move was one press: Alt alone, which
  // enters the menu bar once.
  EXPECT_GE(GetKeyState(VK_MENU), 0);

  // "New project" by its letter asks "Create new project ?", "n" answers No,
  // and the site name typed right after starts with "n" and holds a "y":
  // the box answers No, and the whole name reaches the form.
  Log().clear();
  chooser("menu");
  Pump();
  Log().clear();
  std::string answers;
  OnChooserKey() = [&](HWND w, WPARAM key) {
    char title[16] = {};
    GetWindowTextA(w, title, sizeof title);
    DestroyWindow(w);
    if (std::string(title) == "menu" && key == 'N') {
      chooser("Create new project ?");
      return;
    }
    answers += char(key);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
  };
  Typed(kN, SDLK_n, "n");
  KeyboardMoves();
  Typed(kN, SDLK_n, "n");
  KeyboardMoves();
  for (auto [scancode, sym, text] : {std::tuple{kN, SDLK_n, "n"}, std::tuple{SDL_SCANCODE_Y, SDLK_y, "y"},
                                     std::tuple{SDL_SCANCODE_1, SDLK_1, "1"}})
    Typed(scancode, sym, text);
  Pump();
  OnChooserKey() = nullptr;
  EXPECT_EQ(answers, "N");
  std::string name;
  for (const Heard& h : Of(WM_CHAR))
    if (h.hwnd == hwnd) name += char(h.wParam);
  EXPECT_EQ(name, "ny1");
}

// Without X's own key events (another desktop), SDL's presses are all there
// is: SDL presses only modifiers again as its keyboard moves, so a letter
// pressed after a move is a keystroke of its own, and a modifier the one
// still held.
TEST_F(SdlDriverTest, WithoutTheDesktopsOwnKeyEventsOnlyAModifierPressedAgainAfterAMoveIsMerged) {
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  Pump();
  Log().clear();
  Key(SDL_SCANCODE_S, SDLK_s, true);
  Text("s");
  Key(SDL_SCANCODE_S, SDLK_s, false);
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  KeyboardMoves();
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, KMOD_LSHIFT);
  Key(SDL_SCANCODE_S, SDLK_s, true, KMOD_LSHIFT);
  Text("S");
  Key(SDL_SCANCODE_S, SDLK_s, false, KMOD_LSHIFT);
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  Pump();
  EXPECT_EQ(KeysHeard(hwnd), std::string("S 's' ^S ") + char(VK_SHIFT) + " S 'S' ^S ^" + char(VK_SHIFT) + " ");
}

TEST_F(SdlDriverTest, DroppedFilesReachTheWindowAndACloseRequestAsksIt) {
  SDL_Event e{};
  e.type = SDL_DROPBEGIN;
  e.drop.windowID = id;
  Push(e);
  for (const char* name : {"/var/log/a.log", "/tmp/журнал.log"}) {
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(name);
    Push(e);
  }
  e.type = SDL_DROPCOMPLETE;
  e.drop.file = nullptr;
  Push(e);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = id;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(close);
  Pump();
  auto drops = Of(WM_DROPFILES);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].files, (std::vector<std::string>{"/var/log/a.log", "/tmp/журнал.log"}));
  EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
  EXPECT_TRUE(IsWindow(hwnd));  // this window answers the request itself
}

TEST_F(SdlDriverTest, InterruptAndTerminateSignalsKeepTheirDefaultAction) {
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << signal;
  }
}

TEST_F(SdlDriverTest, ThePaintedSurfaceIsCopiedOneToOne) {
  InvalidateRect(hwnd, nullptr, TRUE);
  Pump();
  SDL_Surface* shown = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->w, 320);
  Uint8 r = 0, g = 0, b = 0;
  const Uint32 pixel = static_cast<Uint32*>(shown->pixels)[(shown->pitch / 4) * 100 + 200];
  SDL_GetRGB(pixel, shown->format, &r, &g, &b);
  EXPECT_EQ(RGB(r, g, b), kFill);
  // A size the desktop gives comes back as the window's size.
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.windowID = id;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 400;
  resized.window.data2 = 260;
  Push(resized);
  Pump();
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 260);
}

}  // namespace
