#include "app/statistics/vAInfo.h"

#include <memory>

#include "app/statistics/vIntCollection.h"
#include "app/statistics/vVisitCollection.h"

vAInfo::vAInfo(vAModule* owner) : module(owner), wholeRange(owner) {
  Clear();
  // Readers index the series by period type, where days of the month (2)
  // come before months (3).
  seriesByPeriodType.Add(&hours);
  seriesByPeriodType.Add(&daysOfWeek);
  seriesByPeriodType.Add(&daysOfMonth);
  seriesByPeriodType.Add(&months);
  seriesByPeriodType.Add(&dates);
  FillSeries(hours, 24, ptHours);
  FillSeries(daysOfWeek, 7, ptDaysOfWeek);
  FillSeries(months, 12, ptMonths);
  FillSeries(daysOfMonth, 31, ptDaysOfMonth);
  wholeRange.visitors->spendCollector = this;
  wholeRange.visitors->foldSpentVisits = true;
  // Its visits stay to the end of a run; those no request can continue are
  // kept packed meanwhile.
  wholeRange.visitors->storesSuperseded = true;
}

vAInfo::~vAInfo() = default;

void vAInfo::FillSeries(vIntervalSeries& series, int count, int8_t periodType) {
  for (int i = 0; i < count; ++i) {
    auto interval = std::make_unique<vOneTimeIntervalInterest>(module);
    interval->visitors->spendCollector = this;
    interval->periodType = periodType;
    interval->periodIndex = i;
    series.Add(interval.release());
  }
}

void vAInfo::Clear() {
  linesProcessed = 0;
  curDateIndex = -1;
  curHour = nullptr;
  curDayOfWeek = nullptr;
  curMonth = nullptr;
  curDayOfMonth = nullptr;
  curDate = nullptr;
  wholeRange.Reset(wholeRange.visitors);
  // The fixed series count client addresses, not visits: their "Visitors" is
  // the address set, emptied with every run.
  for (vIntervalSeries* series : {&hours, &daysOfWeek, &months, &daysOfMonth}) {
    for (auto* node = series->first; node; node = node->next) node->item->Reset(node->item->visitorKeys);
  }
}
