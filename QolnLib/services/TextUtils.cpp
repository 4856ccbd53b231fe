/*
 * Helpers that cut texts at their ends, split them at a separator and read durations written as
 * numbers with Russian unit letters. GetOneBreaked counts the pieces first and lets BreakList fill
 * a list of that size, so both must agree on what makes a piece. GetDHMS finds the numbers and
 * leaves the letter after each to UnitAt.
 */
#include "QolnLib/services/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "QolnLib/services/CodePages.h"
#include "QolnLib/services/SStrings.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"

AnsiString SubString(const AnsiString& s, int start, int count) { return s.SubString(start, count); }

int Pos(const AnsiString& s, const AnsiString& sub) { return s.Pos(sub); }

// dest needs room for the copied characters and a zero: "abcd" with n = 2 writes three bytes. An n
// of 0 or less, or beyond the length, copies the whole text.
void Copy(char* dest, const AnsiString& s, int n) {
  if (!dest) return;
  const size_t len = n <= 0 || n > s.Length() ? size_t(s.Length()) : size_t(n);
  std::memcpy(dest, s.data(), len);
  dest[len] = 0;
}

AnsiString CutAtEnds(const AnsiString& s, char c, bool atStart, bool atEnd) {
  std::string_view v = s.view();
  if (atStart) {
    // The cut at the start leaves the last character standing, so "aaa" becomes "a"; only the cut
    // at the end can empty the text.
    size_t n = 0;
    while (n + 1 < v.size() && v[n] == c) ++n;
    v.remove_prefix(n);
  }
  if (atEnd)
    while (!v.empty() && v.back() == c) v.remove_suffix(1);
  return AnsiString(v);
}

AnsiString RemoveExtension(const AnsiString& s) {
  const size_t dot = s.view().rfind('.');
  return dot == std::string_view::npos ? s : AnsiString(s.view().substr(0, dot));
}

AnsiString DeleteLastPathDelimiters(const AnsiString& s) {
  std::string_view v = s.view();
  while (!v.empty() && (v.back() == '/' || v.back() == '\\')) v.remove_suffix(1);
  // A path made only of delimiters keeps its first one, so "///" becomes "/" and not an empty
  // path.
  if (v.empty() && !s.IsEmpty()) return AnsiString(s.view().substr(0, 1));
  return AnsiString(v);
}

AnsiString ExtractZerroEnd(const char* buf, int n) {
  if (!buf || n <= 0) return AnsiString();
  // The search stays within n bytes, so buf needs no terminating zero.
  const void* zero = std::memchr(buf, 0, size_t(n));
  return AnsiString(buf, zero ? int(static_cast<const char*>(zero) - buf) : n);
}

void BreakList(const AnsiString& s, TStrings* list, char separator, bool keepEmpty, bool dropQuotes) {
  if (!list || s.IsEmpty()) return;
  std::string piece;
  const std::string_view v = s.view();
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == separator || c == 0) {
      if (!piece.empty() || keepEmpty) list->Add(AnsiString(piece));
      piece.clear();
      continue;
    }
    // Only the marks are dropped; a separator between them still splits, so 'a;b' gives two
    // pieces.
    if (dropQuotes && (c == '"' || c == '\'')) continue;
    piece += c;
  }
  const char last = v.back();
  // A separator at the very end opens no further piece: with keepEmpty "a;b;" gives two and "a;;b"
  // three.
  if (!piece.empty() || (keepEmpty && last != separator && last != 0)) list->Add(AnsiString(piece));
}

AnsiString GetOneBreaked(const AnsiString& s, int index, char separator, bool keepEmpty) {
  if (index < 0) return AnsiString();
  // Sized to the text, so a long line never meets the list's capacity limit.
  const int n = CountBreakPieces(s, separator, keepEmpty, true);
  if (index >= n) return AnsiString();
  SStrings pieces(n);
  BreakList(s, pieces, separator, keepEmpty, true);
  return pieces[index];
}

namespace {

enum Unit { kNoUnit, kDays, kHours, kMinutes, kSeconds };

Unit UnitOf(char32_t c) {
  switch (c) {
    case U'д': case U'Д': return kDays;
    case U'ч': case U'Ч': return kHours;
    case U'м': case U'М': return kMinutes;
    case U'с': case U'С': return kSeconds;
    default: return kNoUnit;
  }
}

// The unit letter at v[i] and its length in bytes: a UTF-8 letter first, else
// one code page 1251 byte.
Unit UnitAt(std::string_view v, size_t i, size_t& len) {
  const Utf8Char u = DecodeUtf8At(v, i);
  if (u.valid && u.len > 1) {
    len = u.len;
    return UnitOf(u.cp);
  }
  len = 1;
  const uint8_t b = uint8_t(DOWNCASE(uint8_t(v[i])));
  // Code page 1251 holds the small letters from 0xE0 on in Unicode order, so the distance carries
  // over: 0xE4 is 4 past the first letter and gives "д".
  if (b >= 0xE0) return UnitOf(char32_t(U'а' + (b - 0xE0)));
  return kNoUnit;
}

}  // namespace

// "2д 5ч" gives 2 days and 5 hours, and units not named stay 0. The letter must follow its number
// directly, as a blank between them loses the number. A unit given twice keeps the later value.
void GetDHMS(int& days, int& hours, int& minutes, int& seconds, const AnsiString& s) {
  days = hours = minutes = seconds = 0;
  const std::string_view v = s.view();
  size_t i = 0;
  while (i < v.size()) {
    if (v[i] < '0' || v[i] > '9') {
      ++i;
      continue;
    }
    const int value = ClampedLeadingInt32(v.substr(i));
    i = std::min(v.find_first_not_of("0123456789", i), v.size());
    // A number that ends the text has no unit and is dropped.
    if (i >= v.size()) break;
    size_t len;
    switch (UnitAt(v, i, len)) {
      case kDays: days = value; break;
      case kHours: hours = value; break;
      case kMinutes: minutes = value; break;
      case kSeconds: seconds = value; break;
      case kNoUnit: continue;  // the character is looked at again, and skipped
    }
    i += len;
  }
}
