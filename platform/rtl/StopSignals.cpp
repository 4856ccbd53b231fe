#include "platform/rtl/StopSignals.h"

#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

volatile std::sig_atomic_t caught = 0;
// The handler stores through these; only lock-free atomics are safe there.
static_assert(std::atomic<uint8_t>::is_always_lock_free);
static_assert(std::atomic<std::atomic<uint8_t>*>::is_always_lock_free);
std::atomic<std::atomic<uint8_t>*> alsoSet{nullptr};
struct sigaction previous[kSignalCount] {};
bool installed[kSignalCount] = {};

// The watchdog of EndUnhonouredStop: woken by the handler (sem_post is safe
// there), or by the end of the TStopSignals, which disarms it first.
std::thread watchdog;
sem_t wake;
std::atomic<bool> watching{false};
std::atomic<bool> disarmed{false};
std::chrono::milliseconds graceTime{0};
TForcedEndWords endWords;
// The deferrals alive, and how long past the grace time they may last.
std::atomic<int> deferrals{0};
std::atomic<int64_t> deferralLongestMs{0};

// Who may touch the marks: nobody (Idle), a thread that changes them or holds
// the forced end off (Held), or the forced end, for good (Ending). The
// forced end reads the marks without a lock: none can change once it is
// Ending.
enum Phase : int { kIdle, kHeld, kEnding };
std::atomic<int> phase{kIdle};
thread_local int holdDepth = 0;
// Paths by mark number; an empty one is a free place. told: its removal
// counts for the forced end's line (a staged copy, not a file of the run's own).
struct Mark {
  std::string path;
  bool told = true;
};
std::vector<Mark> marks;
// Lines written before endLine, each with its line end; a forgotten one is
// empty.
std::vector<std::string> earlierLines;

