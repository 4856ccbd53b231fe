// Cell addresses in the spreadsheet's A1 style: columns named by letters (A to
// Z, then AA to ZZ, then AAA...), rows by numbers from 1. A sheet holds at most
// 1048576 rows and 16384 columns (up to XFD).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int32_t kMaxSheetRows = 1048576;
constexpr int32_t kMaxSheetColumns = 16384;

// The letters of a column; "" outside 1 to kMaxSheetColumns.
std::string ColumnLetters(int32_t column);

// A rectangle of cells, corners included, 1-based.
struct CellRect {
  int32_t top = 1;
  int32_t left = 1;
  int32_t bottom = 1;
  int32_t right = 1;

  bool Contains(int32_t row, int32_t column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  int64_t Width() const { return int64_t(right) - left + 1; }
  int64_t Height() const { return int64_t(bottom) - top + 1; }
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// One cell ("B7", "$B$7") as row and column; nothing for any other text.
std::optional<std::pair<int32_t, int32_t>> ParseCellRef(std::string_view text);
// "B7", "A1:C5" (corners in any order), whole columns "A:C", whole rows "2:4",
// with "$" allowed before any part; letters in either case, blanks around the
// parts ignored. Nothing for any other text.
std::optional<CellRect> ParseRangeAddress(std::string_view text);
// "A1" for one cell, "A1:C5" for more.
std::string RangeAddress(const CellRect& rect);
