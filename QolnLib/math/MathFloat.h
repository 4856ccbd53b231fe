// Floating-point failures. Traps are masked on this platform, so the engine
// tests what a computation gave and raises the run time's floating-point error
// where the hardware would have trapped: a result that is not a number from
// operands that are, or an infinite result from finite operands.
#pragma once

#include <cmath>

#include "platform/rtl/Exceptions.h"

inline void CheckFloatResult(long double result, long double a, long double b) {
  if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) throw EInvalidOp();
  if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) throw EOverflow();
}

// a raised to b in the 80-bit format: 0 to a negative power divides by zero.
inline long double CheckedPower(long double a, long double b) {
  const long double r = std::pow(a, b);
  if (std::isinf(r) && a == 0 && std::isfinite(b)) throw EZeroDivide();
  CheckFloatResult(r, a, b);
  return r;
}

// A value held in 64 bits, for the computations made in that precision; a
// finite value beyond the double range overflows as the conversion would.
inline double ToDouble64(long double v) {
  const double d = static_cast<double>(v);
  if (std::isinf(d) && std::isfinite(v)) throw EOverflow();
  return d;
}
