/*
 * Gives the formula engine a set of named mathematical functions, each with a parameter count and
 * a help text, and the variable pi. FillFuncsFor registers them in the engine's function table.
 * When one is evaluated, its Calc hands a small formula to Unary or Binary, and both go through
 * Described, which reads the parameters, runs the formula and stores the result. Described also
 * holds the shared failure rule: a result that is not finite becomes 0.
 */
#include "QolnLib/math/DescribedFunctions.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "QolnLib/math/ResourceManager.h"

namespace {

using LD = long double;
constexpr LD kPi = std::numbers::pi_v<LD>;

// The number computed from the first count parameters, or 0 when the
// computation failed (no number, or no finite one). Another parameter count
// than the function's own leaves result as it was.
template <class Compute>
bool Described(const SMathFunction& f, int32_t count, VARCONTAINER& result, Compute compute) {
  // A mismatch still returns true, and it is found before any parameter is read.
  if (f.paramCount != count) return true;
  // The second parameter is read only for a count above 1, so a one-parameter function needs no
  // params[1].
  const LD r = compute(f.params[0].AsNumber(), count > 1 ? f.params[1].AsNumber() : 0);
  // arccos(2) computes NaN and arctanh(1) infinity, so both end as 0. A finite value goes through
  // SetNumber, while the failure path writes the number field alone.
  if (std::isfinite(r)) result.SetNumber(r);
  else result.number = 0;
  return true;
}

// Wraps a one-argument formula in the two-argument form Described calls; the second value, 0 here,
// is dropped.
template <class Compute>
bool Unary(const SMathFunction& f, VARCONTAINER& result, Compute compute) {
  return Described(f, 1, result, [&compute](LD x, LD) { return compute(x); });
}

template <class Compute>
bool Binary(const SMathFunction& f, VARCONTAINER& result, Compute compute) {
  return Described(f, 2, result, compute);
}

}  // namespace

bool VArcCos::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::acos(x); }); }
bool VArcCosh::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::acosh(x); }); }
bool VArcSin::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::asin(x); }); }
bool VArcSinh::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::asinh(x); }); }
bool VArcTanh::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::atanh(x); }); }
bool VCosh::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::cosh(x); }); }
// At 0 the tangent is 0 and the division gives infinity, which Described turns into 0.
bool VCotan::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return 1 / std::tan(x); }); }
bool VCycleToRad::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return 2 * kPi * x; }); }
bool VDegToRad::Calc(VARCONTAINER& r, ResourceManager*) {
  return Unary(*this, r, [](LD x) { return x * (kPi / 180); });
}
bool VGradToRad::Calc(VARCONTAINER& r, ResourceManager*) {
  // A right angle is 100 grads, so 100 gives pi / 2.
  return Unary(*this, r, [](LD x) { return x * (kPi / 200); });
}
bool VRadToCycle::Calc(VARCONTAINER& r, ResourceManager*) {
  return Unary(*this, r, [](LD x) { return x / (2 * kPi); });
}
bool VRadToDeg::Calc(VARCONTAINER& r, ResourceManager*) {
  return Unary(*this, r, [](LD x) { return x * (180 / kPi); });
}
bool VRadToGrad::Calc(VARCONTAINER& r, ResourceManager*) {
  return Unary(*this, r, [](LD x) { return x * (200 / kPi); });
}
bool VSinh::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::sinh(x); }); }
bool VTan::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::tan(x); }); }
bool VTanh::Calc(VARCONTAINER& r, ResourceManager*) { return Unary(*this, r, [](LD x) { return std::tanh(x); }); }
// logn(base, x)
bool VLogN::Calc(VARCONTAINER& r, ResourceManager*) {
  // The first parameter is the base: logn(2, 8) is ln 8 / ln 2 = 3. Base 1 divides by ln 1 = 0,
  // and an x of 0 or less has no finite logarithm, so both cases give 0.
  return Binary(*this, r, [](LD x, LD y) { return std::log(y) / std::log(x); });
}
bool VHypot::Calc(VARCONTAINER& r, ResourceManager*) {
  // hypot(3, 4) is 5. The library call avoids the overflow that squaring large sides by hand could
  // cause.
  return Binary(*this, r, [](LD x, LD y) { return std::hypot(x, y); });
}
bool VPower::Calc(VARCONTAINER& r, ResourceManager*) {
  // power(2, 10) gives 1024; power(-8, 0.5) has no real value and gives 0.
  return Binary(*this, r, [](LD x, LD y) { return std::pow(x, y); });
}
bool VMax::Calc(VARCONTAINER& r, ResourceManager*) {
  return Binary(*this, r, [](LD x, LD y) { return y >= x ? y : x; });
}
bool VMin::Calc(VARCONTAINER& r, ResourceManager*) {
  return Binary(*this, r, [](LD x, LD y) { return y <= x ? y : x; });
}

