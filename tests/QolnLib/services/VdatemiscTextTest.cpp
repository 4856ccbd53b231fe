/*
 * Checks the text side of the date conversions: Unix seconds written as text in the fixed zone,
 * and such text read back. Seconds outside the range are written as "-", and text that cannot be
 * read gives 0. Formats from callers are used when their conversions fit the numbers supplied;
 * otherwise the default form is written.
 */
#include "QolnLib/services/Vdatemisc.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateFormat.h"

TEST(VdatemiscText, DefaultFormsOfTheEdgeAndAKnownMoment) {
  // The first and last second of the range are still written; their outer neighbours give the
  // dash.
  EXPECT_EQ(qunixtostr(340000000, ""), "09.10.1980 23:26:40");
  EXPECT_EQ(qunixtostr(339999999, ""), "-");
  EXPECT_EQ(qunixtostr(2199999999, ""), "18.09.2039 18:06:39");
  EXPECT_EQ(qunixtostr(2200000000, ""), "-");
  EXPECT_EQ(qunixtostr(-1, ""), "-");
  EXPECT_EQ(qunixtodatestr(1000000000, ""), "08.09.2001");
  EXPECT_EQ(qunixtotimestr(1000000000, ""), "20:46:40");
  EXPECT_EQ(qunixtodatestr(339999999, ""), "-");
  EXPECT_EQ(qunixtotimestr(339999999, ""), "-");
}

TEST(VdatemiscText, CallersFormatsTakeTheNumbersInOrder) {
  // The numbers come as day, month, year and then the time, and those left over are ignored. %04d
  // therefore pads the day 8 to 0008.
  EXPECT_EQ(qunixtostr(1000000000, "%04d-%02d-%02d"), "0008-09-2001");
  EXPECT_EQ(qunixtodatestr(1000000000, "%3$d"), "08.09.2001");  // no positional arguments
  EXPECT_EQ(qunixtodatestr(1000000000, "year %3d%%"), "year   8%");
  EXPECT_EQ(qunixtotimestr(1000000000, "%dh%dm"), "20h46m");
  EXPECT_EQ(qunixtotimestr(1000000000, "at noon"), "at noon");
}

TEST(VdatemiscText, UnsafeFormatsFallBackToTheDefault) {
  // Each of these would read an argument that is not there or not an integer.
  for (const char* bad : {"%s", "%d %d %d %d", "%f", "%n", "%*d", "%ld %s", "%", "%99999d"})
    EXPECT_EQ(qunixtotimestr(1000000000, bad), "20:46:40") << bad;
  // Seven conversions for six numbers: one too many is enough to fall back.
  EXPECT_EQ(qunixtostr(1000000000, "%d.%d.%d %d:%d:%d:%d"), "08.09.2001 20:46:40");
}

TEST(VdatemiscText, ReadingTheTextForm) {
  EXPECT_EQ(qstrtounix("09.10.1980 23:26:40"), 340000000u);
  EXPECT_EQ(qstrtounix("08.09.2001 20:46:40", "ignored", "ignored"), 1000000000u);
  // Blanks around and between, quotes, and missing parts (read as 0).
  EXPECT_EQ(qstrtounix("  '08.09.2001'   \"20:46:40\" "), 1000000000u);
  // The time parts count as 0, so the result is 20:46:40 earlier, which is midnight of that day.
  EXPECT_EQ(qstrtounix("08.09.2001"), 1000000000u - (20 * 3600 + 46 * 60 + 40));
  EXPECT_EQ(qstrtounix("08.09.2001 20"), 1000000000u - (46 * 60 + 40));
  EXPECT_EQ(qstrtounix(""), 0u);
  EXPECT_EQ(qstrtounix("garbage"), 0u);
  EXPECT_EQ(qstrtounix("01.01.1979 00:00:00"), 0u);
}

TEST(VdatemiscText, TextsOfAnotherFormGiveZeroWithoutThrowing) {
  EXPECT_EQ(qstrtounix("08.09.2001 20:46:40 extra"), 0u);
  // A fourth date part or a fourth time part makes the whole text unreadable; it is not just
  // ignored.
  EXPECT_EQ(qstrtounix("08.09.2001.5 20:46:40"), 0u);
  EXPECT_EQ(qstrtounix("08.09.2001 20:46:40:12"), 0u);
  EXPECT_EQ(qstrtounix("08.13.2001 20:46:40"), 0u);
  EXPECT_EQ(qstrtounix("08.09.99999999999999999999 20:46:40"), 0u);
}

TEST(VdatemiscText, TextFormsRoundTrip) {
  // The step is about 114.3 days, so both the date and the time of day change from one value to
  // the next.
  for (int64_t u = 340000000; u < 2199999999; u += 9876543)
    EXPECT_EQ(qstrtounix(AnsiString(qunixtostr(u, "").c_str())), uint32_t(u)) << u;
}

TEST(VdatemiscText, ShortAndLongTextsRestoreTheFormats) {
  const AnsiString shortDate = ShortDateFormat, longTime = LongTimeFormat;
  // Unusual global formats show two things: the texts do not depend on them, and the call leaves
  // them as it found them.
  ShortDateFormat = "yyyy/m/d";
  LongTimeFormat = "h:n";
  AnsiString longText;
  const TDateTime v = EncodeDate(1980, 10, 9) + EncodeTime(23, 26, 40, 0);
  EXPECT_EQ(GetShortLongDateTimeStr(v, longText), "09.10.1980 23:26:40");
  EXPECT_EQ(longText, "9 October 1980 23:26:40");
  EXPECT_EQ(ShortDateFormat, "yyyy/m/d");
  EXPECT_EQ(LongTimeFormat, "h:n");
  ShortDateFormat = shortDate;
  LongTimeFormat = longTime;
}
