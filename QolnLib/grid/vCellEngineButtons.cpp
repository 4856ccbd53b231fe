// Buttons and sheet tabs placed on cells.
#include <memory>
#include <string>

#include "QolnLib/grid/vCellEngine.h"

namespace {

// The object gets its name, the sheet, one cell; the text goes into the
// cell only when it lies inside the sheet.
void Settle(vCellEngine& sheet, vCellObject& o, int col, int row, const zvar& name, const zvar& text) {
  // A name is taken for every object, while text outside the sheet is simply dropped; the object
  // is still settled on the cell asked for.
  o.name = name.AsAnsiString();
  if (!text.IsEmpty() && col >= 0 && col < sheet.ColCount && row >= 0 && row < sheet.RowCount)
    sheet.SetCellText(col, row, text);
  o.Engine = &sheet;
  // Both corners name the same cell because the range is inclusive: a button at column 3, row 0
  // gets (3, 0, 3, 0).
  o.rect = vRect<int>(col, row, col, row);
}

zvar Numbered(const char* stem, int n) { return zvar(std::string(stem) + std::to_string(n)); }

}  // namespace

// The unique_ptr frees the button if settling it throws; release() hands the bare pointer to
// PlaceObject only once name, text, cell, kind and image are all set.
void vCellEngine::CreateButtonCell(int col, int row, const zvar& name, const zvar& text, CELLBUTTONKIND kind,
                                   const AnsiString& imgName) {
  auto button = std::make_unique<vCellButtonObject>();
  Settle(*this, *button, col, row, name, text);
  button->kind = kind;
  button->imgName = imgName;
  PlaceObject(button.release());
}

void vCellEngine::CreateSheetSelectCell(int col, int row, const zvar& name, const zvar& text, CELLSHEETKIND kind) {
  auto tab = std::make_unique<vCellSheetSelectObject>();
  Settle(*this, *tab, col, row, name, text);
  tab->kind = kind;
  PlaceObject(tab.release());
}

// Takes two neighbouring cells, col and col + 1, and corrects the cell sizes once, after both
// buttons are in place.
void vCellEngine::CreateSheetMovementButtons(int col, int row) {
  CreateButtonCell(col, row, zvar("btnToLeft"), zvar(), cbkLeft, "TVGLEFT1");
  CreateButtonCell(col + 1, row, zvar("btnToRight"), zvar(), cbkRight, "TVGRITE1");
  DoAutocorrectCellsSize();
}

void vCellEngine::ForceSheetSelLine() {
  for (int c = FixedCols; c < ColCount; ++c) CreateSheetSelectCell(c, 0, Numbered("SSelObject", c), zvar(), 1);
}

// toCol is exclusive: 2 and 5 give btnVSort2, btnVSort3 and btnVSort4. The buttons sit in row 0,
// so a sheet without header rows gets none.
void vCellEngine::CreateVSortButtons(int fromCol, int toCol) {
  if (FixedRows == 0) return;
  for (int c = fromCol; c < toCol; ++c) CreateButtonCell(c, 0, Numbered("btnVSort", c), zvar(), cbkVSort, "");
}
