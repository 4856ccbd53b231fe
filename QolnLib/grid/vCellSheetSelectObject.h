// vCellSheetSelectObject: a tab of a sheet lister, one cell naming a sheet
// of the book; the lister's cursor on it makes that sheet current.
#pragma once

#include <cstdint>

#include "QolnLib/grid/vCellObject.h"

class vCellSheetSelectObject : public vCellObject {
public:
  uint8_t kind = 1;  // every tab the sheet makes has 1

  vCellSheetSelectObject();
  ~vCellSheetSelectObject() override = default;

  vCellObject* GetObjectA() override;
};
