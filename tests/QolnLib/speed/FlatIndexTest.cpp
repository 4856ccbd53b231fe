#include <gtest/gtest.h>

#include <cstdint>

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
