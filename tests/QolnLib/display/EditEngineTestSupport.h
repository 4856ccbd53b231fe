// An edit engine painting into a test window through a VCL driver, in the
// tests' fixed-metrics face: every character 8 pixels wide, every line 16
// pixels high, so columns, caret rectangles and page rows can be pinned.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/display/vEditEngine.h"
#include "platform/win32/Caret.h"
#include "platform/win32/Paint.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

inline vFont FixedFont(TColor ink = 0, TColor paper = vFontNoPaper) {
  vFont f;
  f.faceName = kTestFixedFace;
  f.ink = ink;
  f.paper = paper;
  VFontToVLOGFONT(&f, &f.logFont);
  f.CreateHandleFromLog();
  return f;
}

inline void SetLines(vEditEngine& engine, std::initializer_list<const char*> lines) {
  engine.Lines.DeleteAll();
  for (const char* text : lines) engine.Lines.Add(new vEditLine(zvar(text)));
}

struct EngineOnWindow {
  // A view of width x height at (x, y) of a window big enough for it.
  EngineOnWindow(int width, int height, int x = 0, int y = 0) : window(x + width + 10, y + height + 10) {
    driver.CanvasSet = &engine.CanvasSet;
    engine.CanvasSet.WindowHandle = window.hwnd;
    engine.DisplayDriver = &driver;
    engine.Font = FixedFont(0, TColor(0xFFFFFF));
    engine.SetVisualSize(width, height);
    engine.SetXYOffset(x, y);
  }
  ~EngineOnWindow() {
    engine.SetFocus(false);
    engine.DisplayDriver = nullptr;
  }

  void Paint() {
    vPainter<VCLDisplayDriver> scope(&driver, window.hwnd);
    engine.PaintEdit();
  }
  // The colour at view coordinates.
  COLORREF At(int x, int y) const {
    HDC dc = GetDC(window.hwnd);
    const COLORREF c = GetPixel(dc, engine.XOffset + x, engine.YOffset + y);
    ReleaseDC(window.hwnd, dc);
    return c;
  }

  TestWindow window;
  VCLDisplayDriver driver;
  vEditEngine engine;
};
