// The one-pass fill of a shape with a one-pixel outline paints exactly what
// filling the shape less its border with the brush, then the border with the
// pen colour, paints: for solid, hatched and null brushes, several raster
// operations, a clipped DC, and masks cut by their box or by the surface.
// Pies and chords drawn again and again a row lower, as the sides of a 3-D
// pie are, paint what masks made afresh for each row paint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Raster.h"
#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

constexpr int kW = 90, kH = 70;

// A background of many colours, so that every raster operation shows.
void Paint(GdiTestCanvas& c) {
  Surface* s = GetDCSurface(c.dc);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s->Row(y)[x] = 0xFF000000u | uint32_t((x * 37 + y * 11) * 2654435761u >> 8);
}

std::vector<ShapeMask> Masks() {
  std::vector<ShapeMask> masks;
  masks.push_back(ShapeMask::Sector(RECT{5, 5, 80, 60}, POINT{200, 30}, POINT{40, -100}, false));
  masks.push_back(ShapeMask::Sector(RECT{5, 5, 80, 60}, POINT{-100, 0}, POINT{0, -100}, false));  // over half
  masks.push_back(ShapeMask::Sector(RECT{-20, -10, 60, 50}, POINT{60, 0}, POINT{0, 60}, true));    // chord, cut
  masks.push_back(ShapeMask::Ellipse(RECT{40, 30, 130, 110}));                                      // past the surface
  masks.push_back(ShapeMask::Rect(RECT{10, 10, 30, 12}));                                           // two rows
  ShapeMask ring = ShapeMask::Ellipse(RECT{10, 5, 70, 65});
  masks.push_back(ring.Minus(ShapeMask::Ellipse(RECT{25, 20, 55, 50})));                            // a hole
  return masks;
}

struct Style {
  LOGBRUSH brush;
  int rop;
  int bkMode;
  bool clipped;
};

TEST(MaskOutline, OnePassEqualsBrushThenBorder) {
  const COLORREF pen = RGB(10, 200, 30);
  const Style styles[] = {
      {{BS_SOLID, RGB(200, 20, 40), 0}, R2_COPYPEN, OPAQUE, false},
      {{BS_SOLID, RGB(10, 200, 30), 0}, R2_COPYPEN, OPAQUE, false},  // the pen's own colour
      {{BS_SOLID, RGB(10, 200, 30), 0}, R2_COPYPEN, OPAQUE, true},
      {{BS_SOLID, RGB(200, 20, 40), 0}, R2_XORPEN, OPAQUE, false},
      {{BS_SOLID, RGB(200, 20, 40), 0}, R2_MASKPEN, OPAQUE, true},
      {{BS_HATCHED, RGB(0, 0, 255), HS_DIAGCROSS}, R2_COPYPEN, TRANSPARENT, false},
      {{BS_HATCHED, RGB(0, 0, 255), HS_CROSS}, R2_NOTXORPEN, OPAQUE, true},
      {{BS_NULL, 0, 0}, R2_COPYPEN, OPAQUE, false},
  };
  int shapeIndex = 0;
  for (const ShapeMask& mask : Masks()) {
    for (const Style& style : styles) {
      GdiTestCanvas onePass(kW, kH), twoSteps(kW, kH);
      for (GdiTestCanvas* c : {&onePass, &twoSteps}) {
        Paint(*c);
        SetROP2(c->dc, style.rop);
        SetBkMode(c->dc, style.bkMode);
        SetBkColor(c->dc, RGB(255, 255, 0));
        if (style.clipped) IntersectClipRect(c->dc, 12, 8, 61, 47);
      }
      {
        Painter p(*DCFromHandle(onePass.dc));
        FillMaskWithOutline(p, mask, style.brush, pen);
      }
      {
        Painter p(*DCFromHandle(twoSteps.dc));
        const ShapeMask border = mask.Border(1);
        FillMaskWithBrush(p, mask.Minus(border), style.brush);
        FillMaskWithColor(p, border, pen);
      }
      ASSERT_EQ(onePass.Snapshot(), twoSteps.Snapshot())
          << "shape " << shapeIndex << ", brush style " << style.brush.lbStyle << ", rop " << style.rop;
    }
    ++shapeIndex;
  }
}

TEST(MaskOutline, SectorsStackedRowByRowEqualFreshMasks) {
  struct Sector {
    RECT box;
    POINT start, end;  // relative to the box's top left
    bool chord;
  };
  // Under and over half a turn, a sliver, equal radials, a chord, and boxes
  // that the surface cuts at the left and right.
  const Sector sectors[] = {
      {RECT{10, 0, 70, 30}, {200, -40}, {-100, -40}, false}, {RECT{10, 0, 70, 30}, {-100, -40}, {200, -40}, false},
      {RECT{5, 0, 60, 41}, {100, 20}, {100, 21}, false},     {RECT{5, 0, 60, 41}, {0, -50}, {0, -50}, false},
      {RECT{-15, 0, 40, 24}, {60, 0}, {0, 60}, true},        {RECT{50, 0, 120, 36}, {-60, 12}, {30, 90}, false},
  };
  const COLORREF colours[] = {RGB(200, 20, 40), RGB(10, 120, 220)};
  for (size_t k = 0; k < std::size(sectors); ++k) {
    const Sector& sec = sectors[k];
    GdiTestCanvas drawn(kW, kH), fresh(kW, kH);
    const RECT limit{-3, -3, kW + 3, kH + 3};
    // From above the surface to below it, two colours, so every row's pixels
    // show which shape painted them last; the outline is in a third colour on
    // odd rows so that both kinds of shape go through the store.
    for (int dy = -30; dy < kH + 10; ++dy) {
      const COLORREF fill = colours[(dy + 30) % 2];
      const COLORREF frame = dy % 3 == 0 ? RGB(0, 0, 0) : fill;
      const RECT box{sec.box.left, sec.box.top + dy, sec.box.right, sec.box.bottom + dy};
      const POINT start{sec.box.left + sec.start.x, box.top + sec.start.y};
      const POINT end{sec.box.left + sec.end.x, box.top + sec.end.y};
      HPEN pen = CreatePen(PS_SOLID, 1, frame);
      HBRUSH brush = CreateSolidBrush(fill);
      HGDIOBJ oldPen = SelectObject(drawn.dc, pen), oldBrush = SelectObject(drawn.dc, brush);
      if (sec.chord)
        Chord(drawn.dc, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
      else
        Pie(drawn.dc, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
      SelectObject(drawn.dc, oldPen);
      SelectObject(drawn.dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
      Painter p(*DCFromHandle(fresh.dc));
      FillMaskWithOutline(p, ShapeMask::Sector(box, start, end, sec.chord, &limit), LOGBRUSH{BS_SOLID, fill, 0},
                          frame);
    }
    ASSERT_EQ(drawn.Snapshot(), fresh.Snapshot()) << "sector " << k;
  }
}

}  // namespace
