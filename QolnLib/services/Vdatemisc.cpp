/*
 * Converts between Unix times, date and time records, TDateTime values and text, with broken-down
 * times read in the fixed zone of kUnixZoneWest. The ways into a Unix time meet in ToUnix, which
 * answers 0 for what it refuses; the ways out start from qunixtodos, which has no range test of
 * its own. Text output passes through Write, which tests the range first. ce_gettime and
 * ce_getdate stand apart: they read the computer's local clock and, given null, fill the shared
 * globals.
 */
#include "QolnLib/services/Vdatemisc.h"

#include <ctime>
#include <limits>

#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/SStrings.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/DateFormat.h"

ce_date globRetDate;
ce_time globRetTime;

namespace {

// Days from 1 January 1970 of a date of the Gregorian calendar, which agrees
// with the every-fourth-year rule throughout 1901..2099.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so that a leap day is the last day of its year; January and
  // February therefore belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The day within the March-based year, from 0: the fraction yields 0 for March, 31 for April and
  // 61 for May, the days before each month.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970,
  // which thus gives 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, on the same March-based years.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. Without this the last day of an era, 146096,
  // would give year 400; with it, (146096 - 100 + 4 - 1) / 365 gives 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

// Rounds down where plain division rounds towards zero, so the remainder of a negative time is
// still a time of day from 0 to 86399.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The fixed zone's date and time as a Unix time, 0 when it is not one of 1980
// or later within 32 bits. Wide fields, so no text or record field wraps.
uint32_t ToUnix(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  if (year < 1980 || month < 1 || month > 12) return 0;
  // Beyond any 32-bit time: keeps the arithmetic below far from overflow.
  constexpr int64_t kLimit = int64_t(1) << 40;
  if (year > 100000 || day < -kLimit || day > kLimit || hour < -kLimit || hour > kLimit || minute < -kLimit ||
      minute > kLimit || second < -kLimit || second > kLimit)
    return 0;
  // The day is added to the first of the month instead of being checked, so 31 February 2001
  // becomes 3 March and day 0 is the last day of the month before.
  const int64_t days = DaysFromCivil(year, month, 1) + day - 1;
  // The zone lies west of UTC, so its midnight comes 18000 seconds later: 1 January 1980, 00:00
  // gives 315532800 + 18000 = 315550800.
  const int64_t t = days * 86400 + kUnixZoneWest + hour * 3600 + minute * 60 + second;
  if (t < 0 || t > int64_t(std::numeric_limits<uint32_t>::max())) return 0;
  return uint32_t(t);
}

bool InTextRange(int64_t t) { return t >= kMinTextUnixTime && t <= kMaxTextUnixTime; }

// The value of which selects the numbers offered to the format: 0 for date and time, 1 for the
// time, anything else for the date. The default format's result is used without a test, so it must
// be one that FormatChecked accepts with those numbers.
zvar Write(int64_t unixTime, const zvar& format, const char* defaultFormat, int which) {
  if (!InTextRange(unixTime)) return zvar("-");
  ce_date d;
  ce_time t;
  qunixtodos(unixTime, &d, &t);
  auto fill = [&](std::string_view f) {
    switch (which) {
      case 0: return FormatChecked(f, fcInteger | fcChar, {d.day, d.month, d.year, t.hour, t.minute, t.second});
      case 1: return FormatChecked(f, fcInteger | fcChar, {t.hour, t.minute, t.second});
      default: return FormatChecked(f, fcInteger | fcChar, {d.day, d.month, d.year});
    }
  };
  std::optional<std::string> text;
  if (!format.IsEmpty()) text = fill(format.View());
  if (!text) text = fill(defaultFormat);
  return zvar(*text);
}

// The pieces of text at separator (empty ones dropped, quotes dropped), or
// false when there are more than `most`.
bool SplitAtMost(const AnsiString& text, char separator, int most, SStrings& out) {
  // Counted before splitting, because the caller's lists are sized for just this many pieces.
  if (CountBreakPieces(text, separator, false, true) > most) return false;
  BreakList(text, out, separator, false, true);
  return true;
}

}  // namespace

uint32_t qdostounix(const ce_date* date, const ce_time* time) {
  if (!date) return 0;
  const ce_time midnight;
  if (!time) time = &midnight;
  return ToUnix(date->year, date->month, date->day, time->hour, time->minute, time->second);
}

void qunixtodos(int64_t unixTime, ce_date* date, ce_time* time) {
  // Unix time 0 shows the steps: s is -18000, days is -1 and rest is 68400, which gives 31
  // December 1969, 19:00.
  const int64_t s = unixTime - kUnixZoneWest;
  const int64_t days = FloorDiv(s, 86400);
  const int64_t rest = s - days * 86400;
  if (date) {
    int64_t y, m, d;
    CivilFromDays(days, y, m, d);
    date->year = int32_t(y);
    date->month = uint8_t(m);
    date->day = uint8_t(d);
  }
  if (time) {
    time->hour = uint8_t(rest / 3600);
    time->minute = uint8_t(rest / 60 % 60);
    time->second = uint8_t(rest % 60);
    time->hundredths = 0;
  }
}

uint32_t WinDateTimeToUnix(const TDateTime& value) {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  return ToUnix(y, mo, d, h, mi, s);
}

uint32_t GetCurrentUnixTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec < 0) return 0;
  // The result has 32 bits, so a later clock is held at the maximum instead of wrapping to an
  // early time.
  if (ts.tv_sec > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return uint32_t(ts.tv_sec);
}

void ce_gettime(ce_time* time) {
  if (!time) time = &globRetTime;
  uint16_t h, m, s, ms;
  DecodeTime(Now(), h, m, s, ms);
  time->hour = uint8_t(h);
  time->minute = uint8_t(m);
  time->second = uint8_t(s);
  time->hundredths = uint8_t(ms / 10);
}

