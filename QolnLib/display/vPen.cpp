/*
 * Turns a pen's plain fields into a LOGPEN and from that makes the GDI pen; copies take the fields
 * and then make a handle of their own.
 */
#include "QolnLib/display/vPen.h"

vPen::vPen() {
  VPenToVLOGPEN(this, &logPen);
  handle = CreatePenIndirect(&logPen);
}

vPen::vPen(const vPen& src) { *this = src; }

vPen::~vPen() { DeleteHandle(); }

vPen& vPen::operator=(const vPen& src) {
  color = src.color;
  mode = src.mode;
  style = src.style;
  width = src.width;
  VPenToVLOGPEN(this, &logPen);
  CreateHandleFromLog();
  return *this;
}

void vPen::CreateHandleFromLog() {
  HPEN fresh = CreatePenIndirect(&logPen);
  DeleteHandle();
  handle = fresh;
}

BOOL vPen::DeleteHandle() {
  if (!handle) return 0;
  BOOL result = DeleteObject(handle);
  handle = 0;
  return result;
}

void VPenToVLOGPEN(const vPen* pen, LOGPEN* lp) {
  if (!pen || !lp) return;
  *lp = LOGPEN{};
  lp->lopnStyle = UINT(int32_t(pen->style));
  lp->lopnWidth = POINT{pen->width, pen->width};
  lp->lopnColor = COLORREF(pen->color);
}

void VLOGPENToVPen(const LOGPEN* lp, vPen* pen) {
  if (!lp || !pen) return;
  // Only the low byte of the style is kept, and mode stays as it was, since a LOGPEN has no such
  // field.
  pen->style = int8_t(lp->lopnStyle & 0xFF);
  pen->width = lp->lopnWidth.x;
  pen->color = TColor(lp->lopnColor);
}
