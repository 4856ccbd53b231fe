#include <cstdint>
#include <string>

#include "app/analysis/vAModule.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool DecodeUtf8(const AnsiString& bytes, WideString& out) {
  std::u16string& w = out.str();
  w.clear();
  const std::string& s = bytes.str();
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = uint8_t(s[i++]);
    if (lead < 0x80) {
      w += char16_t(lead);
      continue;
    }
    if (lead < 0xC0) return false;
    int follow = 0;
    uint32_t value = 0;
    if (lead < 0xE0) {
      follow = 1;
      value = lead - 0xC0;
    } else if (lead < 0xF0) {
      follow = 2;
      value = lead - 0xE0;
    } else if (lead < 0xF8) {
      follow = 3;
      value = lead - 0xF0;
    } else if (lead < 0xFC) {
      follow = 4;
      value = lead - 0xF8;
    } else {
      follow = 5;
      value = lead - 0xFC;
    }
    for (int k = 0; k < follow; ++k) {
      if (i >= n) return false;
      const uint8_t b = uint8_t(s[i++]);
      if (b < 0x80 || b > 0xBF) return false;
      value = value << 6 | (b - 0x80);
    }
    if (value < 0x10000) {
      w += char16_t(value);
    } else {
      const uint32_t v = value - 0x10000;
      if (v >= 1048576) return false;
      w += char16_t(0xD800 + (v >> 10));
      w += char16_t(0xDC00 + (v & 0x3FF));
    }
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
    while (digits < int(take) && HexValue(s[i + size_t(digits)]) >= 0) {
      value = value * 16 + HexValue(s[i + size_t(digits)]);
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
