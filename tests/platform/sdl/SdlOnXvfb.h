// The back end on a real X display the test starts itself (Xvfb), with or
// without a window manager (openbox): what X and the desktop do with the
// windows is their matter, which SDL's dummy driver cannot show. Every wait
// polls for a state with a generous limit.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/SdlDriver.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
#include "tests/support/XvfbDisplay.h"

// xdotool started against the test's display (DISPLAY is set) and left
// running, so the program can read its keys as they come; -1 when it could
// not start.
inline pid_t XdotoolStarted(std::vector<std::string> args) {
  args.insert(args.begin(), {"timeout", "30", "xdotool"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Runs xdotool against the test's display; its exit status.
inline int Xdotool(std::vector<std::string> args) {
  const pid_t pid = XdotoolStarted(std::move(args));
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SdlOnXvfb : public ::testing::Test {
protected:
  pid_t xvfb = -1;
  pid_t windowManager = -1;
  SdlWindowDriver* driver = nullptr;
  std::filesystem::path folder;

  static LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  // The test's window class. A name is registered once per process: each
  // procedure needs a name of its own.
  static void RegisterTestClass(const char* name, WNDPROC proc = &PlainProc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }

  // Xvfb, openbox when asked for, and the back end on them.
  void StartDesktop(bool withWindowManager) {
    folder = std::filesystem::temp_directory_path() /
             ("orv_sdl_xvfb_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string display = testsupport::StartXvfb(&xvfb, "1024x768x24", "/dev/null");
    if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
    if (withWindowManager) {
      ASSERT_TRUE(testsupport::StartOpenbox(&windowManager, display, (folder / "openbox.ready").string(),
                                            (folder / "openbox.log").string()))
          << "openbox does not start (scripts/setup installs it)";
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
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
    testsupport::StopProcess(&windowManager);
    testsupport::StopProcess(&xvfb);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  // Lets the back end read X's answers until done says so.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      driver->WaitForEvents(20);
      ProcessPendingMessages();
      if (done()) return true;
    }
    return done();
  }
  SDL_Window* SdlWindowOf(HWND hwnd) { return SDL_GetWindowFromID(driver->WindowIdOf(hwnd)); }
  bool KeyboardIn(HWND hwnd) {
    return PumpUntil([&] {
      SDL_Window* w = SdlWindowOf(hwnd);
      return w && SDL_GetKeyboardFocus() == w;
    });
  }
};
