/*
 * Pins the date value as a count of days from 30 December 1899 with the time as a fraction, along
 * with its encoding, decoding, and DOS and Unix conversions. The tests first fix known days and
 * the limits, then rely on those encoders to state what other functions should give. Negative
 * values get special care, since their fraction still counts forward from midnight. The clock and
 * the TZ variable belong to the whole process, so the tests that change them restore them.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Catches only const char*, so an exception of another type escapes to the test framework and
// fails the test there. Taking a plain function pointer means that the lambdas passed in cannot
// capture anything.
void ExpectThrowsText(void (*fn)(), const char* text) {
  try {
    fn();
    ADD_FAILURE() << "no exception";
  } catch (const char* e) {
    EXPECT_STREQ(e, text);
  }
}

struct Ymd {
  uint16_t y, m, d;
};

Ymd Decoded(TDateTime v) {
  Ymd r{};
  DecodeDate(v, r.y, r.m, r.d);
  return r;
}

}  // namespace

TEST(DateTime, EncodeKnownDays) {
  EXPECT_EQ(double(EncodeDate(1899, 12, 30)), 0.0);
  EXPECT_EQ(double(EncodeDate(1899, 12, 31)), 1.0);
  EXPECT_EQ(double(EncodeDate(1900, 1, 1)), 2.0);
  EXPECT_EQ(double(EncodeDate(1970, 1, 1)), UnixDateDelta);
  // This day number and the next one are the two ends of the supported range; the round trip test
  // below walks between them.
  EXPECT_EQ(double(EncodeDate(1, 1, 1)), -693593.0);
  EXPECT_EQ(double(EncodeDate(9999, 12, 31)), 2958465.0);
  EXPECT_EQ(double(EncodeTime(12, 0, 0, 0)), 0.5);
  EXPECT_EQ(double(TDateTime(2000, 1, 1)), 36526.0);
}

TEST(DateTime, InvalidPartsThrowPlainTextAndTryFormsAnswerFalse) {
  ExpectThrowsText([] { EncodeDate(1900, 2, 29); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeDate(2023, 2, 29); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeDate(2023, 13, 1); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeDate(2023, 4, 31); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeDate(0, 1, 1); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeDate(10000, 1, 1); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeDate(2023, 1, 0); }, "Invalid argument to date encode");
  ExpectThrowsText([] { EncodeTime(24, 0, 0, 0); }, "Invalid argument to time encode");
  ExpectThrowsText([] { EncodeTime(0, 60, 0, 0); }, "Invalid argument to time encode");
  ExpectThrowsText([] { EncodeTime(0, 0, 60, 0); }, "Invalid argument to time encode");
  ExpectThrowsText([] { EncodeTime(0, 0, 0, 1000); }, "Invalid argument to time encode");
  // Starts at a recognisable 5.0 so that the failed call can be seen to leave the value untouched.
  TDateTime v = 5.0;
  EXPECT_FALSE(TryEncodeDate(2001, 2, 29, v));
  EXPECT_EQ(double(v), 5.0);
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
  EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, v));
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
  // The first index picks the leap year row and the second counts months from 0, so [1][1] is
  // February with 29 days.
  EXPECT_EQ(MonthDays[1][1], 29);
}

TEST(DateTime, DecodeEncodeRoundTripOverTheWholeRange) {
  // A step of 997 days visits about 3,660 dates and, being prime, does not fall in step with weeks
  // or months.
  for (int day = -693593; day <= 2958465; day += 997) {
    // ComposeDateTime is needed because plain addition fails below zero: day -2 at 18:00 is -2.75,
    // while -2 + 0.75 is -1.25, which lies on day -1.
    const Ymd d = Decoded(ComposeDateTime(TDateTime(day), 0.75));
    ASSERT_NE(d.y, 0) << day;
    EXPECT_EQ(double(EncodeDate(d.y, d.m, d.d)), double(day)) << day;
  }
  const Ymd leap = Decoded(EncodeDate(2000, 2, 29));
  EXPECT_EQ(leap.y, 2000);
  EXPECT_EQ(leap.m, 2);
  EXPECT_EQ(leap.d, 29);
}

TEST(DateTime, NegativeValuesCountTheTimeForwardFromMidnight) {
  // -1.25 is 29 December 1899, 06:00: the sign belongs to the day part only.
  const TDateTime v = -1.25;
  const Ymd d = Decoded(v);
  EXPECT_EQ(d.y, 1899);
  EXPECT_EQ(d.m, 12);
  EXPECT_EQ(d.d, 29);
  uint16_t h, mi, s, ms;
  DecodeTime(v, h, mi, s, ms);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(mi, 0);
  EXPECT_EQ(double(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0))), -1.25);

  TDateTime evening = -1.75;  // 29 December 1899, 18:00
  // -1.75 splits into day -1 and time 0.75. Only the time is exchanged, so 0.25 is joined to day
  // -1 and gives -1.25, not -1.5.
  ReplaceTime(evening, EncodeTime(6, 0, 0, 0));
  EXPECT_EQ(double(evening), -1.25);
  // The day turns from -1 to 2, and with it the fraction changes sign: the same 06:00 is now 2 +
  // 0.25.
  ReplaceDate(evening, EncodeDate(1900, 1, 1));
  EXPECT_EQ(double(evening), 2.25);
  // The day part moves from -1 to 2 and keeps 06:00, giving 2.25; adding 3 to the raw number would
  // give 1.75, which is 18:00 a day earlier.
  EXPECT_EQ(double(IncDay(TDateTime(-1.25), 3)), 2.25);
  EXPECT_EQ(double(TimeOf(-1.25)), 0.25);
  EXPECT_EQ(double(DateOf(-1.25)), -1.0);
}

TEST(DateTime, TimeRoundsToTheMillisecondAndCarriesIntoTheNextDay) {
  const TDateTime t = EncodeTime(23, 59, 59, 999);
  uint16_t h, mi, s, ms;
  DecodeTime(t, h, mi, s, ms);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(mi, 59);
  EXPECT_EQ(s, 59);
  EXPECT_EQ(ms, 999);

  // About nine microseconds short of midnight, this rounds up to 00:00:00.000. The date has to
  // carry as well, or date and time decoded from one value would lie a day apart.
  const TDateTime almost = EncodeDate(2008, 12, 31) + 0.9999999999;
  DecodeTime(almost, h, mi, s, ms);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ms, 0);
  const Ymd d = Decoded(almost);
  EXPECT_EQ(d.y, 2009);
  EXPECT_EQ(d.m, 1);
  EXPECT_EQ(d.d, 1);
}

TEST(DateTime, OutOfRangeValuesDecodeToZero) {
  const Ymd d = Decoded(TDateTime(1e12));
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(Decoded(TDateTime(std::nan(""))).m, 0);
  // No particular weekday is asked of a value that is not a number, only that the answer does not
  // fall below 1.
  EXPECT_GE(DayOfWeek(TDateTime(std::nan(""))), 1);
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(0.0), 7);                      // 30 Dec 1899, a Saturday
  EXPECT_EQ(DayOfWeek(-1.0), 6);                     // Friday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);   // Monday
  // A late hour must not round the day up: 31 December 2023 is a Sunday, hence 1.
  EXPECT_EQ(DayOfWeek(EncodeDate(2023, 12, 31) + 0.9), 1);
  EXPECT_EQ(TDateTime(EncodeDate(2001, 9, 11)).DayOfWeek(), 3);
}

TEST(DateTime, InjectedClockPinsNow) {
  // SetClock hands back the clock it replaces. That one has to be set again at the end, or later
  // tests would go on reading 2009.
  const ClockFunction previous = SetClock([] { return TDateTime(EncodeDate(2009, 3, 7) + 0.25); });
  EXPECT_EQ(double(Now()), double(EncodeDate(2009, 3, 7)) + 0.25);
  EXPECT_EQ(double(Date()), double(EncodeDate(2009, 3, 7)));
  EXPECT_EQ(double(Time()), 0.25);
  EXPECT_EQ(double(TDateTime::CurrentDateTime()), double(Now()));
  SetClock(previous);
  EXPECT_GT(double(Now()), double(EncodeDate(2020, 1, 1)));
}

TEST(DateTime, DosPackedDateRoundTrip) {
  const TDateTime v = EncodeDate(2009, 6, 15) + EncodeTime(13, 45, 30, 0);
  const int32_t packed = DateTimeToFileDate(v);
  // The upper half holds years since 1980, month and day: (29 << 9) + (6 << 5) + 15 = 15055. The
  // lower half holds hour, minute and half the seconds, so 30 is stored as 15.
  const uint32_t expected = (uint32_t((29 << 9) | (6 << 5) | 15) << 16) | uint32_t((13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(uint32_t(packed), expected);
  EXPECT_EQ(double(FileDateToDateTime(packed)), double(v));
  // Two-second steps: an odd second is dropped.
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(2009, 6, 15) + EncodeTime(13, 45, 31, 500)), packed);
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(2108, 1, 1)), 0);
  // The year has seven bits, so 1980 + 127 = 2107 is the last one that fits. It sets the top bit
  // and makes the signed result negative, which is why the check is for "not 0" and not for
  // "greater than 0".
  EXPECT_NE(DateTimeToFileDate(EncodeDate(2107, 12, 31)), 0);
  EXPECT_EQ(double(FileDateToDateTime(0)), 0.0);   // month 0
  EXPECT_EQ(double(FileDateToDateTime(-1)), 0.0);  // month 15
}

TEST(DateTime, UnixSeconds) {
  EXPECT_EQ(double(UnixToDateTime(0)), UnixDateDelta);
  EXPECT_EQ(DateTimeToUnix(EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0)), 1000000000);
  EXPECT_EQ(double(UnixToDateTime(1000000000)), double(EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0)));
  // One second is no exact fraction of a day in a double, so the way back has to round; cutting
  // off could miss by one.
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(-1)), -1);
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(-2208988800)), -2208988800);  // 1 Jan 1900
}

TEST(DateTime, TimeTReadsTheLocalZone) {
  const char* old = getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned. The pointer itself is later
  // tested only for null, to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(double(TimeTToDateTime(1000000000)), double(UnixToDateTime(1000000000)));
  setenv("TZ", "EST5", 1);
  tzset();
  // POSIX zone texts count hours west of Greenwich, so "EST5" is five hours behind UTC and the
  // local clock shows 5 * 3600 seconds less.
  EXPECT_EQ(double(TimeTToDateTime(1000000000)), double(UnixToDateTime(1000000000 - 5 * 3600)));
  EXPECT_EQ(TimeTToFileDate(1000000000), DateTimeToFileDate(UnixToDateTime(1000000000 - 5 * 3600)));
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}
