#include <cstdio>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/ResourceManager.h"
#include "platform/rtl/Exceptions.h"

void vCellEngine::CreateParser() {
  DeleteParser();
  auto parser = std::make_unique<ResourceManager>();
  // A sheet's formulas see its own variables and functions only, never the
  // program-wide ones.
  parser->SetGlobalFunctionLibrary(nullptr, nullptr);
  parser->sharedVariables = nullptr;
  FillFunctionLibByElementary(&parser->functions);
  Parser = std::move(parser);
}

void vCellEngine::DeleteParser() { Parser.reset(); }

zvar vCellEngine::GetValue(int col, int row, int* owner) {
  if (col < 0 || row < 0) return zvar();
  zvar* cell = CellAt(col, row);
  if (!cell) return zvar();
  if (RawValues) return *cell;
  // No cell object covers the cell until objects are laid over the sheet.
  if (owner && *owner != -2) *owner = -1;
  return GetValueThruParser(col, row);
}

zvar vCellEngine::GetValueThruParser(int col, int row) {
  if (col < 0 || row < 0) return zvar();
  zvar* cell = CellAt(col, row);
  if (!cell) return zvar();
  if (!Parser || cell->Length() < 2 || (*cell)[0] != '=') return *cell;
  char name[32];
  std::snprintf(name, sizeof name, "x%dy%d", col, row);
  AnsiString script(name);
  script += "=";
  script += AnsiString(cell->c_str() + 1);
  try {
    Parser->ParseSource(script);
  } catch (const Exception& e) {
    return zvar(AnsiString("#") + e.Message);
  }
  AnsiString text;
  if (Parser->GetTextValueByName(name, text) < 0) return zvar();
  return zvar(text);
}
