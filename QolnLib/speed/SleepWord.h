// SleepWord: a word a thread sleeps on until another thread changes it and
// wakes it, for waits whose own state is kept elsewhere (under a mutex, or in
// an atomic flag). Unlike a condition variable it takes no mutex back on
// waking: glibc's wait marks the mutex contended as it takes it back, so its
// next unlock always made a wake call of its own, though nobody waited. On
// Linux it calls the futex itself: std::atomic's wait and notify_one in its
// place, which spin and yield before they sleep, made whole runs of a
// million lines 3-4 % longer for the same processor time.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class SleepWord {
public:
  // What the word holds now; a sleeper reads it while the state it waits on
  // still says wait, then sleeps only as long as the word still holds it.
  uint32_t Ticket() const { return word_.load(std::memory_order_acquire); }
  // Sleeps until the word no longer holds `ticket` and a wake call came, or
  // returns at once when it already changed. May return for no reason: the
  // caller looks at its state again.
  void Sleep(uint32_t ticket) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, ticket, nullptr, nullptr, 0);
#else
    word_.wait(ticket, std::memory_order_acquire);
#endif
  }
  // Changes the word and wakes one sleeper, or all; called after the state a
  // sleeper waits on changed.
  void WakeOne() { Wake(1); }
  void WakeAll() { Wake(INT32_MAX); }

private:
  void Wake(int count) {
    word_.fetch_add(1, std::memory_order_release);
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
#else
    if (count == 1)
      word_.notify_one();
    else
      word_.notify_all();
#endif
  }

  std::atomic<uint32_t> word_{0};
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the kernel sees the word as a plain one");
};
