/*
 * Draws filled and outlined GDI shapes on a device context. Most calls build a ShapeContext, turn
 * the logical box into surface pixels with Box, make a mask of the shape and let Paint divide it
 * between brush and pen. Thin rectangles and polygons stroke their outlines as lines instead, and
 * Arc paints only part of an ellipse's border. Pie and Chord get their masks through a per-thread
 * cache. A call with a valid handle but nothing to draw on still returns TRUE.
 */
#include <algorithm>
#include <vector>

#include "platform/win32/Drawing.h"
#include "platform/win32/Raster.h"

namespace {

// Members are initialised in the order they are declared, so pen must stay ahead of width and
// hasPen, which are read from it. A pen width of 0 counts as 1.
struct ShapeContext {
  DeviceContext* dc;
  Painter painter;
  LOGPEN pen;
  LOGBRUSH brush;
  int width;
  bool hasPen;
  RECT limit;

  explicit ShapeContext(DeviceContext* d)
      : dc(d), painter(*d), pen(d->Pen()), brush(d->Brush()), width(std::max<int>(pen.lopnWidth.x, 1)),
        hasPen((pen.lopnStyle & PS_STYLE_MASK) != PS_NULL) {
    const Surface* s = painter.Target();
    int w = s ? s->Width() : 0, h = s ? s->Height() : 0;
    // The surface grown on each side by the pen width plus 2, so a shape cut off at the limit has
    // its cut edge out of sight. A 640 x 480 surface and width 3 give -5, -5, 645, 485.
    limit = RECT{-width - 2, -width - 2, w + width + 2, h + width + 2};
  }

  // The shape's box in surface pixels. Without a pen GDI makes the shape one
  // pixel narrower and shorter; a wide pen is centred on the outline.
  RECT Box(int left, int top, int right, int bottom) const {
    RECT b = NormalRect(dc->DX(left), dc->DY(top), dc->DX(right), dc->DY(bottom));
    if (!hasPen) return RECT{b.left, b.top, b.right - 1, b.bottom - 1};
    // The box grows by width - 1 in all: width 5 adds 2 on each side, width 4 adds 1 at the left
    // and top and 2 at the right and bottom. An inside-frame pen keeps to the box as given.
    if (width > 1 && (pen.lopnStyle & PS_STYLE_MASK) != PS_INSIDEFRAME)
      return RECT{b.left - (width - 1) / 2, b.top - (width - 1) / 2, b.right + width / 2, b.bottom + width / 2};
    return b;
  }

