/*
 * Checks the tables and functions for Russian text in code pages 1251 and 866: letter case,
 * conversion between the two pages, detection of Russian bytes and transliteration. Sources here
 * are UTF-8, so expected bytes are made through the Cp1251, Cp866 and W helpers, which rest on
 * iconv and thus stay independent of the tested tables. Case functions and transliteration mostly
 * work on 1251, while names with Dos and the Russian-byte checks mean 866.
 */
#include "QolnLib/services/CodePages.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

// The C library's own conversion, as an independent reference.
std::optional<std::string> Iconv(const std::string& in, const char* from, const char* to) {
  // iconv_open takes the target first, the reverse of this function's parameters.
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  // Four bytes of output for each input byte is ample here, since the results are single-byte or
  // UTF-16 text.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // A character the target page lacks ends up here as nullopt, which the conversion test reads as
  // "?". The descriptor is already closed, so neither way out leaks it.
  if (rc == size_t(-1)) return std::nullopt;
  // iconv lowers dstLeft as it writes, so the difference is the length produced.
  out.resize(out.size() - dstLeft);
  return out;
}

std::string Cp1251(const char* utf8) { return Iconv(utf8, "UTF-8", "CP1251").value(); }
std::string Cp866(const char* utf8) { return Iconv(utf8, "UTF-8", "CP866").value(); }
char W(const char* utf8) { return Cp1251(utf8).at(0); }

}  // namespace

TEST(CodePages, LetterTablesAreTheKeyboardRowsInCodePage1251) {
  EXPECT_EQ(std::string(kRusSmallLetters), Cp1251("йцукенгшщзхъфывапролджэячсмитьбю"));
  EXPECT_EQ(std::string(kRusCapitalLetters), Cp1251("ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ"));
  EXPECT_EQ(std::strlen(kRusSmallLetters), 32u);
  // Letters and Latin signs are paired by position, so й becomes j and ц becomes c. Reordering one
  // row without the others would break the pairing.
  EXPECT_EQ(std::string(kRusLatinLetters), "jcukenghhzh_fyvaproldzejcsmit_bu_");
}

TEST(CodePages, Cp1251CaseOfSingleBytes) {
  // In 1251 the capitals take 192 to 223 and the small letters 224 to 255, so the case of a letter
  // changes by 32. Ё (168) and ё (184) lie outside both ranges and stay as they are.
  EXPECT_EQ(DOWNCASE(223), char(255));  // Я -> я
  EXPECT_EQ(DOWNCASE(192), char(224));  // А -> а
  EXPECT_EQ(DOWNCASE('A'), 'a');
  EXPECT_EQ(UPCASE(255), char(223));
  EXPECT_EQ(UPCASE('z'), 'Z');
  // Among these are the neighbours of the letter ranges, such as '@' and '[' around A to Z and 191
  // just below А, where an off-by-one limit would show.
  for (int b : {0, int('1'), int('@'), int('['), int('`'), int('{'), 127, 168, 184, 191, 0x80}) {
    EXPECT_EQ(DOWNCASE(uint8_t(b)), char(b)) << b;
    EXPECT_EQ(UPCASE(uint8_t(b)), char(b)) << b;
  }
  EXPECT_EQ(GetUpRusSymbol(W("ш")), W("Ш"));
  EXPECT_EQ(GetDnRusSymbol(W("Ю")), W("ю"));
  EXPECT_EQ(GetUpRusSymbol('a'), 'a');
  EXPECT_EQ(GetUpRusSymbol(W("ё")), W("ё"));  // not in the tables
  EXPECT_EQ(GetDnRusSymbol(W("ш")), W("ш"));
}

TEST(CodePages, DowncaseAndUpcaseOfTexts) {
  EXPECT_EQ(Downcase(AnsiString(Cp1251("Привет, WORLD"))), AnsiString(Cp1251("привет, world")));
  // Upcase leaves Latin letters small, although UPCASE raises a single 'z'; Downcase lowers both
  // alphabets.
  EXPECT_EQ(Upcase(AnsiString(Cp1251("привет, world"))), AnsiString(Cp1251("ПРИВЕТ, world")));
  EXPECT_EQ(Downcase(""), "");
  EXPECT_EQ(Upcase(""), "");
  // Zero bytes are part of the text.
  EXPECT_EQ(Downcase(AnsiString("A\0B", 3)), AnsiString("a\0b", 3));
}

TEST(CodePages, DosCase) {
  std::string s = Cp866("abc ПРИВЕТ привет ЁЖ") ;
  EXPECT_EQ(std::string(ToupperDos(s.data())), Cp866("ABC ПРИВЕТ ПРИВЕТ ЁЖ"));
  EXPECT_EQ(std::string(TolowerDos(s.data())), Cp866("abc привет привет Ёж"));
  // Every Russian letter pair of the code page, both ways.
  const std::string small = Cp866("абвгдежзийклмнопрстуфхцчшщъыьэюя");
  const std::string capital = Cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  std::string up = small, down = capital;
  EXPECT_EQ(std::string(ToupperDos(up.data())), capital);
  EXPECT_EQ(std::string(TolowerDos(down.data())), small);
  EXPECT_EQ(ToupperDos(nullptr), nullptr);
  EXPECT_EQ(TolowerDos(nullptr), nullptr);
}

