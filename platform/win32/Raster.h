// The pixel machinery shared by the drawing calls: raster operations,
// clipped pixel access through a DC, shape masks and polygon scan lines.
// Everything here works in surface pixels (device coordinates).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Regions.h"
#include "platform/win32/Win32Types.h"

RECT NormalRect(int left, int top, int right, int bottom);
bool IntersectRects(const RECT& a, const RECT& b, RECT* out);

// Results on 0x00RRGGBB values (alpha stripped).
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t ApplyRop3(DWORD rop, uint32_t pattern, uint32_t src, uint32_t dst);
// Whether the ternary operation reads the source or the pattern.
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);

// Clipped access to the pixels a DC draws into. Invalid (no surface) when the
// DC has nothing to draw on; then every call does nothing.
class Painter {
public:
  explicit Painter(DeviceContext& dc);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  bool Valid() const { return surface_ != nullptr; }
  DeviceContext& DC() const { return dc_; }
  Surface* Target() const { return surface_; }
  const std::vector<RECT>& Clip() const { return clip_; }

  bool Visible(int x, int y) const;
  // Writes an opaque colour (0x00RRGGBB or COLORREF as named) when visible.
  void PutRgb(int x, int y, uint32_t rgb);
  void PutColor(int x, int y, COLORREF c);
  // The pen or brush colour through the DC's ROP2.
  void PutRop2(int x, int y, COLORREF c);
  // PutRop2 for each pixel of row y from x0 up to x1 (exclusive), or of
  // column x from y0 up to y1: each visible pixel once.
  void Rop2Row(int y, int x0, int x1, COLORREF c);
  void Rop2Column(int x, int y0, int y1, COLORREF c);
  uint32_t Rgb(int x, int y) const;
  // Calls fn(rect) for each visible part of r.
  void ForEachVisible(const RECT& r, const std::function<void(const RECT&)>& fn) const;
  // Narrows drawing further (ETO_CLIPPED, DrawText's rectangle).
  void RestrictTo(const RECT& r);

private:
  // The visible stretches [from, to) of a row (or column) within [lo, hi),
  // in order and without overlap, however the clip rectangles overlap.
  template <class F>
  void ForEachVisibleStretch(bool column, int at, int lo, int hi, F fn) const;

  DeviceContext& dc_;
  Surface* surface_ = nullptr;
  std::vector<RECT> clip_;
};

// The colour a brush puts at device pixel (x, y); false where it leaves the
// pixel alone (null brush, transparent hatch gaps).
bool BrushColorAt(const LOGBRUSH& brush, const DeviceContext& dc, int x, int y, COLORREF* color);

// A set of pixels inside a bounding box.
class ShapeMask {
public:
  ShapeMask() = default;
  // extent bounds the pixels looked at. The shapes take their geometry from
  // box and look only inside limit when one is given (the drawable area).
  ShapeMask(const RECT& extent, const std::function<bool(int x, int y)>& inside);
  // No pixels set yet.
  static ShapeMask Blank(const RECT& extent);
  static ShapeMask Rect(const RECT& box, const RECT* limit = nullptr);
  static ShapeMask Ellipse(const RECT& box, const RECT* limit = nullptr);
  static ShapeMask RoundRect(const RECT& box, int ellipseWidth, int ellipseHeight, const RECT* limit = nullptr);
  // The part of the ellipse of box between the radials through start and
  // end, counter-clockwise; chord cuts along the line between those points instead.
  static ShapeMask Sector(const RECT& box, POINT start, POINT end, bool chord, const RECT* limit = nullptr);
  // The box of the mask Sector makes for these arguments. Two sectors whose
  // arguments differ by whole rows only, and whose boxes then differ by the
  // same rows, hold the same pixels at those rows (see MoveRows).
  static RECT SectorExtent(const RECT& box, POINT start, POINT end, bool chord, const RECT* limit = nullptr);
  // Largest extent in pixels a mask is made for; bigger ones stay empty.
  static constexpr int64_t kMaxPixels = int64_t(1) << 26;
  // Pixels of the ellipse of box whose angle lies between the radials.
  static bool InArc(const RECT& box, POINT start, POINT end, int x, int y);

  bool Get(int x, int y) const;
  // The flags of row y from the box's left edge; y must lie inside the box.
  const uint8_t* Row(int y) const { return bits_.data() + size_t(y - box_.top) * size_t(box_.right - box_.left); }
  void Set(int x, int y, bool on);
  const RECT& Box() const { return box_; }
  // The same pixels dy rows lower (higher when negative).
  void MoveRows(int dy) {
    box_.top += dy;
    box_.bottom += dy;
  }
  // The pixels within width of the outside (4-neighbour distance).
  ShapeMask Border(int width) const;
  ShapeMask Minus(const ShapeMask& other) const;
  std::vector<Region::Span> Spans() const;

private:
  RECT box_{0, 0, 0, 0};
  std::vector<uint8_t> bits_;
};

// Rows outside [rowTop, rowBottom) are skipped (the drawable area), and at most
// 1 << 20 rows are scanned, so a wild coordinate cannot stall the caller.
std::vector<Region::Span> PolygonSpans(const POINT* points, const INT* counts, int polygons, int fillMode,
                                       int rowTop = -(1 << 30), int rowBottom = 1 << 30);

// Paints a mask with the DC's brush or pen colour through ROP2.
void FillMaskWithBrush(Painter& p, const ShapeMask& mask, const LOGBRUSH& brush);
void FillMaskWithColor(Painter& p, const ShapeMask& mask, COLORREF color);
// The same as filling the mask less its one-pixel Border with the brush and
// that border with the pen colour, in one pass over the mask.
void FillMaskWithOutline(Painter& p, const ShapeMask& mask, const LOGBRUSH& brush, COLORREF pen);

// Strokes the line a -> b (device pixels) with the DC's pen through ROP2,
// leaving out b for a one-pixel pen. phase carries the dash pattern across
// the segments of one polyline.
void StrokeLine(Painter& p, POINT a, POINT b, int* phase);
