// Bitmaps of the GDI emulation: every bitmap draws as a 32-bit Surface,
// whatever colour depth the caller asked for, so blits between them never
// convert. A 16-bit DIB section also keeps the 5-5-5 pixel memory its
// creator reads and writes; the two are brought level around each drawing call.
#pragma once

#include <cstdint>
#include <vector>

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
  GdiBitmap(int width, int height, bool bottomUp, bool dibSection, uint32_t pixel = kOpaqueBlack);
  int RecordSize() const override { return sizeof record_; }
  const void* Record() const override;
  bool Deletable() const override;

  Surface surface;
  bool dibSection;
  // The memory DC it is selected into (a bitmap sits in one DC at a time).
  HDC selectedInto = 0;

  // 16-bit DIB sections: X1R5G5B5 rows, 4-byte aligned, bottom-up when the
  // surface is. Empty for other bitmaps.
  std::vector<uint8_t> bits16;
  int Stride16() const { return (surface.Width() * 2 + 3) & ~3; }
  // Memory to surface, when the memory changed since the last push.
  void PullBits();
  // Surface to memory.
  void PushBits();

private:
  std::vector<uint8_t> pushed_;  // bits16 as last written from the surface
  mutable BITMAP record_{};
};

// The bitmap behind a handle; null for anything else.
GdiBitmap* BitmapFromHandle(HBITMAP bitmap);
// The 1x1 stock bitmap a new memory DC starts with.
HBITMAP StockBitmap();

// Sizes up to 32767 a side and Surface::kMaxPixels in all; 0 for a bad size. A 0x0 request gives a 1x1 bitmap, as in Win32.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// bits (rows of bitsPerPixel, padded to 2 bytes as Win32 DDBs are) may be
// null; 32-bit bits are read as 0x00RRGGBB, 1-bit as black (0) and white (1).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 32-bit or 16-bit (X1R5G5B5) uncompressed (BI_RGB); *bits gets the pixel
// memory (rows bottom-up for a positive biHeight), valid until DeleteObject.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A 32-bit DIB section as above whose pixels start as pixel instead of black,
// so that a picture about to be painted over is written once.
HBITMAP CreateDIBSectionOf(const BITMAPINFO* info, void** bits, uint32_t pixel);
