/*
 * Checks that a holder's key text joins its value, the shared creation counter and the extra
 * field, in that order.
 */
#include <gtest/gtest.h>

#include "QolnLib/display/vCustomHolder.h"

TEST(vCustomHolder, WritesTheValueTheCreationCountAndTheExtraField) {
  struct Case {
    double value;
    int32_t counter;
    const char* separator;
    const char* text;
  };
  // Whole doubles print without decimals: 12 with counter 3 gives 12.3.0.
  for (const Case& c : {Case{12, 3, ".", "12.3.0"}, Case{0, 3, ".", "0.3.0"}, Case{2.5, 0, "-", "2.5-0-0"},
                        Case{-7, -1, "", "-7-10"}}) {
    vCustomHolder::compoCreatCounter = c.counter;
    const vCustomHolder holder(c.value);
    EXPECT_EQ(holder.GetIDAsString(c.separator), c.text);
    // Making a key reads the counter and leaves it where it was.
    EXPECT_EQ(vCustomHolder::compoCreatCounter, c.counter);
    EXPECT_EQ(holder.ID.extra, 0);
  }
  // The counter is static and would otherwise carry -1 into later tests.
  vCustomHolder::compoCreatCounter = 0;
}
