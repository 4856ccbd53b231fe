#include <algorithm>

#include "platform/win32/Scrolling.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

ScrollBarState* Bar(HWND hwnd, int bar) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->scroll[bar];
}

void Normalise(ScrollBarState& s) {
  if (s.max < s.min) s.max = s.min;
  const int64_t span = int64_t(s.max) - s.min + 1;
  if (int64_t(s.page) > span) s.page = UINT(span);
  const int64_t highest = std::max<int64_t>(s.min, int64_t(s.max) - std::max<int64_t>(s.page, 1) + 1);
  s.pos = int(std::clamp<int64_t>(s.pos, s.min, highest));
  s.trackPos = int(std::clamp<int64_t>(s.trackPos, s.min, highest));
}

void FrameChanged(HWND hwnd) {
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Redraw(HWND hwnd) { MarkFrameDirty(hwnd); }

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  ScrollBarState* s = Bar(hwnd, bar);
  if (!s || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    s->max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s->page = info->nPage;
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  Normalise(*s);
  const int pos = s->pos;
  if (redraw) Redraw(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  ScrollBarState* s = Bar(hwnd, bar);
  if (!s || !info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->trackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollBarState* s = Bar(hwnd, bar);
  if (!s) return 0;
  const int old = s->pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollBarState* s = Bar(hwnd, bar);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!Bar(hwnd, bar)) return FALSE;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  ScrollBarState* s = Bar(hwnd, bar);
  if (!s || !minPos || !maxPos) return FALSE;
  *minPos = s->min;
  *maxPos = s->max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd) || bar == SB_CTL) return FALSE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return TRUE;
  w->style = style;
  FrameChanged(hwnd);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd) || bar == UINT(SB_CTL)) return FALSE;
  for (int b : {SB_HORZ, SB_VERT})
    if (bar == UINT(b) || bar == UINT(SB_BOTH)) w->scroll[b].disabled = arrows == ESB_DISABLE_BOTH;
  Redraw(hwnd);
  return TRUE;
}
