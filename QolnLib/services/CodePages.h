// Russian letters in the two single-byte code pages of old files and programs:
// Windows code page 1251 and DOS code page 866. These are explicit conversions
// on bytes of those code pages, never on UTF-8 text: the platform's own texts
// are UTF-8 and are folded elsewhere (TextCase).
//
// Code page 1251: А..Я are 192..223, а..я 224..255, Ё 168, ё 184.
// Code page 866:  А..п are 128..175, р..я 224..239, Ё 240, ё 241.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

// The letter tables in the order of the Russian keyboard rows, without Ё, as
// zero-terminated code page 1251 bytes (32 each), and the Latin
// transliteration of the small letters position by position (33 characters;
// the last is never used).
extern const char* const kRusSmallLetters;
extern const char* const kRusCapitalLetters;
extern const char* const kRusLatinLetters;

// In place over a zero-terminated code page 866 text; answer s (null stays null).
char* ToupperDos(char* s);
char* TolowerDos(char* s);

// Code page 1251 case of one byte: Russian and Latin letters, every other byte unchanged.
char DOWNCASE(unsigned char c);
char UPCASE(unsigned char c);

// The capital for a small letter of the table (or the reverse); other bytes unchanged.
char GetUpRusSymbol(char c);
char GetDnRusSymbol(char c);

// Every byte through DOWNCASE.
AnsiString Downcase(const AnsiString& s);
// Every byte through GetUpRusSymbol: only the 32 Russian small letters change.
AnsiString Upcase(const AnsiString& s);

// The Unicode character that a code page 866 byte stands for: 0..127 as they
// are, the Russian letters, Ё and ё, the signs 242..255; the box-drawing bytes
// 176..223 hold 127.
uint16_t DosCharCode(unsigned char c);
// The first code page 866 byte whose character is `code`; 32 (a blank) when none is.
char ToADos(uint16_t code);

// Code page 866 text to code page 1251 and back, over the whole length (zero
// bytes included). A character the other code page lacks becomes "?".
AnsiString ConvertToWin(const AnsiString& s);
AnsiString ConvertToDos(const AnsiString& s);

// The Russian letters of code page 866: 128..175 and 224..241.
bool isRussian(unsigned int c);
int GetUnsignedChar(char c);
// Whether some byte of the zero-terminated text isRussian (false for null).
bool CheckForRussianSymbols(const char* s);

// The Latin transliteration of a code page 1251 Russian letter of either case
// (ш and Ш are both "h", ъ is "_"); any other byte unchanged.
char GetPseudoRusSymbol(char c);
// Every byte through GetPseudoRusSymbol; the whole text, whatever its length.
AnsiString GeneratePseudoRussian(const AnsiString& s);

// In place over a zero-terminated text: "." to "," when toComma, else "," to ".".
void ReplaceDotOnComma(char* s, bool toComma);
