// The days the counting left and has not finished: the days due go in the
// order they were left, coming back takes a day off, and the next due is the
// earliest of those still left, however many days come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "app/analysis/DaysLeft.h"
#include "app/analysis/vAModule.h"

namespace {

struct DaysLeftTest : ::testing::Test {
  vAInfo info{nullptr};
  void SetUp() override { CreateDayIntervals(&info, 40000.0, 40000.0 + kDays - 1); }
  vOneTimeIntervalInterest* Day(int i) const { return info.dates.itemPtrs.data[i]; }
  static constexpr int kDays = 40;
};

TEST_F(DaysLeftTest, DaysDueGoInTheOrderTheyWereLeft) {
  ASSERT_EQ(info.dates.count, kDays);
  DaysLeft left;
  EXPECT_TRUE(left.Empty());
  EXPECT_EQ(left.NextDue(), DaysLeft::kNoneDue);
  left.Leave(Day(0), 300);
  left.Leave(Day(1), 100);
  left.Leave(Day(2), 200);
  left.Leave(Day(1), 50);  // left already: keeps its place and due
  EXPECT_EQ(left.NextDue(), 100u);
  EXPECT_EQ(left.TakeFirstDue(99, false), nullptr);
  // Days 1 and 2 are due at 250, day 0 not yet: day 1, left before day 2,
  // goes first.
  EXPECT_EQ(left.TakeFirstDue(250, false), Day(1));
  EXPECT_EQ(left.NextDue(), 200u);
  EXPECT_TRUE(left.ComeBack(Day(2)));
  EXPECT_FALSE(left.ComeBack(Day(2)));
  EXPECT_EQ(left.NextDue(), 300u);
  EXPECT_EQ(left.TakeFirstDue(250, false), nullptr);
  left.Leave(Day(3), 10);
  // Every day, due or not, in the order left.
  EXPECT_EQ(left.TakeFirstDue(0, true), Day(0));
  EXPECT_EQ(left.TakeFirstDue(0, true), Day(3));
  EXPECT_EQ(left.TakeFirstDue(0, true), nullptr);
  EXPECT_TRUE(left.Empty());
}

// Against the plain list the counting kept before: leaving appends, coming
// back erases, the due ones go first to last, the next due is the least.
TEST_F(DaysLeftTest, AnswersAsAPlainListOfTheDaysLeft) {
  struct Left {
    vOneTimeIntervalInterest* day;
    uint64_t due;
  };
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 draws(seed);
    const auto below = [&draws](uint32_t n) { return uint32_t(draws() % n); };
    DaysLeft left;
    std::vector<Left> plain;
    uint64_t lines = 0;
    for (int step = 0; step < 20000; ++step) {
      lines += below(40);
      const uint32_t what = below(10);
      vOneTimeIntervalInterest* const day = Day(int(below(kDays)));
      if (what < 5) {
        const uint64_t due = lines + 100 + below(4000);
        if (std::none_of(plain.begin(), plain.end(), [day](const Left& l) { return l.day == day; }))
          plain.push_back(Left{day, due});
        left.Leave(day, due);
      } else if (what < 8) {
        const auto at = std::find_if(plain.begin(), plain.end(), [day](const Left& l) { return l.day == day; });
        const bool was = at != plain.end();
        if (was) plain.erase(at);
        ASSERT_EQ(left.ComeBack(day), was);
      } else {
        const bool all = below(50) == 0;
        for (;;) {
          const auto at = std::find_if(plain.begin(), plain.end(),
                                       [&](const Left& l) { return all || l.due <= lines; });
          vOneTimeIntervalInterest* const want = at == plain.end() ? nullptr : at->day;
          if (want) plain.erase(at);
          ASSERT_EQ(left.TakeFirstDue(lines, all), want);
          if (!want) break;
        }
      }
      uint64_t next = DaysLeft::kNoneDue;
      for (const Left& l : plain) next = std::min(next, l.due);
      ASSERT_EQ(left.NextDue(), next);
      ASSERT_EQ(left.Empty(), plain.empty());
    }
  }
}

}  // namespace
