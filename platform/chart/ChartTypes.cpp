#include "platform/chart/ChartTypes.h"

#include "platform/vcl/Graphics.h"

namespace chartcolor {

TColor Shade(TColor c, int factor) {
  c = ColorToRGB(c);
  auto channel = [factor](int v) {
    int r = factor <= 100 ? v * factor / 100 : v + (255 - v) * (factor - 100) / 100;
    return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
  };
  return MakeColor(channel(ColorRed(c)), channel(ColorGreen(c)), channel(ColorBlue(c)));
}

TColor Palette(int index) {
  static constexpr TColor colors[] = {clRed,    clGreen,  clYellow, clBlue,   clFuchsia, clTeal,
                                      clNavy,   clMaroon, clLime,   clOlive,  clPurple,  clAqua,
                                      clGray,   MakeColor(255, 128, 0), clSilver, clBlack};
  constexpr int n = int(sizeof(colors) / sizeof(colors[0]));
  return colors[((index % n) + n) % n];
}

TColor Resolve(TColor c, TColor fallback) {
  if (c == clTeeColor || c == clNone) return ColorToRGB(fallback);
  return ColorToRGB(c);
}

}  // namespace chartcolor
