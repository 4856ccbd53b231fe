/*
 * Moves text between string grids and delimited strings, and puts rectangle corners in order.
 * Saving a grid ends each cell with a carriage return and each row with a line feed, and filling
 * one splits on the same two marks through BreakList, after counting separators to size the piece
 * lists. Pasting uses its own scanner for tabs and line breaks and starts at the selection's top
 * left cell. No state is kept between calls; results land in the grid or the output string.
 */
#include "QolnLib/controls/UsefullibGrids.h"

#include <algorithm>
#include <string>

#include "QolnLib/services/SStrings.h"

namespace {

// Room for every piece the text could break into.
int PieceCapacity(const AnsiString& text, char separator) {
  const char* p = text.c_str();
  return int(std::count(p, p + text.Length(), separator)) + 1;
}

bool InsideGrid(const TStringGrid* grid, int col, int row) {
  return col >= 0 && row >= 0 && col < grid->ColCount() && row < grid->RowCount();
}

}  // namespace

TRect SortRect(int a, int b, int c, int d) { return TRect(std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)); }

TGridRect SortGridRect(int a, int b, int c, int d) {
  return TGridRect{std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
}

TGridRect SortGridRect(const TGridRect r) { return SortGridRect(r.Left, r.Top, r.Right, r.Bottom); }

// Both sides are sorted first, so selections made from opposite corners compare equal.
bool isEqual(const TGridRect& a, const TGridRect& b) { return SortGridRect(a) == SortGridRect(b); }

void CreateTextualFromGrid(TStringGrid* grid, AnsiString& out, bool withFirstRow) {
  out = AnsiString();
  if (!grid) return;
  std::string text;
  for (int row = withFirstRow ? 0 : 1; row < grid->RowCount(); ++row) {
    std::string line;
    for (int col = 0; col < grid->ColCount(); ++col) {
      const AnsiString cell = grid->Cells(col, row);
      line.append(cell.c_str(), size_t(cell.Length()));
      line += '\r';
    }
    // A row of three empty cells yields exactly this string and is left out, so later rows move up
    // in the saved text.
    if (line == "\r\r\r") continue;
    text += line;
    text += '\n';
  }
  out = AnsiString(std::move(text));
}

void FillGridFromTextual(TStringGrid* grid, AnsiString& text, bool withFirstRow, int extraRows) {
  if (!grid) return;
  SStrings rows(PieceCapacity(text, '\n'));
  BreakList(text, rows, '\n', false, true);
  // Without the first row the texts start at row 1, so one more row is needed
  // or the last text would fall outside the grid and be lost.
  const int needed = rows.count + (withFirstRow ? 0 : 1);
  // The grid only grows here. Three texts without the first row need 4 rows; a grid of 10 keeps
  // its 10, and extraRows is then added to that.
  if (grid->RowCount() < needed) grid->SetRowCount(needed);
  for (int i = 0; i < rows.count; ++i) {
    SStrings cells(PieceCapacity(rows[i], '\r'));
    BreakList(rows[i], cells, '\r', true, true);
    if (grid->ColCount() < cells.count) grid->SetColCount(cells.count);
    const int row = withFirstRow ? i : i + 1;
    for (int j = 0; j < cells.count; ++j) grid->SetCells(j, row, cells[j]);
  }
  grid->SetRowCount(grid->RowCount() + extraRows);
}

void InitGrid(TStringGrid* grid, const AnsiString& header, int rowCount, char separator) {
  if (!grid) return;
  // Clears at the old size, before the header decides the new column count.
  for (int col = 0; col < grid->ColCount(); ++col)
    for (int row = 0; row < grid->RowCount(); ++row) grid->SetCells(col, row, AnsiString());
  SStrings pieces(PieceCapacity(header, separator));
  BreakList(header, pieces, separator, false, true);
  grid->SetColCount(pieces.count);
  grid->SetRowCount(rowCount);
  for (int i = 0; i < pieces.count; ++i) grid->SetCells(i, 0, pieces[i]);
}

void AddSGRow(TStringGrid* grid, const AnsiString& text, char separator) {
  if (!grid) return;
  SStrings pieces(512);
  BreakList(text, pieces, separator, true, true);
  // The last row is treated as the free one: with 5 rows the text goes into row 4, and a sixth is
  // added for the next call.
  const int row = grid->RowCount() - 1;
  for (int i = 0; i < pieces.count; ++i) grid->SetCells(i, row, pieces[i]);
  grid->SetRowCount(grid->RowCount() + 1);
}

void RemoveLastEmptyRows(TStringGrid* grid, int column) {
  if (!grid) return;
  // The given column alone decides, so a row with text elsewhere is removed too. At least one row
  // stays.
  while (grid->RowCount() >= 2 && grid->Cells(column, grid->RowCount() - 1).IsEmpty())
    grid->SetRowCount(grid->RowCount() - 1);
}

void SetTransferTextToGrid(const char* text, TStringGrid* grid) {
  if (!text || !grid) return;
  const TGridRect selection = SortGridRect(grid->Selection());
  int col = selection.Left;
  int row = selection.Top;
  int pendingCol = col;
  int pendingRow = row;
  std::string collected;
  int breaks = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '\t' || c == '\r' || c == '\n') {
      // The cell's position is saved at its first break character, because col and row move on
      // before the text is written.
      if (breaks == 0) {
        pendingCol = col;
        pendingRow = row;
      }
      if (c == '\t') {
        ++col;
        breaks = 2;
      } else if (c == '\r') {
        col = selection.Left;
        ++breaks;
      } else {
        ++row;
        ++breaks;
      }
    } else {
      collected += c;
    }
    // A tab ends a cell at once, while a carriage return and line feed count one each and end it
    // together. From column 1, row 1, "a\tb\r\nc" puts a at (1,1), b at (2,1) and c at (1,2).
    // Empty pieces leave the old cell text, and pieces outside the grid are dropped.
    if (breaks == 2) {
      if (!collected.empty() && InsideGrid(grid, pendingCol, pendingRow))
        grid->SetCells(pendingCol, pendingRow, AnsiString(collected));
      collected.clear();
      breaks = 0;
    }
  }
  // The last cell may have no break after it, so it is written here at the current position.
  if (!collected.empty() && InsideGrid(grid, col, row)) grid->SetCells(col, row, AnsiString(collected));
}
