#include "platform/win32/Surface.h"

#include <algorithm>
#include <cstring>

void FillPixels(uint32_t* p, ptrdiff_t count, uint32_t pixel) {
  if (count <= 0) return;
  const size_t n = size_t(count);
  const uint8_t byte = uint8_t(pixel);
  if (pixel == byte * 0x01010101u) {
    std::memset(p, byte, n * sizeof(uint32_t));
    return;
  }
  // A few pixels set one by one, then copied onward in doubling pieces, each
  // small enough to be read back from the first-level cache.
  constexpr size_t kSeed = 16, kMaxPiece = 4096;
  size_t done = std::min(n, kSeed);
  for (size_t i = 0; i < done; ++i) p[i] = pixel;
  while (done < n) {
    const size_t take = std::min({done, n - done, kMaxPiece});
    std::memcpy(p + done, p, take * sizeof(uint32_t));
    done += take;
  }
}

Surface::Surface(int width, int height, bool bottomUp, uint32_t pixel)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bottomUp_(bottomUp) {
  if (width_ == 0 || height_ == 0 || int64_t(width_) * int64_t(height_) > kMaxPixels) width_ = height_ = 0;
  pixels_.resize(size_t(width_) * size_t(height_));
  Fill(pixel);
}

void Surface::Fill(uint32_t pixel) { FillPixels(pixels_.data(), ptrdiff_t(pixels_.size()), pixel); }

void Surface::Resize(int width, int height) {
  Surface resized(width, height, bottomUp_);
  int w = std::min(width_, resized.width_);
  int h = std::min(height_, resized.height_);
  for (int y = 0; y < h; ++y) std::copy(Row(y), Row(y) + w, resized.Row(y));
  *this = std::move(resized);
}
