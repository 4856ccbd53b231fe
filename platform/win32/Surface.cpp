#include "platform/win32/Surface.h"

#include <algorithm>

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

Surface::Surface(int width, int height, bool bottomUp)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bottomUp_(bottomUp) {
  if (width_ == 0 || height_ == 0 || int64_t(width_) * int64_t(height_) > kMaxPixels) width_ = height_ = 0;
  pixels_.assign(size_t(width_) * size_t(height_), kBlack);
}

void Surface::Fill(uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

void Surface::Resize(int width, int height) {
  Surface resized(width, height, bottomUp_);
  int w = std::min(width_, resized.width_);
  int h = std::min(height_, resized.height_);
  for (int y = 0; y < h; ++y) std::copy(Row(y), Row(y) + w, resized.Row(y));
  *this = std::move(resized);
}
