// Framed rectangles and progress bars, drawn only through the driver's own
// operations so that they work on every driver. Lines leave out their last
// point and fills their right column and bottom row, as GDI draws them; the
// coordinates below rely on that.
#include "QolnLib/display/vDisplayDriver.h"

#include <cmath>

#include "platform/vcl/Graphics.h"

namespace {

// The preset pens the frames use.
constexpr int32_t kLight = 1;   // near white
constexpr int32_t kShadow = 2;  // grey
constexpr int32_t kDark = 3;    // black
constexpr int32_t kGrid = 4;    // silver

}  // namespace

template <class TCanvasType>
template <class T>
void vDisplayDriver<TCanvasType>::DrawRect(const vRect<T>& r, vFrameStyle style, bool fill) {
  const int32_t L = int32_t(r.left), T0 = int32_t(r.top), R = int32_t(r.right), B = int32_t(r.bottom);
  auto fillIf = [&](int32_t l, int32_t t, int32_t rr, int32_t b) {
    if (fill) FillRect(l, t, rr, b);
  };
  switch (uint8_t(style)) {
    case 0:    // raised 3-D frame
    case 5: {  // sunken frame
      const bool raised = style == 0;
      ApplyPen(raised ? kLight : kShadow);
      Line(R, T0, L, T0);
      LineTo(L, B);
      ApplyPen(raised ? kShadow : kGrid);
      LineTo(R, B);
      LineTo(R, T0 - 1);
      fillIf(L + 1, T0 + 1, R, B);
      break;
    }
    case 1:  // a plain frame in the caller's pen
      Line(R, T0, L, T0);
      LineTo(L, B);
      LineTo(R, B);
      LineTo(R, T0 - 1);
      break;
    case 2:  // no left side
      ApplyPen(kLight);
      Line(L, T0, R, T0);
      ApplyPen(kShadow);
      LineTo(R, B);
      LineTo(L - 1, B);
      fillIf(L, T0 + 1, R, B);
      break;
    case 3:  // no top side
      ApplyPen(kLight);
      Line(L, T0, L, B);
      ApplyPen(kShadow);
      LineTo(R, B);
      LineTo(R, T0);
      fillIf(L + 1, T0, R, B);
      break;
    case 4:  // bottom and right grid lines
      ApplyPen(kGrid);
      Line(L, B, R, B);
      LineTo(R, T0 - 1);
      fillIf(L, T0, R, B);
      break;
    case 6:  // bottom line only
      ApplyPen(kGrid);
      Line(L, B, R + 1, B);
      fillIf(L, T0, R + 1, B);
      break;
    case 7:  // right line only
      ApplyPen(kGrid);
      Line(R, B, R, T0 - 1);
      fillIf(L, T0, R, B + 1);
      break;
    case 8:  // plain fill
      fillIf(L, T0, R + 1, B + 1);
      break;
    case 9:  // raised button
      ApplyPen(kLight);
      Line(R - 2, T0, L, T0);
      LineTo(L, B - 1);
      ApplyPen(kShadow);
      Line(L + 1, B - 1, R - 1, B - 1);
      LineTo(R - 1, T0);
      ApplyPen(kDark);
      Line(L, B, R, B);
      LineTo(R, T0 - 1);
      fillIf(L + 1, T0 + 1, R - 1, B - 1);
      break;
    case 10:
      break;
    case 11:
      InvertRect(vRect<int>(L, T0, R, B));
      break;
    case 12:  // a tab hanging from its top edge, open at the top
    case 13: {  // the same tab closed at the top
      const bool closed = style == 13;
      fillIf(L + 1, T0, R - 1, B - 1);
      ApplyPen(kGrid);  // rounded lower corners
      Line(L, B - 1, L, B);
      LineTo(L + 1, B);
      Line(R, B - 1, R, B);
      LineTo(R - 1, B);
      ApplyPen(kLight);
      Line(L, closed ? T0 + 1 : T0, L, B - 1);
      ApplyPen(kShadow);
      Line(L + 1, B - 1, R - 1, B - 1);
      Line(R - 1, closed ? T0 + 1 : T0, R - 1, B - 1);
      ApplyPen(kDark);
      if (closed) Line(L, T0, R, T0);
      Line(L + 2, B, R - 2, B);
      LineTo(R, B - 2);
      LineTo(R, T0 - 1);
      break;
    }
    case 14:  // pressed button
      ApplyPen(kDark);
      Line(R - 1, T0, L, T0);
      LineTo(L, B);
      ApplyPen(kShadow);
      Line(L + 1, B - 1, R - 1, B - 1);
      LineTo(R - 1, T0);
      ApplyPen(kLight);
      Line(L, B, R, B);
      LineTo(R, T0);
      fillIf(L + 1, T0 + 1, R - 1, B - 1);
      break;
    default:
      break;
  }
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::DrawProgressBar100(int32_t x, int32_t y, int32_t width, int32_t height, bool,
                                                      int32_t percent) {
  constexpr int32_t kBlock = 6;  // filled pixels of a block; one more separates it from the next
  constexpr int32_t kBlockBrush = 6, kRestBrush = 9;
  DrawRect(vRect<int>(x, y, x + width - 1, y + height - 1), vFrameStyle(5), false);
  const int32_t filled = int32_t(std::trunc(static_cast<long double>(percent) * width * 0.01L));
  ApplyPen(kLight);
  const vRect<int> inner(x + 1, y + 1, x + width - 2, y + height - 2);
  DrawRect(inner, vFrameStyle(1), false);
  SetClipRect(inner);
  ApplyPen(kLight);
  int32_t p = x + 2;
  while (p < x + filled - 1) {
    ActivateBrush(kBlockBrush);
    FillRect(p, y + 2, p + kBlock, y + height - 2);
    Line(p + kBlock, y + 2, p + kBlock, y + height - 2);
    p += kBlock + 1;
  }
  RemoveClippings(false);
  ActivateBrush(kRestBrush);
  // A full bar leaves no rest: its rectangle would run backwards over the frame.
  if (p - 1 < x + width - 2) FillRect(p - 1, y + 2, x + width - 2, y + height - 2);
}

template void vDisplayDriver<TCanvas>::DrawRect<int>(const vRect<int>&, vFrameStyle, bool);
template void vDisplayDriver<TCanvas>::DrawProgressBar100(int32_t, int32_t, int32_t, int32_t, bool, int32_t);
