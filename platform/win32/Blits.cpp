#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/win32/Drawing.h"
#include "platform/win32/Raster.h"

namespace {

// A copy of the source pixels a blit reads, taken before any pixel is
// written, so a blit within one surface reads the picture as it was.
class SourcePixels {
public:
  SourcePixels(const Surface& s, const RECT& want) {
    if (!IntersectRects(want, RECT{0, 0, s.Width(), s.Height()}, &box_)) return;
    int w = box_.right - box_.left;
    pixels_.resize(size_t(w) * size_t(box_.bottom - box_.top));
    for (int y = box_.top; y < box_.bottom; ++y)
      std::copy(s.Row(y) + box_.left, s.Row(y) + box_.right, pixels_.begin() + ptrdiff_t(y - box_.top) * w);
  }
  // Pixel (x, y) of the surface, when it lies inside it.
  std::optional<uint32_t> At(int x, int y) const {
    if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return std::nullopt;
    return pixels_[size_t(y - box_.top) * size_t(box_.right - box_.left) + size_t(x - box_.left)] & 0xFFFFFFu;
  }
  // The part of the surface that was copied.
  const RECT& Box() const { return box_; }
  // Pixel (x, y) of row y and its neighbours; y and x must lie inside Box().
  const uint32_t* RowAt(int x, int y) const {
    return pixels_.data() + size_t(y - box_.top) * size_t(box_.right - box_.left) + size_t(x - box_.left);
  }

private:
  RECT box_{0, 0, 0, 0};
  std::vector<uint32_t> pixels_;
};

struct Span1D {
  int start;  // first pixel
  int length;
};

// A negative extent runs leftwards (upwards) from the origin pixel itself.
Span1D Normal(int origin, int extent) {
  return extent < 0 ? Span1D{origin + extent + 1, -extent} : Span1D{origin, extent};
}

// Source index (0-based, within the source span) for destination index i.
int MapIndex(int i, int destLength, int srcLength, bool mirror) {
  int s = int(((int64_t(2) * i + 1) * srcLength) / (int64_t(2) * destLength));
  s = std::clamp(s, 0, srcLength - 1);
  return mirror ? srcLength - 1 - s : s;
}

// Copies whole rows where a pixel is only moved: source pixels keep their
// colour and become opaque, as the general path does.
void CopyRow(uint32_t* to, const uint32_t* from, int count) {
  for (int i = 0; i < count; ++i) to[i] = from[i] | 0xFF000000u;
}

// Rows from a source of the same size (no stretching or mirroring) onto the
// visible parts of target, where source pixels exist.
void CopyUnscaled(const Painter& p, const RECT& target, const SourcePixels& source, int offsetX, int offsetY) {
  const RECT& box = source.Box();
  const RECT have{box.left + offsetX, box.top + offsetY, box.right + offsetX, box.bottom + offsetY};
  RECT reach;
  if (!IntersectRects(target, have, &reach)) return;
  p.ForEachVisible(reach, [&](const RECT& part) {
    Surface* out = p.Target();
    for (int py = part.top; py < part.bottom; ++py)
      CopyRow(out->Row(py) + part.left, source.RowAt(part.left - offsetX, py - offsetY), part.right - part.left);
  });
}

void FillRows(const Painter& p, const RECT& target, uint32_t pixel) {
  p.ForEachVisible(target, [&](const RECT& part) {
    Surface* out = p.Target();
    for (int py = part.top; py < part.bottom; ++py)
      FillPixels(out->Row(py) + part.left, part.right - part.left, pixel);
  });
}

BOOL Blit(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
          DWORD rop, std::optional<COLORREF> transparent) {
  DeviceContext* d = DCFromHandle(dest);
  if (!d) return FALSE;
  bool useSource = transparent || RopUsesSource(rop);
  DeviceContext* s = useSource ? DCFromHandle(src) : nullptr;
  if (useSource && !s) return FALSE;
  if (width == 0 || height == 0 || (useSource && (srcWidth == 0 || srcHeight == 0))) return TRUE;
  Painter p(*d);
  if (!p.Valid()) return TRUE;

  Span1D dx = Normal(d->DX(x), width), dy = Normal(d->DY(y), height);
  Span1D sx{0, 1}, sy{0, 1};
  bool mirrorX = false, mirrorY = false;
  std::optional<SourcePixels> source;
  if (useSource) {
    Surface* from = s->Target();
    if (!from) return TRUE;
    s->PrepareDraw();
    sx = Normal(s->DX(xSrc), srcWidth);
    sy = Normal(s->DY(ySrc), srcHeight);
    mirrorX = (width < 0) != (srcWidth < 0);
    mirrorY = (height < 0) != (srcHeight < 0);
    source.emplace(*from, RECT{sx.start, sy.start, sx.start + sx.length, sy.start + sy.length});
  }
  bool usePattern = RopUsesPattern(rop) && !transparent;
  const LOGBRUSH brush = d->Brush();
  COLORREF transparentRgb = transparent ? (ColorToPixel(*transparent) & 0xFFFFFFu) : 0;

  RECT target{dx.start, dy.start, dx.start + dx.length, dy.start + dy.length};
  // The common cases need no raster operation per pixel.
  if (source && !transparent && rop == SRCCOPY && dx.length == sx.length && dy.length == sy.length && !mirrorX &&
      !mirrorY) {
    CopyUnscaled(p, target, *source, dx.start - sx.start, dy.start - sy.start);
    return TRUE;
  }
  if (!useSource && !transparent && (rop == BLACKNESS || rop == WHITENESS || (rop == PATCOPY && brush.lbStyle == BS_SOLID))) {
    const uint32_t rgb = rop == BLACKNESS ? 0 : rop == WHITENESS ? 0xFFFFFFu : ColorToPixel(brush.lbColor) & 0xFFFFFFu;
    FillRows(p, target, 0xFF000000u | rgb);
    return TRUE;
  }
  p.ForEachVisible(target, [&](const RECT& part) {
    Surface* out = p.Target();
    for (int py = part.top; py < part.bottom; ++py) {
      uint32_t* row = out->Row(py);
      int srcY = sy.start + MapIndex(py - dy.start, dy.length, sy.length, mirrorY);
      for (int px = part.left; px < part.right; ++px) {
        uint32_t sourcePixel = 0;
        if (source) {
          std::optional<uint32_t> got = source->At(sx.start + MapIndex(px - dx.start, dx.length, sx.length, mirrorX), srcY);
          if (!got) continue;
          sourcePixel = *got;
          if (transparent) {
            if (sourcePixel != transparentRgb) row[px] = 0xFF000000u | sourcePixel;
            continue;
          }
        }
        uint32_t pattern = 0;
        COLORREF color;
        if (usePattern && BrushColorAt(brush, *d, px, py, &color)) pattern = ColorToPixel(color) & 0xFFFFFFu;
        row[px] = 0xFF000000u | ApplyRop3(rop, pattern, sourcePixel, row[px] & 0xFFFFFFu);
      }
    }
  });
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (RopUsesSource(rop)) return FALSE;
  return Blit(dc, x, y, width, height, 0, 0, 0, 0, 0, rop, std::nullopt);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  return Blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, std::nullopt);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  return Blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, std::nullopt);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent) {
  if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
  return Blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY, COLORREF(transparent));
}

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  Painter p(*d);
  Surface* s = p.Target();
  if (!s) return FALSE;
  auto toDevice = [&](const RECT& r) { return NormalRect(d->DX(r.left), d->DY(r.top), d->DX(r.right), d->DY(r.bottom)); };
  const RECT whole{0, 0, s->Width(), s->Height()};
  RECT area = scroll ? toDevice(*scroll) : whole;
  // Without a clip rectangle the moved pixels may land anywhere in the context.
  RECT limit = clip ? toDevice(*clip) : whole;
  SourcePixels before(*s, area);
  CopyUnscaled(p, limit, before, dx, dy);
  // What the move left uncovered, back in logical coordinates.
  Region moved(area);
  moved.Offset(dx, dy);
  RECT scrolled{};
  IntersectRects(area, limit, &scrolled);
  Region uncovered = Region::Combine(Region(scrolled), moved, RGN_DIFF);
  uncovered.Offset(-d->DX(0), -d->DY(0));
  if (Region* out = RegionFromHandle(update)) *out = uncovered;
  if (updateRect) *updateRect = uncovered.Box();
  return TRUE;
}
