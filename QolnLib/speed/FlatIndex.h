// FlatIndex<V>: a hash index from 64-bit keys to small values, in one flat
// array with linear probing. The statistics keep one beside collections that
// take a look-up per log line; a node-based map costs an allocation per key,
// scattered reads per look-up and a long walk to free at the end of a run.
// Entries are added, overwritten or erased one by one, or all at once by
// Clear.
//
// FlatPositions: the same for 32-bit keys and the positions of their rows (0
// and up), in slots of 8 bytes: an integer collection keeps one per
// collection, and the client addresses of a run are numbered through one. A
// slot is empty while its position is negative, so every key can be stored.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/rtl/PagesAhead.h"

namespace flat_index_detail {

// Linear probing over slots that say themselves whether they are empty.
template <class Slot, class Key>
class Table {
  static_assert(std::is_trivially_destructible_v<Slot>);

public:
  Slot* Find(Key key) const {
    if (!slots_) return nullptr;
    for (uint64_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.Empty()) return nullptr;
      if (s.key == key) return &s;
    }
  }
  // The slot of key, made when missing.
  Slot& Place(Key key) {
    if ((used_ + 1) * 4 > (mask_ + 1) * 3 || !slots_) Grow();
    Slot& s = Probe(key);
    if (s.Empty()) {
      s.key = key;
      ++used_;
    }
    return s;
  }
  // Removes key's slot; false when there is none. The slots after it in its
  // run move back, so every key stays where its probe finds it.
  bool Erase(Key key) {
    if (!slots_) return false;
    uint64_t i = Home(key);
    for (;; i = (i + 1) & mask_) {
      if (slots_[i].Empty()) return false;
      if (slots_[i].key == key) break;
    }
    for (uint64_t j = i;;) {
      j = (j + 1) & mask_;
      if (slots_[j].Empty()) break;
      // A slot stays unless the hole lies between its home and it.
      const uint64_t home = Home(slots_[j].key);
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot();
    --used_;
    return true;
  }
  void Clear() {
    if (used_ == 0) return;
    for (uint64_t i = 0; i <= mask_ && slots_; ++i) slots_[i] = Slot();
    used_ = 0;
  }
  uint64_t Size() const { return used_; }
  // Room for `keys` keys in all, made at once rather than grown to.
  void Reserve(uint64_t keys) {
    uint64_t size = slots_ ? mask_ + 1 : 64;
    while (keys * 4 > size * 3) size *= 2;
    if (!slots_ || size > mask_ + 1) GrowTo(size);
  }

private:
  // Slots are made in room taken raw, whose pages are asked for before
  // every slot is written.
  struct FreeRoom {
    void operator()(Slot* p) const { ::operator delete[](p); }
  };
  std::unique_ptr<Slot[], FreeRoom> slots_;
  // Tables from this size ask for their pages in one call.
  static constexpr size_t kFreshFrom = size_t(16) << 10;
  uint64_t mask_ = 0;
  uint64_t used_ = 0;
  int shift_ = 64;

  // Fibonacci hashing spreads runs of neighbouring addresses.
  uint64_t Home(Key key) const { return (uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift_; }

  Slot& Probe(Key key) {
    for (uint64_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.Empty() || s.key == key) return s;
    }
  }

  void Grow() { GrowTo(slots_ ? (mask_ + 1) * 2 : 64); }

  void GrowTo(uint64_t size) {
    const uint64_t oldSize = slots_ ? mask_ + 1 : 0;
    std::unique_ptr<Slot[], FreeRoom> old = std::move(slots_);
    void* room = ::operator new[](size * sizeof(Slot));
    // Every slot is written at once below: from a few pages on, they come
    // in one call even where the heap's blocks lie around them.
    if (size * sizeof(Slot) >= kFreshFrom) FreshPagesNow(room, size * sizeof(Slot));
    slots_.reset(static_cast<Slot*>(room));
    for (uint64_t i = 0; i < size; ++i) ::new (&slots_[i]) Slot();
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
    for (uint64_t i = 0; i < oldSize; ++i)
      if (!old[i].Empty()) Probe(old[i].key) = old[i];
  }
};

}  // namespace flat_index_detail

template <class V>
class FlatIndex {
public:
  // The value stored under key, or null.
  V* Find(uint64_t key) {
    Slot* s = table_.Find(key);
    return s ? &s->value : nullptr;
  }
  const V* Find(uint64_t key) const { return const_cast<FlatIndex*>(this)->Find(key); }
  // Stores value under key, replacing what was there.
  void Set(uint64_t key, V value) { table_.Place(key).value = value; }
  // Set, and what was stored under key before (V{} when nothing was).
  V Exchange(uint64_t key, V value) {
    V& at = table_.Place(key).value;
    const V before = at;
    at = value;
    return before;
  }
  // Removes key with its value; false when it is not there.
  bool Erase(uint64_t key) { return table_.Erase(key); }
  // Empties the index, keeping its room.
  void Clear() { table_.Clear(); }
  uint64_t Size() const { return table_.Size(); }
  // Room for `keys` keys in all, made at once rather than grown to.
  void Reserve(uint64_t keys) { table_.Reserve(keys); }

private:
  // Keys here are at most 48 bits wide, so all ones never names one.
  static constexpr uint64_t kEmpty = ~uint64_t(0);
  struct Slot {
    uint64_t key = kEmpty;
    V value{};
    bool Empty() const { return key == kEmpty; }
  };
  flat_index_detail::Table<Slot, uint64_t> table_;
};

// About how many distinct keys there are among `keys`, leaving out `skip`
// (linear counting over one bit per key), so an index made of them can take
// its room at once: grown to it, each doubling takes fresh pages and gives
// the old ones back. Within a few hundredths, and never more than the keys.
inline uint64_t DistinctKeysAbout(std::span<const uint64_t> keys, uint64_t skip) {
  uint64_t n = 0;
  for (const uint64_t key : keys) n += key != skip;
  if (n < 64) return n;
  const int bitsShift = 64 - std::bit_width(std::bit_ceil(n) - 1);
  const uint64_t m = uint64_t(1) << (64 - bitsShift);
  std::vector<uint64_t> bits(m / 64, 0);
  for (const uint64_t key : keys) {
    if (key == skip) continue;
    // Mixed whole: keys that differ only in high bits (an address above a
    // small key) must land apart.
    uint64_t h = key ^ key >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    const uint64_t at = h >> bitsShift;
    bits[at >> 6] |= uint64_t(1) << (at & 63);
  }
  uint64_t set = 0;
  for (const uint64_t word : bits) set += uint64_t(std::popcount(word));
  if (set >= m) return n;
  const double about = double(m) * std::log(double(m) / double(m - set));
  return std::min<uint64_t>(n, uint64_t(about * 1.05) + 16);
}

class FlatPositions {
public:
  const int32_t* Find(uint32_t key) const {
    const Slot* s = table_.Find(key);
    return s ? &s->position : nullptr;
  }
  // Stores position (0 or more) under key, replacing what was there.
  void Set(uint32_t key, int32_t position) { table_.Place(key).position = position; }
  // Empties the index, keeping its room.
  void Clear() { table_.Clear(); }

private:
  struct Slot {
    uint32_t key = 0;
    int32_t position = -1;
    bool Empty() const { return position < 0; }
  };
  flat_index_detail::Table<Slot, uint32_t> table_;
};