namespace {

// Builds one function object and hands its ownership to the table. Name, count and description are
// set before the move, because f is empty after it.
template <class F>
void Describe(UserFuncContainer& table, const char* name, int32_t paramCount, const char* description) {
  auto f = std::make_unique<F>();
  f->SetName(name);
  f->paramCount = paramCount;
  f->description = description;
  table.Register(std::move(f));
}

}  // namespace

// A new function takes a class with its own Calc and one line here whose count fits the helper it
// uses: a Unary function registered with 2 would leave its result unchanged on every call.
void FillFuncsFor(ResourceManager& engine) {
  UserFuncContainer& t = engine.functions;
  Describe<VArcCos>(t, "arccos", 1, "Returns the inverse cosine of X. X must be between -1 and 1. The return value will be in the range [0..Pi], in radians");
  Describe<VArcCosh>(t, "arccosh", 1, "Returns the inverse hyperbolic cosine of X.  The value of X must be greater than or equal to 1");
  Describe<VArcSin>(t, "arcsin", 1, "Returns the inverse sine of X. X must be between -1 and 1. The return value will be in the range [-Pi/2..Pi/2], in radians");
  Describe<VArcSinh>(t, "arcsinh", 1, "Returns the inverse hyperbolic sine of X");
  Describe<VArcTanh>(t, "arctanh", 1, "Returns the inverse hyperbolic tangent of X.  The value of X must be between -1 and 1 (inclusive)");
  Describe<VCosh>(t, "cosh", 1, "Use the Cosh to calculate the hyperbolic cosine of X");
  Describe<VCotan>(t, "cotan", 1, "Call Cotan to obtain the cotangent of X. The cotangent is calculated using the formula 1 / Tan(X). Do not call Cotan with X = 0 ");
  Describe<VCycleToRad>(t, "cycletorad", 1, "CycleToRad converts angles measured in cycles into radians, where radians = 2pi * cycles.");
  Describe<VDegToRad>(t, "degtorad", 1, "Use DegToRad to convert angles expressed in degrees to the corresponding value in radians, where radians = degrees(pi/180).");
  Describe<VGradToRad>(t, "gradtorad", 1, "GradToRad converts angles measured in grads into radians, where radians = grads(pi/200)");
  Describe<VHypot>(t, "hypot", 2, "Hypot returns the length of the hypotenuse of a triangle. Specify the lengths of the sides adjacent to the right angle in X and Y.  Hypot uses the formula Sqrt((X^2) + (Y^2))");
  Describe<VLogN>(t, "logn", 2, "LogN returns the log base N of X.");
  Describe<VPower>(t, "power", 2, "Power raises Base to any power. For fractional exponents or exponents greater than MaxInt, Base must be greater than 0.");
  Describe<VRadToCycle>(t, "radtocycle", 1, "Use RadToCycle to convert angles measured in radians into cycles, where cycles = radians/(2pi).");
  Describe<VRadToDeg>(t, "radtodeg", 1, "Use RadToDeg to convert angles measured in radians to degrees, where degrees = radians(180/pi)");
  Describe<VRadToGrad>(t, "radtograd", 1, "Use RadToGrad to convert angles measured in radians to grads, where grads = radians(200/pi)");
  Describe<VSinh>(t, "sinh", 1, "Sinh calculates the hyperbolic sine of X.");
  Describe<VTan>(t, "tan", 1, "Tan returns the tangent of X. Tan(X) = Sin(X) / Cos(X)");
  Describe<VTanh>(t, "tanh", 1, "Tanh calculates the hyperbolic tangent of X.");
  Describe<VMax>(t, "max", 2, "Maximum");
  Describe<VMin>(t, "min", 2, "Minimum");

  // Formulas get pi as a double, while the angle conversions use the long double kPi, so where
  // long double is wider the two can differ in the last digits.
  VARCONTAINER pi;
  pi.SetName("pi");
  pi.SetNumber(3.141592653589793);
  engine.CreateNewVar(pi);
}
