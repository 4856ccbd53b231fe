// Positions, sizes, z-order, visibility, enabled state and hit testing.
#include <algorithm>
#include <map>

#include "platform/win32/GdiObjects.h"
#include "platform/win32/Input.h"
#include "platform/win32/Regions.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

// w.rect is kept in the parent's client coordinates, so adding the screen origin of the parent's
// client area gives screen coordinates. Without a parent the origin stays (0, 0).
RECT ScreenRectOf(const WindowObject& w) {
  POINT o{0, 0};
  if (const WindowObject* p = Find(w.parent)) o = ClientOrigin(*p);
  return Offset(w.rect, o.x, o.y);
}

// Right and bottom edges lie outside: a rectangle from 0 to 10 holds 9 but not 10. Windows that
// share an edge therefore do not both claim a point, and an empty rectangle holds none.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The children vector runs from the bottom of the z-order (front) to the top (back). The window is
// taken out first, so it appears once, and an insertAfter that is not among the remaining siblings
// puts it on top.
void Restack(WindowObject& w, HWND insertAfter) {
  WindowObject* p = Find(w.parent);
  if (!p) return;
  auto& sib = p->children;
  std::erase(sib, w.handle);
  if (insertAfter == HWND_BOTTOM) {
    sib.insert(sib.begin(), w.handle);
    return;
  }
  auto after = std::find(sib.begin(), sib.end(), insertAfter);
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || after == sib.end())
    sib.push_back(w.handle);
  else
    sib.insert(after, w.handle);  // just below insertAfter
}

// rect and client are both in the parent's client coordinates, while the region is relative to the
// window's own corner. A point on the frame, outside client, hits the window itself without asking
// its children.
HWND DeepestAt(HWND h, POINT inParentClient) {
  WindowObject* w = Find(h);
  if (!w || !Contains(w->rect, inParentClient)) return 0;
  if (w->region && !PtInRegion(w->region, inParentClient.x - w->rect.left, inParentClient.y - w->rect.top)) return 0;
  if (!Contains(w->client, inParentClient)) return h;
  // Children are placed relative to this client area: with client.left at 104, a point at x 110
  // becomes 6 for them.
  POINT local{inParentClient.x - w->client.left, inParentClient.y - w->client.top};
  // Backwards through the vector means topmost child first. A hidden or disabled child is passed
  // over with everything in it, so the point falls to a sibling below or to this window.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    WindowObject* c = Find(*it);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (HWND hit = DeepestAt(*it, local)) return hit;
  }
  return h;
}

// A window shown again repaints all of itself, frames included, down through
// its children: whatever stood in its place meanwhile covered theirs too.
void RepaintShown(HWND h) {
  WindowObject* w = Find(h);
  if (!w || !(w->style & WS_VISIBLE)) return;
  MarkFrameDirty(h);
  InvalidateWindow(h, nullptr, true, ChildPaint::None);
  // Iterates over a copy, so a change to the child list during the recursion cannot invalidate the
  // loop. A hidden child ends its branch at the style test above.
  for (HWND c : std::vector<HWND>(w->children)) RepaintShown(c);
}

// Open batches by handle. An entry lives from BeginDeferWindowPos until EndDeferWindowPos, or
// until DeferWindowPos meets a dead window.
std::map<HDWP, std::vector<WINDOWPOS>>& Batches() {
  static std::map<HDWP, std::vector<WINDOWPOS>> batches;
  return batches;
}

}  // namespace

