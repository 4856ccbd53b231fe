// Visits: opened by a client's first request, extended inside the time-out,
// closed into entry and exit pages, paths, robots and the visit extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/analysis/VisitCounting.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/support/RunCapture.h"

namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr uint32_t kClientA = 0x0A000001;  // 10.0.0.1

class Visits : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* ext : {".html", ".php"}) helper.pageExts.Add(new zvar(ext));
    RegisterGlobalParseHelper(&helper);
  }
  void TearDown() override { ReleaseGlobalParseHelper(&helper); }

  vOneVisit* Request(vVisitCollection* visits, uint32_t address, int16_t client, const char* uri, int64_t bytes,
                     double time) {
    vOptStr text(uri);
    return FindOrOpenVisit(visits, address, client, bytes, &text, time);
  }
  int Count(vStrCollection* rows, const std::string& text) {
    vOneStrCollectionItem* row = rows->FindItem(text, StatTextHash(text));
    return row ? row->count : 0;
  }
  int Count(vPathCollection* rows, const std::string& text) { return rows->GetItemCount(rows->FindItem(text)); }

  vParseHelper helper;
  vAInfo info{nullptr};
  vVisitCollection* whole = info.wholeRange.visitors;
};

TEST_F(Visits, TimeOutBoundaryAt29And31MinutesAndOneVisitPerUserAgent) {
  const double t0 = 46000.5;
  vOneVisit* v = Request(whole, kClientA, 7, "/a.html", 100, t0);
  EXPECT_EQ(Request(whole, kClientA, 7, "/b.html", 50, t0 + 29 * kMinute), v);
  vOneVisit* otherAgent = Request(whole, kClientA, 8, "/a.html", 10, t0 + 30 * kMinute);
  EXPECT_NE(otherAgent, v);
  EXPECT_EQ(Request(whole, kClientA, 8, "/c.gif", 0, t0 + 31 * kMinute), otherAgent);
  vOneVisit* later = Request(whole, kClientA, 7, "/c.html", 10, t0 + 60 * kMinute);
  EXPECT_NE(later, v);
  EXPECT_EQ(whole->visits.count, 3);

  EXPECT_EQ(v->openHits, 2);
  EXPECT_EQ(v->openPages, 2);
  EXPECT_EQ(v->openOutBytes, 150);
  EXPECT_EQ(v->pages.Entry(), "/a.html");
  EXPECT_EQ(v->pages.Exit(), "/b.html");
  EXPECT_EQ(v->pages.Path(), "/a.html*/b.html");
  EXPECT_EQ(later->firstTime, t0 + 60 * kMinute);
}

TEST_F(Visits, ARequestExactlyOneTimeOutLaterExtendsAndALaterOneCloses) {
  helper.maxSessionTime = 0.5;
  vOneVisit* v = Request(whole, kClientA, 1, "/a.html", 10, 10.0);
  EXPECT_EQ(Request(whole, kClientA, 1, "/b.html", 10, 10.5), v);
  // The update itself closes a visit that lies more than the time-out back.
  vOptStr page("/c.html");
  UpdateVisit(v, &page, -30, 11.25);
  EXPECT_EQ(v->hitsTotal, 2);
  EXPECT_EQ(v->pagesTotal, 2);
  EXPECT_EQ(v->outBytesTotal, 20);
  EXPECT_FLOAT_EQ(v->lengthTotal, 0.5f);
  // ... and starts again from the request, totals kept.
  EXPECT_EQ(v->openHits, 1);
  EXPECT_EQ(v->openPages, 1);
  EXPECT_EQ(v->openOutBytes, 0);
  EXPECT_EQ(v->openInBytes, -30);
  EXPECT_EQ(v->pages.Entry(), "/c.html");
  EXPECT_EQ(Count(info.wholeRange.entryPages, "/a.html"), 1);
  EXPECT_EQ(Count(info.wholeRange.exitPages, "/b.html"), 1);
  EXPECT_EQ(Count(info.wholeRange.visitPaths, "/a.html*/b.html"), 1);
}

