#include <cstdint>
#include <string>
#include <string_view>

#include "app/analysis/vAModule.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"

bool DecodeUtf8(const AnsiString& bytes, WideString& out) {
  std::u16string& w = out.str();
  w.clear();
  // Only well-formed UTF-8: an overlong form ("\xC0\xAF" for "/"), a
  // surrogate, a value above U+10FFFF or a five- or six-byte form would let
  // one text pass for another, so such bytes fail the decoding and the text
  // is read as Latin-1 like any other bytes that are not UTF-8.
  const std::string_view s = bytes.view();
  for (size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8At(s, i);
    if (!c.valid) return false;
    if (c.cp < 0x10000) {
      w += char16_t(c.cp);
    } else {
      const uint32_t v = uint32_t(c.cp) - 0x10000;
      w += char16_t(0xD800 + (v >> 10));
      w += char16_t(0xDC00 + (v & 0x3FF));
    }
    i += c.len;
  }
  return true;
}

WideString DecodeUrlText(const AnsiString& text) {
  const std::string& s = text.str();
  std::string bytes;
  bytes.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '%') {
      bytes += s[i++];
      continue;
    }
    ++i;
    const size_t take = s.size() - i < 2 ? s.size() - i : 2;
    int value = 0;
    int digits = 0;
    while (digits < int(take) && HexDigitValue(s[i + size_t(digits)]) >= 0) {
      value = value * 16 + HexDigitValue(s[i + size_t(digits)]);
      ++digits;
    }
    bytes += char(uint8_t(digits > 0 ? value : ' '));
    i += take;
  }
  WideString wide;
  if (DecodeUtf8(AnsiString(bytes), wide)) return wide;
  // Not UTF-8: the bytes are Latin-1 characters.
  std::u16string latin;
  latin.reserve(bytes.size());
  for (char c : bytes) latin += char16_t(uint8_t(c));
  return WideString(std::move(latin));
}
