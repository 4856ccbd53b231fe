/*
 * Gives function objects their default behaviour and keeps them in an owning table, where a later
 * registration replaces an earlier one of the same name.
 */
#include "QolnLib/math/SMathFunction.h"

bool SMathFunction::Calc(VARCONTAINER& result, ResourceManager*) {
  result.SetNumber(0);
  return true;
}

bool SMathFunction::CalcTextual(AnsiString& out) {
  out = AnsiString();
  return true;
}

UserFuncContainer::UserFuncContainer() : table(std::make_unique<MathObjectContainer>(kCapacity)) {}

UserFuncContainer::~UserFuncContainer() {
  if (table) table->FreeAll();
  table.reset();
}

int UserFuncContainer::Register(std::unique_ptr<SMathFunction> function) {
  if (!function || !table) return -1;
  // Deleting first frees the old slot, so a redefinition still fits when the table is full.
  table->DeleteByName(function->name.c_str());
  return table->Add(std::move(function));
}

SMathFunction* UserFuncContainer::Find(const char* name) const {
  if (!table) return nullptr;
  return static_cast<SMathFunction*>(table->At(table->FindIndexByName(name)));
}
