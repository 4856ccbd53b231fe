// WideString: text in 16-bit code units (UTF-16), with 1-based positions like
// AnsiString. Conversions to and from AnsiString go through UTF-8, the
// platform's ANSI code page; invalid UTF-8 bytes read as Latin-1.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

class WideString {
public:
  WideString() = default;
  WideString(const char16_t* s) : s_(s ? s : u"") {}
  WideString(const char16_t* s, int len) : s_(s && len > 0 ? std::u16string(s, size_t(len)) : std::u16string()) {}
  WideString(std::u16string s) : s_(std::move(s)) {}
  WideString(std::u16string_view s) : s_(s) {}
  // UTF-8 bytes (wide literals are 32-bit on Linux, hence the wchar_t form too).
  WideString(const char* utf8);
  WideString(const AnsiString& utf8);
  WideString(const wchar_t* s);

  // Length in 16-bit code units; a character outside the BMP counts two.
  int Length() const { return int(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  // Never null: an empty text gives u"".
  const char16_t* c_bstr() const { return s_.c_str(); }
  const char16_t* data() const { return s_.data(); }

  char16_t& operator[](int i) { return s_[size_t(i - 1)]; }
  char16_t operator[](int i) const { return s_[size_t(i - 1)]; }

  // count units from the 1-based start; out-of-range parts are clipped.
  WideString SubString(int start, int count) const;
  // 1-based position of sub, 0 when absent or sub is empty.
  int Pos(const WideString& sub) const;
  WideString& Delete(int index, int count);
  WideString& Insert(const WideString& str, int index);
  void SetLength(int n) { s_.resize(n > 0 ? size_t(n) : 0); }

  AnsiString ToAnsi() const;  // UTF-8

  WideString& operator+=(const WideString& o) { s_ += o.s_; return *this; }
  WideString& operator+=(char16_t c) { s_ += c; return *this; }
  friend WideString operator+(const WideString& a, const WideString& b) { return WideString(a.s_ + b.s_); }
  friend bool operator==(const WideString& a, const WideString& b) { return a.s_ == b.s_; }
  // Code-unit order.
  friend auto operator<=>(const WideString& a, const WideString& b) { return a.s_.compare(b.s_) <=> 0; }

  const std::u16string& str() const { return s_; }
  std::u16string& str() { return s_; }
  std::u16string_view view() const { return s_; }

private:
  std::u16string s_;
};

// UTF-8 (invalid bytes read as Latin-1) to UTF-16 and back (unpaired surrogates become U+FFFD).
WideString Utf8ToWide(const AnsiString& s);
AnsiString WideToUtf8(const WideString& s);
// Any byte text as valid UTF-8: valid sequences stay, every other byte is read as Latin-1.
AnsiString ToValidUtf8(const AnsiString& s);
