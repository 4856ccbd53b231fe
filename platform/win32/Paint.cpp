/*
 * Keeps one pending update rectangle and a frame flag per window and turns them into paint
 * messages. Invalidating grows the rectangle, validating cuts it, and a search from the desktop
 * downwards finds the next window with work. SendPaint then sends WM_NCPAINT and WM_PAINT; a
 * handler that calls BeginPaint empties the rectangle, and EndPaint hands the painted area to the
 * driver. Handlers run in the middle of these functions and may destroy windows, so SendPaint
 * looks its window up again after each message.
 */
#include "platform/win32/Paint.h"

#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Regions.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowSurface.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

RECT ClientBounds(const WindowObject& w) {
  return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

bool Within(HWND filter, HWND h) { return filter == 0 || filter == h || IsChild(filter, h); }

// Depth first, a parent before its children, and children from the back of the list. A hidden
// window hides its whole subtree. The filter only decides what may be returned: windows outside it
// are still searched, since the filter window lies below them.
HWND FirstToPaint(HWND h, HWND filter) {
  WindowObject* w = Find(h);
  if (!w || !(w->style & WS_VISIBLE)) return 0;
  if (!IsDesktop(h) && (!EmptyRect(w->update) || w->frameDirty) && Within(filter, h)) return h;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (HWND found = FirstToPaint(*it, filter)) return found;
  return 0;
}

// Tells the driver which pixels of the top-level window changed.
void PresentArea(HWND hwnd, const RECT& clientArea) {
  // The driver takes coordinates from the top-level window's outer corner. With that corner at
  // (100,100) on screen and this client area starting at (110,130), {0,0,20,20} becomes
  // {10,30,30,50}.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  WindowObject* w = Find(hwnd);
  RECT rootRect;
  if (!w || !root || !GetWindowRect(root, &rootRect)) return;
  POINT o = ClientOrigin(*w);
  GetWindowDriver().Present(root, Offset(clientArea, o.x - rootRect.left, o.y - rootRect.top));
}

// Only a cut that leaves one rectangle can be stored. From {0,0,100,50}, validating {0,0,100,20}
// leaves {0,20,100,50}, while {10,10,20,20} in the middle changes nothing. The erase flag goes
// only with the last of the area.
void SubtractFromUpdate(WindowObject& w, const RECT& r) {
  RECT& u = w.update;
  if (EmptyRect(u) || EmptyRect(Intersect(u, r))) return;
  bool coversWidth = r.left <= u.left && r.right >= u.right;
  bool coversHeight = r.top <= u.top && r.bottom >= u.bottom;
  if (coversWidth && coversHeight) {
    u = RECT{};
    w.updateErase = false;
  } else if (coversWidth && r.top <= u.top) {
    u.top = r.bottom;
  } else if (coversWidth && r.bottom >= u.bottom) {
    u.bottom = r.top;
  } else if (coversHeight && r.left <= u.left) {
    u.left = r.right;
  } else if (coversHeight && r.right >= u.right) {
    u.right = r.left;
  }
  // Anything else stays pending: painting a little more is harmless.
}

void ValidateTree(HWND h, const RECT* rect, bool children) {
  WindowObject* w = Find(h);
  if (!w) return;
  // Counted even when no area is removed: SendPaint compares this number to learn whether the
  // handler validated at all.
  ++w->validations;
  if (rect)
    SubtractFromUpdate(*w, *rect);
  else {
    w->update = RECT{};
    w->updateErase = false;
  }
  if (!children) return;
  for (HWND c : std::vector<HWND>(w->children)) {
    WindowObject* cw = Find(c);
    if (!cw) continue;
    if (!rect) {
      ValidateTree(c, nullptr, true);
      continue;
    }
    RECT part = Intersect(*rect, cw->rect);
    if (EmptyRect(part)) continue;
    // Child rectangles are kept in the parent's client coordinates. For a child whose client area
    // starts at (20,10), {25,15,40,30} becomes {5,5,20,20}.
    RECT local = Offset(part, -cw->client.left, -cw->client.top);
    ValidateTree(c, &local, true);
  }
}

void MarkFramesDirty(HWND h, bool children) {
  MarkFrameDirty(h);
  if (!children) return;
  if (WindowObject* w = Find(h))
    for (HWND c : std::vector<HWND>(w->children)) MarkFramesDirty(c, true);
}

}  // namespace

