#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/statistics/VisitClients.h"
#include "app/statistics/vOneVisit.h"

namespace {

// Days of today, a time-out and a step that a double holds exactly, so a
// request "exactly the time-out" after a visit is one.
constexpr double kFirst = 45418.25, kLast = 45418.5;
constexpr double kTimeout = 1.0 / 32, kUnit = 1.0 / 1024;

double Up(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }
double Down(double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); }

// A request exactly the time-out after a visit's latest request, or before
// its earliest, still goes on with it; one unit (or the least step of a
// double) further does not. The searches over listed and stored visits, the
// tree's nodes and the counting that extends a visit all ask these.
TEST(VisitTimeOutTest, TheTimeOutHoldsUpToExactlyItsLength) {
  const struct {
    const char* name;
    double time;
    bool timedOut, predates;
  } cases[] = {
      {"within", kLast - kUnit, false, false},
      {"one unit before the time-out ends", kLast + kTimeout - kUnit, false, false},
      {"exactly the time-out after", kLast + kTimeout, false, false},
      {"a step past the time-out", Up(kLast + kTimeout), true, false},
      {"one unit past the time-out", kLast + kTimeout + kUnit, true, false},
      {"one unit inside the time-out before", kFirst - kTimeout + kUnit, false, false},
      {"exactly the time-out before", kFirst - kTimeout, false, false},
      {"a step before the time-out before", Down(kFirst - kTimeout), false, true},
      {"one unit before the time-out before", kFirst - kTimeout - kUnit, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vOneVisit::TimedOut(kLast, c.time, kTimeout), c.timedOut);
    EXPECT_EQ(vOneVisit::Predates(kFirst, c.time, kTimeout), c.predates);
    const bool within = !c.timedOut && !c.predates;
    EXPECT_EQ(vOneVisit::FallsWithin(kFirst, kLast, c.time, kTimeout), within);
    // A leaf of the time tree is one visit's span.
    EXPECT_EQ(VisitClients::FallsWithin(VisitClients::TimeSpan{kFirst, kLast}, c.time, kTimeout), within);
  }
}

// A node of the time tree spans its stretch of visits: the earliest first
// time to the latest last time. It may say a request falls within it when no
// visit below does (a gap between them), but never the other way round, at
// the time-outs' very ends either.
TEST(VisitTimeOutTest, ANodeHoldsEveryRequestAVisitBelowItHolds) {
  const VisitClients::TimeSpan early{kFirst, kFirst + kUnit}, late{kLast, kLast + 2 * kUnit};
  const VisitClients::TimeSpan node = early.With(late);
  EXPECT_EQ(node, (VisitClients::TimeSpan{kFirst, kLast + 2 * kUnit}));
  const double times[] = {kFirst - kTimeout - kUnit, Down(kFirst - kTimeout), kFirst - kTimeout,
                          kFirst + kUnit + kTimeout, Up(kFirst + kUnit + kTimeout),
                          (kFirst + kLast) / 2, kLast - kTimeout, Down(kLast - kTimeout),
                          kLast + 2 * kUnit + kTimeout, Up(kLast + 2 * kUnit + kTimeout)};
  for (const double time : times) {
    SCOPED_TRACE(time);
    const bool below = VisitClients::FallsWithin(early, time, kTimeout) ||
                       VisitClients::FallsWithin(late, time, kTimeout);
    EXPECT_TRUE(!below || VisitClients::FallsWithin(node, time, kTimeout));
  }
  // The gap between the two: the node may hold it, no visit does.
  const double gap = (kFirst + kLast) / 2;
  EXPECT_TRUE(VisitClients::FallsWithin(node, gap, kTimeout));
  EXPECT_FALSE(VisitClients::FallsWithin(early, gap, kTimeout));
  EXPECT_FALSE(VisitClients::FallsWithin(late, gap, kTimeout));
  // Beyond both ends the node holds nothing, nor does the span of no visit.
  EXPECT_FALSE(VisitClients::FallsWithin(node, Down(kFirst - kTimeout), kTimeout));
  EXPECT_FALSE(VisitClients::FallsWithin(node, Up(kLast + 2 * kUnit + kTimeout), kTimeout));
  EXPECT_FALSE(VisitClients::FallsWithin(VisitClients::kNoTimes, gap, kTimeout));
}

}  // namespace
