// A VCL display driver drawing into a white memory bitmap, and a small
// top-level window for the tests that need GetDC.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/Window.h"
#include "tests/platform/win32/GdiTestCanvas.h"

struct DriverOnBitmap {
  DriverOnBitmap(int width, int height) : canvas(width, height) {
    driver.CanvasSet = &set;
    driver.SetHandle(canvas.dc);
  }
  ~DriverOnBitmap() {
    driver.RemoveClippings(true);
    // The canvas gives the DC back its first objects; the driver's presets go with the driver.
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  }
  COLORREF At(int x, int y) const { return canvas.At(x, y); }

  GdiTestCanvas canvas;
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
};

// A visible top-level window of the given client size, destroyed with the object.
class TestWindow {
public:
  TestWindow(int width, int height);
  ~TestWindow() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND hwnd = 0;
};

// Saves what dc shows as build/test/screenshots/<fileName> for a person to look at.
::testing::AssertionResult SaveScreenshot(HDC dc, const std::string& fileName);

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kNearWhite = RGB(240, 255, 255);
constexpr COLORREF kNavy = RGB(0, 0, 128);
