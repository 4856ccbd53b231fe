// vCellNumeratorObject: running numbers down a column (the row numbers) or
// along a row (the column numbers) of its sheet.
#pragma once

#include <cstdint>

#include "QolnLib/grid/vCellObject.h"

class vCellNumeratorObject : public vCellObject {
public:
  bool fromGridBegin = false;  // count from the first numbered cell, not from index 0
  bool isVertical = true;      // number the rows (a column of numbers)
  int32_t numberShift = 0;     // added to every number
  int32_t step = 1;

  vCellNumeratorObject();
  ~vCellNumeratorObject() override = default;

  vCellObject* GetObjectA() override;
};
