// UTF-8 and UTF-16 conversions on plain standard strings. The platform's ANSI
// code page is UTF-8; a byte that does not start a valid UTF-8 sequence is read
// as the Latin-1 character of that value, so no input is ever rejected or lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One character decoded at a byte offset. An invalid byte gives valid == false,
// len == 1 and cp == the byte's value (its Latin-1 reading).
struct Utf8Char {
  char32_t cp = 0;
  uint8_t len = 0;
  bool valid = false;
};

// Decodes the character at s[pos] (pos < s.size()). Overlong forms, surrogates
// and values above U+10FFFF are invalid.
Utf8Char DecodeUtf8At(std::string_view s, size_t pos);

// Appends the UTF-8 form of cp; a surrogate or a value above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

bool IsValidUtf8(std::string_view s);

// Whether a typed character is text to insert: no control character (below
// U+0020, or U+007F), no surrogate, nothing above U+10FFFF.
constexpr bool IsTypedText(char32_t cp) {
  return cp >= 0x20 && cp != 0x7F && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

// The text with every invalid byte replaced by the UTF-8 form of its Latin-1
// reading; valid text comes back unchanged.
std::string MakeValidUtf8(std::string_view s);

std::u16string Utf8ToUtf16(std::string_view s);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);

// Number of characters (invalid bytes count one each).
size_t Utf8Length(std::string_view s);
