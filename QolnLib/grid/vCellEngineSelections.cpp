// Selection lists kept inside the grid when its size changes.
#include <algorithm>

#include "QolnLib/grid/vCellEngine.h"

void vCellEngine::ShrinkSelectionSizes(ObjArray<vRect<int>>& list, int cols, int rows) {
  for (int32_t i = 0; i < list.count;) {
    vRect<int> r;
    list.data[i].GetNormalized(r);
    if (r.left < cols && r.top < rows) {
      r.right = std::min(r.right, cols - 1);
      r.bottom = std::min(r.bottom, rows - 1);
      list.data[i] = r;
      ++i;
    } else {
      list.Delete(i, 1);
    }
  }
}

void vCellEngine::CheckSelectionsSize() {
  for (auto* list : {&Selections, &CopiedRects, &RememberedSelections, &ExtraRects})
    ShrinkSelectionSizes(*list, ColCount, RowCount);
  XPos = std::min(XPos, ColCount - 1);
  YPos = std::min(YPos, RowCount - 1);
  if (XPos < FixedCols) XPos = LeftCol;
  if (YPos < FixedRows) YPos = TopRow;
}
