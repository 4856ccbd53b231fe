/*
 * Checks a text encoding that turns three bytes into four symbols of a 64-character alphabet, and
 * its way back. Unlike usual Base64 there is no "=": short input is filled with zero bytes, so the
 * original length is not recorded. The string functions, the stream functions and the array
 * functions share this format, and the tests pin it with worked values, since stored texts must
 * stay readable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "QolnLib/core/vArray.h"
#include "QolnLib/services/SixBit.h"

namespace {

// A text of n bytes from 1 to 255 (no zero byte), varied so every symbol shows up.
AnsiString Sample(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char(1 + (i * 37 + n) % 255);
  return AnsiString(s);
}

TEST(SixBit, AlphabetIsFrozenAndSafeInsideConfigurationValues) {
  // Stored files depend on this exact table.
  EXPECT_STREQ(kSixBitAlphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
  const std::set<char> symbols(kSixBitAlphabet, kSixBitAlphabet + std::strlen(kSixBitAlphabet));
  // A repeated symbol would make the set smaller than 64, and decoding ambiguous.
  EXPECT_EQ(symbols.size(), 64u);
  for (char c : std::string("\"'\\\r\n;{}=, /*%")) EXPECT_EQ(symbols.count(c), 0u) << int(c);
}

TEST(SixBit, KnownEncodings) {
  // Man is 4D 61 6E in hex; cut into groups of six bits this gives 19, 22, 5 and 46, the places of
  // T, W, F and u counted from 0.
  EXPECT_EQ(EncodeMIMEStr("Man"), "TWFu");
  EXPECT_EQ(EncodeMIMEStr("a"), "YQAA");  // filled with zero bytes, no "="
  EXPECT_EQ(EncodeMIMEStr(AnsiString(std::string("\xff\xff\xff", 3))), "____");
  EXPECT_EQ(EncodeMIMEStr(AnsiString(std::string("\xfb\xef\xbe", 3))), "----");
}

TEST(SixBit, EncodedLengths) {
  EXPECT_EQ(EncodeMIMEStr(""), "");
  for (int n : {1, 2, 3}) EXPECT_EQ(EncodeMIMEStr(Sample(n)).Length(), 4) << n;
  EXPECT_EQ(EncodeMIMEStr(Sample(4)).Length(), 8);
}

TEST(SixBit, TextsRoundTripForEveryLengthUpTo100) {
  for (int n = 0; n <= 100; ++n) {
    const AnsiString text = Sample(n);
    const AnsiString encoded = EncodeMIMEStr(text);
    // Rounds up to whole groups: n = 4 gives 2 groups, so 8 symbols.
    EXPECT_EQ(encoded.Length(), 4 * ((n + 2) / 3)) << n;
    bool ok = false;
    EXPECT_EQ(DecodeMIMEStr(encoded, &ok), text) << n;
    EXPECT_TRUE(ok) << n;
  }
}

TEST(SixBit, Utf8TextRoundTrips) {
  const AnsiString text = "/home/Ærøskøbing/журнал 'x'; {y}=\"z\"\\";
  EXPECT_EQ(DecodeMIMEStr(EncodeMIMEStr(text)), text);
}

TEST(SixBit, LineBreaksAfterSixtySymbolsAndAtTheEnd) {
  TMemoryStream stream45;
  const std::string bytes45(45, 'x');
  stream45.Write(bytes45.data(), 45);
  AnsiString out = "old";
  // 45 bytes give 60 symbols, exactly one full line. The break after the line and the one at the
  // end then stand together, which makes 62. The former content of out is replaced.
  EncodeMIME(&stream45, out, true);
  ASSERT_EQ(out.Length(), 62);
  EXPECT_EQ(out.str().find('\r'), 60u);
  EXPECT_EQ(out.str().substr(60), "\r\r");

  TMemoryStream stream48;
  const std::string bytes48(48, 'y');
  stream48.Write(bytes48.data(), 48);
  EncodeMIME(&stream48, out, true);
  ASSERT_EQ(out.Length(), 66);
  // Index brackets count from 1 while find counts from 0: 64 symbols have a break at 61 and
  // another at the end, 66, which find reports as 65.
  EXPECT_EQ(out[61], '\r');
  EXPECT_EQ(out[66], '\r');
  EXPECT_EQ(out.str().find('\r', 61), 65u);

  TMemoryStream plain;
  plain.Write(bytes48.data(), 48);
  EncodeMIME(&plain, out, false);
  EXPECT_EQ(out.Length(), 64);
  EXPECT_EQ(out.str().find('\r'), std::string::npos);
}

TEST(SixBit, EncodeFillsTheCallersStream) {
  for (int n : {0, 1, 2, 3, 4, 5}) {
    TMemoryStream stream;
    const std::string bytes(size_t(n), 'q');
    stream.Write(bytes.data(), n);
    stream.SetPosition(0);
    AnsiString out;
    EncodeMIME(&stream, out, false);
    // The filling is written into the caller's own stream: 4 bytes grow to 6, the last two being
    // zero, and the position is left at the end.
    EXPECT_EQ(stream.Size(), (n + 2) / 3 * 3) << n;
    EXPECT_EQ(stream.Position(), stream.Size()) << n;
    for (int64_t i = n; i < stream.Size(); ++i) EXPECT_EQ(stream.Memory()[i], 0) << n;
    EXPECT_EQ(out.Length(), (n + 2) / 3 * 4) << n;
  }
}

TEST(SixBit, DecodeSkipsLineEndsEvenInsideAGroup) {
  const AnsiString encoded = EncodeMIMEStr("Hello, world");
  AnsiString broken;
  // Puts a CR, an LF or both after each symbol, so breaks fall at every place within a group.
  for (int i = 1; i <= encoded.Length(); ++i) {
    broken += encoded[i];
    broken += (i % 3 == 0) ? "\r\n" : (i % 2 ? "\n" : "\r");
  }
  bool ok = false;
  EXPECT_EQ(DecodeMIMEStr(broken, &ok), "Hello, world");
  EXPECT_TRUE(ok);

  TMemoryStream stream;
  // Decoding must replace old content, or the size below would not be 3.
  stream.Write("junk", 4);
  EXPECT_TRUE(DecodeMIME("TW\r\nFu", &stream));
  ASSERT_EQ(stream.Size(), 3);
  EXPECT_EQ(std::memcmp(stream.Memory(), "Man", 3), 0);
}

TEST(SixBit, DamagedTextsAreReported) {
  // In "TW u" the values are 19, 22, 0 and 46, which give the bytes 4D 60 2E, or M`. as text. The
  // last row's literal is split because \x015 would be read as one hex number.
  struct Case {
    const char* text;
    const char* decoded;  // what the damaged text still gives
  } cases[] = {
      {"TWF", ""},          // a partial group is dropped
      {"TWFuYQ", "Man"},
      {"TW u", "M`."},      // a blank is not a symbol: it counts as 0
      {"TW=u", "M`."},
      {"'TWFu'", "\x01" "5\x85"},  // the apostrophe counts as 0, "u'" is dropped
  };
  for (const Case& c : cases) {
    bool ok = true;
    const AnsiString decoded = DecodeMIMEStr(c.text, &ok);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_FALSE(IsSoundSixBitText(c.text)) << c.text;
    // Compares the start alone; what may follow it is left open.
    EXPECT_EQ(decoded.str().substr(0, std::strlen(c.decoded)), c.decoded) << c.text;
    TMemoryStream stream;
    EXPECT_FALSE(DecodeMIME(c.text, &stream)) << c.text;
  }
  bool ok = false;
  EXPECT_EQ(DecodeMIMEStr("", &ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(DecodeMIMEStr("TWFu"), "Man");
  // CR and LF are skipped, never counted: they neither make nor break a group.
  for (const char* sound : {"", "TWFu", "TW\r\nFu", "TWFu\n", "\rTWFuYQAA"}) EXPECT_TRUE(IsSoundSixBitText(sound)) << sound;
  // Three symbols remain a partial group, for the line end does not fill it up.
  EXPECT_FALSE(IsSoundSixBitText("TWF\r\n"));
}

TEST(SixBit, ArraysRoundTrip) {
  vArray<int> three;
  three.SetSize(3);
  three.data[0] = 1;
  three.data[1] = -2;
  three.data[2] = 0x7FFFFFFF;
  const AnsiString text = Array2MIME(three);
  // Three ints of 4 bytes are 12 bytes, or 16 symbols, without any filling.
  EXPECT_EQ(text.Length(), 16);
  vArray<int> back;
  EXPECT_TRUE(MIME2Array(text, back));
  ASSERT_EQ(back.count, 3);
  EXPECT_EQ(back.data[0], 1);
  EXPECT_EQ(back.data[1], -2);
  EXPECT_EQ(back.data[2], 0x7FFFFFFF);

  vArray<int> one;
  one.SetSize(1);
  one.data[0] = 258;
  const AnsiString oneText = Array2MIME(one);
  EXPECT_EQ(oneText.Length(), 8);  // 4 bytes filled up to 6
  EXPECT_EQ(oneText, "AgEAAAAA");   // little-endian bytes 02 01 00 00
  EXPECT_TRUE(MIME2Array(oneText, back));
  // The 6 decoded bytes hold one whole int; the 2 filling bytes are too few for another and are
  // dropped.
  ASSERT_EQ(back.count, 1);
  EXPECT_EQ(back.data[0], 258);

  vArray<int> none;
  EXPECT_EQ(Array2MIME(none), "");
}

TEST(SixBit, ArraysKeepTheirContentForEmptyOrDamagedTexts) {
  vArray<int> values;
  values.SetSize(2);
  values.data[0] = 7;
  values.data[1] = 8;
  // An empty text is a success that changes nothing, so the caller's defaults survive.
  EXPECT_TRUE(MIME2Array("", values));
  EXPECT_EQ(values.count, 2);
  EXPECT_FALSE(MIME2Array("AgEA#AAA", values));
  EXPECT_FALSE(MIME2Array("AgEAAA", values));
  ASSERT_EQ(values.count, 2);
  EXPECT_EQ(values.data[0], 7);
  EXPECT_EQ(values.data[1], 8);
  // A sound text too short for one element empties the array.
  EXPECT_TRUE(MIME2Array("AAAA", values));
  EXPECT_EQ(values.count, 0);
}

}  // namespace
