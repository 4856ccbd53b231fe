/*
 * Turns doubles into text and text back into doubles. FloatToStrF settles not-a-number and
 * infinities, limits the precision, converts the value to decimal digits and passes a copy to the
 * writer for the format, which rounds it before placing sign, digits and exponent. TryStrToFloat
 * does the reading; StrToFloat and StrToFloatDef differ only in how they answer bad text. The two
 * separators are shared, changeable globals, so a new value affects later calls.
 */
#include "platform/rtl/FloatFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/rtl/DecimalDigits.h"

using namespace floatdigits;

char DecimalSeparator = '.';
char ThousandSeparator = ',';

namespace {

std::string GroupThousands(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    out += digits[i];
    // Counts the digits still to come: in 1234567 a separator follows the 1 (6 left) and the 4 (3
    // left).
    const size_t left = digits.size() - 1 - i;
    if (left > 0 && left % 3 == 0) out += ThousandSeparator;
  }
  return out;
}

std::string ExponentText(int exp, int minDigits, bool alwaysSign) {
  std::string s = "E";
  if (exp < 0) s += '-';
  else if (alwaysSign) s += '+';
  s += PaddedNumber(std::abs(exp), minDigits);
  return s;
}

std::string GeneralText(Decimal d, int precision, int digits) {
  RoundTo(d, precision, 9999);
  if (d.digits.empty()) return "0";
  std::string s = d.negative ? "-" : "";
  // For values from 1 up, exponent is the number of digits before the point. At precision 15, 1E14
  // has exponent 15 and is written out, while 1E15 has 16 and is not. 0.00001 has -4, the lowest
  // still written out.
  if (d.exponent > precision || d.exponent < -4) {
    s += d.digits[0];
    if (d.digits.size() > 1) {
      s += DecimalSeparator;
      s += d.digits.substr(1);
    }
    return s + ExponentText(d.exponent - 1, std::min(digits, 4), false);
  }
  const std::string whole = IntegerDigits(d);
  s += whole.empty() ? "0" : whole;
  const std::string frac = FractionDigits(d);
  if (!frac.empty()) s += DecimalSeparator + frac;
  return s;
}

std::string ExponentFormText(Decimal d, int precision, int digits) {
  RoundTo(d, precision, 9999);
  std::string mantissa = d.digits.empty() ? "0" : d.digits;
  // 1.5 at precision 4 becomes 1500 here and 1.500 below.
  mantissa.resize(size_t(precision), '0');
  std::string s = d.negative ? "-" : "";
  s += mantissa[0];
  if (precision > 1) s += DecimalSeparator + mantissa.substr(1);
  return s + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, digits, true);
}

std::string FixedText(Decimal d, int precision, int digits, bool thousands) {
  RoundTo(d, precision, digits);
  // There are more integer digits than the precision covers: 123456 at precision 4 is rounded to
  // 123500 and written as 1.235E5.
  if (d.exponent > precision) return GeneralText(d, precision, 0);
  std::string whole = IntegerDigits(d);
  if (whole.empty()) whole = "0";
  std::string s = d.negative ? "-" : "";
  s += thousands ? GroupThousands(whole) : whole;
  if (digits > 0) {
    std::string frac = FractionDigits(d);
    frac.resize(size_t(digits), '0');
    s += DecimalSeparator + frac;
  }
  return s;
}


}  // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (const char* t = NonFiniteText(value)) return AnsiString(t);
  // At least 1, since ExponentFormText reads the first mantissa digit.
  precision = std::clamp(precision, 1, 18);
  const Decimal d = ToDecimal(value);
  switch (format) {
    case ffGeneral:
      return AnsiString(GeneralText(d, precision, std::clamp(digits, 0, 4)));
    case ffExponent:
      return AnsiString(ExponentFormText(d, precision, std::clamp(digits, 0, 4)));
    case ffFixed:
      return AnsiString(FixedText(d, precision, std::clamp(digits, 0, 18), false));
    case ffNumber:
    case ffCurrency:
      return AnsiString(FixedText(d, precision, std::clamp(digits, 0, 18), true));
  }
  return AnsiString(GeneralText(d, precision, 0));
}

AnsiString FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

bool TryStrToFloat(const AnsiString& text, double& value) {
  std::string s = text.Trim().str();
  if (s.empty()) return false;
  // Letters other than e and E are refused in this loop; from_chars would otherwise accept inf and
  // nan.
  for (char& c : s) {
    if (c == DecimalSeparator) c = '.';
    else if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  }
  const char* b = s.c_str();
  const char* e = b + s.size();
  bool negative = false;
  if (*b == '+' || *b == '-') {
    negative = *b == '-';
    ++b;
  }
  // from_chars takes a minus but no plus, so the sign was read above; a second one, as in +-5, is
  // refused here.
  if (b == e || *b == '+' || *b == '-') return false;
  double v = 0;
  const auto r = std::from_chars(b, e, v);
  // The whole text must be used up, and value stays untouched on failure.
  if (r.ec != std::errc() || r.ptr != e) return false;
  value = negative ? -v : v;
  return true;
}

double StrToFloat(const AnsiString& text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) throw "is not a valid floating point value";
  return v;
}

double StrToFloatDef(const AnsiString& text, double def) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : def;
}

