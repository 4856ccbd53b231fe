/*
 * Turns sheet addresses such as "B2:D9" into row and column numbers and back. Both parsers split
 * off the parts of the text and hand each to one part parser, which checks syntax and sheet limits
 * and uses 0 for a missing row or column; the callers then decide which combinations they accept.
 * Rows and columns count from 1.
 */
#include "platform/office/CellAddress.h"

#include <algorithm>
#include <charconv>

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One part of an address: "$"? letters? "$"? digits?, each within the sheet.
struct RefPart {
  int32_t row = 0;     // 0: none given
  int32_t column = 0;  // 0: none given
};

std::optional<RefPart> ParsePart(std::string_view s) {
  s = TrimBlanks(s);
  RefPart part;
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  const size_t letters = i;
  int64_t column = 0;
  while (i < s.size() && IsLetter(s[i])) {
    // Letters are digits 1 to 26 in base 26, and the 0x20 bit folds case: "ab" gives 1, then 1 *
    // 26 + 2 = 28. Checking the limit at each letter keeps a long text from overflowing.
    column = column * 26 + ((s[i] | 0x20) - 'a' + 1);
    if (column > kMaxSheetColumns) return std::nullopt;
    ++i;
  }
  const bool hasColumn = i > letters;
  if (i < s.size() && s[i] == '$') {
    if (!hasColumn && i > 0) return std::nullopt;  // "$$7"
    ++i;
  }
  const size_t digits = i;
  int64_t row = 0;
  while (i < s.size() && IsDigit(s[i])) {
    row = row * 10 + (s[i] - '0');
    if (row > kMaxSheetRows) return std::nullopt;
    ++i;
  }
  const bool hasRow = i > digits;
  if (i != s.size() || (!hasColumn && !hasRow)) return std::nullopt;
  // Row 0 must be refused here, as callers would take it for no row given.
  if (hasRow && row == 0) return std::nullopt;
  // A "$" that stands before nothing is no address.
  if (!s.empty() && s.back() == '$') return std::nullopt;
  part.column = int32_t(column);
  part.row = int32_t(row);
  return part;
}

}  // namespace

std::string ColumnLetters(int32_t column) {
  if (column < 1 || column > kMaxSheetColumns) return std::string();
  std::string letters;
  // Taking 1 off first makes up for the missing zero digit: 28 gives "B" and leaves 1, which gives
  // "A", so "AB"; 26 gives "Z" and leaves 0.
  for (int32_t n = column; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return letters;
}

std::optional<std::pair<int32_t, int32_t>> ParseCellRef(std::string_view text) {
  const auto part = ParsePart(text);
  if (!part || !part->row || !part->column) return std::nullopt;
  // The row comes first: "C7" gives (7, 3).
  return std::make_pair(part->row, part->column);
}

std::optional<CellRect> ParseRangeAddress(std::string_view text) {
  const size_t colon = text.find(':');
  const auto first = ParsePart(text.substr(0, colon));
  if (!first) return std::nullopt;
  if (colon == std::string_view::npos) {
    if (!first->row || !first->column) return std::nullopt;
    return CellRect{first->row, first->column, first->row, first->column};
  }
  // A second colon stays in this part, which then fails to parse.
  const auto second = ParsePart(text.substr(colon + 1));
  if (!second) return std::nullopt;
  // Both ends must be of the same kind, so "A1:B" is refused.
  const bool cells = first->row && first->column && second->row && second->column;
  const bool columns = !first->row && !second->row && first->column && second->column;
  const bool rows = !first->column && !second->column && first->row && second->row;
  if (!cells && !columns && !rows) return std::nullopt;
  CellRect r;
  // Corners may come in either order: "C5:A2" gives rows 2 to 5 and columns 1 to 3. "B:D" names no
  // rows and so spans all of them.
  r.top = rows || cells ? std::min(first->row, second->row) : 1;
  r.bottom = rows || cells ? std::max(first->row, second->row) : kMaxSheetRows;
  r.left = columns || cells ? std::min(first->column, second->column) : 1;
  r.right = columns || cells ? std::max(first->column, second->column) : kMaxSheetColumns;
  return r;
}

std::string RangeAddress(const CellRect& rect) {
  std::string text = ColumnLetters(rect.left) + std::to_string(rect.top);
  if (rect.top != rect.bottom || rect.left != rect.right)
    text += ":" + ColumnLetters(rect.right) + std::to_string(rect.bottom);
  return text;
}
