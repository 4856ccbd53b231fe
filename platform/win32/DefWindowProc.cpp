// What a window does with a message its own procedure passes on.
#include <algorithm>
#include <cstring>

#include "platform/win32/Cursor.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/Paint.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowSurface.h"
#include "platform/win32/WindowTable.h"
#include "platform/win32/FramePainter.h"

using namespace windowsys;

namespace {

// Fills the client area with the class brush; false when there is none to use.
bool EraseWithClassBrush(HWND hwnd, HDC dc) {
  WindowObject* w = Find(hwnd);
  const auto& hooks = GetWindowSurfaceHooks();
  if (!w || !dc || !hooks.FillRect || !w->cls->background) return false;
  // Only the size of the client rectangle is used; the fill starts at 0, 0.
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  HBRUSH brush = w->cls->background;
  // Small values name a system colour (index + 1), as in Win32 class records.
  if (brush <= 31) {
    // A class brush of 6 means system colour 5. The brush made here serves this one fill, so it is
    // deleted whether or not the fill worked.
    HBRUSH made = CreateSolidBrush(GetSysColor(int(brush) - 1));
    bool ok = made && hooks.FillRect(dc, &client, made);
    DeleteObject(made);
    return ok;
  }
  return hooks.FillRect(dc, &client, brush) != 0;
}

}  // namespace

// Send runs window procedures that may destroy this window, so a case that needs w after a Send
// must look it up again. Unknown windows and messages give 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // A name that is really a resource number is no text pointer and must not be copied. TRUE
      // lets the creation go on, as in Win32.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // Shrinks the proposed window rectangle in place to the client area. The far edges are
      // clamped to the near ones: a width of 5 with insets of 4 on both sides gives left 4 and
      // right 4, an empty area rather than a negative one.
      RECT in = FrameInsetsFor(w->style, w->exStyle);
      r->left += in.left;
      r->top += in.top;
      r->right = std::max(r->left, r->right - in.right);
      r->bottom = std::max(r->top, r->bottom - in.bottom);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair is still needed: in Win32 it validates the update region,
      // without which WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return EraseWithClassBrush(hwnd, HDC(wParam)) ? 1 : 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      // Only a top-level window has a title on the desktop, so a child's text stays within the
      // program.
      if (IsDesktop(w->parent)) GetWindowDriver().WindowTitleChanged(hwnd, w->text);
      // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be set; a plain border
      // has no title to repaint.
      if ((w->style & WS_CAPTION) == WS_CAPTION) MarkFrameDirty(hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam counts the terminating zero: a buffer of 5 for "Sheet1" gets "Shee" and the zero,
      // and 4 is returned. The test above keeps wParam - 1 from wrapping at 0.
      size_t n = std::min<size_t>(wParam - 1, w->text.size());
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // Copied before WM_MOVE is sent, so WM_SIZE reports the size this message was about even if
      // the move handler changes the window. That handler may also destroy it, hence the new Find
      // below.
      RECT c = w->client;
      if (!(wp->flags & SWP_NOMOVE)) Send(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
      if (!(wp->flags & SWP_NOSIZE) && (w = Find(hwnd))) {
        WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                                                           : SIZE_RESTORED;
        Send(hwnd, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      }
      return 0;
    }
    case WM_SETCURSOR: {
      // The parent has the first say, as in Win32.
      if (!IsDesktop(w->parent) && (w->style & WS_CHILD) && Send(w->parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
      // The parent's handler may have destroyed this window.
      if (!(w = Find(hwnd))) return FALSE;
      if (SHORT(LOWORD(uintptr_t(lParam))) == HTCLIENT) {
        // A class without a cursor leaves the shape alone, which may be the one the parent has
        // just set.
        if (w->cls->cursor) SetCursor(w->cls->cursor);
      } else {
        SetCursor(LoadCursorA(0, IDC_ARROW));
      }
      // FALSE lets a child that asked this window first go on to set its own shape.
      return FALSE;
    }
    case WM_MOUSEWHEEL:
      // The wheel climbs from child to parent until a procedure keeps it or a window that is no
      // child is reached; the answer comes back down the same way.
      if (!IsDesktop(w->parent) && (w->style & WS_CHILD)) return Send(w->parent, message, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && ActivationSetsFocus()) {
        HWND focus = GetFocus();
        // Focus already on the window or inside it stays there, so a control focused earlier is
        // not robbed of it.
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_RBUTTONUP: {
      // The context menu request follows the release, at the pointer's screen position.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The button message carries client coordinates, while WM_CONTEXTMENU takes screen ones.
      ClientToScreen(hwnd, &pt);
      Send(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (!IsDesktop(w->parent) && (w->style & WS_CHILD)) return Send(w->parent, message, wParam, lParam);
      return 0;
    case WM_KEYUP:
      // The menu key asks for the context menu at the keyboard's place (-1, -1).
      if (wParam == VK_APPS) Send(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), -1);
      return 0;
    case WM_SYSKEYDOWN:
      // The key state is negative while Shift is down. Shift+F10 acts as the menu key, F10 alone
      // goes to the root window's menu, and Alt+F4 closes the root window; bit 29 of lParam is set
      // while Alt is held.
      if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        Send(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), -1);
      } else if (wParam == VK_F10) {
        if (HWND root = GetAncestor(hwnd, GA_ROOT)) Send(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
      } else if (wParam == VK_F4 && (uint32_t(lParam) & (1u << 29))) {
        if (HWND root = GetAncestor(hwnd, GA_ROOT)) Send(root, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and released with nothing else: the window's menu bar.
      if (wParam == VK_MENU && (uint32_t(lParam) & kKeyMenuTapped))
        if (HWND root = GetAncestor(hwnd, GA_ROOT)) Send(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt and a letter: the menu of that letter.
      if (HWND root = GetAncestor(hwnd, GA_ROOT)) Send(root, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_SYSCOMMAND:
      // Win32 keeps the low four bits of the command for itself, so 0xF063 must still count as
      // SC_CLOSE, 0xF060. SC_KEYMENU has no case here and does nothing at this point.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          Send(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == WPARAM(HTVSCROLL) || wParam == WPARAM(HTHSCROLL))
        TrackScrollBar(hwnd, wParam == WPARAM(HTVSCROLL) ? 1 : 0, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CANCELMODE:
      // Capture held by another window is left to it.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // The right and bottom edges lie outside the window, so neighbouring windows do not both
      // claim a pixel.
      if (pt.x < wr.left || pt.y < wr.top || pt.x >= wr.right || pt.y >= wr.bottom) return HTNOWHERE;
      ScreenToClient(hwnd, &pt);
      RECT cr;
      GetClientRect(hwnd, &cr);
      // The client rectangle starts at 0, 0, so its right and bottom are its size. A point within
      // the window but off the client area is reported as HTBORDER.
      return pt.x >= 0 && pt.y >= 0 && pt.x < cr.right && pt.y < cr.bottom ? HTCLIENT : HTBORDER;
    }
    default:
      return 0;
  }
}
