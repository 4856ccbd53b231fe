// Scripts run per second by the script interpreter, read anew at every run
// as it always does: assignments of the kind cell formulas make, if/else
// statements, and calls of a script function (each binding and restoring its
// parameters in the engine's variable table).
#include <benchmark/benchmark.h>

#include <string>

#include "QolnLib/math/DescribedFunctions.h"
#include "QolnLib/math/ResourceManager.h"

namespace {

const AnsiString kAssignments = "a=2;b=a*3+1;c=(a+b)/2;d='text';e=c^2-b;f=sqrt(e)+abs(0-a);";
const AnsiString kIfElse = "x=5;if(x>3){y=1;z=y*2;}else{y=0;};if(y){w=x+y;};if(x<0)w=0;";
const AnsiString kCalls = "r=sq(1)+sq(2)+sq(3)+sq(4);";

void BM_ScriptAssignments(benchmark::State& state) {
  ResourceManager engine;
  for (auto _ : state) engine.ParseSource(kAssignments);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ScriptAssignments);

void BM_ScriptIfElse(benchmark::State& state) {
  ResourceManager engine;
  for (auto _ : state) engine.ParseSource(kIfElse);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ScriptIfElse);

// Four calls of a script function per run, over a table of 100 variables.
void BM_ScriptFunctionCalls(benchmark::State& state) {
  ResourceManager engine;
  std::string setup = "sq(v)={sq=v*v;};";
  for (int i = 0; i < 100; ++i) setup += "v" + std::to_string(i) + "=" + std::to_string(i) + ";";
  engine.ParseSource(AnsiString(setup));
  for (auto _ : state) engine.ParseSource(kCalls);
  state.SetItemsProcessed(int64_t(state.iterations()) * 4);
}
BENCHMARK(BM_ScriptFunctionCalls);

// The described set in formulas: registered functions found before built-ins.
void BM_ScriptDescribedFunctions(benchmark::State& state) {
  ResourceManager engine;
  FillFuncsFor(engine);
  const AnsiString script = "a=hypot(3,4)+power(2,10)+logn(10,1000)+max(1,2)+degtorad(180)+tan(1);";
  for (auto _ : state) engine.ParseSource(script);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ScriptDescribedFunctions);

}  // namespace
