// The six-bit text encoding of stored values: three bytes become four
// printable symbols (the bit layout of Base64, with our own alphabet and no
// "=" fill; the input is filled up with zero bytes to a multiple of three).
// Every text value of the structured configuration files that may hold any
// character is stored this way, so the alphabet (SixBit.cpp) never changes.
//
// Decoding skips CR and LF anywhere. It reports whether the text was sound:
// a character outside the alphabet (read as 0) or a last group of fewer than
// four symbols (dropped) makes it answer false, so a caller can keep its
// default instead of using a damaged value.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/MemoryStream.h"

// The 64 symbols in value order.
extern const char* const kSixBitAlphabet;

// Fills the stream up with zero bytes to a multiple of three (the caller's
// stream grows by 0, 1 or 2 and its position goes to the end), then out
// becomes the symbols of all its groups. With lineBreaks a CR follows every 60
// symbols, and one more ends the text.
void EncodeMIME(TMemoryStream* stream, AnsiString& out, bool lineBreaks);
// The stream is cleared and receives the decoded bytes; false for a damaged text.
bool DecodeMIME(const AnsiString& text, TMemoryStream* stream);

// The text's bytes, filled up with zero bytes, encoded without line breaks:
// 4 x ceil(n / 3) symbols.
AnsiString EncodeMIMEStr(const AnsiString& text);
// The decoded bytes up to the first zero byte, so the fill bytes of
// EncodeMIMEStr disappear. ok (when given) tells whether the text was sound.
AnsiString DecodeMIMEStr(const AnsiString& text, bool* ok = nullptr);
// Whether the text could come from the encoder: whole groups of four symbols
// of the alphabet, CR and LF aside. A value cut short or holding a foreign
// character is damaged.
bool IsSoundSixBitText(const AnsiString& text);

// An array of trivially copyable elements (vArray<int> in practice), each
// stored as its bytes in little-endian order.
template <class Array>
AnsiString Array2MIME(Array& array) {
  using T = std::remove_cvref_t<decltype(*array.data)>;
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(std::endian::native == std::endian::little, "stored arrays are little-endian");
  TMemoryStream stream;
  if (array.count > 0 && array.data) stream.Write(array.data, int32_t(size_t(array.count) * sizeof(T)));
  AnsiString out;
  EncodeMIME(&stream, out, false);
  return out;
}

// Reads an array back from Array2MIME's text: as many whole elements as the
// decoded bytes hold (the fill bytes never form one). An empty text leaves the
// array as it is; so does a damaged one, which answers false.
template <class Array>
bool MIME2Array(const AnsiString& text, Array& array) {
  using T = std::remove_cvref_t<decltype(*array.data)>;
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(std::endian::native == std::endian::little, "stored arrays are little-endian");
  if (text.IsEmpty()) return true;
  TMemoryStream stream;
  if (!DecodeMIME(text, &stream)) return false;
  const size_t n = size_t(stream.Size()) / sizeof(T);
  array.SetSize(int(n));
  if (n > 0) std::memcpy(static_cast<void*>(array.data), stream.Memory(), n * sizeof(T));
  return true;
}