TEST_F(Visits, ClosingFoldsEachVisitOnceWithExtremesAndRobots) {
  Request(whole, 1, 1, "/a.html", 10, 10.0);
  Request(whole, 1, 1, "/b.html", 10, 10.01);
  Request(whole, 1, 1, "/b.html", 10, 10.02);
  vOneVisit* single = Request(whole, 2, 1, "/a.html", 10, 10.0);
  single->robotId = 5;
  vOneVisit* images = Request(whole, 3, 1, "/x.gif", 10, 10.0);

  CloseAllVisits(whole);
  CloseAllVisits(whole);  // a second pass finds nothing open

  EXPECT_EQ(Count(info.wholeRange.entryPages, "/a.html"), 1);
  EXPECT_EQ(Count(info.wholeRange.exitPages, "/b.html"), 1);
  EXPECT_EQ(Count(info.wholeRange.exitPages, "/a.html"), 0);  // a one-page visit is neither
  EXPECT_EQ(Count(info.wholeRange.visitPaths, "/a.html*/b.html*/b.html"), 1);
  EXPECT_EQ(info.wholeRange.robots->GetCount(), 1);
  EXPECT_EQ(info.wholeRange.robots->keys.data[0], 5);
  EXPECT_EQ(info.wholeRange.robots->counts.data[0], 1);
  EXPECT_EQ(single->hitsTotal, 1);
  EXPECT_TRUE(images->pages.Entry().empty());
  EXPECT_EQ(images->pagesTotal, 0);
  EXPECT_EQ(info.wholeRange.maxVisitPages, 3);
  EXPECT_EQ(info.wholeRange.minVisitPages, 0);  // the visit without pages
  EXPECT_NEAR(info.wholeRange.maxVisitLength, 0.02, 1e-9);
  EXPECT_NEAR(info.wholeRange.minVisitLength, 0.02, 1e-9);  // visits of one instant leave the length alone
}

// A client's lines need not come in time order: a visit's length is the time
// between its first and its last line either way round, in its totals and in
// the interval's extremes alike.
TEST_F(Visits, AVisitsLengthIsPositiveWhenItsSecondLineIsStampedFirst) {
  constexpr double kSecond = 1.0 / 86400;
  const double t0 = 45418.5;
  for (const double second : {t0 - 2 * kSecond, t0 + 2 * kSecond}) {
    SCOPED_TRACE(second < t0 ? "stamped 2 s before the first" : "stamped 2 s after the first");
    vAInfo run(nullptr);
    vVisitCollection* visits = run.wholeRange.visitors;
    vOneVisit* v = Request(visits, kClientA, 1, "/a.html", 10, t0);
    ASSERT_EQ(Request(visits, kClientA, 1, "/b.html", 10, second), v);
    CloseAllVisits(visits);
    EXPECT_NEAR(v->lengthTotal, 2 * kSecond, 1e-9);
    EXPECT_NEAR(run.wholeRange.maxVisitLength, 2 * kSecond, 1e-9);
    EXPECT_NEAR(run.wholeRange.minVisitLength, 2 * kSecond, 1e-9);
  }
}

