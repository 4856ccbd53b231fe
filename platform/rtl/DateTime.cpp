/*
 * Converts between day-number values and calendar parts, Unix seconds, local system time and
 * packed DOS dates. Decoding goes through SplitDateTime, which checks the range and rounds to the
 * millisecond, and CivilFromDay, which does the calendar arithmetic. Encoding goes through
 * TryEncodeDate and TryEncodeTime, and ComposeDateTime joins the two halves with the right sign
 * for days before 1899. The only state that changes is the injected clock, an atomic pointer that
 * Now() consults first. The TDateTime members at the end forward to the free functions.
 */
#include "platform/rtl/DateTime.h"

#include <atomic>
#include <cmath>

#include "platform/rtl/DateFormat.h"

namespace {

constexpr int64_t kMinDay = -693593;  // 1 January 0001
constexpr int64_t kMaxDay = 2958465;  // 31 December 9999
constexpr int64_t kMsPerDay = 86400000;

// Calendar date of a day number (days since 30 December 1899), proleptic Gregorian.
void CivilFromDay(int64_t day, int& year, int& month, int& dayOfMonth) {
  // Years are counted from 1 March so that the leap day falls at the end. Day 25569 gives z =
  // 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
  const int64_t z = day - int64_t(UnixDateDelta) + 719468;  // days since 1 March 0000
  // Division truncates toward zero, so a negative z is shifted first to get the floor.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // March to July, and August to December, each span 153 days, so this finds the month with March
  // as 0.
  const int64_t mp = (5 * doy + 2) / 153;
  dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Splits a value into its calendar day number and the milliseconds of its time
// of day, rounded; false when the value lies outside years 1..9999.
bool SplitDateTime(double value, int64_t& day, int64_t& msOfDay) {
  // The lower limit is one day below kMinDay because the fraction moves a negative value away from
  // zero: 18:00 on 1 January 0001 is -693593.75. Testing isfinite first keeps NaN and infinity out
  // of the integer conversion.
  if (!std::isfinite(value) || value < double(kMinDay - 1) || value >= double(kMaxDay + 1)) return false;
  const double whole = std::trunc(value);
  day = int64_t(whole);
  msOfDay = std::llround(std::fabs(value - whole) * MSecsPerDay);
  // A fraction of 0.9999999999 rounds to 86400000 ms, which is midnight of the following day.
  if (msOfDay >= kMsPerDay) {
    msOfDay -= kMsPerDay;
    ++day;
  }
  // The range is tested again because rounding may have passed kMaxDay, and -693594 itself gets
  // through the first test.
  return day >= kMinDay && day <= kMaxDay;
}

std::atomic<ClockFunction> injectedClock{nullptr};

}  // namespace

const uint16_t MonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  int dayOfYear = day;
  for (int m = 1; m < month; ++m) dayOfYear += DaysInMonth(year, m);
  const int y = year - 1;
  // The leap days of the full years before are added by the 4, 100 and 400 rule. For 30 December
  // 1899, y is 1898 and the sum is 693230 + 364 = 693594, so the result is 0.
  result = TDateTime(double(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - 693594));
  return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw "Invalid argument to date encode";
  return r;
}

TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, minute, second, msec, r)) throw "Invalid argument to time encode";
  return r;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  const double d = std::trunc(date.Val);
  const double t = std::fabs(time.Val - std::trunc(time.Val));
  // The time is subtracted for negative days: day -1 with 0.25 gives -1.25, still 06:00.
  return TDateTime(d >= 0 ? d + t : d - t);
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
  int64_t dayNumber, ms;
  if (!SplitDateTime(value.Val, dayNumber, ms)) {
    year = month = day = 0;
    return;
  }
  int y, m, d;
  CivilFromDay(dayNumber, y, m, d);
  year = uint16_t(y);
  month = uint16_t(m);
  day = uint16_t(d);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec) {
  int64_t dayNumber, ms;
  // An undecodable value reads as midnight, matching the zero date from DecodeDate.
  if (!SplitDateTime(value.Val, dayNumber, ms)) ms = 0;
  hour = uint16_t(ms / 3600000);
  minute = uint16_t(ms / 60000 % 60);
  second = uint16_t(ms / 1000 % 60);
  msec = uint16_t(ms % 1000);
}

void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime value) {
  int64_t day, ms;
  if (!SplitDateTime(value.Val, day, ms)) day = 0;  // keeps the answer a valid index for callers
  // Adding 7 keeps the remainder of a negative day from going below zero: day -1 gives 5 + 1 = 6,
  // a Friday.
  return int(((day % 7) + 7 + 6) % 7) + 1;  // day 0 was a Saturday
}

TDateTime DateOf(TDateTime value) { return TDateTime(std::trunc(value.Val)); }

TDateTime TimeOf(TDateTime value) { return TDateTime(std::fabs(value.Val - std::trunc(value.Val))); }

void ReplaceTime(TDateTime& value, TDateTime newTime) { value = ComposeDateTime(value, newTime); }

void ReplaceDate(TDateTime& value, TDateTime newDate) { value = ComposeDateTime(newDate, value); }

TDateTime IncDay(TDateTime value, int days) {
  // Plain addition would turn the clock around when crossing day 0: -1.25 + 2 is 0.75, or 18:00,
  // while this gives 1.25 and keeps 06:00.
  return ComposeDateTime(TDateTime(std::trunc(value.Val) + days), TimeOf(value));
}

