#include "QolnLib/math/SMathTextFunction.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/math/ScriptText.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Binds a call's parameters as variables of the engine for the call's
// lifetime: a variable a parameter shadows gets its value back afterwards, one
// made for a parameter goes again, so recursion sees its own values and no
// call leaves its parameters behind. Only the variables the call bound are
// undone: where the body emptied the table (a sheet run by a function object)
// and made a variable of a parameter's name itself, that one stays.
class ParameterScope {
public:
  ParameterScope(MATHENGINE& engine, const std::vector<VARCONTAINER>& arguments) : engine_(engine) {
    saved_.reserve(arguments.size());
    for (const VARCONTAINER& argument : arguments) {
      int slot = engine_.variables.FindIndexByName(argument.name.c_str());
      const bool existed = slot >= 0;
      VARCONTAINER before;
      if (existed) {
        auto* variable = static_cast<VARCONTAINER*>(engine_.variables.At(slot));
        before = *variable;
        *variable = argument;
      } else {
        slot = engine_.CreateNewVar(argument);
        if (slot < 0) continue;  // a full table: nothing bound, nothing to undo
      }
      auto* bound = static_cast<VARCONTAINER*>(engine_.variables.At(slot));
      // Held, so that the object is still this variable when the call is over
      // and not another that took its address.
      saved_.push_back({MathObjectHold(bound), bound, existed, std::move(before)});
    }
  }

  ~ParameterScope() {
    try {
      for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        const int slot = engine_.variables.IndexOf(it->variable);
        if (slot < 0) continue;  // gone from the table while the call ran
        if (it->existed) *it->variable = it->value;
        else engine_.variables.DeleteAt(slot);
      }
    } catch (...) {
      // Out of memory while restoring: the values stay as the call left them.
    }
  }

  ParameterScope(const ParameterScope&) = delete;
  ParameterScope& operator=(const ParameterScope&) = delete;

private:
  struct Saved {
    MathObjectHold hold;
    VARCONTAINER* variable;
    bool existed;
    VARCONTAINER value;  // what a variable that existed held before the call
  };
  MATHENGINE& engine_;
  std::vector<Saved> saved_;
};

// The caller's variables that the engine lacks, so the body sees them; a
// name the engine has keeps the engine's value, and calls add nothing twice.
void ImportVariables(MATHENGINE& caller, MATHENGINE& engine) {
  const MathObjectContainer& from = caller.variables;
  for (int32_t i = 0; i <= from.lastIndex && i < from.capacity; ++i) {
    const auto* variable = static_cast<const VARCONTAINER*>(from.At(i));
    if (variable && engine.variables.FindIndexByName(variable->name.c_str()) < 0) engine.CreateNewVar(*variable);
  }
}

}  // namespace

bool SMathTextFunction::Calc(VARCONTAINER& result, ResourceManager* caller) {
  // Calls nest in calls: the depth is held to the evaluator's budget, and a
  // limit that trips ends the whole evaluation, not just this call.
  FormulaNestingScope nesting;
  ScriptRunScope work;
  ScriptRunScope::CountCall();
  // The body may define this function anew: the object stays for the call,
  // and the new definition serves later calls. The arguments are taken first,
  // since a call of this function from the body fills its slots again.
  const MathObjectHold self(this);
  const std::vector<VARCONTAINER> arguments(params, params + std::clamp<int32_t>(paramCount, 0, kMaxFunctionParams));
  MATHENGINE* run = engine;
  std::unique_ptr<ResourceManager> temporary;
  if (!run) {
    temporary = std::make_unique<ResourceManager>();
    run = temporary.get();
  }
  if (caller && static_cast<MATHENGINE*>(caller) != run) ImportVariables(*caller, *run);
  ParameterScope parameters(*run, arguments);
  AnsiString errorText;
  try {
    run->ParseSource(body, false);
  } catch (const EMathLimit&) {
    throw;
  } catch (const Exception& e) {
    errorText = e.Message;
  }
  const int slot = run->variables.FindIndexByName(name.c_str());
  if (slot >= 0) result = *static_cast<const VARCONTAINER*>(run->variables.At(slot));
  else result.SetText(errorText);
  return true;
}

int UserFuncContainer::CreateNewTextFunc(const char* head, const char* body, MATHENGINE* engine) {
  if (!head) head = "";
  auto function = std::make_unique<SMathTextFunction>();
  function->body = AnsiString(body);
  function->engine = engine;
  const char* c = head;
  while (IsScriptNameChar(*c)) ++c;
  function->SetName(AnsiString(std::string_view(head, size_t(c - head))));
  while (*c && *c != ')') {
    if (!IsScriptNameChar(*c)) {
      ++c;
      continue;
    }
    const char* start = c;
    while (IsScriptNameChar(*c)) ++c;
    if (function->paramCount < kMaxFunctionParams) {
      VARCONTAINER& slot = function->params[function->paramCount++];
      slot.SetName(AnsiString(std::string_view(start, size_t(c - start))));
      slot.SetNumber(0);
    }
  }
  return Register(std::move(function));
}
