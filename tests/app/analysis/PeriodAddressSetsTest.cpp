// The period address sets: each address once, in the order first seen, as
// AddKey would keep it, whatever else happens to the collections.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/analysis/PeriodAddressSets.h"
#include "app/statistics/vIntCollection.h"

namespace {

std::vector<int32_t> Keys(const vIntCollection& c) { return std::vector<int32_t>(c.keys.data, c.keys.data + c.keys.count); }

void Add(PeriodAddressSets& sets, vIntCollection& c, int slot, uint32_t address) {
  sets.Add(&c, slot, address, sets.NumberOf(address));
}

}  // namespace

TEST(PeriodAddressSets, EachAddressOnceInTheOrderFirstSeenPerSet) {
  PeriodAddressSets sets;
  vIntCollection hour(nullptr), weekday(nullptr);
  const uint32_t addresses[] = {0x0A000001u, 0xFFFFFFFFu, 0x0A000001u, 0u, 0xF0000003u, 0xFFFFFFFFu, 0x0A000002u};
  for (uint32_t a : addresses) {
    Add(sets, hour, 5, a);
    if (a != 0u) Add(sets, weekday, PeriodAddressSets::kWeekdaySlot, a);
  }
  EXPECT_EQ(Keys(hour), (std::vector<int32_t>{0x0A000001, -1, 0, int32_t(0xF0000003u), 0x0A000002}));
  EXPECT_EQ(Keys(weekday), (std::vector<int32_t>{0x0A000001, -1, int32_t(0xF0000003u), 0x0A000002}));
  // Many addresses: the bits grow, and every one is found again.
  for (uint32_t a = 0; a < 20000; ++a) Add(sets, hour, 5, 0xC0000000u + a * 7);
  for (uint32_t a = 0; a < 20000; ++a) Add(sets, hour, 5, 0xC0000000u + a * 7);
  EXPECT_EQ(hour.keys.count, 5 + 20000);
}

TEST(PeriodAddressSets, ASetChangedBehindItsBackIsReadAfresh) {
  PeriodAddressSets sets;
  vIntCollection set(nullptr);
  Add(sets, set, 0, 1);
  Add(sets, set, 0, 2);
  // Emptied: every address counts anew.
  set.Clear();
  Add(sets, set, 0, 2);
  Add(sets, set, 0, 1);
  EXPECT_EQ(Keys(set), (std::vector<int32_t>{2, 1}));
  // A key appended by someone else is not added twice.
  set.keys.Add(7);
  Add(sets, set, 0, 7);
  Add(sets, set, 0, 8);
  EXPECT_EQ(Keys(set), (std::vector<int32_t>{2, 1, 7, 8}));
  // Keys removed: the one removed counts anew, the others do not.
  set.DeleteItems(0, 0);
  Add(sets, set, 0, 2);
  Add(sets, set, 0, 1);
  EXPECT_EQ(Keys(set), (std::vector<int32_t>{1, 7, 8, 2}));
  // Another collection under the same slot (a new statistics object).
  vIntCollection other(nullptr);
  other.keys.Add(8);
  Add(sets, other, 0, 8);
  Add(sets, other, 0, 1);
  EXPECT_EQ(Keys(other), (std::vector<int32_t>{8, 1}));
  // After Clear the numbers start over and the records go.
  sets.Clear();
  Add(sets, other, 0, 1);
  Add(sets, other, 0, 9);
  EXPECT_EQ(Keys(other), (std::vector<int32_t>{8, 1, 9}));
}

TEST(PeriodAddressSets, ACollectionWithCountsTakesItsOwnWay) {
  PeriodAddressSets sets;
  vIntCollection2 counted(nullptr);
  Add(sets, counted, 3, 4);
  Add(sets, counted, 3, 4);
  Add(sets, counted, 3, 5);
  EXPECT_EQ(Keys(counted), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(counted.counts.count, 2);
  EXPECT_EQ(counted.counts.data[0], 2);
}

// Numbers are given in the order addresses are first asked for, the same one
// each time an address comes back (at once or later), and afresh after Clear.
TEST(PeriodAddressSets, NumbersFollowFirstAskingAndStartAgainAfterClear) {
  PeriodAddressSets sets;
  struct Ask {
    uint32_t address, number;
  };
  const Ask asks[] = {{7, 0}, {7, 0}, {0, 1}, {0, 1}, {7, 0}, {9, 2}, {0, 1}, {9, 2}, {9, 2}};
  for (const Ask& a : asks) EXPECT_EQ(sets.NumberOf(a.address), a.number) << a.address;
  sets.Clear();
  EXPECT_EQ(sets.NumberOf(9), 0u);
  EXPECT_EQ(sets.NumberOf(7), 1u);
  EXPECT_EQ(sets.NumberOf(9), 0u);
}
