/*
 * Checks values against comma-separated rules, each a single value, a range low~high or, with a
 * leading "~", an exclusion.
 */
#include <gtest/gtest.h>

#include "QolnLib/services/IsVarValid.h"

namespace {

// Both ends belong to a range, and an exclusion wins: "~5,1~10" refuses 5 and admits 6. An empty
// rule admits everything, while a malformed range such as "a~b~c" admits nothing here. Inside
// quotes, "," and "~" are plain text.
TEST(IsVarValid, RuleTable) {
  struct Case {
    const char* rules;
    const char* value;
    bool valid;
  } cases[] = {
      {"", "anything", true},
      {"", "", true},
      {"1~10", "5", true},
      {"1~10", "1", true},
      {"1~10", "10", true},
      {"1~10", "11", false},
      {"~5,1~10", "5", false},
      {"~5,1~10", "6", true},
      {"~1~3,0~10", "2", false},
      {"~1~3,0~10", "4", true},
      {"'abc'", "'abc'", true},
      {"'abc'", "\"abc\"", true},
      {"'abc'", "abc", true},
      {"'abc'", "'abd'", false},
      {"5", "5.0", true},
      {"0x10", "16", true},
      {"$10", "16", true},
      {"7", "8", false},
      {"1,2,3", "3", true},
      {"1,2,3", "4", false},
      {"a~b~c", "1", false},
      {"1~2~3~4", "2", false},
      {"'a,b'", "'a,b'", true},
      {"'1~3'", "'1~3'", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsVarValid(zvar(c.rules), zvar(c.value)), c.valid) << c.rules << " / " << c.value;
}

// A word is not the number 0: it must not pass a rule that names another word
// or a range that holds 0.
TEST(IsVarValid, WordsCompareAsTexts) {
  EXPECT_FALSE(IsVarValid(zvar("'abc'"), zvar("xyz")));
  EXPECT_FALSE(IsVarValid(zvar("abc"), zvar("xyz")));
  EXPECT_FALSE(IsVarValid(zvar("0"), zvar("xyz")));
  EXPECT_FALSE(IsVarValid(zvar("0~10"), zvar("xyz")));
  // The excluded range covers numbers only, so the word gets past it and passes by the second
  // rule.
  EXPECT_TRUE(IsVarValid(zvar("~0~10,xyz"), zvar("xyz")));
  EXPECT_FALSE(IsVarValid(zvar("1~10"), zvar("")));
}

}  // namespace
