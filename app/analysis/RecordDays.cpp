#include "app/analysis/RecordDays.h"

#include <algorithm>

void RecordDays::Clear() {
  days_.clear();
  cached_ = nullptr;
  inside_ = Tally{};
  aside_ = Tally{};
}

bool RecordDays::AsideMayLieWithin(double lo, double hi) const {
  if (aside_.count == 0 || aside_.latest < lo || aside_.earliest > hi) return false;
  for (auto it = days_.lower_bound(int64_t(lo) - 1); it != days_.end() && double(it->first) <= hi; ++it) {
    const Tally& aside = it->second.aside;
    if (aside.count > 0 && aside.latest >= lo && aside.earliest <= hi) return true;
  }
  return false;
}

RangeFound RangeFromRecords(double spanLo, double spanHi, const RecordDays& days, double gapDays, double maxDays) {
  RangeFound found{spanLo, spanHi, false};
  // A day's records lie less than a day apart, so within a day no gap ends
  // the widening: a day joins whole once its nearest record does.
  const auto earliest = [](const RecordDays::Day& d) {
    if (d.inside.count == 0) return d.aside.earliest;
    return d.aside.count == 0 ? d.inside.earliest : std::min(d.inside.earliest, d.aside.earliest);
  };
  const auto latest = [](const RecordDays::Day& d) { return std::max(d.inside.latest, d.aside.latest); };
  const std::map<int64_t, RecordDays::Day>& all = days.Days();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (latest(it->second) <= found.hi) continue;
    if (earliest(it->second) > found.hi + gapDays) break;
    found.hi = latest(it->second);
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (earliest(it->second) >= found.lo) continue;
    if (latest(it->second) < found.lo - gapDays) break;
    found.lo = earliest(it->second);
  }
  if (found.hi - found.lo > maxDays) {
    found.lo = found.hi - maxDays;
    found.cut = true;
  }
  return found;
}
