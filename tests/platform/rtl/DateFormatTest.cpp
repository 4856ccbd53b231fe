/*
 * Checks how date values become text, both through the ready-made conversions and through format
 * strings. Most cases format one fixed moment, so a wrong token shows up as a wrong piece of a
 * known text. The format settings are globals that the conversions read at each call, so a test
 * that changes one has to put it back.
 */
#include "platform/rtl/DateFormat.h"

#include <gtest/gtest.h>

namespace {

// Saturday, 7 March 2009, 21:05:03.045
TDateTime Sample() { return EncodeDate(2009, 3, 7) + EncodeTime(21, 5, 3, 45); }

}  // namespace

TEST(DateFormat, ProjectDefaults) {
  EXPECT_EQ(ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(LongDateFormat, "d MMMM yyyy");
  EXPECT_EQ(ShortTimeFormat, "hh:mm");
  EXPECT_EQ(LongTimeFormat, "hh:mm:ss");
  EXPECT_EQ(ShortMonthNames[0], "Jan");
  EXPECT_EQ(LongMonthNames[11], "December");
  EXPECT_EQ(ShortDayNames[0], "Sun");
  EXPECT_EQ(LongDayNames[6], "Saturday");
}

TEST(DateFormat, DateAndTimeTexts) {
  EXPECT_EQ(DateToStr(Sample()), "07.03.2009");
  EXPECT_EQ(TimeToStr(Sample()), "21:05:03");
  EXPECT_EQ(DateTimeToStr(Sample()), "07.03.2009 21:05:03");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2009, 3, 7)), "07.03.2009");  // midnight leaves the time out
  EXPECT_EQ(Sample().DateString(), "07.03.2009");
  EXPECT_EQ(DateToStr(-1.25), "29.12.1899");
  EXPECT_EQ(TimeToStr(-1.25), "06:00:00");
}

TEST(DateFormat, Tokens) {
  struct Case {
    const char* format;
    const char* text;
  };
  // "m" means month except after an hour token, where it means minutes. An am/pm marker turns the
  // whole text's hour to the twelve-hour clock, so 21 gives 9, and the marker's case is kept. A
  // quote left open runs to the end of the text.
  const Case cases[] = {
      {"d MMMM yyyy", "7 March 2009"},
      {"dddddd", "7 March 2009"},
      {"ddddd", "07.03.2009"},
      {"ddd, dd mmm yy", "Sat, 07 Mar 09"},
      {"dddd", "Saturday"},
      {"d/m/yyyy", "7.3.2009"},
      {"hh:mm", "21:05"},             // "mm" after an hour means minutes
      {"hh:nn:ss.zzz", "21:05:03.045"},
      {"h:n:s.z", "21:5:3.45"},
      {"h:mm am/pm", "9:05 pm"},
      {"hh:mm AM/PM", "09:05 PM"},
      {"h a/p", "9 p"},
      {"t", "21:05"},
      {"tt", "21:05:03"},
      {"c", "07.03.2009 21:05:03"},
      {"yyyy-mm-dd\"T\"hh:nn", "2009-03-07T21:05"},
      {"'Day' d, 'mm' m", "Day 7, mm 3"},
      {"[d] x", "[7] x"},
      {"'open quote", "open quote"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, Sample()), c.text) << c.format;
}

TEST(DateFormat, SettingsTakeEffectAndAreRestoredByCallers) {
  // EXPECT checks go on after a failure, so the restoring line below is still reached; an ASSERT
  // here could leave later tests with the changed format.
  const AnsiString saved = ShortDateFormat;
  ShortDateFormat = LongDateFormat;
  EXPECT_EQ(DateToStr(Sample()), "7 March 2009");
  ShortDateFormat = "ddddd";  // a format naming itself stops instead of recursing
  EXPECT_EQ(DateToStr(Sample()), "");
  ShortDateFormat = saved;

  const char savedSeparator = DateSeparator;
  // "/" in a format stands for this separator, not for itself, so the same format gives dots by
  // default and dashes here.
  DateSeparator = '-';
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd", Sample()), "2009-03-07");
  DateSeparator = savedSeparator;
}

TEST(DateFormat, NoonAndMidnightOnTheTwelveHourClock) {
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 0, 0, 0)), "12 am");
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 0, 0, 0)), "12 pm");
  EXPECT_EQ(FormatDateTime("h ampm", EncodeTime(13, 0, 0, 0)), "1 PM");
}
