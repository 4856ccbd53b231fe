// The address sets of the hours, weekdays, months and days of month: every
// counted line adds its client's address to four of them. Each address gets
// a number for the run, and each set keeps the numbers it holds as bits, so
// a line costs one look-up of its address and four bit tests, and the sets'
// own collections keep no index of their keys.
#pragma once

#include <array>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"
#include "app/statistics/vIntCollection.h"


class PeriodAddressSets {
public:
  // 24 hours, 7 weekdays, 12 months, 31 days of month.
  static constexpr int kSlots = 74;
  static constexpr int kWeekdaySlot = 24, kMonthSlot = 31, kMonthDaySlot = 43;

  // The address's number, given the first time it is asked for. A client's
  // lines often follow one another: the last answer is kept at hand.
  uint32_t NumberOf(uint32_t address) {
    if (address == lastAddress_ && lastKnown_) return lastNumber_;
    lastNumber_ = NumberOfAfresh(address);
    lastAddress_ = address;
    lastKnown_ = true;
    return lastNumber_;
  }
  // Appends the address to the set's keys unless the set holds it already,
  // as vIntCollection::AddKey does. `slot` names the set; a set whose keys
  // changed behind this record's back (cleared, sorted, keys removed or
  // appended by others) is read afresh first.
  void Add(vIntCollection* set, int slot, uint32_t address, uint32_t number) {
    // Nearly every line finds its address in a set read before: answered
    // here, without a call. Only a plain key set is ever read.
    if (set && slot >= 0 && slot < kSlots) {
      const Seen& seen = seen_[size_t(slot)];
      if (seen.set == set && seen.keys == set->keys.count && seen.changes == set->Changes() && Has(seen, number))
        return;
    }
    AddAfresh(set, slot, address, number);
  }
  // Forgets every number and record, their room given back: a new run, or
  // the end of the counting (lines counted after it number their addresses
  // afresh, and each set is read again).
  void Clear();

private:
  struct Seen {
    const vIntCollection* set = nullptr;
    std::vector<uint64_t> bits;
    uint32_t numbers = 0;   // bits.size() * 64, kept at hand for the test
    int32_t keys = 0;       // the set's key count this record knows of
    uint32_t changes = 0;   // the set's Changes() when it was read
  };
  uint32_t NumberOfAfresh(uint32_t address);
  void ReadAfresh(Seen& seen, vIntCollection* set);
  void AddAfresh(vIntCollection* set, int slot, uint32_t address, uint32_t number);
  static bool Has(const Seen& seen, uint32_t number) {
    return number < seen.numbers && (seen.bits.data()[number / 64] >> (number % 64) & 1) != 0;
  }
  static void Mark(Seen& seen, uint32_t number);
  FlatPositions numbers_;
  uint32_t next_ = 0;
  uint32_t lastAddress_ = 0, lastNumber_ = 0;
  bool lastKnown_ = false;
  std::array<Seen, kSlots> seen_;
};
