/*
 * Builds pixel regions, combines them and serves them through HRGN handles. Shapes arrive as row
 * spans, while Combine slices two regions at their horizontal edges; both routes pass bands from
 * top to bottom to BandBuilder, which merges equal neighbours. The same pixels therefore end up as
 * the same rectangle list, and equality and Kind depend on that. The handle calls look the region
 * up in the shared handle table, work on it in place and turn a failed lookup into their own error
 * value.
 */
#include "platform/win32/Regions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "platform/win32/Raster.h"

namespace {

using Intervals = std::vector<std::pair<int, int>>;

bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Sorted, disjoint, non-touching intervals from any list.
Intervals Normalize(Intervals in) {
  // Sorting by left edge means an interval can only join the last one written. Touching ones join
  // too: [0,3) and [3,5) become [0,5).
  std::sort(in.begin(), in.end());
  Intervals out;
  for (auto [a, b] : in) {
    if (b <= a) continue;
    if (!out.empty() && a <= out.back().second)
      out.back().second = std::max(out.back().second, b);
    else
      out.emplace_back(a, b);
  }
  return out;
}

// RGN_COPY is not a case here and would keep nothing; CombineRgn handles it before it gets this
// far.
bool Keep(bool inA, bool inB, int mode) {
  switch (mode) {
    case RGN_AND: return inA && inB;
    case RGN_OR: return inA || inB;
    case RGN_XOR: return inA != inB;
    case RGN_DIFF: return inA && !inB;
    default: return false;
  }
}

bool Inside(const Intervals& v, int x) {
  for (auto [a, b] : v)
    if (x >= a && x < b) return true;
  return false;
}

// Membership in a or b can change only at one of their edges, so testing the left end of a stretch
// decides all of it. With a = [0,10), b = [4,6) and RGN_DIFF the cuts are 0, 4, 6, 10, and [0,4)
// and [6,10) are kept.
Intervals Combine1D(const Intervals& a, const Intervals& b, int mode) {
  std::vector<int> xs;
  for (auto [l, r] : a) xs.insert(xs.end(), {l, r});
  for (auto [l, r] : b) xs.insert(xs.end(), {l, r});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Intervals out;
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    if (Keep(Inside(a, xs[i]), Inside(b, xs[i]), mode)) out.emplace_back(xs[i], xs[i + 1]);
  // Neighbouring stretches are kept separately above; RGN_OR on that example gives three pieces
  // that have to become [0,10) again.
  return Normalize(std::move(out));
}

// Builds the canonical rectangle list from bands given top to bottom.
class BandBuilder {
public:
  // Spans must be normalised, since bands are merged by comparing their lists exactly.
  void Add(int top, int bottom, const Intervals& spans) {
    // An empty band leaves lastBottom_ where it was, so equal spans on both sides of a gap are not
    // merged across it.
    if (spans.empty() || bottom <= top) return;
    if (lastBottom_ == top && spans == lastSpans_) {
      // The previous band's rectangles are the last ones in the list, one for each of its spans,
      // so growing it only moves their bottoms.
      for (size_t i = rects_.size() - lastSpans_.size(); i < rects_.size(); ++i) rects_[i].bottom = bottom;
    } else {
      for (auto [l, r] : spans) rects_.push_back(RECT{l, top, r, bottom});
      lastSpans_ = spans;
    }
    lastBottom_ = bottom;
  }
  std::vector<RECT> Take() { return std::move(rects_); }

private:
  std::vector<RECT> rects_;
  Intervals lastSpans_;
  int lastBottom_ = 0;
};

Intervals SpansAt(const std::vector<RECT>& rects, int y) {
  Intervals out;
  for (const RECT& r : rects)
    if (y >= r.top && y < r.bottom) out.emplace_back(r.left, r.right);
  return out;
}

GdiHandleTable& Table() { return GdiHandleTable::Instance(); }

}  // namespace

Region::Region(const RECT& r) {
  if (!EmptyRect(r)) rects_.push_back(r);
}

Region Region::FromSpans(const std::vector<Span>& spans) {
  // The map hands rows out in ascending y, as BandBuilder needs, so spans may come in any order
  // and may overlap.
  std::map<int, Intervals> rows;
  for (const Span& s : spans)
    if (s.x1 > s.x0) rows[s.y].emplace_back(s.x0, s.x1);
  BandBuilder bands;
  for (auto& [y, v] : rows) bands.Add(y, y + 1, Normalize(std::move(v)));
  Region out;
  out.rects_ = bands.Take();
  return out;
}