void ce_getdate(ce_date* date) {
  if (!date) date = &globRetDate;
  uint16_t y, m, d;
  DecodeDate(Now(), y, m, d);
  date->year = y;
  date->month = uint8_t(m);
  date->day = uint8_t(d);
}

zvar qunixtostr(int64_t unixTime, const zvar& format) {
  return Write(unixTime, format, "%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d", 0);
}

zvar qunixtotimestr(int64_t unixTime, const zvar& format) { return Write(unixTime, format, "%2.2d:%2.2d:%2.2d", 1); }

zvar qunixtodatestr(int64_t unixTime, const zvar& format) { return Write(unixTime, format, "%2.2d.%2.2d.%4.4d", 2); }

// "09.10.1980 23:26:40" gives 340000000. Empty pieces are dropped, so several blanks between date
// and time count as one. A missing time means midnight, while a missing year reads as 0 and makes
// ToUnix answer 0.
uint32_t qstrtounix(const AnsiString& text, const AnsiString&, const AnsiString&) {
  SStrings parts(2), date(3), time(3);
  if (!SplitAtMost(text, ' ', 2, parts) || !SplitAtMost(parts[0], '.', 3, date) ||
      !SplitAtMost(parts[1], ':', 3, time))
    return 0;
  return ToUnix(atoI(date[2]), atoI(date[1]), atoI(date[0]), atoI(time[0]), atoI(time[1]), atoI(time[2]));
}

// Narrower than InTextRange by the two limits themselves: kMinTextUnixTime still gets a text but
// is not valid here.
bool IsValidUnixTime(int64_t unixTime) { return unixTime > kMinTextUnixTime && unixTime < kMaxTextUnixTime; }

TDateTime UnixToWinDateTime(int64_t unixTime) {
  if (!InTextRange(unixTime)) return TDateTime();
  ce_date d;
  ce_time t;
  qunixtodos(unixTime, &d, &t);
  // A TDateTime holds whole days plus the fraction of a day, so the two parts can be added. The
  // range test above keeps the year within 16 bits.
  return double(EncodeDate(uint16_t(d.year), d.month, d.day)) + double(EncodeTime(t.hour, t.minute, t.second, 0));
}

TDateTime QUnixToWinDateTime(int64_t unixTime) {
  ce_date d;
  ce_time t;
  qunixtodos(unixTime, &d, &t);
  double date = 0, time = 0;
  // A year that does not fit 16 bits must not wrap into a valid one.
  if (d.year < 0 || d.year > 0xFFFF || !QDoEncodeDate(uint16_t(d.year), d.month, d.day, date)) date = 0;
  if (!QDoEncodeTime(t.hour, t.minute, t.second, 0, time)) time = 0;
  return date + time;
}

bool QDoEncodeDate(uint16_t year, uint16_t month, uint16_t day, double& date) {
  TDateTime v;
  if (!TryEncodeDate(year, month, day, v)) return false;
  date = v;
  return true;
}

bool QDoEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond, double& time) {
  TDateTime v;
  if (!TryEncodeTime(hour, minute, second, millisecond, v)) return false;
  time = v;
  return true;
}

long double CalcBetweenInSec(const TDateTime& from, const TDateTime& to) {
  // Widened before subtracting, as the unsigned difference would wrap when the end is earlier. A
  // point that does not convert counts as 0.
  return (long double)(int64_t(WinDateTimeToUnix(to)) - int64_t(WinDateTimeToUnix(from)));
}

long double CalcBetweenInSec(const ce_date* fromDate, const ce_time* fromTime, const ce_date* toDate,
                             const ce_time* toTime) {
  return (long double)(int64_t(qdostounix(toDate, toTime)) - int64_t(qdostounix(fromDate, fromTime)));
}

uint32_t GetInSeconds(const TDateTime* date, const TDateTime* time) {
  if (!date) return 0;
  uint16_t y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDate(*date, y, mo, d);
  if (time) DecodeTime(*time, h, mi, s, ms);
  return ToUnix(y, mo, d, h, mi, s);
}

// Going through one Unix time carries over midnight, month and year: 31 December 2001, 23:59:50
// plus 15 seconds gives 1 January 2002 and 00:00:05. The starting date must be one that
// GetInSeconds can convert. Milliseconds are lost.
void AddSeconds(TDateTime& date, TDateTime& time, int64_t seconds) {
  const int64_t moved = int64_t(GetInSeconds(&date, &time)) + seconds;
  ce_date d;
  ce_time t;
  qunixtodos(moved, &d, &t);
  date = EncodeDate(uint16_t(d.year), d.month, d.day);
  time = EncodeTime(t.hour, t.minute, t.second, 0);
}

AnsiString GetShortLongDateTimeStr(const TDateTime& value, AnsiString& longText) {
  // The formats are process-wide: put them back even when formatting throws.
  struct KeepFormats {
    AnsiString shortDate = ShortDateFormat;
    AnsiString longTime = LongTimeFormat;
    ~KeepFormats() {
      ShortDateFormat = shortDate;
      LongTimeFormat = longTime;
    }
  } keep;
  // DateToStr follows ShortDateFormat and TimeToStr follows LongTimeFormat; keep has to hold the
  // old values before these assignments.
  ShortDateFormat = "dd.MM.yyyy";
  LongTimeFormat = "hh:mm:ss";
  AnsiString shortText = DateToStr(value) + " " + TimeToStr(value);
  // DateToStr has no long variant, so the long format takes the short one's place for the second
  // text.
  ShortDateFormat = LongDateFormat;
  longText = DateToStr(value) + " " + TimeToStr(value);
  return shortText;
}
