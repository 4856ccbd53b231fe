#include "QolnLib/grid/vInplaceConfigurator.h"

#include "QolnLib/grid/vCellEngine.h"

void vInplaceConfigurator::DeleteInplaceEdit(vCellEngine* sheet) {
  if (!sheet || !sheet->InplaceEdit) return;
  vCustomInplaceEditEngine* editor = sheet->InplaceEdit;
  if (editor->InplaceType != 0) return;
  sheet->InplaceEdit = nullptr;
  if (!sheet->InplaceEditNotOwned) delete editor;
}
