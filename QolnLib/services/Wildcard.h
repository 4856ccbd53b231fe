// Wildcard tests on names and texts. MatchWildcard runs once per log line in
// the filter with user-written patterns, so its cost is bounded by text length
// times pattern length whatever the pattern holds.
#pragma once

#include <cstdint>
#include <string_view>

// Whether text matches pattern: many stands for any run of characters (also an
// empty one), one for exactly one byte, every other byte must be equal
// (case-sensitive). An empty pattern matches every text; a null pointer reads
// as an empty text.
bool MatchWildcard(const char* pattern, const char* text, char many = '*', char one = '?');
bool MatchWildcard(std::string_view pattern, std::string_view text, char many = '*', char one = '?');
// The same, adding to steps the comparison steps taken; a call never takes
// more than (text length + 1) * (pattern length + 1) of them.
bool MatchWildcard(std::string_view pattern, std::string_view text, char many, char one, uint64_t& steps);

// Position-by-position test over the mask's length: "?" matches any byte, "*"
// ends the test with the answer so far. A name shorter than the mask fails;
// bytes of name beyond the mask's length are not looked at.
bool IsMaskEqual(const char* name, const char* mask);
