// Keys typed ahead of a dialog's closing, on a real X display with and
// without a window manager: the desktop sent them to the dialog while the
// program was busy, and every one reaches, in order, the window that gets
// the keyboard back once the dialog is gone.
#include <string>

#include "tests/platform/sdl/SdlOnXvfb.h"

namespace {

std::string typed;

LRESULT TypedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) {
    typed += char(wParam);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class TypedAhead : public SdlOnXvfb, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RegisterTestClass("OrvXvfbTypedAhead", &TypedProc);
    typed.clear();
    StartDesktop(GetParam());
  }
};

TEST_P(TypedAhead, KeysSentToADialogBeforeItClosesReachTheWindowBelowInOrder) {
  const HWND main = CreateWindowExA(0, "OrvXvfbTypedAhead", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 420,
                                    300, 0, 0, 0, nullptr);
  ASSERT_NE(main, 0u);
  SetActiveWindow(main);
  ASSERT_TRUE(KeyboardIn(main)) << "the shown window never got the keyboard";

  for (const std::string burst : {"abcdefgh", "ijklmnop", "qrstuvwx"}) {
    SCOPED_TRACE(burst);
    const HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, "OrvXvfbTypedAhead", "dialog",
                                        WS_POPUP | WS_CAPTION | WS_SYSMENU, 120, 120, 260, 140, main, 0, 0, nullptr);
    SetWindowKind(dialog, WindowKind::Dialog);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    ASSERT_TRUE(KeyboardIn(dialog)) << "the dialog never got the keyboard";

    // Typed while the program reads nothing: X has sent every key to the
    // dialog by the time xdotool ends, and the dialog closes before the
    // program reads one.
    std::vector<std::string> keys = {"key", "--delay", "0"};
    for (char letter : burst) keys.emplace_back(1, letter);
    typed.clear();
    ASSERT_EQ(Xdotool(keys), 0);
    DestroyWindow(dialog);
    SetActiveWindow(main);
    SetFocus(main);
    ASSERT_TRUE(PumpUntil([&] { return typed.size() >= burst.size(); })) << "typed \"" << typed << "\"";
    EXPECT_EQ(typed, burst);
    ASSERT_TRUE(KeyboardIn(main)) << "the keyboard did not come back";
  }
  DestroyWindow(main);
}

INSTANTIATE_TEST_SUITE_P(Desktop, TypedAhead, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "UnderOpenbox" : "WithoutWindowManager");
});

}  // namespace
