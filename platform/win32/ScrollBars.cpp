/*
 * Keeps the range, page and position of a window's own two scroll bars, lays out their parts and
 * turns a press on them into scroll requests. Setters store into the window object and pass the
 * result through Normalise, so the page and position fit the range after each change.
 * LayoutScrollBar turns that state into rectangles, which TrackScrollBar hit-tests before sending
 * WM_HSCROLL or WM_VSCROLL. Tracking leaves the position itself alone: the window's handler has to
 * set it.
 */
#include <algorithm>

#include "platform/win32/Input.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Scrolling.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

// The result points into the window object, so it must not be used once the window may be gone.
// SB_HORZ and SB_VERT (0 and 1) serve directly as indexes, hence the check on bar.
ScrollBarState* Bar(HWND hwnd, int bar) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->scroll[bar];
}

// The order matters: the range is settled first, then the page is cut to it, then the positions
// are held to what the page leaves. With 0 .. 99 and page 10 the highest position is 99 - 10 + 1 =
// 90; page 0 counts as 1 and allows 99. The sums are 64-bit because max - min + 1 can overflow an
// int.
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
  // Runs after all masked fields are merged, so a new range alone can move the position: with page
  // 10 and position 90, setting 0 .. 49 leaves 49 - 10 + 1 = 40.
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
  // Checked here because a 0 from SetScrollInfo can be a failure or a real position.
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

namespace windowsys {

bool LayoutScrollBar(const WindowObject& w, int which, ScrollBarLayout* out) {
  const bool vertical = which == SB_VERT;
  if (!(w.style & (vertical ? WS_VSCROLL : WS_HSCROLL))) return false;
  const RECT client = Offset(w.client, -w.rect.left, -w.rect.top);
  ScrollBarLayout l{};
  l.vertical = vertical;
  l.bar = vertical ? RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom}
                   : RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  const int length = vertical ? l.bar.bottom - l.bar.top : l.bar.right - l.bar.left;
  const int thickness = vertical ? l.bar.right - l.bar.left : l.bar.bottom - l.bar.top;
  // A bar too short for two full arrows is split between them: length 20 and thickness 16 give 10
  // each and an empty track.
  const int arrow = std::min(thickness, length / 2);
  l.first = l.second = l.track = l.bar;
  if (vertical) {
    l.first.bottom = l.bar.top + arrow;
    l.second.top = l.bar.bottom - arrow;
    l.track.top = l.first.bottom;
    l.track.bottom = l.second.top;
  } else {
    l.first.right = l.bar.left + arrow;
    l.second.left = l.bar.right - arrow;
    l.track.left = l.first.right;
    l.track.right = l.second.left;
  }
  const ScrollBarState& s = w.scroll[which];
  const int span = vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
  const int64_t range = int64_t(s.max) - s.min + 1;
  l.thumb = RECT{};
  // The thumb stays empty on a disabled bar, on a track under 8 pixels and when the page covers
  // the range. The last test also keeps travel at 1 or more for the division below.
  if (!s.disabled && span >= 8 && range > int64_t(std::max<UINT>(s.page, 1))) {
    int thumb = s.page ? int(std::max<int64_t>(8, span * int64_t(s.page) / range)) : std::min(thickness, span);
    thumb = std::min(thumb, span);
    const int64_t travel = range - std::max<UINT>(s.page, 1);
    // For 0 .. 99, page 10, position 45 and a 200-pixel track, the thumb is 200 * 10 / 100 = 20
    // long and its offset is 180 * 45 / 90 = 90.
    const int offset = int((span - thumb) * (int64_t(s.pos) - s.min) / travel);
    l.thumb = l.track;
    if (vertical) {
      l.thumb.top = l.track.top + offset;
      l.thumb.bottom = l.thumb.top + thumb;
    } else {
      l.thumb.left = l.track.left + offset;
      l.thumb.right = l.thumb.left + thumb;
    }
  }
  *out = l;
  return true;
}

void TrackScrollBar(HWND hwnd, int which, POINT screen) {
  WindowObject* w = Find(hwnd);
  ScrollBarLayout l;
  if (!w || w->scroll[which].disabled || !LayoutScrollBar(*w, which, &l)) return;
  const UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  auto request = [&](int code, int pos) { Send(hwnd, message, MAKEWPARAM(code, pos), 0); };
  auto inside = [](const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  };
  // Screen to window coordinates (the frame's top-left is 0, 0).
  auto local = [hwnd](POINT p) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{p.x - r.left, p.y - r.top};
  };
  const POINT at = local(screen);
  const int along = l.vertical ? at.y : at.x;
  const int thumbStart = l.vertical ? l.thumb.top : l.thumb.left;
  if (inside(l.first, at)) {
    request(SB_LINEUP, 0);
  } else if (inside(l.second, at)) {
    request(SB_LINEDOWN, 0);
  } else if (!EmptyRect(l.thumb) && inside(l.thumb, at)) {
    // The thumb follows the pointer until the button comes up, as in a modal
    // tracking loop. Input was routed when it came in, so moves over the bar
    // arrive as non-client messages and others as client ones: both count.
    const ScrollBarState s = w->scroll[which];
    const int trackStart = l.vertical ? l.track.top : l.track.left;
    const int thumbLength = l.vertical ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
    const int room = (l.vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left) - thumbLength;
    const int64_t travel = int64_t(s.max) - s.min + 1 - std::max<UINT>(s.page, 1);
    const int grab = along - thumbStart;
    int pos = s.pos;
    SetCapture(hwnd);
    MSG msg;
    for (bool tracking = true; tracking;) {
      if (!PeekMessageA(&msg, 0, WM_NCMOUSEMOVE, WM_MOUSELAST, PM_REMOVE)) {
        // With no message left, the drag goes on only while there is native input and the button
        // is down, so it can end without a button-up message.
        if (!GetWindowDriver().HasNativeInput() || !AsyncKeyDown(VK_LBUTTON)) break;
        WaitMessage();
        continue;
      }
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: {
          if (msg.message == WM_MOUSEMOVE) ClientToScreen(msg.hwnd, &p);
          WindowObject* now = Find(hwnd);
          if (!now) return;
          const POINT q = local(p);
          const int start = std::clamp((l.vertical ? q.y : q.x) - grab, trackStart, trackStart + std::max(room, 0));
          // The inverse of the thumb offset in LayoutScrollBar: 60 pixels into a room of 180 with
          // travel 90 give min + 30. A thumb that fills the track leaves no room to divide by, so
          // the position is min.
          pos = room > 0 ? s.min + int(int64_t(start - trackStart) * travel / room) : s.min;
          // Stored before the request goes out: MAKEWPARAM keeps only 16 bits of the position, and
          // a handler can read the full value with SIF_TRACKPOS.
          now->scroll[which].trackPos = pos;
          request(SB_THUMBTRACK, pos);
          break;
        }
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
          request(SB_THUMBPOSITION, pos);
          tracking = false;
          break;
        default:
          // The peeked range also takes in keyboard and timer messages, which are passed on; other
          // mouse messages are dropped during the drag.
          if (msg.message < WM_MOUSEFIRST && !(msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
          }
          break;
      }
    }
    // A handler may have moved the capture to another window, which then keeps it.
    if (GetCapture() == hwnd) ReleaseCapture();
  } else if (along < thumbStart || EmptyRect(l.thumb)) {
    request(SB_PAGEUP, 0);
  } else {
    request(SB_PAGEDOWN, 0);
  }
  if (IsWindow(hwnd)) request(SB_ENDSCROLL, 0);
}

}  // namespace windowsys
