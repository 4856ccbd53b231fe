/*
 * Draws pixels into a device context's surface: it combines colours by raster operation, clips
 * them, and turns shapes into masks or spans. A Painter brackets the drawing, holding its own copy
 * of the clip while it lives. Shapes are judged at pixel centres, (x + 0.5, y + 0.5), and stored
 * in a ShapeMask with one byte, 0 or 1, per pixel; the FillMask functions then write the mask
 * through the Painter. Boxes and runs leave out their right and bottom ends. Raster operations
 * work on the low 24 bits, and each pixel written gets 0xFF in its top byte.
 */
#include "platform/win32/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr double kTwoPi = 6.283185307179586;

uint32_t RgbOf(COLORREF c) { return ColorToPixel(c) & 0xFFFFFFu; }

// One cell of an 8 by 8 tile; hx and hy must be 0 to 7. Straight lines sit on the last row or
// column, and (2,5) is on the '/' diagonal because 2 + 5 = 7.
bool HatchBit(ULONG_PTR hatch, int hx, int hy) {
  bool horizontal = hy == 7;
  bool vertical = hx == 7;
  bool forward = hx == hy;        // '\'
  bool backward = hx + hy == 7;   // '/'
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    case HS_DIAGCROSS: return forward || backward;
    default: return false;
  }
}

// The ellipse that fills a box. {0,0,10,6} has its centre at (5,3) and radii 5 and 3; pixel (0,2)
// is inside, as 0.81 + 0.03 is at most 1, and (0,0) is outside, as 0.81 + 0.69 is more.
struct Ellipse {
  double cx, cy, rx, ry;
  explicit Ellipse(const RECT& b)
      : cx((b.left + b.right) / 2.0), cy((b.top + b.bottom) / 2.0), rx((b.right - b.left) / 2.0),
        ry((b.bottom - b.top) / 2.0) {}
  bool Inside(int x, int y) const {
    if (rx <= 0 || ry <= 0) return false;
    double dx = (x + 0.5 - cx) / rx;
    double dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  }
  // Counter-clockwise angle (y up) of a point seen from the centre.
  double Angle(double px, double py) const {
    // atan2 answers from minus to plus half a turn; negative angles are lifted by a full turn, so
    // the result runs from 0 upwards.
    double a = std::atan2(cy - py, px - cx);
    return a < 0 ? a + kTwoPi : a;
  }
  // Where the radial at angle a meets the ellipse, in y-up coordinates around the centre.
  void OnEllipse(double a, double* ux, double* uy) const {
    double c = std::cos(a), s = std::sin(a);
    // Solves (t*c/rx)^2 + (t*s/ry)^2 = 1 for the distance t. With a zero radius denom is infinite
    // or not a number, and t ends as 0, the centre.
    double denom = std::sqrt((c * c) / (rx * rx) + (s * s) / (ry * ry));
    double t = denom > 0 ? 1.0 / denom : 0.0;
    *ux = t * c;
    *uy = t * s;
  }
};

