/*
 * Checks conversion between UTF-8 and UTF-16 and the editing of wide strings. Malformed input is
 * never dropped: a bad UTF-8 byte becomes the character with that byte's value, and an unpaired
 * surrogate becomes U+FFFD on the way back. Lengths and positions count UTF-16 code units,
 * starting at 1.
 */
#include "platform/rtl/WideString.h"

#include <gtest/gtest.h>

#include "platform/rtl/Utf8.h"

TEST(WideString, Utf8RoundTripWithSurrogatePair) {
  const AnsiString utf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");  // "Grüße 😀"
  const WideString w(utf8);
  // Six characters of one unit each plus a surrogate pair make 8, with the pair at positions 7 and
  // 8.
  ASSERT_EQ(w.Length(), 8);  // the emoji takes two code units
  EXPECT_EQ(w[3], u'\u00FC');
  EXPECT_EQ(w[7], char16_t(0xD83D));
  EXPECT_EQ(w[8], char16_t(0xDE00));
  EXPECT_EQ(WideToUtf8(w), utf8);
  EXPECT_EQ(AnsiString(w), utf8);
  EXPECT_EQ(WideString(L"\U0001F600").Length(), 2);
  EXPECT_EQ(WideString(L"\U0001F600"), WideString(u"\U0001F600"));
}

TEST(WideString, InvalidUtf8BytesReadAsLatin1) {
  struct Case {
    const char* bytes;
    std::u16string wide;
  };
  // Each byte of a malformed sequence is read by itself, so E2 82 gives U+00E2 and U+0082, while
  // valid sequences nearby decode as usual.
  const Case cases[] = {
      {"caf\xE9", u"caf\u00E9"},                   // a Latin-1 text
      {"\xE2\x82", u"\u00E2\u0082"},               // a sequence cut short
      {"\xC0\xAF", u"\u00C0\u00AF"},               // an overlong form
      {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},     // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},  // beyond U+10FFFF
      {"ok \xC3\xA9 \xFF", u"ok \u00E9 \u00FF"},   // valid and invalid mixed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.bytes).str(), c.wide) << c.bytes;
    const AnsiString valid = ToValidUtf8(c.bytes);
    EXPECT_TRUE(IsValidUtf8(valid.view())) << c.bytes;
    EXPECT_EQ(valid, WideToUtf8(WideString(c.wide)));
    EXPECT_EQ(ToValidUtf8(valid), valid);  // valid text stays as it is
  }
  EXPECT_EQ(ToValidUtf8("caf\xE9"), "caf\xC3\xA9");
}

TEST(WideString, UnpairedSurrogateBecomesReplacementCharacter) {
  const char16_t lone[] = {u'a', char16_t(0xD800), u'b', 0};
  EXPECT_EQ(WideToUtf8(WideString(lone)), "a\xEF\xBF\xBD" "b");
  // A low surrogate before a high one is no pair, so each is replaced separately.
  const char16_t reversed[] = {char16_t(0xDC00), char16_t(0xD800), 0};
  EXPECT_EQ(WideToUtf8(WideString(reversed)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(WideString, OneBasedEditing) {
  WideString w(u"hello world");
  EXPECT_EQ(w.Pos(u"world"), 7);
  EXPECT_EQ(w.Pos(u"xyz"), 0);
  EXPECT_EQ(w.Pos(WideString()), 0);
  EXPECT_EQ(w.SubString(7, 100), WideString(u"world"));
  // The range covers positions 0 to 2, and position 0 does not exist, which leaves two letters.
  EXPECT_EQ(w.SubString(0, 3), WideString(u"he"));
  EXPECT_TRUE(w.SubString(50, 2).IsEmpty());
  // Removes positions 6 to 11, the blank and "world".
  w.Delete(6, 6);
  EXPECT_EQ(w, WideString(u"hello"));
  // A position beyond the end appends.
  w.Insert(u"!", 100);
  EXPECT_EQ(w + u"?", WideString(u"hello!?"));
  EXPECT_TRUE(w == "hello!");  // a narrow literal reads as UTF-8
  EXPECT_LT(WideString(u"B"), WideString(u"a"));
}

TEST(WideString, EmptyAndNull) {
  const WideString w(static_cast<const char16_t*>(nullptr));
  EXPECT_TRUE(w.IsEmpty());
  // Even an empty string hands out a readable terminator, not a null pointer.
  EXPECT_EQ(w.c_bstr()[0], u'\0');
  EXPECT_TRUE(WideString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(AnsiString(WideString()), "");
}

TEST(Utf8, DecodeAndCount) {
  // One each for the letter, the é, the emoji and the invalid byte.
  EXPECT_EQ(Utf8Length("a\xC3\xA9\xF0\x9F\x98\x80\xFF"), 4u);
  const Utf8Char c = DecodeUtf8At("\xE2\x82\xAC", 0);  // the euro sign
  EXPECT_TRUE(c.valid);
  EXPECT_EQ(c.cp, U'\u20AC');
  EXPECT_EQ(c.len, 3);
  std::string out;
  // The first value beyond the last code point, U+10FFFF, is written as U+FFFD.
  AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
}
