// Number reading and writing of Vformat.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <locale.h>
#include <string>
#include <string_view>

#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C reading of "%x": blanks, a sign, an optional 0x, hex digits. Digits
// beyond eight keep the low 32 bits; no digits read as 0.
uint32_t ScanHex32(const char* p) {
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
  uint32_t v = 0;
  for (int d; (d = HexDigitValue(*p)) >= 0; ++p) v = (v << 4) | uint32_t(d);
  return negative ? uint32_t(0u - v) : v;
}

bool IsHexText(const char* text) {
  if (std::char_traits<char>::length(text) < 3) return false;
  return text[0] == '$' || (text[0] == '0' && text[1] == 'x');
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// The run-time library writes DecimalSeparator; these texts always carry ".".
void PointAsDecimal(std::string& s) {
  if (DecimalSeparator == '.') return;
  for (char& c : s)
    if (c == DecimalSeparator) c = '.';
}

// Drops the zeros that end the first decimal fraction, and its point when no
// digit is left after it; an exponent or text after the digits stays.
void TrimFractionZeros(std::string& s) {
  const size_t point = s.find('.');
  if (point == std::string::npos) return;
  size_t fracEnd = point + 1;
  while (fracEnd < s.size() && IsDigit(s[fracEnd])) ++fracEnd;
  if (fracEnd == point + 1) return;
  size_t keep = fracEnd;
  while (keep > point + 1 && s[keep - 1] == '0') --keep;
  if (keep == point + 1) keep = point;
  s.erase(keep, fracEnd - keep);
}

}  // namespace

long double StrToLDouble(const AnsiString& text) {
  const char* s = text.c_str();
  const char* p = s;
  while (IsBlank(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int mantissaDigits = 0;
  while (IsDigit(*p)) ++p, ++mantissaDigits;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (IsDigit(*e)) {
      while (IsDigit(*e)) ++e;
      p = e;
    }
  }
  // Only the scanned number reaches the C reader, under the C locale, so
  // neither the process locale nor "inf"/"nan"/hex forms play a part.
  const std::string number(start, p);
  return strtold_l(number.c_str(), nullptr, CLocale());
}

int32_t StrToLong(const AnsiString& text) { return ClampedLeadingInt32(text.view()); }

int64_t atoI(const char* text) {
  if (!text) return 0;
  if (IsHexText(text)) return int64_t(ScanHex32(text + (text[0] == '$' ? 1 : 2)));
  return ClampedLeadingInt64(text);
}

int64_t atoI(const AnsiString& text) { return atoI(text.c_str()); }

long double atoN(const char* text) {
  if (!text) return 0;
  if (std::char_traits<char>::length(text) >= 2 && (text[0] == '$' || (text[0] == '0' && text[1] == 'x')))
    return static_cast<long double>(atoI(text));
  return StrToLDouble(AnsiString(text));
}

long double atoN(const AnsiString& text) { return atoN(text.c_str()); }

AnsiString DoubleToStrAsIs(const double value, int) {
  if (value == 0 || std::isnan(value)) return AnsiString("0");
  AnsiString out = FormatFloat("##########.#########", value);
  PointAsDecimal(out.str());
  return out;
}

AnsiString DoubleToStr(const double value, const AnsiString& format, bool trim) {
  AnsiString out;
  // A comma in the output is the format's own text: numbers come with ".".
  std::optional<std::string> formatted;
  if (IsOneConversionFormat(format.view(), fcFloating)) formatted = FormatChecked(format.view(), fcFloating, {value});
  if (formatted) {
    out = AnsiString(std::move(*formatted));
  } else {
    out = value >= 1 ? FloatToStrF(value, ffGeneral, 9, 4) : FloatToStrF(value, ffGeneral, 6, 7);
    PointAsDecimal(out.str());
  }
  std::string& s = out.str();
  if (trim) TrimFractionZeros(s);
  if (s.empty() || s == ".") return AnsiString("0");
  return out;
}
