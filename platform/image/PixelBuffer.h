// Pixels in memory as cairo's ARGB32 keeps them: one native 32-bit word per
// pixel, 0xAARRGGBB (bytes B, G, R, A on this little-endian platform), colour
// premultiplied by alpha. Every image file reader fills a PixelBuffer; every
// writer takes a PixelView, so a drawing surface owned elsewhere can be saved
// without a copy.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t PackArgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF) {
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
constexpr uint8_t ArgbRed(uint32_t p) { return uint8_t(p >> 16); }
constexpr uint8_t ArgbGreen(uint32_t p) { return uint8_t(p >> 8); }
constexpr uint8_t ArgbBlue(uint32_t p) { return uint8_t(p); }
constexpr uint8_t ArgbAlpha(uint32_t p) { return uint8_t(p >> 24); }

// The largest picture a reader accepts or a buffer holds: files name their own
// sizes, and a damaged header must not make us allocate gigabytes.
constexpr int32_t kMaxImageSide = 32767;
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

constexpr bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// A borrowed, read-only picture. stride is the distance in bytes between the
// starts of two rows (at least width * 4).
struct PixelView {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;

  // A view a writer can use: data present, a size it may encode, rows that fit.
  bool Valid() const {
    return data != nullptr && ImageSizeAllowed(width, height) && int64_t(stride) >= int64_t(width) * 4;
  }
  const uint32_t* Row(int32_t y) const {
    return reinterpret_cast<const uint32_t*>(data + int64_t(y) * stride);
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
};

// An owned picture with rows packed tightly (stride = width * 4, which is also
// what cairo asks for ARGB32).
class PixelBuffer {
public:
  PixelBuffer() = default;
  // An empty buffer when the size is not allowed.
  PixelBuffer(int32_t width, int32_t height, uint32_t fill = PackArgb(0, 0, 0));

  // False (and the buffer empty) when the size is not allowed; 0 x 0 empties it.
  bool Resize(int32_t width, int32_t height, uint32_t fill = PackArgb(0, 0, 0));
  void Fill(uint32_t pixel);
  void Clear();

  bool Empty() const { return pixels_.empty(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return width_ * 4; }
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(pixels_.data()); }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }
  uint32_t* Row(int32_t y) { return pixels_.data() + int64_t(y) * width_; }
  const uint32_t* Row(int32_t y) const { return pixels_.data() + int64_t(y) * width_; }

  // Outside the picture: Pixel gives 0 and SetPixel does nothing.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t pixel);

  PixelView View() const { return PixelView{Data(), width_, height_, Stride()}; }

private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};
