// Regions of the GDI emulation: a Region is a set of pixels kept as
// non-overlapping rectangles in horizontal bands, so union, difference,
// intersection and point tests stay exact. HRGN handles hold one each.
#pragma once

#include <vector>

#include "platform/win32/GdiHandleTable.h"
#include "platform/win32/Win32Types.h"

// Region kinds returned by the region and clip calls.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

class Region {
public:
  Region() = default;
  explicit Region(const RECT& r);
  // Rows of pixel spans [x0, x1) for rows y; used by the shape rasterisers.
  struct Span {
    int y;
    int x0;
    int x1;
  };
  static Region FromSpans(const std::vector<Span>& spans);
  // Takes the rectangles of another region's Rects() as they are (already
  // banded and merged), without combining them one by one.
  static Region FromRegionRects(std::vector<RECT> rects);

  bool IsEmpty() const { return rects_.empty(); }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  // The smallest rectangle holding every pixel; all zero when empty.
  RECT Box() const;
  bool Contains(int x, int y) const;
  const std::vector<RECT>& Rects() const { return rects_; }
  void Offset(int dx, int dy);

  // One of RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF.
  static Region Combine(const Region& a, const Region& b, int mode);
  Region Intersect(const RECT& r) const { return Combine(*this, Region(r), RGN_AND); }

  friend bool operator==(const Region& a, const Region& b);

private:
  // Sorted by top, then left; bands with equal spans are merged.
  std::vector<RECT> rects_;
};

class GdiRegion : public GdiObject {
public:
  explicit GdiRegion(Region r) : GdiObject(OBJ_REGION), region(std::move(r)) {}
  Region region;
};

// The region behind a handle; null for anything else.
Region* RegionFromHandle(HRGN rgn);
HRGN CreateRegionHandle(Region region);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// The result region must exist already (as in Win32); returns its kind or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, RECT* box);

// Device-context clipping (the clip region is kept in device coordinates).
int SelectClipRgn(HDC dc, HRGN rgn);  // a copy is kept; 0 removes the clip
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The visible part of the DC in logical coordinates.
int GetClipBox(HDC dc, RECT* box);
// 1 and a copy in rgn when the DC has a clip region, 0 without one, -1 on error.
int GetClipRgn(HDC dc, HRGN rgn);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* r);
