#include "QolnLib/grid/vCellSheetSelectObject.h"

vCellSheetSelectObject::vCellSheetSelectObject() {
  ownerDraw = true;
  ownerCalc = false;
  preDraw = false;
  mouseActive = true;
  allowDblClick = true;
  allowInplaceEdit = true;
  autoGrowSize = true;
  skipPopupMenu = false;
  TypeName = "vCellSheetSelectObject";
}

vCellObject* vCellSheetSelectObject::GetObjectA() {
  auto* copy = new vCellSheetSelectObject;
  CopyBaseTo(*copy);
  copy->kind = kind;
  return copy;
}