  void Paint(const ShapeMask& shape) {
    if (!painter.Valid()) return;
    if (!hasPen) {
      FillMaskWithBrush(painter, shape, brush);
      return;
    }
    if (width == 1) {
      FillMaskWithOutline(painter, shape, brush, pen.lopnColor);
      return;
    }
    ShapeMask border = shape.Border(width);
    // The border is taken out of the filled part first, so a pixel gets either the brush or the
    // pen, not both.
    FillMaskWithBrush(painter, shape.Minus(border), brush);
    FillMaskWithColor(painter, border, pen.lopnColor);
  }
};

POINT DevicePoint(const DeviceContext* d, int x, int y) { return POINT{d->DX(x), d->DY(y)}; }

// The sectors drawn last on this thread. A 3-D pie draws its sides as the
// same slices again and again, each a row lower: such a sector is the one
// already made, moved, since every pixel test sees the same numbers relative
// to the centre. A sector is taken from here only when its arguments and its
// box differ from the stored one's by whole rows and nothing else.
class SectorMasks {
public:
  // The reference holds only until the next call on this object, which may move the mask's rows,
  // drop the entry or shift the vector's storage.
  const ShapeMask& Get(const RECT& box, POINT start, POINT end, bool chord, const RECT& limit) {
    const RECT extent = ShapeMask::SectorExtent(box, start, end, chord, &limit);
    Entry key{box, start, end, extent, chord, ShapeMask()};
    for (Entry& e : entries_) {
      if (!e.SameBut(key)) continue;
      // The stored box, points and extent must follow the mask, as the next comparison and move
      // are relative to them. A box top going from 100 to 101 moves the mask one row.
      e.mask.MoveRows(box.top - e.box.top);
      e.box = box;
      e.start = start;
      e.end = end;
      e.extent = extent;
      return e.mask;
    }
    key.mask = ShapeMask::Sector(box, start, end, chord, &limit);
    const size_t bytes = Bytes(key.mask);
    // A mask over the whole budget is kept aside; in the loop below it would push out every entry
    // and still not fit.
    if (bytes > kMaxBytes) {
      scratch_ = std::move(key.mask);
      return scratch_;
    }
    // The entry added first goes first; a hit doesn't renew its place. Masks of 1000 x 1000 count
    // 1,000,000 bytes each, so two fit in the 2,097,152 and a third pushes one out.
    while (!entries_.empty() && (entries_.size() >= kMaxEntries || bytes_ + bytes > kMaxBytes)) {
      bytes_ -= Bytes(entries_.front().mask);
      entries_.erase(entries_.begin());
    }
    bytes_ += bytes;
    entries_.push_back(std::move(key));
    return entries_.back().mask;
  }

private:
  struct Entry {
    RECT box;
    POINT start, end;
    RECT extent;
    bool chord;
    ShapeMask mask;
    // The extent is compared as well because the limit doesn't move with the sector: where it cuts
    // the two differently, the extents don't shift alike and the mask is made anew.
    bool SameBut(const Entry& o) const {
      const int dy = o.box.top - box.top;
      return chord == o.chord && box.left == o.box.left && box.right == o.box.right &&
             box.bottom + dy == o.box.bottom && start.x == o.start.x && start.y + dy == o.start.y &&
             end.x == o.end.x && end.y + dy == o.end.y && extent.left == o.extent.left &&
             extent.right == o.extent.right && extent.top + dy == o.extent.top &&
             extent.bottom + dy == o.extent.bottom;
    }
  };
  static size_t Bytes(const ShapeMask& m) {
    return size_t(m.Box().right - m.Box().left) * size_t(m.Box().bottom - m.Box().top);
  }
  static constexpr size_t kMaxEntries = 32;
  static constexpr size_t kMaxBytes = size_t(2) << 20;
  std::vector<Entry> entries_;
  size_t bytes_ = 0;
  ShapeMask scratch_;
};

const ShapeMask& SectorMask(const RECT& box, POINT start, POINT end, bool chord, const RECT& limit) {
  // One cache per thread, so no lock is needed.
  thread_local SectorMasks masks;
  return masks.Get(box, start, end, chord, limit);
}

}  // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  ShapeContext s(d);
  RECT box = s.Box(left, top, right, bottom);
  if (!s.painter.Valid() || box.right <= box.left || box.bottom <= box.top) return TRUE;
  if (s.hasPen && s.width == 1) {
    // A thin outline is stroked as lines so pen styles apply.
    RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    FillMaskWithBrush(s.painter, ShapeMask::Rect(inner, &s.limit), s.brush);
    // The right and bottom edges of the box are exclusive, hence the - 1. The fifth point repeats
    // the first to close the outline.
    POINT corners[5] = {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1},
                        {box.left, box.bottom - 1}, {box.left, box.top}};
    int phase = 0;
    // In a box one pixel wide or high opposite sides fall on the same pixels, as columns 10 .. 11
    // put both at 10, so it is filled once in the pen's colour.
    if (box.right - box.left == 1 || box.bottom - box.top == 1) {
      FillMaskWithColor(s.painter, ShapeMask::Rect(box, &s.limit), s.pen.lopnColor);
      return TRUE;
    }
    for (int i = 0; i < 4; ++i) StrokeLine(s.painter, corners[i], corners[i + 1], &phase);
    return TRUE;
  }
  s.Paint(ShapeMask::Rect(box, &s.limit));
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  ShapeContext s(d);
  s.Paint(ShapeMask::RoundRect(s.Box(left, top, right, bottom), ellipseWidth, ellipseHeight, &s.limit));
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  ShapeContext s(d);
  s.Paint(ShapeMask::Ellipse(s.Box(left, top, right, bottom), &s.limit));
  return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  ShapeContext s(d);
  s.Paint(SectorMask(s.Box(left, top, right, bottom), DevicePoint(d, xStart, yStart), DevicePoint(d, xEnd, yEnd),
                     false, s.limit));
  return TRUE;
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  ShapeContext s(d);
  s.Paint(SectorMask(s.Box(left, top, right, bottom), DevicePoint(d, xStart, yStart), DevicePoint(d, xEnd, yEnd),
                     true, s.limit));
  return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  ShapeContext s(d);
  if (!s.hasPen || !s.painter.Valid()) return TRUE;
  RECT box = s.Box(left, top, right, bottom);
  POINT start = DevicePoint(d, xStart, yStart), end = DevicePoint(d, xEnd, yEnd);
  ShapeMask border = ShapeMask::Ellipse(box, &s.limit).Border(s.width);
  // Keeps those pixels of the full ellipse's border that lie between the two points' directions;
  // the brush plays no part.
  ShapeMask arc(border.Box(), [&](int x, int y) { return border.Get(x, y) && ShapeMask::InArc(box, start, end, x, y); });
  FillMaskWithColor(s.painter, arc, s.pen.lopnColor);
  return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !points || !counts || polygons <= 0) return FALSE;
  size_t total = 0;
  for (int k = 0; k < polygons; ++k) {
    // All counts are checked before anything is drawn, so a bad one leaves the surface untouched.
    // The points array must hold as many points as the counts add up to.
    if (counts[k] < 2) return FALSE;
    total += size_t(counts[k]);
  }
  std::vector<POINT> device(total);
  for (size_t i = 0; i < total; ++i) device[i] = DevicePoint(d, points[i].x, points[i].y);
  ShapeContext s(d);
  if (!s.painter.Valid()) return TRUE;
  std::vector<Region::Span> spans =
      PolygonSpans(device.data(), counts, polygons, d->state.polyFillMode, s.limit.top, s.limit.bottom);
  COLORREF color;
  // Spans are cut to the limit's columns, so far-off coordinates don't cost a step per pixel.
  // Pixels for which the brush gives no colour are left as they are.
  for (const Region::Span& span : spans)
    for (int x = std::max<int>(span.x0, s.limit.left); x < std::min<int>(span.x1, s.limit.right); ++x)
      if (BrushColorAt(s.brush, *d, x, span.y, &color)) s.painter.PutRop2(x, span.y, color);
  if (s.hasPen) {
    const POINT* p = device.data();
    for (int k = 0; k < polygons; ++k) {
      int phase = 0;
      int n = counts[k];
      // The remainder closes the polygon: with n = 3 the last line runs from point 2 to point 0.
      // The phase is shared by the lines of one polygon and starts again at 0 for the next.
      for (int i = 0; i < n; ++i) StrokeLine(s.painter, p[i], p[(i + 1) % n], &phase);
      p += n;
    }
  }
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  INT counts[1] = {count};
  return PolyPolygon(dc, points, counts, 1);
}