namespace windowsys {

void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase, ChildPaint children) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return;
  RECT r = rect ? Intersect(*rect, ClientBounds(*w)) : ClientBounds(*w);
  if (EmptyRect(r)) return;
  w->update = Union(w->update, r);
  // A request to erase sticks: a later invalidation without erase does not withdraw it.
  if (erase) w->updateErase = true;
  // The mode is handed down unchanged, so with Unclipped the descent also stops at a child that
  // itself has WS_CLIPCHILDREN.
  if (children == ChildPaint::None || (children == ChildPaint::Unclipped && (w->style & WS_CLIPCHILDREN))) return;
  for (HWND c : w->children) {
    WindowObject* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    RECT part = Intersect(r, cw->client);
    if (EmptyRect(part)) continue;
    RECT local = Offset(part, -cw->client.left, -cw->client.top);
    InvalidateWindow(c, &local, erase, children);
  }
}

HWND NextWindowToPaint(HWND filter) { return FirstToPaint(Desktop(), filter); }

void MarkFrameDirty(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return;
  const RECT& r = w->rect;
  const RECT& c = w->client;
  // Only windows with a frame have anything to paint there.
  if (c.left != r.left || c.top != r.top || c.right != r.right || c.bottom != r.bottom) w->frameDirty = true;
}

void SendPaint(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return;
  if (w->frameDirty) {
    // Cleared before sending, so a frame marked dirty again by the handler stays marked for the
    // next round.
    w->frameDirty = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = Find(hwnd)) || EmptyRect(w->update)) return;
  }
  // If the count is unchanged afterwards, the handler neither called BeginPaint nor validated, and
  // the area is dropped here; otherwise the same window would be found to paint again and again.
  // If it did validate, whatever it invalidated since stays pending.
  const unsigned before = w->validations;
  Send(hwnd, WM_PAINT, 0, 0);
  w = Find(hwnd);
  if (w && w->validations == before) {
    w->update = RECT{};
    w->updateErase = false;
  }
}

}  // namespace windowsys

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == 0) {
    for (HWND top : std::vector<HWND>(Find(Desktop())->children))
      InvalidateWindow(top, nullptr, erase, ChildPaint::All);
    return TRUE;
  }
  if (!IsWindow(hwnd)) return FALSE;
  InvalidateWindow(hwnd, rect, erase, ChildPaint::Unclipped);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  if (!IsWindow(hwnd)) return FALSE;
  ValidateTree(hwnd, rect, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  bool pending = !EmptyRect(w->update);
  if (pending && erase && w->updateErase) {
    // Cleared before the message goes out, so an erase requested by the handler is kept. The
    // answer below still reports what was pending on entry.
    w->updateErase = false;
    RECT area = w->update;
    const auto& hooks = GetWindowSurfaceHooks();
    HDC dc = hooks.AcquireDC ? hooks.AcquireDC(hwnd, &area) : 0;
    Send(hwnd, WM_ERASEBKGND, WPARAM(dc), 0);
    if (dc && hooks.ReleaseDC) hooks.ReleaseDC(hwnd, dc);
  }
  return pending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return FALSE;
  // A dirty frame alone does not count here; UpdateWindowTree finds such a window through
  // NextWindowToPaint.
  if (EffectivelyVisible(hwnd) && !EmptyRect(w->update)) SendPaint(hwnd);
  return TRUE;
}

