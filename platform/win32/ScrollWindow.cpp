/*
 * Scrolls a window's client area by moving its pixels, its pending update and, on request, its
 * children, then works out which part needs painting anew. ScrollWindowEx does these steps in that
 * order and reports the uncovered part as a single rectangle from Uncovered; ScrollWindow is the
 * same with fixed flags.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/win32/Drawing.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Regions.h"
#include "platform/win32/Scrolling.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

// The part of area that moving it by dx, dy leaves behind, as one rectangle.
RECT Uncovered(const RECT& area, int dx, int dy) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (EmptyRect(area) || (dx == 0 && dy == 0)) return RECT{};
  // A diagonal move leaves an L shape, which one rectangle can't describe, so the whole area is
  // given, as when nothing of it stays in view. A plain move of 10 to the right leaves just the
  // left 10 columns.
  if (std::abs(dx) >= w || std::abs(dy) >= h || (dx != 0 && dy != 0)) return area;
  if (dx > 0) return {area.left, area.top, area.left + dx, area.bottom};
  if (dx < 0) return {area.right + dx, area.top, area.right, area.bottom};
  if (dy > 0) return {area.left, area.top, area.right, area.top + dy};
  return {area.left, area.bottom + dy, area.right, area.bottom};
}

}  // namespace

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion,
                   RECT* updateRect, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return ERROR;
  const RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  const RECT source = scroll ? Intersect(*scroll, client) : client;
  const RECT bounds = clip ? Intersect(*clip, client) : client;
  const RECT area = Intersect(source, bounds);

  if (HDC dc = GetDC(hwnd)) {
    ScrollDC(dc, dx, dy, &source, &bounds, 0, nullptr);
    ReleaseDC(hwnd, dc);
  }
  // What was waiting to be painted moved with the pixels.
  if (!EmptyRect(w->update) && !EmptyRect(Intersect(w->update, area)))
    w->update = Intersect(Union(w->update, Offset(w->update, dx, dy)), client);

  if (flags & SW_SCROLLCHILDREN) {
    // Walks a copy, since moving a child can run code that changes the list; for the same reason
    // each child is looked up again.
    for (HWND c : std::vector<HWND>(w->children)) {
      WindowObject* cw = Find(c);
      if (!cw || (scroll && EmptyRect(Intersect(cw->rect, source)))) continue;
      SetWindowPos(c, 0, cw->rect.left + dx, cw->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  const RECT uncovered = Uncovered(area, dx, dy);
  // Moving the children may have destroyed the window, so w is no longer used here.
  if ((flags & SW_INVALIDATE) && Find(hwnd))
    InvalidateWindow(hwnd, &uncovered, (flags & SW_ERASE) != 0, ChildPaint::Unclipped);
  if (updateRect) *updateRect = uncovered;
  if (updateRegion) SetRectRgn(updateRegion, uncovered.left, uncovered.top, uncovered.right, uncovered.bottom);
  return EmptyRect(uncovered) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr, flags) != ERROR ? TRUE : FALSE;
}
