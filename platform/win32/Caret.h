// The caret: one per program, owned by one window. The window system draws
// it into the owner's pixels by inverting its rectangle, and blinks it with a
// timer of the owner window; painting code never draws it itself. A new caret
// starts hidden; BeginPaint hides it and EndPaint shows it again. Code that
// draws on a window through GetDC hides the caret around its drawing, as on
// Windows; pixels painted over a shown caret are left as they were painted.
#pragma once

#include "platform/win32/Win32Types.h"

// bitmap 0 is a solid caret; a width or height of 0 takes the system's (1 and 16).
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// hwnd 0 means the caret's own window; FALSE when the caret belongs to another.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// Moving the caret, like showing it, starts a blink period with the caret on.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);

// The blink time belongs to this program only (no desktop setting is touched).
// 0 or 0xFFFFFFFF (INFINITE) stops the blinking: a shown caret stays on.
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);
// A window may blink its caret at a pace of its own; 0 makes it follow the
// program's blink time again. FALSE for a handle that is no window.
BOOL SetWindowCaretBlinkTime(HWND hwnd, UINT ms);
// The pace the window's caret blinks at: its own, else the program's.
UINT GetWindowCaretBlinkTime(HWND hwnd);

// A caret not made, moved or shown again for this long stops blinking and
// stays on, as with Windows' caret time-out, so an idle window sleeps.
constexpr uint64_t kCaretTimeoutMs = 5000;

// The timer of the owner window that blinks the caret.
constexpr uintptr_t kCaretBlinkTimerId = 0xCA7E7117u;

struct CaretState {
  HWND owner;  // 0: no caret
  POINT pos;   // client coordinates of the owner
  SIZE size;
  bool visible;  // shown (hide count 0)
  bool drawn;    // in the owner's pixels at this moment (shown and in the on phase of a blink)
};
CaretState GetCaretState();
