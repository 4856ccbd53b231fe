/*
 * Draws lines and single pixels through a Painter. The line calls put their points through DX and
 * DY and pass each segment to StrokeLine, which chooses between a straight run, a Bresenham walk
 * and a stamped mask. MoveToEx, LineTo and PolylineTo share state.position, while Polyline leaves
 * it alone.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/win32/Drawing.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Raster.h"

namespace {

// Run lengths in pixels: even indexes draw, odd ones are gaps, and period is their sum. A solid
// line has count 0 and period 0, so callers must test count before DashOn divides by period.
struct Dashes {
  const int* lengths;
  int count;
  int period;
};

Dashes DashesOf(UINT style) {
  static constexpr int kDash[] = {18, 6};
  static constexpr int kDot[] = {3, 3};
  static constexpr int kDashDot[] = {9, 6, 3, 6};
  static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  static constexpr int kAlternate[] = {1, 1};
  switch (style) {
    case PS_DASH: return {kDash, 2, 24};
    case PS_DOT: return {kDot, 2, 6};
    case PS_DASHDOT: return {kDashDot, 4, 24};
    case PS_DASHDOTDOT: return {kDashDotDot, 6, 24};
    case PS_ALTERNATE: return {kAlternate, 2, 2};
    default: return {nullptr, 0, 0};
  }
}

// Whether step `phase` of a dash pattern draws (true) or is a gap.
bool DashOn(const Dashes& d, int phase) {
  // For PS_DASH, phase 44 becomes 20; past the 18 drawn pixels that leaves 2, inside the 6 of the
  // gap, so the result is false.
  int at = phase % d.period;
  for (int i = 0; i < d.count; ++i) {
    if (at < d.lengths[i]) return i % 2 == 0;
    at -= d.lengths[i];
  }
  return true;
}

// Cuts a very long line down to the part near the surface, so a wild
// coordinate costs no more than the pixels it can touch.
bool ClipLong(POINT& a, POINT& b, const RECT& area) {
  // Points are a + t * (b - a), with t from 0 to 1. Doubles hold differences that could overflow a
  // 32-bit int.
  double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double t0 = 0, t1 = 1;
  auto edge = [&](double p, double q) {
    // The line runs parallel to this edge: it is inside it for its whole length or not at all.
    if (p == 0) return q >= 0;
    double t = q / p;
    // A negative p means the line comes in across this edge, which can only raise t0; a positive
    // one means it goes out, which can only lower t1. Once they would cross, nothing is inside.
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!edge(-dx, x0 - area.left) || !edge(dx, area.right - x0) || !edge(-dy, y0 - area.top) ||
      !edge(dy, area.bottom - y0))
    return false;
  // With area.right at 103, a line from (0,5) to (100000,5) gets t1 = 0.00103 and now ends at
  // (103,5).
  a = POINT{LONG(std::lround(x0 + t0 * dx)), LONG(std::lround(y0 + t0 * dy))};
  b = POINT{LONG(std::lround(x0 + t1 * dx)), LONG(std::lround(y0 + t1 * dy))};
  return true;
}

template <class F>
void Bresenham(POINT a, POINT b, bool includeLast, F plot) {
  long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
  long long dy = -std::llabs(static_cast<long long>(b.y) - a.y);
  int sx = a.x < b.x ? 1 : -1;
  int sy = a.y < b.y ? 1 : -1;
  // dy is kept negative, so err balances both axes. From (0,0) to (3,1) the walk plots (0,0),
  // (1,0), (2,1), and (3,1) only with includeLast.
  long long err = dx + dy;
  int x = a.x, y = a.y;
  for (;;) {
    bool last = x == b.x && y == b.y;
    if (last && !includeLast) return;
    plot(x, y);
    if (last) return;
    // Taken once for both tests, so that a diagonal step is decided on the error before x moved.
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace

// Takes device pixels. phase counts dash steps and belongs to the caller, who passes the same one
// on to carry the pattern over a joint.
void StrokeLine(Painter& p, POINT a, POINT b, int* phase) {
  if (!p.Valid()) return;
  const LOGPEN pen = p.DC().Pen();
  UINT style = pen.lopnStyle & PS_STYLE_MASK;
  if (style == PS_NULL) return;
  int width = std::max<int>(pen.lopnWidth.x, 1);
  const Surface* s = p.Target();
  // The margin is wider than half the pen, so the ends ClipLong cuts, with their caps or undrawn
  // last pixel, fall off the surface.
  RECT area{-width - 2, -width - 2, s->Width() + width + 2, s->Height() + width + 2};
  long long span = std::max(std::llabs(static_cast<long long>(b.x) - a.x), std::llabs(static_cast<long long>(b.y) - a.y));
  if (span > (1 << 16) && !ClipLong(a, b, area)) return;

  if (width == 1) {
    Dashes dashes = DashesOf(style);
    // A solid level or upright line (grid lines, frames, fills made of
    // lines): its visible stretches at once. The last point is not drawn.
    if (dashes.count == 0 && (a.y == b.y) != (a.x == b.x)) {
      const bool level = a.y == b.y;
      const long long from = level ? a.x : a.y, to = level ? b.x : b.y;
      // Half-open, in int range: a pixel at the very end of it is never visible.
      const auto edge = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
      // The start is drawn and the end is not, in either direction: 4 to 10 gives [4, 10), 10 to 4
      // gives [5, 11).
      const int lo = edge(from < to ? from : to + 1), hi = edge(from < to ? to : from + 1);
      if (level)
        p.Rop2Row(a.y, lo, hi, pen.lopnColor);
      else
        p.Rop2Column(a.x, lo, hi, pen.lopnColor);
      return;
    }
    COLORREF bk = p.DC().state.bkColor;
    bool opaque = p.DC().state.bkMode == OPAQUE;
    Bresenham(a, b, false, [&](int x, int y) {
      // Solid lines leave phase untouched. A gap pixel still counts as a step, and is painted in
      // the background colour when the mode is OPAQUE.
      bool on = dashes.count == 0 || DashOn(dashes, (*phase)++);
      if (on)
        p.PutRop2(x, y, pen.lopnColor);
      else if (opaque)
        p.PutRop2(x, y, bk);
    });
    return;
  }

  // A wide pen is a row of stamps, gathered in a mask first so that XOR
  // touches every pixel once: round dots, squares, or for flat ends strokes
  // across the line that stop short of the last point. Dash styles do not
  // apply to wide pens.
  int lo = -(width / 2), hi = width - width / 2 - 1;
  double r2 = (width / 2.0) * (width / 2.0);
  // An even width has no centre pixel: width 4 covers offsets -2 to 1, which the half shift turns
  // into -1.5 to 1.5, even on both sides.
  double shift = width % 2 ? 0.0 : 0.5;
  UINT cap = pen.lopnStyle & PS_ENDCAP_MASK;
  bool mostlyHorizontal = std::llabs(static_cast<long long>(b.x) - a.x) >= std::llabs(static_cast<long long>(b.y) - a.y);
  RECT box = NormalRect(a.x, a.y, b.x, b.y);
  // Widened by the stamp's reach; right and bottom are exclusive, hence the + 1.
  box = RECT{box.left + lo, box.top + lo, box.right + hi + 1, box.bottom + hi + 1};
  RECT extent;
  if (!IntersectRects(box, area, &extent)) return;
  ShapeMask mask = ShapeMask::Blank(extent);
  Bresenham(a, b, cap != PS_ENDCAP_FLAT, [&](int x, int y) {
    if (cap == PS_ENDCAP_FLAT) {
      // The stroke crosses the line's main direction: a column for a mostly level line, a row for
      // a mostly upright one.
      for (int o = lo; o <= hi; ++o) mask.Set(mostlyHorizontal ? x : x + o, mostlyHorizontal ? y + o : y, true);
      return;
    }
    for (int oy = lo; oy <= hi; ++oy)
      for (int ox = lo; ox <= hi; ++ox) {
        double fx = ox + shift, fy = oy + shift;
        // For width 4 the limit is 4.25, so the corners (4.5) drop out and their neighbours (2.5)
        // stay.
        if (cap == PS_ENDCAP_SQUARE || fx * fx + fy * fy <= r2 + 0.25) mask.Set(x + ox, y + oy, true);
      }
  });
  FillMaskWithColor(p, mask, pen.lopnColor);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return CLR_INVALID;
  Painter p(*d);
  int px = d->DX(x), py = d->DY(y);
  if (!p.Valid() || !p.Visible(px, py)) return CLR_INVALID;
  p.PutColor(px, py, color);
  // The mask keeps a successful result from ever equalling CLR_INVALID, which SetPixelV relies on.
  return color & 0xFFFFFFu;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID ? TRUE : FALSE; }

COLORREF GetPixel(HDC dc, int x, int y) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return CLR_INVALID;
  Painter p(*d);
  int px = d->DX(x), py = d->DY(y);
  if (!p.Valid() || !p.Visible(px, py)) return CLR_INVALID;
  return PixelToColor(p.Rgb(px, py));
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  GdiLogCall("MoveToEx", {dc, x, y});
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  if (old) *old = d->state.position;
  d->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  GdiLogCall("LineTo", {dc, x, y});
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  Painter p(*d);
  // Each call starts the dash pattern afresh.
  int phase = 0;
  POINT from = d->state.position;
  StrokeLine(p, POINT{d->DX(from.x), d->DY(from.y)}, POINT{d->DX(x), d->DY(y)}, &phase);
  d->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !points || count < 2) return FALSE;
  Painter p(*d);
  // One phase for all segments, so dashes run on round the corners.
  int phase = 0;
  for (int i = 0; i + 1 < count; ++i)
    StrokeLine(p, POINT{d->DX(points[i].x), d->DY(points[i].y)}, POINT{d->DX(points[i + 1].x), d->DY(points[i + 1].y)},
               &phase);
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !points) return FALSE;
  Painter p(*d);
  int phase = 0;
  for (DWORD i = 0; i < count; ++i) {
    // Each segment starts where the last one ended; a count of 0 draws nothing and still succeeds.
    POINT from = d->state.position;
    StrokeLine(p, POINT{d->DX(from.x), d->DY(from.y)}, POINT{d->DX(points[i].x), d->DY(points[i].y)}, &phase);
    d->state.position = points[i];
  }
  return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines) {
  if (!DCFromHandle(dc) || !points || !counts) return FALSE;
  // All counts are checked before the first line is drawn, so a short one leaves the surface
  // untouched.
  for (DWORD k = 0; k < polylines; ++k)
    if (counts[k] < 2) return FALSE;
  for (DWORD k = 0; k < polylines; ++k) {
    Polyline(dc, points, int(counts[k]));
    points += counts[k];
  }
  return TRUE;
}
