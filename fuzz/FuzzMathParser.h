// Fuzz entry over the formula evaluator: any bytes as a formula, evaluated
// with variables and function objects registered (one of which evaluates its
// argument as a formula with the same evaluator), or set into a value; or,
// with mode bit 4, as a whole script run by the script interpreter.
// Shared by the libFuzzer target and the replay test of the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QolnLib/math/DescribedFunctions.h"
#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/math/SFastMathParser.h"
#include "QolnLib/services/Dfile.h"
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

// eval and sum in shared, which becomes the parser's shared library.
inline void ShareEvalAndSum(UserFuncContainer& shared, SFastMathParser& parser) {
  auto eval = std::make_unique<EvalFunction>();
  eval->parser = &parser;
  eval->SetName("eval");
  eval->paramCount = 1;
  shared.Register(std::move(eval));
  RegisterFunction<SumFunction>(shared, "sum", 3);
  parser.SetGlobalFunctionLibrary(&shared, nullptr);
}

inline void CheckValue(const VARCONTAINER& v) {
  FUZZ_CHECK(v.kind == mtNumber || v.kind == mtText);
  AnsiString text;
  v.GetTextValue(text, AnsiString());
  FUZZ_CHECK(!text.IsEmpty());
  (void)v.GetAsText("%.3f");
  (void)v.GetAsText("%s");
}

// Script mode bits: 0 both ready-made function sets in the engine, 1 the
// script from a memory buffer, 2 the shared libraries (eval and sum), 3 the
// script as a sheet run by name.
inline void RunScript(const FuzzInput& in) {
  const AnsiString script(in.text);
  ResourceManager engine;
  if (in.Bit(0)) {
    FillFunctionLibByElementary(&engine.functions);
    FillFuncsFor(engine);
  }
  UserFuncContainer shared;
  if (in.Bit(2)) ShareEvalAndSum(shared, engine);
  try {
    if (in.Bit(3)) {
      engine.sheets[0].Set("fuzz", script.c_str());
      engine.CalcSheet("fuzz");
    } else if (in.Bit(1)) {
      TMEM buffer;
      buffer.Assign(script);
      engine.ParseSource(buffer);
    } else {
      engine.ParseSource(script);
    }
  } catch (const Exception& e) {
    // Every error, a tripped limit too, stays inside the statement it ends.
    FuzzCheckFailed(e.Message.c_str(), __FILE__, __LINE__);
  }
  for (int i = 0; i < engine.errors.count; ++i) FUZZ_CHECK(engine.errors.GetItem(i)->Length() > 0);
  int used = 0;
  for (int slot = 0; slot < engine.variables.capacity; ++slot) {
    AnsiString name, value;
    if (!engine.GetVarNameAndValueByNum(slot, name, value)) continue;
    ++used;
    FUZZ_CHECK(!value.IsEmpty());
    FUZZ_CHECK(size_t(value.Length()) <= VARCONTAINER::kMaxTextLength + 2);
  }
  // Whatever the script did, the engine still runs one.
  engine.ParseSource("fuzzCheck=(1+2)*3;");
  VARCONTAINER check;
  const bool found = engine.GetNumValueByName("fuzzCheck", check) >= 0;
  FUZZ_CHECK(found || used == engine.variables.capacity);
  if (found) FUZZ_CHECK(check.kind == mtNumber && check.number == 9);
}

// Mode bits: 0 the elementary set in the own table, 1 variables, 2 the shared
// libraries (eval and sum), 3 set a named value from the text instead of
// evaluating it; 4 the text is a script (see RunScript).
inline int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  if (in.Bit(4)) {
    RunScript(in);
    return 0;
  }
  const AnsiString formula(in.text);
  FuzzParser parser;
  parser.withVariables = in.Bit(1);
  if (in.Bit(0)) FillFunctionLibByElementary(&parser.functions);
  UserFuncContainer shared;
  if (in.Bit(2)) ShareEvalAndSum(shared, parser);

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
