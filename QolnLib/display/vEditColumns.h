// Columns of the edit engine's lines are byte offsets into UTF-8 text. These
// step over whole characters, so that a cursor, a selection end or a cut never
// stands inside one. A byte that starts no valid sequence counts as one
// character of its own, as the decoder reads it.
#pragma once

#include <cstdint>
#include <string_view>

// The column after the character at column; past the end, column + 1 (the
// padding beyond a line's end is single spaces).
int32_t NextCharColumn(std::string_view text, int32_t column);
// The start of the character before column; 0 at or before 0; past the end,
// column - 1.
int32_t PrevCharColumn(std::string_view text, int32_t column);
// The start of the character that holds column (column itself on a boundary
// or outside the text).
int32_t CharStartColumn(std::string_view text, int32_t column);
// The start of the line's last character; -1 for an empty line.
int32_t LastCharColumn(std::string_view text);
// Whether c ends a word: one of the delimiters, or the terminating zero.
bool IsWordDelimiter(char c, std::string_view delimiters);