// Asks the window procedure for the client area through WM_NCCALCSIZE and stores the answer in the
// parent's client coordinates, like rect. Callers must look their window up again afterwards,
// since the procedure may destroy it.
void windowsys::RecalcClient(HWND h) {
  WindowObject* w = Find(h);
  if (!w) return;
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = w->rect;
  Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
  if (!(w = Find(h))) return;
  // Kept inside the window; an empty side stays empty without losing the other.
  const RECT& p = params.rgrc[0];
  const RECT& r = w->rect;
  RECT c;
  c.left = std::clamp(p.left, r.left, r.right);
  c.top = std::clamp(p.top, r.top, r.bottom);
  // Left and top are settled first because they are the lower bounds here. For a window from 0 to
  // 100, an answer of left 120 and right 90 gives 100 and 100: an empty width, not a negative one.
  c.right = std::clamp(p.right, c.left, r.right);
  c.bottom = std::clamp(p.bottom, c.top, r.bottom);
  w->client = c;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowObject* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenRectOf(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowObject* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowObject* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowObject* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Both origins are taken in screen coordinates. From a client area at (100, 50) to one at (30, 20)
// the offset is (70, 30), so point (5, 5) becomes (75, 35). A result of 0 means either a dead
// handle or coinciding origins; null points still yield the offset.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) {
    WindowObject* w = Find(from);
    if (!w) return 0;
    a = ClientOrigin(*w);
  }
  if (to) {
    WindowObject* w = Find(to);
    if (!w) return 0;
    b = ClientOrigin(*w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

// The insets are thicknesses, so they are subtracted at left and top and added at right and
// bottom. The menu argument has no influence on the result.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in = FrameInsetsFor(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Builds the request, lets the window amend it, applies order, rectangle and visibility, then
// repaints, informs the driver and reports with WM_WINDOWPOSCHANGED. Messages sent on the way may
// destroy the window, hence the repeated Find. The answer is FALSE if it is gone before anything
// was applied, TRUE if it goes later.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, width, height, flags};
  // Filling in the current values gives the WM_WINDOWPOSCHANGING handler real numbers and lets the
  // new rectangle be formed from wp alone.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = Find(hwnd))) return FALSE;
  }
  // A negative size becomes 0, which keeps rect from being inverted; the clamping in RecalcClient
  // needs left <= right and top <= bottom.
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  // Copies of the state before the change. They must be taken before the steps below alter the
  // window, because the repaint and the notifications compare against them.
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  const bool wasVisible = EffectivelyVisible(hwnd);
  const bool topLevel = IsDesktop(w->parent);
  RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  bool restacked = false;
  if (!(wp.flags & SWP_NOZORDER)) {
    if (wp.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    Restack(*w, wp.hwndInsertAfter);
    restacked = true;
  }
  if (moved || sized || (wp.flags & SWP_FRAMECHANGED)) {
    w->rect = newRect;
    // normalRect is what SW_RESTORE returns to, so it follows the window only while it is neither
    // minimized nor maximized. ShowWindow relies on this by setting the style bits before it calls
    // here.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = newRect;
    RecalcClient(hwnd);
    if (!(w = Find(hwnd))) return TRUE;
  }
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  const bool nowVisible = EffectivelyVisible(hwnd);
  const bool clientChanged = w->client.right - w->client.left != oldClient.right - oldClient.left ||
                             w->client.bottom - w->client.top != oldClient.bottom - oldClient.top;
  if (!(wp.flags & SWP_NOREDRAW) && (moved || sized || restacked || wasVisible != nowVisible ||
                                     (wp.flags & SWP_FRAMECHANGED))) {
    // oldRect is already in the parent's client coordinates, so the parent can repaint the
    // uncovered place directly. Top-level windows have no such parent to repaint.
    if (!topLevel && wasVisible && (moved || sized || !nowVisible)) InvalidateWindow(w->parent, &oldRect, true, ChildPaint::Unclipped);
    // A child moved inside its parent leaves its pixels behind: it and
    // everything in it paint afresh at the new place, as a window shown again.
    if (nowVisible && (!wasVisible || (moved && !topLevel))) {
      RepaintShown(hwnd);
    } else if (nowVisible && (moved || sized || clientChanged || (wp.flags & SWP_FRAMECHANGED))) {
      InvalidateWindow(hwnd, nullptr, true, ChildPaint::Unclipped);
      MarkFrameDirty(hwnd);
    }
  }
  if (topLevel && restacked && !DesktopIsChanging(hwnd)) GetWindowDriver().WindowRestacked(hwnd);
  if (topLevel && wasVisible != nowVisible) GetWindowDriver().WindowShown(hwnd, nowVisible);
  if (topLevel && (moved || sized) && !DesktopIsChanging(hwnd, &newRect)) GetWindowDriver().WindowMoved(hwnd, newRect);
  if (!nowVisible && wasVisible) {
    // The focus must not stay in a window that has just been hidden, whether the window itself or
    // a descendant holds it.
    HWND focus = GetFocus();
    if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(0);
    if (!(w = Find(hwnd))) return TRUE;
  }
  // The report carries the final rectangle, and the two flags are derived anew from what happened.
  // Moving a window to where it already stands reports SWP_NOMOVE. A changed client area leaves
  // SWP_NOSIZE clear even if the outer size is the same.
  WINDOWPOS done{hwnd, wp.hwndInsertAfter, w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                 w->rect.bottom - w->rect.top, wp.flags & ~(SWP_NOMOVE | SWP_NOSIZE)};
  if (!moved) done.flags |= SWP_NOMOVE;
  if (!sized && !clientChanged) done.flags |= SWP_NOSIZE;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HDWP BeginDeferWindowPos(int count) {
  static HDWP next = 0;
  if (count < 0) return 0;
  // Skips 0, which means failure, and handles of batches still open.
  do ++next;
  while (next == 0 || Batches().count(next));
  // Creates the empty entry, so a batch that collects no moves can still be ended successfully.
  Batches()[next];
  return next;
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  auto it = Batches().find(batch);
  if (it == Batches().end()) return 0;
  // One dead window discards the whole batch, including moves already collected. The 0 returned is
  // no batch handle, so passing it on makes the later calls fail too.
  if (!IsWindow(hwnd)) {
    Batches().erase(it);
    return 0;
  }
  it->second.push_back(WINDOWPOS{hwnd, insertAfter, x, y, width, height, flags});
  return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
  auto it = Batches().find(batch);
  if (it == Batches().end()) return FALSE;
  // The moves are taken out and the entry erased before any window is touched, because window
  // procedures run during SetWindowPos and may use batches themselves. A failed move does not stop
  // the rest or undo earlier ones.
  std::vector<WINDOWPOS> moves = std::move(it->second);
  Batches().erase(it);
  BOOL ok = TRUE;
  for (const WINDOWPOS& m : moves)
    if (!SetWindowPos(m.hwnd, m.hwndInsertAfter, m.x, m.y, m.cx, m.cy, m.flags)) ok = FALSE;
  return ok;
}

// Applies the minimized, maximized or restored state first and makes the window visible
// afterwards, so a hidden window appears at its final size. The result reflects the window's own
// WS_VISIBLE bit, not that of its ancestors.
BOOL ShowWindow(HWND hwnd, int command) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return FALSE;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool topLevel = IsDesktop(w->parent);
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (GetActiveWindow() == hwnd) SetActiveWindow(0);
    return wasVisible;
  }
  // Menus, lists and hints show without taking the activation.
  bool activate = topLevel && !IsPopupKind(w->kind);
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      activate = false;
      break;
    case SW_SHOWMAXIMIZED: {
      // Saved only from the normal state: maximizing an already maximized window must not replace
      // the restore rectangle with the full-size one.
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
      w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      // A top-level window fills the desktop's client area, a child its parent's. GetClientRect
      // starts at (0, 0), which is the origin a child's position is measured from.
      RECT area = topLevel ? Find(Desktop())->client : RECT{};
      if (!topLevel) GetClientRect(w->parent, &area);
      SetWindowPos(hwnd, 0, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // The bits are cleared before the move so that SetWindowPos records the resulting
        // rectangle in normalRect again, including a change made by the window's handler.
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        RECT n = w->normalRect;
        SetWindowPos(hwnd, 0, n.left, n.top, n.right - n.left, n.bottom - n.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      }
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      activate = false;
      break;
    default:
      break;
  }
  if (!(w = Find(hwnd))) return wasVisible;
  if (!wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Also reached when the window was visible already, so SW_SHOW can activate it. The handle is
  // checked again because the messages above may have destroyed the window.
  if (activate && IsWindow(hwnd)) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) { return IsWindow(hwnd) && EffectivelyVisible(hwnd) ? TRUE : FALSE; }

BOOL IsIconic(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing changes, so no WM_ENABLE is sent: enabling a window that is not disabled returns FALSE
  // here.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window takes no input: it gives up the capture and the focus.
    auto inside = [hwnd](HWND x) { return x && (x == hwnd || IsChild(hwnd, x)); };
    if (inside(GetCapture())) ReleaseCapture();
    if (inside(GetFocus())) SetFocus(0);
  }
  // Sent after the style bit, capture and focus are settled, so the handler sees the finished
  // state.
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Looks at the window's own bit only; a child of a disabled parent still counts as enabled.
BOOL IsWindowEnabled(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND windowsys::WindowFromPointIn(HWND topLevel, POINT screenPoint) {
  WindowObject* t = Find(topLevel);
  if (!t || !IsDesktop(t->parent) || !(t->style & WS_VISIBLE)) return 0;
  return DeepestAt(topLevel, screenPoint);
}

HWND WindowFromPoint(POINT screenPoint) {
  WindowObject* d = Find(Desktop());
  // Topmost window first, over a copy of the list. A window whose rectangle holds the point but
  // whose shape does not yields 0, and the search goes on to the one below.
  std::vector<HWND> tops = d->children;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    WindowObject* t = Find(*it);
    if (!t || !(t->style & WS_VISIBLE)) continue;
    if (HWND hit = DeepestAt(*it, screenPoint)) return hit;
  }
  return 0;
}

// Goes one level down only and compares rectangles, not shapes. Hidden, disabled and transparent
// children count unless flags excludes them.
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags) {
  WindowObject* p = Find(parent);
  if (!p) return 0;
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!Contains(client, clientPoint)) return 0;
  for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
    WindowObject* c = Find(*it);
    if (!c) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (Contains(c->rect, clientPoint)) return *it;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
  return ChildWindowFromPointEx(parent, clientPoint, CWP_ALL);
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return 0;
  if (region && GetObjectType(region) != OBJ_REGION) return 0;
  // The previous shape belongs to the window and is deleted here, except when the same handle is
  // set again. When the function returns 0, the region has not been taken over and stays with the
  // caller.
  if (w->region && w->region != region) DeleteObject(w->region);
  w->region = region;
  if (redraw && EffectivelyVisible(hwnd)) {
    // The parent repaints the whole rectangle because parts cut off by the new shape now show what
    // lies beneath.
    if (!IsDesktop(w->parent)) InvalidateWindow(w->parent, &w->rect, true, ChildPaint::Unclipped);
    InvalidateWindow(hwnd, nullptr, true, ChildPaint::Unclipped);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  WindowObject* w = Find(hwnd);
  if (!w || !w->region || !region) return ERROR;
  // The caller gets a copy in its own existing region; the window's handle is not given out, as
  // the window will delete it.
  return CombineRgn(region, w->region, 0, RGN_COPY);
}
