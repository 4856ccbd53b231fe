/*
 * Cuts a picture into equal frames, finds the rectangle of one frame and copies picture parts to a
 * canvas. The functions keep no state: the caller owns the cut and the flag that says it is known,
 * and clears that flag to have the strip cut again. A frame is drawn by passing the rectangle from
 * FrameRectInStrip to DrawImagePart, which DrawImageAt also uses for whole pictures. Two small
 * helpers truncate values within limits and read the modifier keys.
 */
#include "QolnLib/controls/TknobStrip.h"

#include <cmath>
#include <memory>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/Input.h"
#include "QolnLib/controls/Vclutil.h"

bool CutFrameStrip(const TImage* strip, ORIENTATION orientation, int forcedCount, vFrameStrip& out) {
  out = vFrameStrip{};
  if (!strip) return false;
  const int w = strip->Picture()->Width(), h = strip->Picture()->Height();
  if (w <= 0 || h <= 0) return false;
  // The automatic layout ignores a forced count and takes square frames.
  const int forced = orientation == orAuto ? 0 : forcedCount;
  switch (orientation) {
    case orAuto:
      out.vertical = w < h;
      break;
    case orVertical:
      out.vertical = true;
      break;
    case orHorizontal:
      out.vertical = false;
      break;
  }
  if (out.vertical) {
    out.width = w;
    // A picture 32 wide and 320 high gives 10 frames of 32 by 32; forcing 5 gives frames 64 high.
    // Pixels left over from the division belong to no frame.
    out.height = forced > 0 ? h / forced : w;
    out.count = forced > 0 ? forced : h / w;
  } else {
    out.width = forced > 0 ? w / forced : h;
    out.height = h;
    out.count = forced > 0 ? forced : w / h;
  }
  // More frames than pixels would cut frames of no size.
  if (out.width <= 0 || out.height <= 0) out.count = 0;
  return true;
}

bool CutFrameStripOnce(const TImage* strip, ORIENTATION orientation, int forcedCount, vFrameStrip& out,
                       bool& known) {
  if (!strip) {
    out = vFrameStrip{};
    return false;
  }
  if (!known) {
    CutFrameStrip(strip, orientation, forcedCount, out);
    // Set even when the cut gave no frames, so an unsuitable picture is not measured again on each
    // call.
    known = true;
  }
  return true;
}

TRect FrameRectInStrip(const vFrameStrip& strip, int index) {
  // The index is not checked against the count; callers keep it in range.
  if (strip.vertical) return TRect(0, index * strip.height, strip.width, (index + 1) * strip.height);
  return TRect(index * strip.width, 0, (index + 1) * strip.width, strip.height);
}

void DrawImagePart(TCanvas* target, const TRect& dest, const TImage* image, const TRect& source) {
  if (!target || !image || dest.IsEmpty() || source.IsEmpty()) return;
  TGraphic* graphic = image->Picture()->Graphic();
  if (!graphic || graphic->Empty()) return;
  // Other kinds of picture are copied through a bitmap of their pixels.
  std::unique_ptr<TBitmap> converted;
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  if (!bitmap) {
    converted = std::make_unique<TBitmap>();
    converted->Assign(graphic);
    bitmap = converted.get();
  }
  HDC src = bitmap->Canvas()->Handle();
  HDC dst = target->RequiredState(TCanvas::kBrushValid);
  if (!src || !dst) return;
  target->Changing();
  if (image->Transparent())
    TransparentBlt(dst, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top,
                   source.Width(), source.Height(), ColorToColorRef(bitmap->TransparentColor()));
  else
    StretchBlt(dst, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top, source.Width(),
               source.Height(), SRCCOPY);
  target->Changed();
}

void DrawImageAt(TCanvas* target, int x, int y, const TImage* image) {
  if (!image) return;
  const int w = image->Picture()->Width(), h = image->Picture()->Height();
  DrawImagePart(target, TRect(x, y, x + w, y + h), image, TRect(0, 0, w, h));
}

int TruncClamp(double value, int lo, int hi) {
  // NaN and values beyond the limits are dealt with before the cast, because converting a double
  // that does not fit an int is undefined in C++.
  if (std::isnan(value) || value <= double(lo)) return lo;
  if (value >= double(hi)) return hi;
  return int(value);
}

TShiftState KnobKeyShift() {
  vShiftState state;
  if (GetKeyState(VK_SHIFT) < 0) state.Include(vsShift);
  if (GetKeyState(VK_CONTROL) < 0) state.Include(vsCtrl);
  // The conversion also reports a mouse button, which key events have no use for, so it is
  // dropped.
  TMouseButton button = mbLeft;
  TShiftState shift;
  vShiftStateToVCL(state, button, shift);
  return shift;
}