// One client's lines in whatever order they are written: a visit runs from
// its earliest request to its latest, the next request is measured against
// the latest wherever its line came from, and a length is never negative.
// Each row's lines are counted as written and in time order; where a late
// line lies between two visits the two stay apart, so those rows give their
// own visits. Times are in units of the row from 10:00.
TEST_F(Visits, AVisitRunsFromItsEarliestRequestToItsLatestInWhateverOrderItsLinesCome) {
  struct Line {
    int at;
    const char* page;
  };
  struct Shape {
    int first, last, pages;
    bool operator==(const Shape&) const = default;
  };
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<Shape> visits;  // by their first times
    bool asSorted = true;       // the same lines in time order give the same visits
    double unit = kMinute;
    int timeout = 30;           // units
  };
  // A unit of 1/128 day keeps times and the time-out exact in binary.
  constexpr double kExactUnit = 1.0 / 128;
  const Case cases[] = {
      {"a later line stamped before the one ahead of it",
       {{0, "/a.html"}, {20, "/b.html"}, {5, "/c.html"}, {45, "/d.html"}}, {{0, 45, 4}}},
      {"a line within the time-out before the first",
       {{30, "/a.html"}, {40, "/b.html"}, {15, "/early.html"}, {50, "/c.html"}}, {{15, 50, 4}}},
      {"the first lines newest first", {{45, "/d.html"}, {20, "/b.html"}, {5, "/c.html"}, {0, "/a.html"}}, {{0, 45, 4}}},
      {"the second lines newest first",
       {{50, "/c.html"}, {40, "/b.html"}, {30, "/a.html"}, {15, "/early.html"}}, {{15, 50, 4}}},
      {"a line before the first, then a request 25 min after the latest",
       {{30, "/a.html"}, {40, "/b.html"}, {15, "/early.html"}, {65, "/c.html"}}, {{15, 65, 4}}},
      {"a late line within both visits' time-outs joins the newest, the other keeps its times",
       {{0, "/a.html"}, {10, "/b.html"}, {50, "/c.html"}, {60, "/d.html"}, {30, "/late.html"}},
       {{0, 10, 2}, {30, 60, 3}},
       false},
      {"a late request just the time-out after an earlier visit's latest goes on with it",
       {{0, "/a.html"}, {1, "/b.html"}, {10, "/c.html"}, {5, "/late.html"}}, {{0, 5, 3}, {10, 10, 1}}, true,
       kExactUnit, 4},
      {"a late request past it opens a visit of its own",
       {{0, "/a.html"}, {1, "/b.html"}, {12, "/c.html"}, {6, "/late.html"}},
       {{0, 1, 2}, {6, 6, 1}, {12, 12, 1}}, true, kExactUnit, 4},
  };
  const double t0 = 45418.0 + 10.0 / 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    helper.maxSessionTime = c.timeout * c.unit;
    const auto count = [&](const std::vector<Line>& lines) {
      vAInfo run(nullptr);
      vVisitCollection* visits = run.wholeRange.visitors;
      for (const Line& l : lines) Request(visits, kClientA, 1, l.page, 10, t0 + l.at * c.unit);
      CloseAllVisits(visits);
      std::vector<Shape> shapes;
      visits->ForEachInOpeningOrder(
          [&](vOneVisit& v) {
            EXPECT_LE(v.firstTime, v.lastTime);
            EXPECT_NEAR(double(v.lengthTotal), v.lastTime - v.firstTime, 1e-6);
            shapes.push_back({int(std::lround((v.firstTime - t0) / c.unit)),
                              int(std::lround((v.lastTime - t0) / c.unit)), v.pagesTotal});
          },
          false);
      std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
        return std::tie(a.first, a.last, a.pages) < std::tie(b.first, b.last, b.pages);
      });
      return shapes;
    };
    std::vector<Line> sorted = c.lines;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
    const std::vector<Shape> written = count(c.lines), inOrder = count(sorted);
    EXPECT_EQ(written, c.visits);
    EXPECT_EQ(written == inOrder, c.asSorted);
  }
}

