// The SysUtils routines of the run-time library: integer texts, printf-style
// formatting, ASCII and UTF-8 case, comparisons and replacement. Including this
// header also brings the date, floating-point, path, file and listing routines.
#pragma once

#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Paths.h"

template <std::integral T>
AnsiString IntToStr(T value) {
  return AnsiString(std::to_string(value));
}

// Upper-case hexadecimal of the value's own width (an int -1 is "FFFFFFFF"),
// padded with zeros to at least `digits`.
AnsiString IntToHexText(uint64_t value, int digits);
template <std::integral T>
AnsiString IntToHex(T value, int digits) {
  return IntToHexText(uint64_t(std::make_unsigned_t<T>(value)), digits);
}

// Decimal, or hexadecimal after "$" or "0x"; blanks around are allowed. A
// decimal must fit the type; a hexadecimal may use all its bits ("$FFFFFFFF" is
// -1). StrToInt / StrToInt64 throw "is not a valid integer value".
bool TryStrToInt(const AnsiString& text, int32_t& value);
bool TryStrToInt64(const AnsiString& text, int64_t& value);
int32_t StrToInt(const AnsiString& text);
int32_t StrToIntDef(const AnsiString& text, int32_t def);
int64_t StrToInt64(const AnsiString& text);
int64_t StrToInt64Def(const AnsiString& text, int64_t def);

// printf-style, numbers always with "."; the VCL's Format over a C format.
AnsiString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
AnsiString FormatV(const char* format, va_list args);
// The format as an AnsiString (a literal takes the C form above).
template <class S, class... Args>
  requires std::same_as<std::remove_cvref_t<S>, AnsiString>
AnsiString Format(const S& format, Args... args) {
  static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>) && ...),
                "Format takes numbers and C texts (pass AnsiString as .c_str())");
  if constexpr (sizeof...(Args) == 0) return Format(format.c_str(), 0);
  else return Format(format.c_str(), args...);
}

// Blanks and control characters (bytes up to 32).
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
// a-z / A-Z only; bytes of 0x80 and above stay.
AnsiString LowerCase(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
// Every letter of UTF-8 text (TextCase's folding).
AnsiString AnsiLowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);

// <0, 0, >0. CompareStr is bytewise; CompareText and SameText are case-blind
// for ASCII only; the Ansi forms use the platform's text order (TextCase).
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);

// 1-based position of the last byte of s that is one of delimiters, 0 if none.
int LastDelimiter(const AnsiString& delimiters, const AnsiString& s);
// Whether s[index] (1-based) is one of delimiters.
bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
// The VCL's set of flags: TReplaceFlags() << rfReplaceAll, or rfReplaceAll | rfIgnoreCase.
class TReplaceFlags {
public:
  TReplaceFlags() = default;
  TReplaceFlags(TReplaceFlag f) { bits_ = uint8_t(1u << f); }
  TReplaceFlags& operator<<(TReplaceFlag f) { bits_ = uint8_t(bits_ | (1u << f)); return *this; }
  bool Contains(TReplaceFlag f) const { return (bits_ >> f) & 1u; }

private:
  uint8_t bits_ = 0;
};
inline TReplaceFlags operator|(TReplaceFlags a, TReplaceFlag b) { return a << b; }
inline TReplaceFlags operator|(TReplaceFlag a, TReplaceFlag b) { return TReplaceFlags(a) << b; }

// rfIgnoreCase matches UTF-8 letters case-blind (TextCase's folding).
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags);

// 'text' with inner apostrophes doubled.
AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
AnsiString StringOfChar(char c, int count);

void Sleep(uint32_t milliseconds);
