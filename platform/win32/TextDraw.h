// Text of the GDI emulation: UTF-8 strings drawn and measured with cairo and
// FreeType (faces found by fontconfig through the face map), without
// antialiasing so glyph pixels are crisp. The reference point of a string is
// the top-left of its character cell unless SetTextAlign says otherwise.
#pragma once

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Win32Types.h"

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for a variable-pitch font, as in Win32
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;

// count < 0 means up to the terminating NUL (as DrawText); TextOutA and the
// extent calls take an explicit byte count. Bytes are UTF-8.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
// dx (per-character advances) is not supported and ignored.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, UINT count, const INT* dx);
// The height of the text drawn (from r->top to its bottom with DT_VCENTER or
// DT_BOTTOM); 0 on error. DT_CALCRECT only measures, widening or narrowing r.
int DrawTextA(HDC dc, const char* text, int count, RECT* r, UINT format);
int DrawTextExA(HDC dc, char* text, int count, RECT* r, UINT format, void* params);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
inline BOOL GetTextExtentPointA(HDC dc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, count, size);
}
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);
// Widths of the Unicode characters first..last.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths);
inline BOOL GetCharWidthA(HDC dc, UINT first, UINT last, INT* widths) { return GetCharWidth32A(dc, first, last, widths); }
// The face name the selected font asked for (not the substitute drawn with);
// the number of bytes copied without the NUL, or with a null buffer the size needed.
int GetTextFaceA(HDC dc, int size, char* face);

inline BOOL TextOut(HDC dc, int x, int y, const char* text, int count) { return TextOutA(dc, x, y, text, count); }
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, UINT count,
                       const INT* dx) {
  return ExtTextOutA(dc, x, y, options, r, text, count, dx);
}
inline int DrawText(HDC dc, const char* text, int count, RECT* r, UINT format) {
  return DrawTextA(dc, text, count, r, format);
}
inline BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, count, size);
}
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICA* tm) { return GetTextMetricsA(dc, tm); }
