// Wildcard matching as the log filter runs it: one user pattern against every
// request line. The adversarial cases (many "*" that almost match) must grow
// with text length times pattern length, never explode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "QolnLib/services/Wildcard.h"

namespace {

const std::string kLine =
    "192.168.1.20 - - [07/May/2024:08:04:09 +0200] \"GET /shop/catalog/item.php?id=42&ref=mail HTTP/1.1\" 200 5123 "
    "\"https://www.example.com/search?q=orvanta\" \"Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/125.0\"";

void BM_TypicalFilter(benchmark::State& state) {
  const std::string pattern = "*GET /shop/*.php*Firefox*";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(pattern, kLine));
}
BENCHMARK(BM_TypicalFilter);

void BM_NoMatch(benchmark::State& state) {
  const std::string pattern = "*POST /admin/*";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(pattern, kLine));
}
BENCHMARK(BM_NoMatch);

// "*a*a*...*b" against a run of "a": every "*" could take any split.
void BM_ManyStarsNearMiss(benchmark::State& state) {
  const int stars = int(state.range(0));
  const std::string text(size_t(state.range(1)), 'a');
  std::string pattern;
  for (int i = 0; i < stars; ++i) pattern += "*a";
  pattern += "*b";
  uint64_t steps = 0;
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(pattern, text, '*', '?', steps));
  state.counters["steps/call"] = benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ManyStarsNearMiss)->Args({4, 256})->Args({16, 256})->Args({16, 4096})->Args({64, 4096});

}  // namespace
