/*
 * Text helpers for report pages: labels for time intervals, link building and checking, field
 * splitting and HTML escaping, plus a count of days with hits. The functions keep no state and
 * return new values, so they can be called in any order. Bad indexes and null pointers mostly give
 * an empty text or zero instead of an error. IsSafeLinkAddress only judges an address and
 * LinkAddress only percent-encodes one; neither does the other's work.
 */
#include "app/reports/RepUtils.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/analysis/vAModule.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"

namespace {

// The view borrows the string's memory, so the string must outlive it. The length comes from
// Length(), so a zero byte inside the text does not cut it short.
std::string_view View(const AnsiString& s) { return std::string_view(s.c_str(), size_t(s.Length())); }

constexpr int kHitsKind = 18;

}  // namespace

AnsiString GetShortMonthName(int index) {
  return index >= 0 && index < 12 ? ShortMonthNames[index] : AnsiString();
}

AnsiString GetShortDayName(int index) {
  return index >= 0 && index < 7 ? ShortDayNames[index] : AnsiString();
}

AnsiString FormatDayLabel(double day, int skipYear) {
  uint16_t y = 0, m = 0, d = 0;
  DecodeDate(TDateTime(day), y, m, d);
  // Decoded months count from 1 and the name table from 0; a month of 0 becomes index -1 and
  // yields an empty name.
  AnsiString label = AnsiString(int(d)) + " " + GetShortMonthName(int(m) - 1);
  if (int(y) != skipYear) label += AnsiString(" ") + AnsiString(int(y));
  return label;
}

AnsiString GetIntervalLabel(const vOneTimeIntervalInterest* interval) {
  if (!interval) return AnsiString();
  switch (interval->periodType) {
    case 0: return AnsiString(int(interval->periodIndex));
    case 1: return GetShortDayName(interval->periodIndex);
    // The stored index starts at 0, so index 0 is shown as "1"; case 0 above shows its index
    // unchanged.
    case 2: return AnsiString(int(interval->periodIndex + 1));
    case 3: return GetShortMonthName(interval->periodIndex);
    case 4: {
      const int skip = interval->module ? interval->module->siteSettings.skipCurrentYear : 0;
      // The middle of the interval picks the day, so an end falling on the next midnight does not
      // move the label to the following day.
      return FormatDayLabel((interval->startTime + interval->endTime) / 2, skip);
    }
    default: return AnsiString();
  }
}

namespace {

// A scheme: a letter, then letters, digits, "+", "-" or ".", then "://".
bool BeginsWithScheme(std::string_view link) {
  size_t at = 0;
  if (at >= link.size() || !std::isalpha(static_cast<unsigned char>(link[at]))) return false;
  while (at < link.size() && (std::isalnum(static_cast<unsigned char>(link[at])) || link[at] == '+' ||
                              link[at] == '-' || link[at] == '.'))
    ++at;
  // The loop stops at the end of the text at the latest, so substr gets a valid start; a text
  // ending there gives an empty piece and false.
  return link.substr(at, 3) == "://";
}

}  // namespace

AnsiString MakeLinkAbsolute(const vCustomSiteSettings* settings, const AnsiString& link) {
  const std::string_view v = View(link);
  // Only a scheme at the start counts: a referrer kept without its own may
  // hold another address further on (an archive's or a translator's).
  if (BeginsWithScheme(v)) return link;
  if (!v.empty() && v[0] == '/') {
    // A site address is usually typed with its closing "/"; the path brings its own.
    std::string site = settings ? settings->GetSiteURL().str() : std::string();
    while (!site.empty() && site.back() == '/') site.pop_back();
    // With no settings the site is empty and the path comes back unchanged.
    return AnsiString(site) + link;
  }
  return AnsiString("http://") + link;
}

bool LooksLikeAddress(const AnsiString& text) {
  const std::string_view v = View(text);
  if (v.find('/') != std::string_view::npos) return true;
  const size_t first = v.find('.');
  if (first == std::string_view::npos || first == 0) return false;
  const size_t last = v.rfind('.');
  return !(last + 1 < v.size() && std::isdigit(static_cast<unsigned char>(v[last + 1])));
}

AnsiString UpperFirstChar(const AnsiString& text) {
  std::string s(View(text));
  // Only ASCII letters change, so the first byte of a multi-byte UTF-8 character is left whole.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return AnsiString(std::move(s));
}

// Separators inside single or double quotes do not split, and the quotes stay in the result: field
// 1 of a,"b,c",d is "b,c" with its quotes. An index past the last field gives an empty text, the
// same as an empty field.
AnsiString GetSeparatedField(const AnsiString& text, int index, char separator) {
  const std::string_view v = View(text);
  if (index < 0) return AnsiString();
  int field = 0;
  size_t start = 0;
  char quote = 0;
  // Runs one step past the end so that the last field, which has no separator after it, is closed
  // too. A quote left open takes the rest of the text into its field.
  for (size_t i = 0; i <= v.size(); ++i) {
    if (i < v.size()) {
      const char c = v[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (c != separator) continue;
    }
    if (field == index) return AnsiString(v.substr(start, i - start));
    ++field;
    start = i + 1;
  }
  return AnsiString();
}

int CountDaysWithHits(const vAInfo* info) {
  if (!info) return 0;
  int days = 0;
  for (int32_t i = 0; i < info->dates.itemPtrs.count; ++i) {
    vCustomCollection* hits = info->dates.itemPtrs.data[i]->CollectionOfKind(kHitsKind);
    if (hits && hits->GetSummaryValue() > 0) ++days;
  }
  return days;
}

AnsiString HtmlEscape(const AnsiString& text) {
  std::string out;
  out.reserve(size_t(text.Length()));
  // Log texts hold whatever bytes a client sent; the page is UTF-8.
  const std::string valid = MakeValidUtf8(View(text));
  // Each character is replaced in a single pass, so the ampersands of entities already written are
  // not escaped again.
  for (const char c : valid) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return AnsiString(std::move(out));
}

bool IsSafeLinkAddress(const AnsiString& address) {
  const std::string_view v = View(address);
  // A scheme is the letters before the first ":" that comes ahead of any
  // "/", "?" or "#"; without one the address is relative.
  const size_t colon = v.find(':');
  const size_t stop = v.find_first_of("/?#");
  // In "a/b:c" the colon comes after the slash and belongs to the path, so the address counts as
  // relative.
  if (colon == std::string_view::npos || (stop != std::string_view::npos && stop < colon)) return true;
  std::string scheme;
  for (const char c : v.substr(0, colon)) scheme += char(std::tolower(static_cast<unsigned char>(c)));
  // The scheme was lower-cased, so "HTTP" matches. Every other one is refused, "mailto" and
  // "javascript" included, as is the empty scheme of a text starting with ":".
  return scheme == "http" || scheme == "https" || scheme == "ftp";
}

AnsiString LinkAddress(const AnsiString& address) {
  std::string out;
  out.reserve(size_t(address.Length()));
  for (const char ch : View(address)) {
    const auto c = static_cast<unsigned char>(ch);
    // "%" stays: the address is as the server logged it, escapes included.
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", ch)) {
      out += '%';
      AppendHexByte(out, c);
    } else {
      out += ch;
    }
  }
  return AnsiString(std::move(out));
}
