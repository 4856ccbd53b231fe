// Package files with many small objects, on disk and in memory. Every change
// rewrites the whole catalogue (121 bytes an object) and every lookup scans it,
// so adding or reading n objects costs in the order of n squared: the figures
// for 1,000 and 10,000 objects show how steeply.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "QolnLib/data/Fpacket.h"

namespace {

constexpr int kMemory = 0;
constexpr int kDisk = 1;

std::string TempPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvanta-fpacket-bench-" + std::to_string(getpid()) + ".pak";
}

std::string NameOf(int i) { return "object." + std::to_string(i); }

// A fresh package holding n objects of 16 bytes.
void Fill(FPACK& p, const std::string& path, int n) {
  std::remove(path.c_str());
  p.Open(path);
  char body[16] = "0123456789abcde";
  for (int i = 0; i < n; ++i) {
    body[0] = char('a' + i % 26);
    p.AddObject(AnsiString(NameOf(i)), body, sizeof body, -1, "");
  }
}

void BM_AddObjects(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool disk = state.range(1) == kDisk;
  const std::string path = TempPath();
  for (auto _ : state) {
    FPACK p(!disk);
    Fill(p, path, n);
    benchmark::DoNotOptimize(p.Count());
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(disk ? "disk" : "memory");
}

void BM_ReadObjectsBack(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool disk = state.range(1) == kDisk;
  const std::string path = TempPath();
  FPACK p(!disk);
  Fill(p, path, n);
  char body[16];
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(p.GetObjectA(AnsiString(NameOf(i)), body, sizeof body));
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(disk ? "disk" : "memory");
}

}  // namespace

BENCHMARK(BM_AddObjects)
    ->Args({1000, kMemory})
    ->Args({1000, kDisk})
    ->Args({10000, kMemory})
    ->Args({10000, kDisk})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ReadObjectsBack)
    ->Args({1000, kMemory})
    ->Args({1000, kDisk})
    ->Args({10000, kMemory})
    ->Args({10000, kDisk})
    ->Unit(benchmark::kMillisecond);
