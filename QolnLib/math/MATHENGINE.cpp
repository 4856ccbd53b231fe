#include "QolnLib/math/MATHENGINE.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "platform/rtl/FloatFormat.h"

namespace {

VARCONTAINER* VariableAt(MathObjectContainer& table, int slot) { return static_cast<VARCONTAINER*>(table.At(slot)); }

// The variable with its name, as copy construction gives it.
void CopyVariable(const VARCONTAINER& from, VARCONTAINER& to) {
  to = from;
  to.name = from.name;
  to.nameHash = from.nameHash;
}

}  // namespace

MATHENGINE::MATHENGINE() {
  SetGlobalFunctionLibrary(&GlobalFunctionLibrary, &GlobalTextFunctionLibrary);
  sharedVariables = &globalVarsLibrary;
}

MATHENGINE::~MATHENGINE() = default;

void MATHENGINE::Notify(const char* kind, std::string_view content) {
  if (debugObserver) debugObserver->DebugEvent(kind, AnsiString(content));
}

void MATHENGINE::ParseSource(const AnsiString& text, bool quiet) { RunScript(text, true, debugObserver && !quiet); }

void MATHENGINE::ParseSource(TMEM& buffer) {
  if (!buffer.data || buffer.size <= 0) return;
  RunScript(AnsiString(std::string_view(buffer.data, strnlen(buffer.data, size_t(buffer.size)))), false,
            debugObserver != nullptr);
}

void MATHENGINE::RunScript(const AnsiString& text, bool rewriteLogical, bool notify) {
  if (text.IsEmpty()) return;
  const ScriptRunScope run;
  struct Running {
    int32_t& runs;
    ~Running() { --runs; }
  } running{++runsUnderWay_};
  // Every run empties the error list, each call of a script function among
  // them, so the list holds no more than one run's lines however many calls
  // a script makes. Only a run set off inside one of this engine's runs (a
  // script function it defined, called from its script) puts back the lines
  // of the limits that tripped: those stand until the outermost run is over.
  if (runsUnderWay_ == 1) limitErrors_.clear();
  errors.DeleteAll();
  for (const AnsiString& line : limitErrors_) errors.AddCopy(zvar(line));
  DecimalSeparator = '.';
  AnsiString prepared;
  PrepareTextForParsing(text, nullptr, &prepared, true);
  if (notify) Notify("debugStart", prepared.view());
  if (rewriteLogical) {
    // Quoted texts keep their "||" and "&&".
    const zvar script = zvar(prepared).ReplacePairs(zvar("'||'='+';'&&'='*'"), true, true);
    RunStatements(script.View(), notify);
  } else {
    RunStatements(prepared.view(), notify);
  }
  if (notify) Notify("debugEnd", {});
}

void MATHENGINE::ParseSourceInternal(std::string_view text) {
  // Bodies nest in bodies: the depth is held to the evaluator's budget.
  FormulaNestingScope nesting;
  WithStackRoom([this, text] { RunStatements(text, debugObserver != nullptr); });
}

void MATHENGINE::RunStatements(std::string_view text, bool notify) {
  // Statements are read from a zero-terminated copy that nothing else changes
  // while they run: a body may run scripts on this engine.
  const std::string owned(text.substr(0, std::min(text.size(), text.find('\0'))));
  const char* base = owned.c_str();
  size_t position = 0;
  while (position < owned.size()) {
    if (notify) Notify("debug", std::string_view(owned).substr(position, 199));
    position += size_t(std::max(ParseBlock(base + position), 1));
  }
}

bool MATHENGINE::GetVar(const AnsiString& name, VARCONTAINER& value) {
  value.kind = mtNumber;
  value.text = AnsiString();
  value.number = 0;
  return GetNumValueByName(name.c_str(), value) >= 0;
}

int MATHENGINE::GetNumValueByName(const char* name, VARCONTAINER& value) {
  MathObjectContainer* const tables[] = {&variables, sharedVariables};
  for (MathObjectContainer* table : tables) {
    if (!table) continue;
    const int slot = table->FindIndexByName(name);
    if (slot < 0) continue;
    CopyVariable(*VariableAt(*table, slot), value);
    return slot;
  }
  return -1;
}

int MATHENGINE::GetTextValueByName(const char* name, AnsiString& text) {
  VARCONTAINER value;
  const int slot = GetNumValueByName(name, value);
  if (slot >= 0) value.GetTextValue(text, AnsiString());
  return slot;
}

int MATHENGINE::SetQuerryVarByName(const char* name, const AnsiString& valueText) {
  if (!name) name = "";
  int slot = variables.FindIndexByName(name);
  VARCONTAINER value;
  if (slot >= 0) {
    value = *VariableAt(variables, slot);
  } else {
    auto created = std::make_unique<VARCONTAINER>();
    created->SetName(name);
    slot = variables.Add(std::move(created));
    if (slot < 0) return -1;
  }
  value.SetName(name);
  // Evaluated on a copy: a script function called by the value may add or
  // delete variables of this table, this one among them.
  value.SetValue(valueText, this);
  return StoreValue(name, value, slot);
}

int MATHENGINE::StoreValue(const char* name, const VARCONTAINER& value, int slot) {
  const SMathObject* there = variables.At(slot);
  if (!there || there->name != name) slot = variables.FindIndexByName(name);
  if (slot >= 0) {
    *VariableAt(variables, slot) = value;
    return slot;
  }
  return variables.Add(std::make_unique<VARCONTAINER>(value));
}

int MATHENGINE::SetQuerryVarByName(const char* name, const long double& number, meTypeOfVar kind) {
  if (!name) name = "";
  int slot = variables.FindIndexByName(name);
  if (slot < 0) {
    auto created = std::make_unique<VARCONTAINER>();
    created->SetName(name);
    slot = variables.Add(std::move(created));
    if (slot < 0) return -1;
  }
  VARCONTAINER* v = VariableAt(variables, slot);
  v->kind = kind;
  v->text = AnsiString();
  v->number = number;
  return slot;
}

int MATHENGINE::CreateNewVar(const VARCONTAINER& value) { return variables.Add(std::make_unique<VARCONTAINER>(value)); }

bool MATHENGINE::GetVarNameAndValueByNum(int slot, AnsiString& name, AnsiString& valueText) {
  const VARCONTAINER* v = VariableAt(variables, slot);
  if (!v) return false;
  name = v->name;
  v->GetTextValue(valueText, AnsiString());
  return true;
}

bool MATHENGINE::GetFuncNameAndArgListByNum(int slot, AnsiString& name, AnsiString& params) {
  if (!sharedTextFunctions || !sharedTextFunctions->table) return false;
  const auto* f = static_cast<const SMathFunction*>(sharedTextFunctions->table->At(slot));
  if (!f) return false;
  name = f->name;
  std::string list = "(";
  const int count = std::clamp<int32_t>(f->paramCount, 0, kMaxFunctionParams);
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    list += f->params[i].name.str();
  }
  params = AnsiString(list + ")");
  return true;
}