// A finished day keeps its visits packed when a late line comes back to one
// of them: only that visit is listed again, its first time moves back (here
// before the first time the store had held), and packed again it keeps both
// times exactly. Its robot's visit is counted once however often the day is
// finished again, a late line to that visit included.
TEST_F(Visits, ALateLineBackToAPackedDayListsOnlyItsVisitWhoseTimesTheStoreKeeps) {
  const double day0 = 45418.0, t0 = day0 + 10.0 / 24;
  constexpr uint32_t kRobot = 0x0A000002;
  CreateDayIntervals(&info, day0, day0 + 1);
  vOneTimeIntervalInterest* day = info.dates.itemPtrs.data[0];
  vVisitCollection* visits = day->visitors;
  for (uint32_t client : {kClientA, kRobot, 0x0A000003u}) {
    Request(visits, client, 1, "/a.html", 10, t0 + (client & 0xFF) * kMinute);
    Request(visits, client, 1, "/b.html", 10, t0 + (10 + (client & 0xFF)) * kMinute);
  }
  visits->FindByAddress(kRobot)->robotId = 3;
  info.curDate = info.dates.itemPtrs.data[1];  // the run has moved on
  const auto finish = [&] {
    FinishInterval(day);
    visits->Pack();
    ASSERT_TRUE(visits->IsPacked());
    ASSERT_EQ(day->robots->GetCount(), 1);
    EXPECT_EQ(day->robots->GetItemCount(0), 1);
  };
  ASSERT_NO_FATAL_FAILURE(finish());
  ReopenIntervalBeside(day);
  vOneVisit* v = Request(visits, kClientA, 1, "/early.html", 10, t0 - 20 * kMinute);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->firstTime, t0 - 20 * kMinute);
  EXPECT_EQ(v->lastTime, t0 + 11 * kMinute);
  EXPECT_EQ(visits->visits.count, 1);
  EXPECT_EQ(visits->StoredCount(), 2);
  EXPECT_TRUE(visits->ListsBesideStore());
  ASSERT_NO_FATAL_FAILURE(finish());
  for (int again = 0; again < 3; ++again) {
    SCOPED_TRACE(again);
    ReopenIntervalBeside(day);
    if (again == 1) Request(visits, kRobot, 1, "/robots.txt", 10, t0 + 15 * kMinute);
    ASSERT_NO_FATAL_FAILURE(finish());
  }
  int seen = 0;
  visits->ForEachInOpeningOrder(
      [&](vOneVisit& stored) {
        if (stored.ip != kClientA) return;
        ++seen;
        EXPECT_EQ(stored.firstTime, t0 - 20 * kMinute);
        EXPECT_EQ(stored.lastTime, t0 + 11 * kMinute);
        EXPECT_EQ(stored.hitsTotal, 3);
        EXPECT_NEAR(double(stored.lengthTotal), 31 * kMinute, 1e-6);
      },
      false);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(visits->GetCount(), 3);
  // The entry page is the first line's, in the order the lines came.
  EXPECT_EQ(Count(day->entryPages, "/a.html"), 3);
  EXPECT_NEAR(day->maxVisitLength, 31 * kMinute, 1e-6);
}

// A request from long before its client's visit (a line written late, logs
// joined out of order) does not stretch that visit back over the pause: it
// opens a late visit of the client, which the client's next such requests
// go on with, while its later requests still go on with their own visit.
// The same when the client's visit is stored quiet meanwhile: the late
// requests leave it stored, and only the request that continues it brings
// it back.
TEST_F(Visits, ARequestFromLongBeforeItsClientsVisitOpensALateVisit) {
  const double oct2 = 45201.0, oct1 = oct2 - 1.0;
  vAInfo stored(nullptr);
  for (vAInfo* into : {&info, &stored}) {
    SCOPED_TRACE(into == &stored ? "visits stored" : "visits listed");
    vVisitCollection* visits = into->wholeRange.visitors;
    if (into == &stored) visits->firstStoredVisits = 2;
    vOneVisit* own = Request(visits, kClientA, 1, "/a.html", 10, oct2 + 600 * kMinute);
    ASSERT_EQ(Request(visits, kClientA, 1, "/b.html", 10, oct2 + 605 * kMinute), own);
    // Other clients three hours on leave the first one quiet.
    for (uint32_t other = 2; other < 6; ++other) Request(visits, other, 1, "/x.html", 10, oct2 + 780 * kMinute);
    if (into == &stored) {
      ASSERT_EQ(visits->QuietCount(), 1u);
    }
    const int32_t storedBefore = visits->StoredCount();
    vOneVisit* late = Request(visits, kClientA, 1, "/c.html", 10, oct1 + 540 * kMinute);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Request(visits, kClientA, 1, "/d.html", 10, oct1 + 550 * kMinute), late);
    EXPECT_EQ(visits->StoredCount(), storedBefore);
    if (into == &stored) {
      EXPECT_EQ(visits->QuietCount(), 1u);
    }
    vOneVisit* again = Request(visits, kClientA, 1, "/e.html", 10, oct2 + 610 * kMinute);
    EXPECT_NE(again, late);
    EXPECT_EQ(again->pages.Path(), "/a.html*/b.html*/e.html");
    EXPECT_EQ(again->firstTime, oct2 + 600 * kMinute);
    EXPECT_EQ(visits->GetCount(), 6);
    CloseAllVisits(visits);
    EXPECT_NEAR(into->wholeRange.maxVisitLength, 10 * kMinute, 1e-9);
    EXPECT_EQ(Count(into->wholeRange.visitPaths, "/a.html*/b.html*/e.html"), 1);
    EXPECT_EQ(Count(into->wholeRange.visitPaths, "/c.html*/d.html"), 1);
    EXPECT_EQ(Count(into->wholeRange.entryPages, "/c.html"), 1);
    EXPECT_EQ(Count(into->wholeRange.exitPages, "/e.html"), 1);
  }
}

