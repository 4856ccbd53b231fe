// The pixels of windows. Every top-level window (and the desktop) owns one
// Surface the size of its window rectangle, frame included; child windows
// draw into their top-level window's surface, each inside its own client
// area cut by its parents'. This file serves the window system's GetDC and
// BeginPaint through the window surface hooks.
#pragma once

#include <string>

#include "platform/win32/Surface.h"
#include "platform/win32/Win32Types.h"

// The surface of a top-level window, made and sized on first use; null for
// a window that is not top-level or does not exist.
Surface* GetWindowSurface(HWND topLevel);

// The caret's pixels (CaretPixels.cpp), served to the window system through
// the window surface hooks.
void DrawCaretPixels(HWND hwnd, const RECT& rect, HWND* root, RECT* area);
void EraseCaretPixels(HWND* root, RECT* area);

// Writes the pixels of any window (its whole window rectangle, cut to its
// top-level window) as a PNG of exactly that size.
bool SaveWindowToPng(HWND hwnd, const std::string& path, std::string* error = nullptr);
