// The back end on a real X display with no window manager (the test starts
// Xvfb itself): who holds the desktop's keyboard is X's matter, which SDL's
// dummy driver cannot show. Every wait polls with a generous limit.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/sdl/SdlDriver.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
#include "tests/support/XvfbDisplay.h"

// On X, SDL opens the session bus, whose library keeps its memory to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace std::chrono_literals;

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class SdlOnXvfb : public ::testing::Test {
protected:
  pid_t xvfb = -1;
  SdlWindowDriver* driver = nullptr;

  void SetUp() override {
    const std::string display = testsupport::StartXvfb(&xvfb, "800x600x24", "/dev/null");
    if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "OrvXvfbFocusWindow";
    RegisterClassA(&wc);
    DiscardQueuedMessages();
    ResetInputState();
    std::string error;
    auto made = SdlWindowDriver::Create(&error);
    ASSERT_TRUE(made) << error;
    driver = made.get();
    SetWindowDriver(std::move(made));
  }

  void TearDown() override {
    if (driver) SetWindowDriver(nullptr);
    DiscardQueuedMessages();
    ResetInputState();
    KillAllTimers();
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }

  // Lets the back end read X's answers until done says so.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
      driver->WaitForEvents(20);
      ProcessPendingMessages();
      if (done()) return true;
    }
    return done();
  }
  bool KeyboardIn(HWND hwnd) {
    return PumpUntil([&] {
      SDL_Window* w = SDL_GetWindowFromID(driver->WindowIdOf(hwnd));
      return w && SDL_GetKeyboardFocus() == w;
    });
  }
};

// A menu or a combo box's list closes by being hidden or destroyed.
class ClosedPopup : public SdlOnXvfb, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedPopup, GivesTheKeyboardBackToTheActiveWindow) {
  const bool destroyed = GetParam();
  const HWND main =
      CreateWindowExA(0, "OrvXvfbFocusWindow", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 320, 200, 0, 0, 0,
                      nullptr);
  ASSERT_NE(main, 0u);
  SetActiveWindow(main);
  ASSERT_TRUE(KeyboardIn(main)) << "the shown window never got the keyboard";

  const HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "OrvXvfbFocusWindow", "", WS_POPUP | WS_BORDER,
                                     60, 80, 120, 90, 0, 0, 0, nullptr);
  SetWindowKind(popup, WindowKind::DropDown);
  ShowWindow(popup, SW_SHOWNA);
  // With no window manager SDL hands every window it shows the keyboard.
  ASSERT_TRUE(KeyboardIn(popup));
  ASSERT_EQ(GetActiveWindow(), main);

  if (destroyed)
    DestroyWindow(popup);
  else
    ShowWindow(popup, SW_HIDE);
  EXPECT_TRUE(KeyboardIn(main)) << "the keyboard went nowhere";
  if (IsWindow(popup)) DestroyWindow(popup);
  DestroyWindow(main);
}

INSTANTIATE_TEST_SUITE_P(HiddenOrDestroyed, ClosedPopup, ::testing::Bool());

}  // namespace
