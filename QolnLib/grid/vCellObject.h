// vCellObject: the base of the objects a sheet lays over ranges of cells
// (buttons, sheet tabs, numerators, drawers, parameter arrays). The sheet
// owns them in its Objects list.
#pragma once

#include "QolnLib/core/vObject.h"

class vCellObject : public vNamedObject {
public:
  vCellObject() = default;
  ~vCellObject() override = default;
};
