// CANVASCOMMONSET: what everything that paints one window through a display
// driver shares: the paint lock, the window, the device context of the open
// painting scopes, their depth and the text-output flags.
#pragma once

#include <cstdint>

#include "QolnLib/display/vMREWSynchronizer.h"
#include "platform/win32/Win32Types.h"

struct CANVASCOMMONSET {
  vMREWSynchronizer PaintLock;  // held for writing from the outermost BeginPaint to its end
  HWND WindowHandle = 0;
  HDC DC = 0;  // none between paints
  int32_t PaintDepth = 0;
  uint8_t TextFlags = 2;  // ExtTextOutA options of the driver's text output; 2 is opaque
};
