/*
 * Checks a fresh change record's defaults, its ordering, and that copying a vArray carries both
 * fields of its records.
 */
#include "QolnLib/display/VDOChange.h"

#include <gtest/gtest.h>

#include "QolnLib/core/vArray.h"

TEST(VDOChange, DefaultRecordAndOrder) {
  VDOChange c;
  EXPECT_EQ(c.kind, 12);
  EXPECT_EQ(c.value, 0);
  VDOChange low;
  // Both values are 0, so kind alone (-1 against 12) decides the order.
  low.kind = -1;
  EXPECT_TRUE(low < c);
  EXPECT_TRUE(c > low);
  EXPECT_FALSE(c < c);
}

TEST(VDOChange, ArraysCopyRecordsWhole) {
  vArray<VDOChange> changes;
  VDOChange c;
  c.kind = 3;
  c.value = 0x8005;
  changes.Add(c);
  changes.Add(VDOChange());
  vArray<VDOChange> copy(changes);
  ASSERT_EQ(copy.count, 2);
  EXPECT_EQ(copy.data[0].kind, 3);
  EXPECT_EQ(copy.data[0].value, 0x8005);
  EXPECT_EQ(copy.data[1].kind, 12);
}
