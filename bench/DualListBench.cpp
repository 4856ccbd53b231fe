// Dual list costs on the sizes the statistics and file lists reach: appending
// (which should stay linear in the number of items), finding texts by their
// 16-bit hash tag and bytes, and dropping repeated file names.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"

namespace {

struct Row : FOBJECT {
  int64_t hits = 0;
};

std::string FileName(int i) { return "/var/log/httpd/access_log." + std::to_string(i); }

int32_t Tag(const zvar& z) { return int32_t(int16_t(uint16_t(GetHashCode(z.data, unsigned(z.count))))); }

void BM_AppendRows(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    auto list = std::make_unique<vDualList<Row>>();
    for (int i = 0; i < n; ++i) list->Add(new Row);
    benchmark::DoNotOptimize(list->itemPtrs.data);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same on the plain owning list, which keeps no index: the part of the
// cost that is the allocator and the cache, not the index.
void BM_AppendRowsPlainList(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    auto list = std::make_unique<FOBJLIST<Row>>();
    for (int i = 0; i < n; ++i) list->Add(new Row);
    benchmark::DoNotOptimize(list->last);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendRowsPlainList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Rows and visits grow side by side during an analysis: two indexes then
// compete for the end of the heap and cannot both be extended in place.
void BM_AppendRowsTwoLists(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    auto rows = std::make_unique<vDualList<Row>>();
    auto visits = std::make_unique<vDualList<Row>>();
    for (int i = 0; i < n; ++i) {
      rows->Add(new Row);
      visits->Add(new Row);
    }
    benchmark::DoNotOptimize(rows->itemPtrs.data);
    benchmark::DoNotOptimize(visits->itemPtrs.data);
    state.PauseTiming();
    rows.reset();
    visits.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_AppendRowsTwoLists)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AppendTexts(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::string> names;
  names.reserve(size_t(n));
  for (int i = 0; i < n; ++i) names.push_back(FileName(i));
  for (auto _ : state) {
    auto list = std::make_unique<vDualList<zvar>>();
    for (const auto& s : names) list->Add(new zvar(s.c_str()));
    benchmark::DoNotOptimize(list->itemPtrs.data);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendTexts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The lookup that text owners do between searches: each item's tag holds its
// hash, and a query compares tags first and bytes only on a tag match.
void BM_LookupByHash(benchmark::State& state) {
  const int n = int(state.range(0));
  vDualList<zvar> list;
  for (int i = 0; i < n; ++i) {
    auto* z = new zvar(FileName(i).c_str());
    z->searchPos = Tag(*z);
    list.Add(z);
  }
  std::vector<zvar> queries;
  for (int i = 0; i < 64; ++i) queries.emplace_back(FileName(int((int64_t(i) * 7919 * 104729) % n)).c_str());
  size_t q = 0;
  for (auto _ : state) {
    const zvar& want = queries[q++ % queries.size()];
    const int32_t tag = Tag(want);
    int found = -1;
    zvar* const* items = list.itemPtrs.data;
    for (int i = 0; i < list.count; ++i) {
      const zvar* z = items[i];
      if (z->searchPos == tag && z->count == want.count && VCompareMem(z->data, want.data, unsigned(want.count))) {
        found = i;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["items"] = n;
}
BENCHMARK(BM_LookupByHash)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A run's file list with every name present twice.
void BM_RemoveDuplicates(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<vDualList<zvar>>();
    for (int i = 0; i < n; ++i) list->Add(new zvar(FileName(i % (n / 2)).c_str()));
    state.ResumeTiming();
    list->RemoveDuplicates();
    benchmark::DoNotOptimize(list->count);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveDuplicates)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
