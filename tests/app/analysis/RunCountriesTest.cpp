#include "app/analysis/RunCountries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

int FakeCountry(uint32_t address) { return int(address % 7) + 1; }

}  // namespace

// Each batch gets every country; only addresses no earlier batch of the run
// brought are looked up, and a new run looks everything up again.
TEST(RunCountries, LooksEachAddressUpOncePerRun) {
  RunCountries countries;
  std::vector<uint32_t> asked;
  auto lookUp = [&](uint32_t address) {
    asked.push_back(address);
    return FakeCountry(address);
  };
  struct Batch {
    std::vector<uint32_t> addresses;
    std::vector<uint32_t> lookedUp;
    bool newRun;
  };
  const Batch batches[] = {
      {{10, 11, 12}, {10, 11, 12}, false},
      {{12, 13, 10}, {13}, false},
      {{}, {}, false},
      {{10, 11, 12, 13}, {}, false},
      {{13, 14}, {13, 14}, true},
  };
  for (const Batch& b : batches) {
    if (b.newRun) countries.Clear();
    asked.clear();
    FlatIndex<int> into;
    countries.Resolve(b.addresses, into, lookUp);
    EXPECT_EQ(asked, b.lookedUp);
    for (uint32_t a : b.addresses) {
      ASSERT_NE(into.Find(a), nullptr) << a;
      EXPECT_EQ(*into.Find(a), FakeCountry(a)) << a;
    }
    EXPECT_EQ(into.Size(), b.addresses.size());
  }
}

// Days finish beside the whole range: batches resolved at once agree.
TEST(RunCountries, BatchesResolvedSideBySideAgree) {
  RunCountries countries;
  std::vector<uint32_t> addresses;
  for (uint32_t a = 0; a < 5000; ++a) addresses.push_back(a * 2654435761u);
  FlatIndex<int> first, second;
  std::thread other([&] { countries.Resolve(addresses, first, FakeCountry); });
  countries.Resolve(addresses, second, FakeCountry);
  other.join();
  for (uint32_t a : addresses) {
    EXPECT_EQ(*first.Find(a), FakeCountry(a));
    EXPECT_EQ(*second.Find(a), FakeCountry(a));
  }
}
