#include "app/analysis/RunCountries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Some answers are negative: those are never kept, only looked up again.
int FakeCountry(uint32_t address) { return int(address % 7) - 1; }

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
  // 14 answers -1, so it is asked each time.
  const Batch batches[] = {
      {{10, 11, 12}, {10, 11, 12}, false},
      {{12, 13, 10}, {13}, false},
      {{}, {}, false},
      {{10, 11, 12, 13, 14}, {14}, false},
      {{14, 13}, {14}, false},
      {{13, 15}, {13, 15}, true},
  };
  for (const Batch& b : batches) {
    if (b.newRun) countries.Clear();
    asked.clear();
    const std::vector<int> got = countries.Resolve(b.addresses, lookUp);
    EXPECT_EQ(asked, b.lookedUp);
    ASSERT_EQ(got.size(), b.addresses.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], FakeCountry(b.addresses[i])) << b.addresses[i];
  }
}

// The addresses not known yet are looked up in ascending order, where
// neighbours share the database's pages; the answers keep the batch's order.
TEST(RunCountries, LooksUpTheAddressesNotKnownYetInAscendingOrder) {
  RunCountries countries;
  std::vector<uint32_t> asked;
  auto lookUp = [&](uint32_t address) {
    asked.push_back(address);
    return FakeCountry(address);
  };
  struct Batch {
    std::vector<uint32_t> addresses;
    std::vector<uint32_t> lookedUp;
  };
  const Batch batches[] = {
      {{0x30000005u, 0x10000002u, 0xF0000001u, 0x3000000Au, 0x10000001u, 0x2FFFFFFFu},
       {0x10000001u, 0x10000002u, 0x2FFFFFFFu, 0x30000005u, 0x3000000Au, 0xF0000001u}},
      // Known ones take no part.
      {{0x40000000u, 0x30000005u, 0x10000001u, 0x10000003u}, {0x10000003u, 0x40000000u}},
      {{0x50000002u, 0x50000001u}, {0x50000001u, 0x50000002u}},
      {{0x50000002u}, {}},
  };
  for (const Batch& b : batches) {
    asked.clear();
    const std::vector<int> got = countries.Resolve(b.addresses, lookUp);
    EXPECT_EQ(asked, b.lookedUp);
    ASSERT_EQ(got.size(), b.addresses.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], FakeCountry(b.addresses[i])) << b.addresses[i];
  }
}

// Days finish beside the whole range: batches resolved at once agree.
TEST(RunCountries, BatchesResolvedSideBySideAgree) {
  RunCountries countries;
  std::vector<uint32_t> addresses;
  for (uint32_t a = 0; a < 5000; ++a) addresses.push_back(a * 2654435761u);
  std::vector<int> first;
  std::thread other([&] { first = countries.Resolve(addresses, FakeCountry); });
  const std::vector<int> second = countries.Resolve(addresses, FakeCountry);
  other.join();
  ASSERT_EQ(first.size(), addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) {
    EXPECT_EQ(first[i], FakeCountry(addresses[i]));
    EXPECT_EQ(second[i], FakeCountry(addresses[i]));
  }
}
