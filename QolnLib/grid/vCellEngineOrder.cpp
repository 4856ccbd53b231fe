// The display order: index tables, moving columns and rows, saving and
// restoring the order, and sorting rows by a column.
#include <algorithm>
#include <memory>
#include <type_traits>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"
#include "QolnLib/services/vVariableValueSourcer.h"

using namespace vGridDetail;

void vCellEngine::RecreateIndexTables() {
  auto identity = [](auto& a) { a.CreateIndexTable(VSORT_NONE, 0); };
  ForEachRowArray(identity);
  ForEachColumnArray(identity);
}

void vCellEngine::ApplyITableOrder() {
  RowHeights.ApplyITableOrder();
  RowVNames.ApplyITableOrder();
  RowHidden.ApplyITableOrder();
  Values.ApplyITableOrder();
}

void vCellEngine::FoldRowOrder() {
  ForEachRowArray([](auto& a) { a.ApplyITableOrder(); });
  if (AllowHorzMoving) InitHorzMovingSystem(true);
}

void vCellEngine::FoldColumnOrder() {
  ForEachColumnArray([](auto& a) { a.ApplyITableOrder(); });
  if (AllowVertMoving) InitVertMovingSystem(true);
}

namespace {

// Identity tables made current in every array of one direction, or all of
// their tables dropped.
template <class ForEach>
void MovingSystem(ForEach forEach, bool on) {
  forEach([on](auto& a) {
    if (on)
      a.CreateIndexTable(VSORT_NONE, 0);
    else
      a.DeleteIndexTables();
  });
}

}  // namespace

void vCellEngine::InitVertMovingSystem(bool on) {
  MovingSystem([this](auto f) { ForEachColumnArray(f); }, on);
}

void vCellEngine::InitHorzMovingSystem(bool on) {
  MovingSystem([this](auto f) { ForEachRowArray(f); }, on);
}

void vCellEngine::ApplyCellIndex(int index, int value) {
  if (index < 0) return;
  auto* values = CurrentTable(Values.rows);
  auto* widths = CurrentTable(ColWidths);
  auto* hidden = CurrentTable(ColHidden);
  if (!values || !widths || !hidden) return;
  if (index >= values->count || index >= widths->count || index >= hidden->count) return;
  values->data[index] = unsigned(value);
  widths->data[index] = unsigned(value);
  hidden->data[index] = unsigned(value);
  if (EditCol == index) EditCol = value;
}

void vCellEngine::MoveColumn(int from, int to) {
  if (!AllowVertMoving || from == to - 1) return;
  if (from < 0 || to < 0 || from == to) return;
  bool moved = false;
  ForEachColumnArray([&](auto& a) { moved |= MoveTableEntry(a, from, to); });
  if (moved && EditCol == from) EditCol = to > from ? to - 1 : to;
}

void vCellEngine::MoveRow(int from, int to) {
  if (!AllowHorzMoving || from == to - 1) return;
  if (from < 0 || to < 0 || from == to) return;
  ForEachRowArray([&](auto& a) { MoveTableEntry(a, from, to); });
}

namespace {

// One direction's order (its hidden flags' table) and hidden flags read, or
// restored into every array of the direction; an empty order drops the tables.
template <class ForEach>
void OrderAndHideState(ObjArray<bool>& flags, ForEach forEach, vArray<unsigned int>& order, vArray<bool>& hidden,
                       bool set) {
  if (!set) {
    if (auto* t = CurrentTable(flags))
      order = *t;
    else
      order.SetSize(0);
    hidden = flags;
    return;
  }
  forEach([&](auto& a) {
    if (order.count > 0)
      SetTable(a, order);
    else
      a.DeleteIndexTables();
  });
  for (int32_t i = 0; i < hidden.count && i < flags.count; ++i) flags.data[i] = hidden.data[i];
}

}  // namespace

void vCellEngine::GetOrderAndHideStateX(vArray<unsigned int>& order, vArray<bool>& hidden, bool set) {
  OrderAndHideState(ColHidden, [this](auto f) { ForEachColumnArray(f); }, order, hidden, set);
}

void vCellEngine::GetOrderAndHideStateY(vArray<unsigned int>& order, vArray<bool>& hidden, bool set) {
  OrderAndHideState(RowHidden, [this](auto f) { ForEachRowArray(f); }, order, hidden, set);
}

void vCellEngine::PermuteRows(const vArray<unsigned int>& order, int from) {
  // order[k] is the storage row that moves to row from + k, in every array
  // of rows, so each record stays whole.
  ForEachRowArray([&](auto& a) {
    using T = std::remove_reference_t<decltype(a.data[0])>;
    const int32_t n = std::min<int32_t>(order.count, a.count - from);
    if (n <= 0) return;
    std::unique_ptr<T[]> old(new T[size_t(n)]);
    for (int32_t k = 0; k < n; ++k) old[k] = a.data[from + k];
    for (int32_t k = 0; k < n; ++k) {
      const int32_t src = int32_t(order.data[k]) - from;
      if (src >= 0 && src < n) a.data[from + k] = old[src];
    }
  });
}

void vCellEngine::VSort(int col, VSORTORDER order) {
  if (col < 0 || col >= Values.rows.count) return;
  const bool ascending = order == VSORT_ASCENDING;
  const bool sorting = ascending || order == VSORT_DESCENDING;
  const unsigned int stored = Values.rows.GetOrderedIndex(col);
  if (stored >= unsigned(Values.rows.count)) return;
  CellObjArray<zvar>& column = Values.rows.data[stored];
  SortOrder = order;
  const int32_t n = column.count - FixedRows;
  if (AllowHorzMoving) {
    auto* table = CurrentTable(column);
    if (table) {
      if (sorting && n > 1) {
        column.GetOrderedIndex(column.count - 1);
        unsigned int* entries = table->data + FixedRows;
        // A table restored from outside may name rows the column lacks.
        const bool valid =
            std::all_of(entries, entries + n, [&](unsigned int e) { return e < unsigned(column.count); });
        if (valid && ascending) QuickSortIndexAsc(column.data, n, entries, 0);
        if (valid && !ascending) QuickSortIndexDesc(column.data, n, entries, 0);
      }
      const vArray<unsigned int> sorted(*table);
      ForEachRowArray([&](auto& a) {
        if (auto* t = CurrentTable(a); t && t != table) *t = sorted;
      });
    }
  } else if (sorting && n > 1) {
    // Whole rows move: sorting one column alone would tear its cells away
    // from the rest of their rows.
    FoldRowOrder();
    vArray<unsigned int> rows;
    rows.SetSize(n);
    for (int32_t k = 0; k < n; ++k) rows.data[k] = unsigned(FixedRows + k);
    if (ascending)
      QuickSortIndexAsc(column.data, n, rows.data, 0);
    else
      QuickSortIndexDesc(column.data, n, rows.data, 0);
    PermuteRows(rows, FixedRows);
    column.contentOrder = order;
    column.Changed();
  }
  if (InformedObject) {
    InformedObject->IntArg1 = col;
    InformedObject->IntArg2 = order;
    Inform(ceSorted);
    Inform(ceChange);
  }
}
