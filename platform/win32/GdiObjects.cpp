/*
 * Makes pens, brushes and fonts, reports their records and deletes them, all through the shared
 * handle table, which owns the objects. A creating function checks its input, returns 0 when it
 * refuses and otherwise stores a copy of the description. CreatePen and CreateSolidBrush pass
 * through the Indirect functions, so a call log shows them under those names. Stock objects are
 * built together on first request and marked as stock, which keeps DeleteObject from removing
 * them.
 */
#include "platform/win32/GdiObjects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/win32/GdiCallLog.h"

namespace {

GdiHandleTable& Table() { return GdiHandleTable::Instance(); }

LOGFONTA MakeLogFont(const char* face, LONG height, LONG weight, BYTE charset, BYTE pitchAndFamily) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  lf.lfPitchAndFamily = pitchAndFamily;
  // The record starts zeroed and the last byte is never written, so a long name is cut but still
  // terminated.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

using StockTable = std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1>;

StockTable MakeStockObjects() {
  // Slots are indexed by the stock constants themselves; an index with no object below keeps
  // handle 0.
  StockTable stock{};
  auto brush = [&](int index, UINT style, COLORREF color) {
    stock[index] = Table().Add(std::make_unique<GdiBrush>(LOGBRUSH{style, color, 0}), true);
  };
  auto pen = [&](int index, UINT style, COLORREF color) {
    stock[index] = Table().Add(std::make_unique<GdiPen>(LOGPEN{style, {1, 0}, color}), true);
  };
  auto font = [&](int index, const LOGFONTA& lf) { stock[index] = Table().Add(std::make_unique<GdiFont>(lf), true); };

  brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
  brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
  brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
  brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
  brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
  brush(NULL_BRUSH, BS_NULL, 0);
  pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
  pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
  pen(NULL_PEN, PS_NULL, 0);
  font(OEM_FIXED_FONT, MakeLogFont("Terminal", 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN));
  font(ANSI_FIXED_FONT, MakeLogFont("Courier New", 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN));
  font(ANSI_VAR_FONT, MakeLogFont("MS Sans Serif", 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS));
  font(SYSTEM_FONT, MakeLogFont("System", 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS));
  font(DEVICE_DEFAULT_FONT, MakeLogFont("System", 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS));
  font(SYSTEM_FIXED_FONT, MakeLogFont("Fixedsys", 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN));
  // The negative height asks for 11 pixels of character height, while the positive heights above
  // give the whole cell.
  font(DEFAULT_GUI_FONT, MakeLogFont("MS Sans Serif", -11, FW_NORMAL, DEFAULT_CHARSET, VARIABLE_PITCH | FF_SWISS));
  return stock;
}

}  // namespace

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return 0;
  // Logged before the style check, so a refused pen still appears in the log.
  GdiLogCall("CreatePenIndirect", {lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor});
  // Geometric pens with end and join styles are not made from a plain LOGPEN.
  if (lp->lopnStyle > PS_INSIDEFRAME) return 0;
  return Table().Add(std::make_unique<GdiPen>(*lp));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp{UINT(style), {width, 0}, color};
  return CreatePenIndirect(&lp);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return 0;
  DWORD type = style & PS_TYPE_MASK;
  DWORD dash = style & PS_STYLE_MASK;
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return 0;
  // A cosmetic pen must be exactly 1 wide; the upper limit also keeps the width within LONG for
  // the cast below.
  if (dash > PS_ALTERNATE || (type == PS_COSMETIC && width != 1) || width > 0x7FFF) return 0;
  if (dash == PS_ALTERNATE && type != PS_COSMETIC) return 0;
  // Custom dashes need 1 to 16 lengths and other styles none: PS_USERSTYLE with count 0 is
  // refused, and so is PS_SOLID with count 2.
  if ((dash == PS_USERSTYLE) != (styleCount > 0) || (styleCount > 0 && (!styles || styleCount > 16))) return 0;
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_HATCHED && brush->lbStyle != BS_NULL) return 0;
  // A null brush makes an invisible pen: only the dash bits are replaced by PS_NULL, the type and
  // other style bits stay.
  UINT drawn = brush->lbStyle == BS_NULL ? UINT((style & ~PS_STYLE_MASK) | PS_NULL) : UINT(style);
  LOGPEN lp{drawn, {LONG(width), 0}, brush->lbColor};
  // Added directly, since CreatePenIndirect refuses style values above PS_INSIDEFRAME, which
  // geometric pens have.
  return Table().Add(std::make_unique<GdiPen>(lp));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  GdiLogCall("CreateBrushIndirect", {lb->lbStyle, lb->lbColor});
  switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      // lbHatch is unsigned, so this one comparison bounds it on both sides.
      if (lb->lbHatch > ULONG_PTR(HS_DIAGCROSS)) return 0;
      break;
    default:  // pattern brushes arrive with bitmaps
      return 0;
  }
  return Table().Add(std::make_unique<GdiBrush>(*lb));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return 0;
  GdiLogCall("CreateFontIndirectA", {lf->lfHeight, lf->lfWeight, lf->lfItalic, lf->lfUnderline});
  // The cut is made in a copy because the caller's record is const.
  LOGFONTA copy = *lf;
  // A face name that fills all 32 bytes is cut rather than read past its end.
  copy.lfFaceName[LF_FACESIZE - 1] = 0;
  return Table().Add(std::make_unique<GdiFont>(copy));
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiLogCall("DeleteObject", {object});
  // Deleting a stock object reports success and does nothing; Remove would return false for it.
  if (Table().IsStock(object)) return TRUE;
  const GdiObject* found = Table().Find(object);
  // Refusal is decided before the table is touched. An unknown handle passes this test and fails
  // in Remove.
  if (found && !found->Deletable()) return FALSE;
  return Table().Remove(object) ? TRUE : FALSE;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  const GdiObject* found = Table().Find(object);
  if (!found || found->RecordSize() == 0) return 0;
  // A null buffer asks for the size needed. This comes before the size check, so such a query
  // works with size 0.
  if (!buffer) return found->RecordSize();
  if (size <= 0) return 0;
  // A short buffer gets the start of the record: 10 bytes asked of a 60-byte record copies 10 and
  // returns 10.
  int n = std::min(size, found->RecordSize());
  std::memcpy(buffer, found->Record(), size_t(n));
  return n;
}

DWORD GetObjectType(HGDIOBJ object) {
  const GdiObject* found = Table().Find(object);
  return found ? found->Type() : 0;
}

HGDIOBJ GetStockObject(int index) {
  // Built once, on the first call; the language makes other threads wait until it is complete.
  static const StockTable stock = MakeStockObjects();
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || size_t(index) >= stock.size()) return 0;
  return stock[size_t(index)];
}
