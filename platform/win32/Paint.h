// Invalidation, update regions and painting. An update region is kept as
// one bounding rectangle per window; several invalidations before the loop
// comes round give one WM_PAINT. Device contexts come from the drawing
// library through WindowSurface.h.
#pragma once

#include "platform/win32/Win32Types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND answered 0)
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// rect is in client coordinates (null: the whole client area). A parent
// without WS_CLIPCHILDREN passes the area on to its children. hwnd 0 means
// every window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The update rectangle (zeros when none); with erase, a pending background
// erase is done now. TRUE when something is to be painted.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window has something to paint.
BOOL UpdateWindow(HWND hwnd);
// Paints the window and all its descendants until nothing is left to paint
// (rendering a form without a message loop).
void UpdateWindowTree(HWND hwnd);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
// A region counts by its bounding box.
// Region forms of the calls above; the region's bounding box is what counts.
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRgn(HWND hwnd, HRGN region);
// Sets region to the update rectangle; NULLREGION, SIMPLEREGION or 0 (ERROR).
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);

// Validates the update region, erases the background when asked (WM_ERASEBKGND)
// and returns a context clipped to the area to paint (0 without a drawing library).
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A context on the client area (hwnd 0: the screen).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// A context on the whole window, frame included; give it back with ReleaseDC.
HDC GetWindowDC(HWND hwnd);
