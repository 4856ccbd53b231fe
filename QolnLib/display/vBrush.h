// vBrush: a brush kept both as plain fields and as a LOGBRUSH, owning the GDI
// brush made from them. Every brush owns its own handle; copies never share one.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/win32/GdiObjects.h"

class vBrush {
public:
  TColor color = 0;
  int8_t style = 0;  // BS_SOLID, BS_HOLLOW, ...
  LOGBRUSH logBrush{};
  HBRUSH handle = 0;

  vBrush();
  vBrush(const vBrush& src);
  ~vBrush();
  vBrush& operator=(const vBrush& src);

  // Makes a new handle from logBrush as it stands, then drops the old one.
  void CreateHandleFromLog();
  // DeleteObject's result, or 0 when there was no handle.
  BOOL DeleteHandle();
};

void VBrushToVLOGBRUSH(const vBrush* brush, LOGBRUSH* lb);
// Sets the fields and rebuilds, so the brush draws with the new values at once.
void VLOGBRUSHToVBrush(const LOGBRUSH* lb, vBrush* brush);
