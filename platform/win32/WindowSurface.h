// The seam between the window system and the drawing library. The window
// system knows windows, update regions and paint order; the drawing library
// knows pixels. It installs these hooks once, and GetDC, BeginPaint, the
// background erase and the caret reach the window's pixels only through
// them, so neither library includes the other.
#pragma once

#include "platform/win32/Win32Types.h"

struct WindowSurfaceHooks {
  // A device context drawing on the window's client area (origin at the client
  // top-left). clip, in client coordinates, limits drawing; null means the whole
  // client area. 0 when the window has no surface.
  HDC (*AcquireDC)(HWND hwnd, const RECT* clip) = nullptr;
  // A context on the whole window rectangle, frame included (origin at the
  // window's top-left), for painting the frame; 0 when not offered.
  HDC (*AcquireWindowDC)(HWND hwnd) = nullptr;
  // Gives back a context from AcquireDC or AcquireWindowDC; returns 1 on success.
  int (*ReleaseDC)(HWND hwnd, HDC dc) = nullptr;
  // The window is going away: free whatever was kept for it.
  void (*WindowDestroyed)(HWND hwnd) = nullptr;
  // Used by the default background erase with the window class brush.
  int (*FillRect)(HDC dc, const RECT* rect, HBRUSH brush) = nullptr;
  // Inverts rect (client coordinates of hwnd) where the window shows and
  // remembers what it changed; the changed area on the top-level window
  // (window coordinates, empty when nothing changed) goes to *area.
  void (*DrawCaret)(HWND hwnd, const RECT& rect, HWND* root, RECT* area) = nullptr;
  // Puts back what DrawCaret changed, where the pixels still show the caret
  // (anything painted over it since stays); reports the area like DrawCaret.
  void (*EraseCaret)(HWND* root, RECT* area) = nullptr;
};

// Replaces the installed hooks (a default-constructed set removes them).
void SetWindowSurfaceHooks(const WindowSurfaceHooks& hooks);
const WindowSurfaceHooks& GetWindowSurfaceHooks();

// Installs the drawing library's own hooks (WindowDC.cpp). The window system
// does so when it starts, before its first class, window or desktop exists;
// calling again puts them back after a test replaced them.
void InstallWindowSurfaceHooks();