// Where a request stops going on with the visit after it: within the time-out
// of its first request it joins, beyond it a visit of its own opens.
TEST_F(Visits, ARequestWithinTheTimeOutBeforeAVisitStillJoinsIt) {
  const double t0 = 45201.5;
  for (const int minutesBefore : {29, 31, 600}) {
    SCOPED_TRACE(minutesBefore);
    vAInfo run(nullptr);
    vVisitCollection* visits = run.wholeRange.visitors;
    vOneVisit* v = Request(visits, kClientA, 1, "/a.html", 10, t0);
    vOneVisit* early = Request(visits, kClientA, 1, "/b.html", 10, t0 - minutesBefore * kMinute);
    EXPECT_EQ(early == v, minutesBefore <= 30);
    EXPECT_EQ(visits->GetCount(), minutesBefore <= 30 ? 1 : 2);
  }
}

// One client's late requests alternate between two of its earlier visits
// (two servers' logs joined): each goes on with the visit whose time-out it
// falls within, whichever of the client's visits that is, and no visit is
// opened for them. So too where the collection stores the visits no request
// in time order can continue, and stores them again between the late
// requests (a visit late requests used stays listed until a store passes it
// unused): a stored visit that a late request goes on with is listed again.
// The visits come out as where nothing is stored.
TEST_F(Visits, LateRequestsGoOnWithWhicheverEarlierVisitTheyFallWithin) {
  const double oct2 = 45201.0, oct3 = oct2 + 1, oct4 = oct2 + 2;
  const uint32_t client = 0x07070707;  // 7.7.7.7
  const auto rows = [](vCustomCollection* c) {
    std::map<std::string, int> out;
    for (int i = 0; i < c->GetCount(); ++i) out[c->GetItemText(i).str()] += c->GetItemCount(i);
    return out;
  };
  vAInfo stored(nullptr);
  for (vAInfo* into : {&info, &stored}) {
    SCOPED_TRACE(into == &stored ? "visits stored" : "visits listed");
    vVisitCollection* visits = into->wholeRange.visitors;
    if (into == &stored) visits->firstStoredVisits = 2;
    uint32_t other = 1;
    for (int i = 0; i < 5; ++i)
      Request(visits, client, 1, ("/a" + std::to_string(i) + ".html").c_str(), 10, oct2 + (600 + i) * kMinute);
    for (int i = 0; i < 5; ++i)
      Request(visits, client, 1, ("/b" + std::to_string(i) + ".html").c_str(), 10, oct3 + (600 + i) * kMinute);
    Request(visits, client, 1, "/c.html", 10, oct4 + 720 * kMinute);
    // The client's visits in the list: all three, or only its newest once
    // the others are stored.
    const auto listed = [visits, client] {
      int n = 0;
      for (auto* node = visits->visits.first; node; node = node->next) n += node->item->ip == client;
      return n;
    };
    const auto store = [&] {
      if (into != &stored) return;
      visits->StoreSuperseded();
      visits->StoreSuperseded();
      EXPECT_EQ(listed(), 1);
    };
    store();
    for (int i = 0; i < 10; ++i) {
      Request(visits, client, 1, "/d.html", 10, oct2 + (612 + i) * kMinute);
      Request(visits, other++, 1, "/x.html", 10, oct4 + (721 + i) * kMinute);
      store();
      Request(visits, client, 1, "/e.html", 10, oct3 + (612 + i) * kMinute);
      Request(visits, other++, 1, "/x.html", 10, oct4 + (721 + i) * kMinute);
      store();
    }
    Request(visits, client, 1, "/f.html", 10, oct4 + 725 * kMinute);
    EXPECT_EQ(listed(), into == &stored ? 1 : 3);
    EXPECT_EQ(visits->GetCount(), 3 + 20);
    CloseAllVisits(visits);
    const std::string d = "*/d.html*/d.html*/d.html*/d.html*/d.html*/d.html*/d.html*/d.html*/d.html*/d.html";
    const std::string e = "*/e.html*/e.html*/e.html*/e.html*/e.html*/e.html*/e.html*/e.html*/e.html*/e.html";
    EXPECT_EQ(rows(into->wholeRange.visitPaths),
              (std::map<std::string, int>{{"/a0.html*/a1.html*/a2.html*/a3.html*/a4.html" + d, 1},
                                          {"/b0.html*/b1.html*/b2.html*/b3.html*/b4.html" + e, 1},
                                          {"/c.html*/f.html", 1}}));
    EXPECT_EQ(rows(into->wholeRange.entryPages),
              (std::map<std::string, int>{{"/a0.html", 1}, {"/b0.html", 1}, {"/c.html", 1}}));
    // The late requests on each day went on for 21 minutes after the visit's first.
    EXPECT_NEAR(into->wholeRange.maxVisitLength, 21 * kMinute, 1e-9);
  }
}

