// The text tables of the clipboard belong to the sheet's clipboard
// operations; until the sheet carries them these commands leave the sheet
// and the clipboard as they are.
#include "QolnLib/grid/VgridClipboard.h"

void GridCopyToClipboard(vCellEngine&, bool, bool) {}
void GridPasteFromClipboard(vCellEngine&) {}
void GridPasteMultiSelection(vCellEngine&, int, int) {}
void GridClearSelection(vCellEngine&) {}
