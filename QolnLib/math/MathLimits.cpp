#include "QolnLib/math/MathLimits.h"

#include <pthread.h>

#include <exception>

#include "QolnLib/math/MathErrors.h"

namespace {

// What the limits count for the evaluations under way on a thread. A helper
// thread that carries an evaluation on takes its caller's counts over and
// hands them back, while the caller waits.
struct EvaluationCounts {
  int32_t nesting = 0;
  int32_t runDepth = 0;
  int64_t callsInRun = 0;
  int32_t evaluations = 0;
};

thread_local EvaluationCounts counts;

// The room kept for what runs between two checks. A level takes at most about
// 1.4 KB of stack in the optimised build and 3.5 KB in the sanitizer build (a
// script-function call, four levels, 3.6 KB and 9.5 KB), so this is ample,
// unwinding and error reports included, and also clears the 1 MB gap the
// kernel keeps below a main stack that may grow without limit.
constexpr uintptr_t kStackReserve = uintptr_t(2) << 20;
// A helper's stack, the size of an ordinary thread's: thousands of levels,
// and where those run out, the next helper takes over. Kept that small since
// the sanitizer clears the shadow of the whole stack in use at every throw,
// which deep in a large stack would make each error cost milliseconds.
constexpr size_t kHelperStackSize = size_t(8) << 20;

thread_local uintptr_t stackLow = 0;  // the lowest address of this thread's stack; 0 until asked

uintptr_t StackLow() {
  if (stackLow == 0) {
    stackLow = 1;  // unknown: never running low
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* address = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &address, &size) == 0 && address) stackLow = uintptr_t(address);
      pthread_attr_destroy(&attr);
    }
  }
  return stackLow;
}

}  // namespace

void RaiseLimitError(int code) {
  GlobalParseCurrentError = ParseErrorMessage(code, {});
  throw EMathLimit(GlobalParseCurrentError);
}

FormulaNestingScope::FormulaNestingScope() {
  if (counts.nesting >= kMaxFormulaNesting) RaiseLimitError(mpeNestingTooDeep);
  ++counts.nesting;
}

FormulaNestingScope::~FormulaNestingScope() { --counts.nesting; }

ScriptRunScope::ScriptRunScope() {
  if (counts.runDepth++ == 0) counts.callsInRun = 0;
}

ScriptRunScope::~ScriptRunScope() { --counts.runDepth; }

void ScriptRunScope::CountCall() {
  if (++counts.callsInRun > kMaxCallsPerRun) RaiseLimitError(mpeTooManyCalls);
}

EvaluationScope::EvaluationScope() { ++counts.evaluations; }

EvaluationScope::~EvaluationScope() { --counts.evaluations; }

bool EvaluationScope::UnderWay() { return counts.evaluations > 0; }

bool StackRunningLow() {
  const uintptr_t here = uintptr_t(__builtin_frame_address(0));
  const uintptr_t low = StackLow();
  return here > low && here - low < kStackReserve;
}

void RunOnFreshStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
    EvaluationCounts counts;
    std::exception_ptr error;
  } job{&work, counts, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kHelperStackSize);
  pthread_t helper;
  const int started = pthread_create(
      &helper, &attr,
      [](void* argument) -> void* {
        Job& job = *static_cast<Job*>(argument);
        counts = job.counts;
        try {
          (*job.work)();
        } catch (...) {
          job.error = std::current_exception();
        }
        job.counts = counts;
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  // Without a helper the nesting can go no deeper.
  if (started != 0) RaiseLimitError(mpeNestingTooDeep);
  pthread_join(helper, nullptr);
  counts = job.counts;
  if (job.error) std::rethrow_exception(job.error);
}
