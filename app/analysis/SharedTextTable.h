// What a run worked out of each distinct text it met: the user agents (their
// robot id and one shared copy for the visits) and the URI endings (their URL
// kinds). A log repeats a few hundred such texts over millions of lines, so
// one look-up per distinct text saves most of the work.
//
// The parsing threads read and fill the table at once: a look-up takes no
// lock; a text not met before is added under the table's lock, where its
// value is made once. An entry stays where it is until Clear, which no other
// thread may overlap; the owner clears it at the start of a run, since the
// knowledge base may be reloaded between runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

template <class Value>
class SharedTextTable {
public:
  // Beyond this many texts Get answers null, so a log of endless distinct
  // texts cannot grow the table without bound.
  static constexpr size_t kMaxTexts = 65536;

  struct Entry {
    uint32_t mixed = 0;
    std::string text;
    Value value;
  };

  SharedTextTable() = default;
  SharedTextTable(const SharedTextTable&) = delete;
  SharedTextTable& operator=(const SharedTextTable&) = delete;
  ~SharedTextTable() { delete[] slots_.load(std::memory_order_relaxed); }

  // The entry of text, its value made by make() when the text is new; null
  // when the table is full. `hash` is any hash of the text the caller has at
  // hand (a record's field hash); equal texts must bring equal hashes.
  template <class Make>
  const Entry* Get(std::string_view text, uint32_t hash, Make&& make) {
    const uint32_t mixed = Mix(hash, text.size());
    if (const Entry* found = Find(slots_.load(std::memory_order_acquire), text, mixed)) return found;
    std::lock_guard lock(mutex_);
    Slot* slots = slots_.load(std::memory_order_relaxed);
    // Another thread may have added it since the look-up above.
    if (const Entry* found = Find(slots, text, mixed)) return found;
    if (entries_.size() >= kMaxTexts) return nullptr;
    if (!slots) {
      slots = new Slot[kSlots];
      slots_.store(slots, std::memory_order_release);
    }
    // Made in place: a value may hold atomics, which do not move.
    std::unique_ptr<Entry> entry(new Entry{mixed, std::string(text), make()});
    size_t i = mixed & kMask;
    while (slots[i].load(std::memory_order_relaxed)) i = (i + 1) & kMask;
    slots[i].store(entry.get(), std::memory_order_release);
    entries_.push_back(std::move(entry));
    return entries_.back().get();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    if (Slot* slots = slots_.load(std::memory_order_relaxed))
      for (size_t i = 0; i < kSlots; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
    entries_.clear();
  }

  size_t Size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

private:
  using Slot = std::atomic<const Entry*>;
  // Twice the most texts, so a probe stays short.
  static constexpr size_t kSlots = kMaxTexts * 2;
  static constexpr size_t kMask = kSlots - 1;

  static uint32_t Mix(uint32_t hash, size_t length) {
    uint32_t h = (hash & 0xFFFFu) ^ uint32_t(length) << 16;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
  }
  static const Entry* Find(const Slot* slots, std::string_view text, uint32_t mixed) {
    if (!slots) return nullptr;
    for (size_t i = mixed & kMask;; i = (i + 1) & kMask) {
      const Entry* e = slots[i].load(std::memory_order_acquire);
      if (!e) return nullptr;
      if (e->mixed == mixed && e->text == text) return e;
    }
  }

  std::atomic<Slot*> slots_{nullptr};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Entry>> entries_;
};
