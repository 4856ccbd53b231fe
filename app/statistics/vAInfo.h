// vAInfo: the root of the analysis results. The analysis module holds one,
// built once with the module as owner. It keeps the whole-range interval, the
// four fixed series (hours, days of the week, months, days of the month), the
// per-run series of dates, the index of the five series by period type, and
// the intervals that the record being counted falls into.
//
// It is the spend collector of every visit collection; folding a closed visit
// into the statistics (AddSpentVisit) is the analysis engine's counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vDualList.h"
#include "app/statistics/PathsCountedAside.h"
#include "app/statistics/PeriodTypes.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "app/statistics/vSpendCollector.h"

class vAModule;
class vOneStrCollectionItem;

using vIntervalSeries = vDualList<vOneTimeIntervalInterest>;

class vAInfo : public vSpendCollector {
public:
  // The size of a processor's cache line.
  static constexpr size_t kCountingLine = 64;
  vAModule* module = nullptr;
  // A run may count in stages on threads of their own, each writing its own
  // group of the fields below for every line: each group has a cache line to
  // itself, or the line would go from processor to processor on every line.
  alignas(kCountingLine) int32_t linesProcessed = 0;  // records that passed the filter in the current run
  // The day's stage.
  alignas(kCountingLine) int32_t curDateIndex = -1;  // position in `dates` of the last record's interval; -1 none
  vOneTimeIntervalInterest* curDate = nullptr;
  // The periods' stage.
  alignas(kCountingLine) vOneTimeIntervalInterest* curHour = nullptr;
  vOneTimeIntervalInterest* curDayOfWeek = nullptr;
  vOneTimeIntervalInterest* curMonth = nullptr;
  vOneTimeIntervalInterest* curDayOfMonth = nullptr;
  // Field order is not period-type order: months come before days of month.
  alignas(kCountingLine) vIntervalSeries hours;
  vIntervalSeries daysOfWeek;
  vIntervalSeries months;
  vIntervalSeries daysOfMonth;
  vIntervalSeries dates;
  vArray<vIntervalSeries*> seriesByPeriodType;  // entry i: the series of period type i (0..4); owns nothing
  vOneTimeIntervalInterest wholeRange;
  // While set, the whole range's click paths of closing visits go there to be
  // counted aside instead of into its collection at once; not owned.
  PathsCountedAside* pathsAside = nullptr;

  // Builds the whole-range interval, resets, indexes the series and fills the
  // four fixed series (24, 7, 12 and 31 intervals); `dates` stays empty.
  explicit vAInfo(vAModule* owner);
  // Members go in reverse order: whole range, index, then the series from
  // `dates` back to `hours`, each deleting its intervals.
  ~vAInfo() override;

  vAInfo(const vAInfo&) = delete;
  vAInfo& operator=(const vAInfo&) = delete;

  // Resets the statistics before a run: counters and current intervals, the
  // whole range (visit collection as kind 17) and every interval of the fixed
  // series (address set as kind 17). `dates` is left for the next
  // CreateDayIntervals.
  void Clear();

  // Folds a closed visit into its interval: the visit extremes, entry and
  // exit pages, click paths (whole range only) and robots.
  void AddSpentVisit(vOneVisit* visit) override;
  // What AddSpentVisit counted of a visit when it closed, counted again for
  // a visit closed before (its interval's rows of those counted afresh).
  void CountClosedVisitAgain(vOneVisit* visit);
  // After the whole range's closing walk: what it found for its pages goes.
  void ForgetWalkedPages() { walkedPages_ = WalkedPages(); }

  // The series of a period type 0..4, or null (the whole range has none).
  vIntervalSeries* SeriesOf(int periodType) const {
    return periodType >= 0 && periodType < seriesByPeriodType.count ? seriesByPeriodType.data[periodType] : nullptr;
  }

private:
  // AddSpentVisit with the visit's pages given.
  void CountSpentVisit(vOneVisit* visit, int32_t pages);
  void FillSeries(vIntervalSeries& series, int count, int8_t periodType);
  // What the whole range's closing walk found for each page the store
  // numbered: its entry and exit rows and its number among the click paths'
  // pages. Kept for one walk only (`walk`), while no row goes or moves.
  struct WalkedPages {
    uint64_t walk = 0;
    std::vector<vOneStrCollectionItem*> entries;
    std::vector<vOneStrCollectionItem*> exits;
    std::vector<uint32_t> pathPages;
  };
  WalkedPages walkedPages_;
};
