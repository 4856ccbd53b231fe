// The driver's numbered presets: 10 pens, 15 brushes and 8 fonts, made once
// with the driver so that drawing never creates a GDI object.
#include "QolnLib/display/vDisplayDriver.h"

#include <memory>

#include "platform/vcl/Graphics.h"
#include "platform/win32/SysColors.h"

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetPresetPenColor(int32_t n, TColor colour) {
  if (vPen* pen = PenPreset(n)) {
    pen->color = colour;
    VPenToVLOGPEN(pen, &pen->logPen);
    pen->CreateHandleFromLog();
  }
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetPresetBrushColor(int32_t n, TColor colour) {
  if (vBrush* brush = BrushPreset(n)) {
    brush->color = colour;
    VBrushToVLOGBRUSH(brush, &brush->logBrush);
    brush->CreateHandleFromLog();
  }
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::LoadPresets() {
  // The values go to the numbers of the first set, even when the lists held items already.
  for (int i = 0; i < 10; ++i) Pens.Add(std::make_unique<vPen>().release());
  auto pen = [this](int32_t n, TColor colour, uint8_t mode, int8_t style, int32_t width) {
    vPen* p = PenPreset(n);
    if (!p) return;
    p->color = colour;
    p->mode = mode;
    p->style = style;
    p->width = width;
    VPenToVLOGPEN(p, &p->logPen);
    p->CreateHandleFromLog();
  };
  pen(1, 0xFFFFF0, 4, PS_SOLID, 1);
  pen(2, 0x808080, 4, PS_SOLID, 1);
  pen(3, 0x000000, 4, PS_SOLID, 1);
  pen(4, 0xC0C0C0, 4, PS_SOLID, 1);
  pen(5, 0x000000, 3, PS_SOLID, 1);  // inverse mode, kept for callers
  pen(7, 0xC0C0C0, 4, PS_SOLID, 1);  // vertical grid lines
  pen(8, 0xC0C0C0, 4, PS_SOLID, 1);  // horizontal grid lines
  pen(9, 0x000000, 4, PS_DOT, 1);
  pen(6, 0x008000, 4, PS_SOLID, 3);

  for (int i = 0; i < 15; ++i) Brushes.Add(std::make_unique<vBrush>().release());
  auto brush = [this](int32_t n, TColor colour, int8_t style) {
    vBrush* b = BrushPreset(n);
    if (!b) return;
    b->color = colour;
    b->style = style;
    VBrushToVLOGBRUSH(b, &b->logBrush);
    b->CreateHandleFromLog();
  };
  brush(1, 0xFFFFFF, BS_SOLID);
  brush(2, 0xFFFFFF, BS_SOLID);
  brush(3, 0x808080, BS_SOLID);
  brush(4, 0x000000, BS_SOLID);
  brush(5, 0xC0C0C0, BS_SOLID);
  brush(6, 0x800000, BS_SOLID);
  brush(7, 0x404040, BS_SOLID);
  // System colours are read once, here.
  brush(8, TColor(GetSysColor(COLOR_BTNFACE)), BS_SOLID);
  brush(9, TColor(GetSysColor(COLOR_WINDOW)), BS_SOLID);
  brush(10, TColor(GetSysColor(COLOR_WINDOW)), BS_HOLLOW);
  brush(14, 0xDBD18A, BS_SOLID);  // selection
  brush(11, 0x808000, BS_SOLID);  // focus
  brush(12, 0x7C97AF, BS_SOLID);  // marked line
  brush(13, 0xE0E0E0, BS_SOLID);  // background outside the content

  for (int i = 0; i < 8; ++i) Fonts.Add(std::make_unique<vFont>().release());
  constexpr TColor kInks[8] = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x0000FF};
  for (int32_t n = 1; n < 8; ++n) {
    vFont* f = FontPreset(n);
    if (!f) continue;
    f->ink = kInks[n];
    if (n == 5 || n == 6) {
      // Only the bold ones need a new GDI font: the ink is set when the font is applied.
      f->style |= vfsBold;
      VFontToVLOGFONT(f, &f->logFont);
      f->CreateHandleFromLog();
    }
  }
}

template void vDisplayDriver<TCanvas>::LoadPresets();
template void vDisplayDriver<TCanvas>::SetPresetPenColor(int32_t, TColor);
template void vDisplayDriver<TCanvas>::SetPresetBrushColor(int32_t, TColor);
