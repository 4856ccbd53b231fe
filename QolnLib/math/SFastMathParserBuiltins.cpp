// The evaluator's 18 built-in functions.
#include <cmath>
#include <numbers>

#include "QolnLib/math/MathFloat.h"
#include "QolnLib/math/SFastMathParser.h"

namespace {

// Toward zero, then the low 32 bits read as a signed 32-bit integer: values
// beyond that range wrap. A value with no 64-bit integer fails as the hardware
// conversion would.
long double Truncated(long double x) {
  // The test has to precede the cast, which is undefined for NaN and for values beyond 64 bits.
  // NaN needs its own check because comparing it with the limit gives false.
  if (std::isnan(x) || std::fabs(x) >= 9223372036854775808.0L) throw EInvalidOp();
  const int64_t whole = static_cast<int64_t>(x);
  // For example, 2147483648 becomes -2147483648 and 4294967297 becomes 1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

VARCONTAINER Number(long double value) {
  VARCONTAINER v;
  v.SetNumber(value);
  return v;
}

VARCONTAINER Compute(TParserFunc f, const VARCONTAINER& arg) {
  const long double x = arg.AsNumber();
  long double r = 0;
  switch (f) {
    case pfAtan:
      return Number(std::atan(x));
    case pfCos:
      r = std::cos(x);
      CheckFloatResult(r, x, 0);
      return Number(r);
    case pfSin:
      r = std::sin(x);
      CheckFloatResult(r, x, 0);
      return Number(r);
    case pfTan: {
      const long double c = std::cos(x);
      CheckFloatResult(c, x, 0);
      if (c == 0) RaiseParseError(mpeDivideByZero);
      const long double s = std::sin(x);
      r = s / c;
      CheckFloatResult(r, s, c);
      return Number(r);
    }
    case pfAbs:
      return Number(std::fabs(ToDouble64(x)));
    case pfExp: {
      const double e = std::exp(ToDouble64(x));
      CheckFloatResult(e, x, 0);
      return Number(e);
    }
    case pfLn:
      // Written as a negation so that NaN is refused along with 0 and negative numbers.
      if (!(x > 0)) RaiseParseError(mpeLog);
      return Number(std::log(ToDouble64(x)));
    case pfLog10:
      if (!(x > 0)) RaiseParseError(mpeLog);
      return Number(std::log(ToDouble64(x)) / std::log(10.0));
    case pfSqrt:
      if (!(x >= 0)) RaiseParseError(mpeSqrt);
      return Number(std::sqrt(x));
    case pfSqr:
      return arg * arg;
    case pfInt:
    case pfRound:
      // Both add 0.5 and cut toward zero: int(-2.5) and round(-2.7) are -2.
      return Number(Truncated(x + 0.5L));
    case pfFrac:
      return Number(x - Truncated(x));
    case pfTrunc:
      return Number(Truncated(x));
    case pfAsin: {
      if (!(x >= -1 && x <= 1)) return Number(std::numbers::pi_v<long double> / 2);
      const long double d = std::sqrt(1 - x * x);
      // An argument of 1 or -1 makes the root 0. Floating-point division would carry on with an
      // infinity, so the exception is thrown by hand.
      if (d == 0) throw EZeroDivide();
      return Number(std::atan(x / d));
    }
    case pfAcos: {
      if (!(x >= -1 && x <= 1)) return Number(0);
      const double dx = ToDouble64(x);
      const double d = std::sqrt(1 - dx * dx);
      if (d == 0) throw EZeroDivide();
      // For x = 0.5, d is about 0.866, the arctangent 0.5236 and the result 1.0472.
      return Number(std::numbers::pi / 2 - std::atan(dx / d));
    }
    case pfSign:
      if (x > 0) return Number(1);
      if (x < 0) return Number(-1);
      {
        // Zero and NaN fail both comparisons and get the argument itself back.
        VARCONTAINER same;
        same = arg;
        return same;
      }
    // The cut comes before the test, so 0.9 counts as zero and gives 1, while 1.5 gives 0.
    case pfNot:
      return Number(Truncated(x) == 0 ? 1 : 0);
  }
  return Number(0);
}

}  // namespace

// Expects position on the "(" and leaves it after the ")". Calculate reads the argument and may
// come back here for nested calls. It runs outside the try, so an error raised in the argument
// keeps its own message.
VARCONTAINER SFastMathParser::CallBuiltIn(TParserFunc f) {
  ++position;  // the "("
  const VARCONTAINER arg = Calculate();
  VARCONTAINER result;
  try {
    result = Compute(f, arg);
  } catch (const EMathError&) {
    RaiseParseError(mpeFloatingPoint);
  }
  // Checked only after computing, so a root of -1 without its ")" reports the root, not the
  // bracket.
  if (At(position) != ')') RaiseParseError(mpeMissedBracket);
  ++position;
  return result;
}
