// RecordDays: the times of a parsing's records, day by day, and the range a
// run takes from its files once their records are known.
//
// The span that the files' first and last lines tell is widened by the
// records read close to it: across every day that lies no more than a gap
// (a week) from the range so far, again and again. Records beyond such a
// gap (a clock set wrong, a line pasted in from another log) are left out
// and counted apart, so a few odd times never decide the range. What stays
// is cut to its last year, as a range the files' ends gave alone.
#pragma once

#include <cstdint>
#include <map>

// A time with a date: a time of day alone (day 0, 30 December 1899) is no
// time, and neither is one beyond the calendar's last year.
constexpr double kFirstDatedTime = 1.0;
constexpr double kPastCalendarTime = 2958466.0;  // 1 January 10000
inline bool HasDate(double time) { return time >= kFirstDatedTime && time < kPastCalendarTime; }

// The days of a parsing's records: per day the records the parsing counted
// within the range it took (`inside`), and those it set aside outside it.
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
    Tally inside, aside;
  };

  void Clear();
  // A record's time, which has a date (HasDate). Put in place: it runs for
  // every line, and the lines of one day mostly come together.
  void Add(double time, bool inside) {
    const auto day = int64_t(time);
    if (day != cachedDay_ || !cached_) [[unlikely]]
      cached_ = &days_[cachedDay_ = day];
    (inside ? cached_->inside : cached_->aside).Add(time);
    (inside ? inside_ : aside_).Add(time);
  }
  // Every record counted within the range, and every one set aside.
  const Tally& Inside() const { return inside_; }
  const Tally& Aside() const { return aside_; }
  // Whether a record set aside may lie within [lo, hi]: a day's records set
  // aside are known by their earliest and latest time only.
  bool AsideMayLieWithin(double lo, double hi) const;
  // By day number (the whole days of the time), in time order.
  const std::map<int64_t, Day>& Days() const { return days_; }

private:
  std::map<int64_t, Day> days_;
  int64_t cachedDay_ = 0;
  Day* cached_ = nullptr;
  Tally inside_, aside_;
};

// The range that [spanLo, spanHi] gives with the records of `days`: widened
// across every day of records that lies at most `gapDays` from it, then cut
// to its last `maxDays` when longer (`cut`).
struct RangeFound {
  double lo = 0, hi = 0;
  bool cut = false;
};
RangeFound RangeFromRecords(double spanLo, double spanHi, const RecordDays& days, double gapDays, double maxDays);

// How far from the range its files' ends tell records still widen it.
constexpr double kRecordGapDays = 7.0;
