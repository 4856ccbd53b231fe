/*
 * Writes a number by a pattern. FormatFloat cuts the pattern into sections and chooses one by
 * sign, then rounds the digits to what that section can show and turns to the zero section if none
 * are left. Analyse counts a section's placeholders, FormatSection splits the digits into whole
 * and fraction to suit, and Emit walks the section again, putting digits where the placeholders
 * stand. Each walk steps over quoted text in the same way, an unclosed quote running to the end,
 * and the walks have to agree on this.
 */
#include "platform/rtl/FloatFormat.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DecimalDigits.h"

using namespace floatdigits;

namespace {

// Yields one to three sections, so the first can be read without a check. A semicolon within
// quotes does not split, and a third semicolon stays in the last section as text.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      const size_t close = pattern.find(c, i + 1);
      i = close == std::string_view::npos ? pattern.size() : close;
    } else if (c == ';' && sections.size() < 2) {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(pattern.substr(start));
  return sections;
}

// For #,##0.0# the counts are intPlaces 4, minInt 1, decPlaces 2 and minDec 1.
struct SectionInfo {
  int intPlaces = 0;   // "0" and "#" before the decimal point
  int minInt = 0;      // from the first "0" there to the point
  int decPlaces = 0;   // placeholders after the point
  int minDec = 0;      // up to the last "0" after the point
  bool hasPoint = false;
  bool thousands = false;
  bool scientific = false;
  int expDigits = 0;
};

// The sign is required, so the E in 0 EUR stays plain text.
bool IsExponentAt(std::string_view s, size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

SectionInfo Analyse(std::string_view s) {
  SectionInfo info;
  int firstIntZero = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const size_t close = s.find(c, i + 1);
      i = close == std::string_view::npos ? s.size() : close;
    } else if (c == '0' || c == '#') {
      if (info.hasPoint) {
        ++info.decPlaces;
        if (c == '0') info.minDec = info.decPlaces;
      } else {
        if (c == '0' && firstIntZero < 0) firstIntZero = info.intPlaces;
        ++info.intPlaces;
      }
    } else if (c == '.') {
      info.hasPoint = true;
    } else if (c == ',' && !info.hasPoint) {
      info.thousands = true;
    } else if (IsExponentAt(s, i) && !info.scientific) {
      info.scientific = true;
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++info.expDigits;
        ++i;
      }
      // The loop adds one itself; without this step back, the character after the exponent would
      // be missed.
      --i;
    }
  }
  // Each integer placeholder from the first 0 on forces a digit: 0## has minInt 3, so 5 is written
  // 005.
  if (firstIntZero >= 0) info.minInt = info.intPlaces - firstIntZero;
  return info;
}

std::string Emit(std::string_view s, const SectionInfo& info, std::string whole, std::string frac, int exp10) {
  if (int(whole.size()) < info.minInt) whole.insert(0, size_t(info.minInt) - whole.size(), '0');
  if (int(frac.size()) < info.minDec) frac.resize(size_t(info.minDec), '0');
  if (whole.empty() && frac.empty()) whole.push_back('0');  // a number always shows a digit

  std::string out;
  const int len = int(whole.size());
  const auto emitDigit = [&](int idx) {
    out += whole[size_t(idx)];
    if (info.thousands && idx < len - 1 && (len - 1 - idx) % 3 == 0) out += ThousandSeparator;
  };
  int intIndex = 0;
  int decIndex = 0;
  bool pointSeen = false;
  bool exponentDone = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const size_t close = s.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? s.size() : close;
      out += s.substr(i + 1, end - i - 1);
      i = end;
    } else if ((c == '0' || c == '#') && !pointSeen) {
      // Digits beyond the placeholders go to the first one.
      const int first = len - info.intPlaces;
      // For 1234 in the pattern 0, first is 3: digits 0 to 2 go out here and the last one below.
      if (intIndex == 0 && len > info.intPlaces && info.intPlaces > 0)
        for (int k = 0; k < first; ++k) emitDigit(k);
      // A negative index is a placeholder with no digit to show: for 5 in ###, first is -2, so
      // only the third one writes.
      const int idx = first + intIndex;
      if (idx >= 0) emitDigit(idx);
      ++intIndex;
    } else if ((c == '0' || c == '#') && pointSeen) {
      if (decIndex < int(frac.size())) out += frac[size_t(decIndex)];
      ++decIndex;
    } else if (c == '.') {
      if (!pointSeen) {
        // Without integer placeholders the whole part goes out just before the point: 12.5 in .00
        // gives 12.50.
        if (info.intPlaces == 0) for (int k = 0; k < len; ++k) emitDigit(k);
        // A number without decimals gets no separator: 3 in 0.## is written 3.
        if (!frac.empty()) out += DecimalSeparator;
      }
      pointSeen = true;
    } else if (c == ',') {
      // thousands marker: the separators come with the digits
    } else if (IsExponentAt(s, i) && !exponentDone) {
      out += c;
      if (exp10 < 0) out += '-';
      else if (s[i + 1] == '+') out += '+';
      out += PaddedNumber(std::abs(exp10), info.expDigits);
      i += 1 + size_t(info.expDigits);
      exponentDone = true;
    } else {
      out += c;
    }
  }
  if (info.intPlaces == 0 && !pointSeen) for (int k = 0; k < len; ++k) emitDigit(k);
  return out;
}

