// The scalar types and handles of our Win32 subset.
// Handles are 32-bit ids drawn from in-process tables (0 is the null handle),
// so they fit the 32-bit fields of messages and stored records.
#pragma once

#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using CHAR = char;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;  // 32 bits as on Windows, never the 64-bit C++ long
using ULONG = uint32_t;
using ULONG_PTR = uintptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

// Macros, not constants, so they coexist with other C libraries that define them too.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using HANDLE = uint32_t;
using HGDIOBJ = HANDLE;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HDC = HGDIOBJ;
using HWND = HANDLE;     // windows of the in-process window system
using HCURSOR = HANDLE;  // entries of the cursor table
using HICON = HANDLE;
using HMENU = HANDLE;
using HINSTANCE = HANDLE;
using HGLOBAL = HANDLE;  // movable memory blocks (clipboard data)
using HDROP = HANDLE;    // a dropped file list
using ATOM = WORD;
using SHORT = int16_t;

// Message parameters are pointer-sized so a message can carry a pointer, as in Win32.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

struct POINT {
  LONG x;
  LONG y;
};

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
constexpr LONG MAKELONG(int lo, int hi) { return LONG(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
// Mouse positions travel as signed 16-bit words.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(SHORT(LOWORD(uintptr_t(lp)))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(SHORT(HIWORD(uintptr_t(lp)))); }

struct SIZE {
  LONG cx;
  LONG cy;
};

// Right and bottom are outside the rectangle, as everywhere in GDI.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
