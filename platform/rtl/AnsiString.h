// AnsiString: the byte string of the run-time library, with 1-based positions.
// It is binary-safe (may hold NUL bytes); c_str() of an empty text is "".
// The platform's ANSI code page is UTF-8, so every text here is bytes of UTF-8.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

class WideString;

class AnsiString {
public:
  AnsiString() = default;
  AnsiString(const char* s) : s_(s ? s : "") {}
  AnsiString(const char* s, int len) : s_(s ? std::string(s, len > 0 ? size_t(len) : 0) : std::string()) {}
  AnsiString(std::string s) : s_(std::move(s)) {}
  AnsiString(std::string_view s) : s_(s) {}
  explicit AnsiString(char c) : s_(1, c) {}
  AnsiString(int v);
  AnsiString(unsigned int v);
  AnsiString(int64_t v);
  AnsiString(double v);
  // Wide text to UTF-8 (defined with WideString); explicit so mixed comparisons stay unambiguous.
  explicit AnsiString(const WideString& w);

  // Length in bytes.
  int Length() const { return int(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  const char* c_str() const { return s_.c_str(); }
  char* c_str() { return s_.data(); }
  const char* data() const { return s_.data(); }

  // 1-based access, counting as Pos and SubString do.
  char& operator[](int i) { return s_[size_t(i - 1)]; }
  char operator[](int i) const { return s_[size_t(i - 1)]; }

  // Count bytes from 1-based start; out-of-range parts are clipped.
  AnsiString SubString(int start, int count) const;
  // 1-based position of the first occurrence of sub, 0 when absent (or sub empty).
  int Pos(const AnsiString& sub) const;
  AnsiString& Delete(int index, int count);
  AnsiString& Insert(const AnsiString& str, int index);
  void SetLength(int n) { s_.resize(n > 0 ? size_t(n) : 0); }
  AnsiString& Unique() { return *this; }

  // a-z / A-Z only: bytes of 0x80 and above are never touched.
  AnsiString LowerCase() const;
  AnsiString UpperCase() const;
  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;

  int ToInt() const;  // throws "'x' is not a valid integer value" as text
  int ToIntDef(int def) const;
  double ToDouble() const;

  // printf-style formatting into this text; returns *this.
  AnsiString& sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  AnsiString& vprintf(const char* fmt, va_list ap);
  // Appends the formatted text.
  AnsiString& cat_sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Formats into this text and returns the length.
  int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  AnsiString& operator+=(const AnsiString& o) { s_ += o.s_; return *this; }
  AnsiString& operator+=(const char* o) { if (o) s_ += o; return *this; }
  AnsiString& operator+=(char c) { s_ += c; return *this; }

  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.s_ + b.s_); }
  friend AnsiString operator+(const AnsiString& a, const char* b) { AnsiString r(a); r += b; return r; }
  friend AnsiString operator+(const char* a, const AnsiString& b) { AnsiString r(a); r += b; return r; }

  // Ordinal byte comparison (unsigned bytes), so upper case sorts before lower case.
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
  friend bool operator==(const AnsiString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_.compare(b.s_) <=> 0; }

  const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  std::string_view view() const { return s_; }
  operator std::string_view() const { return s_; }

private:
  std::string s_;
};
