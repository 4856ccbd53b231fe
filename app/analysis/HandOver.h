// HandOver: items passed from one thread to the next in order, and back
// again empty, for the stages of the threaded reading of a log.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "QolnLib/speed/SleepWord.h"

// A moment's pause in a spin loop, which leaves the core to its other thread.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Items handed from one thread to the next in order, and back again empty.
// A thread that finds nothing to take spins a little, then sleeps; whoever
// puts an item wakes one sleeper of its side only, and only when there is
// one: waking every waiter on every hand-over, and the thread switches that
// follow, cost more than the work of a batch on a busy machine. The faster
// side of a hand-over would still sleep and be woken for nearly every item,
// so it may be left asleep until a few are there for it. An item has a
// `count`, which is cleared as it comes back empty.
template <class Item>
class HandOver {
public:
  // The producer's next item to fill; null once the taker gave up.
  Item* TakeEmpty() {
    SpinUntil([&] { return emptyCount_.load(std::memory_order_acquire) > 0 || abandoned_.load(std::memory_order_acquire); });
    // Items held back on the way back come back sooner.
    if (HandOver* returning = returning_.load(std::memory_order_acquire);
        returning && emptyCount_.load(std::memory_order_acquire) == 0)
      returning->Kick();
    std::unique_lock lock(mutex_);
    ++emptyWaiters_;
    // About to sleep: a taker held back for more items gets those there are.
    if (empty_.empty() && nextFull_ < full_.size() && ClaimWake(fullWaiters_, fullWoken_)) fullChanged_.WakeOne();
    SleepUntil(lock, emptyChanged_, emptyWoken_,
               [&] { return abandoned_.load(std::memory_order_relaxed) || !empty_.empty(); });
    --emptyWaiters_;
    if (abandoned_.load(std::memory_order_relaxed)) return nullptr;
    Item* item = empty_.back();
    empty_.pop_back();
    emptyCount_.store(empty_.size(), std::memory_order_release);
    return item;
  }
  void PutFull(Item* item) {
    bool wake;
    {
      std::lock_guard lock(mutex_);
      full_.push_back(item);
      fullCount_.store(full_.size() - nextFull_, std::memory_order_release);
      wake = full_.size() - nextFull_ >= fullsToWake_ && ClaimWake(fullWaiters_, fullWoken_);
    }
    if (wake) fullChanged_.WakeOne();
  }
  // Wakes a taker asleep while items wait for it, whatever their number; a
  // producer that holds back wakes (WakeForFulls) calls it before it may
  // block on anything, so a taker never sleeps on items it could work on.
  void Kick() {
    if (fullCount_.load(std::memory_order_acquire) == 0) return;
    bool wake;
    {
      std::lock_guard lock(mutex_);
      wake = nextFull_ < full_.size() && ClaimWake(fullWaiters_, fullWoken_);
    }
    if (wake) fullChanged_.WakeOne();
  }
  // A taker that ran out of items sleeps until this many wait for it, so a
  // faster taker is woken once for every few items.
  // Either may be told while both sides run.
  void WakeForFulls(size_t n) {
    std::lock_guard lock(mutex_);
    fullsToWake_ = std::max<size_t>(1, n);
  }
  bool HasFull() const { return fullCount_.load(std::memory_order_acquire) > 0; }
  // The next item in order; null when the producer is done and every item
  // was taken.
  Item* TakeFull() {
    SpinUntil([&] { return fullCount_.load(std::memory_order_acquire) > 0 || done_.load(std::memory_order_acquire); });
    std::unique_lock lock(mutex_);
    ++fullWaiters_;
    // About to sleep: a producer held back for more empty items gets those
    // there are, or this side waits on it in turn.
    if (feedTaker_ && nextFull_ == full_.size() && !empty_.empty() && ClaimWake(emptyWaiters_, emptyWoken_))
      emptyChanged_.WakeOne();
    SleepUntil(lock, fullChanged_, fullWoken_,
               [&] { return done_.load(std::memory_order_relaxed) || nextFull_ < full_.size(); });
    --fullWaiters_;
    if (nextFull_ == full_.size()) return nullptr;
    Item* item = full_[nextFull_++];
    if (nextFull_ == full_.size()) {
      // The list starts over once every item was taken, so it stays short
      // however many pass.
      full_.clear();
      nextFull_ = 0;
    }
    fullCount_.store(full_.size() - nextFull_, std::memory_order_release);
    return item;
  }
  void PutEmpty(Item* item) {
    item->count = 0;
    bool wake;
    {
      std::lock_guard lock(mutex_);
      empty_.push_back(item);
      emptyCount_.store(empty_.size(), std::memory_order_release);
      wake = (empty_.size() >= emptiesToWake_ || (feedTaker_ && full_.size() - nextFull_ <= 1)) &&
             ClaimWake(emptyWaiters_, emptyWoken_);
    }
    if (wake) emptyChanged_.WakeOne();
  }
  void Done(std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex_);
      failure_ = failure;
      done_.store(true, std::memory_order_release);
    }
    fullChanged_.WakeAll();
  }
  void Abandon() {
    {
      std::lock_guard lock(mutex_);
      abandoned_.store(true, std::memory_order_release);
    }
    emptyChanged_.WakeAll();
  }
  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }
  void Seed(Item* item) {
    empty_.push_back(item);
    emptyCount_.store(empty_.size(), std::memory_order_relaxed);
  }
  // A producer that ran out of empty items sleeps until this many are back,
  // then fills them in one go: when it is the faster side, it is woken once
  // for every few items instead of for each. At most the number of items
  // seeded, so that every item coming back always wakes it in the end.
  void WakeForEmpties(size_t n) { emptiesToWake_ = std::max<size_t>(1, std::min(n, empty_.size())); }
  // Where the taker is the slower side, the producer held back for more
  // empty items is woken anyway as soon as the taker is about to run out:
  // each of its waits would hold up the whole run.
  void FeedTakerFirst() {
    std::lock_guard lock(mutex_);
    feedTaker_ = true;
  }
  // The hand-over whose taker sends this one's items back empty: a producer
  // about to wait for an empty item first wakes that taker if it was left
  // asleep on items it could work on. It may be told while the producer runs.
  void ReturnedThrough(HandOver* returning) { returning_.store(returning, std::memory_order_release); }

