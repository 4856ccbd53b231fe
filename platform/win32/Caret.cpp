/*
 * Holds the state of a single caret and brings the window's pixels level with it. The entry points
 * change the owner, position, hide count or blink phase, then Sync compares what should show with
 * what was last drawn, calls the draw or erase hook and presents the changed area. A timer on the
 * owner flips the phase until the caret has been left alone too long. Sync sees whether the caret
 * is drawn, not where, so a move or a destroy must erase first.
 */
#include "platform/win32/Caret.h"

#include <map>

#include "platform/win32/Timers.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowSurface.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

struct Caret {
  HWND owner = 0;
  POINT pos{};
  SIZE size{};
  int hideCount = 0;
  // The part of hideCount that painting added, so the end of a paint cannot undo a hide made
  // through HideCaret.
  int paintHides = 0;
  bool blinkOn = true;  // the phase of the blink: on shows the caret while it is visible
  bool drawn = false;
  uint64_t blinkStart = 0;  // when the caret was last made, moved or shown
};

Caret& C() {
  static Caret caret;
  return caret;
}

UINT& ProgramBlinkTime() {
  static UINT ms = 530;
  return ms;
}

std::map<HWND, UINT>& WindowBlinkTimes() {
  static std::map<HWND, UINT> times;
  return times;
}

bool Owns(HWND hwnd) { return C().owner && (hwnd == 0 || hwnd == C().owner); }

void Present(HWND root, const RECT& area) {
  if (root && area.right > area.left && area.bottom > area.top) GetWindowDriver().Present(root, area);
}

// Brings the pixels in line with the state: the caret is in them exactly
// while it exists, is shown and is in the on phase of its blink.
void Sync() {
  Caret& c = C();
  const bool want = c.owner && c.hideCount == 0 && c.blinkOn;
  // A new position or size alone passes as no change here, which is why SetCaretPos calls Erase
  // before it moves the caret.
  if (want == c.drawn) return;
  const WindowSurfaceHooks& hooks = GetWindowSurfaceHooks();
  HWND root = 0;
  RECT area{};
  if (want && hooks.DrawCaret) {
    const RECT r{c.pos.x, c.pos.y, c.pos.x + c.size.cx, c.pos.y + c.size.cy};
    hooks.DrawCaret(c.owner, r, &root, &area);
  } else if (!want && hooks.EraseCaret) {
    hooks.EraseCaret(&root, &area);
  }
  c.drawn = want;
  Present(root, area);
}

// Turns the phase off for one Sync, which takes the caret out of the pixels, then restores it so
// that the next Sync can draw again.
void Erase() {
  const bool on = C().blinkOn;
  C().blinkOn = false;
  Sync();
  C().blinkOn = on;
}

LRESULT BlinkProc(HWND hwnd, UINT, UINT_PTR, DWORD) {
  Caret& c = C();
  if (c.owner != hwnd) return 0;
  // With ticks on time at 530 ms, the ninth comes at 4770 and still blinks; the tenth, at 5300,
  // passes the 5000 limit and stops the timer.
  if (GetTickCount64() - c.blinkStart >= kCaretTimeoutMs) {
    // Left alone, the caret stays on and its window sleeps.
    KillTimer(hwnd, kCaretBlinkTimerId);
    c.blinkOn = true;
  } else if (c.hideCount == 0) {
    c.blinkOn = !c.blinkOn;
  }
  Sync();
  return 0;
}

bool Blinks(UINT ms) { return ms != 0 && ms != 0xFFFFFFFFu; }

// A new blink period starts with the caret on.
void RestartBlink() {
  Caret& c = C();
  c.blinkOn = true;
  c.blinkStart = GetTickCount64();
  if (!c.owner) return;
  const UINT ms = GetWindowCaretBlinkTime(c.owner);
  if (Blinks(ms))
    SetTimer(c.owner, kCaretBlinkTimerId, ms, BlinkProc);
  else
    KillTimer(c.owner, kCaretBlinkTimerId);
}

}  // namespace

namespace windowsys {

void ForgetCaret(HWND hwnd) {
  WindowBlinkTimes().erase(hwnd);
  if (C().owner == hwnd) DestroyCaret();
}

void HideCaretForPaint(HWND hwnd) {
  if (C().owner != hwnd) return;
  ++C().hideCount;
  ++C().paintHides;
  Sync();
}

void ShowCaretAfterPaint(HWND hwnd) {
  if (C().owner != hwnd || C().paintHides == 0) return;
  // After HideCaret and a paint's hide the counts are 2 and 1; this leaves 1 and 0, so the caret
  // stays hidden. ShowCaret may have lowered hideCount during the paint, hence the check against
  // going below zero.
  --C().paintHides;
  if (C().hideCount > 0) --C().hideCount;
  Sync();
}

}  // namespace windowsys

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  if (C().owner) DestroyCaret();
  Caret& c = C();
  c.owner = hwnd;
  c.size = {width > 0 ? width : 1, height > 0 ? height : 16};
  c.hideCount = 1;
  RestartBlink();
  return TRUE;
}

BOOL DestroyCaret() {
  if (!C().owner) return FALSE;
  // Must precede the reset below, which clears the drawn flag and the owner that KillTimer needs.
  Erase();
  KillTimer(C().owner, kCaretBlinkTimerId);
  C() = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  // Hides nest: from 2 this reaches 1 and the caret stays hidden. Showing a caret that is already
  // shown leaves its blink period running.
  if (C().hideCount > 0 && --C().hideCount == 0) RestartBlink();
  Sync();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  ++C().hideCount;
  Sync();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!C().owner) return FALSE;
  Erase();
  C().pos = {x, y};
  RestartBlink();
  Sync();
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point) return FALSE;
  *point = C().pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return ProgramBlinkTime(); }

BOOL SetCaretBlinkTime(UINT ms) {
  ProgramBlinkTime() = ms;
  // A window with its own pace is unaffected by the program's, so its blink is not restarted.
  if (C().owner && !WindowBlinkTimes().count(C().owner)) {
    RestartBlink();
    Sync();
  }
  return TRUE;
}

BOOL SetWindowCaretBlinkTime(HWND hwnd, UINT ms) {
  if (!IsWindow(hwnd)) return FALSE;
  if (ms == 0)
    WindowBlinkTimes().erase(hwnd);
  else
    WindowBlinkTimes()[hwnd] = ms;
  if (C().owner == hwnd) {
    RestartBlink();
    Sync();
  }
  return TRUE;
}

UINT GetWindowCaretBlinkTime(HWND hwnd) {
  auto it = WindowBlinkTimes().find(hwnd);
  return it != WindowBlinkTimes().end() ? it->second : ProgramBlinkTime();
}

CaretState GetCaretState() {
  const Caret& c = C();
  return CaretState{c.owner, c.pos, c.size, c.owner && c.hideCount == 0, c.drawn};
}
