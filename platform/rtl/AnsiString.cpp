/*
 * Implements a byte string on top of std::string, with 1-based positions, conversion to and from
 * numbers, and printf-style formatting. Delete, Insert and the formatting methods change the
 * string itself, while the substring, case and trim methods return new ones. Parsing trims the
 * text, must consume all of what remains, and throws a string literal otherwise. The formatting
 * methods all go through vprintf.
 */
#include "platform/rtl/AnsiString.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include <locale.h>

namespace {

// printf writes numbers by the thread's locale; a toolkit may have switched the
// process one, so formatting always runs under the C locale.
class CNumericScope {
public:
  CNumericScope() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // uselocale affects only the calling thread and returns the previous locale, which the
    // destructor puts back; a null old_ means nothing was switched.
    old_ = c ? uselocale(c) : locale_t(0);
  }
  ~CNumericScope() {
    if (old_) uselocale(old_);
  }
  // A copy would restore the old locale a second time, possibly too early.
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

private:
  locale_t old_;
};

}  // namespace

AnsiString::AnsiString(int v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(unsigned int v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(int64_t v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(double v) {
  // Shortest text that reads back to the same value, with "." whatever the locale.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  s_.assign(buf, r.ptr);
}

AnsiString AnsiString::SubString(int start, int count) const {
  // Positions before the first byte use up count: start -1 with count 4 becomes start 1 with count
  // 2.
  if (start < 1) { count += start - 1; start = 1; }
  if (count <= 0 || start > Length()) return AnsiString();
  return AnsiString(s_.substr(size_t(start - 1), size_t(count)));
}

int AnsiString::Pos(const AnsiString& sub) const {
  // An empty sub counts as not found, whereas find would report a match at the start.
  if (sub.s_.empty()) return 0;
  auto p = s_.find(sub.s_);
  return p == std::string::npos ? 0 : int(p) + 1;
}

AnsiString& AnsiString::Delete(int index, int count) {
  if (index < 1 || index > Length() || count <= 0) return *this;
  // erase stops at the end of the string, so count may exceed what is left.
  s_.erase(size_t(index - 1), size_t(count));
  return *this;
}

AnsiString& AnsiString::Insert(const AnsiString& str, int index) {
  if (index < 1) index = 1;
  // Length() + 1 is the position just past the end, so larger indexes append.
  if (index > Length() + 1) index = Length() + 1;
  s_.insert(size_t(index - 1), str.s_);
  return *this;
}

AnsiString AnsiString::LowerCase() const {
  std::string r(s_);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return AnsiString(std::move(r));
}

AnsiString AnsiString::UpperCase() const {
  std::string r(s_);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return AnsiString(std::move(r));
}

// Trim removes spaces and control characters (bytes up to 32), as the run-time library does.
AnsiString AnsiString::Trim() const { return TrimLeft().TrimRight(); }

AnsiString AnsiString::TrimLeft() const {
  size_t i = 0;
  while (i < s_.size() && static_cast<unsigned char>(s_[i]) <= 32) ++i;
  return AnsiString(s_.substr(i));
}

AnsiString AnsiString::TrimRight() const {
  size_t n = s_.size();
  while (n > 0 && static_cast<unsigned char>(s_[n - 1]) <= 32) --n;
  return AnsiString(s_.substr(0, n));
}

int AnsiString::ToInt() const {
  int v = 0;
  std::string t = Trim().s_;
  const char* b = t.c_str();
  const char* e = b + t.size();
  int base = 10;
  bool neg = false;
  if (b < e && (*b == '-' || *b == '+')) { neg = *b == '-'; ++b; }
  // The prefix follows the sign, so "-$10" gives -16. A bare "0x" stays decimal and fails at the
  // x.
  if (b < e && *b == '$') { base = 16; ++b; }
  else if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) { base = 16; b += 2; }
  // Reading as unsigned lets hex fill all 32 bits: "$FFFFFFFF" gives -1.
  unsigned int u = 0;
  auto r = std::from_chars(b, e, u, base);
  if (b == e || r.ec != std::errc() || r.ptr != e) throw "is not a valid integer value";
  v = neg ? -int(u) : int(u);
  return v;
}

int AnsiString::ToIntDef(int def) const {
  try {
    return ToInt();
  } catch (const char*) {
    return def;
  }
}

double AnsiString::ToDouble() const {
  std::string t = Trim().s_;
  double v = 0;
  const char* b = t.c_str();
  // from_chars rejects a leading plus, so it is skipped here.
  if (!t.empty() && *b == '+') ++b;
  auto r = std::from_chars(b, t.c_str() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.c_str() + t.size()) throw "is not a valid floating point value";
  return v;
}

AnsiString& AnsiString::vprintf(const char* fmt, va_list ap) {
  CNumericScope cLocale;
  va_list ap2;
  // The measuring pass consumes its argument list; the copy keeps ap fresh for the second pass.
  va_copy(ap2, ap);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt ? fmt : "", ap2);
  va_end(ap2);
  if (n < 0) { s_.clear(); return *this; }
  // n excludes the terminator, so 255 characters still fit and 256 need the heap buffer. s_
  // changes only after formatting, so arguments may point into this string.
  if (size_t(n) < sizeof small) {
    s_.assign(small, size_t(n));
  } else {
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    s_.assign(big.data(), size_t(n));
  }
  return *this;
}

AnsiString& AnsiString::sprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  return *this;
}

int AnsiString::printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  return Length();
}

AnsiString& AnsiString::cat_sprintf(const char* fmt, ...) {
  // Formatting into a temporary keeps the existing text, which vprintf would replace.
  AnsiString t;
  va_list ap;
  va_start(ap, fmt);
  t.vprintf(fmt, ap);
  va_end(ap);
  s_ += t.s_;
  return *this;
}
