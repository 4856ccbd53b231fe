// Which of the sheet's cell objects owns a cell: of several objects over one
// cell, the one earliest in the list.
#include "QolnLib/grid/vCellEngine.h"

void vCellEngine::FindDataOwnersObj(const vPoint<int>& cell, vArray<int>& found) {
  for (int i = 0; i < Objects.count; ++i)
    if (const vCellObject* o = Objects.itemPtrs.data[i]; o && o->Covers(cell.x, cell.y)) found.Add(i);
}

int vCellEngine::OwnerOfCell(int col, int row) {
  for (int i = 0; i < Objects.count; ++i)
    if (const vCellObject* o = Objects.itemPtrs.data[i]; o && o->Covers(col, row)) return i;
  return -1;
}

vCellObject* vCellEngine::ObjectAt(int index) {
  return index >= 0 && index < Objects.count ? Objects.itemPtrs.data[index] : nullptr;
}
