/*
 * Keeps width_, height_ and pixels_ in step: Resize sets all three or, for a refused size, empties
 * the buffer through Clear.
 */
#include "platform/image/PixelBuffer.h"

#include <algorithm>

#include "platform/rtl/PagesNow.h"

PixelBuffer::PixelBuffer(int32_t width, int32_t height, uint32_t fill) { Resize(width, height, fill); }

bool PixelBuffer::Resize(int32_t width, int32_t height, uint32_t fill) {
  if (!ImageSizeAllowed(width, height)) {
    Clear();
    // The buffer is empty either way, but 0 x 5 returns false.
    return width == 0 && height == 0;
  }
  width_ = width;
  height_ = height;
  // Every pixel is written at once: a picture's pages come in a call rather
  // than a fault each.
  ReserveNow(pixels_, size_t(width) * size_t(height));
  // Overwrites every pixel, so no old content survives a resize.
  pixels_.assign(size_t(width) * size_t(height), fill);
  return true;
}

void PixelBuffer::Fill(uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

void PixelBuffer::Clear() {
  width_ = 0;
  height_ = 0;
  pixels_.clear();
  // clear() alone would keep the capacity; this asks for the memory back.
  pixels_.shrink_to_fit();
}

uint32_t PixelBuffer::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

void PixelBuffer::SetPixel(int32_t x, int32_t y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = pixel;
}
