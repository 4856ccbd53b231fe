/*
 * Translates single bytes between code page 866, code page 1251 and Unicode values, and changes
 * the case of letters in either code page. The tables are computed at compile time: kDosHigh and
 * WinChar give the character behind a byte, and kDosToWin and kWinToDos come from searching one
 * for the characters of the other. MapBytes applies such a map one byte for one byte, so lengths
 * stay equal. Case changes work by arithmetic on byte ranges or by position in the paired letter
 * tables.
 */
#include "QolnLib/services/CodePages.h"

#include <array>

namespace {

// Code page 1251 of a Russian letter (А..я, Ё, ё); the tables below are written
// as readable letters and turned into those bytes here.
constexpr char Cp1251Letter(char16_t c) {
  // The letters run in the same order in both encodings, so the distance from А carries over: я is
  // 63 places on and becomes 0xC0 + 63 = 0xFF. Ё and ё lie outside that run and need their own
  // cases.
  if (c >= u'А' && c <= u'я') return char(0xC0 + (c - u'А'));
  if (c == u'Ё') return char(0xA8);
  if (c == u'ё') return char(0xB8);
  return char(c);
}

// N counts the literal's terminating zero, which Cp1251Letter passes through, so 32 letters give
// 33 bytes usable as a C string.
template <size_t N>
constexpr std::array<char, N> Cp1251Text(const char16_t (&text)[N]) {
  std::array<char, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = Cp1251Letter(text[i]);
  return out;
}

// Position links the tables: index i must name the same letter here, in kCapital and in
// kRusLatinLetters, so a reordering has to be made in all three.
constexpr auto kSmall = Cp1251Text(u"йцукенгшщзхъфывапролджэячсмитьбю");
constexpr auto kCapital = Cp1251Text(u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ");

// The characters of code page 866 above 127. The box-drawing and shading bytes
// 176..223 have no letter meaning here and hold 127.
constexpr std::array<uint16_t, 128> kDosHigh = [] {
  std::array<uint16_t, 128> t{};
  for (int i = 128; i <= 175; ++i) t[i - 128] = uint16_t(0x0410 + (i - 128));
  for (int i = 176; i <= 223; ++i) t[i - 128] = 127;
  for (int i = 224; i <= 239; ++i) t[i - 128] = uint16_t(0x0440 + (i - 224));
  const uint16_t signs[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                              0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
  for (int i = 240; i <= 255; ++i) t[i - 128] = signs[i - 240];
  return t;
}();

// The characters of code page 1251 above 127 (0x98 is unassigned).
constexpr uint16_t kWinHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr uint16_t WinChar(int b) { return b < 128 ? uint16_t(b) : b < 192 ? kWinHigh[b - 128] : uint16_t(0x0410 + (b - 192)); }

// A byte of one code page to the byte of the other that means the same
// character; "?" where the other has none.
using ByteMap = std::array<char, 256>;

constexpr ByteMap kDosToWin = [] {
  ByteMap m{};
  for (int b = 0; b < 256; ++b) {
    m[b] = '?';
    if (b < 128) {
      m[b] = char(b);
      continue;
    }
    if (b >= 176 && b <= 223) continue;
    for (int w = 128; w < 256; ++w)
      if (WinChar(w) == kDosHigh[b - 128]) {
        m[b] = char(w);
        break;
      }
  }
  return m;
}();

// Byte 185, for example, is the character 0x2116, which kDosHigh holds for byte 252, so 185 maps
// to 252. The unassigned 0x98 has character 0 and keeps its "?".
constexpr ByteMap kWinToDos = [] {
  ByteMap m{};
  for (int b = 0; b < 256; ++b) {
    m[b] = '?';
    if (b < 128) {
      m[b] = char(b);
      continue;
    }
    const uint16_t c = WinChar(b);
    for (int d = 128; d < 256; ++d)
      if (c != 0 && !(d >= 176 && d <= 223) && kDosHigh[d - 128] == c) {
        m[b] = char(d);
        break;
      }
  }
  return m;
}();

AnsiString MapBytes(const AnsiString& s, const ByteMap& map) {
  std::string out(s.view());
  // The cast matters: where char is signed, a byte above 127 would otherwise become a negative
  // index.
  for (char& c : out) c = map[uint8_t(c)];
  return AnsiString(std::move(out));
}

}  // namespace

const char* const kRusSmallLetters = kSmall.data();
const char* const kRusCapitalLetters = kCapital.data();
const char* const kRusLatinLetters = "jcukenghhzh_fyvaproldzejcsmit_bu_";

char* ToupperDos(char* s) {
  if (!s) return s;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = uint8_t(*p - 32);
    else if (*p >= 160 && *p <= 175) *p = uint8_t(*p - 32);
    else if (*p >= 224 && *p <= 239) *p = uint8_t(*p - 80);
  }
  return s;
}

char* TolowerDos(char* s) {
  if (!s) return s;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = uint8_t(*p + 32);
    else if (*p >= 128 && *p <= 143) *p = uint8_t(*p + 32);
    else if (*p >= 144 && *p <= 159) *p = uint8_t(*p + 80);
  }
  return s;
}

