// The decimal digits of a double as the floating-point formatters work from
// them: the shortest digits that read back as the same double, so a text never
// shows binary noise ("123456789012.35", not "...350006"); rounding is then
// half away from zero on those digits. Internal to the run-time library.
#pragma once

#include <string>

namespace floatdigits {

// value = 0.d1d2d3... x 10^exponent; digits carry no trailing zeros, empty is zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double v);
// Keeps the first `keep` digits, rounding half away from zero.
void KeepDigits(Decimal& d, int keep);
// At most `significant` digits and at most `decimals` digits after the point.
void RoundTo(Decimal& d, int significant, int decimals);
std::string IntegerDigits(const Decimal& d);   // "" below 1
std::string FractionDigits(const Decimal& d);  // after the point
std::string PaddedNumber(int v, int width);
// "NAN", "INF", "-INF", or nullptr for a finite value.
const char* NonFiniteText(double v);

}  // namespace floatdigits