Region Region::FromRegionRects(std::vector<RECT> rects) {
  // The list is not checked; one that isn't banded and merged would mislead operator== and Kind.
  Region out;
  out.rects_ = std::move(rects);
  return out;
}

int Region::Kind() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Bands differ in width, so left and right need a look at the whole list, not just its ends.
RECT Region::Box() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT box = rects_.front();
  for (const RECT& r : rects_) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  std::vector<int> ys;
  for (const RECT& r : a.rects_) ys.insert(ys.end(), {int(r.top), int(r.bottom)});
  for (const RECT& r : b.rects_) ys.insert(ys.end(), {int(r.top), int(r.bottom)});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  BandBuilder bands;
  // Between two neighbouring edges the rows are all alike, so row ys[i] stands for its band.
  // {0,0,10,10} or {0,5,10,15} gives bands 0-5, 5-10 and 10-15 with equal spans, merged into
  // {0,0,10,15}.
  for (size_t i = 0; i + 1 < ys.size(); ++i)
    bands.Add(ys[i], ys[i + 1], Combine1D(SpansAt(a.rects_, ys[i]), SpansAt(b.rects_, ys[i]), mode));
  Region out;
  out.rects_ = bands.Take();
  return out;
}

// Comparing lists in order is enough because equal pixel sets are stored as equal lists.
bool operator==(const Region& a, const Region& b) {
  if (a.rects_.size() != b.rects_.size()) return false;
  for (size_t i = 0; i < a.rects_.size(); ++i) {
    const RECT& p = a.rects_[i];
    const RECT& q = b.rects_[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
  }
  return true;
}

// The pointer leads into the table's own object, so writing through it changes the region behind
// the handle.
Region* RegionFromHandle(HRGN rgn) {
  auto* found = Table().FindAs<GdiRegion>(rgn, OBJ_REGION);
  return found ? &found->region : nullptr;
}

HRGN CreateRegionHandle(Region region) { return Table().Add(std::make_unique<GdiRegion>(std::move(region))); }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return CreateRegionHandle(Region(NormalRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  if (!r) return 0;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  RECT box = NormalRect(left, top, right, bottom);
  return CreateRegionHandle(Region::FromSpans(ShapeMask::Ellipse(box).Spans()));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  RECT box = NormalRect(left, top, right, bottom);
  return CreateRegionHandle(Region::FromSpans(ShapeMask::RoundRect(box, ellipseWidth, ellipseHeight).Spans()));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return 0;
  INT counts[1] = {count};
  return CreateRegionHandle(Region::FromSpans(PolygonSpans(points, counts, 1, fillMode)));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Region* region = RegionFromHandle(rgn);
  if (!region) return FALSE;
  *region = Region(NormalRect(left, top, right, bottom));
  return TRUE;
}

// dest may also be a source: the result is complete before it is assigned. On ERROR dest keeps its
// old pixels.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* out = RegionFromHandle(dest);
  const Region* a = RegionFromHandle(src1);
  if (!out || !a) return ERROR;
  // src2 is not looked up for a copy, so it need not be a valid handle.
  if (mode == RGN_COPY) {
    *out = Region(*a);
    return out->Kind();
  }
  const Region* b = RegionFromHandle(src2);
  if (!b || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  *out = Region::Combine(*a, *b, mode);
  return out->Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* region = RegionFromHandle(rgn);
  if (!region) return ERROR;
  region->Offset(dx, dy);
  return region->Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  const Region* region = RegionFromHandle(rgn);
  return region && region->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* r) {
  const Region* region = RegionFromHandle(rgn);
  if (!region || !r) return FALSE;
  // A rectangle that merely touches the region's edge shares no pixel with it and gives FALSE.
  return region->Intersect(NormalRect(r->left, r->top, r->right, r->bottom)).IsEmpty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  const Region* ra = RegionFromHandle(a);
  const Region* rb = RegionFromHandle(b);
  // ERROR is 0, the same value as FALSE, so a bad handle reads as unequal.
  if (!ra || !rb) return ERROR;
  return *ra == *rb ? TRUE : FALSE;
}

// An empty region succeeds with an all-zero box and NULLREGION; on ERROR box is not written.
int GetRgnBox(HRGN rgn, RECT* box) {
  const Region* region = RegionFromHandle(rgn);
  if (!region || !box) return ERROR;
  *box = region->Box();
  return region->Kind();
}
