#include "platform/win32/Caret.h"

#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

struct Caret {
  HWND owner = 0;
  POINT pos{};
  SIZE size{};
  int hideCount = 0;
  int paintHides = 0;
  UINT blinkTime = 530;
};

Caret& C() {
  static Caret caret;
  return caret;
}

bool Owns(HWND hwnd) { return C().owner && (hwnd == 0 || hwnd == C().owner); }

}  // namespace

namespace windowsys {

void ForgetCaret(HWND hwnd) {
  if (C().owner == hwnd) DestroyCaret();
}

void HideCaretForPaint(HWND hwnd) {
  if (C().owner != hwnd) return;
  ++C().hideCount;
  ++C().paintHides;
}

void ShowCaretAfterPaint(HWND hwnd) {
  if (C().owner != hwnd || C().paintHides == 0) return;
  --C().paintHides;
  if (C().hideCount > 0) --C().hideCount;
}

}  // namespace windowsys

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  UINT blink = C().blinkTime;
  C() = Caret{};
  C().blinkTime = blink;
  C().owner = hwnd;
  C().size = {width > 0 ? width : 1, height > 0 ? height : 16};
  C().hideCount = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!C().owner) return FALSE;
  UINT blink = C().blinkTime;
  C() = Caret{};
  C().blinkTime = blink;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  if (C().hideCount > 0) --C().hideCount;
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  ++C().hideCount;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!C().owner) return FALSE;
  C().pos = {x, y};
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point) return FALSE;
  *point = C().pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return C().blinkTime; }

BOOL SetCaretBlinkTime(UINT ms) {
  C().blinkTime = ms;
  return TRUE;
}

CaretState GetCaretState() { return CaretState{C().owner, C().pos, C().size, C().owner && C().hideCount == 0}; }
