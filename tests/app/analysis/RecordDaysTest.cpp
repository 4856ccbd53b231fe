// The range a run takes from the times of the records it read: records
// close to each other belong together, a group stamped after the run's
// clock and a small group beyond a gap of a week at the start or the end of
// the time are left out, and what stays is cut to its last year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis/RecordDays.h"

namespace {

// 2 October 2023, a Monday.
constexpr double kOct2 = 45201.0;
// The run's clock: 17 December 2026 at noon, UTC; or a clock after every
// time these tests stamp, 1 January 2150, by which nothing is in the future.
constexpr double kClock = 46373.5;
constexpr double kLateClock = 91313.0;

struct RangeCase {
  const char* name;
  std::vector<double> inside, aside;  // record times besides the log's own
  double lo, hi;
  bool cut;
  int bulk = 1000;  // the log's own records, spread evenly over the span
  std::vector<UnreadSpan> unread = {};
  double clock = kClock;
  double shift = 0;  // the log's own records moved by this many days
};

// `count` record times every `step` days from `from` on.
std::vector<double> Every(double from, double step, int count) {
  std::vector<double> times;
  for (int k = 0; k < count; ++k) times.push_back(from + step * k);
  return times;
}

std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The records of a week's log (its first and last lines among them), with a
// few more: what lies close to the rest widens the range, a small group of
// records beyond a gap of a week at the start or the end of the time is
// left out, however the log's own ends are stamped, and what stays is cut
// to its last year.
TEST(RecordDays, TheRangeIsWhereTheBulkOfTheRecordsLies) {
  // The log: 2 October 00:10 to 8 October 23:50.
  const double spanLo = kOct2 + 10 / 1440.0, spanHi = kOct2 + 6 + 1430 / 1440.0;
  const double second = 1 / 86400.0, y2099 = 73505.5, y1970 = 25569.0;
  // A record every six days back over a year.
  const std::vector<double> yearBack = Every(spanLo - 6.0 * 61, 6.0, 61);
  const RangeCase cases[] = {
      {"no record beyond the span", {kOct2 + 1, kOct2 + 3}, {}, spanLo, spanHi, false},
      {"a record two seconds before the first", {spanLo - 2 * second}, {}, spanLo - 2 * second, spanHi, false},
      {"late lines up to four days after the end", {spanHi + 1, spanHi + 4}, {}, spanLo, spanHi + 4, false},
      {"a line of 2099", {}, {y2099}, spanLo, spanHi, false},
      {"a line of 1970", {}, {y1970}, spanLo, spanHi, false},
      {"a line 13 months after", {}, {spanHi + 396}, spanLo, spanHi, false},
      {"a line 11 months after", {}, {spanHi + 335}, spanLo, spanHi, false},
      {"a line exactly a week after the end", {spanHi + 7}, {}, spanLo, spanHi + 7, false},
      {"a line exactly a week before the start", {spanLo - 7}, {}, spanLo - 7, spanHi, false},
      {"a line a week and a second after the end", {}, {spanHi + 7 + second}, spanLo, spanHi, false},
      {"a line a week and a second before the start", {}, {spanLo - 7 - second}, spanLo, spanHi, false},
      // 15 October: its first record lies within a week of the end, its last
      // five minutes beyond; 25 September the other way round.
      {"a day after whose nearest record is within the week",
       {},
       {kOct2 + 13 + 10 / 1440.0, kOct2 + 13 + 1435 / 1440.0},
       spanLo,
       kOct2 + 13 + 1435 / 1440.0,
       false},
      {"a day before whose nearest record is within the week",
       {},
       {kOct2 - 7 + 5 / 1440.0, kOct2 - 7 + 23 / 24.0},
       kOct2 - 7 + 5 / 1440.0,
       spanHi,
       false},
      {"two lines a week apart, the first within a week", {spanHi + 6}, {spanHi + 12}, spanLo, spanHi + 12, false},
      {"a chain back in time", {spanLo - 5}, {spanLo - 11, spanLo - 17.5}, spanLo - 17.5, spanHi, false},
      {"a chain broken by eight days", {spanLo - 5}, {spanLo - 14}, spanLo - 5, spanHi, false},
      {"a chain of records a year and more back", {}, yearBack, spanHi - 365, spanHi, true},
      {"a line of 1970 and one of 2099", {}, {y1970, y2099}, spanLo, spanHi, false},
      {"60 records of 2099 beside 6000: fewer than one in a hundred", {}, Every(y2099, 1 / 1440.0, 60), spanLo,
       spanHi, false, 6000},
      {"61 records of 2099 beside 6000: in the future, left out", {}, Every(y2099, 1 / 1440.0, 61), spanLo, spanHi,
       false, 6000},
      {"61 records of 2099 beside 6000, the clock after them: kept, the range cut", {}, Every(y2099, 1 / 1440.0, 61),
       y2099 + 60 / 1440.0 - 365, y2099 + 60 / 1440.0, true, 6000, {}, kLateClock},
      {"a fifth of the records in 2099: in the future, left out", {}, Every(y2099, 1 / 1440.0, 250), spanLo, spanHi,
       false},
      {"half the records in 2099", {}, Every(y2099, 1 / 1440.0, 1000), spanLo, spanHi, false},
      // The records before the clock are fewer than half: the clock is taken
      // to be wrong, and the records are judged by their shares alone.
      {"more than half the records in 2099", {}, Every(y2099, 1 / 1440.0, 1001), y2099 + 1000 / 1440.0 - 365,
       y2099 + 1000 / 1440.0, true},
      // Records within a day of the clock are requests, those beyond it are
      // not, whether their group starts before the clock or after it.
      {"a group within 23 and 24 hours after the clock", {}, Every(kClock + 23 / 24.0, 0.5 / 1440.0, 100),
       kClock + 23 / 24.0 + 49.5 / 1440.0 - 365, kClock + 23 / 24.0 + 49.5 / 1440.0, true},
      {"a group from 12 hours after the clock to 32: the part beyond a day left out", {},
       Every(kClock + 0.5 + 0.5 / 1440.0, 2 / 1440.0, 600), kClock + 0.5 + 718.5 / 1440.0 - 365,
       kClock + 0.5 + 718.5 / 1440.0, true},
      {"a group starting 25 hours after the clock", {}, Every(kClock + 25 / 24.0, 1 / 1440.0, 100), spanLo, spanHi,
       false},
      {"a week across the clock: the part beyond a day left out", {}, Every(kClock - 2.995, 0.01, 700),
       kClock - 2.995 + 3.99 - 365, kClock - 2.995 + 3.99, true},
      // ...as are those that chain with the log's own records.
      {"30 records three days after the clock, chained to a week before it", {}, Every(kClock + 3, 1 / 1440.0, 30),
       kClock - 3.5 - (spanHi - spanLo), kClock - 3.5, false, 1000, {}, kClock, kClock - 3.5 - spanHi},
      {"two groups ahead of the clock", {}, Every(y2099, 1 / 1440.0, 100) + Every(y2099 + 30, 1 / 1440.0, 100),
       spanLo, spanHi, false},
      // The share of a group is judged against the records that are no
      // future ones.
      {"11 records a month before 1000, beside 200 ahead of the clock: kept", Every(spanLo - 30, 1 / 1440.0, 11),
       Every(y2099, 1 / 1440.0, 200), spanLo - 30, spanHi, false},
      {"10 records a month before 1000, beside 200 ahead of the clock: a stray", Every(spanLo - 30, 1 / 1440.0, 10),
       Every(y2099, 1 / 1440.0, 200), spanLo, spanHi, false},
      // Groups at an end are left out while together they hold a stray's
      // share: the outer one of two, each under it, the inner one not.
      {"two groups a month and two before, each under one in a hundred, together over", {},
       Every(spanLo - 60, 1 / 1440.0, 7) + Every(spanLo - 30, 1 / 1440.0, 7), spanLo - 30, spanHi, false},
      {"60 records of 1970 beside 6000", {}, Every(y1970, 1 / 1440.0, 60), spanLo, spanHi, false, 6000},
      {"a line of 2099 beside 10", {}, {y2099}, spanLo, spanHi, false, 10},
      {"a line of 2099 beside 9: in the future, left out", {}, {y2099}, spanLo, spanHi, false, 9},
      {"a line of 2099 beside 9, the clock after it: no bulk to judge by", {}, {y2099}, y2099 - 365, y2099, true, 9,
       {}, kLateClock},
      {"a line of 2023 beside one of 2099: in the future, left out", {}, {y2099}, spanLo, spanLo, false, 1},
      {"a line of 2023 beside one of 2099, the clock after it", {}, {y2099}, y2099 - 365, y2099, true, 1, {},
       kLateClock},
      {"a line of 2099 alone", {}, {y2099}, y2099, y2099, false, 0},
      {"a single record", {}, {}, spanLo, spanLo, false, 1},
      // Both groups large: a site down for three weeks.
      {"as many records three weeks on", {}, Every(spanHi + 21, 6.0 / 999, 1000), spanLo, spanHi + 27, false},
      // The rule's price: a last day after an outage, small beside the rest.
      {"a day of 9 records ten days on", {}, Every(spanHi + 10, 0.01, 9), spanLo, spanHi, false},
      // A stretch not read is never a stray, however far.
      {"a file not read, a year and more back", {}, {}, spanHi - 365, spanHi, true, 1000,
       {{spanLo - 400, spanLo - 399}}},
      {"a file not read, three weeks back", {}, {}, spanLo - 21, spanHi, false, 1000, {{spanLo - 21, spanLo - 20}}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordDays days;
    days.Clear(c.clock);
    for (double t : Every(spanLo + c.shift, c.bulk > 1 ? (spanHi - spanLo) / (c.bulk - 1) : 0, c.bulk))
      days.Add(t, true);
    for (double t : c.inside) days.Add(t, true);
    for (double t : c.aside) days.Add(t, false);
    const RangeFound found = RangeFromRecords(0, 0, days, kRecordGapDays, 365, c.clock, c.unread);
    EXPECT_NEAR(found.lo, c.lo, 1e-9);
    EXPECT_NEAR(found.hi, c.hi, 1e-9);
    EXPECT_EQ(found.cut, c.cut);
  }
  // No record: the span the files' ends tell.
  const RangeFound none = RangeFromRecords(spanLo, spanHi, RecordDays(), kRecordGapDays, 365, kClock);
  EXPECT_EQ(none.lo, spanLo);
  EXPECT_EQ(none.hi, spanHi);
}

// Files chained by their spans; one stamped in the future is left out, and
// a small one far from the rest is a stray by its share of bytes, however
// many records it holds.
TEST(RecordDays, KeptStretchesLeaveOutSmallGroupsAtTheEnds) {
  const double y2099 = 73505.5;
  struct Case {
    const char* name;
    std::vector<TimeStretch> stretches;
    bool single;
    size_t first, last;
    double clock = kClock;
  };
  const Case cases[] = {
      {"one", {{kOct2, kOct2 + 6, 1}}, true, 0, 0},
      {"a small file of 2099 after", {{kOct2, kOct2 + 6, 1000000}, {y2099, y2099 + 1, 9000}}, false, 0, 0},
      {"a file of 2099 of one in a hundred: in the future", {{kOct2, kOct2 + 6, 990000}, {y2099, y2099 + 1, 10000}},
       false, 0, 0},
      {"a file of 2099 of one in a hundred, the clock after it",
       {{kOct2, kOct2 + 6, 990000}, {y2099, y2099 + 1, 10000}},
       false,
       0,
       1,
       kLateClock},
      {"a file of 2099 as large as the rest", {{kOct2, kOct2 + 6, 1000}, {y2099, y2099 + 1, 1000}}, false, 0, 0},
      {"a file of 2099 larger than the rest", {{kOct2, kOct2 + 6, 1000}, {y2099, y2099 + 1, 1001}}, false, 0, 1},
      {"a file of 2099 alone", {{y2099, y2099 + 1, 1000}}, false, 0, 0},
      {"two files weeks apart", {{kOct2, kOct2 + 6, 500}, {kOct2 + 30, kOct2 + 36, 500}}, false, 0, 1},
      {"one byte of 2099 beside 20: bytes are not records", {{kOct2, kOct2 + 6, 20}, {y2099, y2099, 1}}, false, 0, 1,
       kLateClock},
      {"strays at both ends",
       {{kOct2 - 400, kOct2 - 399, 1}, {kOct2, kOct2 + 6, 1000}, {kOct2 + 5, kOct2 + 8, 1000}, {y2099, y2099, 1}},
       true,
       1,
       2},
      {"a stretch that is never a stray", {{kOct2, kOct2 + 6, 1000}, {y2099, y2099, 0, true}}, true, 0, 1, kLateClock},
      // A file not read (a copy skipped) beside a single record far from the
      // rest: its lines are unknown, so the group is no stray.
      {"a record beside a stretch that is never a stray",
       {{kOct2, kOct2 + 6, 1000}, {kOct2 + 30, kOct2 + 60, 0, true}, {kOct2 + 30, kOct2 + 30, 1}},
       true,
       0,
       2},
      // ...but one stamped in the future is no request, read or not.
      {"a stretch never a stray, in the future", {{kOct2, kOct2 + 6, 1000}, {y2099, y2099, 0, true}}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [first, last] = KeptStretches(c.stretches, kRecordGapDays, c.single, c.clock);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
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
  // Days met before the clearing are days afresh, going back and forth too.
  days.Add(kOct2 + 9.5, true);
  days.Add(kOct2 + 0.5, true);
  days.Add(kOct2 + 9.75, true);
  days.Add(kOct2 + 0.75, true);
  ASSERT_EQ(days.Days().size(), 2u);
  EXPECT_EQ(days.Days().at(int64_t(kOct2)).inside.count, 2);
  EXPECT_EQ(days.Days().at(int64_t(kOct2) + 9).inside.count, 2);
  // Cleared with a clock, the records more than a day after it are tallied
  // apart, counted or not, within their day.
  days.Clear(kClock);
  days.Add(kClock + 0.25, false);
  days.Add(kClock + 1.25, false);
  days.Add(kClock + 1.4, true);
  ASSERT_EQ(days.Days().size(), 2u);
  EXPECT_EQ(days.Days().at(int64_t(kClock)).aside.count, 1);
  EXPECT_EQ(days.Days().at(int64_t(kClock) + 1).aside.count, 0);
  EXPECT_EQ(days.Days().at(int64_t(kClock) + 1).inside.count, 0);
  EXPECT_EQ(days.Days().at(int64_t(kClock) + 1).ahead.count, 2);
  EXPECT_EQ(days.Inside().count, 1);
  EXPECT_EQ(days.Aside().count, 2);
  EXPECT_TRUE(days.AsideMayLieWithin(kClock + 1.2, kClock + 2));
  EXPECT_FALSE(days.AsideMayLieWithin(kClock + 1.3, kClock + 2));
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
