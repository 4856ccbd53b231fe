// A memory DC on a white 32-bit bitmap for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Gdi.h"

// Owns a memory DC with its bitmap and reads the pixels straight from the DC's surface. The
// handles are public so that tests can pass them to GDI calls, but the destructor releases them,
// so a test must not delete them.
class GdiTestCanvas {
public:
  GdiTestCanvas(int width, int height) : width_(width), height_(height) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(0, width, height);
    old = SelectObject(dc, bitmap);
    Clear(RGB(255, 255, 255));
  }
  ~GdiTestCanvas() {
    // The bitmap has to leave the DC before it is deleted, so the original one is selected back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // A copy would release the same handles a second time.
  GdiTestCanvas(const GdiTestCanvas&) = delete;
  GdiTestCanvas& operator=(const GdiTestCanvas&) = delete;

  // Writes to the surface directly, so the brush and raster operation selected in the DC play no
  // part.
  void Clear(COLORREF color) { GetDCSurface(dc)->Fill(ColorToPixel(color)); }
  COLORREF At(int x, int y) const { return PixelToColor(GetDCSurface(dc)->Pixel(x, y)); }
  int Count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += At(x, y) == color;
    return n;
  }
  // Pixels of a colour inside [l, r) x [t, b).
  int CountIn(COLORREF color, int l, int t, int r, int b) const {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += At(x, y) == color;
    return n;
  }
  std::vector<uint32_t> Snapshot() const {
    std::vector<uint32_t> out;
    const Surface& s = *GetDCSurface(dc);
    for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.Row(y), s.Row(y) + s.Width());
    return out;
  }
  // Bounding box of the pixels that are not `background`; all zero when none.
  RECT Ink(COLORREF background) const {
    // The box starts inside out, so the first pixel found sets all four sides. A lone pixel at (3,
    // 4) gives {3, 4, 4, 5}.
    RECT box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != background) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    // Any pixel found makes right at least 1, so 0 means that there was none.
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
  }

  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;

private:
  int width_;
  int height_;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
