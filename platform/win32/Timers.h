// Window timers and the millisecond clock they run on. WM_TIMER is made by
// the message loop when a timer is due and nothing else is waiting; a timer
// that fell behind fires once, not once per missed period. Tests inject the
// clock and move it forward themselves.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32/Win32Types.h"

using UINT_PTR = uintptr_t;
using TIMERPROC = LRESULT (*)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Milliseconds since an arbitrary start (the injected clock when one is set).
uint64_t GetTickCount64();
DWORD GetTickCount();
// Installs a clock (an empty function restores the real one).
void SetTickClock(std::function<uint64_t()> clock);

// A timer of a window (replacing one with the same id) or, with hwnd 0, a
// new one whose id is returned. The elapse is clamped to 10 ms .. 0x7FFFFFFF.
// With proc, DispatchMessage calls proc instead of the window procedure.
// 0 when hwnd is not a window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Number of running timers: the leak check of tests.
size_t ActiveTimerCount();
// Stops every timer (tests start clean).
void KillAllTimers();

// A clock for tests: install it, then Advance it.
class ManualTickClock {
public:
  explicit ManualTickClock(uint64_t start = 1000);
  ~ManualTickClock();  // restores the real clock
  ManualTickClock(const ManualTickClock&) = delete;
  ManualTickClock& operator=(const ManualTickClock&) = delete;

  void Advance(uint64_t ms) { now_ += ms; }
  uint64_t Now() const { return now_; }

private:
  uint64_t now_;
};
