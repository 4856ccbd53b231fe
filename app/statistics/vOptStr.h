// vOptStr: a compact text that keeps its 16-bit hash and its length beside
// its characters, so that two texts are told apart by length and hash before
// their bytes are compared. A visit keeps its client text this way; the parsed
// log record keeps its text fields this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QolnLib/core/vArray.h"
#include "platform/rtl/AnsiString.h"

class vOptStr {
public:
  static constexpr int32_t kMaxLength = INT16_MAX;

  vSimpleArray<char> chars;  // the characters and a terminating zero
  int16_t hash = 0;          // GetHashCode of the characters, 0 for an empty text
  int16_t length = 0;        // without the terminating zero

  vOptStr() = default;
  explicit vOptStr(std::string_view text) { Assign(text); }
  vOptStr(const vOptStr& src) { CopyFrom(src); }
  vOptStr& operator=(const vOptStr& src) {
    if (this != &src) CopyFrom(src);
    return *this;
  }

  // Characters, length and hash from text; a text longer than the 16-bit
  // length can hold is cut there rather than wrapping the length.
  void Assign(std::string_view text);
  // Sizes the array to length + 1 and takes hash, length and the bytes.
  void CopyFrom(const vOptStr& src);

  std::string_view View() const { return length > 0 && chars.data ? std::string_view(chars.data, size_t(length)) : std::string_view(); }
  AnsiString AsAnsiString() const { return AnsiString(View()); }
  // Length, hash, then bytes.
  // Lengths first: most texts compared differ in length.
  bool Equals(const vOptStr& other) const {
    return length == other.length && hash == other.hash && View() == other.View();
  }
};

// The sign-extended 16-bit GetHashCode of a text's bytes; 0 for an empty text.
int32_t StatTextHash(std::string_view text);
// GetHashCode of n bytes, long texts 16 bytes at a time.
uint16_t RotateXorHash16(const char* text, size_t n);
