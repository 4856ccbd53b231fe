// The integer a text starts with, read as the C library's atol reads it:
// leading white space, an optional sign, then decimal digits up to the first
// other character; a text that does not start so reads as 0. Two rules for a
// number beyond the type's limits, each for its own callers:
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A number that does not fit in 32 bits is no number (nullopt), never a
// wrapped or clamped value that would name something else (an index, a kind).
std::optional<int32_t> LeadingInt32(std::string_view text);
// A number beyond the limits reads as the nearest limit, as strtol holds it:
// a count or a size that is too large stays as large as it can be.
int32_t ClampedLeadingInt32(std::string_view text);
int64_t ClampedLeadingInt64(std::string_view text);
