#include "QolnLib/grid/vCellEngine.h"

#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/services/vVariableValueSourcer.h"

vCellEngine::vCellEngine() {
  // No column exists yet, so only the outer array is tuned.
  Values.SetGrowthSteps(5, 1024, true, true);
  DefaultInplaceConfigurator = std::make_unique<vInplaceConfigurator>();
  RenewGrid();
}

vCellEngine::~vCellEngine() {
  DeleteInplaceEdit();
  // An installed configurator outlives the sheet and must forget it.
  if (InplaceConfigurator) InplaceConfigurator->Unlink(this);
  DeleteParser();
  Values.rows.DeleteIndexTables();
  Values.rows.SetSize(0);
  if (InplaceConfigurator == DefaultInplaceConfigurator.get()) InplaceConfigurator = nullptr;
  DefaultInplaceConfigurator.reset();
  // The members go in reverse order of declaration; each ObjArray drops its
  // tables first. The base then deletes the driver only when it owns it.
}

void vCellEngine::DeleteInplaceEdit() {
  if (InplaceConfigurator) InplaceConfigurator->DeleteInplaceEdit(this);
}

zvar* vCellEngine::CellAt(int col, int row) {
  if (col < 0 || row < 0 || col >= Values.rows.count) return nullptr;
  const unsigned int c = Values.rows.GetOrderedIndex(col);
  if (c >= unsigned(Values.rows.count)) return nullptr;
  CellObjArray<zvar>& column = Values.rows.data[c];
  if (row >= column.count) return nullptr;
  const unsigned int r = column.GetOrderedIndex(row);
  return r < unsigned(column.count) ? &column.data[r] : nullptr;
}

bool vCellEngine::SetCellText(int col, int row, const zvar& text) {
  zvar* cell = CellAt(col, row);
  if (!cell) return false;
  *cell = text;
  return true;
}

HWND vCellEngine::AskWindowHandle() {
  if (!InformedObject) return 0;
  InformedObject->IntArg1 = 0;
  InformedObject->SendCommandArg(ceGetWindowHandle, nullptr);
  return HWND(InformedObject->IntArg1);
}

bool vCellEngine::Inform(vCellEvent code) {
  return InformedObject ? InformedObject->SendCommandArg(code, this) : true;
}
