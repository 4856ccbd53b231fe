/*
 * Lays out the consecutive one-day intervals of a range, and numbers weekdays. Creating empties
 * the list and then appends; appending goes on from the last day's end; keeping trims the list to
 * a new range unless that would drop counted hits.
 */
#include <cmath>
#include <cstdint>

#include "app/analysis/vAModule.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/DateTime.h"

namespace {

// 1 January of year 1 to 30 December 1899.
constexpr int64_t kDaysBeforeDayZero = 693594;

double MidnightOf(double time) {
  uint16_t year = 0, month = 0, day = 0;
  try {
    DecodeDate(TDateTime(time), year, month, day);
    return double(EncodeDate(year, month, day));
  } catch (...) {
    // A time outside the calendar's years has no date to start from.
    return std::floor(time);
  }
}

}  // namespace

void CreateDayIntervals(vAInfo* info, double from, double to) {
  info->dates.DeleteAll();
  AppendDayIntervals(info, from, to);
}

void AppendDayIntervals(vAInfo* info, double from, double to) {
  if (info->dates.count >= kMaxDayIntervals) return;
  // Once the list holds a day, `from` is ignored, so the days stay contiguous.
  double day = info->dates.count > 0 ? info->dates.itemPtrs.data[info->dates.count - 1]->endTime : MidnightOf(from);
  // From 10.5 to 12.25 the bound is 13.25, so days 10 to 13 are made; with `to` at 12.0 the last
  // is day 12.
  const double bound = to + 1.0;
  while (day < bound) {
    auto* interval = new vOneTimeIntervalInterest(info->module);
    interval->visitors->spendCollector = info;
    // A day's visits that no request can continue are packed as it goes.
    interval->visitors->storesSuperseded = true;
    interval->visitors->ofDay = true;
    if (const int32_t first = RunOptionsOf(info->module).firstStoredVisits; first > 0)
      interval->visitors->firstStoredVisits = first;
    interval->startTime = day;
    day += 1.0;
    interval->endTime = day;
    interval->periodType = ptDates;
    interval->periodIndex = info->dates.count;
    info->dates.Add(interval);
    if (info->dates.count >= kMaxDayIntervals) break;
  }
}

bool KeepDayIntervals(vAInfo* info, double from, double to) {
  vIntervalSeries& dates = info->dates;
  vArray<vOneTimeIntervalInterest*>& days = dates.itemPtrs;
  const double first = MidnightOf(from);
  const double bound = to + 1.0;
  int32_t keepFrom = 0, keepTo = days.count;
  while (keepFrom < days.count && days.data[keepFrom]->startTime < first) ++keepFrom;
  while (keepTo > keepFrom && days.data[keepTo - 1]->startTime >= bound) --keepTo;
  const auto holdsHits = [&](int32_t i) { return days.data[i]->hits && days.data[i]->hits->total != 0; };
  // Both checks come before the first change: on false the list is untouched.
  for (int32_t i = 0; i < keepFrom; ++i)
    if (holdsHits(i)) return false;
  for (int32_t i = keepTo; i < days.count; ++i)
    if (holdsHits(i)) return false;
  const int32_t cached = info->curDateIndex;
  // The cached index moves with its day, or becomes -1 when that day goes.
  info->curDateIndex = cached >= keepFrom && cached < keepTo ? cached - keepFrom : -1;
  // The tail goes first, while `keepTo` still counts from the old front.
  dates.DeleteRange(keepTo, days.count - 1);
  dates.DeleteRange(0, keepFrom - 1);
  for (int32_t i = 0; i < days.count; ++i) days.data[i]->periodIndex = i;
  return true;
}

int WeekdayNumber(double time) {
  // Rounding to milliseconds lifts a time a hair short of midnight into the next day.
  const double ms = std::round(time * 86400000.0);
  const int64_t days = int64_t(ms / 86400000.0);
  // Day 0, a Saturday: 693594 % 7 = 6, giving 7; Sunday is 1.
  const int64_t n = (days + kDaysBeforeDayZero) % 7;
  return int((n < 0 ? n + 7 : n) + 1);
}
