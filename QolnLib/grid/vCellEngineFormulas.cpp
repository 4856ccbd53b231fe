// The value of a cell: its stored text, what a cell object computes for it,
// or the result of its formula in the sheet's own math engine.
#include <cstdio>
#include <memory>
#include <string_view>

#include "QolnLib/grid/vBookEngine.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/math/SMathFunction.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A function of a sheet's formulas that measures sheets and their objects;
// the sheet owns the engine that owns the function.
class vSheetFunction : public SMathFunction {
public:
  vSheetFunction(vCellEngine* sheet, const char* name, int arguments) : Sheet(sheet) {
    SetName(name);
    paramCount = arguments;
  }

protected:
  // The named sheet: this one for an empty name; null when the book has none
  // of that name, or the sheet is in no book.
  vCellEngine* SheetNamed(const AnsiString& name) const {
    if (name.IsEmpty()) return Sheet;
    return Sheet->Book ? Sheet->Book->FindSheet(name) : nullptr;
  }
  static bool Answer(VARCONTAINER& result, long double value) {
    result.SetNumber(value);
    return true;
  }

  vCellEngine* Sheet;
};

// RowCount and ColCount: a count of the named sheet.
class vSheetCount : public vSheetFunction {
public:
  vSheetCount(vCellEngine* sheet, const char* name, int32_t vCellEngine::*count)
      : vSheetFunction(sheet, name, 1), Count(count) {}
  bool Calc(VARCONTAINER& result, ResourceManager*) override {
    const vCellEngine* s = SheetNamed(params[0].GetAsText(AnsiString()));
    return Answer(result, s ? s->*Count : 0);
  }

private:
  int32_t vCellEngine::*Count;
};

// The visible cell rectangle of the named object of the named sheet.
class vObjectSize : public vSheetFunction {
public:
  vObjectSize(vCellEngine* sheet, const char* name, bool horizontal)
      : vSheetFunction(sheet, name, 2), Horizontal(horizontal) {}
  bool Calc(VARCONTAINER& result, ResourceManager*) override {
    vCellEngine* s = SheetNamed(params[0].GetAsText(AnsiString()));
    const AnsiString object = params[1].GetAsText(AnsiString());
    if (s) {
      for (int i = 0; i < s->Objects.count; ++i) {
        vCellObject* o = s->Objects.itemPtrs.data[i];
        if (!o || !(o->name == object)) continue;
        const vRect<int> r = o->GetVisRectC();
        return Answer(result, Horizontal ? r.right - r.left : r.bottom - r.top);
      }
    }
    return Answer(result, 0);
  }

private:
  bool Horizontal;
};

}  // namespace

void vCellEngine::CreateParser() {
  DeleteParser();
  auto parser = std::make_unique<ResourceManager>();
  // A sheet's formulas see its own variables and functions only, never the
  // program-wide ones.
  parser->SetGlobalFunctionLibrary(nullptr, nullptr);
  parser->sharedVariables = nullptr;
  FillFunctionLibByElementary(&parser->functions);
  parser->functions.Register(std::make_unique<vSheetCount>(this, "RowCount", &vCellEngine::RowCount));
  parser->functions.Register(std::make_unique<vSheetCount>(this, "ColCount", &vCellEngine::ColCount));
  parser->functions.Register(std::make_unique<vObjectSize>(this, "HSizeOf", true));
  parser->functions.Register(std::make_unique<vObjectSize>(this, "VSizeOf", false));
  Parser = std::move(parser);
}

void vCellEngine::DeleteParser() { Parser.reset(); }

zvar vCellEngine::GetValue(int col, int row, int* owner) {
  if (col < 0 || row < 0) return zvar();
  zvar* cell = CellAt(col, row);
  if (!cell) return zvar();
  if (RawValues) return *cell;
  int index = -1;
  if (!(owner && *owner == -2)) {
    index = OwnerOfCell(col, row);
    if (owner) *owner = index;
  }
  if (vCellObject* o = ObjectAt(index)) return o->CalcValue(col, row);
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
  std::string_view formula = cell->View().substr(1);
  formula = formula.substr(0, formula.find('\0'));  // a zero byte ends the formula, as it always did
  script += AnsiString(formula);
  try {
    Parser->ParseSource(script);
  } catch (const Exception& e) {
    return zvar(AnsiString("#") + e.Message);
  }
  // The engine keeps an assignment's failure as the variable's text and
  // lists it among its errors: shown as "#" and the engine's message.
  VARCONTAINER value;
  const bool found = Parser->GetNumValueByName(name, value) >= 0;
  if (Parser->errors.count > 0) {
    const AnsiString message = found ? value.GetAsText(AnsiString()) : Parser->errors.GetItem(0)->AsAnsiString();
    return zvar(AnsiString("#") + message);
  }
  if (!found) return zvar();
  AnsiString text;
  value.GetTextValue(text, AnsiString());
  return zvar(text);
}