// A request from more than the time-out before the visit its client has in a
// packed collection (a finished day's) opens a late visit beside it; the
// client's later requests still go on with each.
TEST_F(Visits, ARequestBeforeItsClientsVisitInAPackedCollectionOpensALateVisit) {
  const double day = 45201.0;
  vVisitCollection* visits = info.wholeRange.visitors;
  Request(visits, kClientA, 1, "/a.html", 10, day + 600 * kMinute);
  Request(visits, kClientA, 1, "/b.html", 10, day + 605 * kMinute);
  visits->Pack();
  ASSERT_TRUE(visits->IsPacked());
  vOneVisit* late = Request(visits, kClientA, 1, "/c.html", 10, day + 540 * kMinute);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(visits->GetCount(), 2);
  EXPECT_EQ(Request(visits, kClientA, 1, "/d.html", 10, day + 610 * kMinute)->pages.Path(), "/a.html*/b.html*/d.html");
  EXPECT_EQ(Request(visits, kClientA, 1, "/e.html", 10, day + 545 * kMinute), late);
  EXPECT_EQ(late->pages.Path(), "/c.html*/e.html");
  EXPECT_EQ(visits->GetCount(), 2);
}

// One client's lines on the third day, then on the first at 10:00, on the
// second at 10:01 and on the first at 10:02: the last goes on with the
// first day's visit, and no visit spans more than the time-out.
TEST_F(Visits, LateRequestsOnDaysBackAndForthStretchNoVisitPastItsTimeOut) {
  const double day1 = 45201.0;
  vVisitCollection* visits = info.wholeRange.visitors;
  Request(visits, kClientA, 1, "/a.html", 10, day1 + 2 + 600 * kMinute);
  vOneVisit* first = Request(visits, kClientA, 1, "/b.html", 10, day1 + 600 * kMinute);
  vOneVisit* second = Request(visits, kClientA, 1, "/c.html", 10, day1 + 1 + 601 * kMinute);
  EXPECT_NE(second, first);
  EXPECT_EQ(Request(visits, kClientA, 1, "/d.html", 10, day1 + 602 * kMinute), first);
  EXPECT_EQ(visits->GetCount(), 3);
  CloseAllVisits(visits);
  EXPECT_NEAR(info.wholeRange.maxVisitLength, 2 * kMinute, 1e-9);
  EXPECT_EQ(Count(info.wholeRange.visitPaths, "/b.html*/d.html"), 1);
}

