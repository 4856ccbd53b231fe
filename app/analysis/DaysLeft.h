// DaysLeft: the days the counting left and has not finished yet, in the order
// they were left, each with the count of lines at which it is due. Lines
// written late jump between many days, each jump leaving one day and coming
// back to another: so leaving, coming back and the next due each take steps
// that do not grow with the days left, and no allocation once room is made.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"

class vOneTimeIntervalInterest;

class DaysLeft {
public:
  using Day = vOneTimeIntervalInterest;
  static constexpr uint64_t kNoneDue = std::numeric_limits<uint64_t>::max();

  // The day is left, due at `due` lines; a day left already keeps its place.
  void Leave(Day* day, uint64_t due);
  // The counting came back to the day: true when it was left and waited.
  bool ComeBack(const Day* day);
  // The earliest due of the days left, kNoneDue when none is.
  uint64_t NextDue();
  // Of the days due at `lines` (every day with `all`), the one left first,
  // taken off; null when none is due.
  Day* TakeFirstDue(uint64_t lines, bool all);
  bool Empty() const { return alive_ == 0; }
  void Clear();

private:
  // In the order left; one taken off keeps its place, emptied, until the
  // emptied ones outnumber the rest.
  struct Left {
    Day* day;
    uint64_t due;
  };
  std::vector<Left> order_;
  size_t head_ = 0;  // none before it is left still
  size_t alive_ = 0;
  // Each day's place in order_, by its address.
  FlatIndex<uint32_t> placeOf_;
  // A heap of (due, place), the earliest on top; an entry whose place was
  // emptied since is passed over when it comes up.
  std::vector<std::pair<uint64_t, uint32_t>> dues_;
  std::vector<std::pair<uint64_t, uint32_t>> dueNow_;
  static uint64_t KeyOf(const Day* day) { return uint64_t(reinterpret_cast<uintptr_t>(day)); }
  bool Holds(const std::pair<uint64_t, uint32_t>& due) const { return order_[due.second].day != nullptr; }
  void PushDue(uint64_t due, uint32_t place);
  void PopDue();
  void Take(uint32_t place);
  // The places laid anew without the emptied ones.
  void Compact();
};
