// Vdatemisc: Unix times, the DOS-style date and time records and TDateTime.
//
// Every conversion between a Unix time and a broken-down time reads the
// broken-down time in one fixed zone, 18000 seconds (5 hours) west of UTC, with
// no daylight saving at any time of year, whatever the computer's own zone:
// stored times then mean the same everywhere. The records serve 1980 to 2099.
#pragma once

#include <cstdint>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

struct ce_date {
  int32_t year = 0;
  uint8_t day = 0;    // 1..31
  uint8_t month = 0;  // 1..12
};

struct ce_time {
  uint8_t minute = 0;
  uint8_t hour = 0;
  uint8_t hundredths = 0;  // 0 from the Unix conversions, never read by them
  uint8_t second = 0;
};

// Seconds that the fixed zone lies west of UTC.
constexpr int64_t kUnixZoneWest = 18000;
// 1 January 1980, 00:00 UTC.
constexpr int64_t kUnix1980 = 315532800;
// The Unix times the text and TDateTime conversions take (10 October 1980 to
// 18 September 2039, UTC).
constexpr int64_t kMinTextUnixTime = 340000000;
constexpr int64_t kMaxTextUnixTime = 2199999999;

// Filled by ce_getdate / ce_gettime when they get no record; zero at start-up.
extern ce_date globRetDate;
extern ce_time globRetTime;

// The records as a time of the fixed zone. 0 for a year before 1980, a month
// outside 1..12, a missing date record or a moment past the 32-bit range; a
// missing time record means midnight. Hours, minutes, seconds and days beyond
// their ranges simply count on.
uint32_t qdostounix(const ce_date* date, const ce_time* time);
// The inverse; either record may be null.
void qunixtodos(int64_t unixTime, ce_date* date, ce_time* time);

// A TDateTime read as the fixed zone's time (milliseconds dropped).
uint32_t WinDateTimeToUnix(const TDateTime& value);
// The real Unix time of now (from the computer's clock, whatever its zone), so
// that qunixtodos of it gives the fixed zone's time of now.
uint32_t GetCurrentUnixTime();

// The computer's local date and time now (the run-time library's clock, which
// tests may pin); a null pointer fills globRetTime / globRetDate.
void ce_gettime(ce_time* time);
void ce_getdate(ce_date* date);

// Texts of a Unix time in the fixed zone; "-" outside kMinTextUnixTime ..
// kMaxTextUnixTime. The format takes the numbers in the order shown; an empty
// format, or one that is not literal text with integer conversions for at most
// those numbers, writes the default:
//   qunixtostr      "%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d"  day month year hour minute second
//   qunixtotimestr  "%2.2d:%2.2d:%2.2d"                    hour minute second
//   qunixtodatestr  "%2.2d.%2.2d.%4.4d"                    day month year
zvar qunixtostr(int64_t unixTime, const zvar& format);
zvar qunixtotimestr(int64_t unixTime, const zvar& format);
zvar qunixtodatestr(int64_t unixTime, const zvar& format);

// Reads the text form of qunixtostr ("09.10.1980 23:26:40"); a missing part
// reads as 0. A text of more than two blank-separated parts, or of more than
// three date or time parts, is not that form and gives 0. The second and third
// arguments are not consulted.
uint32_t qstrtounix(const AnsiString& text, const AnsiString& unused1 = AnsiString(),
                    const AnsiString& unused2 = AnsiString());

// Strictly inside kMinTextUnixTime .. kMaxTextUnixTime.
bool IsValidUnixTime(int64_t unixTime);
// 0 outside kMinTextUnixTime .. kMaxTextUnixTime.
TDateTime UnixToWinDateTime(int64_t unixTime);
// Without a range test; a part that does not encode adds 0.
TDateTime QUnixToWinDateTime(int64_t unixTime);

// False for an invalid date or time (date / time untouched).
bool QDoEncodeDate(uint16_t year, uint16_t month, uint16_t day, double& date);
bool QDoEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond, double& time);

// Seconds from one point to the other (negative when `to` is earlier).
long double CalcBetweenInSec(const TDateTime& from, const TDateTime& to);
long double CalcBetweenInSec(const ce_date* fromDate, const ce_time* fromTime, const ce_date* toDate,
                             const ce_time* toTime);
// The date of `date` with the time of day of `time`, as a Unix time (as a date
// picker and a time picker hold them); a null date gives 0.
uint32_t GetInSeconds(const TDateTime* date, const TDateTime* time);
// Moves a date and a time of day (a date picker's and a time picker's values)
// by `seconds`: the date becomes the new midnight, the time the new time of day.
void AddSeconds(TDateTime& date, TDateTime& time, int64_t seconds);

// "dd.MM.yyyy hh:mm:ss" of value; longText gets the long date format's date and
// the time. The global formats are restored before return.
AnsiString GetShortLongDateTimeStr(const TDateTime& value, AnsiString& longText);
