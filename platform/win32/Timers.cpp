/*
 * Keeps the running timers in one list and hands out a WM_TIMER message for the earliest due one
 * when TakeTimerMessage is called; nothing fires by itself. SetTimer stores an absolute due time
 * read from GetTickCount64, and TakeTimerMessage compares it with the same clock, so an injected
 * clock drives both. Timers leave the list through KillTimer, KillAllTimers or, when their window
 * is destroyed, ForgetWindowTimers.
 */
#include "platform/win32/Timers.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t due;
};

std::vector<Timer>& Timers() {
  static std::vector<Timer> timers;
  return timers;
}

// Timers due after this are left for later (see LimitTimersTo).
uint64_t& Cutoff() {
  static uint64_t cutoff = UINT64_MAX;
  return cutoff;
}

std::function<uint64_t()>& Clock() {
  static std::function<uint64_t()> clock;
  return clock;
}

}  // namespace

uint64_t GetTickCount64() {
  if (Clock()) return Clock()();
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return DWORD(GetTickCount64()); }

void SetTickClock(std::function<uint64_t()> clock) { Clock() = std::move(clock); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd != 0 && !IsWindow(hwnd)) return 0;
  elapseMs = std::clamp(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto& timers = Timers();
  if (hwnd == 0) {
    // A thread timer gets an id of its own unless it names one it already has.
    auto same = std::find_if(timers.begin(), timers.end(), [id](const Timer& t) { return t.hwnd == 0 && t.id == id; });
    if (id == 0 || same == timers.end()) {
      static UINT_PTR next = 0x7000;
      // Skips 0, which would read as failure, and ids that running thread timers hold. The counter
      // keeps its value between calls, so the first id given out is 0x7001.
      do ++next;
      while (next == 0 || std::any_of(timers.begin(), timers.end(),
                                      [](const Timer& t) { return t.hwnd == 0 && t.id == next; }));
      id = next;
    }
  }
  uint64_t due = GetTickCount64() + elapseMs;
  for (Timer& t : timers)
    if (t.hwnd == hwnd && t.id == id) {
      t = Timer{hwnd, id, elapseMs, proc, due};
      return id == 0 ? 1 : id;
    }
  timers.push_back(Timer{hwnd, id, elapseMs, proc, due});
  // A window timer may have id 0. The call returns 1 for it because 0 means failure, but the timer
  // is stored under 0 and KillTimer finds it only by 0.
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

size_t ActiveTimerCount() { return Timers().size(); }

void KillAllTimers() { Timers().clear(); }

// The installed function holds the this pointer, so the object must outlive its use as the clock.
ManualTickClock::ManualTickClock(uint64_t start) : now_(start) {
  SetTickClock([this] { return now_; });
}

ManualTickClock::~ManualTickClock() { SetTickClock(nullptr); }

namespace windowsys {

void ForgetWindowTimers(HWND hwnd) {
  std::erase_if(Timers(), [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

bool TakeTimerMessage(HWND filter, bool remove, MSG* msg) {
  const uint64_t now = GetTickCount64();
  Timer* best = nullptr;
  for (Timer& t : Timers()) {
    if (t.due > now || t.due > Cutoff()) continue;
    if (filter != 0 && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  POINT pt{};
  GetCursorPos(&pt);
  *msg = MSG{best->hwnd, WM_TIMER, WPARAM(best->id), reinterpret_cast<LPARAM>(best->proc), DWORD(now), pt};
  // Counts from now and not from the old due time: a 100 ms timer due at 1000 and taken at 1350 is
  // next due at 1450, with one message for the whole delay. Without remove it stays due and is
  // found again.
  if (remove) best->due = now + best->elapse;
  return true;
}

uint64_t LimitTimersTo(uint64_t dueAtMost) {
  uint64_t previous = Cutoff();
  Cutoff() = dueAtMost;
  return previous;
}

// Ignores the cutoff and may give a time already past; dueMs is left alone when no timer runs.
bool NextTimerDue(uint64_t* dueMs) {
  if (Timers().empty()) return false;
  uint64_t due = Timers().front().due;
  for (const Timer& t : Timers()) due = std::min(due, t.due);
  *dueMs = due;
  return true;
}

bool IsTimerProc(HWND hwnd, uintptr_t id, LRESULT (*proc)(HWND, UINT, uintptr_t, DWORD)) {
  return std::any_of(Timers().begin(), Timers().end(),
                     [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

}  // namespace windowsys
