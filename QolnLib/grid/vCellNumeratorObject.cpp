#include "QolnLib/grid/vCellNumeratorObject.h"

vCellNumeratorObject::vCellNumeratorObject() {
  ownerCalc = true;
  TypeName = "vCellNumeratorObject";
}

vCellObject* vCellNumeratorObject::GetObjectA() {
  auto* copy = new vCellNumeratorObject;
  CopyBaseTo(*copy);
  copy->fromGridBegin = fromGridBegin;
  copy->isVertical = isVertical;
  copy->numberShift = numberShift;
  copy->step = step;
  return copy;
}