private:
  // A short spin before sleeping: the other side is often about to hand
  // over, and a sleeping thread may wait long for a processor once woken.
  // Short, since a spinning thread keeps a processor from the others.
  template <class Ready>
  static void SpinUntil(Ready ready) {
    for (int spin = 0; spin < kSpins && !ready(); ++spin) SpinPause();
  }
  // Sleeps, the lock let go, until the state the lock guards is ready; the
  // side that changes that state wakes the word after it let go of the lock.
  // A thread back from its sleep takes one of the wakes on their way to its
  // side, whichever thread it was meant for: the others still get theirs.
  template <class Ready>
  static void SleepUntil(std::unique_lock<std::mutex>& lock, SleepWord& word, int& woken, Ready ready) {
    while (!ready()) {
      const uint32_t ticket = word.Ticket();
      lock.unlock();
      word.Sleep(ticket);
      lock.lock();
      if (woken > 0) --woken;
    }
  }
  // Under the lock: whether a side's waiter is to be woken, which is so only
  // while some of them have no wake on its way yet. A thread woken but not
  // yet running is not woken again: each such wake was a call for nothing.
  static bool ClaimWake(int waiters, int& woken) {
    if (waiters <= woken) return false;
    ++woken;
    return true;
  }
  static constexpr int kSpins = 256;
  std::mutex mutex_;
  SleepWord emptyChanged_, fullChanged_;
  int emptyWaiters_ = 0, fullWaiters_ = 0;
  int emptyWoken_ = 0, fullWoken_ = 0;
  size_t emptiesToWake_ = 1, fullsToWake_ = 1;
  std::vector<Item*> empty_;
  std::vector<Item*> full_;
  size_t nextFull_ = 0;
  // Seen without the lock by a spinning thread.
  std::atomic<size_t> emptyCount_{0}, fullCount_{0};
  std::atomic<bool> done_{false}, abandoned_{false};
  std::exception_ptr failure_;
  std::atomic<HandOver*> returning_{nullptr};
  bool feedTaker_ = false;
};
