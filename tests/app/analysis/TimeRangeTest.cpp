// The filter's time range: modes at pinned dates, both week starts, the
// range getters and setters, and construction.
#include <gtest/gtest.h>

#include <climits>

#include "app/analysis/vCustomSiteSettings.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vLogFilter.h"
#include "platform/rtl/DateTime.h"

namespace {

// PinnedClock takes no argument, so the time it returns is kept here. It is a day number whose
// fraction is the time of day, and it carries over from one test to the next, so a test whose
// range depends on today calls PinToday before SetTimeRangeMode.
double pinnedNow = 0;
TDateTime PinnedClock() { return TDateTime(pinnedNow); }

double Day(int y, int m, int d) { return double(EncodeDate(uint16_t(y), uint16_t(m), uint16_t(d))); }

// The filter member is built before SetUp runs, so its constructor sees the normal clock and only
// later calls see the pinned one.
class TimeRangeTest : public ::testing::Test {
protected:
  // SetClock hands back the clock it replaces. TearDown puts that one back, or later tests in the
  // same process would go on reading the pinned time.
  void SetUp() override { previous_ = SetClock(&PinnedClock); }
  void TearDown() override { SetClock(previous_); }
  // "now" = that day at 14:30.
  void PinToday(int y, int m, int d) { pinnedNow = Day(y, m, d) + 14.5 / 24; }

  vLogFilter filter;
  vCustomSiteSettings settings;
  ClockFunction previous_ = nullptr;
};

TEST_F(TimeRangeTest, ConstructionState) {
  EXPECT_EQ(filter.timeRangeInd, 0);
  EXPECT_TRUE(filter.autoDetectTimeRange);
  EXPECT_EQ(filter.loDate, 0);
  EXPECT_EQ(filter.hiDate, 0);
  // The default custom range is exactly seven days long, 39153.455191516 - 39146.455191516.
  EXPECT_DOUBLE_EQ(filter.customLoDate, 39146.455191516);
  EXPECT_DOUBLE_EQ(filter.customHiDate, 39153.455191516);
  EXPECT_EQ(filter.nLast0, 2);
  EXPECT_EQ(filter.nLast1, 2);
  EXPECT_EQ(filter.nLast2, 2);
  EXPECT_EQ(filter.nLast3, 2);
  EXPECT_TRUE(filter.skipRobots);
  EXPECT_EQ(filter.useFilterEnabFlag, 0);
  EXPECT_TRUE(filter.zoneText.IsEmpty());
  EXPECT_EQ(filter.currentKind, 1);
  EXPECT_EQ(filter.filters.count, kFilterItemCount);
  for (int i = 0; i < kFilterItemCount; ++i) {
    EXPECT_EQ(filter.Item(i).pos.count, 0);
    EXPECT_FALSE(filter.Item(i).caseSens);
  }
}

TEST_F(TimeRangeTest, AllThenCustomReloadTheirPairs) {
  filter.SetTimeRangeMode(kRangeAll);
  EXPECT_EQ(filter.loDate, 0);
  EXPECT_EQ(filter.hiDate, 0);
  EXPECT_TRUE(filter.autoDetectTimeRange);
  filter.SetTimeRangeMode(kRangeCustom);
  EXPECT_DOUBLE_EQ(filter.loDate, filter.customLoDate);
  EXPECT_DOUBLE_EQ(filter.hiDate, filter.customHiDate);
  EXPECT_FALSE(filter.autoDetectTimeRange);

  // Writing the detected pair leaves loDate and hiDate as they are; the next switch to kRangeAll
  // copies it over.
  filter.detectedLoDate = 100;
  filter.detectedHiDate = 200;
  filter.SetTimeRangeMode(kRangeAll);
  EXPECT_EQ(filter.loDate, 100);
  EXPECT_EQ(filter.hiDate, 200);
}

// The expected date is the start of the range only. The end is the same for every row, the
// midnight after today, so it has no column.
struct ModeCase {
  int y, m, d;  // today
  int mode;
  int n;        // the mode's N (ignored for modes 2 to 5)
  bool monday;  // week start
  int ey, em, ed;
};

TEST_F(TimeRangeTest, ModesAtPinnedDates) {
  // The current day, week, month or year counts as the first of N. On 12 March seven days reach
  // back six, to 6 March; on 15 March four months are March, February, January and December, so
  // the start is 1 December 2024. An N of 0 or -3 counts as 1.
  const ModeCase cases[] = {
      {2025, 3, 12, kRangeToday, 0, true, 2025, 3, 12},
      {2025, 3, 12, kRangeLastDays, 7, true, 2025, 3, 6},
      {2025, 3, 12, kRangeLastDays, 0, true, 2025, 3, 12},
      {2025, 3, 12, kRangeLastDays, -3, true, 2025, 3, 12},
      {2025, 3, 10, kRangeThisWeek, 0, true, 2025, 3, 10},    // Monday, Monday start
      {2025, 3, 9, kRangeThisWeek, 0, true, 2025, 3, 3},      // Sunday, Monday start
      {2025, 3, 9, kRangeThisWeek, 0, false, 2025, 3, 9},     // Sunday, Sunday start
      {2025, 3, 15, kRangeThisWeek, 0, false, 2025, 3, 9},    // Saturday, Sunday start
      {2025, 3, 12, kRangeLastWeeks, 2, true, 2025, 3, 3},    // Wednesday: the Monday nine days ago
      {2025, 3, 12, kRangeLastWeeks, 2, false, 2025, 3, 2},
      {2025, 3, 1, kRangeThisMonth, 0, true, 2025, 3, 1},
      {2025, 3, 15, kRangeThisMonth, 0, true, 2025, 3, 1},
      {2025, 3, 15, kRangeLastMonths, 3, true, 2025, 1, 1},
      {2025, 3, 15, kRangeLastMonths, 4, true, 2024, 12, 1},
      {2025, 3, 15, kRangeThisYear, 0, true, 2025, 1, 1},
      {2025, 1, 1, kRangeLastYears, 2, true, 2024, 1, 1},
      {2024, 2, 29, kRangeLastYears, 1, true, 2024, 1, 1},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " mode " << c.mode << " N " << c.n);
    PinToday(c.y, c.m, c.d);
    settings.isFirstWeekDayMonday = c.monday;
    filter.siteSettings = &settings;
    // All four counts get the same N, so a row need not say which of them its mode reads.
    filter.nLast0 = filter.nLast1 = filter.nLast2 = filter.nLast3 = c.n;
    filter.SetTimeRangeMode(c.mode);
    EXPECT_EQ(filter.timeRangeInd, c.mode);
    EXPECT_FALSE(filter.autoDetectTimeRange);
    EXPECT_EQ(filter.loDate, Day(c.ey, c.em, c.ed));
    // The clock stands at 14:30, yet both ends are whole day numbers, so they compare exactly.
    EXPECT_EQ(filter.hiDate, Day(c.y, c.m, c.d) + 1);
  }
}

