#include "QolnLib/grid/vCellImgDrawerObject.h"

vCellImgDrawerObject::vCellImgDrawerObject() {
  ownerCalc = false;
  ownerDraw = true;
  preDraw = true;
  mouseActive = false;
  allowDblClick = true;
  allowInplaceEdit = true;
  autoGrowSize = true;
  TypeName = "vCellImgDrawerObject";
}

vCellObject* vCellImgDrawerObject::GetObjectA() {
  auto* copy = new vCellImgDrawerObject;
  CopyBaseTo(*copy);
  return copy;
}
