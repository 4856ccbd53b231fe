// printf formats that come from callers or files (report templates, package
// files, sheets, numerators, knobs). A format is used only when it holds literal
// text, "%%" and conversions of the classes its caller takes, with flags, a
// width and a precision written as digits of at most 1024; "*", positional
// arguments, "%n", "%p" and foreign length modifiers are refused. Each
// conversion is rebuilt for the value it gets, so no format can read an
// argument of another type, read more arguments than there are, or write
// anywhere. Numbers always come out with "." whatever the process locale.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Conversion classes, to be combined.
enum FormatClass : unsigned {
  fcFloating = 1,  // f F e E g G a A
  fcInteger = 2,   // d i u o x X, optionally with h hh l ll
  fcChar = 4,      // c
  fcText = 8,      // s, with the flag "-" only
};

// One value for a conversion: an integer, a floating value or a text. A
// floating conversion takes any number; an integer or character conversion
// takes an integer, or a floating value cut toward zero (held at the 64-bit
// limits, 0 for not-a-number); a text conversion takes only a text.
class FormatArg {
public:
  enum Kind : uint8_t { kInteger, kFloating, kText };

  template <std::integral I>
  FormatArg(I v) : kind(kInteger), integer(static_cast<int64_t>(v)) {}
  FormatArg(double v) : kind(kFloating), floating(v) {}
  FormatArg(long double v) : kind(kFloating), floating(static_cast<double>(v)) {}
  FormatArg(std::string_view t) : kind(kText), text(t) {}
  FormatArg(const char* t) : kind(kText), text(t ? t : "") {}

  Kind kind;
  int64_t integer = 0;
  double floating = 0;
  std::string_view text;
};

// The number of conversions, or -1 when the format holds anything outside
// the classes given (or is malformed).
int CountFormatConversions(std::string_view format, unsigned classes);

// Whether the format holds exactly one conversion, of the classes given.
inline bool IsOneConversionFormat(std::string_view format, unsigned classes) {
  return CountFormatConversions(format, classes) == 1;
}

// The format filled with the values in order; std::nullopt when the format is
// not accepted for the classes, has more conversions than values, or gives a
// conversion a value it cannot take. Extra values are ignored, as printf
// ignores them.
std::optional<std::string> FormatChecked(std::string_view format, unsigned classes,
                                         std::initializer_list<FormatArg> values);
