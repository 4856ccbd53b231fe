/*
 * Checks case folding, ordering and searching on UTF-8 text, including letters outside ASCII and
 * bytes that are not valid UTF-8. The collated order separates texts that differ only in case,
 * while the folded comparison, equality, hash and search treat them as the same. Offsets and match
 * lengths are in bytes, not characters.
 */
#include "platform/rtl/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

TEST(TextCase, FoldsEveryAlphabet) {
  // The literals are split because a hex escape takes in every hex digit that follows: the C of
  // COLE would join \x89.
  EXPECT_EQ(FoldCase("\xC3\x89" "COLE \xC3\xA9t\xC3\xA9"), "\xC3\xA9" "cole \xC3\xA9t\xC3\xA9");  // ÉCOLE été
  EXPECT_EQ(FoldCase("STRA\xC3\x9F" "E"), "stra\xC3\x9F" "e");                                   // STRAßE
  EXPECT_EQ(FoldCase("\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"),                        // ПРИВЕТ
            "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  EXPECT_EQ(UpperCaseText("stra\xC3\x9F" "e \xC3\xA9"), "STRA\xC3\x9F" "E \xC3\x89");
}

TEST(TextCase, InvalidBytesStayAsTheyAre) {
  // A stray byte and a sequence cut short are copied, and the letters around them still fold.
  EXPECT_EQ(FoldCase("A\xFF" "B\xC3"), "a\xFF" "b\xC3");
  EXPECT_EQ(FoldCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(TextCase, CollatedOrderPutsLowerCaseFirstAtTheFirstCaseDifference) {
  std::vector<std::string> words = {"B", "\xC3\x89", "f", "ab", "A", "", "Ab", "b", "aB", "e", "a", "\xC3\xA9"};
  std::sort(words.begin(), words.end(),
            [](const std::string& x, const std::string& y) { return CompareCollated(x, y) < 0; });
  // "aB" comes before "Ab" because their first case difference is at the first letter. É sorts
  // after "f", not beside "e".
  const std::vector<std::string> expected = {"", "a", "A", "ab", "aB", "Ab", "b", "B", "e", "f", "\xC3\xA9", "\xC3\x89"};
  EXPECT_EQ(words, expected);
}

TEST(TextCase, ComparatorTable) {
  struct Case {
    const char* a;
    const char* b;
    int collated;
    int folded;
  };
  const Case cases[] = {
      {"a", "B", -1, -1},      {"a", "A", -1, 0},  {"A", "b", -1, -1}, {"apple", "Banana", -1, -1},
      {"abc", "ab", 1, 1},     {"same", "same", 0, 0}, {"Zeta", "alpha", 1, 1},
      {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareCollated(c.a, c.b), c.collated) << c.a << " / " << c.b;
    // Swapping the operands must flip the sign, or sorting with this comparison would be
    // undefined.
    EXPECT_EQ(CompareCollated(c.b, c.a), -c.collated) << c.b << " / " << c.a;
    EXPECT_EQ(CompareFolded(c.a, c.b), c.folded) << c.a << " / " << c.b;
  }
}

TEST(TextCase, CompareStringAShape) {
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "apple", -1, "Banana", -1), CSTR_LESS_THAN);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "A", -1, "a", -1), CSTR_GREATER_THAN);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "same", 4, "same", 4), CSTR_EQUAL);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "ACTIVE", -1, "active", -1), CSTR_EQUAL);
  // The lengths stop both texts after "ab", so the differing third letters are not seen.
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "abX", 2, "abY", 2), CSTR_EQUAL);
  // Zero is none of the three comparison results, so it marks the failed call.
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, nullptr, -1, "a", -1), 0);
}

TEST(TextCase, CaseBlindEqualityHashAndSearch) {
  EXPECT_TRUE(FoldedEquals("K\xC3\x96LN", "k\xC3\xB6ln"));
  EXPECT_FALSE(FoldedEquals("koln", "k\xC3\xB6ln"));
  // Texts that compare equal must hash equal, or the set below could miss its entry.
  EXPECT_EQ(FoldedHash("K\xC3\x96LN"), FoldedHash("k\xC3\xB6ln"));
  std::unordered_set<std::string, FoldedHasher, FoldedEqual> set = {"Mozilla"};
  EXPECT_EQ(set.count("MOZILLA"), 1u);

  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\x96LN";
  // "Grüße" takes 7 bytes and " aus " another 5, so the match starts at 12. It is 5 bytes long
  // because Ö takes two.
  EXPECT_EQ(FindFolded(text, "k\xC3\xB6ln"), 12u);
  EXPECT_EQ(MatchFoldedAt(text, 12, "k\xC3\xB6ln"), 5u);
  EXPECT_EQ(FindFolded(text, "berlin"), std::string::npos);
  EXPECT_EQ(FindFolded(text, ""), std::string::npos);
}
