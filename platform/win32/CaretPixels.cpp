// The caret's pixels: the drawing library's half of the caret. Drawing
// inverts the caret's rectangle where its window shows and keeps, for every
// pixel, what it was and what the caret made of it; erasing puts back only
// the pixels that still show the caret, so whatever was painted over a shown
// caret survives its erasing instead of being inverted into a ghost.
#include <algorithm>
#include <vector>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSurface.h"

namespace {

struct CaretPixel {
  int x, y;
  uint32_t before, after;
};

struct Drawn {
  HWND root = 0;
  std::vector<CaretPixel> pixels;
};

Drawn& D() {
  static Drawn drawn;
  return drawn;
}

RECT Bounds(const std::vector<CaretPixel>& pixels) {
  if (pixels.empty()) return RECT{0, 0, 0, 0};
  RECT r{pixels.front().x, pixels.front().y, pixels.front().x + 1, pixels.front().y + 1};
  for (const CaretPixel& p : pixels) {
    r.left = std::min<LONG>(r.left, p.x);
    r.top = std::min<LONG>(r.top, p.y);
    r.right = std::max<LONG>(r.right, p.x + 1);
    r.bottom = std::max<LONG>(r.bottom, p.y + 1);
  }
  return r;
}

}  // namespace

void EraseCaretPixels(HWND* root, RECT* area) {
  Drawn& d = D();
  *root = d.root;
  *area = Bounds(d.pixels);
  if (Surface* surface = IsWindow(d.root) ? GetWindowSurface(d.root) : nullptr)
    for (const CaretPixel& p : d.pixels)
      if (surface->Contains(p.x, p.y) && surface->Pixel(p.x, p.y) == p.after) surface->SetPixel(p.x, p.y, p.before);
  d = Drawn{};
}

void DrawCaretPixels(HWND hwnd, const RECT& rect, HWND* root, RECT* area) {
  Drawn& d = D();
  if (!d.pixels.empty()) {
    HWND oldRoot;
    RECT oldArea;
    EraseCaretPixels(&oldRoot, &oldArea);
  }
  *root = 0;
  *area = RECT{0, 0, 0, 0};
  const WindowSurfaceHooks& hooks = GetWindowSurfaceHooks();
  if (!IsWindowVisible(hwnd) || !hooks.AcquireDC || !hooks.ReleaseDC) return;
  HDC dc = hooks.AcquireDC(hwnd, &rect);
  DeviceContext* context = DCFromHandle(dc);
  Surface* surface = context ? context->Target() : nullptr;
  if (surface) {
    d.root = GetAncestor(hwnd, GA_ROOT);
    for (const RECT& r : context->ClipRects())
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          const uint32_t before = surface->Pixel(x, y);
          const uint32_t after = before ^ 0x00FFFFFFu;
          surface->SetPixel(x, y, after);
          d.pixels.push_back(CaretPixel{x, y, before, after});
        }
    *root = d.root;
    *area = Bounds(d.pixels);
  }
  if (dc) hooks.ReleaseDC(hwnd, dc);
}
