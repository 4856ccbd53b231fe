/*
 * Checks MatchWildcard and IsMaskEqual against tables of expected answers, and MatchWildcard also
 * against Reference, a slow recursive matcher, on the small patterns and texts that AllTexts
 * builds. Large inputs are out of Reference's reach, so there the expected answers are written out
 * and the step counter passed in by the caller is held under a bound.
 */
#include "QolnLib/services/Wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* pattern;
  const char* text;
  bool match;
};

// The matcher as first defined: at a many, the rest of the pattern is tried
// from every remaining text position. Exponential, but the reference for
// small inputs.
bool Reference(const char* p, const char* t, char many, char one) {
  // An empty pattern accepts any text, which is also how a trailing many takes the rest: "a*" on
  // "abc" recurses with "" on "bc".
  if (!*p) return true;
  while (*p && *t) {
    if (*p == many) {
      // The empty suffix is not tried, yet no match is lost: a rest that accepts empty text is
      // itself empty or all many characters, so it accepts the non-empty suffixes too.
      for (const char* s = t; *s; ++s)
        if (Reference(p + 1, s, many, one)) return true;
      return false;
    }
    if (*p != one && *p != *t) return false;
    ++p;
    ++t;
  }
  // Left-over text fails: for "a*c" on "abcd" the c is matched, but the d remains.
  if (*t) return false;
  while (*p == many) ++p;
  return !*p;
}

// Every text over the alphabet up to the given length.
std::vector<std::string> AllTexts(const std::string& alphabet, size_t maxLen) {
  std::vector<std::string> out = {""};
  // The list grows while it is walked, so it goes by index: push_back may reallocate and
  // invalidate iterators. Shorter texts come first: "ab" up to length 2 gives "", a, b, aa, ab,
  // ba, bb.
  for (size_t start = 0; start < out.size(); ++start)
    if (out[start].size() < maxLen)
      for (char c : alphabet) out.push_back(out[start] + c);
  return out;
}

}  // namespace

TEST(MatchWildcard, Table) {
  const Case cases[] = {
      {"*.log", "access.log", true},   {"*.log", "access.LOG", false}, {"*.log", "access.log.1", false},
      {"a*c", "ac", true},             {"a*c", "abbc", true},          {"a*c", "abcd", false},
      {"??", "ab", true},              {"??", "a", false},             {"??", "abc", false},
      {"ab*", "ab", true},             {"*", "", true},                {"*?", "", false},
      {"*?", "x", true},               {"", "anything", true},         {"", "", true},
      {"a", "", false},                {"abc", "abc", true},           {"abc", "abd", false},
      {"*a*b*c*", "xxaxxbxxcxx", true}, {"*a*b*c*", "xxcxxbxxaxx", false}, {"***", "abc", true},
      {"?*?", "ab", true},             {"?*?", "a", false},            {"GET /*.php*", "GET /index.php?id=1", true},
      {"a?c", "a?c", true},            {"a*", "a*", true},             {"*b", "aaab", true},
      {"*ab", "abab", true},           {"*aab", "aaaab", true},        {"*x*", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(MatchWildcard, OtherWildcardCharactersAndNulls) {
  EXPECT_TRUE(MatchWildcard("%.log", "x.log", '%', '_'));
  EXPECT_TRUE(MatchWildcard("_.log", "x.log", '%', '_'));
  EXPECT_FALSE(MatchWildcard("*.log", "x.log", '%', '_'));  // "*" is a plain character then
  EXPECT_TRUE(MatchWildcard("*.log", "*.log", '%', '_'));
  // A null pattern answers like an empty one, and a null text like "": a many accepts it, a one
  // does not.
  EXPECT_TRUE(MatchWildcard(static_cast<const char*>(nullptr), "x"));
  EXPECT_TRUE(MatchWildcard("*", static_cast<const char*>(nullptr)));
  EXPECT_FALSE(MatchWildcard("?", static_cast<const char*>(nullptr)));
}

TEST(MatchWildcard, BytewiseOnUtf8) {
  EXPECT_TRUE(MatchWildcard("*.log", "журнал.log"));
  EXPECT_FALSE(MatchWildcard("?", "ж"));  // one byte, and the letter has two
  EXPECT_TRUE(MatchWildcard("??", "ж"));
}

TEST(MatchWildcard, SameAnswersAsTheFullSearchOnEverySmallInput) {
  // This makes 1365 patterns and 364 texts, almost 497,000 pairs. Shorter patterns come first, so
  // the ASSERT stops at a failing pattern of the least length.
  const std::vector<std::string> patterns = AllTexts("ab*?", 5);
  const std::vector<std::string> texts = AllTexts("ab?", 5);
  for (const std::string& p : patterns)
    for (const std::string& t : texts)
      ASSERT_EQ(MatchWildcard(p.c_str(), t.c_str()), Reference(p.c_str(), t.c_str(), '*', '?')) << p << " / " << t;
}

TEST(MatchWildcard, StepsStayWithinTextTimesPattern) {
  struct Load {
    std::string pattern, text;
    bool match;
  };
  std::string manyStars;
  for (int i = 0; i < 40; ++i) manyStars += "*a";
  const std::string longA(20000, 'a');
  const Load loads[] = {
      {manyStars + "*b", longA, false},            // the full search would try about 20000^40 splits
      {manyStars + "*", longA, true},
      {"*" + std::string(60, 'a') + "b", longA, false},
      {std::string(200, '*') + "?", longA, true},
      {"*a?a?a?a?c*", longA + "b" + longA, false},
      {"*a?a?a?a?b*", longA + "b" + longA, true},
  };
  for (const Load& l : loads) {
    uint64_t steps = 0;
    EXPECT_EQ(MatchWildcard(l.pattern, l.text, '*', '?', steps), l.match) << l.pattern;
    // For the first load this is 20001 * 83 = 1,660,083 steps.
    const uint64_t bound = (uint64_t(l.text.size()) + 1) * (uint64_t(l.pattern.size()) + 1);
    EXPECT_LE(steps, bound) << l.pattern;
    // A counter left at zero would pass the upper bound unnoticed.
    EXPECT_GT(steps, 0u);
  }
}

// MatchWildcard adds to the counter and does not reset it, so callers zero it themselves. The
// limit of 16 is the same bound as above, (3 + 1) * (3 + 1).
TEST(MatchWildcard, StepCountAddsUp) {
  uint64_t steps = 0;
  MatchWildcard("abc", "abc", '*', '?', steps);
  const uint64_t once = steps;
  MatchWildcard("abc", "abc", '*', '?', steps);
  EXPECT_EQ(steps, 2 * once);
  EXPECT_LE(once, 16u);
}

// Here the mask need only fit the start of the name, so "ab?d" accepts "abcde", and a "*" needs at
// least one character: "a*" refuses "a".
TEST(IsMaskEqual, Table) {
  const Case cases[] = {
      {"ab?d", "abcd", true}, {"ab?d", "abcde", true}, {"ab?d", "abc", false}, {"ab?d", "abxe", false},
      {"a*", "ab", true},     {"a*", "a", false},      {"a*", "ba", false},    {"abc", "abcdef", true},
      {"", "", true},         {"", "x", true},         {"*", "x", true},       {"*", "", false},
  };
  // The table holds mask first, name second.
  for (const Case& c : cases) EXPECT_EQ(IsMaskEqual(c.text, c.pattern), c.match) << c.pattern << " / " << c.text;
  EXPECT_FALSE(IsMaskEqual(nullptr, "a"));
  EXPECT_FALSE(IsMaskEqual("a", nullptr));
}
