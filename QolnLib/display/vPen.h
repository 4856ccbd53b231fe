// vPen: a pen kept both as plain fields and as a LOGPEN, owning the GDI pen
// made from them. Every pen owns its own handle; copies never share one.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/win32/GdiObjects.h"

class vPen {
public:
  TColor color = 0;
  uint8_t mode = 4;  // VCL pen mode (4 copy, 3 inverse); kept for callers, never given to GDI
  int8_t style = 0;  // PS_SOLID, PS_DOT, ...
  int32_t width = 1;
  LOGPEN logPen{};
  HPEN handle = 0;

  vPen();
  vPen(const vPen& src);
  ~vPen();
  vPen& operator=(const vPen& src);

  // Makes a new handle from logPen as it stands, then drops the old one.
  void CreateHandleFromLog();
  // DeleteObject's result, or 0 when there was no handle.
  BOOL DeleteHandle();
};

void VPenToVLOGPEN(const vPen* pen, LOGPEN* lp);
// Only the fields change: the pen keeps drawing with its old handle until rebuilt.
void VLOGPENToVPen(const LOGPEN* lp, vPen* pen);
