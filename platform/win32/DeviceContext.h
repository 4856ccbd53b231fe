// Device contexts of the GDI emulation. A DC draws into a Surface: a memory
// DC into the bitmap selected into it, a window DC into the window's surface
// (the window system makes those with CreateSurfaceDC). A DC carries GDI's
// drawing state: selected pen, brush, font and bitmap, clip region, ROP2,
// background mode and colours, text colour and alignment, origins.
#pragma once

#include <optional>
#include <vector>

#include "platform/win32/GdiHandleTable.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Regions.h"
#include "platform/win32/Surface.h"
#include "platform/win32/Win32Types.h"

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes (all stretch by nearest pixel here).
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The drawing state that SaveDC keeps and RestoreDC brings back.
struct DCState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  std::optional<Region> clip;  // device coordinates; none = no clipping
  int rop2 = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  POINT position{0, 0};  // current position of MoveToEx/LineTo, logical
};

class DeviceContext : public GdiObject {
public:
  // A memory DC (OBJ_MEMDC) draws into its selected bitmap; a surface DC
  // (OBJ_DC) into a surface it does not own.
  DeviceContext();
  DeviceContext(Surface* surface, POINT deviceOrigin, std::optional<Region> visible);

  ~DeviceContext() override;
  bool Deletable() const override { return false; }  // DeleteDC, not DeleteObject

  HDC handle = 0;
  DCState state;
  std::vector<DCState> saved;

  bool IsMemoryDC() const { return Type() == OBJ_MEMDC; }
  // The surface drawn into; null for a memory DC without a bitmap or a
  // deleted bitmap.
  Surface* Target() const;

  // Bracket every drawing call: a 16-bit DIB section's memory is read into
  // the surface before and written back after (nothing to do otherwise).
  void PrepareDraw() const;
  void FinishDraw() const;

  // Logical to device (surface pixel) coordinates.
  int DX(int x) const { return x - state.windowOrg.x + state.viewportOrg.x + deviceOrigin_.x; }
  int DY(int y) const { return y - state.windowOrg.y + state.viewportOrg.y + deviceOrigin_.y; }
  POINT DeviceOrigin() const { return deviceOrigin_; }
  // Offset from device coordinates (as clip regions keep them) to surface pixels.
  POINT ClipShift() const { return deviceOrigin_; }

  // The rectangles (surface pixels) that drawing may touch: surface bounds,
  // the window's visible part and the clip region together.
  const std::vector<RECT>& ClipRects() const;
  void InvalidateClip() { clipValid_ = false; }

  // The selected objects, resolved; deleted ones fall back to the defaults.
  const LOGPEN& Pen() const;
  const LOGBRUSH& Brush() const;
  const LOGFONTA& Font() const;

private:
  Surface* surface_ = nullptr;
  POINT deviceOrigin_{0, 0};
  std::optional<Region> visible_;
  mutable std::vector<RECT> clipRects_;
  mutable bool clipValid_ = false;
  mutable const Surface* clipSurface_ = nullptr;
  mutable int clipW_ = -1;
  mutable int clipH_ = -1;
};

// The DC behind a handle; null for anything else.
DeviceContext* DCFromHandle(HDC dc);

// The window system's hook: a DC drawing into a surface it keeps alive until
// DeleteDC. deviceOrigin is where the DC's (0,0) lies on the surface (a child
// window painting into its parent's surface); visible, in surface pixels,
// limits drawing to the window's own part. Default state as after GetDC.
HDC CreateSurfaceDC(Surface* surface, POINT deviceOrigin = {0, 0}, const RECT* visible = nullptr);
// The same with any visible region (surface pixels): a window's part less the
// children or siblings that clip it.
HDC CreateSurfaceDC(Surface* surface, POINT deviceOrigin, const Region& visible);
// The surface a DC draws into (null for a memory DC without bitmap or a bad handle).
Surface* GetDCSurface(HDC dc);

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// The saved level (>= 1), 0 on error.
int SaveDC(HDC dc);
// level > 0: back to that level; level < 0: that many levels back.
BOOL RestoreDC(HDC dc, int level);

// Pens, brushes, fonts and bitmaps: the previous object; a region: its kind.
// 0 (HGDI_ERROR for regions) on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
constexpr HGDIOBJ HGDI_ERROR = 0xFFFFFFFF;
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

int SetROP2(HDC dc, int mode);  // the previous mode, 0 on error
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);  // the previous colour, CLR_INVALID on error
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Drawing is immediate; these exist for callers that batch.
inline BOOL GdiFlush() { return TRUE; }
inline DWORD GdiSetBatchLimit(DWORD) { return 1; }

// GetDeviceCaps indices and answers (a 32-bit raster display at 96 dpi).
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;
// 0 for a bad handle or an index without an answer.
int GetDeviceCaps(HDC dc, int index);