TEST(CodePages, DosTableFindsTheFirstPosition) {
  EXPECT_EQ(uint8_t(ToADos(0x0401)), 240);  // Ё
  EXPECT_EQ(uint8_t(ToADos(0x0451)), 241);  // ё
  EXPECT_EQ(ToADos(0x0041), 'A');
  // A code that the table lacks gives a blank.
  EXPECT_EQ(ToADos(0x20AC), ' ');
  EXPECT_EQ(ToADos(127), char(127));  // held by 127 and the box-drawing bytes
  EXPECT_EQ(uint8_t(ToADos(0x0410)), 128);
  EXPECT_EQ(uint8_t(ToADos(0x044F)), 239);
  // These 48 bytes share the code 127 with byte 127 itself. The search from code to byte must
  // therefore take the first match, or 127 would come back as 176.
  for (int b = 176; b <= 223; ++b) EXPECT_EQ(DosCharCode(uint8_t(b)), 127) << b;
  // The letters and signs agree with the C library's code page 866.
  for (int b = 128; b < 256; ++b) {
    if (b >= 176 && b <= 223) continue;
    const std::string utf16 = Iconv(std::string(1, char(b)), "CP866", "UTF-16LE").value();
    ASSERT_EQ(utf16.size(), 2u);
    // UTF-16LE puts the low byte first, hence the shift of the second one.
    EXPECT_EQ(DosCharCode(uint8_t(b)), uint16_t(uint8_t(utf16[0]) | uint8_t(utf16[1]) << 8)) << b;
  }
}

TEST(CodePages, ConversionsBetweenDosAndWindowsAgreeWithTheCLibrary) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, char(b));
    const auto win = Iconv(byte, "CP866", "CP1251");
    // All 256 bytes are tried in both directions; where iconv finds no counterpart, "?" is
    // expected.
    EXPECT_EQ(ConvertToWin(AnsiString(byte)).str(), win ? *win : "?") << "cp866 byte " << b;
    const auto dos = Iconv(byte, "CP1251", "CP866");
    EXPECT_EQ(ConvertToDos(AnsiString(byte)).str(), dos ? *dos : "?") << "cp1251 byte " << b;
  }
  const std::string dosText = Cp866("Отчёт за 2009 год");
  EXPECT_EQ(ConvertToWin(AnsiString(dosText)).str(), Cp1251("Отчёт за 2009 год"));
  // The round trip works because both pages have all the characters of this text. One replaced by
  // "?" could not be restored.
  EXPECT_EQ(ConvertToDos(ConvertToWin(AnsiString(dosText))).str(), dosText);
  EXPECT_EQ(ConvertToWin(AnsiString("a\0b", 3)), AnsiString("a\0b", 3));
}

TEST(CodePages, RussianBytesOfCodePage866) {
  // These are the edges of the two accepted runs, 128 to 175 and 224 to 241; the next line takes
  // the values just outside them.
  for (unsigned c : {128u, 175u, 224u, 241u}) EXPECT_TRUE(isRussian(c)) << c;
  for (unsigned c : {0u, unsigned('A'), 127u, 176u, 223u, 242u, 255u, 1024u}) EXPECT_FALSE(isRussian(c)) << c;
  // Where plain char is signed, 0xFF would otherwise widen to -1 and miss the ranges above.
  EXPECT_EQ(GetUnsignedChar(char(0xFF)), 255);
  EXPECT_EQ(GetUnsignedChar('A'), 65);
  EXPECT_TRUE(CheckForRussianSymbols(Cp866("log ё").c_str()));
  EXPECT_FALSE(CheckForRussianSymbols("plain ascii"));
  EXPECT_FALSE(CheckForRussianSymbols(""));
  EXPECT_FALSE(CheckForRussianSymbols(nullptr));
}

TEST(CodePages, Transliteration) {
  EXPECT_EQ(GetPseudoRusSymbol(W("ш")), 'h');
  // Capitals also come out as small Latin letters, so case is lost, and since ш and щ share h, the
  // text cannot be turned back.
  EXPECT_EQ(GetPseudoRusSymbol(W("Ш")), 'h');
  EXPECT_EQ(GetPseudoRusSymbol(W("ъ")), '_');
  EXPECT_EQ(GetPseudoRusSymbol(W("Ю")), 'u');
  EXPECT_EQ(GetPseudoRusSymbol('w'), 'w');
  EXPECT_EQ(GetPseudoRusSymbol(W("ё")), W("ё"));
  EXPECT_EQ(GeneratePseudoRussian(AnsiString(Cp1251("Привет, мир 1"))), "privet, mir 1");
  // A long text is converted whole.
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += Cp1251("да");
  EXPECT_EQ(GeneratePseudoRussian(AnsiString(longText)).Length(), 600);
  EXPECT_EQ(GeneratePseudoRussian(AnsiString(longText)).SubString(1, 4), "dada");
}

TEST(CodePages, DotsAndCommas) {
  char s[] = "1.5,2.5";
  // The flag gives the direction: true turns points into commas, false commas into points. The
  // text is changed in place, so it must be a writable array and not a literal.
  ReplaceDotOnComma(s, true);
  EXPECT_STREQ(s, "1,5,2,5");
  char t[] = "1.5,2.5";
  ReplaceDotOnComma(t, false);
  EXPECT_STREQ(t, "1.5.2.5");
  ReplaceDotOnComma(nullptr, true);
}
