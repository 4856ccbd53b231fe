/*
 * Keeps one bit set per slot mirroring the keys of the collection seen there, so a key is appended
 * only once without searching the collection. A record is trusted only while the collection's
 * pointer, key count and change count all match; otherwise it is rebuilt from the keys themselves.
 */
#include "app/analysis/PeriodAddressSets.h"

#include <typeinfo>

#include "app/statistics/vIntCollection.h"

void PeriodAddressSets::Mark(Seen& seen, uint32_t number) {
  std::vector<uint64_t>& bits = seen.bits;
  const size_t word = number / 64;
  if (word >= bits.size()) {
    // Grows by half again beyond need: with no words yet, number 130 falls in word 2, giving 3
    // words and room for 192 numbers.
    bits.resize(word + 1 + bits.size() / 2);
    seen.numbers = uint32_t(bits.size() * 64);
  }
  bits[word] |= uint64_t(1) << (number % 64);
}

uint32_t PeriodAddressSets::NumberOfAfresh(uint32_t address) {
  if (const int32_t* known = numbers_.Find(address)) return uint32_t(*known);
  numbers_.Set(address, int32_t(next_));
  return next_++;
}

void PeriodAddressSets::ReadAfresh(Seen& seen, vIntCollection* set) {
  seen.set = set;
  seen.bits.clear();
  seen.numbers = 0;
  for (int32_t i = 0; i < set->keys.count; ++i) Mark(seen, NumberOf(uint32_t(set->keys.data[i])));
  seen.keys = set->keys.count;
  seen.changes = set->Changes();
}

void PeriodAddressSets::AddAfresh(vIntCollection* set, int slot, uint32_t address, uint32_t number) {
  // A collection that keeps more than keys (counts, records) takes its own way.
  if (!set || slot < 0 || slot >= kSlots || typeid(*set) != typeid(vIntCollection)) {
    if (set) set->AddKey(int32_t(address));
    // What the slot read is no longer the set there.
    if (slot >= 0 && slot < kSlots) seen_[size_t(slot)].set = nullptr;
    return;
  }
  Seen& seen = seen_[size_t(slot)];
  if (seen.set != set || seen.keys != set->keys.count || seen.changes != set->Changes()) ReadAfresh(seen, set);
  if (Has(seen, number)) return;
  Mark(seen, number);
  set->keys.Add(int32_t(address));
  // Keeps the record in step with the append, or the next Add would reread the whole set.
  ++seen.keys;
}

void PeriodAddressSets::Clear() {
  numbers_ = FlatPositions();
  next_ = 0;
  // Otherwise NumberOf could answer with a number given before the clearing.
  lastKnown_ = false;
  for (Seen& seen : seen_) seen = Seen();
}
