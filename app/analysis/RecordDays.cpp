/*
 * Works out the time range of a run from per-day tallies of its records. RangeFromRecords turns
 * the days and the unread spans into stretches sorted by start; KeptStretches chains them into
 * groups and drops stray groups at both ends and those ahead of a clock that the records bear out.
 * The sorting must come first, since the chaining and the clock test on groups rely on time order.
 */
#include "app/analysis/RecordDays.h"

#include <algorithm>

RecordDays::Day* RecordDays::DayOf(int64_t day) {
  // Keyed away from the index's empty key, which no day then reaches.
  const uint64_t key = uint64_t(day) + (uint64_t(1) << 62);
  if (Day* const* known = nodes_.Find(key)) return *known;
  // The index points into the ordered map, whose entries stay put as days are added; both must be
  // emptied together.
  Day* const made = &days_[day];
  nodes_.Set(key, made);
  return made;
}

void RecordDays::Clear(double clock) {
  days_.clear();
  nodes_.Clear();
  cached_ = nullptr;
  inside_ = Tally{};
  aside_ = Tally{};
  aheadFrom_ = clock != 0 ? clock + kFutureMarginDays : kPastCalendarTime;
}

bool RecordDays::AsideMayLieWithin(double lo, double hi) const {
  if (aside_.count == 0 || aside_.latest < lo || aside_.earliest > hi) return false;
  // The walk starts a day below the truncated bound, so lo 100.7 begins at day 99, and each day's
  // own tallies decide.
  for (auto it = days_.lower_bound(int64_t(lo) - 1); it != days_.end() && double(it->first) <= hi; ++it)
    for (const Tally* aside : {&it->second.aside, &it->second.ahead})
      if (aside->count > 0 && aside->latest >= lo && aside->earliest <= hi) return true;
  return false;
}

// Expects stretches sorted by start. The gap is measured from the latest end so far, not the
// previous stretch's: with a gap of 2, stretches 1 to 10, 3 to 4 and 11 to 12 form one group.
std::vector<StretchGroup> ChainStretches(const std::vector<TimeStretch>& stretches, double gapDays) {
  std::vector<StretchGroup> groups;
  double reach = 0;
  for (size_t i = 0; i < stretches.size(); ++i) {
    const TimeStretch& s = stretches[i];
    if (groups.empty() || s.first > reach + gapDays) {
      groups.push_back({i, i, s.first, 0, false});
      reach = s.last;
    }
    StretchGroup& g = groups.back();
    g.end = i;
    g.weight += s.weight;
    g.neverStray = g.neverStray || s.neverStray;
    reach = std::max(reach, s.last);
  }
  return groups;
}

// The clock is believed when at least half the weight starts at or before it: 3 of 6 holds, 2 of 5
// does not, and no weight at all never does.
bool ClockHolds(const std::vector<TimeStretch>& stretches, double clock) {
  int64_t total = 0, atOrBefore = 0;
  for (const TimeStretch& s : stretches) {
    total += s.weight;
    if (s.first <= clock) atOrBefore += s.weight;
  }
  return total > 0 && atOrBefore * 2 >= total;
}

size_t GroupsUpToTheClock(const std::vector<StretchGroup>& groups, const std::vector<TimeStretch>& stretches,
                          double clock) {
  size_t hi = groups.size();
  // The groups start in time order, so those in the future are the last.
  if (ClockHolds(stretches, clock))
    while (hi > 1 && groups[hi - 1].first > clock + kFutureMarginDays) --hi;
  return hi;
}

// The pair holds the first and last stretch kept, both inclusive. Empty input also gives {0, 0},
// so callers must check for it first.
std::pair<size_t, size_t> KeptStretches(const std::vector<TimeStretch>& stretches, double gapDays, bool single,
                                        double clock) {
  const std::vector<StretchGroup> groups = ChainStretches(stretches, gapDays);
  if (groups.empty()) return {0, 0};
  size_t lo = 0;
  const size_t hi = GroupsUpToTheClock(groups, stretches, clock);
  int64_t total = 0;
  for (size_t g = 0; g < hi; ++g) total += groups[g].weight;
  // The weights already dropped count towards the next test: for groups of 1, 1 and 98 the shares
  // asked about are 1, then 2 of 100. One group always stays.
  for (int64_t part = 0; hi - lo > 1 && !groups[lo].neverStray && IsStrayShare(part + groups[lo].weight, total, single);)
    part += groups[lo++].weight;
  size_t end = hi;
  for (int64_t part = 0;
       end - lo > 1 && !groups[end - 1].neverStray && IsStrayShare(part + groups[end - 1].weight, total, single);)
    part += groups[--end].weight;
  return {groups[lo].begin, groups[end - 1].end};
}

RangeFound RangeFromRecords(double spanLo, double spanHi, const RecordDays& days, double gapDays, double maxDays,
                            double clock, const std::vector<UnreadSpan>& unread) {
  // A day's records lie less than a day apart, so within a day no gap parts
  // them: a day joins whole once its nearest record does. Its records ahead
  // of the clock make a stretch of their own, which goes while the clock
  // holds.
  std::vector<TimeStretch> stretches, ahead;
  for (const auto& [number, d] : days.Days()) {
    const int64_t count = d.inside.count + d.aside.count;
    if (count > 0) {
      double first = d.inside.count > 0 ? d.inside.earliest : d.aside.earliest;
      if (d.inside.count > 0 && d.aside.count > 0) first = std::min(d.inside.earliest, d.aside.earliest);
      stretches.push_back({first, std::max(d.inside.latest, d.aside.latest), count, false});
    }
    if (d.ahead.count > 0) ahead.push_back({d.ahead.earliest, d.ahead.latest, d.ahead.count, false});
  }
  if (!ahead.empty()) {
    const size_t before = stretches.size();
    stretches.insert(stretches.end(), ahead.begin(), ahead.end());
    // The ahead stretches have their say in the vote before they can go: 10 records before the
    // clock outvote 4 ahead, while 4 before against 10 ahead keep them.
    if (ClockHolds(stretches, clock)) stretches.resize(before);
  }
  for (const UnreadSpan& span : unread) {
    if (span.first == 0 || span.last == 0) continue;
    // Weight 0 leaves the vote and the totals alone, while the true flag stops trimming at the
    // group holding this span.
    stretches.push_back({std::min(span.first, span.last), std::max(span.first, span.last), 0, true});
  }
  RangeFound found{spanLo, spanHi, false};
  if (!stretches.empty()) {
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const TimeStretch& a, const TimeStretch& b) { return a.first < b.first; });
    const auto [first, last] = KeptStretches(stretches, gapDays, true, clock);
    found.lo = stretches[first].first;
    found.hi = stretches[first].last;
    // The last stretch by start need not end last: 1 to 10 followed by 3 to 4 must give 10.
    for (size_t i = first; i <= last; ++i) {
      found.lo = std::min(found.lo, stretches[i].first);
      found.hi = std::max(found.hi, stretches[i].last);
    }
  }
  if (found.hi - found.lo > maxDays) {
    // The later end is kept: 0 to 400 with at most 365 days becomes 35 to 400.
    found.lo = found.hi - maxDays;
    found.cut = true;
  }
  return found;
}
