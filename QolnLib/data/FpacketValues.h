// Single values kept in package files: the text form of well numbers, the
// packed-decimal bytes of versions, and the reversal that turns a number of
// the other byte order into the machine's. FPACK's own conversions
// (GetStringValue, GetFloatValue, UpdateVarByTextValue) are declared with FPACK.
#pragma once

#include <algorithm>
#include <cstdint>

// Reverses the order of count elements in place; answers count / 2, the
// number of exchanges. On bytes it turns a number of count bytes around.
template <class T>
int SwapNumberOrder(T* items, int count) {
  if (!items || count < 2) return count > 0 ? count / 2 : 0;
  std::reverse(items, items + count);
  return count / 2;
}

// A well number's top byte when it carries no letter.
constexpr uint8_t kWellNoLetter = 0xFF;

// Whether the byte is a capital letter of code page 1251, the letters that
// well numbers carry.
constexpr bool IsWellLetter(uint8_t c) { return c >= 0xC0 && c <= 0xDF; }

// The text of a well number: its low 24 bits (at most 99999) as five
// positions whose leading zeros are blanks, and, when the top byte is a
// letter, a blank in front and the letter behind (7 characters, else 5).
// destination holds at least 8 bytes; the text is zero-terminated.
void WellToText(uint32_t value, char* destination);

// Reads a well number from its first 19 characters: a pad ("0" or a blank)
// and five positions ending in a letter, or two pads and five positions. 0
// when read; 1 for a bad pad, 2 for a bad digit or a letter pair (the
// library's pair table admits none), with value untouched; 0 and value
// untouched too for a text of neither form.
int TextToWell(uint32_t& value, const char* text);

// 0..99 as two packed decimal digits, and back.
constexpr uint8_t ByteToBCD(uint8_t b) { return uint8_t((b / 10) * 16 + b % 10); }
constexpr uint8_t BCDToByte(uint8_t b) { return uint8_t((b >> 4) * 10 + (b & 0x0F)); }
