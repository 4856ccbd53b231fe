/*
 * Converts between numbers and text, and compares, searches, replaces and quotes texts. The
 * integer readers share ParseInteger and differ in how they report a failure: a false result, a
 * thrown text or a given default. Comparison comes in three kinds: by byte, blind to ASCII case,
 * and by the rules of TextCase. Character positions count from 1, with 0 for not found.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <limits>

#include "platform/rtl/TextCase.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Reads a whole text as an integer of `bits` bits; hexadecimal may fill every bit.
bool ParseInteger(const AnsiString& text, int bits, int64_t& value) {
  const AnsiString t = text.Trim();
  const char* b = t.c_str();
  const char* e = b + t.Length();
  bool negative = false;
  // The sign comes before the base prefix, so -$10 reads as -16.
  if (b < e && (*b == '-' || *b == '+')) negative = *b++ == '-';
  int base = 10;
  if (b < e && *b == '$') {
    base = 16;
    ++b;
  } else if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
    base = 16;
    b += 2;
  }
  // Refuses a text without digits after the sign or $, and a second sign, as in --5 or $-1.
  if (b == e || *b == '+' || *b == '-') return false;
  uint64_t u = 0;
  const auto r = std::from_chars(b, e, u, base);
  // A number beyond 64 bits fails by ec; a tail such as the a in 12a fails because ptr stops short
  // of the end.
  if (r.ec != std::errc() || r.ptr != e) return false;

  const uint64_t signedMax = (uint64_t(1) << (bits - 1)) - 1;
  if (base == 16) {
    if (bits < 64 && u > ((uint64_t(1) << bits) - 1)) return false;
    // Hexadecimal fills the type's bits: the top bit is the sign.
    int64_t v = bits == 64 ? int64_t(u) : (u > signedMax ? int64_t(u) - int64_t(uint64_t(1) << bits) : int64_t(u));
    // In 32 bits $FFFFFFFF is above 2147483647, so v is 4294967295 - 4294967296 = -1. Negating in
    // unsigned arithmetic avoids overflow for the lowest 64-bit value; -$80000000 in 32 bits gives
    // 2147483648 and fails the next test.
    value = negative ? int64_t(0 - uint64_t(v)) : v;
    if (bits < 64 && (value > int64_t(signedMax) || value < -int64_t(signedMax) - 1)) return false;
    return true;
  }
  // The negative side reaches one further: -2147483648 fits 32 bits, 2147483648 does not.
  if (negative ? u > signedMax + 1 : u > signedMax) return false;
  value = negative ? int64_t(0 - u) : int64_t(u);
  return true;
}

}  // namespace

AnsiString IntToHexText(uint64_t value, int digits) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 32);
  // Pads with zeros but never cuts: 10 with 4 digits gives 000A, 0x1234 with 2 gives 1234.
  if (digits > 32) digits = 32;
  if (int(s.size()) < digits) s.insert(0, size_t(digits) - s.size(), '0');
  return AnsiString(std::move(s));
}

bool TryStrToInt(const AnsiString& text, int32_t& value) {
  // The parser writes to v, so value stays as it was on failure.
  int64_t v = 0;
  if (!ParseInteger(text, 32, v)) return false;
  value = int32_t(v);
  return true;
}

bool TryStrToInt64(const AnsiString& text, int64_t& value) { return ParseInteger(text, 64, value); }

int32_t StrToInt(const AnsiString& text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) throw "is not a valid integer value";
  return v;
}

int32_t StrToIntDef(const AnsiString& text, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(text, v) ? v : def;
}

int64_t StrToInt64(const AnsiString& text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) throw "is not a valid integer value";
  return v;
}

int64_t StrToInt64Def(const AnsiString& text, int64_t def) {
  int64_t v = 0;
  return TryStrToInt64(text, v) ? v : def;
}

AnsiString FormatV(const char* format, va_list args) {
  AnsiString s;
  s.vprintf(format, args);
  return s;
}

AnsiString Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AnsiString s = FormatV(format, args);
  va_end(args);
  return s;
}

AnsiString Trim(const AnsiString& s) { return s.Trim(); }
AnsiString TrimLeft(const AnsiString& s) { return s.TrimLeft(); }
AnsiString TrimRight(const AnsiString& s) { return s.TrimRight(); }
AnsiString LowerCase(const AnsiString& s) { return s.LowerCase(); }
AnsiString UpperCase(const AnsiString& s) { return s.UpperCase(); }
AnsiString AnsiLowerCase(const AnsiString& s) { return AnsiString(FoldCase(s.view())); }
AnsiString AnsiUpperCase(const AnsiString& s) { return AnsiString(UpperCaseText(s.view())); }

int CompareStr(const AnsiString& a, const AnsiString& b) { return Sign(a.str().compare(b.str())); }

int CompareText(const AnsiString& a, const AnsiString& b) {
  // Folding to upper case decides where _ (95) sorts: after B (66), so ab comes before a_. Bytes
  // from 128 up compare as unsigned, after ASCII.
  const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
  const size_t n = std::min(a.str().size(), b.str().size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(upper(a.str()[i]));
    const auto y = static_cast<unsigned char>(upper(b.str()[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.Length() == b.Length() ? 0 : a.Length() < b.Length() ? -1 : 1;
}

bool SameText(const AnsiString& a, const AnsiString& b) { return a.Length() == b.Length() && CompareText(a, b) == 0; }
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return CompareCollated(a.view(), b.view()); }
int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return CompareFolded(a.view(), b.view()); }
bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return FoldedEquals(a.view(), b.view()); }

int LastDelimiter(const AnsiString& delimiters, const AnsiString& s) {
  const size_t p = s.str().find_last_of(delimiters.str());
  return p == std::string::npos ? 0 : int(p) + 1;
}

bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index) {
  if (index < 1 || index > s.Length()) return false;
  return delimiters.str().find(s[index]) != std::string::npos;
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags) {
  const std::string_view src = s.view();
  const std::string_view pat = oldPattern.view();
  // An empty pattern would match without moving from forward.
  if (pat.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  std::string out;
  size_t from = 0;
  while (from <= src.size()) {
    size_t at, len = pat.size();
    if (ignoreCase) {
      at = FindFolded(src, pat, from);
      if (at != std::string_view::npos) len = MatchFoldedAt(src, at, pat);
    } else {
      at = src.find(pat, from);
    }
    if (at == std::string_view::npos) break;
    out.append(src.substr(from, at - from));
    out += newPattern.str();
    // The search goes on behind the match in src, so replacement text is not searched again:
    // replacing a by aa turns aa into aaaa.
    from = at + len;
    if (!flags.Contains(rfReplaceAll)) break;
  }
  if (from < src.size()) out.append(src.substr(from));
  return AnsiString(std::move(out));
}

// In single quotes, it's becomes 'it''s'; an empty text becomes two quotes.
AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
  std::string out(1, quote);
  for (const char c : s.str()) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return AnsiString(std::move(out));
}

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

// A negative count gives an empty text; cast to size_t it would be huge.
AnsiString StringOfChar(char c, int count) { return AnsiString(std::string(count > 0 ? size_t(count) : 0, c)); }

void Sleep(uint32_t milliseconds) {
  timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  // A signal handler cuts nanosleep short, even one set with SA_RESTART. The time remaining is
  // written back to left, so the loop sleeps the rest rather than starting over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
