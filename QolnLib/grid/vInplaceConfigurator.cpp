#include "QolnLib/grid/vInplaceConfigurator.h"

#include "QolnLib/grid/vCellEngine.h"

void vInplaceConfigurator::DeleteInplaceEdit(vCellEngine* sheet) {
  if (!sheet || !sheet->InplaceEdit) return;
  vCustomInplaceEditEngine* editor = sheet->InplaceEdit;
  if (editor->InplaceType != 0) return;
  sheet->InplaceEdit = nullptr;
  if (!sheet->InplaceEditNotOwned) delete editor;
}

bool vInplaceConfigurator::ReloadEdit(vCellEngine*, int, int) { return true; }

void vInplaceConfigurator::PosChanged(vCustomInplaceEditEngine*, vCellEngine*, int, int, int, int) {}

bool vInplaceConfigurator::ShowFromEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row,
                                        const vRect<int>& rect, const zvar&, vCellStateSet* state, CELLDETECT*) {
  if (!editor || !sheet || editor->InplaceType != 0) return false;
  if (col != sheet->EditCol || row != sheet->EditRow) return false;
  vCellStateSet own;
  if (!state) state = &own;
  sheet->PreDrawCell(col, row, rect, *state);
  editor->DoPaint();
  return true;
}
