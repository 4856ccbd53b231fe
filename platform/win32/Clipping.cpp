// The clip region of a device context. It is kept in device coordinates (the
// DC's own pixels, before its place on the surface), as GDI keeps it.
#include "platform/win32/DeviceContext.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Raster.h"
#include "platform/win32/Regions.h"

namespace {

// Everything the DC can draw on, in device coordinates.
Region DeviceArea(const DeviceContext& d) {
  // The clip rectangles are a region's own, so they make one as they are.
  Region area = Region::FromRegionRects(d.ClipRects());
  // ClipRects are in surface coordinates; with a device origin of x 10, a left edge of 15 becomes
  // 5.
  area.Offset(-d.DeviceOrigin().x, -d.DeviceOrigin().y);
  return area;
}

// Gives the combining calls a region to start from when no clip is set: the whole surface, seen
// from the DC. A 100x50 surface with origin (10, 20) gives (-10, -20) to (90, 30); without a
// surface the region is empty.
Region CurrentClip(const DeviceContext& d) {
  if (d.state.clip) return *d.state.clip;
  const Surface* s = d.Target();
  RECT all{0, 0, s ? s->Width() : 0, s ? s->Height() : 0};
  Region area(all);
  area.Offset(-d.DeviceOrigin().x, -d.DeviceOrigin().y);
  return area;
}

RECT LogicalToDevice(const DeviceContext& d, int left, int top, int right, int bottom) {
  POINT o = d.DeviceOrigin();
  return NormalRect(d.DX(left) - o.x, d.DY(top) - o.y, d.DX(right) - o.x, d.DY(bottom) - o.y);
}

// The cached clip is invalidated before DeviceArea reads the rectangles, so the result describes
// what can be drawn on under the new clip, not the region passed in.
int SetClip(DeviceContext& d, Region clip) {
  d.state.clip = std::move(clip);
  d.InvalidateClip();
  return DeviceArea(d).Kind();
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN rgn) {
  GdiLogCall("SelectClipRgn", {dc, rgn});
  return ExtSelectClipRgn(dc, rgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return ERROR;
  // A null region removes the clip, which makes sense just for RGN_COPY; the other modes need a
  // region to combine with.
  if (rgn == 0) {
    if (mode != RGN_COPY) return ERROR;
    d->state.clip.reset();
    d->InvalidateClip();
    return DeviceArea(*d).Kind() == NULLREGION ? NULLREGION : SIMPLEREGION;
  }
  const Region* region = RegionFromHandle(rgn);
  if (!region) return ERROR;
  // The region is copied into the DC, so the caller may change or delete its own afterwards.
  if (mode == RGN_COPY) return SetClip(*d, *region);
  if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  return SetClip(*d, Region::Combine(CurrentClip(*d), *region, mode));
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return ERROR;
  return SetClip(*d, CurrentClip(*d).Intersect(LogicalToDevice(*d, left, top, right, bottom)));
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return ERROR;
  // If no clip was set, the DC has an explicit one from here on: the surface less this rectangle.
  return SetClip(*d,
                 Region::Combine(CurrentClip(*d), Region(LogicalToDevice(*d, left, top, right, bottom)), RGN_DIFF));
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return ERROR;
  // With no clip there is nothing to move. Otherwise dx and dy are applied as device units,
  // without logical mapping.
  if (!d->state.clip) return DeviceArea(*d).Kind();
  Region clip = *d->state.clip;
  clip.Offset(dx, dy);
  return SetClip(*d, std::move(clip));
}

int GetClipBox(HDC dc, RECT* box) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !box) return ERROR;
  Region area = DeviceArea(*d);
  RECT b = area.Box();
  if (area.IsEmpty()) {
    *box = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // Back from device to logical coordinates.
  int dx = d->state.viewportOrg.x - d->state.windowOrg.x;
  // With viewportOrg.y 30 and windowOrg.y 10, dy is 20, so a device top of 50 comes back as
  // logical 30.
  int dy = d->state.viewportOrg.y - d->state.windowOrg.y;
  *box = RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
  return area.Kind();
}

int GetClipRgn(HDC dc, HRGN rgn) {
  DeviceContext* d = DCFromHandle(dc);
  Region* out = RegionFromHandle(rgn);
  if (!d || !out) return -1;
  // Without a clip the caller's region is left untouched. A copied clip stays in device
  // coordinates, unlike the box from GetClipBox.
  if (!d->state.clip) return 0;
  *out = *d->state.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  // DX and DY give surface coordinates, as ClipRects does, so the device origin is not subtracted
  // here. Right and bottom edges lie outside.
  int px = d->DX(x), py = d->DY(y);
  for (const RECT& r : d->ClipRects())
    if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !rect) return FALSE;
  // An overlap with one clip rectangle is enough; the rectangle need not be wholly visible.
  RECT r = NormalRect(d->DX(rect->left), d->DY(rect->top), d->DX(rect->right), d->DY(rect->bottom));
  RECT part;
  for (const RECT& c : d->ClipRects())
    if (IntersectRects(r, c, &part)) return TRUE;
  return FALSE;
}
