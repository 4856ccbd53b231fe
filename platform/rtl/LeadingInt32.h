// The integer a text starts with, read as the C library's atol reads it:
// leading white space, an optional sign, then decimal digits up to the first
// other character; a text that does not start so reads as 0. One overflow
// rule for every caller: a number that does not fit in 32 bits is no number
// (nullopt), never a wrapped or clamped value that would name something else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<int32_t> LeadingInt32(std::string_view text);
