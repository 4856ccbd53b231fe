// The limits that keep an evaluation finite, and what they count. An
// evaluation is all that one formula or script sets off: nested parentheses,
// argument lists, if and else bodies and script-function calls, in whatever
// engine they run. The limits are counts, the same on every machine, so a
// script gives the same answer everywhere; a limit that trips ends the whole
// evaluation with its error (EMathLimit), which no call and no nested
// assignment on the way turns into a value.
//
// Deep nesting needs more stack than a thread may have: where the stack runs
// low, the evaluation goes on on a helper thread with a stack of its own while
// the calling thread waits, so the nesting limit, not the stack, decides how
// deep a script may go.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/rtl/Exceptions.h"

// How many levels of parentheses, argument lists, if and else bodies and
// script-function calls may be under way at once. A recursive script function
// takes about four levels a call (its call, its argument, its if body, the
// assignment that calls it), so this lets ordinary recursion go thousands deep.
constexpr int32_t kMaxFormulaNesting = 16384;

// A limit that tripped: "#Nesting too deep." or "#Too many calls.".
class EMathLimit : public Exception {
public:
  using Exception::Exception;
};

// Stores the limit's message as the last evaluator error and raises it.
[[noreturn]] void RaiseLimitError(int code);

// Holds one level of nesting for its lifetime; the level past the limit
// raises "#Nesting too deep.".
class FormulaNestingScope {
public:
  FormulaNestingScope();
  ~FormulaNestingScope();
  FormulaNestingScope(const FormulaNestingScope&) = delete;
  FormulaNestingScope& operator=(const FormulaNestingScope&) = delete;
};

// The work of one script run, counted over all it sets off: the outermost
// scope starts a fresh count. A recursion that branches would run for ages
// within the nesting limit; past kMaxCallsPerRun script-function calls every
// further call raises "#Too many calls.".
class ScriptRunScope {
public:
  static constexpr int64_t kMaxCallsPerRun = 10'000'000;

  ScriptRunScope();
  ~ScriptRunScope();
  ScriptRunScope(const ScriptRunScope&) = delete;
  ScriptRunScope& operator=(const ScriptRunScope&) = delete;

  // One more call; the one past the limit raises.
  static void CountCall();
};

// A formula evaluation under way (SFastMathParser::Exec).
class EvaluationScope {
public:
  EvaluationScope();
  ~EvaluationScope();
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;

  // Whether an evaluation is under way: a tripped limit then belongs to it.
  static bool UnderWay();
};

// Whether the stack has less room left than one more level may need.
bool StackRunningLow();
// Runs work on a helper thread with a large stack and waits for it; the
// limits' counts go with it, and what it throws is thrown here.
void RunOnFreshStack(const std::function<void()>& work);

// Apart from the levels themselves, so that they keep their frames small.
template <class Work>
[[gnu::noinline]] auto OnFreshStack(Work& work) -> decltype(work()) {
  using Result = decltype(work());
  if constexpr (std::is_void_v<Result>) {
    RunOnFreshStack(work);
  } else {
    std::optional<Result> result;
    RunOnFreshStack([&] { result.emplace(work()); });
    return std::move(*result);
  }
}

// work() here, or on a helper thread where this one's stack runs low.
template <class Work>
auto WithStackRoom(Work work) -> decltype(work()) {
  if (StackRunningLow()) return OnFreshStack(work);
  return work();
}
