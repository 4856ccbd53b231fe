// The font operations of the VCL driver. They work on font 0, the working
// font: read the context's current font, change one property, make font 0's
// handle from the result and select it. Without a current font they do nothing.
#include "QolnLib/display/VCLDisplayDriver.h"

#include "platform/win32/TextDraw.h"

bool VCLDisplayDriver::CurrentFont(HDC dc, LOGFONTA& lf) {
  HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
  // A font deleted while selected has no record to read and counts as none.
  return current && GetObjectA(current, sizeof lf, &lf) == int(sizeof lf);
}

void VCLDisplayDriver::SelectWorkingFont(HDC dc, vFont& f0, int32_t activeFont) {
  f0.CreateHandleFromLog();
  SelectObject(dc, f0.handle);
  ActiveFont = activeFont;
}

void VCLDisplayDriver::ChangeFont(const zvar& faceName) {
  HDC dc = GetHandle();
  vFont* f0 = FontPreset(0);
  LOGFONTA lf;
  if (!f0 || !CurrentFont(dc, lf)) return;
  VLOGFONTToVFont(&lf, f0, true);
  if (f0->paper != vFontNoPaper) f0->paper = TColor(GetBkColor(dc));
  f0->faceName = faceName;
  VFontToVLOGFONT(f0, &f0->logFont);
  SelectWorkingFont(dc, *f0, 0);
}

void VCLDisplayDriver::ChangeFontBold(bool on) {
  HDC dc = GetHandle();
  vFont* f0 = FontPreset(0);
  LOGFONTA lf;
  if (!f0 || !CurrentFont(dc, lf)) return;
  // Nothing to change leaves font 0 whole, its record included.
  if ((lf.lfWeight >= FW_BOLD) == on) return;
  f0->logFont = lf;
  VLOGFONTToVFont(&f0->logFont, f0, false);
  if (on) {
    f0->style |= vfsBold;
    f0->logFont.lfWeight = FW_BOLD;
  } else {
    f0->style &= uint8_t(~vfsBold);
    f0->logFont.lfWeight = FW_NORMAL;
  }
  SelectWorkingFont(dc, *f0, -1);
}

void VCLDisplayDriver::ChangeFontFlag(uint8_t bit, bool on) {
  HDC dc = GetHandle();
  vFont* f0 = FontPreset(0);
  LOGFONTA lf;
  if (!f0 || !CurrentFont(dc, lf)) return;
  const bool italic = bit == vfsItalic;
  if (italic) SetTextCharacterExtra(0);
  if ((italic ? lf.lfItalic : lf.lfUnderline) == BYTE(on ? 1 : 0)) return;
  VLOGFONTToVFont(&lf, f0, true);
  if (on)
    f0->style |= bit;
  else
    f0->style &= uint8_t(~bit);
  VFontToVLOGFONT(f0, &f0->logFont);
  SelectWorkingFont(dc, *f0, -1);
}

void VCLDisplayDriver::ChangeFontItalic(bool on) { ChangeFontFlag(vfsItalic, on); }

void VCLDisplayDriver::ChangeFontUnderline(bool on) { ChangeFontFlag(vfsUnderline, on); }

void VCLDisplayDriver::ChangeFontSize(int32_t size) {
  HDC dc = GetHandle();
  vFont* f0 = FontPreset(0);
  LOGFONTA lf;
  if (!f0 || !CurrentFont(dc, lf)) return;
  f0->logFont = lf;
  const int32_t h = VFontHeightFromSize(size, f0->pixelsPerInch);
  f0->logFont.lfHeight = h;
  f0->height = h;
  FontHeight = -h;
  f0->size = size;
  VLOGFONTToVFont(&f0->logFont, f0, false);
  SelectWorkingFont(dc, *f0, -1);
}

int32_t VCLDisplayDriver::GetFontSize() {
  LOGFONTA lf;
  return CurrentFont(GetHandle(), lf) ? lf.lfHeight : 0;
}

void VCLDisplayDriver::CopyFontTo(vFont& font) {
  HDC dc = GetHandle();
  LOGFONTA lf;
  if (CurrentFont(dc, lf)) {
    VLOGFONTToVFont(&lf, &font, true);
    if (font.paper != vFontNoPaper) font.paper = TColor(GetBkColor(dc));
  }
  // A context that is gone has no text colour to give.
  const COLORREF ink = GetTextColor(dc);
  if (ink != CLR_INVALID) font.ink = TColor(ink);
}
