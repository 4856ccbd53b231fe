// The per-run series of date intervals and the weekday of a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/DateTime.h"

namespace {

double Day(int y, int m, int d) { return double(EncodeDate(uint16_t(y), uint16_t(m), uint16_t(d))); }

struct DayIntervals : ::testing::Test {
  vAInfo info{nullptr};
  std::vector<double> Starts() const {
    std::vector<double> out;
    for (int i = 0; i < info.dates.count; ++i) out.push_back(info.dates.itemPtrs.data[i]->startTime);
    return out;
  }
};

TEST_F(DayIntervals, OneIntervalPerMidnightBeforeTheDayAfterTo) {
  struct Case {
    double from, to;
    std::vector<double> starts;
  };
  const double j1 = Day(2009, 1, 1);
  const Case cases[] = {
      {j1 + 10.0 / 24, j1 + 2 + 15.0 / 24, {j1, j1 + 1, j1 + 2, j1 + 3}},
      {j1, j1 + 2, {j1, j1 + 1, j1 + 2}},
      {0, 0, {0}},
      {j1 + 4 + 10.0 / 24, j1 + 2 + 23.0 / 24, {}},
  };
  for (const Case& c : cases) {
    CreateDayIntervals(&info, j1, j1 + 9);  // a previous run's series, always replaced
    CreateDayIntervals(&info, c.from, c.to);
    EXPECT_EQ(Starts(), c.starts) << c.from << " .. " << c.to;
  }
}

TEST_F(DayIntervals, EveryIntervalIsAnEmptyCataloguedDateThatMeetsTheNext) {
  CreateDayIntervals(&info, Day(2009, 3, 1), Day(2009, 3, 5));
  ASSERT_EQ(info.dates.count, 5);
  for (int i = 0; i < info.dates.count; ++i) {
    const vOneTimeIntervalInterest* d = info.dates.itemPtrs.data[i];
    EXPECT_EQ(d->periodType, ptDates);
    EXPECT_EQ(d->periodIndex, i);
    EXPECT_EQ(d->endTime, d->startTime + 1.0);
    if (i > 0) {
      EXPECT_EQ(d->startTime, info.dates.itemPtrs.data[i - 1]->endTime);
    }
    EXPECT_EQ(d->catalogue.count, 31);
    EXPECT_EQ(d->visitors->spendCollector, &info);
    EXPECT_EQ(d->visitors->interval, d);
  }
}

TEST_F(DayIntervals, SeriesStopsAtTenThousandAndOne) {
  const double from = Day(2000, 1, 1);
  CreateDayIntervals(&info, from, from + 20000);
  ASSERT_EQ(info.dates.count, kMaxDayIntervals);
  EXPECT_EQ(info.dates.itemPtrs.data[0]->startTime, from);
  EXPECT_EQ(info.dates.itemPtrs.data[10000]->startTime, from + 10000);
  EXPECT_EQ(info.dates.itemPtrs.data[10000]->periodIndex, 10000);
}

TEST(WeekdayNumber, SundayIsOneSaturdaySeven) {
  struct Case {
    double time;
    int weekday;
  };
  const Case cases[] = {
      {0.0, 7},
      {0.75, 7},
      {1.0, 1},
      {Day(2009, 1, 1), 5},
      {Day(2009, 1, 1) + 0.999, 5},
      {Day(2009, 1, 3) + (86400.0 - 0.0004) / 86400.0, 1},  // Saturday, rounds into Sunday
      {Day(2024, 5, 7), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(WeekdayNumber(c.time), c.weekday) << c.time;
}

}  // namespace

// A day's visits that no request can continue any more (a client's but its
// newest) are packed while the day is counted, as the whole range's are;
// they still count and read back as before. The days take the number of
// open visits that starts the storing from their module's options.
TEST_F(DayIntervals, ADaysSupersededVisitsArePackedAsItIsCounted) {
  RunOptions options;
  options.firstStoredVisits = 8;
  vAModule module(options);
  const double j1 = Day(2009, 1, 1);
  CreateDayIntervals(&module.info, j1, j1);
  vVisitCollection* visits = module.info.dates.itemPtrs.data[0]->visitors;
  ASSERT_NE(visits, nullptr);
  EXPECT_EQ(visits->firstStoredVisits, 8);
  vOptStr page("/index.html");
  // Four clients, five visits each, an hour apart: beyond the time-out.
  for (int visit = 0; visit < 5; ++visit)
    for (uint32_t client = 1; client <= 4; ++client)
      ASSERT_NE(FindOrOpenVisit(visits, client, 0, 100, &page, j1 + (visit + client / 10.0) / 24.0), nullptr);
  EXPECT_GT(visits->StoredCount(), 0);
  EXPECT_EQ(visits->GetCount(), 20);
  // Each client's newest visit is still open to its next request.
  const double next = j1 + (4 + 0.45) / 24.0;
  for (uint32_t client = 1; client <= 4; ++client) {
    vOneVisit* newest = visits->FindActiveVisit(client, 0, nullptr, next);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->openHits, 1);
  }
  for (int i = 0; i < visits->GetCount(); ++i) EXPECT_EQ(visits->Visit(i)->ip, uint32_t(i % 4 + 1));
}
