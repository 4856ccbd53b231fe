/*
 * Fills, inverts and frames rectangles and regions directly in the pixels of a DC's surface. The
 * public functions resolve their handles, shift logical coordinates to surface pixels and set up a
 * Painter. Most then pass rectangles to FillDeviceRect or InvertDeviceRect, which write only the
 * parts that ForEachVisible hands them. DrawFocusRect instead tests and flips single pixels, and
 * DrawEdge builds its borders from thin solid fills in system colours.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/win32/Drawing.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Raster.h"
#include "platform/win32/SysColors.h"

namespace {

// The result points into the brush object itself, so it must not be kept beyond the life of the
// brush. Null means the handle is not a brush.
const LOGBRUSH* BrushLog(HBRUSH brush) {
  auto* found = GdiHandleTable::Instance().FindAs<GdiBrush>(brush, OBJ_BRUSH);
  return found ? &found->log : nullptr;
}

// With window origin 4, viewport origin 20 and device origin 100, a logical left of 10 becomes 10
// - 4 + 20 + 100 = 126.
RECT DeviceRect(const DeviceContext& d, const RECT& r) {
  return NormalRect(d.DX(r.left), d.DY(r.top), d.DX(r.right), d.DY(r.bottom));
}

// The brush pattern straight onto the pixels (PATCOPY): no ROP2.
void FillDeviceRect(Painter& p, const RECT& r, const LOGBRUSH& brush) {
  p.ForEachVisible(r, [&](const RECT& part) {
    Surface* s = p.Target();
    // A solid colour is converted once and written in runs; other styles have to be worked out
    // pixel by pixel.
    if (brush.lbStyle == BS_SOLID) {
      uint32_t pixel = ColorToPixel(brush.lbColor);
      for (int y = part.top; y < part.bottom; ++y) FillPixels(s->Row(y) + part.left, part.right - part.left, pixel);
      return;
    }
    COLORREF color;
    for (int y = part.top; y < part.bottom; ++y) {
      uint32_t* row = s->Row(y);
      // Where BrushColorAt returns false the pixel keeps its old value, which leaves the gaps of a
      // pattern open.
      for (int x = part.left; x < part.right; ++x)
        if (BrushColorAt(brush, p.DC(), x, y, &color)) row[x] = ColorToPixel(color);
    }
  });
}

void InvertDeviceRect(Painter& p, const RECT& r) {
  p.ForEachVisible(r, [&](const RECT& part) {
    Surface* s = p.Target();
    for (int y = part.top; y < part.bottom; ++y) {
      uint32_t* row = s->Row(y);
      // Flips the three colour bytes and keeps the top one: 0x00112233 becomes 0x00EEDDCC, and a
      // second pass brings it back.
      for (int x = part.left; x < part.right; ++x) row[x] ^= 0x00FFFFFFu;
    }
  });
}

// The region moved from logical to surface pixels.
Region DeviceRegion(const DeviceContext& d, const Region& r) {
  Region out = r;
  // The mapping is a pure shift, so the image of (0,0) is the offset for the whole region. Offset
  // works in place, hence the copy.
  out.Offset(d.DX(0), d.DY(0));
  return out;
}

// x1 and y1 are exclusive, so a one-pixel line needs x1 = x0 + 1 or y1 = y0 + 1.
void Line(Painter& p, int x0, int y0, int x1, int y1, COLORREF color) {
  if (x1 <= x0 || y1 <= y0) return;
  LOGBRUSH solid{BS_SOLID, color, 0};
  FillDeviceRect(p, RECT{x0, y0, x1, y1}, solid);
}

}  // namespace

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  // Logged before the handles are checked, so calls that fail are passed to the log too.
  if (r) GdiLogCall("FillRect", {dc, r->left, r->top, r->right, r->bottom, brush});
  DeviceContext* d = DCFromHandle(dc);
  const LOGBRUSH* log = BrushLog(brush);
  if (!d || !r || !log) return 0;
  Painter p(*d);
  FillDeviceRect(p, DeviceRect(*d, *r), *log);
  return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  DeviceContext* d = DCFromHandle(dc);
  const LOGBRUSH* log = BrushLog(brush);
  if (!d || !r || !log) return 0;
  RECT b = DeviceRect(*d, *r);
  if (b.right <= b.left || b.bottom <= b.top) return 1;
  Painter p(*d);
  // The rows take the corners and the columns fit between them: for 0,0,10,5 these are rows 0 and
  // 4, then columns 0 and 9 over rows 1 to 3.
  FillDeviceRect(p, RECT{b.left, b.top, b.right, b.top + 1}, *log);
  if (b.bottom - b.top > 1) FillDeviceRect(p, RECT{b.left, b.bottom - 1, b.right, b.bottom}, *log);
  FillDeviceRect(p, RECT{b.left, b.top + 1, b.left + 1, b.bottom - 1}, *log);
  if (b.right - b.left > 1) FillDeviceRect(p, RECT{b.right - 1, b.top + 1, b.right, b.bottom - 1}, *log);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  if (r) GdiLogCall("InvertRect", {dc, r->left, r->top, r->right, r->bottom});
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !r) return FALSE;
  Painter p(*d);
  InvertDeviceRect(p, DeviceRect(*d, *r));
  return TRUE;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  DeviceContext* d = DCFromHandle(dc);
  const Region* region = RegionFromHandle(rgn);
  const LOGBRUSH* log = BrushLog(brush);
  if (!d || !region || !log) return FALSE;
  Painter p(*d);
  Region device = DeviceRegion(*d, *region);
  for (const RECT& r : device.Rects()) FillDeviceRect(p, r, *log);
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  return FillRgn(dc, rgn, d->state.brush);
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
  DeviceContext* d = DCFromHandle(dc);
  const Region* region = RegionFromHandle(rgn);
  if (!d || !region) return FALSE;
  Painter p(*d);
  Region device = DeviceRegion(*d, *region);
  // This relies on the rectangles not overlapping, since a pixel covered twice would be flipped
  // back.
  for (const RECT& r : device.Rects()) InvertDeviceRect(p, r);
  return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height) {
  DeviceContext* d = DCFromHandle(dc);
  const Region* region = RegionFromHandle(rgn);
  const LOGBRUSH* log = BrushLog(brush);
  if (!d || !region || !log || width < 1 || height < 1) return FALSE;
  // The frame is the region minus the region shrunk by width and height:
  // what remains of it after moving it by up to that much in each direction.
  Region device = DeviceRegion(*d, *region);
  // For a 10 by 10 square at 0 with width 2 and height 1, the moved copies leave x 2 to 8 and y 1
  // to 9 as the inside. A part too narrow to survive the moves becomes all frame.
  Region inner = device;
  for (auto [dx, dy] : {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height}, std::pair{0, -height}}) {
    Region moved = device;
    moved.Offset(dx, dy);
    inner = Region::Combine(inner, moved, RGN_AND);
  }
  Painter p(*d);
  Region frame = Region::Combine(device, inner, RGN_DIFF);
  for (const RECT& r : frame.Rects()) FillDeviceRect(p, r, *log);
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* r) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !r) return FALSE;
  RECT b = DeviceRect(*d, *r);
  if (b.right <= b.left || b.bottom <= b.top) return TRUE;
  Painter p(*d);
  // dot uses the target without a check of its own, so this test has to come first.
  if (!p.Valid()) return TRUE;
  // Every other pixel of the one-pixel frame is inverted, each exactly once,
  // so a second call restores the picture.
  auto dot = [&](int x, int y) {
    // The parity comes from surface coordinates, not from the frame's corner, so the dots of
    // neighbouring frames fall on one common grid.
    if (((x + y) & 1) == 0 && p.Visible(x, y)) p.Target()->Row(y)[x] ^= 0x00FFFFFFu;
  };
  for (int x = b.left; x < b.right; ++x) {
    dot(x, b.top);
    // In a frame one row high, top and bottom are the same row; a second flip would wipe out the
    // dots.
    if (b.bottom - 1 > b.top) dot(x, b.bottom - 1);
  }
  for (int y = b.top + 1; y < b.bottom - 1; ++y) {
    dot(b.left, y);
    if (b.right - 1 > b.left) dot(b.right - 1, y);
  }
  return TRUE;
}

BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !r) return FALSE;
  Painter p(*d);
  RECT b = DeviceRect(*d, *r);
  auto sys = [](int index) { return COLORREF(GetSysColor(index)); };

  struct Pair {
    COLORREF topLeft, bottomRight;
  };
  // Gives the colours of one ring, or none if edge has no bit for it. BF_MONO wins over BF_FLAT,
  // and both override the raised and sunken colours.
  auto pairFor = [&](bool outer) -> std::optional<Pair> {
    UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    if (!(edge & (raised | sunken))) return std::nullopt;
    if (flags & BF_MONO) return Pair{sys(outer ? COLOR_WINDOWFRAME : COLOR_WINDOW), sys(outer ? COLOR_WINDOWFRAME : COLOR_WINDOW)};
    if (flags & BF_FLAT) return Pair{sys(outer ? COLOR_3DSHADOW : COLOR_3DFACE), sys(outer ? COLOR_3DSHADOW : COLOR_3DFACE)};
    if (edge & raised)
      return outer ? Pair{sys(COLOR_3DLIGHT), sys(COLOR_3DDKSHADOW)} : Pair{sys(COLOR_3DHILIGHT), sys(COLOR_3DSHADOW)};
    return outer ? Pair{sys(COLOR_3DSHADOW), sys(COLOR_3DHILIGHT)} : Pair{sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT)};
  };

  // The outer ring must come first because b shrinks after each one: with all sides, 0,0,20,10
  // becomes 1,1,19,9 and then 2,2,18,8.
  for (bool outer : {true, false}) {
    std::optional<Pair> pair = pairFor(outer);
    if (!pair) continue;
    // The outer ring may have used up a small rectangle, as with 2 by 2 pixels, leaving no room
    // for the inner one.
    if (b.right <= b.left || b.bottom <= b.top) break;
    // The bottom-right lines own the corners they share with the top-left ones.
    if (flags & BF_TOP) Line(p, b.left, b.top, b.right, b.top + 1, pair->topLeft);
    if (flags & BF_LEFT) Line(p, b.left, b.top, b.left + 1, b.bottom, pair->topLeft);
    if (flags & BF_BOTTOM) Line(p, b.left, b.bottom - 1, b.right, b.bottom, pair->bottomRight);
    if (flags & BF_RIGHT) Line(p, b.right - 1, b.top, b.right, b.bottom, pair->bottomRight);
    // Only the sides drawn move inwards, so on an open side the inner lines and the middle still
    // reach the edge.
    if (flags & BF_TOP) ++b.top;
    if (flags & BF_LEFT) ++b.left;
    if (flags & BF_BOTTOM) --b.bottom;
    if (flags & BF_RIGHT) --b.right;
  }
  if (flags & BF_MIDDLE) Line(p, b.left, b.top, b.right, b.bottom, sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
  if (flags & BF_ADJUST) {
    // Undoes the shift to surface pixels: if DX(0) is 116, a device left of 126 goes back to the
    // logical 10.
    int dx = d->DX(0), dy = d->DY(0);
    *r = RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
  }
  return TRUE;
}