extern "C" void OnStopSignal(int signal) {
  const int savedErrno = errno;
  if (caught == 0) caught = signal;
  if (std::atomic<uint8_t>* byte = alsoSet.load()) byte->store(1);
  if (watching.load()) sem_post(&wake);
  errno = savedErrno;
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

timespec Later(timespec from, std::chrono::milliseconds by) {
  const long long ns = from.tv_nsec + (by.count() % 1000) * 1000000LL;
  from.tv_sec += time_t(by.count() / 1000 + ns / 1000000000LL);
  from.tv_nsec = long(ns % 1000000000LL);
  return from;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

void Nap() {
  timespec step{0, 20 * 1000000L};
  nanosleep(&step, nullptr);
}

// Writes all of text to stdout, without allocating.
void WriteText(std::string_view rest) {
  while (!rest.empty()) {
    const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(size_t(n));
  }
}

// The decimal digits of a count, without allocating.
void WriteCount(long long count) {
  char digits[24];
  size_t at = sizeof digits;
  do {
    digits[--at] = char('0' + count % 10);
    count /= 10;
  } while (count > 0 && at > 0);
  WriteText(std::string_view(digits + at, sizeof digits - at));
}

// The process ends here; only async-signal-safe calls follow the Ending.
[[noreturn]] void EndNow(const timespec& signalled) {
  bool removed = false;
  for (const Mark& mark : marks)
    if (!mark.path.empty() && unlink(mark.path.c_str()) == 0 && mark.told) removed = true;
  for (const std::string& line : earlierLines) WriteText(line);
  if (!endWords.before.empty() || !endWords.after.empty()) {
    const timespec now = Now();
    WriteText(endWords.before);
    WriteCount(std::max<long long>(0, (long long)(now.tv_sec - signalled.tv_sec) - (now.tv_nsec < signalled.tv_nsec)));
    WriteText(removed ? endWords.afterRemoving : endWords.after);
    WriteText("\n");
  }
  _exit(StopSignalExitStatus(caught != 0 ? int(caught) : SIGTERM));
}

void Watch() {
  while (sem_wait(&wake) != 0 && errno == EINTR) {
  }
  if (disarmed.load()) return;
  const timespec signalled = Now();
  timespec deadline = Later(signalled, graceTime);
  bool waitedForDeferral = false;
  for (;;) {
    if (disarmed.load()) return;
    if (Before(Now(), deadline)) {
      Nap();
      continue;
    }
    if (deferrals.load() > 0) {
      const std::chrono::milliseconds longest(deferralLongestMs.load());
      if (Before(Now(), Later(signalled, graceTime + longest))) {
        waitedForDeferral = true;
        Nap();
        continue;
      }
    } else if (waitedForDeferral) {
      // The deferral ended in time: the run has its time again.
      waitedForDeferral = false;
      deadline = Later(Now(), graceTime);
      continue;
    }
    int expected = kIdle;
    if (phase.compare_exchange_strong(expected, kEnding)) EndNow(signalled);
    // Held off: the hold runs to its end, then the run has its time again.
    while (phase.load() == kHeld && !disarmed.load()) Nap();
    deadline = Later(Now(), graceTime);
  }
}

void Hold() {
  if (holdDepth++ > 0) return;
  int expected = kIdle;
  while (!phase.compare_exchange_weak(expected, kHeld)) {
    // The process is ending: nothing more may change.
    if (expected == kEnding)
      for (;;) pause();
    expected = kIdle;
    sched_yield();
  }
}

void Release() {
  if (--holdDepth == 0) phase.store(kIdle);
}

}  // namespace

TStopSignals::TStopSignals(std::atomic<uint8_t>* stopByte) {
  caught = 0;
  alsoSet.store(stopByte);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes carry on after the handler; the run notices the mark
  // where it polls for Stop.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    installed[i] = false;
    if (sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    if (kSignals[i] == SIGHUP && previous[i].sa_handler == SIG_IGN) continue;
    installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

TStopSignals::~TStopSignals() {
  for (int i = 0; i < kSignalCount; ++i)
    if (installed[i]) sigaction(kSignals[i], &previous[i], nullptr);
  if (watchdog.joinable()) {
    disarmed = true;
    sem_post(&wake);
    watchdog.join();
    watching = false;
    sem_destroy(&wake);
  }
  alsoSet.store(nullptr);
  caught = 0;
}

void TStopSignals::EndUnhonouredStop(std::chrono::milliseconds grace, TForcedEndWords words) {
  if (watchdog.joinable()) return;
  graceTime = grace;
  endWords = std::move(words);
  disarmed = false;
  if (sem_init(&wake, 0, 0) != 0) return;
  try {
    watchdog = std::thread(Watch);
  } catch (const std::system_error&) {
    // Without a thread to spare the stop still comes where the run polls.
    sem_destroy(&wake);
    return;
  }
  watching = true;
  // A signal that came before the watch began counts from now.
  if (caught != 0) sem_post(&wake);
}

int StopSignalCaught() { return caught; }

int RemoveOnForcedEnd(const std::string& path, ForcedEndRemoval removal) {
  if (path.empty()) return -1;
  THoldForcedEnd hold;
  const Mark mark{path, removal == ForcedEndRemoval::told};
  for (size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i].path.empty()) continue;
    marks[i] = mark;
    return int(i);
  }
  marks.push_back(mark);
  return int(marks.size() - 1);
}

int AddForcedEndLine(const std::string& line) {
  THoldForcedEnd hold;
  const std::string ended = line + '\n';
  for (size_t i = 0; i < earlierLines.size(); ++i)
    if (earlierLines[i] == ended) return int(i);
  earlierLines.push_back(ended);
  return int(earlierLines.size() - 1);
}

int AddForcedEndPlace() {
  THoldForcedEnd hold;
  earlierLines.emplace_back();
  return int(earlierLines.size() - 1);
}

void ReplaceForcedEndLine(int number, const std::string& line) {
  THoldForcedEnd hold;
  if (number >= 0 && size_t(number) < earlierLines.size())
    earlierLines[size_t(number)] = line.empty() ? std::string() : line + '\n';
}

void ForgetForcedEndLine(int number) {
  THoldForcedEnd hold;
  if (number >= 0 && size_t(number) < earlierLines.size()) earlierLines[size_t(number)].clear();
}

void ForgetForcedEndLines() {
  THoldForcedEnd hold;
  // Emptied, not dropped: a number handed out never comes to mean another line.
  for (std::string& line : earlierLines) line.clear();
}

void ForgetForcedEndMark(int mark) {
  THoldForcedEnd hold;
  if (mark >= 0 && size_t(mark) < marks.size()) marks[size_t(mark)].path.clear();
}

THoldForcedEnd::THoldForcedEnd() { Hold(); }

THoldForcedEnd::~THoldForcedEnd() { Release(); }

TDeferForcedEnd::TDeferForcedEnd(std::chrono::milliseconds longest) {
  // Not the lock the marks and lines are changed under: a forced end may
  // come while this lives, and must find them whole.
  if (deferrals.fetch_add(1) == 0 || longest.count() > deferralLongestMs.load())
    deferralLongestMs.store(longest.count());
}

TDeferForcedEnd::~TDeferForcedEnd() { deferrals.fetch_sub(1); }
