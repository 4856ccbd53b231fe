// Bitmaps of the GDI emulation: every bitmap is a 32-bit Surface, whatever
// colour depth the caller asked for, so blits between them never convert.
#pragma once

#include "platform/win32/GdiHandleTable.h"
#include "platform/win32/Surface.h"
#include "platform/win32/Win32Types.h"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;  // the pixels of a DIB section, else null
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

class GdiBitmap : public GdiObject {
public:
  GdiBitmap(int width, int height, bool bottomUp, bool dibSection);
  int RecordSize() const override { return sizeof record_; }
  const void* Record() const override;
  bool Deletable() const override;

  Surface surface;
  bool dibSection;
  // The memory DC it is selected into (a bitmap sits in one DC at a time).
  HDC selectedInto = 0;

private:
  mutable BITMAP record_{};
};

// The bitmap behind a handle; null for anything else.
GdiBitmap* BitmapFromHandle(HBITMAP bitmap);
// The 1x1 stock bitmap a new memory DC starts with.
HBITMAP StockBitmap();

// Sizes up to 32767 a side; 0 for a bad size. A 0x0 request gives a 1x1 bitmap, as in Win32.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// bits (rows of bitsPerPixel, padded to 2 bytes as Win32 DDBs are) may be
// null; 32-bit bits are read as 0x00RRGGBB, 1-bit as black (0) and white (1).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 32-bit uncompressed (BI_RGB) only; *bits gets the pixel memory (rows
// bottom-up for a positive biHeight), which stays valid until DeleteObject.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
