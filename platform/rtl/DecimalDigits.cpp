/*
 * Breaks a double into decimal digits and an exponent, rounds those digits as text, and cuts them
 * into integer and fraction parts. ToDecimal comes first, RoundTo or KeepDigits then changes the
 * Decimal in place, and IntegerDigits and FractionDigits read the result.
 */
#include "platform/rtl/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace floatdigits {

namespace {

void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Zero has one form, no digits and exponent 0.
  if (d.digits.empty()) d.exponent = 0;
}

}  // namespace

// v must be finite, as the text of an infinity has no exponent to find; NonFiniteText sorts those
// values out.
Decimal ToDecimal(double v) {
  Decimal d;
  d.negative = std::signbit(v);
  v = std::fabs(v);
  if (v == 0) {
    d.negative = false;
    return d;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view s(buf, size_t(r.ptr - buf));
  const size_t e = s.find('e');
  // 1234.5 is written as "1.2345e+03", giving digits "12345" and exponent 3 + 1 = 4.
  d.digits = std::string(1, s[0]) + (e > 2 ? std::string(s.substr(2, e - 2)) : std::string());
  const char* p = s.data() + e + 1;
  const bool negExp = *p == '-';
  // from_chars does not accept a plus sign, so the sign is skipped by hand.
  if (*p == '+' || *p == '-') ++p;
  int exp10 = 0;
  std::from_chars(p, s.data() + s.size(), exp10);
  d.exponent = (negExp ? -exp10 : exp10) + 1;
  StripTrailingZeros(d);
  return d;
}

void KeepDigits(Decimal& d, int keep) {
  if (d.digits.empty() || keep >= int(d.digits.size())) return;
  // The value is below a tenth of the last kept place, so it rounds to zero.
  if (keep < 0) {
    d.digits.clear();
    StripTrailingZeros(d);
    return;
  }
  const bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    int k = keep - 1;
    while (k >= 0 && d.digits[size_t(k)] == '9') d.digits[size_t(k--)] = '0';
    // The carry ran past the first digit: 9.99 kept to two digits becomes "1" with exponent 2,
    // which is 10.
    if (k < 0) {
      d.digits = "1";
      d.exponent += 1;
    } else {
      ++d.digits[size_t(k)];
    }
  }
  StripTrailingZeros(d);
}

void RoundTo(Decimal& d, int significant, int decimals) {
  if (d.digits.empty()) return;
  // exponent + decimals counts the digits up to the last wanted place: 1234.567 with two decimals
  // keeps 4 + 2 = 6.
  KeepDigits(d, std::min(significant, d.exponent + decimals));
  // Keeps -0.004 at two decimals from showing a minus sign.
  if (d.digits.empty()) d.negative = false;
}

std::string PaddedNumber(int v, int width) {
  std::string s = std::to_string(v);
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
  return s;
}

std::string IntegerDigits(const Decimal& d) {
  if (d.exponent <= 0 || d.digits.empty()) return std::string();
  std::string s = d.digits.substr(0, std::min(d.digits.size(), size_t(d.exponent)));
  s.append(size_t(d.exponent) - s.size(), '0');
  return s;
}

std::string FractionDigits(const Decimal& d) {
  if (d.digits.empty()) return std::string();
  if (d.exponent >= 0) return size_t(d.exponent) < d.digits.size() ? d.digits.substr(size_t(d.exponent)) : std::string();
  return std::string(size_t(-d.exponent), '0') + d.digits;
}


const char* NonFiniteText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  return nullptr;
}

}  // namespace floatdigits
