#include "QolnLib/grid/vCellButtonObject.h"

vCellButtonObject::vCellButtonObject() {
  ownerDraw = true;
  ownerCalc = false;
  preDraw = false;
  mouseActive = true;
  allowDblClick = false;
  TypeName = "vCellButtonObject";
}

vCellObject* vCellButtonObject::GetObjectA() {
  auto* copy = new vCellButtonObject;
  CopyBaseTo(*copy);
  copy->srtOrdr = srtOrdr;
  copy->kind = kind;
  copy->imgName = imgName;
  return copy;
}
