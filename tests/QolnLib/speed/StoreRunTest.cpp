// A run of records grown in place holds what a vector fed the same holds,
// small or past the size whose pages are its own, through removals, an
// in-place sort and emptying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "QolnLib/speed/StoreRun.h"

namespace {

struct Record {
  uint32_t key;
  int32_t count;
  uint32_t length;
  bool operator==(const Record&) const = default;
};

std::vector<Record> Held(const StoreRun<Record>& run) { return std::vector<Record>(run.begin(), run.end()); }

}  // namespace

TEST(StoreRun, HoldsWhatAVectorFedTheSameHolds) {
  struct Case {
    const char* name;
    size_t records;
    size_t eraseFirst, eraseLast;  // removed after the filling
  };
  const Case cases[] = {
      {"empty", 0, 0, 0},
      {"one", 1, 0, 1},
      {"small, middle removed", 100, 10, 20},
      {"small, range past the end cut to it", 100, 90, 500},
      {"small, empty range", 100, 50, 50},
      {"large, head removed", 40000, 0, 1000},  // 480 KB: pages of its own
      {"large, tail removed", 40000, 39000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreRun<Record> run;
    std::vector<Record> plain;
    EXPECT_TRUE(run.empty());
    for (size_t i = 0; i < c.records; ++i) {
      const Record r{uint32_t(i * 2654435761u), int32_t(i % 7), uint32_t(i % 13)};
      run.push_back(r);
      plain.push_back(r);
    }
    ASSERT_EQ(run.size(), plain.size());
    ASSERT_EQ(Held(run), plain);
    if (!plain.empty()) {
      run[plain.size() / 2].count += 5;
      plain[plain.size() / 2].count += 5;
    }
    run.erase(c.eraseFirst, c.eraseLast);
    const size_t last = std::min(c.eraseLast, plain.size());
    if (c.eraseFirst < last) plain.erase(plain.begin() + long(c.eraseFirst), plain.begin() + long(last));
    ASSERT_EQ(Held(run), plain);
    // Sorted where it stands as the vector is: the same comparisons, the
    // same order, equal records included.
    const auto byCount = [](const Record& a, const Record& b) {
      return a.count < b.count || (a.count == b.count && a.length > b.length);
    };
    std::sort(run.begin(), run.end(), byCount);
    std::sort(plain.begin(), plain.end(), byCount);
    ASSERT_EQ(Held(run), plain);
    // Grows again after a removal.
    run.push_back(Record{1, 2, 3});
    plain.push_back(Record{1, 2, 3});
    ASSERT_EQ(Held(run), plain);
    run.clear();
    EXPECT_TRUE(run.empty());
    EXPECT_EQ(run.size(), 0u);
    run.push_back(Record{4, 5, 6});
    const std::vector<Record> one{Record{4, 5, 6}};
    EXPECT_EQ(Held(run), one);
  }
}

// Records written in place after a resize, narrowed in place to half
// their width, and the bytes cut to those taken over by a run of the
// narrow records: it holds what was written, small or with pages of its own.
TEST(StoreRun, RecordsWrittenInPlaceAndBytesTakenOver) {
  for (const size_t records : {size_t(0), size_t(3), size_t(70000)}) {
    SCOPED_TRACE(records);
    StoreRun<uint64_t> wide;
    wide.resize_for_overwrite(records);
    ASSERT_EQ(wide.size(), records);
    for (size_t i = 0; i < records; ++i) wide[i] = uint64_t(i) << 32 | uint32_t(i * 7);
    // Each record's low half goes to the first half of its own place.
    uint32_t* narrow = reinterpret_cast<uint32_t*>(wide.begin());
    for (size_t i = 0; i < records; ++i) narrow[i] = uint32_t(wide[i]);
    StoreBytes bytes = wide.Release();
    EXPECT_TRUE(wide.empty());
    bytes.cut(records * sizeof(uint32_t));
    bytes.shrink_to_fit();
    StoreRun<uint32_t> taken(std::move(bytes));
    ASSERT_EQ(taken.size(), records);
    for (size_t i = 0; i < records; ++i) ASSERT_EQ(taken[i], uint32_t(i * 7)) << i;
    taken.push_back(9);
    EXPECT_EQ(taken[records], 9u);
  }
}
