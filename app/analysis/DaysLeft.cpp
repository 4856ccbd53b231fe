/*
 * Keeps days in a list in the order left, an index from each day's address to its place, and a
 * heap of due counts. Taking a day off empties its slot; a heap entry left behind is dropped on
 * reaching the top. Compacting renumbers the places in all three, so a place held across Take may
 * be stale.
 */
#include "app/analysis/DaysLeft.h"

#include <algorithm>
#include <functional>

namespace {

// Standard heaps put the largest on top; reversed, the smallest due comes up, ties by lowest
// place.
constexpr auto kLaterFirst = std::greater<std::pair<uint64_t, uint32_t>>();

}  // namespace

void DaysLeft::Leave(Day* day, uint64_t due) {
  if (placeOf_.Find(KeyOf(day))) return;
  // The maximum itself must stay unused as a place: TakeFirstDue reads it as none found.
  if (order_.size() >= std::numeric_limits<uint32_t>::max()) Compact();
  const auto place = uint32_t(order_.size());
  order_.push_back(Left{day, due});
  placeOf_.Set(KeyOf(day), place);
  PushDue(due, place);
  ++alive_;
}

bool DaysLeft::ComeBack(const Day* day) {
  const uint32_t* place = placeOf_.Find(KeyOf(day));
  if (!place) return false;
  Take(*place);
  return true;
}

uint64_t DaysLeft::NextDue() {
  while (!dues_.empty() && !Holds(dues_.front())) PopDue();
  return dues_.empty() ? kNoneDue : dues_.front().first;
}

DaysLeft::Day* DaysLeft::TakeFirstDue(uint64_t lines, bool all) {
  uint32_t first = std::numeric_limits<uint32_t>::max();
  if (all) {
    for (size_t at = head_; at < order_.size(); ++at)
      if (order_[at].day) {
        first = uint32_t(at);
        break;
      }
  } else {
    // Those due come first off the heap; of them, the one left first goes,
    // the others back on.
    dueNow_.clear();
    while (!dues_.empty() && dues_.front().first <= lines) {
      if (Holds(dues_.front())) dueNow_.push_back(dues_.front());
      PopDue();
    }
    // With lines at 100, of (40, 7) and (90, 3) place 3 goes and (40, 7) returns.
    for (const auto& due : dueNow_) first = std::min(first, due.second);
    // Done before Take, whose compaction would make these places stale.
    for (const auto& due : dueNow_)
      if (due.second != first) PushDue(due.first, due.second);
  }
  if (first == std::numeric_limits<uint32_t>::max()) return nullptr;
  // Read first, as Take nulls the slot.
  Day* const day = order_[first].day;
  Take(first);
  return day;
}

void DaysLeft::PushDue(uint64_t due, uint32_t place) {
  dues_.emplace_back(due, place);
  std::push_heap(dues_.begin(), dues_.end(), kLaterFirst);
}

void DaysLeft::PopDue() {
  std::pop_heap(dues_.begin(), dues_.end(), kLaterFirst);
  dues_.pop_back();
}

void DaysLeft::Take(uint32_t place) {
  placeOf_.Erase(KeyOf(order_[place].day));
  order_[place].day = nullptr;
  --alive_;
  while (head_ < order_.size() && !order_[head_].day) ++head_;
  // With 10 days left, 84 slots stay and 85 are compacted.
  if (order_.size() > 2 * alive_ + 64) Compact();
}

void DaysLeft::Compact() {
  // In place, each day moved no later than it was: the room stays made, and
  // the days left go on being left and taken without an allocation.
  dues_.clear();
  size_t kept = 0;
  for (size_t at = 0; at < order_.size(); ++at) {
    const Left left = order_[at];
    if (!left.day) continue;
    const auto place = uint32_t(kept);
    order_[kept++] = left;
    placeOf_.Set(KeyOf(left.day), place);
    dues_.emplace_back(left.due, place);
  }
  order_.resize(kept);
  std::make_heap(dues_.begin(), dues_.end(), kLaterFirst);
  // Slot 0 now holds a day, unless none is left.
  head_ = 0;
}

void DaysLeft::Clear() {
  order_.clear();
  dues_.clear();
  placeOf_.Clear();
  head_ = alive_ = 0;
}
