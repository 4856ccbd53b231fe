#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"

TEST(FlatIndexTest, EmptyIndexFindsNothing) {
  FlatIndex<int32_t> index;
  EXPECT_EQ(index.Find(0), nullptr);
  EXPECT_EQ(index.Find(uint64_t(1) << 47), nullptr);
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
}

// Neighbouring keys, as addresses come, through several growths; later
// values replace earlier ones under the same key.
TEST(FlatIndexTest, KeepsEveryKeyThroughGrowthAndOverwrites) {
  FlatIndex<int32_t> index;
  constexpr int32_t kKeys = 100000;
  for (int32_t i = 0; i < kKeys; ++i) index.Set(uint64_t(0x0A000000 + i) << 16, i);
  for (int32_t i = 0; i < kKeys; i += 2) index.Set(uint64_t(0x0A000000 + i) << 16, -i);
  EXPECT_EQ(index.Size(), uint64_t(kKeys));
  for (int32_t i = 0; i < kKeys; ++i) {
    const int32_t* v = index.Find(uint64_t(0x0A000000 + i) << 16);
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, i % 2 ? i : -i);
  }
  EXPECT_EQ(index.Find(uint64_t(0x0A000000 + kKeys) << 16), nullptr);
  EXPECT_EQ(index.Find(0), nullptr);

  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.Find(uint64_t(0x0A000000) << 16), nullptr);
  index.Set(0, 7);
  ASSERT_NE(index.Find(0), nullptr);
  EXPECT_EQ(*index.Find(0), 7);
}

