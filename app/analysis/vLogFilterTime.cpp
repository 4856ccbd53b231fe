// The time half of the filter: modes, the current range and the calendar walks.
#include <cmath>
#include <cstdint>

#include "app/analysis/vCustomSiteSettings.h"
#include "app/analysis/vLogFilter.h"
#include "platform/rtl/DateTime.h"

namespace {

// 1 January of year 1 and 31 December 9999: the walks never leave the
// calendar, however large an N a project holds.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;

// Year 0 from DecodeDate is taken as a day outside the calendar; the month and year walks then
// hand back the day they were given.
bool DecodeDay(double day, int& year, int& month) {
  uint16_t y = 0, m = 0, d = 0;
  DecodeDate(TDateTime(day), y, m, d);
  year = y;
  month = m;
  return y != 0;
}

double FirstOfMonth(int year, int month) {
  if (year < 1) return kFirstDay;
  TDateTime t;
  if (!TryEncodeDate(uint16_t(year), uint16_t(month), 1, t)) return kFirstDay;
  return double(t);
}

}  // namespace

const char* const kTimeRangeModeNames[kTimeRangeModeCount] = {
    "All",         "Custom range",  "Today",         "This week",     "This month",
    "This year",   "N Last days",   "N Last weeks",  "N Last months", "N Last years"};

double FindWeekStart(double today, int n, bool mondayFirst) {
  if (n < 1) n = 1;
  if (today < kFirstDay || today > kLastDay) return today;
  const int target = mondayFirst ? 2 : 1;  // DayOfWeek: 1 = Sunday
  // Adding 7 keeps the remainder from going negative. With Monday first, a Wednesday gives (4 - 2
  // + 7) % 7 = 2 days back, and a Sunday (1 - 2 + 7) % 7 = 6, the Monday before it.
  const int back = (DayOfWeek(TDateTime(today)) - target + 7) % 7;
  const double result = today - back - 7.0 * (n - 1);
  return result < kFirstDay ? kFirstDay : result;
}

double FindMonthStart(double today, int n) {
  if (n < 1) n = 1;
  int year = 0, month = 0;
  if (!DecodeDay(today, year, month)) return today;
  // Months are counted from year 0 in 64 bits, so a huge n cannot overflow. March 2024 with n = 5
  // gives 24288 + 2 - 4 = 24286, which is year 2023, remainder 10: November 2023.
  const int64_t index = int64_t(year) * 12 + (month - 1) - (n - 1);
  // An index below 12 lies before year 1, where the division below would give no usable year or
  // month.
  if (index < 12) return kFirstDay;
  return FirstOfMonth(int(index / 12), int(index % 12) + 1);
}

double FindYearStart(double today, int n) {
  if (n < 1) n = 1;
  int year = 0, month = 0;
  if (!DecodeDay(today, year, month)) return today;
  const int64_t first = int64_t(year) - (n - 1);
  return first < 1 ? kFirstDay : FirstOfMonth(int(first), 1);
}

// Modes without a stored count answer 1, which lets "Today" and "This week" share the branches of
// the "N Last" modes. A stored count of 0 or less also becomes 1.
int vLogFilter::GetLastCount(int mode) const {
  int n = 1;
  switch (mode) {
    case kRangeLastDays: n = nLast0; break;
    case kRangeLastWeeks: n = nLast1; break;
    case kRangeLastMonths: n = nLast2; break;
    case kRangeLastYears: n = nLast3; break;
    default: return 1;
  }
  return n > 0 ? n : 1;
}

double vLogFilter::GetRangeStart() const {
  if (timeRangeInd == kRangeAll) return detectedLoDate;
  if (timeRangeInd == kRangeCustom) return customLoDate;
  return loDate;
}

double vLogFilter::GetRangeEnd() const {
  if (timeRangeInd == kRangeAll) return detectedHiDate;
  if (timeRangeInd == kRangeCustom) return customHiDate;
  return hiDate;
}

// loDate is what PassesFilter tests; the second copy lets SetTimeRangeMode bring the bound back
// when this mode is chosen again.
void vLogFilter::SetRangeStart(double d) {
  loDate = d;
  if (timeRangeInd == kRangeAll) detectedLoDate = d;
  if (timeRangeInd == kRangeCustom) customLoDate = d;
}

void vLogFilter::SetRangeEnd(double d) {
  hiDate = d;
  if (timeRangeInd == kRangeAll) detectedHiDate = d;
  if (timeRangeInd == kRangeCustom) customHiDate = d;
}

bool vLogFilter::WeekStartsOnMonday() const { return !siteSettings || siteSettings->isFirstWeekDayMonday; }

void vLogFilter::SetTimeRangeMode(int mode) {
  timeRangeInd = mode;
  autoDetectTimeRange = false;
  const int n = GetLastCount(mode);
  // timeRangeInd has to be set before this, since both getters choose by it. All and Custom fetch
  // their kept bounds here; for the other modes loDate and hiDate are assigned to themselves.
  loDate = GetRangeStart();
  hiDate = GetRangeEnd();
  const double today = std::trunc(double(Now()));
  switch (mode) {
    case kRangeAll:
      autoDetectTimeRange = true;
      return;
    case kRangeCustom:
      return;
    case kRangeToday:
    case kRangeLastDays:
      // Today counts as one of the n days, so n = 2 starts yesterday at midnight.
      loDate = today - n + 1 < kFirstDay ? kFirstDay : today - n + 1;
      break;
    case kRangeThisWeek:
    case kRangeLastWeeks:
      loDate = FindWeekStart(today, n, WeekStartsOnMonday());
      break;
    case kRangeThisMonth:
    case kRangeLastMonths:
      loDate = FindMonthStart(today, n);
      break;
    case kRangeThisYear:
    case kRangeLastYears:
      loDate = FindYearStart(today, n);
      break;
    default:
      // An unknown mode number keeps the bounds it found, with automatic detection off.
      return;
  }
  hiDate = today + 1;
}
