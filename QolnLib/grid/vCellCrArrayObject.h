// vCellCrArrayObject: a parameter array, a range of cells tied to one typed
// element description, painted on a colour of its own.
#pragma once

#include "QolnLib/data/DParameter.h"
#include "QolnLib/grid/vCellObject.h"
#include "platform/rtl/Types.h"

class vCellCrArrayObject : public vCellObject {
public:
  DParameter aParams;  // one element of the array
  zvar path;           // kept with the object; nothing interprets it
  TColor color = TColor(0xFFFF);  // clYellow: the range's background

  vCellCrArrayObject();
  ~vCellCrArrayObject() override = default;

  vCellObject* GetObjectA() override;
};