// Every 32-bit key, the all-ones one included, through several growths;
// a later position replaces an earlier one.
TEST(FlatPositionsTest, KeepsEveryKeyThroughGrowthAndOverwrites) {
  FlatPositions index;
  EXPECT_EQ(index.Find(0), nullptr);
  constexpr int32_t kKeys = 100000;
  for (int32_t i = 0; i < kKeys; ++i) index.Set(0x0A000000u + uint32_t(i), i);
  for (uint32_t key : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu}) index.Set(key, int32_t(key & 0xFF));
  for (int32_t i = 0; i < kKeys; i += 2) index.Set(0x0A000000u + uint32_t(i), i + 1);
  for (int32_t i = 0; i < kKeys; ++i) {
    const int32_t* at = index.Find(0x0A000000u + uint32_t(i));
    ASSERT_NE(at, nullptr) << i;
    EXPECT_EQ(*at, i % 2 ? i : i + 1);
  }
  for (uint32_t key : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    ASSERT_NE(index.Find(key), nullptr) << key;
    EXPECT_EQ(*index.Find(key), int32_t(key & 0xFF));
  }
  EXPECT_EQ(index.Find(0x0A000000u + kKeys), nullptr);
  index.Clear();
  EXPECT_EQ(index.Find(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(index.Find(0x0A000000u), nullptr);
  index.Set(0xFFFFFFFFu, 0);
  ASSERT_NE(index.Find(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(*index.Find(0xFFFFFFFFu), 0);
}

// Keys erased among others in long probe runs, the table's end wrapped
// round included: each erased key is gone, every other found with its
// value, and an erased key can come back.
TEST(FlatIndexTest, ErasedKeysGoAndTheOthersStayFindable) {
  FlatIndex<int32_t> index;
  constexpr int32_t kKeys = 5000;
  // Keys of one low part land close together, so runs are long.
  for (int32_t i = 0; i < kKeys; ++i) index.Set(uint64_t(i) << 20, i);
  for (int32_t i = 0; i < kKeys; i += 3) EXPECT_TRUE(index.Erase(uint64_t(i) << 20)) << i;
  EXPECT_FALSE(index.Erase(uint64_t(0) << 20));
  EXPECT_FALSE(index.Erase(uint64_t(kKeys) << 20));
  EXPECT_EQ(index.Size(), uint64_t(kKeys - (kKeys + 2) / 3));
  for (int32_t i = 0; i < kKeys; ++i) {
    const int32_t* v = index.Find(uint64_t(i) << 20);
    if (i % 3 == 0) {
      EXPECT_EQ(v, nullptr) << i;
    } else {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(*v, i);
    }
  }
  for (int32_t i = 0; i < kKeys; i += 6) index.Set(uint64_t(i) << 20, -i);
  for (int32_t i = 0; i < kKeys; i += 6) {
    ASSERT_NE(index.Find(uint64_t(i) << 20), nullptr) << i;
    EXPECT_EQ(*index.Find(uint64_t(i) << 20), -i);
  }
  for (int32_t i = 1; i < kKeys; i += 3) EXPECT_TRUE(index.Erase(uint64_t(i) << 20)) << i;
  for (int32_t i = 2; i < kKeys; i += 3) {
    ASSERT_NE(index.Find(uint64_t(i) << 20), nullptr) << i;
    EXPECT_EQ(*index.Find(uint64_t(i) << 20), i);
  }
}

// The count of distinct keys an index is given its room by: near the truth
// for few or many repeats, keys close together or spread, never more than the
// keys there are; the key to leave out is left out.
TEST(FlatIndexTest, DistinctKeysAreCountedNearlyAndNeverOverTheKeys) {
  constexpr uint64_t kSkip = ~uint64_t(0);
  struct Case {
    const char* name;
    size_t keys;
    uint64_t distinct;
    uint64_t (*keyOf)(size_t i, uint64_t distinct);
  };
  const auto cycled = [](size_t i, uint64_t d) -> uint64_t { return (uint64_t(i) % d) << 16 | 7; };
  const auto spread = [](size_t i, uint64_t d) -> uint64_t { return (uint64_t(i) % d) * 0x10001ull + (uint64_t(i) % d >> 3); };
  const auto skipped = [](size_t i, uint64_t d) -> uint64_t { return i % 4 == 0 ? kSkip : uint64_t(i) % d; };
  for (const Case& k : {Case{"none", 0, 0, cycled}, Case{"a few", 40, 40, cycled}, Case{"one, many times", 50000, 1, cycled},
                        Case{"every key apart", 95000, 95000, cycled}, Case{"a quarter", 95000, 24000, cycled},
                        Case{"spread", 13700, 8800, spread}, Case{"some left out", 40000, 9001, skipped}}) {
    SCOPED_TRACE(k.name);
    std::vector<uint64_t> keys(k.keys);
    uint64_t counted = 0;
    for (size_t i = 0; i < k.keys; ++i) {
      keys[i] = k.keyOf(i, k.distinct);
      counted += keys[i] != kSkip;
    }
    const uint64_t about = DistinctKeysAbout(keys, kSkip);
    EXPECT_LE(about, counted);
    EXPECT_GE(about, k.distinct * 97 / 100);
    EXPECT_LE(about, k.distinct * 112 / 100 + 16);
  }
}

// Room reserved for keys takes them all without growing, and the index
// answers as one grown key by key; reserving less than it holds changes
// nothing.
TEST(FlatIndexTest, ReservedRoomTakesTheKeysAndAnswersAsGrownRoom) {
  FlatIndex<uint32_t> reserved, grown;
  reserved.Reserve(20000);
  for (uint32_t i = 0; i < 20000; ++i) {
    reserved.Set(uint64_t(i) * 977, i);
    grown.Set(uint64_t(i) * 977, i);
  }
  reserved.Reserve(10);
  for (uint32_t i = 0; i < 20001; ++i) {
    const uint32_t* a = reserved.Find(uint64_t(i) * 977);
    const uint32_t* b = grown.Find(uint64_t(i) * 977);
    ASSERT_EQ(a == nullptr, b == nullptr) << i;
    if (a) {
      EXPECT_EQ(*a, *b);
    }
  }
  EXPECT_EQ(reserved.Size(), 20000u);
}
