// vCellImgDrawerObject: draws the rich text of its cells (colours, sizes,
// progress bars, small formulas) and lets the sheet grow the cells to fit.
#pragma once

#include "QolnLib/grid/vCellObject.h"

class vCellImgDrawerObject : public vCellObject {
public:
  vCellImgDrawerObject();
  ~vCellImgDrawerObject() override = default;

  vCellObject* GetObjectA() override;
  // The cell's text as rich text, clipped to the cell; measuring notes its size.
  void OwnerDraw(int col, int row, const vRect<int>& cellRect, zvar& text, vCellStateSet& state,
                 bool measure) override;
};
