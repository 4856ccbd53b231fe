/*
 * Keeps a font's fields, its LOGFONT and its GDI handle in step. Data flows from the fields
 * through VFontToVLOGFONT into logFont, and from there through CreateHandleFromLog into the
 * handle, so a change to a field such as style needs both calls in that order. Copies make their
 * own handle, which the destructor deletes.
 */
#include "QolnLib/display/vFont.h"

#include <cstring>

namespace {

// The longest prefix of at most max bytes that does not end inside a UTF-8
// character, so a cut face name stays a valid name.
int CutAtCharBoundary(const char* s, int length, int max) {
  if (length <= max) return length;
  int n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

int32_t VFontHeightFromSize(int32_t size, int32_t pixelsPerInch) {
  // Size 12 at 96 pixels per inch gives -16; GDI reads a negative height as character height, not
  // cell height. The 64-bit product cannot overflow.
  int64_t h = -(int64_t(size) * pixelsPerInch) / 72;
  if (h > INT32_MAX) return INT32_MAX;
  if (h < INT32_MIN) return INT32_MIN;
  return int32_t(h);
}

vFont::vFont() {
  VFontToVLOGFONT(this, &logFont);
  CreateHandleFromLog();
}

vFont::vFont(const vFont& src) { *this = src; }

vFont::~vFont() { DeleteHandle(); }

vFont& vFont::operator=(const vFont& src) {
  if (this != &src) {
    ink = src.ink;
    paper = src.paper;
    pixelsPerInch = src.pixelsPerInch;
    faceName = src.faceName;
    size = src.size;
    height = VFontHeightFromSize(size, pixelsPerInch);
    style = src.style;
    charset = src.charset;
    pitch = src.pitch;
    VFontToVLOGFONT(this, &logFont);
  }
  CreateHandleFromLog();
  return *this;
}

// Leaves the handle and the other fields alone, so CreateHandleFromLog must follow before the
// handle matches the new logFont.
void vFont::FastAssign(const vFont& src) {
  ink = src.ink;
  paper = src.paper;
  logFont = src.logFont;
}

void vFont::CreateHandleFromLog() {
  DeleteHandle();
  handle = CreateFontIndirectA(&logFont);
}

BOOL vFont::DeleteHandle() {
  if (!handle) return 0;
  BOOL result = DeleteObject(handle);
  handle = 0;
  return result;
}

void VFontToVLOGFONT(const vFont* font, LOGFONTA* lf) {
  if (!font || !lf) return;
  *lf = LOGFONTA{};
  const char* face = font->faceName.c_str();
  // The byte held back is for the terminating zero, which the cleared structure already supplies.
  int n = CutAtCharBoundary(face, font->faceName.Length(), LF_FACESIZE - 1);
  std::memcpy(lf->lfFaceName, face, size_t(n));
  lf->lfHeight = font->height;
  lf->lfCharSet = font->charset;
  lf->lfPitchAndFamily = font->pitch;
  lf->lfWeight = (font->style & vfsBold) ? FW_BOLD : FW_NORMAL;
  lf->lfItalic = (font->style & vfsItalic) ? 1 : 0;
  lf->lfUnderline = (font->style & vfsUnderline) ? 1 : 0;
  lf->lfStrikeOut = (font->style & vfsStrikeOut) ? 1 : 0;
}

void VLOGFONTToVFont(const LOGFONTA* lf, vFont* font, bool rebuild) {
  if (!lf || !font) return;
  font->faceName.SetText(lf->lfFaceName, int(strnlen(lf->lfFaceName, LF_FACESIZE)));
  font->height = lf->lfHeight;
  font->charset = lf->lfCharSet;
  font->pitch = lf->lfPitchAndFamily;
  uint8_t style = 0;
  // Weights below FW_BOLD, such as 600, lose their exact value and become FW_NORMAL on a rebuild.
  if (lf->lfWeight >= FW_BOLD) style |= vfsBold;
  if (lf->lfItalic) style |= vfsItalic;
  if (lf->lfUnderline) style |= vfsUnderline;
  if (lf->lfStrikeOut) style |= vfsStrikeOut;
  font->style = style;
  if (rebuild) {
    VFontToVLOGFONT(font, &font->logFont);
    font->CreateHandleFromLog();
  }
}
