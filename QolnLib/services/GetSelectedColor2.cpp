/*
 * Shifts the three low bytes of a colour separately, so no channel carries into its neighbour.
 */
#include "QolnLib/services/GetSelectedColor2.h"

#include <cstdint>

namespace {

unsigned Shift(unsigned channel, unsigned delta) {
  // Signed 64-bit arithmetic lets the result go below zero: 130 lowered by 200 is -70, clamped to
  // 0.
  const int64_t c = channel;
  const int64_t moved = channel >= 128 ? c - int64_t(delta) : c + int64_t(delta);
  return unsigned(moved < 0 ? 0 : moved > 255 ? 255 : moved);
}

}  // namespace

unsigned GetSelectedColor2(unsigned color, unsigned dRed, unsigned dGreen, unsigned dBlue) {
  const unsigned red = Shift(color & 0xFFu, dRed);
  const unsigned green = Shift((color >> 8) & 0xFFu, dGreen);
  const unsigned blue = Shift((color >> 16) & 0xFFu, dBlue);
  return red | (green << 8) | (blue << 16);
}
