// vFont: a font kept both as plain fields and as a LOGFONTA, owning the GDI
// font made from it. Every font owns its own handle; copies never share one.
#pragma once

#include <cstdint>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/Types.h"
#include "platform/win32/GdiObjects.h"

// Bits of vFont::style, laid out as the VCL's TFontStyles.
enum vFontStyleBit : uint8_t {
  vfsBold = 0x01,
  vfsItalic = 0x02,
  vfsUnderline = 0x04,
  vfsStrikeOut = 0x08,
};

// Paper colour meaning "leave the device context's background alone".
constexpr TColor vFontNoPaper = TColor(0x80000000u);

// -(size * pixelsPerInch) / 72, truncated toward zero; held to 32 bits.
int32_t VFontHeightFromSize(int32_t size, int32_t pixelsPerInch);

class vFont {
public:
  zvar faceName = "Tahoma";
  int32_t height = -11;  // LOGFONTA height; negative is the character height
  int32_t size = 8;      // points
  uint8_t charset = DEFAULT_CHARSET;
  int32_t pixelsPerInch = 99;
  uint8_t pitch = 0;  // LOGFONTA pitch-and-family byte
  uint8_t style = 0;  // vFontStyleBit set
  TColor ink = 0;
  TColor paper = vFontNoPaper;
  LOGFONTA logFont{};
  HFONT handle = 0;

  vFont();
  vFont(const vFont& src);
  ~vFont();
  // The height follows from the copied size, not from the source's height.
  vFont& operator=(const vFont& src);

  // Copies ink, paper and the whole log font only; fields and handle stay.
  void FastAssign(const vFont& src);
  // Drops the current handle, then makes one from logFont as it stands.
  void CreateHandleFromLog();
  // DeleteObject's result, or 0 when there was no handle.
  BOOL DeleteHandle();

  // Index tables order fonts by point size.
  bool operator>(const vFont& o) const { return size > o.size; }
  bool operator<(const vFont& o) const { return size < o.size; }
};

void VFontToVLOGFONT(const vFont* font, LOGFONTA* lf);
// Size, pixels per inch, ink and paper stay; with rebuild the log font and handle follow the new fields.
void VLOGFONTToVFont(const LOGFONTA* lf, vFont* font, bool rebuild);
