// Period types: the time unit of an interval series. Readers index the
// statistics' series by them, and the report and the main window show their
// names.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

enum vPeriodType : int8_t {
  ptHours = 0,        // hour of the day, 24 intervals
  ptDaysOfWeek = 1,   // day of the week, 0 = Sunday, 7 intervals
  ptDaysOfMonth = 2,  // day of the month, position i is day i + 1, 31 intervals
  ptMonths = 3,       // month, 0 = January, 12 intervals
  ptDates = 4,        // one interval per analysed day, built per run
  ptWholeRange = 5,   // the whole analysed range; no series of its own
};

// Types with a series of their own (0..4); the whole range is the last type.
inline constexpr int kSeriesPeriodTypes = 5;
inline constexpr int kPeriodTypes = 6;

// The display name of a period type in the active language, looked up anew on
// every call; "(" + name + ")" with wrap. Unknown types give an empty text,
// never wrapped.
AnsiString GetPeriodTypeName(int8_t type, bool wrap);
