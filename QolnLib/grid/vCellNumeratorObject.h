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
  // The base keys, then ".frmGBgn", ".isVrtcl", ".nmbShft" and ".stp".
  bool SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) override;
  bool LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) override;
  // The running number of the cell. The range follows the sheet's present
  // size and fixed counts. oFrmt is used only when it holds one integer
  // conversion; any other format gives the plain decimal number.
  zvar CalcValue(int col, int row) override;
};