// Whether a direction lies in the counter-clockwise sweep from the radial
// through start to the radial through end, both radials included. Directions
// are y-up vectors from the centre; the sides are told by cross products
// against the two edge vectors, which is exact for pixel centres and needs
// no trigonometry per pixel. A zero vector counts as pointing along +x.
class SweepTest {
public:
  SweepTest(const Ellipse& e, POINT start, POINT end) {
    Direction(start.x - e.cx, e.cy - start.y, &sx_, &sy_);
    Direction(end.x - e.cx, e.cy - end.y, &ex_, &ey_);
    // Positive when the end lies less than half a turn counter-clockwise from the start. From
    // (1,0) to (0,1) it is 1, a quarter sweep; with the two swapped it is -1, the other three
    // quarters. At 0 the radials share a line, and the dot product tells equal ones from opposite
    // ones.
    const double turn = Cross(sx_, sy_, ex_, ey_);
    if (turn > 0) kind_ = kUnderHalf;
    else if (turn < 0) kind_ = kOverHalf;
    else kind_ = sx_ * ex_ + sy_ * ey_ > 0 ? kWhole : kHalf;  // equal radials: the whole ellipse
  }
  bool Whole() const { return kind_ == kWhole; }
  // For a sweep of at most half a turn the inside of a row is one run; this
  // narrows the px (y-up, around the centre) that can hold it, a pixel wide
  // on both sides so rounding never cuts it. False for wider sweeps.
  bool RowRange(double py, double* lo, double* hi) const {
    // Each edge vector limits px on one side. For the sweep from (1,0) to (0,1), the row py = 2
    // gets lo = 0 from the end side and no upper limit; the row py = -2 lies wholly outside, and
    // lo becomes infinite.
    if (kind_ != kUnderHalf && kind_ != kHalf) return false;
    *lo = -HUGE_VAL;
    *hi = HUGE_VAL;
    // Start side: sy * px <= sx * py.
    if (sy_ > 0) *hi = std::min(*hi, sx_ * py / sy_);
    else if (sy_ < 0) *lo = std::max(*lo, sx_ * py / sy_);
    else if (sx_ * py < 0) *lo = HUGE_VAL;
    // End side: ey * px >= ex * py.
    if (kind_ == kUnderHalf) {
      if (ey_ > 0) *lo = std::max(*lo, ex_ * py / ey_);
      else if (ey_ < 0) *hi = std::min(*hi, ex_ * py / ey_);
      else if (ex_ * py > 0) *lo = HUGE_VAL;
    }
    *lo -= 1;
    *hi += 1;
    // Also true for a row the sweep misses; the caller's clamping then makes the run empty.
    return true;
  }
  bool Contains(double px, double py) const {
    if (px == 0 && py == 0) px = 1;
    switch (kind_) {
      case kWhole: return true;
      case kUnderHalf: return Cross(sx_, sy_, px, py) >= 0 && Cross(px, py, ex_, ey_) >= 0;
      case kHalf: return Cross(sx_, sy_, px, py) >= 0;
      // A sweep over half a turn is tested by its gap, the part from end round to start. The
      // comparisons are strict so that both radials still belong to the sweep.
      default: return !(Cross(ex_, ey_, px, py) > 0 && Cross(px, py, sx_, sy_) > 0);  // outside the gap
    }
  }

private:
  enum Kind { kWhole, kUnderHalf, kHalf, kOverHalf };
  // Positive when b lies counter-clockwise of a, with y up.
  static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
  static void Direction(double x, double y, double* dx, double* dy) {
    *dx = x == 0 && y == 0 ? 1 : x;
    *dy = y;
  }
  // Not normalised: only the signs of products and the ratios of components are used.
  double sx_ = 1, sy_ = 0, ex_ = 1, ey_ = 0;
  Kind kind_ = kWhole;
};

// The pixels that can hold the part of the ellipse swept from start to end
// (with the centre for a pie): the arc's ends, the axis ends it passes and
// one pixel more on every side for rounding.
RECT SweepBounds(const Ellipse& e, const SweepTest& sweep, POINT start, POINT end, bool withCentre) {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool any = false;
  auto take = [&](double x, double y) {
    // The first point sets the box instead of growing it from 0, since a chord's box need not
    // reach the centre.
    if (!any) {
      minX = maxX = x;
      minY = maxY = y;
      any = true;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  double ux, uy;
  e.OnEllipse(e.Angle(start.x, start.y), &ux, &uy);
  take(ux, uy);
  e.OnEllipse(e.Angle(end.x, end.y), &ux, &uy);
  take(ux, uy);
  // An arc is widest either at its ends or where it crosses an axis. For the quarter from +x to +y
  // with radii 5 and 3, the points are (5,0) and (0,3).
  if (sweep.Contains(1, 0)) take(e.rx, 0);
  if (sweep.Contains(0, 1)) take(0, e.ry);
  if (sweep.Contains(-1, 0)) take(-e.rx, 0);
  if (sweep.Contains(0, -1)) take(0, -e.ry);
  if (withCentre) take(0, 0);
  // Limited before the conversion, as a double outside the range of int has no defined result; the
  // limit also leaves room for the extra pixel.
  auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
  // The y-up extremes turn over here: maxY gives the top. With the centre at (5,3), the quarter
  // pie above gives {3,-2,12,5}.
  return RECT{clampInt(std::floor(e.cx + minX - 0.5)) - 1, clampInt(std::floor(e.cy - maxY - 0.5)) - 1,
              clampInt(std::ceil(e.cx + maxX + 0.5)) + 1, clampInt(std::ceil(e.cy - minY + 0.5)) + 1};
}

}  // namespace

RECT NormalRect(int left, int top, int right, int bottom) {
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

bool IntersectRects(const RECT& a, const RECT& b, RECT* out) {
  // Built in a local first, so out may be the same object as a or b. Rectangles that only touch do
  // not intersect, and out then keeps its old value, which Extent relies on.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return false;
  *out = r;
  return true;
}

// The code less one is a truth table: bits 0 to 3 stand for pen and destination being 00, 01, 10
// and 11. R2_XORPEN is 7, so t is 6 and the bits where exactly one of the two is set survive.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst) {
  unsigned t = unsigned(rop2 - 1) & 0xF;
  uint32_t out = 0;
  if (t & 1) out |= ~pen & ~dst;
  if (t & 2) out |= ~pen & dst;
  if (t & 4) out |= pen & ~dst;
  if (t & 8) out |= pen & dst;
  return out & 0xFFFFFFu;
}

// The third byte of the code is a truth table indexed by pattern * 4 + source * 2 + destination.
// SRCCOPY has 0xCC there, entries 2, 3, 6 and 7, which are the ones with the source bit set.
uint32_t ApplyRop3(DWORD rop, uint32_t pattern, uint32_t src, uint32_t dst) {
  unsigned t = (rop >> 16) & 0xFF;
  uint32_t out = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(t & (1u << i))) continue;
    uint32_t p = (i & 4) ? pattern : ~pattern;
    uint32_t s = (i & 2) ? src : ~src;
    uint32_t d = (i & 1) ? dst : ~dst;
    out |= p & s & d;
  }
  return out & 0xFFFFFFu;
}