std::string FormatSection(std::string_view s, Decimal d) {
  const SectionInfo info = Analyse(s);
  if (info.scientific) {
    // For example, 12345 in 0.00E+00 keeps the digits 123 with exponent 5, so exp10 is 4, whole is
    // 1 and frac is 23, giving 1.23E+04.
    const int intPlaces = std::max(info.intPlaces, 1);
    KeepDigits(d, intPlaces + info.decPlaces);
    const int exp10 = d.digits.empty() ? 0 : d.exponent - intPlaces;
    std::string whole = d.digits.substr(0, std::min(d.digits.size(), size_t(intPlaces)));
    // Padding matters when there are fewer digits than places: 100 in 00E+0 has the single digit
    // 1, so whole becomes 10 and exp10 is 1.
    if (!d.digits.empty()) whole.resize(size_t(intPlaces), '0');
    const std::string frac = d.digits.size() > size_t(intPlaces) ? d.digits.substr(size_t(intPlaces)) : std::string();
    return Emit(s, info, whole, frac, exp10);
  }
  // Nothing is rounded on this path; the caller has already cut d to the section's decimals.
  return Emit(s, info, IntegerDigits(d), FractionDigits(d), 0);
}

bool HasPlaceholder(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'' || s[i] == '"') {
      const size_t close = s.find(s[i], i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (s[i] == '0' || s[i] == '#') {
      return true;
    }
  }
  return false;
}

// A section without placeholders: its text with the quotes taken away.
std::string LiteralText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'' || s[i] == '"') {
      const size_t close = s.find(s[i], i + 1);
      const size_t end = close == std::string_view::npos ? s.size() : close;
      out += s.substr(i + 1, end - i - 1);
      i = end;
    } else {
      out += s[i];
    }
  }
  return out;
}

// An empty Decimal has no sign and no digits, so Emit fills in just the forced zeros: 0.00 gives
// 0.00.
std::string FormatZero(std::string_view s) { return HasPlaceholder(s) ? FormatSection(s, Decimal{}) : LiteralText(s); }

}  // namespace

AnsiString FormatFloat(const AnsiString& pattern, double value) {
  if (const char* t = NonFiniteText(value)) return AnsiString(t);
  const std::vector<std::string_view> sections = SplitSections(pattern.view());
  Decimal d = ToDecimal(value);
  // The VCL leaves patterns for numbers beyond 18 integer digits.
  if (d.exponent > 18) return FloatToStr(value);

  std::string_view section = sections[0];
  bool ownNegativeSection = false;
  // An empty second section is passed over; the first one then serves, with a minus put in front
  // at the end.
  if (d.negative && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    ownNegativeSection = true;
  }
  if (!HasPlaceholder(section)) {
    // A section without placeholders is literal text, an empty one the general format.
    if (section.empty()) return FloatToStr(ownNegativeSection ? -value : value);
    return AnsiString(LiteralText(section));
  }

  const SectionInfo info = Analyse(section);
  // Rounding comes before the choice of the zero section: -0.004 in 0.00 has no digits left and is
  // written 0.00, without a minus.
  Decimal rounded = d;
  if (info.scientific) KeepDigits(rounded, std::max(info.intPlaces, 1) + info.decPlaces);
  else RoundTo(rounded, 9999, info.decPlaces);
  if (rounded.digits.empty()) {
    if (sections.size() >= 3 && !sections[2].empty()) return AnsiString(FormatZero(sections[2]));
    return AnsiString(FormatZero(section));
  }
  std::string text = FormatSection(section, rounded);
  // A negative section brings its own marks: -1.5 gives (1.50) in 0.00;(0.00), but -1.50 in 0.00
  // alone.
  if (d.negative && !ownNegativeSection) text.insert(0, 1, '-');
  return AnsiString(std::move(text));
}

