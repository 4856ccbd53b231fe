// Search phrases as referrers carry them: percent-decoded, read as UTF-8 or,
// when they are not, as Latin-1, stored in UTF-8 and split into keywords.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "app/analysis/vAModule.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrCollection.h"

namespace {

std::string Decoded(const char* text) { return AnsiString(DecodeUrlText(AnsiString(text))).str(); }

struct DecodeCase {
  const char* raw;
  const char* decoded;
};

TEST(SearchPhraseDecoding, PercentEscapesThenUtf8OrLatin1) {
  const DecodeCase cases[] = {
      {"red+shoes", "red+shoes"},  // '+' is turned into a blank only when the phrase is stored
      {"red%20shoes", "red shoes"},
      {"%E2%82%AC", "\u20ac"},
      {"%E9t%E9", "\u00e9t\u00e9"},  // not UTF-8: Latin-1
      {"gr%C3%BC%C3%9Fe+aus+k%C3%B6ln", "gr\u00fc\u00dfe+aus+k\u00f6ln"},
      {"%D0%BA%D1%80%D0%B0%D1%81%D0%BD%D1%8B%D0%B5+%D1%82%D1%83%D1%84%D0%BB%D0%B8",
       "\u043a\u0440\u0430\u0441\u043d\u044b\u0435+\u0442\u0443\u0444\u043b\u0438"},
      {"%E8%B5%A4%E3%81%84%E9%9D%B4", "\u8d64\u3044\u9774"},
      {"%F0%9F%91%A0", "\U0001F460"},  // beyond the 16-bit plane: a surrogate pair on the way
      {"caf\xc3\xa9", "caf\u00e9"},    // bytes already UTF-8 stay as they are
      {"50%", "50 "},                  // a lone '%' at the end is a blank
      {"a%zzb", "a b"},                // no digits: a blank, and both characters are used up
      {"%4", "\x04"},
      {"%41%4a%4A", "AJJ"},
      {"", ""},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(Decoded(c.raw), c.decoded) << c.raw;
}

// Only well-formed UTF-8 decodes: a form that would let one text pass for
// another (an overlong "/", a surrogate, a value beyond U+10FFFF, a five- or
// six-byte form) fails like a broken sequence, and the text is then read as
// Latin-1.
TEST(SearchPhraseDecoding, Utf8DecoderTakesOnlyWellFormedUtf8) {
  WideString out;
  EXPECT_TRUE(DecodeUtf8(AnsiString(""), out));
  EXPECT_TRUE(out.IsEmpty());
  const DecodeCase good[] = {
      {"\xc2\xa9", "\u00a9"},     {"\xef\xbf\xbf", "\uffff"},   {"\xed\x9f\xbf", "\ud7ff"},
      {"\xee\x80\x80", "\ue000"}, {"\xf0\x9f\x98\x80", "\U0001F600"}, {"\xf4\x8f\xbf\xbf", "\U0010FFFF"},
  };
  for (const DecodeCase& c : good) {
    EXPECT_TRUE(DecodeUtf8(AnsiString(c.raw), out)) << c.decoded;
    EXPECT_EQ(AnsiString(out).str(), c.decoded);
  }
  for (const char* bad : {"\x80", "\xe2\x82", "\xe2\x41\xac", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf",
                          "\xe0\x9f\xbf", "\xf0\x80\x80\xaf", "\xf0\x8f\xbf\xbf", "\xed\xa0\x80",
                          "\xed\xbf\xbf", "\xed\xa0\xbd\xed\xb8\x80", "\xf4\x90\x80\x80", "\xf7\xbf\xbf\xbf",
                          "\xf8\x88\x80\x80\x80", "\xfc\x84\x80\x80\x80\x80", "\xfe", "\xff"})
    EXPECT_FALSE(DecodeUtf8(AnsiString(bad), out)) << AnsiString(bad).str().size() << " bytes";
  // Decoded from a query or read in a referrer, such bytes show as Latin-1.
  EXPECT_EQ(Decoded("bad%C0%AF.example"), "bad\u00c0\u00af.example");
  EXPECT_EQ(Decoded("bad\xC0\xAF.example"), "bad\u00c0\u00af.example");
  EXPECT_EQ(Decoded("%ED%A0%80"), "\u00ed\u00a0\u0080");
}

class PhraseFinishing : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}) {
      auto se = std::make_unique<vSE>();
      se->descr = name;
      helper.engineList.Add(se.release());
    }
    RegisterGlobalParseHelper(&helper);
  }
  void TearDown() override { ReleaseGlobalParseHelper(&helper); }

  // A phrase as counting leaves it: found `times` times through each engine.
  void Phrase(const char* raw, std::initializer_list<std::pair<int, int>> engineTimes) {
    for (auto [engine, times] : engineTimes)
      for (int i = 0; i < times; ++i) interval.searchPhrases->CountItem(raw)->AddSubKey(engine);
  }
  vOneStrCollectionItem* Row(const std::string& text) {
    return interval.searchPhrases->FindItem(text, StatTextHash(text));
  }
  int Keyword(const std::string& text) {
    vOneStrCollectionItem* row = interval.searchKeywords->FindItem(text, StatTextHash(text));
    return row ? row->count : 0;
  }

  vParseHelper helper;
  vOneTimeIntervalInterest interval{nullptr};
};

