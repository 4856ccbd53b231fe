// The position index of big integer collections must answer exactly what a
// scan of the keys answers, whatever was done to the keys in between.
#include <gtest/gtest.h>

#include <random>

#include "app/statistics/vIntCollection.h"

namespace {

int ScanKey(const vIntCollection& c, int32_t key) {
  for (int i = c.keys.count - 1; i >= 0; --i)
    if (c.keys.data[i] == key) return i;
  return -1;
}

void ExpectSameAsScan(const vIntCollection& c, int32_t upTo) {
  for (int32_t k = 0; k < upTo; ++k) ASSERT_EQ(c.FindKey(k), ScanKey(c, k)) << "key " << k;
}

}  // namespace

TEST(IntCollectionIndex, AgreesWithAScanThroughAddsDeletesSortsAndDirectAppends) {
  vIntCollection2 c(nullptr);
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) c.AddKeyCount(int32_t(rng() % 1500));
  ExpectSameAsScan(c, 1600);

  c.DeleteItems(10, 400);
  ExpectSameAsScan(c, 1600);
  for (int i = 0; i < 500; ++i) c.AddKeyCount(int32_t(rng() % 1500));
  ExpectSameAsScan(c, 1600);

  c.Sort();
  ExpectSameAsScan(c, 1600);

  c.keys.Add(5000);  // appended straight to the keys, as the finishing walks do
  c.counts.Add(1);
  EXPECT_EQ(c.FindKey(5000), c.keys.count - 1);

  // Every key is still distinct.
  for (int i = 0; i < c.keys.count; ++i) ASSERT_EQ(c.FindKey(c.keys.data[i]), i);

  c.Clear();
  EXPECT_EQ(c.FindKey(5000), -1);
}