bool RopUsesSource(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  // Compares the table entries that differ only in the source bit. For 0xCC this is 0x33 against
  // 0, so the source matters; for PATCOPY's 0xF0 it is 0x30 against 0x30, so it does not.
  return ((t >> 2) & 0x33) != (t & 0x33);
}

bool RopUsesPattern(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  // The upper four entries have the pattern bit set, the lower four do not; if both halves agree,
  // the pattern has no effect.
  return ((t >> 4) & 0xF) != (t & 0xF);
}

// PrepareDraw comes before the clip is read and is matched by FinishDraw in the destructor, with
// or without a surface. Without a surface the clip is left empty, so nothing is visible.
Painter::Painter(DeviceContext& dc) : dc_(dc), surface_(dc.Target()) {
  dc_.PrepareDraw();
  if (surface_) clip_ = dc.ClipRects();
}

Painter::~Painter() { dc_.FinishDraw(); }

bool Painter::Visible(int x, int y) const {
  for (const RECT& r : clip_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

void Painter::PutRgb(int x, int y, uint32_t rgb) {
  if (surface_ && Visible(x, y)) surface_->Row(y)[x] = 0xFF000000u | rgb;
}

void Painter::PutColor(int x, int y, COLORREF c) { PutRgb(x, y, RgbOf(c)); }

void Painter::PutRop2(int x, int y, COLORREF c) {
  if (!surface_ || !Visible(x, y)) return;
  uint32_t& px = surface_->Row(y)[x];
  px = 0xFF000000u | ApplyRop2(dc_.state.rop2, RgbOf(c), px & 0xFFFFFFu);
}

template <class F>
void Painter::ForEachVisibleStretch(bool column, int at, int lo, int hi, F fn) const {
  struct Stretch {
    int from, to;
  };
  Stretch found[8];
  std::vector<Stretch> more;
  size_t n = 0;
  // Collects where the row or column meets each clip rectangle, then joins what overlaps or
  // touches, so fn sees a pixel only once. An XOR applied twice would cancel itself. Runs 0..10,
  // 5..20 and 30..40 reach fn as 0..20 and 30..40.
  for (const RECT& r : clip_) {
    const int crossFrom = column ? r.left : r.top, crossTo = column ? r.right : r.bottom;
    if (at < crossFrom || at >= crossTo) continue;
    const int from = std::max<int>(lo, column ? r.top : r.left), to = std::min<int>(hi, column ? r.bottom : r.right);
    if (from >= to) continue;
    if (n < std::size(found)) found[n++] = Stretch{from, to};
    else more.push_back(Stretch{from, to});
  }
  if (n == 0) return;
  Stretch* first = found;
  Stretch* last = found + n;
  // More than eight runs overflowed into the vector; the first eight join them so that one array
  // can be sorted.
  if (!more.empty()) {
    more.insert(more.begin(), found, found + n);
    first = more.data();
    last = first + more.size();
  }
  std::sort(first, last, [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
  Stretch current = *first;
  for (const Stretch* s = first + 1; s != last; ++s) {
    if (s->from <= current.to) {
      current.to = std::max(current.to, s->to);
      continue;
    }
    fn(current.from, current.to);
    current = *s;
  }
  fn(current.from, current.to);
}

void Painter::Rop2Row(int y, int x0, int x1, COLORREF c) {
  if (!surface_ || x0 >= x1) return;
  const int rop = dc_.state.rop2;
  const uint32_t pen = RgbOf(c);
  ForEachVisibleStretch(false, y, x0, x1, [&](int from, int to) {
    uint32_t* row = surface_->Row(y);
    // A plain copy ignores the old pixel, so the run is filled without reading it.
    if (rop == R2_COPYPEN) {
      std::fill(row + from, row + to, 0xFF000000u | pen);
      return;
    }
    for (int x = from; x < to; ++x) row[x] = 0xFF000000u | ApplyRop2(rop, pen, row[x] & 0xFFFFFFu);
  });
}

void Painter::Rop2Column(int x, int y0, int y1, COLORREF c) {
  if (!surface_ || y0 >= y1) return;
  const int rop = dc_.state.rop2;
  const uint32_t pen = RgbOf(c);
  ForEachVisibleStretch(true, x, y0, y1, [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      uint32_t& px = surface_->Row(y)[x];
      px = 0xFF000000u | ApplyRop2(rop, pen, px & 0xFFFFFFu);
    }
  });
}

uint32_t Painter::Rgb(int x, int y) const { return surface_ ? surface_->Pixel(x, y) & 0xFFFFFFu : 0; }

// One call per clip rectangle that meets r. Unlike ForEachVisibleStretch it does not merge them,
// so a pixel lying in two clip rectangles is passed twice.
void Painter::ForEachVisible(const RECT& r, const std::function<void(const RECT&)>& fn) const {
  for (const RECT& c : clip_) {
    RECT part;
    if (IntersectRects(r, c, &part)) fn(part);
  }
}

// Narrows this Painter's copy only, leaving the device context's clip alone. Repeated calls
// intersect, and the area cannot be widened again.
void Painter::RestrictTo(const RECT& r) {
  std::vector<RECT> narrowed;
  for (const RECT& c : clip_) {
    RECT part;
    if (IntersectRects(r, c, &part)) narrowed.push_back(part);
  }
  clip_ = std::move(narrowed);
}

// False means the pixel is to be left as it is: the gaps of a hatch in transparent mode, or a
// style other than solid and hatched.
bool BrushColorAt(const LOGBRUSH& brush, const DeviceContext& dc, int x, int y, COLORREF* color) {
  switch (brush.lbStyle) {
    case BS_SOLID:
      *color = brush.lbColor;
      return true;
    case BS_HATCHED: {
      // Masking also wraps negative distances: x = 3 with the origin at 5 gives -2, which becomes
      // column 6 of the tile.
      int hx = (x - dc.state.brushOrg.x) & 7;
      int hy = (y - dc.state.brushOrg.y) & 7;
      if (HatchBit(brush.lbHatch, hx, hy)) {
        *color = brush.lbColor;
        return true;
      }
      if (dc.state.bkMode == OPAQUE) {
        *color = dc.state.bkColor;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

ShapeMask::ShapeMask(const RECT& extent, const std::function<bool(int, int)>& inside) : box_(extent) {
  if (box_.right <= box_.left || box_.bottom <= box_.top ||
      int64_t(box_.right - box_.left) * int64_t(box_.bottom - box_.top) > kMaxPixels) {
    // An empty or too large box becomes an empty one, so Get answers false everywhere and fills do
    // nothing. The area is multiplied in 64 bits because it can exceed an int.
    box_ = RECT{0, 0, 0, 0};
    return;
  }
  int w = box_.right - box_.left;
  bits_.assign(size_t(w) * size_t(box_.bottom - box_.top), 0);
  for (int y = box_.top; y < box_.bottom; ++y)
    for (int x = box_.left; x < box_.right; ++x)
      if (inside(x, y)) bits_[size_t(y - box_.top) * size_t(w) + size_t(x - box_.left)] = 1;
}

namespace {
RECT Extent(const RECT& box, const RECT* limit) {
  RECT out{0, 0, 0, 0};
  if (!limit) return box;
  IntersectRects(box, *limit, &out);
  return out;
}
}  // namespace

// An empty or too large extent yields a mask without bits, which callers recognise by
// bits_.empty().
ShapeMask ShapeMask::Blank(const RECT& extent) {
  ShapeMask mask;
  if (extent.right <= extent.left || extent.bottom <= extent.top ||
      int64_t(extent.right - extent.left) * int64_t(extent.bottom - extent.top) > kMaxPixels)
    return mask;
  mask.box_ = extent;
  mask.bits_.assign(size_t(extent.right - extent.left) * size_t(extent.bottom - extent.top), 0);
  return mask;
}

ShapeMask ShapeMask::Rect(const RECT& box, const RECT* limit) {
  ShapeMask mask = Blank(Extent(box, limit));
  std::fill(mask.bits_.begin(), mask.bits_.end(), uint8_t(1));
  return mask;
}

ShapeMask ShapeMask::Ellipse(const RECT& box, const RECT* limit) {
  ::Ellipse e(box);
  ShapeMask mask = Blank(Extent(box, limit));
  if (mask.bits_.empty() || e.rx <= 0 || e.ry <= 0) return mask;
  // Row by row: the pixels whose centres lie inside, found from the row's half width.
  int w = mask.box_.right - mask.box_.left;
  for (int y = mask.box_.top; y < mask.box_.bottom; ++y) {
    double dy = (y + 0.5 - e.cy) / e.ry;
    if (dy * dy > 1.0) continue;
    // Half the ellipse's width at this row's centre. For the box {0,0,10,6}, row 0 has dy = -0.83
    // and half = 2.76, so x0 is 2 and x1 is 8: pixels 2 to 7.
    double half = e.rx * std::sqrt(1.0 - dy * dy);
    int x0 = std::max<int>(int(std::ceil(e.cx - half - 0.5)), mask.box_.left);
    int x1 = std::min<int>(int(std::floor(e.cx + half - 0.5)) + 1, mask.box_.right);
    uint8_t* row = mask.bits_.data() + size_t(y - mask.box_.top) * size_t(w);
    for (int x = x0; x < x1; ++x)
      if (e.Inside(x, y)) row[x - mask.box_.left] = 1;
  }
  return mask;
}

ShapeMask ShapeMask::RoundRect(const RECT& box, int ellipseWidth, int ellipseHeight, const RECT* limit) {
  // Capped at the box's own size, so the corner centres cannot pass each other and the clamps
  // below keep their limits in order.
  double rx = std::min(std::abs(ellipseWidth), int(box.right - box.left)) / 2.0;
  double ry = std::min(std::abs(ellipseHeight), int(box.bottom - box.top)) / 2.0;
  if (rx <= 0 || ry <= 0) return Rect(box, limit);
  return ShapeMask(Extent(box, limit), [&](int x, int y) {
    double px = x + 0.5, py = y + 0.5;
    // The nearest corner centre, or the point itself along the straight parts, where the distance
    // is 0. In {0,0,20,20} with 8 by 8 corners, pixel (0,0) is measured from (4,4) and falls
    // outside, while (0,10) has dy = 0 and lies inside.
    double ccx = std::clamp(px, box.left + rx, box.right - rx);
    double ccy = std::clamp(py, box.top + ry, box.bottom - ry);
    double dx = (px - ccx) / rx, dy = (py - ccy) / ry;
    return dx * dx + dy * dy <= 1.0;
  });
}

RECT ShapeMask::SectorExtent(const RECT& box, POINT start, POINT end, bool chord, const RECT* limit) {
  ::Ellipse e(box);
  const SweepTest sweep(e, start, end);
  RECT extent = Extent(box, limit);
  // Only the pixels the sweep can reach are looked at; the mask's box then
  // holds every set pixel with room around it, so outlines come out the same.
  if (!sweep.Whole() && !IntersectRects(extent, SweepBounds(e, sweep, start, end, !chord), &extent))
    extent = RECT{0, 0, 0, 0};
  return extent;
}

// A pie is tested by direction from the centre, a chord by the side of the line joining the arc's
// ends. Each row is first cut to the ellipse's width, as in Ellipse.
ShapeMask ShapeMask::Sector(const RECT& box, POINT start, POINT end, bool chord, const RECT* limit) {
  ::Ellipse e(box);
  const SweepTest sweep(e, start, end);
  ShapeMask mask = Blank(SectorExtent(box, start, end, chord, limit));
  if (mask.bits_.empty() || e.rx <= 0 || e.ry <= 0) return mask;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  if (chord) {
    e.OnEllipse(e.Angle(start.x, start.y), &sx, &sy);
    e.OnEllipse(e.Angle(end.x, end.y), &ex, &ey);
  }
  const int w = mask.box_.right - mask.box_.left;
  for (int y = mask.box_.top; y < mask.box_.bottom; ++y) {
    const double dy = (y + 0.5 - e.cy) / e.ry;
    if (dy * dy > 1.0) continue;
    const double half = e.rx * std::sqrt(1.0 - dy * dy);
    const int x0 = std::max<int>(int(std::ceil(e.cx - half - 0.5)), mask.box_.left);
    const int x1 = std::min<int>(int(std::floor(e.cx + half - 0.5)) + 1, mask.box_.right);
    const double py = e.cy - (y + 0.5);
    const double dy2 = dy * dy;
    int from = x0, to = x1;
    double lo, hi;
    // lo and hi may be infinite, so they are clamped as doubles before becoming ints. The range
    // only saves work: Contains still decides each pixel in it. Wider sweeps test the whole row.
    if (!chord && sweep.RowRange(py, &lo, &hi)) {
      // px = x + 0.5 - cx, so the run lies within these columns.
      from = int(std::clamp(std::ceil(lo + e.cx - 0.5), double(x0), double(x1)));
      to = int(std::clamp(std::floor(hi + e.cx - 0.5) + 1, double(x0), double(x1)));
    }
    uint8_t* row = mask.bits_.data() + size_t(y - mask.box_.top) * size_t(w);
    for (int x = from; x < to; ++x) {
      const double px = x + 0.5 - e.cx;
      const double dx = px / e.rx;
      if (dx * dx + dy2 > 1.0) continue;  // the test of Ellipse::Inside with the row's part kept
      // The counter-clockwise arc lies to the right of the line from start to end, where the cross
      // product is negative. If both ends coincide it is 0 for every pixel, and the whole ellipse
      // is set.
      const bool in = chord ? (ex - sx) * (py - sy) - (ey - sy) * (px - sx) <= 0 : sweep.Contains(px, py);
      if (in) row[x - mask.box_.left] = 1;
    }
  }
  return mask;
}

// Looks only at the direction from the centre; whether the pixel is inside the ellipse is not
// tested.
bool ShapeMask::InArc(const RECT& box, POINT start, POINT end, int x, int y) {
  ::Ellipse e(box);
  return SweepTest(e, start, end).Contains(x + 0.5 - e.cx, e.cy - (y + 0.5));
}

bool ShapeMask::Get(int x, int y) const {
  if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return false;
  return bits_[size_t(y - box_.top) * size_t(box_.right - box_.left) + size_t(x - box_.left)] != 0;
}

void ShapeMask::Set(int x, int y, bool on) {
  if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return;
  bits_[size_t(y - box_.top) * size_t(box_.right - box_.left) + size_t(x - box_.left)] = on ? 1 : 0;
}

ShapeMask ShapeMask::Border(int width) const {
  // The border is what `width` steps of erosion by the four neighbours take
  // away; outside the box counts as outside the shape.
  ShapeMask inner = *this;
  int w = box_.right - box_.left, h = box_.bottom - box_.top;
  std::vector<uint8_t> next;
  // A width below 1 counts as 1. A full 5 by 5 mask keeps its inner 3 by 3 after one step, giving
  // a border of 16 pixels; two steps keep a single pixel, giving 24.
  for (int step = 0; step < std::max(width, 1) && !inner.bits_.empty(); ++step) {
    next.assign(inner.bits_.size(), 0);
    const uint8_t* b = inner.bits_.data();
    uint8_t* n = next.data();
    // The outermost rows and columns are skipped: they have a neighbour outside the box, so they
    // stay 0 from the assign above.
    for (int y = 1; y + 1 < h; ++y) {
      const size_t at = size_t(y) * size_t(w);
      const uint8_t* up = b + at - size_t(w);
      const uint8_t* row = b + at;
      const uint8_t* down = b + at + size_t(w);
      for (int x = 1; x + 1 < w; ++x)
        n[at + size_t(x)] = row[x] && row[x - 1] && row[x + 1] && up[x] && down[x];
    }
    inner.bits_.swap(next);
  }
  return Minus(inner);
}

ShapeMask ShapeMask::Minus(const ShapeMask& other) const {
  if (other.box_.left == box_.left && other.box_.top == box_.top && other.box_.right == box_.right &&
      other.box_.bottom == box_.bottom) {
    ShapeMask out = *this;
    uint8_t* bits = out.bits_.data();
    const uint8_t* cut = other.bits_.data();
    // Flags are exactly 0 or 1, so the XOR inverts them. Both masks share one box here, so equal
    // indexes mean equal pixels.
    for (size_t i = 0, n = out.bits_.size(); i < n; ++i) bits[i] = uint8_t(bits[i] & (cut[i] ^ 1u));
    return out;
  }
  return ShapeMask(box_, [&](int x, int y) { return Get(x, y) && !other.Get(x, y); });
}

std::vector<Region::Span> ShapeMask::Spans() const {
  std::vector<Region::Span> spans;
  for (int y = box_.top; y < box_.bottom; ++y) {
    int x = box_.left;
    while (x < box_.right) {
      while (x < box_.right && !Get(x, y)) ++x;
      int x0 = x;
      while (x < box_.right && Get(x, y)) ++x;
      if (x > x0) spans.push_back({y, x0, x});
    }
  }
  return spans;
}

std::vector<Region::Span> PolygonSpans(const POINT* points, const INT* counts, int polygons, int fillMode,
                                       int rowTop, int rowBottom) {
  struct Edge {
    double x0, y0, x1, y1;
  };
  std::vector<Edge> edges;
  double minY = 0, maxY = 0;
  bool first = true;
  const POINT* p = points;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    // The polygons' points follow one another in a single array; a count of zero or less uses up
    // no points.
    if (n <= 0) continue;
    for (int i = 0; i < n; ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % n];
      if (first) {
        minY = maxY = a.y;
        first = false;
      }
      minY = std::min<double>(minY, a.y);
      maxY = std::max<double>(maxY, a.y);
      // Level edges cross no row centre, and keeping them would divide by zero below.
      if (a.y != b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y)});
    }
    p += n;
  }
  std::vector<Region::Span> spans;
  std::vector<std::pair<double, int>> hits;
  int yFrom = std::max(int(minY), rowTop);
  int yTo = std::min({int(maxY), rowBottom, yFrom + (1 << 20)});
  for (int y = yFrom; y < yTo; ++y) {
    double yc = y + 0.5;
    hits.clear();
    for (const Edge& e : edges) {
      double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
      if (yc < lo || yc >= hi) continue;
      double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      hits.emplace_back(x, e.y1 > e.y0 ? 1 : -1);
    }
    std::sort(hits.begin(), hits.end());
    // The first pixel whose centre is at or right of x: 2.5 gives 2 and 2.6 gives 3. Used for both
    // ends of a span, so neighbouring shapes share no pixel. Close hits can give a span with equal
    // ends.
    auto pixel = [](double x) { return int(std::ceil(x - 0.5)); };
    if (fillMode == WINDING) {
      int winding = 0;
      for (size_t i = 0; i + 1 < hits.size(); ++i) {
        winding += hits[i].second;
        // Inside as long as the edge directions passed so far do not cancel. For a square from 0
        // to 10, the hit at 0 brings the sum to -1 and gives the span 0 to 10.
        if (winding != 0) spans.push_back({y, pixel(hits[i].first), pixel(hits[i + 1].first)});
      }
    } else {
      // Alternate filling: the hits are taken in pairs, and the space between pairs stays empty.
      for (size_t i = 0; i + 1 < hits.size(); i += 2)
        spans.push_back({y, pixel(hits[i].first), pixel(hits[i + 1].first)});
    }
  }
  return spans;
}

void FillMaskWithBrush(Painter& p, const ShapeMask& mask, const LOGBRUSH& brush) {
  if (brush.lbStyle == BS_SOLID) {
    FillMaskWithColor(p, mask, brush.lbColor);
    return;
  }
  const RECT& b = mask.Box();
  COLORREF color;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (mask.Get(x, y) && BrushColorAt(brush, p.DC(), x, y, &color)) p.PutRop2(x, y, color);
}

namespace {

// The first x from `from` below `to` whose flag is not `value` (0 or 1), or `to`.
int SkipFlags(const uint8_t* flags, int from, int to, uint8_t value) {
  // Eight flags are compared as one word, which needs them to be exactly 0 or 1. The byte loop
  // afterwards finds the exact place in a mixed word and handles the last few flags.
  const uint64_t all = value ? 0x0101010101010101ull : 0;
  int x = from;
  for (uint64_t word; x + 8 <= to; x += 8) {
    std::memcpy(&word, flags + x, 8);
    if (word != all) break;
  }
  while (x < to && flags[x] == value) ++x;
  return x;
}

}  // namespace

void FillMaskWithColor(Painter& p, const ShapeMask& mask, COLORREF color) {
  if (!p.Valid()) return;
  const RECT& b = mask.Box();
  int rop = p.DC().state.rop2;
  uint32_t pen = ColorToPixel(color) & 0xFFFFFFu;
  // Only the visible parts of the box are walked.
  p.ForEachVisible(b, [&](const RECT& part) {
    for (int y = part.top; y < part.bottom; ++y) {
      uint32_t* row = p.Target()->Row(y);
      const uint8_t* on = mask.Row(y);
      if (rop == R2_COPYPEN) {
        // Masks are long runs: each is found eight flags at a time and filled whole.
        const uint32_t px = 0xFF000000u | pen;
        // Shifted so that it is indexed by surface x: with b.left = 10, flags[12] is on[2].
        const uint8_t* flags = on - b.left;
        // Each pass skips a gap and then fills a run. After a gap that reaches the right end, the
        // run has length 0.
        for (int x = part.left; x < part.right;) {
          x = SkipFlags(flags, x, part.right, 0);
          const int from = x;
          x = SkipFlags(flags, x, part.right, 1);
          FillPixels(row + from, x - from, px);
        }
      } else {
        for (int x = part.left; x < part.right; ++x)
          if (on[x - b.left]) row[x] = 0xFF000000u | ApplyRop2(rop, pen, row[x] & 0xFFFFFFu);
      }
    }
  });
}

// Does in one pass what a Border of width 1 in the pen colour and a brush fill of the rest would
// do, so each pixel is combined with the surface once.
void FillMaskWithOutline(Painter& p, const ShapeMask& mask, const LOGBRUSH& brush, COLORREF penColor) {
  if (!p.Valid()) return;
  const RECT& b = mask.Box();
  const int w = b.right - b.left;
  const int rop = p.DC().state.rop2;
  const uint32_t pen = RgbOf(penColor);
  const bool solid = brush.lbStyle == BS_SOLID;
  const uint32_t fill = RgbOf(brush.lbColor);
  // The sides of a 3-D pie are hundreds of such shapes outlined in their own
  // colour: then every pixel of the mask gets one colour, written run by run.
  if (solid && fill == pen && rop == R2_COPYPEN) {
    FillMaskWithColor(p, mask, penColor);
    return;
  }
  p.ForEachVisible(b, [&](const RECT& part) {
    for (int y = part.top; y < part.bottom; ++y) {
      uint32_t* row = p.Target()->Row(y);
      const uint8_t* on = mask.Row(y);
      // Outside the box counts as outside the shape, as in Border.
      const uint8_t* up = y > b.top ? mask.Row(y - 1) : nullptr;
      const uint8_t* down = y + 1 < b.bottom ? mask.Row(y + 1) : nullptr;
      for (int x = part.left; x < part.right; ++x) {
        const int i = x - b.left;
        if (!on[i]) continue;
        const bool outline =
            !up || !down || i == 0 || i == w - 1 || !on[i - 1] || !on[i + 1] || !up[i] || !down[i];
        uint32_t color = outline ? pen : fill;
        if (!outline && !solid) {
          COLORREF c;
          // Where the brush gives no colour, the inner pixel is left untouched while the outline
          // is still drawn.
          if (!BrushColorAt(brush, p.DC(), x, y, &c)) continue;
          color = RgbOf(c);
        }
        row[x] = 0xFF000000u | (rop == R2_COPYPEN ? color : ApplyRop2(rop, color, row[x] & 0xFFFFFFu));
      }
    }
  });
}
