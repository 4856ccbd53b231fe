/*
 * Converts between byte and UTF-16 text and edits the latter by 1-based unit positions.
 * Conversions rest on the Utf8 routines, and out-of-range positions are clipped, clamped or
 * ignored instead of throwing. Positions count units, so an edit can split a surrogate pair.
 */
#include "platform/rtl/WideString.h"

#include "platform/rtl/Utf8.h"

WideString::WideString(const char* utf8) : s_(Utf8ToUtf16(utf8 ? std::string_view(utf8) : std::string_view())) {}

WideString::WideString(const AnsiString& utf8) : s_(Utf8ToUtf16(utf8.view())) {}

WideString::WideString(const wchar_t* s) {
  if (!s) return;
  for (; *s; ++s) {
    const auto cp = static_cast<char32_t>(*s);
    // wchar_t may hold a whole character, which then needs two units; smaller values are copied as
    // they are, surrogates included.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      s_ += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      s_ += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      s_ += cp > 0x10FFFF ? u'\uFFFD' : char16_t(cp);
    }
  }
}

WideString WideString::SubString(int start, int count) const {
  // The part before position 1 uses up count: start 0 with count 3 returns the first two units.
  if (start < 1) { count += start - 1; start = 1; }
  if (count <= 0 || start > Length()) return WideString();
  return WideString(s_.substr(size_t(start - 1), size_t(count)));
}

int WideString::Pos(const WideString& sub) const {
  if (sub.s_.empty()) return 0;
  const auto p = s_.find(sub.s_);
  return p == std::u16string::npos ? 0 : int(p) + 1;
}

WideString& WideString::Delete(int index, int count) {
  if (index < 1 || index > Length() || count <= 0) return *this;
  // A count past the end is cut by erase.
  s_.erase(size_t(index - 1), size_t(count));
  return *this;
}

WideString& WideString::Insert(const WideString& str, int index) {
  if (index < 1) index = 1;
  // Length() + 1 is the position that appends.
  if (index > Length() + 1) index = Length() + 1;
  s_.insert(size_t(index - 1), str.s_);
  return *this;
}

AnsiString WideString::ToAnsi() const { return AnsiString(Utf16ToUtf8(s_)); }

// Declared in AnsiString.h; defined here so the byte string does not depend on the wide one.
AnsiString::AnsiString(const WideString& w) : s_(Utf16ToUtf8(w.view())) {}

WideString Utf8ToWide(const AnsiString& s) { return WideString(s); }
AnsiString WideToUtf8(const WideString& s) { return s.ToAnsi(); }
AnsiString ToValidUtf8(const AnsiString& s) { return AnsiString(MakeValidUtf8(s.view())); }
