// SleepWord: a word a thread sleeps on until another thread changes it and
// wakes it, for waits whose own state is kept elsewhere (under a mutex, or in
// an atomic flag). Unlike a condition variable it takes no mutex back on
// waking: glibc's wait marks the mutex contended as it takes it back, so its
// next unlock always made a wake call of its own, though nobody waited.
#pragma once

#include <atomic>
#include <cstdint>

class SleepWord {
public:
  // What the word holds now; a sleeper reads it while the state it waits on
  // still says wait, then sleeps only as long as the word still holds it.
  uint32_t Ticket() const { return word_.load(std::memory_order_acquire); }
  // Sleeps until the word no longer holds `ticket`, or returns at once when
  // it already changed. The caller looks at its state again.
  void Sleep(uint32_t ticket) const { word_.wait(ticket, std::memory_order_acquire); }
  // Changes the word and wakes one sleeper, or all; called after the state a
  // sleeper waits on changed.
  void WakeOne() {
    word_.fetch_add(1, std::memory_order_release);
    word_.notify_one();
  }
  void WakeAll() {
    word_.fetch_add(1, std::memory_order_release);
    word_.notify_all();
  }

private:
  std::atomic<uint32_t> word_{0};
};
