/*
 * Runs formulas through SFastMathParser and compares the value or the error with the expected one.
 * In the table tests a formula goes through Evaluate, which turns an exception into a
 * FormulaOutcome, and then through Check. Small subclasses supply variables and function objects,
 * so that lookup order, argument passing and evaluation within an evaluation can be seen from the
 * results. Where one parser serves several formulas, a failed one must leave nothing behind that
 * changes the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/SFastMathParser.h"
#include "tests/QolnLib/math/MathTestSupport.h"

namespace {

// kError is a parse error, built from a code and a detail; kConvert is an EConvertError, whose
// whole message is compared.
enum Expect { kNumber, kText, kError, kConvert };

// One row of a table. Rows are filled by position, so a row that needs a code or a tolerance must
// also spell out the fields before it, and reordering the fields would change what the rows mean.
struct FormulaCase {
  const char* formula;
  Expect expect;
  long double number = 0;  // kNumber
  const char* text = "";   // kText: the text; kError: the detail of 61149
  int code = 0;            // kError
  // Zero asks for exact equality in long double.
  long double tolerance = 0;
};

// This literal and the exp(1.0) below are doubles widened to long double. The rows for PI and E*2
// compare exactly, so a more precise constant here would make them fail.
const long double kPi = 3.141592653589793;
const long double kE = std::exp(1.0);

// Compares one outcome with its row. The trace names the formula, because many rows share these
// assertions and a failure would otherwise not tell which one it was.
void Check(const FormulaCase& c, const FormulaOutcome& out) {
  SCOPED_TRACE(std::string("formula: ") + c.formula);
  switch (c.expect) {
    case kNumber:
      // ASSERT leaves Check at once, as the value means nothing after an error; the caller's loop
      // still goes on to the next row.
      ASSERT_FALSE(out.raised) << out.message.c_str();
      EXPECT_EQ(out.value.kind, mtNumber);
      EXPECT_TRUE(out.value.text.IsEmpty());
      // Both sides are narrowed to double first. Near 1 neighbouring doubles are about 1e-16
      // apart, so a tolerance of 1e-18 there means that both must round to the same double.
      if (c.tolerance > 0)
        EXPECT_NEAR(double(out.value.number), double(c.number), double(c.tolerance));
      else
        EXPECT_EQ(out.value.number, c.number);
      break;
    case kText:
      ASSERT_FALSE(out.raised) << out.message.c_str();
      EXPECT_EQ(out.value.kind, mtText);
      EXPECT_EQ(out.value.text, c.text);
      break;
    case kError:
      ASSERT_TRUE(out.raised);
      EXPECT_FALSE(out.convertError);
      EXPECT_EQ(out.message, ParseErrorMessage(c.code, c.text));
      // A parse error leaves its message in the global as well as in the exception.
      EXPECT_EQ(GlobalParseCurrentError, out.message);
      break;
    case kConvert:
      ASSERT_TRUE(out.convertError);
      EXPECT_EQ(out.message, c.text);
      break;
  }
  // Holds for errors too, since the value is then still the default one.
  EXPECT_TRUE(out.value.name.IsEmpty());
}

TEST(SFastMathParser, FormulaTable) {
  // Operators of one level run from left to right, and comparisons share the level of + and -:
  // "1<2+3" is (1<2)+3 = 4, while "1+2<4" is (1+2)<4 = 1. Powers also group to the left, so
  // "2^3^2" is 8^2 = 64, and they bind before a leading minus, so "-2^2" is -4. Hexadecimal
  // numbers are read as signed 32-bit integers, which makes 0xFFFFFFFF equal to -1. A plain zero
  // divisor gives a text, but a divisor that fails to evaluate raises the division error.
  const FormulaCase cases[] = {
      {"2+3*4", kNumber, 14},
      {"2*3^2", kNumber, 36},
      {"2^3^2", kNumber, 64},
      {"-2^2", kNumber, -4},
      {"10-2-3", kNumber, 5},
      {"1<2+3", kNumber, 4},
      {"1+2<4", kNumber, 1},
      {"(1+2", kError, 0, "", mpeMissedBracket},
      {")1+2(", kError, 0, ")1+2(", mpeUnknownIdentifier},
      {"2x", kError, 0, "2x", mpeUnknownIdentifier},
      {"1+", kError, 0, "1+", mpeUnknownIdentifier},
      {"", kError, 0, "", mpeUnknownIdentifier},
      {"1;5", kError, 0, "1;5", mpeUnknownIdentifier},
      {"(1)2", kError, 0, "", mpeSyntax},
      {"sqrt(4)5", kError, 0, "", mpeSyntax},
      {"1,5", kNumber, 1},
      {"0x1F", kNumber, 31},
      {"$1F", kNumber, 31},
      {"$10", kNumber, 16},
      {"0x0000000000000001", kNumber, 1},
      {"0x00000000000000001", kError, 0, "0x00000000000000001", mpeUnknownIdentifier},
      {"0xFFFFFFFF", kNumber, -1},
      {"0x", kConvert, 0, "'0x' is not a valid integer value"},
      {"0x1x2", kConvert, 0, "'0x1x2' is not a valid integer value"},
      {"$100000000", kConvert, 0, "'$100000000' is not a valid integer value"},
      {"1.E+5", kNumber, 100000},
      {"1e-5", kNumber, 1e-5L},
      {".5", kNumber, 0.5},
      {"2*-.5", kNumber, -1},
      {"PI", kNumber, kPi},
      {"E*2", kNumber, kE * 2},
      {"pi", kError, 0, "pi", mpeUnknownIdentifier},
      {"'abc'", kText, 0, "abc"},
      {"'ab", kText, 0, "ab"},
      {"'a'='a'", kNumber, 1},
      {"'a'=='a'", kNumber, 1},
      {"'a'='A'", kNumber, 0},
      {"'a'<'b'", kNumber, 0},
      {"3!=3", kNumber, 0},
      {"3>3", kNumber, 0},
      {"0!0", kNumber, 1},
      {"5!2", kNumber, 0},
      {"!1", kError, 0, "!1", mpeUnknownIdentifier},
      {"sqrt(-1)", kError, 0, "", mpeSqrt},
      {"ln(0)", kError, 0, "", mpeLog},
      {"tan(0)", kNumber, 0},
      {"1/0", kText, 0, "Division by zerro"},
      {"1/xyz", kError, 0, "", mpeDivideByZero},
      {"asin(2)", kNumber, 1.5707963267948966L, "", 0, 1e-15L},
      {"acos(2)", kNumber, 0},
      {"asin(1)", kError, 0, "", mpeFloatingPoint},
      {"acos(-1)", kError, 0, "", mpeFloatingPoint},
      {"sign(0)", kNumber, 0},
      {"sign('x')", kText, 0, "x"},
      {"sqr('x')", kText, 0, "x"},
      {"int(-2.7)", kNumber, -2},
      {"round(-2.5)", kNumber, -2},
      {"frac(-2.5)", kNumber, -0.5},
      {"not(0.4)", kNumber, 1},
      {"sqrt(4", kError, 0, "", mpeMissedBracket},
      {"sqrt (4)", kNumber, 2},
  };
  // Each formula gets a new evaluator here, so no row can depend on the one before it.
  for (const FormulaCase& c : cases) Check(c, Evaluate(c.formula));
}

// The rest of the built-ins and the operand forms the table leaves out.
TEST(SFastMathParser, BuiltInsAndOperands) {
  // For "int(3e9)" the low 32 bits read as signed give 3000000000 - 4294967296 = -1294967296. The
  // name in an unknown-identifier error is cut to 20 characters, as the row with 23 digits and an
  // x shows. A quotient too large for long double, as in "1e3000/1e-3000", is reported as a
  // division error rather than as an overflow.
  const FormulaCase cases[] = {
      {"atan(1)", kNumber, std::numbers::pi_v<long double> / 4, "", 0, 1e-18L},
      {"cos(0)+sin(0)", kNumber, 1},
      {"tan(1)", kNumber, std::tan(1.0L), "", 0, 1e-17L},
      {"abs(-2.5)", kNumber, 2.5},
      {"exp(0)", kNumber, 1},
      {"ln(E)", kNumber, 1, "", 0, 1e-15L},
      {"log10(1000)", kNumber, 3, "", 0, 1e-15L},
      {"log10(-1)", kError, 0, "", mpeLog},
      {"log10(0)", kError, 0, "", mpeLog},
      {"sqrt(2)*sqrt(2)", kNumber, 2, "", 0, 1e-18L},
      {"sqr(-3)", kNumber, 9},
      {"int(2.5)", kNumber, 3},
      {"trunc(-2.7)", kNumber, -2},
      {"round(2.4)", kNumber, 2},
      {"acos(1)", kError, 0, "", mpeFloatingPoint},
      {"acos(0)", kNumber, std::numbers::pi / 2},
      {"asin(-2)", kNumber, std::numbers::pi_v<long double> / 2},
      {"sign(-0.1)+sign(7)", kNumber, 0},
      {"sign('5')", kNumber, 1},
      {"not(0)+not(3)", kNumber, 1},
      {"sqrt('16')", kNumber, 4},
      // Truncation keeps the low 32 bits of the integer.
      {"int(3e9)", kNumber, -1294967296.0L},
      {"trunc(1e30)", kError, 0, "", mpeFloatingPoint},
      {"exp(1000)", kError, 0, "", mpeFloatingPoint},
      {"sqr(1e3000)", kError, 0, "", mpeFloatingPoint},
      {"sin(1e5000)", kError, 0, "", mpeFloatingPoint},
      {"xsin(1)", kError, 0, "xsin(1)", mpeUnknownIdentifier},
      {"atan(1,2)", kError, 0, "", mpeMissedBracket},
      {"'x'*2", kText, 0, "x"},
      {"'a'+'b'+'c'", kText, 0, "abc"},
      {"'2'^2", kNumber, 4},
      {"\"dq\"", kText, 0, "dq"},
      {"'a b'", kText, 0, "a b"},
      {"'a\"b'", kError, 0, "", mpeSyntax},
      {"2<=2", kNumber, 1},
      {"3>=4", kNumber, 0},
      {"1=1.0", kNumber, 1},
      {"'b'!='a'", kNumber, 1},
      {"+5", kNumber, 5},
      {"2*-x", kError, 0, "-x", mpeUnknownIdentifier},
      {"2(3)", kError, 0, "2(3)", mpeUnknownIdentifier},
      {"E<3", kError, 0, "E<3", mpeUnknownIdentifier},
      {"1/(1e3000*1e3000)", kError, 0, "", mpeDivideByZero},
      {"1e3000/1e-3000", kError, 0, "", mpeDivideByZero},
      {"(1+2)&junk", kNumber, 3},
      {"12345678901234567890123x", kError, 0, "12345678901234567890", mpeUnknownIdentifier},
      {"1+\t\r\n2", kNumber, 3},
  };
  for (const FormulaCase& c : cases) Check(c, Evaluate(c.formula));
}

// Outside the built-ins a failed computation raises the run time's
// floating-point error, with fixed messages.
TEST(SFastMathParser, FloatingPointErrorsOutsideBuiltIns) {
  // The sizes rely on a long double that reaches about 1.19e4932. So 1e3000 is finite but its
  // square is not, 1e4932 fits but twice that does not, and 1e5000 is read as infinity, which
  // makes the subtraction infinity minus infinity.
  const struct {
    const char* formula;
    const char* message;
  } cases[] = {
      {"1e3000*1e3000", "Floating point overflow"},
      {"1e4932+1e4932", "Floating point overflow"},
      {"1e5000-1e5000", "Invalid floating point operation"},
      {"0^-1", "Floating point division by zero"},
      {"(0-8)^0.5", "Invalid floating point operation"},
      {"10^5000", "Floating point overflow"},
  };
  for (const auto& c : cases) {
    SFastMathParser parser;
    // Exec is called directly because Evaluate would catch the error as a plain Exception and hide
    // its type; here only EMathError is accepted.
    try {
      parser.Exec(c.formula);
      ADD_FAILURE() << c.formula << " raised nothing";
    } catch (const EMathError& e) {
      EXPECT_EQ(e.Message, c.message) << c.formula;
    }
  }
  // An infinite literal is a value like any other until it meets a finite failure.
  EXPECT_TRUE(std::isinf(Evaluate("1e5000*2").value.number));
}

// A bare evaluator with a few variables.
class VariableParser : public SFastMathParser {
public:
  // Returning false says that the name is not a variable, and the evaluator goes on to look for
  // something else or reports it as unknown.
  bool GetVar(const AnsiString& name, VARCONTAINER& value) override {
    if (name == "x") {
      // The value 4 lets results be traced: "x*2+1" is 4*2+1 = 9.
      value.SetNumber(4);
    } else if (name == "sin") {
      // Bears the name of a built-in on purpose, to show which of the two is found first.
      value.SetNumber(1);
    } else if (name == "t") {
      value.SetText("txt");
    } else {
      return false;
    }
    // The value carries its variable's name, so the check that a lone variable's result is
    // anonymous proves that the evaluator removes it.
    value.SetName(name);
    return true;
  }
};

TEST(SFastMathParser, VariablesShadowFunctions) {
  VariableParser parser;
  EXPECT_EQ(Evaluate(parser, "x*2+1").value.number, 9);
  EXPECT_EQ(Evaluate(parser, "t").value.text, "txt");
  // The result of a lone variable is anonymous.
  EXPECT_TRUE(Evaluate(parser, "x").value.name.IsEmpty());
  // The variable sin is found before the built-in, and then "(" is unexpected.
  EXPECT_EQ(Evaluate(parser, "sin(1)").message, "#Syntax error.");
  // A minus after an operator is taken as part of the operand, which works for a number such as
  // "2*-.5" but makes "-x" a name that GetVar does not know.
  EXPECT_EQ(Evaluate(parser, "2*-x").message, ParseErrorMessage(mpeUnknownIdentifier, "-x"));
}

// A name followed by "(" is a call where a function object has that name,
// even when a variable has it too; anywhere else it is the variable.
TEST(SFastMathParser, CallsReachFunctionsThatVariablesName) {
  VariableParser parser;
  // The variable x is 4 and the function x gives the larger of two arguments, so "x*x(1,2)" uses
  // both: 4*2 = 8.
  RegisterFunction<FMax>(parser.functions, "x", 2);
  EXPECT_EQ(Evaluate(parser, "x(1,7)").value.number, 7);
  EXPECT_EQ(Evaluate(parser, "x*x(1,2)").value.number, 8);
  EXPECT_EQ(Evaluate(parser, "x").value.number, 4);
}

// A function object that reports what it got.
class Probe : public SMathFunction {
public:
  // Not owned. When set, Calc ignores its arguments and gives the result of a formula run on this
  // evaluator.
  SFastMathParser* inner = nullptr;
  int calls = 0;
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override {
    ++calls;
    // A bare evaluator has no ResourceManager to hand over, so function objects called from it get
    // null.
    EXPECT_EQ(engine, nullptr);
    if (inner) {
      // An evaluation inside the outer formula, on the same evaluator.
      result = inner->Exec("10*10");
      return true;
    }
    // Summing makes lost or overwritten arguments visible in the result; with no arguments the sum
    // is 0, so "f()+1" gives 1.
    long double sum = 0;
    for (int i = 0; i < paramCount; ++i) sum += params[i].AsNumber();
    result.SetNumber(sum);
    return true;
  }
};

TEST(SFastMathParser, FunctionObjectsTakeExactlyTheirArguments) {
  SFastMathParser parser;
  // Supplies Max and IFSMALLER, which the rows below call; f and sum3 are Probes that differ only
  // in their argument count.
  FillFunctionLibByElementary(&parser.functions);
  RegisterFunction<Probe>(parser.functions, "f", 0);
  RegisterFunction<Probe>(parser.functions, "sum3", 3);
  // Too many or too few arguments raise an error instead of being dropped or filled in. In the
  // nested IFSMALLER the inner call gives 30, as 5 is not smaller than 3, and the outer gives 10,
  // as 1 is smaller than 2. Had the inner call overwritten the outer's first two arguments with 5
  // and 3, the outer would give 30.
  const FormulaCase cases[] = {
      {"Max(1,2)", kNumber, 2},
      {"Max(1,2,3)", kError, 0, "", mpeSyntax},
      {"Max(1)+5", kError, 0, "", mpeSyntax},
      {"Max()", kError, 0, ")", mpeUnknownIdentifier},
      {"f()+1", kNumber, 1},
      {"f(1)", kError, 0, "", mpeSyntax},
      {"sum3(1,2,3)*2", kNumber, 12},
      {"sum3(1,(2),sum3(1,1,1))", kNumber, 6},
      {"sum3(1,2", kError, 0, "", mpeMissedBracket},
      {"max(1,2)", kError, 0, "max(1,2)", mpeUnknownIdentifier},
      // An argument that calls the same function leaves the outer call's
      // earlier arguments as they were.
      {"IFSMALLER(1,2,10,IFSMALLER(5,3,20,30))", kNumber, 10},
      {"Max(Max(1,9),Max(5,2))", kNumber, 9},
  };
  // One evaluator runs all the rows, so those after an error also show that it recovers.
  for (const FormulaCase& c : cases) Check(c, Evaluate(parser, c.formula));
}

TEST(SFastMathParser, LookupOrderOwnTextSharedBuiltIn) {
  UserFuncContainer shared;
  UserFuncContainer sharedText;
  // A Probe with one argument returns it unchanged, so "sqrt(4)" gives 4 from this object and 2
  // from the built-in.
  RegisterFunction<Probe>(shared, "sqrt", 1);      // shadows the built-in
  RegisterFunction<Probe>(shared, "only", 1);
  RegisterFunction<FMax>(sharedText, "only", 2);   // found before the shared library
  SFastMathParser parser;
  EXPECT_EQ(Evaluate(parser, "sqrt(4)").value.number, 2);
  parser.SetGlobalFunctionLibrary(&shared, &sharedText);
  EXPECT_EQ(Evaluate(parser, "sqrt(4)").value.number, 4);
  // The two-argument FMax answers with 3; the shared library's "only" takes one argument and would
  // refuse this call.
  EXPECT_EQ(Evaluate(parser, "only(1,3)").value.number, 3);
  // The evaluator's own functions come before both libraries, so the answer turns from the larger
  // number, 3, to the smaller, 1.
  RegisterFunction<FMin>(parser.functions, "only", 2);
  EXPECT_EQ(Evaluate(parser, "only(1,3)").value.number, 1);
  // Null detaches both libraries, and the built-in is reached again.
  parser.SetGlobalFunctionLibrary(nullptr, nullptr);
  EXPECT_EQ(Evaluate(parser, "sqrt(4)").value.number, 2);
}

TEST(SFastMathParser, NestedEvaluationResumesTheOuterFormula) {
  SFastMathParser parser;
  auto probe = std::make_unique<Probe>();
  // Must be set before the probe is moved into the library, which owns it from then on. It points
  // back to the evaluator that will be running the outer formula.
  probe->inner = &parser;
  probe->SetName("inner");
  parser.functions.Register(std::move(probe));
  // The inner formula gives 100 and the outer must then go on at "+1", although the same evaluator
  // has read another text in between.
  EXPECT_EQ(Evaluate(parser, "inner()+1").value.number, 101);
  // After a top-level evaluation the evaluator holds that formula.
  EXPECT_EQ(parser.source, "inner()+1\x01");
  // Two inner runs within brackets: 2*(100-100)+3 = 3. Losing the outer position or the pending 2*
  // would change the result.
  EXPECT_EQ(Evaluate(parser, "2*(inner()-inner())+3").value.number, 3);
}

TEST(SFastMathParser, DeepNestingIsRefusedCleanly) {
  // Deep enough that recursing once per level without a bound could exhaust the stack and end the
  // program instead of raising an error.
  constexpr int kDeep = 100000;
  const std::string open(kDeep, '(');
  const std::string close(kDeep, ')');
  // Four ways to nest: plain brackets, a built-in's argument, a function object's argument and a
  // divisor. The divisor matters because other failures inside one are reported as a division
  // error, while this one must keep its own message.
  const std::string tooMany[] = {
      open + "1" + close,
      [&] {
        std::string s;
        for (int i = 0; i < kDeep; ++i) s += "sqrt(";
        return s + "4" + close;
      }(),
      [&] {
        std::string s;
        for (int i = 0; i < kDeep; ++i) s += "Max(1,";
        return s + "1" + close;
      }(),
      [&] {
        std::string s;
        for (int i = 0; i < kDeep; ++i) s += "1/(";
        return s + "1" + close;
      }(),
  };
  // Shared by all the formulas below, so a depth count left over from a refused one would make the
  // later ones fail.
  SFastMathParser parser;
  FillFunctionLibByElementary(&parser.functions);
  for (const std::string& formula : tooMany) {
    const FormulaOutcome out = Evaluate(parser, AnsiString(formula));
    ASSERT_TRUE(out.raised);
    EXPECT_EQ(out.message, ParseErrorMessage(mpeNestingTooDeep, {}));
    EXPECT_EQ(GlobalParseCurrentError, out.message);
  }
  // The same depth without closing brackets is reported as a missing bracket, not as nesting.
  EXPECT_EQ(Evaluate(parser, AnsiString(open + "1")).message, "#Missed ).");
  // Nesting within the bound works, and the bound is left for the next formula.
  const std::string fine = std::string(kMaxFormulaNesting - 2, '(') + "7" + std::string(kMaxFormulaNesting - 2, ')');
  EXPECT_EQ(Evaluate(parser, AnsiString(fine)).value.number, 7);
  EXPECT_EQ(Evaluate(parser, AnsiString(fine)).value.number, 7);
}

TEST(SFastMathParser, LongNamesAndTextsHaveNoFixedBuffer) {
  const std::string longName(5000, 'n');
  VariableParser parser;
  // The whole name is read, but the message keeps only its first 20 characters.
  EXPECT_EQ(Evaluate(parser, AnsiString(longName)).message,
            ParseErrorMessage(mpeUnknownIdentifier, longName.substr(0, 20)));
  const std::string longText = "'" + std::string(100000, 'q') + "'";
  // The length counts the text between the quotes, not the quotes themselves.
  EXPECT_EQ(Evaluate(parser, AnsiString(longText)).value.text.Length(), 100000);
}

TEST(SFastMathParser, GetFormulaValueUsesTheProcessLibraries) {
  AnsiString sum = "2+3";
  EXPECT_EQ(GetFormulaValue(sum), 5);
  AnsiString text = "'7x'";
  // A text result is turned into a number by its leading digits, so '7x' gives 7.
  EXPECT_EQ(GetFormulaValue(text), 7);
  // This library is shared by the whole process, so what is put in here is visible to other tests
  // until it is removed.
  FillFunctionLibByElementary(&GlobalFunctionLibrary);
  AnsiString call = "Max(2,9)";
  EXPECT_EQ(GetFormulaValue(call), 9);
  // Empties the shared library again so that later tests do not find these functions, and lets the
  // next line show that Max came from there.
  GlobalFunctionLibrary.table->FreeAll();
  EXPECT_THROW(GetFormulaValue(call), Exception);
}

// A leading minus counts as an operator, so "-5" is an expression while "12" is not. Operators
// within single or double quotes are text and do not count.
TEST(IsExpression, OperatorsOutsideQuotes) {
  const struct {
    const char* text;
    bool expression;
  } cases[] = {{"-5", true}, {"f(x)", true}, {"a^2", true}, {"12", false}, {"'a+b'", false},
               {"\"a+b\"", false}, {"abc", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsExpression(c.text), c.expression) << c.text;
}

}  // namespace
