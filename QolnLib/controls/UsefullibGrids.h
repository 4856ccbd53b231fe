// String-grid helpers of Usefullib: a grid written to a text and read back,
// a header row and appended rows from separated texts, trailing empty rows
// removed, spreadsheet clipboard text pasted at the selection, and grid
// rectangles put in order.
//
// The textual grid form: every cell followed by CR, every row by LF.
// The transfer form (clipboard): cells separated by TAB, rows ended by CR LF.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Grids.h"

// Corners in any order to a rectangle with left <= right and top <= bottom.
TRect SortRect(int a, int b, int c, int d);
TGridRect SortGridRect(int a, int b, int c, int d);
TGridRect SortGridRect(const TGridRect r);
bool isEqual(const TGridRect& a, const TGridRect& b);

// Rows made only of three empty cells are left out.
void CreateTextualFromGrid(TStringGrid* grid, AnsiString& out, bool withFirstRow);
// The grid grows to hold the text, then by extraRows more rows.
void FillGridFromTextual(TStringGrid* grid, AnsiString& text, bool withFirstRow, int extraRows);
// Row 0 becomes the header pieces; the column count follows them.
void InitGrid(TStringGrid* grid, const AnsiString& header, int rowCount, char separator);
// Fills the last row and appends a fresh one; more than 512 pieces throw.
void AddSGRow(TStringGrid* grid, const AnsiString& text, char separator);
// Keeps at least one row.
void RemoveLastEmptyRows(TStringGrid* grid, int column);
// Pastes from the top-left of the selection; empty pasted cells leave the
// grid's cells alone and cells beyond the grid are dropped (it never grows).
void SetTransferTextToGrid(const char* text, TStringGrid* grid);
