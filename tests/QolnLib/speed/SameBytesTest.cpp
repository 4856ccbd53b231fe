// The word-wise compares answer as memcmp does for every length and for a
// difference at every place, whatever the alignment of either run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QolnLib/speed/SameBytes.h"

TEST(SameBytes, AnswersAsMemcmpForEveryLengthAndEveryDifference) {
  // Runs placed at odd offsets in buffers longer than them, so a step that
  // read past n would see bytes that differ.
  for (size_t n = 0; n <= 100; ++n) {
    for (size_t shift = 0; shift < 3; ++shift) {
      std::string a(n + 40, 'x'), b(n + 40, 'y');
      for (size_t i = 0; i < n; ++i) a[1 + i] = b[3 + shift + i] = char('a' + (i * 7) % 26);
      const char* pa = a.data() + 1;
      const char* pb = b.data() + 3 + shift;
      ASSERT_TRUE(SameBytes(pa, pb, n)) << n;
      ASSERT_TRUE(SameBytesAs<true>(pa, pb, n)) << n;
      if (n >= 2 && n <= 16) {
        ASSERT_TRUE(SameShortBytes(pa, pb, n)) << n;
      }
      for (size_t at = 0; at < n; ++at) {
        const char kept = b[3 + shift + at];
        b[3 + shift + at] = char(kept ^ 0x20);
        ASSERT_NE(std::memcmp(pa, pb, n), 0);
        ASSERT_FALSE(SameBytes(pa, pb, n)) << n << " at " << at;
        ASSERT_FALSE(SameBytesAs<true>(pa, pb, n)) << n << " at " << at;
        if (n >= 2 && n <= 16) {
          ASSERT_FALSE(SameShortBytes(pa, pb, n)) << n << " at " << at;
        }
        b[3 + shift + at] = kept;
      }
    }
  }
}
