/*
 * Paints the part of a window outside its client area, from back to front: a ring in the face
 * colour, the border, the caption, the scroll bars and last the sunken client edge. PaintFrame
 * works in window coordinates, with the window's outer corner at 0,0. The border step narrows the
 * inner rectangle, and the caption is then placed inside what is left. When the desktop draws the
 * frame, border and caption are skipped but the other steps still run.
 */
#include "platform/win32/FramePainter.h"

#include <algorithm>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Input.h"
#include "platform/win32/Paint.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/TextDraw.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

void Fill(HDC dc, RECT r, int colorIndex) {
  // A side without a frame gives an empty strip, which is skipped before a brush is made.
  if (EmptyRect(r)) return;
  HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A push button face with a small arrow pointing to one side (0 up, 1 down, 2 left, 3 right).
void ArrowButton(HDC dc, RECT r, int direction, bool enabled) {
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  POINT p[3];
  switch (direction) {
    case 0:
      // In a 16 by 16 button at 0,0 the centre is 8,8, so the base runs from 5,9 to 11,9 and the
      // tip is at 8,6.
      p[0] = {cx - 3, cy + 1}, p[1] = {cx + 3, cy + 1}, p[2] = {cx, cy - 2};
      break;
    case 1:
      p[0] = {cx - 3, cy - 1}, p[1] = {cx + 3, cy - 1}, p[2] = {cx, cy + 2};
      break;
    case 2:
      p[0] = {cx + 1, cy - 3}, p[1] = {cx + 1, cy + 3}, p[2] = {cx - 2, cy};
      break;
    default:
      p[0] = {cx - 1, cy - 3}, p[1] = {cx - 1, cy + 3}, p[2] = {cx + 2, cy};
      break;
  }
  COLORREF color = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HBRUSH brush = CreateSolidBrush(color);
  // The pen has the brush's colour, so the outline merges with the filled triangle.
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, p, 3);
  // The old objects go back first, so that the brush and pen are no longer selected when they are
  // deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// One scroll bar: arrows, track and thumb.
void ScrollBar(HDC dc, const ScrollBarLayout& l, bool disabled) {
  Fill(dc, l.track, COLOR_SCROLLBAR);
  ArrowButton(dc, l.first, l.vertical ? 0 : 2, !disabled);
  ArrowButton(dc, l.second, l.vertical ? 1 : 3, !disabled);
  // An empty thumb rectangle leaves only the track and arrows.
  if (!EmptyRect(l.thumb)) {
    RECT knob = l.thumb;
    DrawEdge(dc, &knob, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

}  // namespace

void PaintFrame(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return;
  // All that is needed from w is read before the first drawing call; nothing after that touches
  // the window record.
  const DWORD style = w->style, ex = w->exStyle;
  const RECT outer{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  // A client left edge at 104 in a window whose left edge is 100 becomes 4.
  const RECT client = Offset(w->client, -w->rect.left, -w->rect.top);
  // A client area that fills the window leaves no frame to paint, so no context is fetched.
  if (client.left == 0 && client.top == 0 && client.right == outer.right && client.bottom == outer.bottom) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  const bool active = GetActiveWindow() == hwnd;
  const std::string title = w->text;
  ScrollBarLayout vertical{}, horizontal{};
  // Index 1 is the vertical bar and 0 the horizontal one, here and in w->scroll.
  const bool hasV = LayoutScrollBar(*w, 1, &vertical), hasH = LayoutScrollBar(*w, 0, &horizontal);
  const bool disabledV = w->scroll[1].disabled, disabledH = w->scroll[0].disabled;

  // The frame ring in the face colour first, then its edges.
  Fill(dc, {0, 0, outer.right, client.top}, COLOR_3DFACE);
  // Top and bottom strips span the full width and the side strips only the client's height, so the
  // ring has no overlaps and the client area is not painted over.
  Fill(dc, {0, client.bottom, outer.right, outer.bottom}, COLOR_3DFACE);
  Fill(dc, {0, client.top, client.left, client.bottom}, COLOR_3DFACE);
  Fill(dc, {client.right, client.top, outer.right, client.bottom}, COLOR_3DFACE);
  RECT inner = outer;
  // The desktop draws the border and caption itself.
  const bool desktopFrame = DesktopDrawsFrame(style);
  if (!desktopFrame && ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME))) {
    DrawEdge(dc, &inner, EDGE_RAISED, BF_RECT | BF_ADJUST);
    int frame = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
    // Measured from the outer size, this replaces the rectangle that BF_ADJUST shrank, so the
    // caption starts a full frame width in.
    inner = {frame, frame, outer.right - frame, outer.bottom - frame};
  } else if (!desktopFrame && (style & WS_BORDER)) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &inner, brush);
    DeleteObject(brush);
    inner = {1, 1, outer.right - 1, outer.bottom - 1};
  }
  // WS_CAPTION combines the bits of WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // plain border would pass a simple bit test.
  if ((style & WS_CAPTION) == WS_CAPTION && !desktopFrame) {
    const int height = (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // The caption's last pixel row is a separating line in the face colour.
    RECT bar{inner.left, inner.top, inner.right, inner.top + height - 1};
    Fill(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    if (!title.empty()) {
      HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT text{bar.left + 4, bar.top, bar.right - 2, bar.bottom};
      DrawTextA(dc, title.c_str(), int(title.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
      SelectObject(dc, oldFont);
    }
  }
  // Scroll bars lie between the client edge and the client area.
  RECT vbar = hasV ? vertical.bar : RECT{}, hbar = hasH ? horizontal.bar : RECT{};
  if (hasV) ScrollBar(dc, vertical, disabledV);
  if (hasH) ScrollBar(dc, horizontal, disabledH);
  // The corner where the bars meet belongs to neither: it takes its width from the vertical bar
  // and its height from the horizontal one.
  if (hasV && hasH) Fill(dc, {vbar.left, hbar.top, vbar.right, hbar.bottom}, COLOR_3DFACE);
  if (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    const int edge = (ex & WS_EX_CLIENTEDGE) ? 2 : 1;
    // The edge encloses the scroll bars too. A missing bar has right and bottom 0, which selects
    // the client's side instead: with the client ending at 200, a bar at 216 and an edge of 2, the
    // right side is 218, or 202 without the bar.
    RECT around{client.left - edge, client.top - edge, (vbar.right ? vbar.right : client.right) + edge,
                (hbar.bottom ? hbar.bottom : client.bottom) + edge};
    DrawEdge(dc, &around, (ex & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  ReleaseDC(hwnd, dc);
}
