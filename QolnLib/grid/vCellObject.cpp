#include "QolnLib/grid/vCellObject.h"

#include "QolnLib/grid/vCellEngine.h"

void vCellObject::OwnerDraw(int, int, const vRect<int>&, zvar&, vCellStateSet&, bool) {}

zvar vCellObject::CalcValue(int col, int row) {
  if (!Engine) return zvar();
  if (exprsn.IsEmpty() && !oFrmt.IsEmpty()) {
    const zvar* cell = Engine->CellAt(col, row);
    return cell ? *cell : zvar();
  }
  return Engine->GetValueThruParser(col, row);
}

bool vCellObject::Covers(int col, int row) const {
  vRect<int> n;
  rect.GetNormalized(n);
  return n.ContainsCell(col, row);
}