TEST_F(TimeRangeTest, ModesTwoToFiveIgnoreN) {
  PinToday(2025, 3, 12);
  filter.nLast0 = 9;
  filter.SetTimeRangeMode(kRangeToday);
  EXPECT_EQ(filter.loDate, Day(2025, 3, 12));
  EXPECT_EQ(filter.GetLastCount(kRangeToday), 1);
  EXPECT_EQ(filter.GetLastCount(kRangeLastDays), 9);
  // nLast2 is the count of the months mode, and a stored 0 is read as 1.
  filter.nLast2 = 0;
  EXPECT_EQ(filter.GetLastCount(kRangeLastMonths), 1);
  EXPECT_EQ(filter.GetLastCount(42), 1);
}

TEST_F(TimeRangeTest, RecordAtRangeEndPassesTheTimeStep) {
  PinToday(2025, 3, 12);
  // With robots let through, the robot step has no say and the record's time decides.
  filter.skipRobots = false;
  filter.SetTimeRangeMode(kRangeToday);
  vFieldProvider record;
  // Both ends are inclusive: midnight at the end of 12 March still passes, one second (1/86400 of
  // a day) later does not.
  record.recordTime = Day(2025, 3, 13);
  EXPECT_TRUE(PassesFilter(filter, record));
  record.recordTime = Day(2025, 3, 12);
  EXPECT_TRUE(PassesFilter(filter, record));
  record.recordTime = Day(2025, 3, 13) + 1.0 / 86400;
  EXPECT_FALSE(PassesFilter(filter, record));
  record.recordTime = Day(2025, 3, 12) - 1.0 / 86400;
  EXPECT_FALSE(PassesFilter(filter, record));
}

