// FlatIndex<V>: a hash index from 64-bit keys to small values, in one flat
// array with linear probing. The statistics keep one beside collections that
// take a look-up per log line; a node-based map costs an allocation per key,
// scattered reads per look-up and a long walk to free at the end of a run.
// Entries are only added or overwritten; removal is Clear.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

template <class V>
class FlatIndex {
public:
  // The value stored under key, or null.
  V* Find(uint64_t key) {
    if (!slots_) return nullptr;
    for (uint64_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == key) return &s.value;
      if (s.key == kEmpty) return nullptr;
    }
  }
  const V* Find(uint64_t key) const { return const_cast<FlatIndex*>(this)->Find(key); }

  // Stores value under key, replacing what was there.
  void Set(uint64_t key, V value) {
    if ((used_ + 1) * 4 > (mask_ + 1) * 3 || !slots_) Grow();
    Slot* s = Place(key);
    if (s->key == kEmpty) {
      s->key = key;
      ++used_;
    }
    s->value = value;
  }

  // Empties the index, keeping its room.
  void Clear() {
    if (used_ == 0) return;
    for (uint64_t i = 0; i <= mask_ && slots_; ++i) slots_[i].key = kEmpty;
    used_ = 0;
  }

  uint64_t Size() const { return used_; }

  // Starts loading the slot where a look-up of key begins.
  void Prefetch(uint64_t key) const {
    if (slots_) __builtin_prefetch(&slots_[Home(key)]);
  }

private:
  // Keys here are at most 48 bits wide, so all ones never names one.
  static constexpr uint64_t kEmpty = ~uint64_t(0);
  struct Slot {
    uint64_t key = kEmpty;
    V value{};
  };

  std::unique_ptr<Slot[]> slots_;
  uint64_t mask_ = 0;
  uint64_t used_ = 0;
  int shift_ = 64;

  uint64_t Home(uint64_t key) const {
    // Fibonacci hashing spreads runs of neighbouring addresses.
    return (key * 0x9E3779B97F4A7C15ull) >> shift_;
  }

  Slot* Place(uint64_t key) {
    for (uint64_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == key || s.key == kEmpty) return &s;
    }
  }

  void Grow() {
    const uint64_t oldSize = slots_ ? mask_ + 1 : 0;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    const uint64_t size = oldSize ? oldSize * 2 : 64;
    slots_ = std::make_unique<Slot[]>(size);
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
    for (uint64_t i = 0; i < oldSize; ++i)
      if (old[i].key != kEmpty) *Place(old[i].key) = old[i];
  }
};

// FlatPositions: the same for 32-bit keys and the positions of their rows
// (0 and up), in slots of 8 bytes: an integer collection keeps one per
// collection, and the address sets of the hours, weekdays, days of month
// and months hold every client address of the range. A slot is empty while
// its position is negative, so every key can be stored.
class FlatPositions {
public:
  const int32_t* Find(uint32_t key) const {
    if (!slots_) return nullptr;
    for (uint32_t i = Home(key);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.position < 0) return nullptr;
      if (s.key == key) return &s.position;
    }
  }

  // Stores position (0 or more) under key, replacing what was there.
  void Set(uint32_t key, int32_t position) {
    if ((used_ + 1) * 4 > (mask_ + 1) * 3 || !slots_) Grow();
    Slot* s = Place(key);
    if (s->position < 0) {
      s->key = key;
      ++used_;
    }
    s->position = position;
  }

  // Empties the index, keeping its room.
  void Clear() {
    if (used_ == 0) return;
    for (uint32_t i = 0; i <= mask_ && slots_; ++i) slots_[i].position = -1;
    used_ = 0;
  }

  void Prefetch(uint32_t key) const {
    if (slots_) __builtin_prefetch(&slots_[Home(key)]);
  }

private:
  struct Slot {
    uint32_t key = 0;
    int32_t position = -1;
  };

  std::unique_ptr<Slot[]> slots_;
  uint32_t mask_ = 0;
  uint32_t used_ = 0;
  int shift_ = 32;

  uint32_t Home(uint32_t key) const { return uint32_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) >> shift_; }

  Slot* Place(uint32_t key) {
    for (uint32_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.position < 0 || s.key == key) return &s;
    }
  }

  void Grow() {
    const uint32_t oldSize = slots_ ? mask_ + 1 : 0;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    const uint32_t size = oldSize ? oldSize * 2 : 64;
    slots_ = std::make_unique<Slot[]>(size);
    mask_ = size - 1;
    shift_ = 32 - std::countr_zero(size);
    for (uint32_t i = 0; i < oldSize; ++i)
      if (old[i].position >= 0) *Place(old[i].key) = old[i];
  }
};
