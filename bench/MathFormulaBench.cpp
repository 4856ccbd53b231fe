// Formulas evaluated per second: a mix of the evaluator's own kinds of
// formula (arithmetic, literals, comparisons, texts, built-ins and function
// objects), read anew at every evaluation as the evaluator always does, and
// the same mix where some formulas fail and raise.
#include <benchmark/benchmark.h>

#include <vector>

#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/SFastMathParser.h"
#include "platform/rtl/Exceptions.h"

namespace {

const std::vector<AnsiString> kMix = {
    "2+3*4",
    "2*3^2",
    "-2^2",
    "10-2-3",
    "1<2+3",
    "0x1F+$10",
    "1.E+5*1e-5",
    "2*-.5",
    "PI*E",
    "'a'=='a'",
    "3!=3",
    "sqrt(4)+ln(E)",
    "tan(0)+sin(1)*cos(1)",
    "asin(0.5)+acos(0.5)",
    "int(-2.7)+frac(-2.5)+round(2.5)",
    "not(0.4)+sign(-3)",
    "IFEQUAL(2,'2',10,20)",
    "IFINRANGE(5,10,1,'in','out')",
    "Max(3,'7')+Min(1,2)",
    "(1+2)*(3+4)/(5-6)",
    "1/0",
    "'ab'+'cd'",
};

const std::vector<AnsiString> kFailing = {"1/xyz", "sqrt(-1)", "2x", "(1)2", "Max(1,2,3)"};

void BM_FormulaMix(benchmark::State& state) {
  SFastMathParser parser;
  FillFunctionLibByElementary(&parser.functions);
  for (auto _ : state)
    for (const AnsiString& formula : kMix) benchmark::DoNotOptimize(parser.Exec(formula));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMix.size()));
}
BENCHMARK(BM_FormulaMix);

// One formula in five raises.
void BM_FormulaMixWithErrors(benchmark::State& state) {
  SFastMathParser parser;
  FillFunctionLibByElementary(&parser.functions);
  std::vector<AnsiString> mix;
  for (size_t i = 0; i < kMix.size(); ++i) {
    mix.push_back(kMix[i]);
    if (i % 4 == 3) mix.push_back(kFailing[(i / 4) % kFailing.size()]);
  }
  for (auto _ : state)
    for (const AnsiString& formula : mix) {
      try {
        benchmark::DoNotOptimize(parser.Exec(formula));
      } catch (const Exception&) {
      }
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mix.size()));
}
BENCHMARK(BM_FormulaMixWithErrors);

// A long cell formula: many operands on one level.
void BM_LongSum(benchmark::State& state) {
  SFastMathParser parser;
  AnsiString formula = "1";
  for (int i = 0; i < 200; ++i) formula += "+1.5*2";
  for (auto _ : state) benchmark::DoNotOptimize(parser.Exec(formula));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LongSum);

}  // namespace
