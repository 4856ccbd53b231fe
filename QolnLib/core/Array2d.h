// The two-dimensional store of the grid's cells: rows of cells, where both
// the row array and each row can carry sort-order index tables. The grid
// reaches a cell through the row array and then the row, each in the order
// of its current table when one is current.
#pragma once

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vObject.h"

template <class T>
class Array2d : public vObject {
public:
  ObjArray<CellObjArray<T> > rows;  // row r is rows[r]; cell c of it is row[c]

  Array2d() = default;

  // Tables first, so nothing is re-sorted while the rows go.
  ~Array2d() override {
    rows.DeleteIndexTables();
    rows.ReleaseClearingValue();
    rows.SetSize(0);
  }

  // The store has no change notification of its own.
  virtual void Changed() {}

  // Tunes the growth of the row array and of the rows present now; rows made
  // later start with the defaults. Returns the number of rows tuned.
  int SetGrowthSteps(short rowStep, short cellStep, bool rowAdaptive, bool cellAdaptive) {
    SetStep(rows, rowStep, rowAdaptive);
    for (int32_t r = 0; r < rows.count; ++r) SetStep(rows.data[r], cellStep, cellAdaptive);
    return rows.count;
  }

  // Makes the current orders permanent: each row's cells in that row's order,
  // then the rows in the row array's order.
  void ApplyITableOrder() {
    for (int32_t r = 0; r < rows.count; ++r) rows.data[r].ApplyITableOrder();
    rows.ApplyITableOrder();
  }

  // The row shown at `row` and the cell shown at `cell` of it, each through
  // its current table; both extend the store as needed.
  CellObjArray<T>* GetRow(int row) { return rows.GetOrderedItem(row); }
  T* GetCell(int row, int cell) { return GetRow(row)->GetOrderedItem(cell); }

private:
  template <class A>
  static void SetStep(A& a, short step, bool adaptive) {
    a.growStep = uint16_t(step);
    if (adaptive)
      a.flags |= AdaptiveStep;
    else
      a.flags &= uint8_t(~AdaptiveStep);
  }
};