TEST_F(PhraseFinishing, StoredDecodedWithBlanksAndSplitIntoKeywords) {
  Phrase("red+shoes", {{0, 1}});
  Phrase("shoes", {{0, 7}});
  Phrase("blue%09shoes", {{0, 2}});
  Phrase("%E9t%E9", {{0, 1}});
  Phrase("%D0%9A%D1%80%D0%B0%D1%81%D0%BD%D1%8B%D0%B5", {{0, 3}});  // capital first letter
  FinishSearchPhrases(&interval);

  ASSERT_NE(Row("red shoes"), nullptr);
  EXPECT_EQ(Row("red shoes")->count, 1);
  EXPECT_NE(Row("blue shoes"), nullptr);
  EXPECT_NE(Row("\u00e9t\u00e9"), nullptr);
  ASSERT_NE(Row("\u043a\u0440\u0430\u0441\u043d\u044b\u0435"), nullptr);  // folded like every phrase
  EXPECT_EQ(Keyword("red"), 1);
  EXPECT_EQ(Keyword("blue"), 1);
  EXPECT_EQ(Keyword("shoes"), 1 + 7 + 1);  // once per phrase with a blank, the whole count of a one-word phrase
  EXPECT_EQ(Keyword("\u00e9t\u00e9"), 1);
  EXPECT_EQ(Keyword("\u043a\u0440\u0430\u0441\u043d\u044b\u0435"), 3);
}

TEST_F(PhraseFinishing, InfoNamesTheEnginesLargestFirst) {
  Phrase("one", {{1, 2}});
  Phrase("three", {{0, 1}, {2, 3}, {1, 2}});
  Phrase("six", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
  FinishSearchPhrases(&interval);
  EXPECT_EQ(Row("one")->info->str(), "Beta");
  EXPECT_EQ(Row("three")->info->str(), "Gamma(3),Beta(2),Alpha(1)");
  // More than five: the five that found it most often.
  EXPECT_EQ(Row("six")->info->str(), "Zeta(6),Epsilon(5),Delta(4),Gamma(3),Beta(2)");
  EXPECT_EQ(Row("three")->subCollection->kind, 8);
}

TEST_F(PhraseFinishing, FinishingAgainDecodesNothingTwice) {
  Phrase("100%2525", {{0, 1}});  // "100%25" once decoded; decoding again would make it "100%"
  Phrase("red+shoes", {{0, 1}});
  FinishSearchPhrases(&interval);
  Phrase("red+shoes", {{0, 1}});  // a revisited day brings the raw form again
  FinishSearchPhrases(&interval);
  EXPECT_NE(Row("100%25"), nullptr);
  // The raw form joins the row it was decoded into before.
  EXPECT_EQ(interval.searchPhrases->GetCount(), 2);
  EXPECT_EQ(Row("red shoes")->count, 2);
  EXPECT_EQ(Keyword("red"), 1);
  EXPECT_EQ(Keyword("100%25"), 1);
}

// Rows whose phrases read the same once decoded (and folded) are one row, with
// the counts and engines of all; keywords come from the joined rows.
TEST_F(PhraseFinishing, OnePhraseWrittenSeveralWaysIsOneRow) {
  Phrase("blue+widgets", {{0, 90}, {1, 2}});
  Phrase("blue%20widgets", {{1, 10}});
  Phrase("Blue+Widgets", {{2, 3}});  // as counted with case kept: folded here
  Phrase("blue%2Bwidgets", {{0, 1}});  // an encoded plus is a plus: another phrase
  Phrase("widget", {{0, 4}});
  Phrase("wid%67et", {{1, 5}});
  FinishSearchPhrases(&interval);
  EXPECT_EQ(interval.searchPhrases->GetCount(), 3);
  vOneStrCollectionItem* blue = Row("blue widgets");
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->count, 90 + 2 + 10 + 3);
  EXPECT_EQ(blue->info->str(), "Alpha(90),Beta(12),Gamma(3)");
  ASSERT_NE(Row("blue+widgets"), nullptr);
  EXPECT_EQ(Row("blue+widgets")->count, 1);
  EXPECT_EQ(Row("widget")->count, 9);
  EXPECT_EQ(Row("widget")->info->str(), "Beta(5),Alpha(4)");
  EXPECT_EQ(Keyword("blue"), 1);
  EXPECT_EQ(Keyword("widgets"), 1);
  EXPECT_EQ(Keyword("widget"), 9);
  EXPECT_EQ(Keyword("blue+widgets"), 1);
  // Sorted with the rest of the interval, the joined row still comes out whole.
  interval.searchPhrases->Sort();
  EXPECT_EQ(interval.searchPhrases->GetItemText(2).str(), "blue widgets");
  EXPECT_EQ(interval.searchPhrases->GetItemCount(2), 105);
}

