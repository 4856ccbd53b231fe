#include "QolnLib/speed/SleepWord.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

// A wake that came after the ticket was read and before the sleep is not
// lost: the sleep returns at once.
TEST(SleepWord, ASleepOnAStaleTicketReturnsAtOnce) {
  SleepWord word;
  const uint32_t ticket = word.Ticket();
  word.WakeOne();
  EXPECT_NE(word.Ticket(), ticket);
  word.Sleep(ticket);
  word.WakeAll();
  word.Sleep(ticket);
}

namespace {

// One value handed back and forth between two threads, each always
// sleeping until its turn, as a hand-over does with its state under a mutex.
struct PingPong {
  std::mutex mutex;
  SleepWord changed;
  int value = 0;
  std::vector<int> seen;

  void WaitFor(int parity, int last) {
    std::unique_lock lock(mutex);
    while (value % 2 != parity && value < last) {
      const uint32_t ticket = changed.Ticket();
      lock.unlock();
      changed.Sleep(ticket);
      lock.lock();
    }
  }
  void Step() {
    {
      std::lock_guard lock(mutex);
      seen.push_back(value);
      ++value;
    }
    changed.WakeAll();
  }
};

}  // namespace

// Thousands of turns, each a sleep and a wake on one word, all come: a wake
// lost between reading the ticket and sleeping would stop the test here.
TEST(SleepWord, TwoThreadsTakingTurnsNeverMissAWake) {
  constexpr int kTurns = 20000;
  PingPong game;
  std::thread other([&] {
    for (int turn = 1; turn < kTurns; turn += 2) {
      game.WaitFor(1, kTurns);
      game.Step();
    }
  });
  for (int turn = 0; turn < kTurns; turn += 2) {
    game.WaitFor(0, kTurns);
    game.Step();
  }
  other.join();
  ASSERT_EQ(game.seen.size(), size_t(kTurns));
  for (int i = 0; i < kTurns; ++i) ASSERT_EQ(game.seen[size_t(i)], i);
}

// WakeAll reaches every sleeper of the word.
TEST(SleepWord, WakeAllWakesEverySleeper) {
  std::mutex mutex;
  SleepWord word;
  bool go = false;
  int woken = 0;
  std::vector<std::thread> sleepers;
  for (int i = 0; i < 4; ++i)
    sleepers.emplace_back([&] {
      std::unique_lock lock(mutex);
      while (!go) {
        const uint32_t ticket = word.Ticket();
        lock.unlock();
        word.Sleep(ticket);
        lock.lock();
      }
      ++woken;
    });
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  word.WakeAll();
  for (std::thread& t : sleepers) t.join();
  EXPECT_EQ(woken, 4);
}
