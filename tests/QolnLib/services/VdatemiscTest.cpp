/*
 * Checks the conversions between Unix seconds, date and time records, and TDateTime values, all
 * read in a fixed zone five hours behind UTC. ToUnix and FromUnix wrap the record routines so that
 * a moment can be written as one brace list. Reference works out the same calendar through the C
 * library, which catches an error that both directions share and a round trip would hide. The last
 * test replaces the clock, which is shared state, and puts it back.
 */
#include "QolnLib/services/Vdatemisc.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/rtl/DateTime.h"

namespace {

struct Moment {
  int32_t year;
  uint8_t month, day, hour, minute, second;
};

uint32_t ToUnix(const Moment& m) {
  ce_date d;
  d.year = m.year;
  d.month = m.month;
  d.day = m.day;
  ce_time t;
  t.hour = m.hour;
  t.minute = m.minute;
  t.second = m.second;
  return qdostounix(&d, &t);
}

Moment FromUnix(int64_t u) {
  ce_date d;
  ce_time t;
  // Filled with a value the routine has to overwrite, so each call also checks that the hundredths
  // are cleared.
  t.hundredths = 99;
  qunixtodos(u, &d, &t);
  EXPECT_EQ(t.hundredths, 0);
  return {d.year, d.month, d.day, t.hour, t.minute, t.second};
}

bool operator==(const Moment& a, const Moment& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

std::ostream& operator<<(std::ostream& os, const Moment& m) {
  // Without the casts the one-byte fields would be printed as characters.
  return os << m.year << '-' << int(m.month) << '-' << int(m.day) << ' ' << int(m.hour) << ':' << int(m.minute)
            << ':' << int(m.second);
}

// The fixed zone's calendar from the C library, as an independent reference.
Moment Reference(int64_t u) {
  // Shifting by the zone's 18000 seconds lets the UTC calendar give local fields: 1000000000 is
  // 01:46:40 UTC on 9 September 2001 and reads as 20:46:40 on the 8th.
  const time_t t = time_t(u - 18000);
  tm g{};
  gmtime_r(&t, &g);
  return {g.tm_year + 1900, uint8_t(g.tm_mon + 1), uint8_t(g.tm_mday), uint8_t(g.tm_hour), uint8_t(g.tm_min),
          uint8_t(g.tm_sec)};
}

// The 250 milliseconds let the test see the hundredths, which come out as 25.
TDateTime PinnedNow() { return EncodeDate(2009, 3, 1) + EncodeTime(13, 45, 7, 250); }

}  // namespace

TEST(Vdatemisc, RecordsOf1980AndBefore) {
  // 315532800 is the start of 1980 in UTC; midnight in this zone comes 18000 seconds later. Dates
  // before 1980 give 0, even one second before.
  EXPECT_EQ(ToUnix({1980, 1, 1, 0, 0, 0}), 315532800u + 18000u);
  EXPECT_EQ(ToUnix({1970, 1, 1, 0, 0, 0}), 0u);
  EXPECT_EQ(ToUnix({1979, 12, 31, 23, 59, 59}), 0u);
  EXPECT_EQ(FromUnix(315532800 + 18000), (Moment{1980, 1, 1, 0, 0, 0}));
}

TEST(Vdatemisc, KnownMomentsRoundTrip) {
  const Moment cases[] = {
      {2008, 2, 29, 12, 0, 0}, {2008, 12, 31, 23, 59, 59}, {2009, 3, 1, 0, 0, 0},  {1980, 2, 29, 6, 30, 0},
      {2000, 2, 29, 0, 0, 1},  {1999, 12, 31, 23, 59, 59}, {2099, 12, 31, 23, 59, 59},
  };
  // Each moment is checked in three ways: it is not the 0 that stands for failure, it reads back
  // unchanged, and the C library agrees.
  for (const Moment& m : cases) {
    const uint32_t u = ToUnix(m);
    EXPECT_NE(u, 0u) << m;
    EXPECT_EQ(FromUnix(u), m);
    EXPECT_EQ(Reference(u), m);
  }
}

TEST(Vdatemisc, EveryDayFrom1980To2099RoundTrips) {
  const int64_t first = 315532800 + 18000;
  const int64_t last = ToUnix({2099, 12, 31, 23, 59, 59});
  // Every day at a time that moves through all hours, minutes and seconds.
  int64_t step = 0;
  for (int64_t day = first; day <= last; day += 86400, ++step) {
    // 3607 seconds is 1:00:07, so the time of day moves on by that much with each day and wraps at
    // 86400. Days of fixed length fit because this zone has no seasonal change.
    const int64_t u = day + (step * 3607) % 86400;
    const Moment m = FromUnix(u);
    ASSERT_EQ(m, Reference(u)) << u;
    ASSERT_EQ(ToUnix(m), uint32_t(u)) << m;
  }
  // And every second of two days around a year's end and a leap day.
  for (int64_t u = ToUnix({2007, 12, 31, 0, 0, 0}); u < ToUnix({2008, 1, 2, 0, 0, 0}); ++u)
    ASSERT_EQ(ToUnix(FromUnix(u)), uint32_t(u));
  // These values lie above 2147483647, so they also show that the seconds are handled as unsigned.
  for (int64_t u = ToUnix({2096, 2, 28, 12, 0, 0}); u < ToUnix({2096, 3, 1, 12, 0, 0}); ++u)
    ASSERT_EQ(ToUnix(FromUnix(u)), uint32_t(u));
}

TEST(Vdatemisc, RecordsCountOnAndRejectWhatIsNoDate) {
  // Fields beyond their ranges count on, as the record arithmetic has it.
  EXPECT_EQ(ToUnix({2009, 1, 32, 0, 0, 0}), ToUnix({2009, 2, 1, 0, 0, 0}));
  EXPECT_EQ(ToUnix({2009, 1, 1, 25, 0, 0}), ToUnix({2009, 1, 2, 1, 0, 0}));
  // A month the tables do not have, a missing date, a year past 32 bits: 0.
  EXPECT_EQ(ToUnix({2009, 0, 1, 0, 0, 0}), 0u);
  EXPECT_EQ(ToUnix({2009, 13, 1, 0, 0, 0}), 0u);
  EXPECT_EQ(ToUnix({2200, 1, 1, 0, 0, 0}), 0u);
  EXPECT_EQ(qdostounix(nullptr, nullptr), 0u);
  ce_date d;
  d.year = 2009;
  d.month = 3;
  d.day = 1;
  // A date without a time record counts as midnight, while a null date gives 0.
  EXPECT_EQ(qdostounix(&d, nullptr), ToUnix({2009, 3, 1, 0, 0, 0}));
  // Either record may be left out of the inverse.
  qunixtodos(1000000000, nullptr, nullptr);
  ce_time t;
  qunixtodos(1000000000, nullptr, &t);
  EXPECT_EQ(t.hour, 20);
}

TEST(Vdatemisc, DateTimeConversionsReadTheFixedZone) {
  // The 999 milliseconds are dropped, not rounded up to the next second.
  const TDateTime v = EncodeDate(2001, 9, 8) + EncodeTime(20, 46, 40, 999);
  EXPECT_EQ(WinDateTimeToUnix(v), 1000000000u);
  EXPECT_EQ(WinDateTimeToUnix(EncodeDate(1979, 6, 1)), 0u);

  const TDateTime back = UnixToWinDateTime(1000000000);
  EXPECT_DOUBLE_EQ(double(back), double(EncodeDate(2001, 9, 8) + EncodeTime(20, 46, 40, 0)));
  // Both limits belong to the range: 340000000 and 2199999999 convert, and their outer neighbours
  // give 0.0, which as a date is 30 December 1899.
  EXPECT_EQ(double(UnixToWinDateTime(339999999)), 0.0);
  EXPECT_EQ(double(UnixToWinDateTime(2200000000)), 0.0);
  EXPECT_NE(double(UnixToWinDateTime(340000000)), 0.0);
  EXPECT_NE(double(UnixToWinDateTime(2199999999)), 0.0);

  // Without the range test.
  EXPECT_DOUBLE_EQ(double(QUnixToWinDateTime(18000)), double(EncodeDate(1970, 1, 1)));
  EXPECT_DOUBLE_EQ(double(QUnixToWinDateTime(1000000000)), double(back));
}

// This test is narrower than the one inside UnixToWinDateTime: the two limits convert there but
// are not valid here.
TEST(Vdatemisc, ValidRangeIsStrictlyInside) {
  EXPECT_FALSE(IsValidUnixTime(340000000));
  EXPECT_TRUE(IsValidUnixTime(340000001));
  EXPECT_TRUE(IsValidUnixTime(2199999998));
  EXPECT_FALSE(IsValidUnixTime(2199999999));
  EXPECT_FALSE(IsValidUnixTime(-1));
}

TEST(Vdatemisc, EncodeDateAndTime) {
  double v = -1;
  EXPECT_TRUE(QDoEncodeDate(1899, 12, 30, v));
  EXPECT_EQ(v, 0.0);
  v = -1;
  EXPECT_FALSE(QDoEncodeDate(1900, 2, 29, v));
  // A failed call leaves the caller's value as it was.
  EXPECT_EQ(v, -1.0);
  EXPECT_TRUE(QDoEncodeDate(2000, 2, 29, v));
  // Day 36526 is 1 January 2000, and 31 + 28 days later comes 29 February. 1900 was no leap year,
  // so the same day is refused there.
  EXPECT_EQ(v, 36585.0);
  EXPECT_FALSE(QDoEncodeDate(0, 1, 1, v));
  EXPECT_FALSE(QDoEncodeDate(10000, 1, 1, v));
  EXPECT_FALSE(QDoEncodeDate(2009, 13, 1, v));
  EXPECT_FALSE(QDoEncodeDate(2009, 4, 31, v));
  EXPECT_TRUE(QDoEncodeTime(12, 0, 0, 0, v));
  EXPECT_EQ(v, 0.5);
  EXPECT_FALSE(QDoEncodeTime(24, 0, 0, 0, v));
  EXPECT_FALSE(QDoEncodeTime(0, 60, 0, 0, v));
  EXPECT_FALSE(QDoEncodeTime(0, 0, 60, 0, v));
  EXPECT_FALSE(QDoEncodeTime(0, 0, 0, 1000, v));
}

TEST(Vdatemisc, IntervalsInSeconds) {
  // One hour apart in March and in July: 3600 whatever the season.
  for (int month : {3, 7, 10}) {
    const TDateTime from = EncodeDate(2009, uint16_t(month), 28) + EncodeTime(1, 30, 0, 0);
    // 1.0 / 24 has no exact binary form, yet the result must be exactly 3600, with a minus sign
    // when the ends are swapped.
    const TDateTime to = from + 1.0 / 24;
    EXPECT_EQ(CalcBetweenInSec(from, to), 3600.0L) << month;
    EXPECT_EQ(CalcBetweenInSec(to, from), -3600.0L) << month;
  }
  ce_date d1, d2;
  d1.year = d2.year = 2009;
  d1.month = d2.month = 1;
  d1.day = 1;
  d2.day = 2;
  ce_time t1, t2;
  t2.second = 5;
  EXPECT_EQ(CalcBetweenInSec(&d1, &t1, &d2, &t2), 86405.0L);
}

TEST(Vdatemisc, PickerValuesAndMovingThem) {
  TDateTime date = EncodeDate(2008, 12, 31) + EncodeTime(8, 0, 0, 0);  // the time part is not read
  TDateTime time = EncodeDate(1999, 1, 1) + EncodeTime(23, 59, 30, 0);  // nor the date part here
  EXPECT_EQ(GetInSeconds(&date, &time), ToUnix({2008, 12, 31, 23, 59, 30}));
  EXPECT_EQ(GetInSeconds(nullptr, &time), 0u);
  EXPECT_EQ(GetInSeconds(&date, nullptr), ToUnix({2008, 12, 31, 0, 0, 0}));

  // 23:59:30 plus 45 seconds passes midnight, so the date moves on one day and the time starts
  // again at 0:00:15. Each value keeps just its own part.
  AddSeconds(date, time, 45);
  EXPECT_EQ(double(date), double(EncodeDate(2009, 1, 1)));
  EXPECT_DOUBLE_EQ(double(time), double(EncodeTime(0, 0, 15, 0)));
  AddSeconds(date, time, -86400 * 366);  // 2008 has 366 days
  EXPECT_EQ(double(date), double(EncodeDate(2008, 1, 1)));
  EXPECT_DOUBLE_EQ(double(time), double(EncodeTime(0, 0, 15, 0)));
}

TEST(Vdatemisc, CurrentUnixTimeIsTheRealOne) {
  // The same clock as the routine: time() may read a coarser clock that lags a
  // tick behind at a second's boundary.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t before = ts.tv_sec;
  const uint32_t now = GetCurrentUnixTime();
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t after = ts.tv_sec;
  // The reading must lie between two readings of the same clock, so a second that turns over
  // during the test does no harm.
  EXPECT_GE(int64_t(now), int64_t(before));
  EXPECT_LE(int64_t(now), int64_t(after));
  // Read back in the fixed zone it is the fixed zone's time of that moment.
  EXPECT_EQ(FromUnix(now), Reference(now));
}

TEST(Vdatemisc, CurrentLocalDateAndTimeFollowTheClock) {
  // The previous clock is kept and set again at the end. The checks in between use EXPECT, which
  // goes on after a failure, so the restoring line is still reached.
  const ClockFunction previous = SetClock(&PinnedNow);
  ce_date d;
  ce_time t;
  ce_getdate(&d);
  ce_gettime(&t);
  EXPECT_EQ(d.year, 2009);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 7);
  EXPECT_EQ(t.hundredths, 25);

  // With a null pointer the caller finds the result in the global records.
  ce_getdate(nullptr);
  ce_gettime(nullptr);
  EXPECT_EQ(globRetDate.year, 2009);
  EXPECT_EQ(globRetTime.minute, 45);
  SetClock(previous);
}
