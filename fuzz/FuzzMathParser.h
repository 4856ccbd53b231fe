// Fuzz entry over the formula evaluator: any bytes as a formula, evaluated
// with variables and function objects registered (one of which evaluates its
// argument as a formula with the same evaluator), or set into a value.
// Shared by the libFuzzer target and the replay test of the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/SFastMathParser.h"
#include "fuzz/FuzzCheck.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz_math {

class FuzzParser : public SFastMathParser {
public:
  bool withVariables = false;
  bool GetVar(const AnsiString& name, VARCONTAINER& value) override {
    if (!withVariables) return false;
    if (name == "x") value.SetNumber(2.5);
    else if (name == "big") value.SetNumber(1e4000L);
    else if (name == "t") value.SetText("12ab");
    else if (name == "sin") value.SetNumber(-1);
    else return false;
    return true;
  }
};

// eval(text): the text evaluated as a formula by the calling evaluator, in
// the middle of the formula that calls it.
class EvalFunction : public SMathFunction {
public:
  SFastMathParser* parser = nullptr;
  bool Calc(VARCONTAINER& result, ResourceManager*) override {
    result = parser->Exec(params[0].GetAsText(AnsiString()));
    return true;
  }
};

// sum(a, b, c): the numbers added.
class SumFunction : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager*) override {
    result.SetNumber(params[0].AsNumber() + params[1].AsNumber() + params[2].AsNumber());
    return true;
  }
};

inline void CheckValue(const VARCONTAINER& v) {
  FUZZ_CHECK(v.kind == mtNumber || v.kind == mtText);
  AnsiString text;
  v.GetTextValue(text, AnsiString());
  FUZZ_CHECK(!text.IsEmpty());
  (void)v.GetAsText("%.3f");
  (void)v.GetAsText("%s");
}

// Mode bits: 0 the elementary set in the own table, 1 variables, 2 the shared
// libraries (eval and sum), 3 set a named value from the text instead of
// evaluating it.
inline int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  const AnsiString formula(in.text);
  FuzzParser parser;
  parser.withVariables = in.Bit(1);
  if (in.Bit(0)) FillFunctionLibByElementary(&parser.functions);
  UserFuncContainer shared;
  if (in.Bit(2)) {
    auto eval = std::make_unique<EvalFunction>();
    eval->parser = &parser;
    eval->SetName("eval");
    eval->paramCount = 1;
    shared.Register(std::move(eval));
    RegisterFunction<SumFunction>(shared, "sum", 3);
    parser.SetGlobalFunctionLibrary(&shared, nullptr);
  }

  if (in.Bit(3)) {
    VARCONTAINER value;
    value.SetName("cell");
    value.SetValue(formula, &parser);
    FUZZ_CHECK(value.name == "cell");
    // Only what was evaluated can have failed, and each failure left one line.
    FUZZ_CHECK(parser.errors.count <= 1);
    if (value.kind != mtUnknown) CheckValue(value);
  } else {
    try {
      const VARCONTAINER result = parser.Exec(formula);
      FUZZ_CHECK(result.name.IsEmpty());
      CheckValue(result);
    } catch (const EConvertError& e) {
      FUZZ_CHECK(e.Message.view().ends_with("is not a valid integer value"));
    } catch (const EMathError& e) {
      FUZZ_CHECK(!e.Message.IsEmpty());
    } catch (const Exception& e) {
      FUZZ_CHECK(e.Message.view().starts_with("#"));
      FUZZ_CHECK(e.Message == GlobalParseCurrentError);
    }
  }
  // Whatever happened, the evaluator is ready for the next formula.
  FUZZ_CHECK(parser.Exec("(1+2)*3").number == 9);
  return 0;
}

}  // namespace fuzz_math
