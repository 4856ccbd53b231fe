// printf formats for integers that come from callers or files. A format is
// accepted only when it holds literal text, "%%" and integer conversions
// (d i u o x X c, with the flags "-+ #0", a width and a precision written as
// digits of at most 1024, and an optional h, hh, l or ll), so no format can read
// an argument of another type or more arguments than there are.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The number of integer conversions, or -1 when the format holds anything else
// (also a %c when allowChar is false, for texts that must not get any byte).
int CountIntConversions(std::string_view format, bool allowChar = true);

// The format filled from values in order; std::nullopt when the format is not
// accepted or has more conversions than values (extra values are ignored, as
// printf ignores them).
std::optional<std::string> FormatIntegers(std::string_view format, std::initializer_list<int64_t> values);