TEST_F(TimeRangeTest, WeekStartWithoutSettingsIsMonday) {
  PinToday(2025, 3, 9);  // a Sunday
  filter.siteSettings = nullptr;
  filter.SetTimeRangeMode(kRangeThisWeek);
  // A Sunday start would give 9 March itself, so 3 March shows that Monday is the fallback.
  EXPECT_EQ(filter.loDate, Day(2025, 3, 3));
}

// The setters change the active range and also the stored pair of the current mode: custom in
// kRangeCustom, detected in kRangeAll, neither in the computed modes.
TEST_F(TimeRangeTest, SetRangeStartAndEndFollowTheMode) {
  PinToday(2025, 3, 15);
  filter.SetTimeRangeMode(kRangeThisYear);
  const double custom = filter.customLoDate;
  filter.SetRangeStart(45000);
  EXPECT_EQ(filter.loDate, 45000);
  EXPECT_EQ(filter.customLoDate, custom);
  EXPECT_EQ(filter.detectedLoDate, 0);
  EXPECT_EQ(filter.GetRangeStart(), 45000);
  // Choosing the same mode again computes the range anew, so the 45000 set by hand is lost.
  filter.SetTimeRangeMode(kRangeThisYear);
  EXPECT_EQ(filter.loDate, Day(2025, 1, 1));

  filter.SetTimeRangeMode(kRangeCustom);
  filter.SetRangeStart(45001);
  filter.SetRangeEnd(45002);
  EXPECT_EQ(filter.customLoDate, 45001);
  EXPECT_EQ(filter.customHiDate, 45002);
  EXPECT_EQ(filter.GetRangeEnd(), 45002);

  filter.SetTimeRangeMode(kRangeAll);
  filter.SetRangeStart(45003);
  filter.SetRangeEnd(45004);
  EXPECT_EQ(filter.detectedLoDate, 45003);
  EXPECT_EQ(filter.detectedHiDate, 45004);
  EXPECT_EQ(filter.GetRangeStart(), 45003);
  EXPECT_EQ(filter.customLoDate, 45001);
}

TEST_F(TimeRangeTest, UnknownModeKeepsTheRange) {
  PinToday(2025, 3, 15);
  filter.loDate = 45100;
  filter.hiDate = 45200;
  filter.SetTimeRangeMode(12);
  EXPECT_EQ(filter.loDate, 45100);
  EXPECT_EQ(filter.hiDate, 45200);
  // An unknown mode leaves both dates alone but still switches automatic detection off, which was
  // on after construction.
  EXPECT_FALSE(filter.autoDetectTimeRange);
  EXPECT_EQ(filter.GetLastCount(12), 1);
  filter.SetTimeRangeMode(-1);
  EXPECT_EQ(filter.loDate, 45100);
}

// A project may hold any N; the range must come back at once and stay in the calendar.
TEST_F(TimeRangeTest, HugeNStopsAtTheFirstDay) {
  PinToday(2025, 3, 15);
  const double firstDay = Day(1, 1, 1);
  filter.nLast0 = filter.nLast1 = filter.nLast2 = filter.nLast3 = INT_MAX;
  for (int mode : {kRangeLastDays, kRangeLastWeeks, kRangeLastMonths, kRangeLastYears}) {
    filter.SetTimeRangeMode(mode);
    EXPECT_EQ(filter.loDate, firstDay) << "mode " << mode;
    EXPECT_EQ(filter.hiDate, Day(2025, 3, 16));
  }
  // A count of 0 gives the current week, as 1 would.
  EXPECT_EQ(FindWeekStart(Day(2025, 3, 12), 0, true), Day(2025, 3, 10));
  // March 2025 is the first of the 15 months, so the start lies 14 months back, in January 2024.
  EXPECT_EQ(FindMonthStart(Day(2025, 3, 12), 15), Day(2024, 1, 1));
  // Counting 2025 as the first, 2026 years would reach year 0, so the result stops at 1 January of
  // year 1.
  EXPECT_EQ(FindYearStart(Day(2025, 3, 12), 2026), firstDay);
}

}  // namespace
