#include "QolnLib/grid/vCellCrArrayObject.h"

vCellCrArrayObject::vCellCrArrayObject() {
  ownerDraw = true;
  preDraw = true;
  mouseActive = false;
  allowDblClick = true;
  allowInplaceEdit = true;
  TypeName = "vCellCrArrayObject";
  aParams.type = ZVAR::UINT16;
  aParams.size = 2;
  aParams.unit = "АЦП";
}

vCellObject* vCellCrArrayObject::GetObjectA() {
  auto* copy = new vCellCrArrayObject;
  CopyBaseTo(*copy);
  // The whole parameter; colour and path stay those of a new array.
  copy->aParams = aParams;
  return copy;
}
