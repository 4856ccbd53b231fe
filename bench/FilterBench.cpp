// Records per second through the filter's record test: a typical set of items
// (images and a folder left out, only successful answers taken, a line-text
// exclusion), ASCII and UTF-8 requests.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vLogFilter.h"

namespace {

// Sets up one record by hand, with no parser involved. The same uri goes into the plain and the
// lower-case field, so callers must pass it in lower case already.
void Fill(vFieldProvider& r, const std::string& uri, int status) {
  // Halfway between the range start 45000 and end 45001 set below, so the time range rejects no
  // record.
  r.recordTime = 45000.5;
  r.uri.Assign(uri);
  r.Rare().uriLower.Assign(uri);
  r.Rare().referrerLower.Assign("http://example.com/");
  r.status = status;
  const std::string line = "10.0.0.1 - - [x] \"get " + uri + " http/1.1\" 200 512 \"-\" \"mozilla/5.0\"";
  // The extra byte copies the terminating null; lineLower needs room for the line and that byte.
  std::memcpy(r.Rare().lineLower.data, line.c_str(), line.size() + 1);
  r.robotId = 0;
}

void BM_PassesFilter(benchmark::State& state, bool utf8) {
  vLogFilter filter;
  filter.skipRobots = false;
  filter.SetTimeRangeMode(kRangeCustom);
  filter.SetRangeStart(45000);
  filter.SetRangeEnd(45001);
  filter.Item(kFilterRequest).SetExcludeTexts({"*.gif", "*.png", "/private/"});
  filter.Item(kFilterStatus).SetIncludeTexts({"200", "304"});
  filter.Item(kFilterLineText).SetExcludeTexts({"wget"});
  // One bit for each item in use, at the position given by the item's constant.
  filter.useFilterEnabFlag = 1 << kFilterRequest | 1 << kFilterStatus | 1 << kFilterLineText;
  filter.Compile();
  filter.UpdateMasks();

  std::vector<std::unique_ptr<vFieldProvider>> records;
  const char* uris[] = {"/index.html", "/img/logo.gif", "/docs/page-12.html", "/private/x", "/css/site.css"};
  for (int i = 0; i < 5; ++i) {
    records.push_back(std::make_unique<vFieldProvider>());
    // Only the third record has status 404. With utf8 the suffix follows the name, so
    // "/img/logo.gif" becomes "/img/logo.gif/страница" and no longer ends in ".gif".
    Fill(*records.back(), utf8 ? std::string(uris[i]) + "/страница" : std::string(uris[i]), i == 2 ? 404 : 200);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PassesFilter(filter, *records[i]));
    if (++i == records.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK_CAPTURE(BM_PassesFilter, ascii, false);
BENCHMARK_CAPTURE(BM_PassesFilter, utf8, true);

}  // namespace
