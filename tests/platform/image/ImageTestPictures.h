// Pictures the image file tests share.
#pragma once

#include "platform/image/PixelBuffer.h"

// Four flat colours in quarters, with a one-pixel diagonal of a fifth, so
// orientation mistakes (flips, swapped channels) show.
inline PixelBuffer FourColourPicture(int32_t width, int32_t height) {
  PixelBuffer p(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      uint32_t c = !right && !bottom ? PackArgb(255, 0, 0)
                   : right && !bottom ? PackArgb(0, 200, 0)
                   : !right           ? PackArgb(10, 20, 250)
                                      : PackArgb(255, 255, 255);
      p.SetPixel(x, y, c);
    }
  return p;
}

// Far more than 256 colours: red along x, green along y, blue mixed.
inline PixelBuffer GradientPicture(int32_t width, int32_t height) {
  PixelBuffer p(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      p.SetPixel(x, y, PackArgb(uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)),
                                uint8_t((x + y) * 255 / (width + height - 2))));
  return p;
}

inline int ChannelDistance(uint32_t a, uint32_t b) {
  auto d = [](int u, int v) { return u > v ? u - v : v - u; };
  int m = d(ArgbRed(a), ArgbRed(b));
  if (d(ArgbGreen(a), ArgbGreen(b)) > m) m = d(ArgbGreen(a), ArgbGreen(b));
  if (d(ArgbBlue(a), ArgbBlue(b)) > m) m = d(ArgbBlue(a), ArgbBlue(b));
  return m;
}
