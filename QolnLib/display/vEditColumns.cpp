/*
 * Steps byte columns over UTF-8 text by decoding at candidate positions: forwards at the column
 * itself, backwards at earlier starts. It keeps no state between calls.
 */
#include "QolnLib/display/vEditColumns.h"

#include "platform/rtl/Utf8.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int32_t NextCharColumn(std::string_view text, int32_t column) {
  if (column < 0) return 0;
  if (column >= int32_t(text.size())) return column + 1;
  return column + DecodeUtf8At(text, size_t(column)).len;
}

int32_t PrevCharColumn(std::string_view text, int32_t column) {
  if (column <= 0) return 0;
  const int32_t size = int32_t(text.size());
  if (column > size) return column - 1;
  // A valid sequence ending at column is one character; anything else is the
  // single byte before it.
  for (int32_t k = 2; k <= 4 && column - k >= 0; ++k) {
    const Utf8Char c = DecodeUtf8At(text, size_t(column - k));
    // The length must reach exactly to column: in "ab" at 2, 'a' decodes with length 1, not 2, so
    // the single-byte step below returns 1.
    if (c.valid && c.len == k) return column - k;
  }
  return column - 1;
}

int32_t CharStartColumn(std::string_view text, int32_t column) {
  if (column <= 0 || column >= int32_t(text.size()) || !IsContinuation(text[size_t(column)])) return column;
  for (int32_t start = column - 1; start >= 0 && start >= column - 3; --start) {
    if (IsContinuation(text[size_t(start)])) continue;
    const Utf8Char c = DecodeUtf8At(text, size_t(start));
    // A stray continuation byte after a finished character stays its own: in C3 A9 A9 at column 2,
    // the sequence from 0 ends at 2, so 2 is returned.
    return c.valid && start + c.len > column ? start : column;
  }
  return column;
}

int32_t LastCharColumn(std::string_view text) { return text.empty() ? -1 : PrevCharColumn(text, int32_t(text.size())); }

bool IsWordDelimiter(char c, std::string_view delimiters) {
  return c == 0 || delimiters.find(c) != std::string_view::npos;
}

