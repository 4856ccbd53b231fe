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
// call leaves its parameters behind.
class ParameterScope {
public:
  ParameterScope(MATHENGINE& engine, const std::vector<VARCONTAINER>& arguments) : engine_(engine) {
    saved_.reserve(arguments.size());
    for (const VARCONTAINER& argument : arguments) {
      const int slot = engine_.variables.FindIndexByName(argument.name.c_str());
      if (slot >= 0) {
        auto* variable = static_cast<VARCONTAINER*>(engine_.variables.At(slot));
        saved_.push_back({argument.name, true, *variable});
        *variable = argument;
      } else {
        saved_.push_back({argument.name, false, {}});
        engine_.CreateNewVar(argument);
      }
    }
  }

  ~ParameterScope() {
    try {
      for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->existed) {
          const int slot = engine_.variables.FindIndexByName(it->name.c_str());
          if (slot >= 0) *static_cast<VARCONTAINER*>(engine_.variables.At(slot)) = it->value;
        } else {
          engine_.variables.DeleteByName(it->name.c_str());
        }
      }
    } catch (...) {
      // Out of memory while restoring: the values stay as the call left them.
    }
  }

  ParameterScope(const ParameterScope&) = delete;
  ParameterScope& operator=(const ParameterScope&) = delete;

private:
  struct Saved {
    AnsiString name;
    bool existed;
    VARCONTAINER value;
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
