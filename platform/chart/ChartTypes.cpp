/*
 * Registers the streamed properties of the chart's pen, gradient and zoom settings, copies them
 * with Assign, and works out the colours used in drawing. Limits on pen and zoom values sit in the
 * property setters here, so they hold for values that arrive through the property system; code
 * that writes the public fields directly goes past them. The colour helpers keep no state and
 * return plain RGB.
 */
#include "platform/chart/ChartTypes.h"

#include "platform/vcl/Graphics.h"

VCL_DEFINE_CLASS(TChartPen)
void TChartPen::RegisterProperties(TPropertyRegistrar<TChartPen>& r) {
  r.Boolean("Visible", &TChartPen::Visible, &TChartPen::Visible).SetDefault(true);
  r.Integer("Color", &TChartPen::Color, &TChartPen::Color);
  r.Integer("Width", &TChartPen::Width, [](TChartPen& p, int v) { p.Width = v < 0 ? 0 : v; }).SetDefault(1);
  // A style outside 0..6 becomes 0 instead of being pulled to the nearer end, so 9 gives 0, not 6.
  r.Integer("Style", &TChartPen::Style, [](TChartPen& p, int v) { p.Style = v < 0 || v > 6 ? 0 : v; }).SetDefault(0);
}

void TChartPen::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartPen*>(source);
  // A source of another class, or null, is left to the base class and changes nothing here.
  if (!s) return TPersistent::Assign(source);
  Visible = s->Visible;
  Color = s->Color;
  Width = s->Width;
  Style = s->Style;
}

VCL_DEFINE_CLASS(TChartGradient)
void TChartGradient::RegisterProperties(TPropertyRegistrar<TChartGradient>& r) {
  r.Boolean("Visible", &TChartGradient::Visible, &TChartGradient::Visible).SetDefault(false);
  r.Integer("StartColor", &TChartGradient::StartColor, &TChartGradient::StartColor).SetDefault(clWhite);
  r.Integer("EndColor", &TChartGradient::EndColor, &TChartGradient::EndColor).SetDefault(clSilver);
}

void TChartGradient::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartGradient*>(source);
  if (!s) return TPersistent::Assign(source);
  Visible = s->Visible;
  StartColor = s->StartColor;
  EndColor = s->EndColor;
}

VCL_DEFINE_CLASS(TChartZoom)
void TChartZoom::RegisterProperties(TPropertyRegistrar<TChartZoom>& r) {
  r.Boolean("Allow", &TChartZoom::Allow, &TChartZoom::Allow).SetDefault(true);
  r.Boolean("Animated", &TChartZoom::Animated, &TChartZoom::Animated).SetDefault(false);
  // At least one step, so 0 or a negative count is stored as 1.
  r.Integer("AnimatedSteps", &TChartZoom::AnimatedSteps,
            [](TChartZoom& z, int v) { z.AnimatedSteps = v < 1 ? 1 : v; }).SetDefault(8);
  r.Integer("MinimumPixels", &TChartZoom::MinimumPixels, &TChartZoom::MinimumPixels).SetDefault(16);
}

void TChartZoom::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartZoom*>(source);
  if (!s) return TPersistent::Assign(source);
  Allow = s->Allow;
  Animated = s->Animated;
  AnimatedSteps = s->AnimatedSteps;
  MinimumPixels = s->MinimumPixels;
}

namespace chartcolor {

// Up to 100 the factor scales each channel toward 0; above 100 it moves the channel that part of
// its way to 255. A channel of 200 gives 100 at factor 50 and 200 + 55 * 50 / 100 = 227 at 150.
// Factors below 0 or above 200 end at black or white through the clamp.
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
  // The second modulo brings negative indexes into range, since % keeps the sign in C++: with 16
  // colours, -1 gives 15 and 16 gives 0.
  return colors[((index % n) + n) % n];
}

TColor Resolve(TColor c, TColor fallback) {
  // clNone takes the fallback too, so "no colour" cannot be asked for through here. The fallback
  // only goes through ColorToRGB, so it should be a real colour and not clTeeColor.
  if (c == clTeeColor || c == clNone) return ColorToRGB(fallback);
  return ColorToRGB(c);
}

}  // namespace chartcolor
