// The range a run takes from the span its files' ends tell and the times of
// the records it read: records close to the span widen it, records beyond a
// gap of a week are left out, and what stays is cut to its last year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis/RecordDays.h"

namespace {

// 2 October 2023, a Monday.
constexpr double kOct2 = 45201.0;

struct RangeCase {
  const char* name;
  std::vector<double> inside, aside;  // record times
  double lo, hi;
  bool cut;
};

TEST(RecordDays, TheRangeTakesInWhatLiesCloseToTheSpanOnly) {
  // The span: 2 October 00:10 to 8 October 23:50.
  const double spanLo = kOct2 + 10 / 1440.0, spanHi = kOct2 + 6 + 1430 / 1440.0;
  // A record every six days back over a year.
  std::vector<double> yearBack;
  for (int k = 1; k <= 61; ++k) yearBack.push_back(spanLo - 6.0 * k);
  const RangeCase cases[] = {
      {"no record beyond the span", {kOct2 + 1, kOct2 + 3}, {}, spanLo, spanHi, false},
      {"a record two seconds before the first", {spanLo - 2 / 86400.0}, {}, spanLo - 2 / 86400.0, spanHi, false},
      {"late lines up to four days after the end", {spanHi + 1, spanHi + 4}, {}, spanLo, spanHi + 4, false},
      {"a line of 2099", {}, {73505.5}, spanLo, spanHi, false},
      {"a line of 1970", {}, {25569.0}, spanLo, spanHi, false},
      {"a line 13 months after", {}, {spanHi + 396}, spanLo, spanHi, false},
      {"a line exactly a week after the end", {spanHi + 7}, {}, spanLo, spanHi + 7, false},
      {"a line a week and a second after the end", {}, {spanHi + 7 + 1 / 86400.0}, spanLo, spanHi, false},
      {"two lines a week apart, the first within a week", {spanHi + 6}, {spanHi + 12}, spanLo, spanHi + 12, false},
      {"a chain back in time", {spanLo - 5}, {spanLo - 11, spanLo - 17.5}, spanLo - 17.5, spanHi, false},
      {"a chain broken by eight days", {spanLo - 5}, {spanLo - 14}, spanLo - 5, spanHi, false},
      {"a chain of records a year and more back", {}, yearBack, spanHi - 365, spanHi, true},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordDays days;
    for (double t : c.inside) days.Add(t, true);
    for (double t : c.aside) days.Add(t, false);
    const RangeFound found = RangeFromRecords(spanLo, spanHi, days, kRecordGapDays, 365);
    EXPECT_DOUBLE_EQ(found.lo, c.lo);
    EXPECT_DOUBLE_EQ(found.hi, c.hi);
    EXPECT_EQ(found.cut, c.cut);
  }
}

TEST(RecordDays, TalliesByDayWhatLiesInsideAndWhatWasSetAside) {
  RecordDays days;
  days.Add(kOct2 + 0.5, true);
  days.Add(kOct2 + 0.25, true);
  days.Add(kOct2 + 9.75, false);
  days.Add(kOct2 + 1.5, true);
  days.Add(kOct2 + 9.5, false);
  EXPECT_EQ(days.Inside().count, 3);
  EXPECT_DOUBLE_EQ(days.Inside().earliest, kOct2 + 0.25);
  EXPECT_DOUBLE_EQ(days.Inside().latest, kOct2 + 1.5);
  EXPECT_EQ(days.Aside().count, 2);
  ASSERT_EQ(days.Days().size(), 3u);
  EXPECT_EQ(days.Days().at(int64_t(kOct2) + 9).aside.count, 2);
  // A day's records set aside are known by their first and last time.
  EXPECT_TRUE(days.AsideMayLieWithin(kOct2 + 9.6, kOct2 + 20));
  EXPECT_TRUE(days.AsideMayLieWithin(kOct2, kOct2 + 9.5));
  EXPECT_FALSE(days.AsideMayLieWithin(kOct2, kOct2 + 9.4));
  EXPECT_FALSE(days.AsideMayLieWithin(kOct2 + 9.8, kOct2 + 30));
  days.Clear();
  EXPECT_EQ(days.Inside().count, 0);
  EXPECT_TRUE(days.Days().empty());
  EXPECT_FALSE(days.AsideMayLieWithin(0, 1e7));
}

TEST(RecordDays, OnlyATimeWithADateIsATime) {
  struct Case {
    double time;
    bool dated;
  };
  for (const Case c : {Case{0, false}, Case{0.4263, false}, Case{0.999999, false}, Case{-5, false}, Case{1, true},
                       Case{kOct2 + 0.4263, true}, Case{2958465.99, true}, Case{2958466, false}, Case{1e300, false}}) {
    SCOPED_TRACE(std::to_string(c.time));
    EXPECT_EQ(HasDate(c.time), c.dated);
  }
}

}  // namespace