// A query's "+" is a blank, an encoded one ("%2B") a plus: "c++" typed
// reaches the log as "c%2B%2B", while "c++" in the log is "c" and two
// blanks. A TAB, also one decoded from %09, is a blank; the keywords follow
// the stored phrases.
TEST_F(PhraseFinishing, PlusIsABlankBeforeDecodingAndAnEncodedPlusStays) {
  struct Case {
    const char* raw;
    const char* stored;
  };
  const Case cases[] = {
      {"c%2B%2B", "c++"},       {"c++", "c  "},           {"a%09b", "a b"},  {"x%09%2b+y", "x + y"},
      {"1%2B1%3D2", "1+1=2"},   {"a%2509b", "a%09b"},     {"%2B", "+"},      {"a\tb+c", "a b c"},
  };
  for (const Case& c : cases) Phrase(c.raw, {{0, 1}});
  Phrase("c%2B%2B", {{1, 2}});
  FinishSearchPhrases(&interval);
  for (const Case& c : cases) EXPECT_NE(Row(c.stored), nullptr) << c.raw;
  ASSERT_NE(Row("c++"), nullptr);
  EXPECT_EQ(Row("c++")->count, 3);
  EXPECT_EQ(Row("c++")->info->str(), "Beta(2),Alpha(1)");
  EXPECT_EQ(interval.searchPhrases->GetCount(), int(std::size(cases)));
  EXPECT_EQ(Keyword("c++"), 3);
  EXPECT_EQ(Keyword("c"), 2);  // "c  ", and "a b c"
  EXPECT_EQ(Keyword("1+1=2"), 1);
  EXPECT_EQ(Keyword("+"), 2);  // "%2B", and the middle of "x + y"
  EXPECT_EQ(Keyword("a%09b"), 1);
  EXPECT_EQ(Keyword("b"), 2);  // "a b", and "a b c"
  EXPECT_EQ(Keyword("x"), 1);
}

TEST_F(PhraseFinishing, WithCaseKeptOnlyEqualTextsJoin) {
  helper.caseSensitiveKeywords = true;
  Phrase("Blue+Widgets", {{0, 1}});
  Phrase("Blue%20Widgets", {{0, 1}});
  Phrase("blue+widgets", {{0, 1}});
  FinishSearchPhrases(&interval);
  EXPECT_EQ(interval.searchPhrases->GetCount(), 2);
  EXPECT_EQ(Row("Blue Widgets")->count, 2);
  EXPECT_EQ(Row("blue widgets")->count, 1);
}

TEST_F(PhraseFinishing, CaseKeptWhenTheSiteSaysSo) {
  helper.caseSensitiveKeywords = true;
  Phrase("%D0%9A%D1%80%D0%B0%D1%81%D0%BD%D1%8B%D0%B5+Shoes", {{0, 1}});
  FinishSearchPhrases(&interval);
  EXPECT_NE(Row("\u041a\u0440\u0430\u0441\u043d\u044b\u0435 Shoes"), nullptr);
  EXPECT_EQ(Keyword("Shoes"), 1);
}

}  // namespace
