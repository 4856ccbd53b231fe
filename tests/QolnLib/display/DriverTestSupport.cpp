/*
 * Opens a frameless window for tests that need a real one, and writes what a device context shows
 * to a PNG file, reporting failure as an assertion result.
 */
#include "tests/QolnLib/display/DriverTestSupport.h"

#include <filesystem>

namespace fs = std::filesystem;

TestWindow::TestWindow(int width, int height) {
  // A static, so the class is registered once however many windows are made; registering the same
  // name again would fail.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrvDisplayTest";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  // WS_POPUP without a border style has no frame, so the client area is exactly width by height.
  hwnd = CreateWindowExA(0, "OrvDisplayTest", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
}

::testing::AssertionResult SaveScreenshot(HDC dc, const std::string& fileName) {
  const fs::path folder = fs::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / fileName;
  std::string error;
  const Surface* surface = GetDCSurface(dc);
  if (!surface || !SaveSurfaceToPng(*surface, file.string(), &error))
    return ::testing::AssertionFailure() << file << ": " << error;
  if (fs::file_size(file, ec) <= 1000) return ::testing::AssertionFailure() << file << " is nearly empty";
  return ::testing::AssertionSuccess();
}
