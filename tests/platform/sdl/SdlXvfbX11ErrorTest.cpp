// An X error on the back end's display is logged and passed over: Xlib's own
// handler would end the process.
#include "platform/sdl/X11Desktop.h"
#include "tests/platform/sdl/SdlOnXvfb.h"
// X's headers last: their macros would rename words of the ones above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// A request that names a window made and destroyed on the display: the
// server answers it with an error.
void SendToAWindowGone(Display* display) {
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 8;
  XSendEvent(display, gone, False, NoEventMask, &event);
}

class X11Error : public SdlOnXvfb {
protected:
  void SetUp() override {
    RegisterTestClass("OrvXvfbErrorWindow");
    StartDesktop(false);
  }
};

TEST_F(X11Error, AboutAWindowAlreadyGoneIsLoggedAndTheProgramGoesOn) {
  const HWND main = CreateWindowExA(0, "OrvXvfbErrorWindow", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 320,
                                    200, 0, 0, 0, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return SdlWindowOf(main) != nullptr; }));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SdlWindowOf(main), &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  Display* display = info.info.x11.display;

  const uint64_t before = IgnoredX11Errors();
  ::testing::internal::CaptureStderr();
  SendToAWindowGone(display);
  XSync(display, False);
  const std::string logged = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(IgnoredX11Errors(), before + 1);
  EXPECT_NE(logged.find("X error"), std::string::npos) << logged;
  EXPECT_NE(logged.find("the window is already gone"), std::string::npos) << logged;
  // And the display still serves the program.
  ShowWindow(main, SW_HIDE);
  EXPECT_TRUE(PumpUntil([&] { return !(SDL_GetWindowFlags(SdlWindowOf(main)) & SDL_WINDOW_SHOWN); }));
  DestroyWindow(main);
}

// SDL sets back, before it closes its connections, the handler it found at
// its start: an error still waiting there (a wake-up that reached a window
// already gone) must not end the program as it exits.
TEST_F(X11Error, AfterTheBackEndHasEndedIsStillLoggedAndTheProgramGoesOn) {
  // A connection of the test's own, made as the back end's was.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  SetWindowDriver(nullptr);
  driver = nullptr;
  const uint64_t before = IgnoredX11Errors();
  ::testing::internal::CaptureStderr();
  // Read only as the connection closes, as SDL's are.
  SendToAWindowGone(display);
  XCloseDisplay(display);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(IgnoredX11Errors(), before + 1);
  EXPECT_NE(logged.find("the window is already gone"), std::string::npos) << logged;
}

}  // namespace
