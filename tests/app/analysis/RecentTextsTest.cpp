// A thread's memory of recent texts: what it answers is always what was kept
// for that very text; with two ways two texts of one slot are both kept.
#include <gtest/gtest.h>

#include <string>

#include "app/analysis/RecentTexts.h"

namespace {

template <class Table>
int Found(const Table& t, size_t slot, const std::string& text) {
  const int* v = t.Find(slot, text);
  return v ? *v : -1;
}

}  // namespace

TEST(RecentTexts, OneWayKeepsTheLastTextOfASlot) {
  RecentTexts<int, 8, 4> t;
  EXPECT_EQ(Found(t, 1, ""), -1);  // an empty slot holds no text, not even the empty one
  t.Keep(1, "a", 10);
  t.Keep(1, "b", 11);
  EXPECT_EQ(Found(t, 1, "a"), -1);
  EXPECT_EQ(Found(t, 1, "b"), 11);
  EXPECT_EQ(Found(t, 0, "b"), -1);
  t.Keep(2, "123456789", 12);  // longer than kept
  EXPECT_EQ(Found(t, 2, "123456789"), -1);
}

TEST(RecentTexts, TwoWaysKeepTwoTextsOfASlotAndAnswerOnlyForThem) {
  RecentTexts<int, 8, 4, 2> t;
  struct Step {
    size_t slot;
    std::string text;
    int value;  // kept when >= 0
    int a, b, c, d;  // then found for texts "a".."d" asked in slot 2 (-1: not found)
  };
  const Step steps[] = {
      {2, "a", 1, 1, -1, -1, -1},
      {2, "b", 2, 1, 2, -1, -1},  // to the neighbour: both kept
      {2, "c", 3, 1, -1, 3, -1},  // the neighbour is given up, the first stays
      {3, "d", 4, -1, -1, 3, 4},  // slot 3 was taken: "d" goes to 2
      {3, "d", 5, -1, -1, 3, 5},  // its new value replaces the same text's
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text + " in " + std::to_string(s.slot));
    t.Keep(s.slot, s.text, s.value);
    EXPECT_EQ(Found(t, 2, "a"), s.a);
    EXPECT_EQ(Found(t, 2, "b"), s.b);
    EXPECT_EQ(Found(t, 2, "c"), s.c);
    EXPECT_EQ(Found(t, 2, "d"), s.d);
  }
  // The pair is asked from either slot; other slots know nothing of it.
  EXPECT_EQ(Found(t, 3, "c"), 3);
  EXPECT_EQ(Found(t, 0, "c"), -1);
}
