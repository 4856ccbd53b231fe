#include "QolnLib/math/MathLimits.h"

#include <pthread.h>

#include <exception>

#include "QolnLib/math/MathErrors.h"

namespace {

// What the limits count for one evaluation. A helper thread that carries an
// evaluation on counts in its caller's, which waits meanwhile.
struct EvaluationCounts {
  int32_t nesting = 0;
  int32_t runDepth = 0;
  int64_t callsInRun = 0;
  int32_t evaluations = 0;
};

thread_local EvaluationCounts ownCounts;
thread_local EvaluationCounts* sharedCounts = nullptr;

EvaluationCounts& Counts() {
  if (!sharedCounts) sharedCounts = &ownCounts;
  return *sharedCounts;
}

// The room one nesting level may need before the next one checks: a level of
// the sanitizer build takes a few kilobytes, a script-function call about ten.
constexpr uintptr_t kStackReserve = uintptr_t(1) << 20;
// A helper's stack: room for several thousand levels of the sanitizer build.
constexpr size_t kHelperStackSize = size_t(64) << 20;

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
  EvaluationCounts& counts = Counts();
  if (counts.nesting >= kMaxFormulaNesting) RaiseLimitError(mpeNestingTooDeep);
  ++counts.nesting;
}

FormulaNestingScope::~FormulaNestingScope() { --Counts().nesting; }

ScriptRunScope::ScriptRunScope() {
  EvaluationCounts& counts = Counts();
  if (counts.runDepth++ == 0) counts.callsInRun = 0;
}

ScriptRunScope::~ScriptRunScope() { --Counts().runDepth; }

void ScriptRunScope::CountCall() {
  if (++Counts().callsInRun > kMaxCallsPerRun) RaiseLimitError(mpeTooManyCalls);
}

EvaluationScope::EvaluationScope() { ++Counts().evaluations; }

EvaluationScope::~EvaluationScope() { --Counts().evaluations; }

bool EvaluationScope::UnderWay() { return Counts().evaluations > 0; }

bool StackRunningLow() {
  const uintptr_t here = uintptr_t(__builtin_frame_address(0));
  const uintptr_t low = StackLow();
  return here > low && here - low < kStackReserve;
}

void RunOnFreshStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
    EvaluationCounts* counts;
    std::exception_ptr error;
  } job{&work, &Counts(), nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kHelperStackSize);
  pthread_t helper;
  const int started = pthread_create(
      &helper, &attr,
      [](void* argument) -> void* {
        Job& job = *static_cast<Job*>(argument);
        sharedCounts = job.counts;
        try {
          (*job.work)();
        } catch (...) {
          job.error = std::current_exception();
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  // Without a helper the nesting can go no deeper.
  if (started != 0) RaiseLimitError(mpeNestingTooDeep);
  pthread_join(helper, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}
