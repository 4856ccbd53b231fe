/*
 * Turns a date value into text by walking a format string one token at a time. FormatDateTime
 * decodes the value once into a Parts record, and Append then reads the format from left to right,
 * adding to a single output string. Tokens that stand for a whole format make Append call itself
 * on one of the global format settings, with a depth count to end the recursion. The settings are
 * read during each call, so a change shows in the next text produced.
 */
#include "platform/rtl/DateFormat.h"

#include <string>
#include <string_view>

AnsiString ShortDateFormat = "dd.MM.yyyy";
AnsiString LongDateFormat = "d MMMM yyyy";
AnsiString ShortTimeFormat = "hh:mm";
AnsiString LongTimeFormat = "hh:mm:ss";
char DateSeparator = '.';
char TimeSeparator = ':';
AnsiString TimeAMString = "AM";
AnsiString TimePMString = "PM";
AnsiString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
AnsiString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
AnsiString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
AnsiString LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

namespace {

// All fields are zero for a value that cannot be decoded; otherwise dayOfWeek runs from 1 for
// Sunday to 7 for Saturday.
struct Parts {
  uint16_t year, month, day, hour, minute, second, msec;
  int dayOfWeek;
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view what) {
  // pos must not exceed s.size(), or the unsigned subtraction wraps and the length test passes.
  if (s.size() - pos < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (Upper(s[pos + k]) != Upper(what[k])) return false;
  return true;
}

// An hour shows on the 12-hour clock when an am/pm token follows it.
bool AmPmFollows(std::string_view f, size_t pos) {
  // The scan covers the rest of this format string only, so an am/pm token has no effect on an
  // hour inside a nested format.
  for (size_t i = pos; i < f.size(); ++i) {
    // Quoted text is jumped over, so a literal 'a/p' does not switch the clock; after an unclosed
    // quote everything left is literal.
    if (f[i] == '\'' || f[i] == '"') {
      const size_t close = f.find(f[i], i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") || StartsWithNoCase(f, i, "ampm")) {
      return true;
    }
  }
  return false;
}

void AppendNumber(std::string& out, unsigned v, int width) {
  std::string digits = std::to_string(v);
  if (int(digits.size()) < width) out.append(size_t(width) - digits.size(), '0');
  out += digits;
}

void AppendName(std::string& out, const AnsiString* names, int count, int index) {
  // Index 0, the month or weekday of an undecodable value, adds nothing.
  if (index >= 1 && index <= count) out += names[index - 1].str();
}

void Append(std::string& out, std::string_view f, const Parts& p, int depth) {
  // Nested formats (a date format holding "ddddd") stop after two levels.
  if (depth > 2) return;
  char lastToken = ' ';
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    char token = Upper(c);
    if (IsLetter(c)) {
      // In "hh:mm" the colon leaves lastToken at H, so M means minutes; in "dd.MM" it is D and M
      // stays the month.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    // A run of one letter, in either case, is one token; other characters are taken singly.
    size_t count = 1;
    if (IsLetter(c))
      while (i + count < f.size() && Upper(f[i + count]) == Upper(c)) ++count;

    switch (token) {
      case 'Y':
        if (count <= 2) AppendNumber(out, p.year % 100, 2);
        else AppendNumber(out, p.year, 4);
        break;
      case 'M':
        if (count <= 2) AppendNumber(out, p.month, int(count));
        else if (count == 3) AppendName(out, ShortMonthNames, 12, p.month);
        else AppendName(out, LongMonthNames, 12, p.month);
        break;
      case 'D':
        if (count <= 2) AppendNumber(out, p.day, int(count));
        else if (count == 3) AppendName(out, ShortDayNames, 7, p.dayOfWeek);
        else if (count == 4) AppendName(out, LongDayNames, 7, p.dayOfWeek);
        else if (count == 5) Append(out, ShortDateFormat.view(), p, depth + 1);
        else Append(out, LongDateFormat.view(), p, depth + 1);
        break;
      case 'H': {
        unsigned h = p.hour;
        if (AmPmFollows(f, i + count)) {
          // Hour 13 becomes 1, and hours 0 and 12 both show as 12.
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNumber(out, h, count >= 2 ? 2 : 1);
        break;
      }
      case 'N':
        AppendNumber(out, p.minute, count >= 2 ? 2 : 1);
        break;
      case 'S':
        AppendNumber(out, p.second, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        AppendNumber(out, p.msec, count >= 3 ? 3 : 1);
        break;
      case 'T':
        Append(out, (count == 1 ? ShortTimeFormat : LongTimeFormat).view(), p, depth + 1);
        break;
      case 'C':
        Append(out, ShortDateFormat.view(), p, depth + 1);
        // The parts are already rounded to milliseconds, so a value a hair before midnight counts
        // as midnight of the next day.
        if (p.hour || p.minute || p.second || p.msec) {
          out += ' ';
          Append(out, LongTimeFormat.view(), p, depth + 1);
        }
        break;
      case 'A': {
        const bool pm = p.hour >= 12;
        // The letters are copied from the format and keep its case: "Am/Pm" in the afternoon gives
        // "Pm", taken from i + 3. count is set to the token's length, replacing the run length.
        if (StartsWithNoCase(f, i, "am/pm")) {
          out += f.substr(pm ? i + 3 : i, 2);
          count = 5;
        } else if (StartsWithNoCase(f, i, "a/p")) {
          out += f[pm ? i + 2 : i];
          count = 3;
        } else if (StartsWithNoCase(f, i, "ampm")) {
          out += (pm ? TimePMString : TimeAMString).str();
          count = 4;
        } else {
          out += c;
          // Only one letter is consumed, so in "aam/pm" the second A still starts the am/pm token.
          count = 1;
        }
        break;
      }
      case '/':
        out += DateSeparator;
        break;
      case ':':
        out += TimeSeparator;
        break;
      case '\'':
      case '"': {
        const size_t close = f.find(c, i + 1);
        // An unclosed quote takes everything to the end of the format; a closed one adds 1 to
        // count to step over the closing mark.
        const size_t end = close == std::string_view::npos ? f.size() : close;
        out += f.substr(i + 1, end - i - 1);
        count = end - i + (close == std::string_view::npos ? 0 : 1);
        break;
      }
      default:
        out.append(count, c);  // letters that are no token, and everything else, as written
        break;
    }
    i += count;
  }
}

}  // namespace

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
  Parts p{};
  DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
  // DayOfWeek gives a valid weekday even for an undecodable value, so the year is tested to keep a
  // false day name out of the text.
  p.dayOfWeek = p.year ? DayOfWeek(value) : 0;
  std::string out;
  Append(out, format.view(), p, 0);
  return AnsiString(std::move(out));
}

AnsiString DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
AnsiString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }
AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
