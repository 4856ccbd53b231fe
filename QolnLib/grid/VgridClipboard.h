// The sheet's clipboard operations as the grid's popup commands call them.
#pragma once

class vCellEngine;

// The selected cells (all: every cell) as a text table on the clipboard;
// cut empties them afterwards.
void GridCopyToClipboard(vCellEngine& sheet, bool cut, bool all);
void GridPasteFromClipboard(vCellEngine& sheet);
// The clipboard's table into every selection, from the cell (x, y).
void GridPasteMultiSelection(vCellEngine& sheet, int x, int y);
// Every selected cell emptied.
void GridClearSelection(vCellEngine& sheet);
