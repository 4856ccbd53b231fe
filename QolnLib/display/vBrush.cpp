/*
 * Keeps a brush's fields, its LOGBRUSH and its GDI handle in step: copying or loading sets the
 * fields, refills the record and makes a new handle from it.
 */
#include "QolnLib/display/vBrush.h"

vBrush::vBrush() {
  VBrushToVLOGBRUSH(this, &logBrush);
  CreateHandleFromLog();
}

// The assignment finds handle at its initial 0, so there is no old brush to delete.
vBrush::vBrush(const vBrush& src) { *this = src; }

vBrush::~vBrush() { DeleteHandle(); }

vBrush& vBrush::operator=(const vBrush& src) {
  color = src.color;
  style = src.style;
  VBrushToVLOGBRUSH(this, &logBrush);
  CreateHandleFromLog();
  return *this;
}

// If GDI cannot make the new brush, the old one still goes and handle becomes 0.
void vBrush::CreateHandleFromLog() {
  HBRUSH fresh = CreateBrushIndirect(&logBrush);
  DeleteHandle();
  handle = fresh;
}

BOOL vBrush::DeleteHandle() {
  if (!handle) return 0;
  BOOL result = DeleteObject(handle);
  handle = 0;
  return result;
}

void VBrushToVLOGBRUSH(const vBrush* brush, LOGBRUSH* lb) {
  if (!brush || !lb) return;
  *lb = LOGBRUSH{};
  lb->lbStyle = UINT(int32_t(brush->style));
  lb->lbColor = COLORREF(brush->color);
  lb->lbHatch = 0;
}

void VLOGBRUSHToVBrush(const LOGBRUSH* lb, vBrush* brush) {
  if (!lb || !brush) return;
  brush->color = TColor(lb->lbColor);
  brush->style = int8_t(lb->lbStyle & 0xFF);
  VBrushToVLOGBRUSH(brush, &brush->logBrush);
  brush->CreateHandleFromLog();
}
