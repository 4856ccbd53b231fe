#include "tests/QolnLib/display/DriverTestSupport.h"

TestWindow::TestWindow(int width, int height) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrvDisplayTest";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  hwnd = CreateWindowExA(0, "OrvDisplayTest", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
}