void UpdateWindowTree(HWND hwnd) {
  if (!IsWindow(hwnd) || !EffectivelyVisible(hwnd)) return;
  // A handler that keeps invalidating itself would never let this end.
  for (int rounds = 0; rounds < 10000; ++rounds) {
    // Searched afresh each round, because the last handler may have destroyed, hidden or
    // invalidated windows.
    HWND next = NextWindowToPaint(hwnd);
    if (!next) return;
    SendPaint(next);
  }
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  RECT box;
  if (region && GetRgnBox(region, &box) == ERROR) return FALSE;
  return InvalidateRect(hwnd, region ? &box : nullptr, erase);
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  RECT box;
  if (region && GetRgnBox(region, &box) == ERROR) return FALSE;
  return ValidateRect(hwnd, region ? &box : nullptr);
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  RECT box;
  // The handle is checked first because GetUpdateRect leaves box unset for a dead one.
  if (!IsWindow(hwnd) || !region) return ERROR;
  BOOL pending = GetUpdateRect(hwnd, &box, erase);
  if (!SetRectRgn(region, box.left, box.top, box.right, box.bottom)) return ERROR;
  return pending ? SIMPLEREGION : NULLREGION;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  RECT box;
  if (!rect && region && GetRgnBox(region, &box) != ERROR) rect = &box;
  if (hwnd == 0) hwnd = Desktop();
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  ChildPaint children = (flags & RDW_ALLCHILDREN)  ? ChildPaint::All
                        : (flags & RDW_NOCHILDREN) ? ChildPaint::None
                                                   : ChildPaint::Unclipped;
  std::vector<HWND> targets{hwnd};
  if (IsDesktop(hwnd)) {
    // A copy of the list, so handlers that create or destroy top-level windows while painting do
    // not disturb the loop below.
    targets = w->children;
    children = ChildPaint::All;
    rect = nullptr;
  }
  for (HWND t : targets) {
    if (flags & RDW_INVALIDATE) InvalidateWindow(t, rect, (flags & RDW_ERASE) != 0, children);
    if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME)) MarkFramesDirty(t, children == ChildPaint::All);
    if (flags & RDW_VALIDATE) {
      bool kids = children == ChildPaint::All ||
                  (children == ChildPaint::Unclipped && Find(t) && !(Find(t)->style & WS_CLIPCHILDREN));
      ValidateTree(t, rect, kids);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
      if (children == ChildPaint::None)
        UpdateWindow(t);
      else
        UpdateWindowTree(t);
    }
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowObject* w = Find(hwnd);
  if (!w || !ps || IsDesktop(hwnd)) return 0;
  *ps = PAINTSTRUCT{};
  HideCaretForPaint(hwnd);
  ps->rcPaint = w->update;
  const bool erase = w->updateErase;
  // Emptied after rcPaint has taken the area but before WM_ERASEBKGND is sent, so anything the
  // handlers invalidate from here on belongs to the next paint.
  w->update = RECT{};
  w->updateErase = false;
  ++w->validations;
  const auto& hooks = GetWindowSurfaceHooks();
  HDC dc = hooks.AcquireDC ? hooks.AcquireDC(hwnd, &ps->rcPaint) : 0;
  ps->hdc = dc;
  if (erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  WindowObject* w = Find(hwnd);
  if (!w || !ps) return FALSE;
  const auto& hooks = GetWindowSurfaceHooks();
  if (ps->hdc && hooks.ReleaseDC) hooks.ReleaseDC(hwnd, ps->hdc);
  ShowCaretAfterPaint(hwnd);
  // Comes last, when the context is released and the caret has been dealt with.
  if (!EmptyRect(ps->rcPaint)) PresentArea(hwnd, ps->rcPaint);
  return TRUE;
}

HDC GetWindowDC(HWND hwnd) {
  if (!Find(hwnd) || IsDesktop(hwnd)) return 0;
  const auto& hooks = GetWindowSurfaceHooks();
  return hooks.AcquireWindowDC ? hooks.AcquireWindowDC(hwnd) : 0;
}

HDC GetDC(HWND hwnd) {
  GdiLogCall("GetDC", {hwnd});
  if (hwnd == 0) hwnd = Desktop();
  if (!Find(hwnd)) return 0;
  const auto& hooks = GetWindowSurfaceHooks();
  return hooks.AcquireDC ? hooks.AcquireDC(hwnd, nullptr) : 0;
}

// The area shown is the whole window in client coordinates, so it can start below zero. With the
// window at {10,10,110,60} and its client area starting at (14,32), it is {-4,-22,96,28}.
int ReleaseDC(HWND hwnd, HDC dc) {
  GdiLogCall("ReleaseDC", {hwnd, dc});
  if (hwnd == 0) hwnd = Desktop();
  WindowObject* w = Find(hwnd);
  const auto& hooks = GetWindowSurfaceHooks();
  if (!dc || !hooks.ReleaseDC) return 0;
  int result = hooks.ReleaseDC(hwnd, dc);
  // The context may have covered the frame too (GetWindowDC): show the whole window.
  if (w && !IsDesktop(hwnd)) PresentArea(hwnd, Offset(Offset(w->rect, -w->rect.left, -w->rect.top),
                                                      w->rect.left - w->client.left, w->rect.top - w->client.top));
  return result;
}