ClockFunction SetClock(ClockFunction clock) { return injectedClock.exchange(clock); }

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt{};
  if (!localtime_r(&ts.tv_sec, &lt)) return TDateTime();
  TDateTime date, time;
  if (!TryEncodeDate(uint16_t(lt.tm_year + 1900), uint16_t(lt.tm_mon + 1), uint16_t(lt.tm_mday), date)) return TDateTime();
  // tm_sec can be 60 in a leap second, which TryEncodeTime refuses, so it is held at 59.
  TryEncodeTime(uint16_t(lt.tm_hour), uint16_t(lt.tm_min), uint16_t(lt.tm_sec > 59 ? 59 : lt.tm_sec),
                uint16_t(ts.tv_nsec / 1000000), time);
  return ComposeDateTime(date, time);
}

TDateTime Now() {
  // The pointer is loaded once, so a SetClock(nullptr) on another thread cannot come between the
  // test and the call.
  const ClockFunction clock = injectedClock.load();
  return clock ? clock() : SystemNow();
}

// Date() and Time() each read the clock; a caller that needs a matching pair should split one
// Now().
TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

TDateTime UnixToDateTime(int64_t seconds) {
  int64_t day = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Second -1 gives day 0 and rest -1, corrected to day -1 and 86399, which is 23:59:59 on 31
  // December 1969.
  if (rest < 0) {
    rest += 86400;
    --day;
  }
  return ComposeDateTime(TDateTime(double(day) + UnixDateDelta), TDateTime(double(rest) / SecsPerDay));
}

int64_t DateTimeToUnix(TDateTime value) {
  int64_t day, ms;
  // The result 0 for an undecodable value is also the result for the start of Unix time.
  if (!SplitDateTime(value.Val, day, ms)) return 0;
  return (day - int64_t(UnixDateDelta)) * 86400 + ms / 1000;
}

TDateTime TimeTToDateTime(time_t t) {
  tm lt{};
  if (!localtime_r(&t, &lt)) return TDateTime();
  TDateTime date, time;
  if (!TryEncodeDate(uint16_t(lt.tm_year + 1900), uint16_t(lt.tm_mon + 1), uint16_t(lt.tm_mday), date)) return TDateTime();
  TryEncodeTime(uint16_t(lt.tm_hour), uint16_t(lt.tm_min), uint16_t(lt.tm_sec > 59 ? 59 : lt.tm_sec), 0, time);
  return ComposeDateTime(date, time);
}

TDateTime FileDateToDateTime(int32_t fileDate) {
  // Unsigned, so the shift brings in no sign bits; years from 2044 on set the top bit.
  const auto packed = uint32_t(fileDate);
  const uint32_t d = packed >> 16;
  const uint32_t t = packed & 0xFFFF;
  TDateTime date, time;
  // A date half of 22639 splits into 44, 3 and 15, which is 15 March 2024. A packed 0 has month 0
  // and is refused.
  if (!TryEncodeDate(uint16_t((d >> 9) + 1980), uint16_t((d >> 5) & 15), uint16_t(d & 31), date) ||
      !TryEncodeTime(uint16_t(t >> 11), uint16_t((t >> 5) & 63), uint16_t((t & 31) * 2), 0, time))
    return TDateTime();
  return ComposeDateTime(date, time);
}

namespace {

int32_t PackDos(int year, int month, int day, int hour, int minute, int second) {
  // The year has seven bits, 0 to 127 after 1980. A real date never packs to 0, since its month is
  // at least 1.
  if (year < 1980 || year > 2107) return 0;
  const uint32_t d = uint32_t(((year - 1980) << 9) | (month << 5) | day);
  const uint32_t t = uint32_t((hour << 11) | (minute << 5) | (second / 2));
  return int32_t((d << 16) | t);
}

}  // namespace

int32_t DateTimeToFileDate(TDateTime value) {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  if (y == 0) return 0;
  return PackDos(y, mo, d, h, mi, s);
}

int32_t TimeTToFileDate(time_t t) {
  tm lt{};
  if (!localtime_r(&t, &lt)) return 0;
  return PackDos(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec > 59 ? 59 : lt.tm_sec);
}

TDateTime::TDateTime(uint16_t year, uint16_t month, uint16_t day) : Val(EncodeDate(year, month, day).Val) {}

TDateTime::TDateTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec)
    : Val(EncodeTime(hour, minute, second, msec).Val) {}

// Null pointers are allowed for parts the caller does not want. The leading :: reaches the free
// function that the member's name hides.
void TDateTime::DecodeDate(uint16_t* year, uint16_t* month, uint16_t* day) const {
  uint16_t y, m, d;
  ::DecodeDate(*this, y, m, d);
  if (year) *year = y;
  if (month) *month = m;
  if (day) *day = d;
}

void TDateTime::DecodeTime(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* msec) const {
  uint16_t h, m, s, ms;
  ::DecodeTime(*this, h, m, s, ms);
  if (hour) *hour = h;
  if (minute) *minute = m;
  if (second) *second = s;
  if (msec) *msec = ms;
}

int TDateTime::DayOfWeek() const { return ::DayOfWeek(*this); }
AnsiString TDateTime::DateString() const { return DateToStr(*this); }
AnsiString TDateTime::TimeString() const { return TimeToStr(*this); }
AnsiString TDateTime::DateTimeString() const { return DateTimeToStr(*this); }
AnsiString TDateTime::FormatString(const AnsiString& format) const { return FormatDateTime(format, *this); }
TDateTime TDateTime::CurrentDate() { return ::Date(); }
TDateTime TDateTime::CurrentTime() { return ::Time(); }
TDateTime TDateTime::CurrentDateTime() { return ::Now(); }
