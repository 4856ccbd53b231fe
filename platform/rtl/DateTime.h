// TDateTime: days since 30 December 1899 as a double, the time of day as the
// fraction. Before 1899 the day part is negative and the fraction still counts
// forward from midnight (-1.25 is 29 December 1899, 06:00), as the VCL has it.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/rtl/AnsiString.h"

class TDateTime {
public:
  TDateTime() = default;
  TDateTime(double v) : Val(v) {}
  // Throw like EncodeDate / EncodeTime.
  TDateTime(uint16_t year, uint16_t month, uint16_t day);
  TDateTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec);

  operator double() const { return Val; }
  TDateTime& operator+=(double days) { Val += days; return *this; }
  TDateTime& operator-=(double days) { Val -= days; return *this; }

  void DecodeDate(uint16_t* year, uint16_t* month, uint16_t* day) const;
  void DecodeTime(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* msec) const;
  int DayOfWeek() const;  // 1 = Sunday

  AnsiString DateString() const;      // ShortDateFormat
  AnsiString TimeString() const;      // LongTimeFormat
  AnsiString DateTimeString() const;  // both
  AnsiString FormatString(const AnsiString& format) const;

  static TDateTime CurrentDate();
  static TDateTime CurrentTime();
  static TDateTime CurrentDateTime();

  double Val = 0;
};

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;
// Day 0 of Unix time as a TDateTime.
constexpr double UnixDateDelta = 25569.0;

// Days per month, [leap year][month - 1].
extern const uint16_t MonthDays[2][12];
bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Throw "Invalid argument to date encode" / "Invalid argument to time encode"
// for values outside year 1..9999, a real month and day, 0..23:59:59.999.
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec);
// The same without throwing: false for invalid values (result untouched).
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& result);
// In the header: a log's parser encodes a time for every line.
[[gnu::always_inline]] inline bool TryEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec, TDateTime& result) {
  if (hour > 23 || minute > 59 || second > 59 || msec > 999) return false;
  // Whole milliseconds, exact as an integer and so as a double.
  result = TDateTime(double(hour * 3600000 + minute * 60000 + second * 1000 + msec) / MSecsPerDay);
  return true;
}
// A date and a time of day joined (the time counts forward also before 1899).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The time is rounded to the millisecond; a time that rounds up to midnight
// moves to the next day. A value outside years 1..9999 (or not a number)
// decodes to year, month and day 0.
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec);
void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday

TDateTime DateOf(TDateTime value);  // midnight of the day
TDateTime TimeOf(TDateTime value);  // the time of day, 0 <= t < 1
// Keeps the date of value and sets its time of day (or the reverse).
void ReplaceTime(TDateTime& value, TDateTime newTime);
void ReplaceDate(TDateTime& value, TDateTime newDate);
TDateTime IncDay(TDateTime value, int days = 1);

// The clock. Now() reads the injected clock when one is set (tests pin "now"),
// else the computer's local time.
using ClockFunction = TDateTime (*)();
// Returns the previous clock; nullptr restores the computer's clock.
ClockFunction SetClock(ClockFunction clock);
TDateTime SystemNow();
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Unix seconds (UTC, no zone) and TDateTime.
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime value);
// A time_t as the computer's local date and time.
TDateTime TimeTToDateTime(time_t t);

// DOS packed date and time (date in the high 16 bits, two-second steps).
// An invalid packed value gives 0; a date outside 1980..2107 packs to 0.
TDateTime FileDateToDateTime(int32_t fileDate);
int32_t DateTimeToFileDate(TDateTime value);
// A time_t in local time, packed; 0 outside the DOS range.
int32_t TimeTToFileDate(time_t t);
