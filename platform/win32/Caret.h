// The caret: one per program, owned by one window. Only its state is kept
// (position, size, hide count); whoever paints the window draws it. A new
// caret starts hidden; BeginPaint hides it and EndPaint shows it again.
#pragma once

#include "platform/win32/Win32Types.h"

// bitmap 0 is a solid caret; a width or height of 0 takes the system's (1 and 16).
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// hwnd 0 means the caret's own window; FALSE when the caret belongs to another.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
// The blink time belongs to this program only (no desktop setting is touched).
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

struct CaretState {
  HWND owner;  // 0: no caret
  POINT pos;   // client coordinates of the owner
  SIZE size;
  bool visible;  // shown (hide count 0)
};
CaretState GetCaretState();