// The closing walk finds the pages of stored visits, and of the open ones it
// stores, by the store's numbers of their pieces: they count into the same
// rows in the same order as closing every visit from the list does, pages
// that hold a '*' themselves included.
TEST_F(Visits, StoredVisitsCloseIntoTheSamePagesAndPathsAsListedOnes) {
  const char* const pages[] = {"/a.html", "/b.html", "/x*y.html", "/c.php", "/*.html", "/d.html"};
  const auto rows = [](vCustomCollection* c) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < c->GetCount(); ++i) out.emplace_back(c->GetItemText(i).str(), c->GetItemCount(i));
    return out;
  };
  vAInfo listed(nullptr);
  for (vAInfo* into : {&info, &listed}) {
    vVisitCollection* visits = into->wholeRange.visitors;
    // 40 clients, each with visits an hour apart of one to four pages.
    for (int i = 0; i < 400; ++i)
      for (int r = 0; r <= i % 4; ++r)
        Request(visits, uint32_t(100 + i % 40), 1, pages[(i * 7 + r * 5) % 6], 10, 10.0 + (i / 40) / 24.0 + r * kMinute);
    if (into == &info) {
      visits->StoreSuperseded();
      ASSERT_EQ(visits->StoredCount(), 360);
    }
    CloseAllVisits(visits);
    EXPECT_EQ(visits->GetCount(), 400);
  }
  EXPECT_EQ(info.wholeRange.visitors->StoredCount(), 400);  // the open ones were stored by the walk
  EXPECT_EQ(listed.wholeRange.visitors->StoredCount(), 0);
  EXPECT_EQ(rows(info.wholeRange.entryPages), rows(listed.wholeRange.entryPages));
  EXPECT_EQ(rows(info.wholeRange.exitPages), rows(listed.wholeRange.exitPages));
  EXPECT_EQ(rows(info.wholeRange.visitPaths), rows(listed.wholeRange.visitPaths));
  EXPECT_EQ(Count(info.wholeRange.exitPages, "/*.html"), Count(listed.wholeRange.exitPages, "/*.html"));
  EXPECT_GT(Count(info.wholeRange.entryPages, "/x*y.html"), 0);
  EXPECT_GT(info.wholeRange.visitPaths->GetCount(), 10);
}

TEST_F(Visits, DayVisitsFileUnderTheirOwnDayWithTheirAddresses) {
  CreateDayIntervals(&info, 10.0, 11.0);
  ASSERT_EQ(info.dates.count, 2);
  vOneTimeIntervalInterest* day = info.dates.itemPtrs.data[0];
  Request(day->visitors, kClientA, 1, "/a.html", 1, 10.1);
  Request(day->visitors, kClientA, 1, "/b.html", 1, 10.11);
  Request(day->visitors, 0xFFFFFFFF, 1, "/a.html", 1, 10.1);
  Request(day->visitors, 0xFFFFFFFF, 1, "/c.html", 1, 10.11);
  day->visitors->Visit(0)->robotId = 3;
  info.curDate = info.dates.itemPtrs.data[1];  // the run has moved on

  CloseAllVisits(day->visitors);
  vOneStrCollectionItem* entry = day->entryPages->FindItem("/a.html", StatTextHash("/a.html"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->count, 2);
  ASSERT_NE(entry->subCollection, nullptr);
  EXPECT_EQ(entry->subCollection->GetCount(), 1);  // 255.255.255.255 is never listed
  EXPECT_EQ(entry->subCollection->keys.data[0], int32_t(kClientA));
  EXPECT_EQ(day->visitPaths->GetCount(), 0);
  EXPECT_EQ(day->robots->GetCount(), 1);
  EXPECT_EQ(info.curDate->entryPages->GetCount(), 0);
  EXPECT_EQ(day->maxVisitPages, 2);
}

TEST_F(Visits, RunningOutOfMemoryDropsTheListAndCountingGoesOn) {
  testsupport::CaptureLink link;
  // The third visit the module opens fails.
  RunOptions options;
  options.failVisitOpening = 3;
  vAModule module(options);
  vVisitCollection* range = module.info.wholeRange.visitors;
  Request(range, 1, 1, "/a.html", 10, 10.0);
  Request(range, 2, 1, "/a.html", 10, 10.0);
  EXPECT_EQ(range->visits.count, 2);
  vOneVisit* v = Request(range, 3, 1, "/b.html", 10, 10.0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ip, 3u);
  EXPECT_EQ(v->pages.Entry(), "/b.html");
  EXPECT_EQ(range->visits.count, 0);
  EXPECT_EQ(range->GetCount(), 0);
  EXPECT_TRUE(link.HasMessage("Not enough memory to process log files, try to apply filters more harder..."));
  Request(range, 4, 1, "/a.html", 10, 10.1);
  EXPECT_EQ(range->visits.count, 1);
}

}  // namespace
