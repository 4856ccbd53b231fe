// RecordDays: the times of a parsing's records, day by day, and the range a
// run takes from its files once their records are known.
//
// The range is where the records lie, not what a file's first and last
// lines tell: records within a gap (a week) of each other belong together,
// and a small group beyond such a gap at the start or the end of the time
// (a clock set wrong, a line pasted in from another log, a small file of
// such lines) is left out and counted apart, so a few odd times never decide
// the range, wherever in a file they stand. A record stamped more than a day
// after the run's clock (a clock gone wrong on the server) is no request at
// all and is left out, whatever its share and whether or not it chains with
// the rest, while most records lie before that clock. What stays is cut to
// its last year.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"

// A time with a date: a time of day alone (day 0, 30 December 1899) is no
// time, and neither is one beyond the calendar's last year.
constexpr double kFirstDatedTime = 1.0;
constexpr double kPastCalendarTime = 2958466.0;  // 1 January 10000
inline bool HasDate(double time) { return time >= kFirstDatedTime && time < kPastCalendarTime; }

// How far after the run's clock (UTC) a record must lie to lie in the
// future: W3C times are local and may run up to 14 hours ahead of UTC.
constexpr double kFutureMarginDays = 1.0;

// The days of a parsing's records: per day the records the parsing counted
// within the range it took (`inside`), and those it set aside outside it;
// apart from both, those that lie in the future of the clock given at the
// clearing (`ahead`).
class RecordDays {
public:
  struct Tally {
    int64_t count = 0;
    double earliest = 0, latest = 0;
    void Add(double time) {
      if (count++ == 0 || time < earliest) earliest = time;
      if (time > latest) latest = time;
    }
  };
  struct Day {
    Tally inside, aside, ahead;
  };

  // Every record forgotten. From now on a record more than kFutureMarginDays
  // after `clock` is tallied in its day's `ahead` (0: none is).
  void Clear(double clock = 0);
  // A record's time, which has a date (HasDate). Put in place: it runs for
  // every line, and the lines of one day mostly come together.
  void Add(double time, bool inside) {
    const auto day = int64_t(time);
    if (day != cachedDay_ || !cached_) [[unlikely]]
      cached_ = DayOf(cachedDay_ = day);
    (time > aheadFrom_ ? cached_->ahead : inside ? cached_->inside : cached_->aside).Add(time);
    (inside ? inside_ : aside_).Add(time);
  }
  // Every record counted within the range, and every one set aside.
  const Tally& Inside() const { return inside_; }
  const Tally& Aside() const { return aside_; }
  // Whether a record set aside may lie within [lo, hi]: a day's records set
  // aside are known by their earliest and latest time only, and those ahead
  // of the clock together with any counted there.
  bool AsideMayLieWithin(double lo, double hi) const;
  // By day number (the whole days of the time), in time order.
  const std::map<int64_t, Day>& Days() const { return days_; }

private:
  // The day's tally, made when new. A line written late goes to any day of
  // many: each is found by one look in a hash index of the map's nodes,
  // which stay where they are, instead of a walk down the map.
  Day* DayOf(int64_t day);
  std::map<int64_t, Day> days_;
  FlatIndex<Day*> nodes_;
  int64_t cachedDay_ = 0;
  Day* cached_ = nullptr;
  Tally inside_, aside_;
  double aheadFrom_ = kPastCalendarTime;
};

// A stretch of time whose records a parsing did not read (a file the range
// left unread): it takes part in the range as a stretch of records that is
// never a stray.
struct UnreadSpan {
  double first = 0, last = 0;
};

// The range the records of `days` give, with the stretches of `unread`.
// The records ahead of the clock the days were cleared with, `clock`, are
// left out while the records at or before it are at least half of all
// (otherwise the clock, not the records, is taken to be wrong). The other
// records, and days of them, that lie within `gapDays` of each other chain
// into groups, and a group, or a few, at the start or the end of the time
// that together hold only a small share of the records (IsStrayShare) are
// strays, left out (KeptStretches). What stays is cut to its last `maxDays`
// when longer (`cut`). With no record and no stretch, the range is
// [spanLo, spanHi].
struct RangeFound {
  double lo = 0, hi = 0;
  bool cut = false;
};
RangeFound RangeFromRecords(double spanLo, double spanHi, const RecordDays& days, double gapDays, double maxDays,
                            double clock, const std::vector<UnreadSpan>& unread = {});

// Whether `part` records (or bytes) of `all` at the start or the end of the
// time, beyond a gap from the rest, are strays: fewer than one in
// kStrayShareDivisor, or a single record where the rest hold at least
// kStrayRestForOne. `single`: `part` counts records, one of which is one
// record (not bytes).
constexpr int64_t kStrayShareDivisor = 100;
constexpr int64_t kStrayRestForOne = 10;
inline bool IsStrayShare(int64_t part, int64_t all, bool single) {
  if (part <= 0 || part >= all) return false;
  if (part * kStrayShareDivisor < all) return true;
  return single && part == 1 && all - part >= kStrayRestForOne;
}

// Stretches of time, each with a weight (records, bytes), in order of their
// first time.
struct TimeStretch {
  double first = 0, last = 0;
  int64_t weight = 0;
  bool neverStray = false;
};

// The stretches chained into groups: a stretch that starts within `gapDays`
// of the latest end so far joins the group before it.
struct StretchGroup {
  std::size_t begin = 0, end = 0;  // the first and the last stretch
  double first = 0;
  int64_t weight = 0;
  bool neverStray = false;
};
std::vector<StretchGroup> ChainStretches(const std::vector<TimeStretch>& stretches, double gapDays);

// Whether the stretches that start at or before `clock` hold at least half
// of the weight: otherwise the clock, not the records, is taken to be wrong,
// and nothing is judged by it.
bool ClockHolds(const std::vector<TimeStretch>& stretches, double clock);
// How many of `groups` (in time order) stay once those in the future of
// `clock` go: the groups that start more than kFutureMarginDays after it,
// whatever their weight, while the clock holds for `stretches` (ClockHolds);
// at least one stays.
std::size_t GroupsUpToTheClock(const std::vector<StretchGroup>& groups, const std::vector<TimeStretch>& stretches,
                               double clock);

// The stretches chained (ChainStretches), and the groups left out: first
// those in the future (GroupsUpToTheClock); then, of the rest, the groups
// at the start and at the end that are strays (IsStrayShare, `single` as
// there) unless they hold a stretch that is never a stray. At least one
// group stays. The indices of the first and the last stretch kept.
std::pair<std::size_t, std::size_t> KeptStretches(const std::vector<TimeStretch>& stretches, double gapDays, bool single,
                                                  double clock);

// How far apart records still belong together: a gap wider than this ends a
// group.
constexpr double kRecordGapDays = 7.0;
