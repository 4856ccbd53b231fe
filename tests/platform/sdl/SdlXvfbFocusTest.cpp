// The back end on a real X display with no window manager (the test starts
// Xvfb itself): who holds the desktop's keyboard is X's matter, which SDL's
// dummy driver cannot show. Every wait polls with a generous limit.
#include "tests/platform/sdl/SdlOnXvfb.h"

// On X, SDL opens the session bus, whose library keeps its memory to the end;
// SDL itself keeps a few bytes per thread that touched it (its error text),
// which a thread waking the loop from outside leaves behind when it ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}

namespace {

// A menu or a combo box's list closes by being hidden or destroyed.
class ClosedPopup : public SdlOnXvfb, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RegisterTestClass("OrvXvfbFocusWindow");
    StartDesktop(false);
  }
};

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

INSTANTIATE_TEST_SUITE_P(HiddenOrDestroyed, ClosedPopup, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Destroyed" : "Hidden");
                         });

}  // namespace
