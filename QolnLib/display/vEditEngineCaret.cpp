// The edit engine's caret: the window's caret, placed where painting laid the
// cursor out. The blink time is the engine's window's own, so an editor never
// changes how other windows (or other programs) blink.
#include "QolnLib/display/vEditEngine.h"
#include "platform/win32/Caret.h"

vEditEngine::CaretScope::~CaretScope() {
  if (--engine_.paintDepth_ > 0) return;
  HWND window = engine_.Window();
  for (; engine_.caretHides_ > 0; --engine_.caretHides_) ShowCaret(window);
}

HWND vEditEngine::Window() { return DisplayDriver ? DisplayDriver->CheckWinHandle() : 0; }

void vEditEngine::HideWindowCaret() {
  if (!Focused || CaretSuppressed) return;
  if (HideCaret(Window())) ++caretHides_;
}

bool vEditEngine::SetCaretBlinkTime(int32_t ms) {
  HWND window = Window();
  if (ms == -1) return window && SetWindowCaretBlinkTime(window, 0);
  if (ms != CaretBlinkTime) {
    CaretBlinkTime = ms;
    return window && SetWindowCaretBlinkTime(window, UINT(ms < 0 ? 0 : ms));
  }
  if (window) SetWindowCaretBlinkTime(window, UINT(ms < 0 ? 0 : ms));
  return false;
}

void vEditEngine::SetFocus(bool focused) {
  Focused = focused;
  if (CaretSuppressed) return;
  HWND window = Window();
  // Only this window's caret is ours to take away.
  const bool ours = window && GetCaretState().owner == window;
  caretHides_ = 0;
  if (!focused) {
    SetCaretBlinkTime(-1);
    if (ours) DestroyCaret();
    return;
  }
  SetCaretBlinkTime(CaretBlinkTime);
  if (ours) DestroyCaret();
  // A cursor hidden under the gutter gets no caret.
  if (!window || CaretRect.left < GuiterWidth - 2) return;
  CreateCaret(window, 0, CaretRect.right - CaretRect.left, CaretRect.bottom - CaretRect.top);
  SetCaretPos(XOffset + CaretRect.left, YOffset + CaretRect.top);
  ShowCaret(window);
}

void vEditEngine::GetCursorPosInPixels(int32_t& x, int32_t& y) {
  const vEditLine* line = Lines.GetItem(YPos);
  if (!line) {
    x = y = 0;
    return;
  }
  y = line->top + line->height / 2;
  x = GetSymbolPosAtPix(YPos, XPos, true);
}
