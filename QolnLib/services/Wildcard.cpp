#include "QolnLib/services/Wildcard.h"

#include <cstring>

namespace {

// Greedy scan that remembers only the last many seen: when a later byte fails,
// the many takes one more text byte and the scan resumes after it. An earlier
// many never needs revisiting, since the last one can absorb whatever an
// earlier one would have, so the results equal those of trying every split.
bool Match(std::string_view p, std::string_view t, char many, char one, uint64_t& steps) {
  if (p.empty()) return true;
  constexpr size_t kNone = std::string_view::npos;
  size_t i = 0, j = 0;
  size_t starJ = kNone, starI = 0;
  while (i < t.size()) {
    ++steps;
    if (j < p.size() && p[j] == many) {
      starJ = j++;
      starI = i;
    } else if (j < p.size() && (p[j] == one || p[j] == t[i])) {
      ++i;
      ++j;
    } else if (starJ != kNone) {
      j = starJ + 1;
      i = ++starI;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == many) {
    ++steps;
    ++j;
  }
  return j == p.size();
}

}  // namespace

bool MatchWildcard(std::string_view pattern, std::string_view text, char many, char one, uint64_t& steps) {
  return Match(pattern, text, many, one, steps);
}

bool MatchWildcard(std::string_view pattern, std::string_view text, char many, char one) {
  uint64_t steps = 0;
  return Match(pattern, text, many, one, steps);
}

bool MatchWildcard(const char* pattern, const char* text, char many, char one) {
  uint64_t steps = 0;
  const std::string_view p = pattern ? std::string_view(pattern) : std::string_view();
  const std::string_view t = text ? std::string_view(text) : std::string_view();
  return Match(p, t, many, one, steps);
}

bool IsMaskEqual(const char* name, const char* mask) {
  if (!name || !mask) return false;
  const size_t maskLen = std::strlen(mask);
  if (std::strlen(name) < maskLen) return false;
  for (size_t k = 0; k < maskLen; ++k) {
    if (mask[k] == '*') return true;
    if (mask[k] != '?' && mask[k] != name[k]) return false;
  }
  return true;
}