char DOWNCASE(unsigned char c) {
  if ((c >= 192 && c <= 223) || (c >= 'A' && c <= 'Z')) return char(c + 32);
  return char(c);
}

char UPCASE(unsigned char c) {
  if (c >= 224 || (c >= 'a' && c <= 'z')) return char(c - 32);
  return char(c);
}

char GetUpRusSymbol(char c) {
  for (int i = 0; i < 32; ++i)
    if (kRusSmallLetters[i] == c) return kRusCapitalLetters[i];
  return c;
}

char GetDnRusSymbol(char c) {
  for (int i = 0; i < 32; ++i)
    if (kRusCapitalLetters[i] == c) return kRusSmallLetters[i];
  return c;
}

AnsiString Downcase(const AnsiString& s) {
  std::string out(s.view());
  for (char& c : out) c = DOWNCASE(uint8_t(c));
  return AnsiString(std::move(out));
}

AnsiString Upcase(const AnsiString& s) {
  std::string out(s.view());
  // Not the mirror of Downcase: DOWNCASE also folds Latin capitals, while this table lookup leaves
  // Latin letters alone.
  for (char& c : out) c = GetUpRusSymbol(c);
  return AnsiString(std::move(out));
}

uint16_t DosCharCode(unsigned char c) { return c < 128 ? c : kDosHigh[c - 128]; }

char ToADos(uint16_t code) {
  // The search runs upwards, so code 127 answers byte 127 and not one of the box-drawing bytes
  // that also hold 127.
  for (int i = 0; i < 256; ++i)
    if (DosCharCode(uint8_t(i)) == code) return char(i);
  return ' ';
}

AnsiString ConvertToWin(const AnsiString& s) { return MapBytes(s, kDosToWin); }

AnsiString ConvertToDos(const AnsiString& s) { return MapBytes(s, kWinToDos); }

bool isRussian(unsigned int c) { return (c >= 128 && c <= 175) || (c >= 224 && c <= 241); }

int GetUnsignedChar(char c) { return uint8_t(c); }

bool CheckForRussianSymbols(const char* s) {
  if (!s) return false;
  for (; *s; ++s)
    if (isRussian(uint8_t(*s))) return true;
  return false;
}

char GetPseudoRusSymbol(char c) {
  // Capitals are compared through UPCASE of the small letter, and both cases give the same small
  // Latin letter. The result cannot be turned back: й and я are both "j".
  for (int i = 0; i < 32; ++i)
    if (kRusSmallLetters[i] == c || UPCASE(uint8_t(kRusSmallLetters[i])) == c) return kRusLatinLetters[i];
  return c;
}

AnsiString GeneratePseudoRussian(const AnsiString& s) {
  std::string out(s.view());
  for (char& c : out) c = GetPseudoRusSymbol(c);
  return AnsiString(std::move(out));
}

void ReplaceDotOnComma(char* s, bool toComma) {
  if (!s) return;
  const char from = toComma ? '.' : ',';
  const char to = toComma ? ',' : '.';
  for (; *s; ++s)
    if (*s == from) *s = to;
}
