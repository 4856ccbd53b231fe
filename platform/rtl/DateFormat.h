// Date and time texts by the VCL's format tokens, with fixed English names and
// the project's formats: nothing here reads the process locale.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

// Process-wide settings, as in the VCL; callers that change one restore it.
extern AnsiString ShortDateFormat;  // "dd.MM.yyyy"
extern AnsiString LongDateFormat;   // "d MMMM yyyy"
extern AnsiString ShortTimeFormat;  // "hh:mm"
extern AnsiString LongTimeFormat;   // "hh:mm:ss"
extern char DateSeparator;          // '.'
extern char TimeSeparator;          // ':'
extern AnsiString TimeAMString;     // "AM"
extern AnsiString TimePMString;     // "PM"
// Index 0 is January / Sunday.
extern AnsiString ShortMonthNames[12];
extern AnsiString LongMonthNames[12];
extern AnsiString ShortDayNames[7];
extern AnsiString LongDayNames[7];

// Tokens (case-blind): d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm (minutes right after an hour token), yy yyyy, h hh, n nn, s ss,
// z zzz, t (short time) tt (long time), c (short date and long time, the time
// left out at midnight), am/pm a/p ampm, "/" date separator, ":" time
// separator, '...' and "..." literal text; anything else is copied.
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
AnsiString DateToStr(TDateTime value);      // ShortDateFormat
AnsiString TimeToStr(TDateTime value);      // LongTimeFormat
AnsiString DateTimeToStr(TDateTime value);  // "c"
