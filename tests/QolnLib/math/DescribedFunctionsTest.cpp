/*
 * Checks the 21 described math functions and the variable pi that FillFuncsFor adds to a
 * ResourceManager. Values take the whole path: Value parses an assignment to r and reads r back,
 * so parsing, lookup and calculation are covered together. Other tests read the function table
 * directly, because slot order, replacement of equal names and a full table do not show in a
 * result. Calc is also called on bare objects, to see what a wrong count or a failure leaves in
 * the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "QolnLib/math/DescribedFunctions.h"
#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/ResourceManager.h"

namespace {

// Used for expected values only. The engine's pi is the 64-bit one; the two differ by about
// 1.2e-16 at most, far below the tolerance used here.
constexpr long double kPi = std::numbers::pi_v<long double>;

// Turns max(2,5) into r=max(2,5); and reads r back. The checks are EXPECT, so a bad formula is
// reported and its number is still returned. Calls on one engine share r, so each assignment has
// to replace the value before it.
long double Value(ResourceManager& engine, const std::string& formula) {
  engine.ParseSource(AnsiString("r=" + formula + ";"));
  VARCONTAINER r;
  // 0 counts as found, as for pi further down; only a negative result is a miss.
  EXPECT_GE(engine.GetNumValueByName("r", r), 0);
  EXPECT_EQ(r.kind, mtNumber) << formula << ": " << r.text.c_str();
  return r.number;
}

TEST(DescribedFunctions, ValuesAndFailures) {
  struct Case {
    const char* formula;
    long double expected;
  };
  // An expected 0 has two meanings. arccosh(1) and tan(0) really are 0, while arccos(2) is out of
  // range, logn(1,5) would divide by ln 1 = 0 and cosh(100000) overflows, and a failure gives 0.
  // power(-8,1/3) gives 0 too, not the real root -2. In min('7',3) the text counts as 7; if it
  // counted as 0, the result would be 0.
  const Case cases[] = {
      {"arccos(0.5)", std::acos(0.5L)},   {"arccos(2)", 0},          {"arccosh(1)", 0},
      {"arccosh(2)", std::acosh(2.0L)},   {"arccosh(0)", 0},         {"arcsin(1)", kPi / 2},
      {"arcsin(-2)", 0},                  {"arcsinh(1)", std::asinh(1.0L)}, {"arctanh(0.5)", std::atanh(0.5L)},
      {"arctanh(1)", 0},                  {"cosh(0)", 1},            {"cosh(100000)", 0},
      {"cotan(1)", 1 / std::tan(1.0L)},   {"cotan(0)", 0},           {"cycletorad(0.5)", kPi},
      {"degtorad(180)", kPi},             {"gradtorad(200)", kPi},   {"hypot(3,4)", 5},
      {"logn(10,1000)", 3},               {"logn(2,8)", 3},          {"logn(1,5)", 0},
      {"logn(10,0)", 0},                  {"power(2,10)", 1024},     {"power(-8,1/3)", 0},
      {"power(0,-1)", 0},                 {"radtocycle(PI)", 0.5},   {"radtodeg(PI)", 180},
      {"radtograd(PI)", 200},             {"sinh(1)", std::sinh(1.0L)}, {"tan(0)", 0},
      {"tan(1)", std::tan(1.0L)},         {"tanh(1)", std::tanh(1.0L)}, {"max(2,5)", 5},
      {"max(5,2)", 5},                    {"min(2,5)", 2},           {"min('7',3)", 3},
      {"max(pi,3)", 3.141592653589793L},
  };
  ResourceManager engine;
  FillFuncsFor(engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    // EXPECT_NEAR compares doubles, so both sides are narrowed first; the margin absorbs rounding
    // in conversions such as radtodeg(PI).
    EXPECT_NEAR(double(Value(engine, c.formula)), double(c.expected), 1e-12);
  }
}

TEST(DescribedFunctions, NamesCountsAndDescriptions) {
  struct Case {
    const char* name;
    int count;
    const char* description;
  };
  // The row number is also the slot number, so rows must stay in the order of registration. Texts
  // are compared exactly, down to the double spaces and the blank that ends the one of cotan.
  const Case cases[] = {
      {"arccos", 1, "Returns the inverse cosine of X. X must be between -1 and 1. The return value will be in the range [0..Pi], in radians"},
      {"arccosh", 1, "Returns the inverse hyperbolic cosine of X.  The value of X must be greater than or equal to 1"},
      {"arcsin", 1, "Returns the inverse sine of X. X must be between -1 and 1. The return value will be in the range [-Pi/2..Pi/2], in radians"},
      {"arcsinh", 1, "Returns the inverse hyperbolic sine of X"},
      {"arctanh", 1, "Returns the inverse hyperbolic tangent of X.  The value of X must be between -1 and 1 (inclusive)"},
      {"cosh", 1, "Use the Cosh to calculate the hyperbolic cosine of X"},
      {"cotan", 1, "Call Cotan to obtain the cotangent of X. The cotangent is calculated using the formula 1 / Tan(X). Do not call Cotan with X = 0 "},
      {"cycletorad", 1, "CycleToRad converts angles measured in cycles into radians, where radians = 2pi * cycles."},
      {"degtorad", 1, "Use DegToRad to convert angles expressed in degrees to the corresponding value in radians, where radians = degrees(pi/180)."},
      {"gradtorad", 1, "GradToRad converts angles measured in grads into radians, where radians = grads(pi/200)"},
      {"hypot", 2, "Hypot returns the length of the hypotenuse of a triangle. Specify the lengths of the sides adjacent to the right angle in X and Y.  Hypot uses the formula Sqrt((X^2) + (Y^2))"},
      {"logn", 2, "LogN returns the log base N of X."},
      {"power", 2, "Power raises Base to any power. For fractional exponents or exponents greater than MaxInt, Base must be greater than 0."},
      {"radtocycle", 1, "Use RadToCycle to convert angles measured in radians into cycles, where cycles = radians/(2pi)."},
      {"radtodeg", 1, "Use RadToDeg to convert angles measured in radians to degrees, where degrees = radians(180/pi)"},
      {"radtograd", 1, "Use RadToGrad to convert angles measured in radians to grads, where grads = radians(200/pi)"},
      {"sinh", 1, "Sinh calculates the hyperbolic sine of X."},
      {"tan", 1, "Tan returns the tangent of X. Tan(X) = Sin(X) / Cos(X)"},
      {"tanh", 1, "Tanh calculates the hyperbolic tangent of X."},
      {"max", 2, "Maximum"},
      {"min", 2, "Minimum"},
  };
  ResourceManager engine;
  FillFuncsFor(engine);
  for (int i = 0; i < 21; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Registered in this order, into the first free slots.
    const auto* f = dynamic_cast<const VCustomFunc*>(engine.functions.table->At(i));
    // Stops the test on an empty slot or a function of another class, since the checks below read
    // through f.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, c.name);
    EXPECT_EQ(f->paramCount, c.count);
    EXPECT_EQ(f->description, c.description);
  }
  // The slot after the last row must be free, so a 22nd function would be noticed.
  EXPECT_EQ(engine.functions.table->At(21), nullptr);
}

// Three parameters are wrong for max, yet Calc returns true and writes nothing. The elementary Max
// differs: it reports a wrong count as text in the result.
TEST(DescribedFunctions, WrongCountLeavesTheResult) {
  VMax max;
  max.paramCount = 3;
  VARCONTAINER result("kept");
  EXPECT_TRUE(max.Calc(result, nullptr));
  EXPECT_EQ(result.kind, mtText);
  EXPECT_EQ(result.text, "kept");
  // A failure sets only the number: kind and text stay as prepared.
  VArcCos arccos;
  arccos.paramCount = 1;
  arccos.params[0].SetNumber(2);
  // A nonzero start value, so the 0 checked below can only come from the failed arccos(2).
  result.number = 5;
  arccos.Calc(result, nullptr);
  EXPECT_EQ(result.kind, mtText);
  EXPECT_EQ(result.number, 0);
}

TEST(DescribedFunctions, PiAndLookupOrder) {
  ResourceManager engine;
  FillFunctionLibByElementary(&engine.functions);
  FillFuncsFor(engine);
  FillFuncsFor(engine);
  // Twice filled: one function of each name, two variables pi.
  int functions = 0, pis = 0;
  for (int i = 0; i < engine.functions.table->capacity; ++i) functions += engine.functions.table->At(i) != nullptr;
  for (int i = 0; i < engine.variables.capacity; ++i) {
    const SMathObject* v = engine.variables.At(i);
    pis += v && v->name == "pi";
  }
  // The second filling replaces functions by name, so the sum stays 27, with Max and max counted
  // as two names. Variables are not replaced, so each filling leaves its own pi.
  EXPECT_EQ(functions, 6 + 21);
  EXPECT_EQ(pis, 2);
  VARCONTAINER pi;
  // Of two variables with one name, the lookup returns the first, at index 0.
  EXPECT_EQ(engine.GetNumValueByName("pi", pi), 0);
  EXPECT_EQ(pi.number, static_cast<long double>(3.141592653589793));  // the 64-bit value
  // max is not Max; the set is found before the built-in of a name.
  EXPECT_EQ(Value(engine, "Max(1,'x')"), 1);
  // Both arguments are negative, so a maximum that started from 0 would be caught.
  EXPECT_EQ(Value(engine, "max(-1,-2)"), -1);
  EXPECT_NE(dynamic_cast<VTan*>(engine.functions.Find("tan")), nullptr);
  EXPECT_EQ(Value(engine, "tan(0)"), 0);
}

// 195 text functions leave five free slots for 21 functions. Registration does not stop at the
// full table: cosh, the sixth, and min, the last, are dropped.
TEST(DescribedFunctions, FullTableKeepsTheRestOut) {
  ResourceManager engine;
  for (int i = 0; i < 195; ++i) engine.functions.CreateNewTextFunc(("f" + std::to_string(i) + "()").c_str(), "", &engine);
  FillFuncsFor(engine);
  EXPECT_NE(engine.functions.Find("arctanh"), nullptr);  // the fifth takes the last slot
  EXPECT_EQ(engine.functions.Find("cosh"), nullptr);
  EXPECT_EQ(engine.functions.Find("min"), nullptr);
  VARCONTAINER pi;
  // Variables have a table of their own, so pi is still added when no function fits.
  EXPECT_EQ(engine.GetNumValueByName("pi", pi), 0);
}

}  // namespace
