#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <climits>
#include <cstdint>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/statistics/AddressText.h"
#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vSpendCollector.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/app/statistics/FakeStatisticsEngine.h"

namespace {

vAModule* const kModule = reinterpret_cast<vAModule*>(0x2000);

constexpr uint32_t Ip(int a, int b, int c, int d) { return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d); }

// Appends a visit as the engine opens one, with closed sums already folded in.
vOneVisit* AddVisit(vVisitCollection& c, uint32_t ip, int16_t clientKey = 1, int32_t hits = 0, int32_t pages = 0,
                    double lastTime = 0.0) {
  auto v = std::make_unique<vOneVisit>();
  v->ip = ip;
  v->clientKey = clientKey;
  v->hitsTotal = hits;
  v->pagesTotal = pages;
  v->firstTime = lastTime;
  v->lastTime = lastTime;
  v->owner = &c;
  vOneVisit* raw = v.get();
  c.visits.Add(v.release());
  return raw;
}

// Appends a visit whose address and client are filled in only after adding.
vOneVisit* AddVisitKeyedLater(vVisitCollection& c, double lastTime) {
  auto* v = new vOneVisit();
  v->lastTime = lastTime;
  v->owner = &c;
  c.visits.Add(v);
  return v;
}

class RecordingCollector : public vSpendCollector {
public:
  std::vector<vOneVisit*> spent;
  void AddSpentVisit(vOneVisit* visit) override { spent.push_back(visit); }
};

class MapAddressTexts : public vAddressTextProvider {
public:
  std::map<uint32_t, AnsiString> texts;
  bool GetAddressText(uint32_t key, AnsiString& text) override {
    auto it = texts.find(key);
    if (it == texts.end()) return false;
    text = it->second;
    return true;
  }
};

void ExpectEqualTotals(const vVisitCollection& got, const vVisitCollection& want) {
  EXPECT_EQ(got.totals.hitsTotal, want.totals.hitsTotal);
  EXPECT_EQ(got.totals.pagesTotal, want.totals.pagesTotal);
  EXPECT_EQ(got.totals.lengthTotal, want.totals.lengthTotal);
  EXPECT_EQ(got.totals.outBytesTotal, want.totals.outBytesTotal);
  EXPECT_EQ(got.totals.inBytesTotal, want.totals.inBytesTotal);
}

}  // namespace

TEST(VisitCollectionTest, FreshCollectionIsEmptyAndUnlinked) {
  vVisitCollection c(kModule);
  EXPECT_EQ(c.module, kModule);
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.GetSummaryValue(), 0.0L);
  EXPECT_TRUE(c.IsAscending());
  EXPECT_FALSE(c.foldSpentVisits);
  EXPECT_EQ(c.spendCollector, nullptr);
  EXPECT_EQ(c.interval, nullptr);
  EXPECT_EQ(c.summaryChart, 1);
  EXPECT_TRUE(c.totals.pages.Path().empty());
  EXPECT_TRUE(c.totals.pages.Entry().empty());
  EXPECT_TRUE(c.totals.pages.Exit().empty());
  EXPECT_EQ(c.totals.client, nullptr);
  int pos = 7;
  EXPECT_EQ(c.FindByAddress(Ip(10, 0, 0, 1), &pos), nullptr);
  EXPECT_EQ(pos, -1);
  c.CalcTotals();
  EXPECT_EQ(c.totals.hitsTotal, 0);
  EXPECT_EQ(c.totals.lengthTotal, 0.0f);
  EXPECT_EQ(c.totals.firstTime, 0.0);
  EXPECT_EQ(c.totals.lastTime, 0.0);
}

TEST(VisitCollectionTest, FindByAddressTakesTheNewestVisitWhateverItsClient) {
  vVisitCollection c(nullptr);
  AddVisit(c, Ip(10, 0, 0, 1), 5);
  AddVisit(c, Ip(10, 0, 0, 2), 5);
  vOneVisit* newer = AddVisit(c, Ip(10, 0, 0, 1), 6);
  int pos = -2;
  EXPECT_EQ(c.FindByAddress(Ip(10, 0, 0, 1), &pos), newer);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(c.FindVisit(Ip(10, 0, 0, 2), &pos), c.Visit(1));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(c.FindByAddress(Ip(10, 0, 0, 3), &pos), nullptr);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(c.FindByAddress(Ip(10, 0, 0, 2)), c.Visit(1));

  // Slot 9 asks by another collection's visit.
  vVisitCollection other(nullptr);
  AddVisit(other, Ip(10, 0, 0, 2));
  AddVisit(other, Ip(10, 0, 0, 9));
  EXPECT_TRUE(c.FindItemFrom(&other, 0, &pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(c.FindItemFrom(&other, 1, &pos));
  EXPECT_EQ(pos, -1);
  EXPECT_FALSE(c.FindItemFrom(&other, 5, &pos));
  EXPECT_FALSE(c.FindItemFrom(nullptr, 0, nullptr));
}

// Visits opened in this order went quiet at 10.0, 10.5 and 10.75; the
// time-out is half a day.
TEST(VisitCollectionTest, ActiveVisitIsTheClientsNewestWithinTheTimeOut) {
  ScopedFakeEngine engine;
  engine.fake.maxSessionTime = 0.5;
  vVisitCollection c(kModule);
  AddVisit(c, Ip(1, 1, 1, 1), 11, 0, 0, 10.0);
  AddVisit(c, Ip(2, 2, 2, 2), 22, 0, 0, 10.5);
  AddVisit(c, Ip(3, 3, 3, 3), 33, 0, 0, 10.75);
  int pos = 9;
  EXPECT_EQ(c.FindActiveVisit(Ip(1, 1, 1, 1), 11, &pos, 10.875), nullptr);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(c.FindActiveVisit(Ip(3, 3, 3, 3), 33, &pos, 10.875), c.Visit(2));
  EXPECT_EQ(pos, 2);
  // The window starts exactly at the second visit's last request.
  EXPECT_EQ(c.FindActiveVisit(Ip(2, 2, 2, 2), 22, &pos, 11.0), c.Visit(1));
  EXPECT_EQ(pos, 1);
  // Address and client key must both match.
  EXPECT_EQ(c.FindActiveVisit(Ip(2, 2, 2, 2), 23, nullptr, 11.0), nullptr);
  EXPECT_EQ(c.FindActiveVisit(Ip(2, 2, 2, 3), 22, nullptr, 11.0), nullptr);
  // A visit opened later but quiet for longer does not hide an open one
  // behind it.
  AddVisit(c, Ip(4, 4, 4, 4), 44, 0, 0, 9.0);
  EXPECT_EQ(c.FindActiveVisit(Ip(3, 3, 3, 3), 33, &pos, 10.875), c.Visit(2));
  EXPECT_EQ(pos, 2);
  // Only the client's newest visit continues.
  vOneVisit* newest = AddVisit(c, Ip(3, 3, 3, 3), 33, 0, 0, 10.8);
  EXPECT_EQ(c.FindActiveVisit(Ip(3, 3, 3, 3), 33, &pos, 10.875), newest);
  EXPECT_EQ(pos, 4);
  // Removing visits leaves no stale entry behind.
  c.DeleteItems(4, 4);
  EXPECT_EQ(c.FindActiveVisit(Ip(3, 3, 3, 3), 33, &pos, 10.875), c.Visit(2));
  c.Clear();
  EXPECT_EQ(c.FindActiveVisit(Ip(3, 3, 3, 3), 33, &pos, 10.875), nullptr);
  EXPECT_EQ(pos, -1);
}

// A visit is often added first and given its address and client after; it is
// found by what it holds when the search comes, however many visits of other
// clients were added or looked for in between.
TEST(VisitCollectionTest, AVisitKeyedAfterItWasAddedIsFound) {
  ScopedFakeEngine engine;
  engine.fake.maxSessionTime = 0.5;
  vVisitCollection c(kModule);
  AddVisit(c, Ip(9, 9, 9, 9), 99, 0, 0, 10.0);
  vOneVisit* late = AddVisitKeyedLater(c, 10.0);
  AddVisit(c, Ip(8, 8, 8, 8), 88, 0, 0, 10.0);
  late->ip = Ip(5, 5, 5, 5);
  late->clientKey = 55;
  int pos = 9;
  EXPECT_EQ(c.FindActiveVisit(Ip(5, 5, 5, 5), 55, &pos, 10.1), late);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(c.FindActiveVisit(0, 0, nullptr, 10.1), nullptr);
  EXPECT_EQ(c.FindActiveVisit(Ip(9, 9, 9, 9), 99, nullptr, 10.1), c.Visit(0));

  // The same after a search has already taken the visits before it.
  vOneVisit* later = AddVisitKeyedLater(c, 10.2);
  later->ip = Ip(5, 5, 5, 5);
  later->clientKey = 55;
  EXPECT_EQ(c.FindActiveVisit(Ip(5, 5, 5, 5), 55, &pos, 10.3), later);
  EXPECT_EQ(pos, 3);
}

TEST(VisitCollectionTest, WithoutAnEngineTheTimeOutIsHalfAnHour) {
  vVisitCollection c(nullptr);
  AddVisit(c, Ip(1, 1, 1, 1), 1, 0, 0, 100.0);
  EXPECT_DOUBLE_EQ(c.MaxSessionTime(), 1.0 / 48);
  EXPECT_NE(c.FindActiveVisit(Ip(1, 1, 1, 1), 1, nullptr, 100.0 + 1.0 / 96), nullptr);
  EXPECT_EQ(c.FindActiveVisit(Ip(1, 1, 1, 1), 1, nullptr, 100.0 + 1.0 / 24), nullptr);
}

TEST(VisitCollectionTest, RowsShowTheAddressTheClosedSumsAndTheCountry) {
  ScopedFakeEngine engine;
  vVisitCollection c(kModule);
  vOneVisit* v = AddVisit(c, Ip(10, 0, 0, 1), 1, 7, 3);
  v->outBytesTotal = int64_t(5) << 32;
  v->inBytesTotal = 12;
  v->openHits = 100;  // the open visit's figures are not rows' figures
  v->openOutBytes = 99;
  EXPECT_EQ(c.GetItemText(0), "10.0.0.1");
  EXPECT_EQ(c.GetItemCount(0), 7);
  EXPECT_EQ(c.GetItemCount2(0), 3);
  EXPECT_EQ(c.GetItemOutBytes(0), int64_t(5) << 32);
  EXPECT_EQ(c.GetItemInBytes(0), 12);
  EXPECT_EQ(c.GetItemInfo(0), "country10");
  EXPECT_EQ(c.GetSummaryValue(), 1.0L);
  // Positions outside the rows answer nothing rather than read past them.
  EXPECT_TRUE(c.GetItemText(1).IsEmpty());
  EXPECT_EQ(c.GetItemCount(-1), 0);
  EXPECT_EQ(c.GetItemOutBytes(1), 0);
  EXPECT_TRUE(c.GetItemInfo(3).IsEmpty());
}

TEST(VisitCollectionTest, AnIPv6ClientShowsItsRealAddress) {
  MapAddressTexts provider;
  const uint32_t key = 0xF0000001u;
  provider.texts[key] = "2001:db8::7";
  vVisitCollection c(nullptr);
  AddVisit(c, key);
  AddVisit(c, 0xF0000002u);
  AddVisit(c, Ip(192, 168, 1, 20));
  EXPECT_EQ(c.GetItemText(0), "240.0.0.1");  // no provider installed
  vAddressTextProvider* saved = globalAddressTextProvider;
  globalAddressTextProvider = &provider;
  EXPECT_EQ(c.GetItemText(0), "2001:db8::7");
  EXPECT_EQ(c.GetItemText(1), "240.0.0.2");  // a key the provider never gave out
  EXPECT_EQ(c.GetItemText(2), "192.168.1.20");
  globalAddressTextProvider = saved;
  EXPECT_TRUE(IsSubstituteAddressKey(0xFFFFFFFFu));
  EXPECT_FALSE(IsSubstituteAddressKey(Ip(239, 255, 255, 255)));
}

TEST(VisitCollectionTest, CalcTotalsSumsTheClosedFiguresFromZeroEachTime) {
  vVisitCollection c(nullptr);
  vOneVisit* a = AddVisit(c, Ip(1, 0, 0, 1), 1, 3, 2);
  vOneVisit* b = AddVisit(c, Ip(1, 0, 0, 2), 1, 4, 1);
  a->lengthTotal = 0.25f;
  b->lengthTotal = 0.5f;
  a->outBytesTotal = int64_t(3) << 32;
  b->outBytesTotal = 10;
  a->inBytesTotal = 1;
  b->inBytesTotal = 2;
  a->openHits = 50;
  a->firstTime = 5.0;
  c.totals.openHits = 9;  // figures of an open visit are not the totals' business
  for (int round = 0; round < 2; ++round) {
    c.CalcTotals();
    EXPECT_EQ(c.totals.hitsTotal, 7);
    EXPECT_EQ(c.totals.pagesTotal, 3);
    EXPECT_FLOAT_EQ(c.totals.lengthTotal, 0.75f);
    EXPECT_EQ(c.totals.outBytesTotal, (int64_t(3) << 32) + 10);
    EXPECT_EQ(c.totals.inBytesTotal, 3);
    EXPECT_EQ(c.totals.firstTime, 0.0);
    EXPECT_EQ(c.totals.lastTime, 0.0);
    EXPECT_EQ(c.totals.openHits, 9);
  }
}

// The totals' walk may be made while the index is sorted on another thread:
// the sums it leads to are CalcTotals' own to the last bit, the lengths
// (whose float sum depends on the order) included; a walk that does not
// fit the collection as it ends up is made again.
TEST(VisitCollectionTest, TotalsWalkedBesideTheSortingAreCalcTotalsOwn) {
  struct Case {
    const char* name;
    bool stored;
    bool packed;
    bool sorted;
  };
  for (const Case& one : {Case{"stored, packed and sorted", true, true, true},
                          Case{"stored and sorted", true, false, true},
                          Case{"stored, never sorted", true, true, false},
                          Case{"in the list, sorted", false, false, true}}) {
    SCOPED_TRACE(one.name);
    vVisitCollection split(kModule), whole(kModule);
    for (vVisitCollection* c : {&split, &whole}) {
      c->storesSuperseded = one.stored;
      for (int i = 0; i < 300; ++i) {
        // 30 clients; lengths of very different sizes, so that their float
        // sum changes with the order they are added in.
        vOneVisit* v = AddVisit(*c, Ip(10, 4, 0, i % 30), int16_t(i % 30), (i * 7) % 11, i % 4, 45418.0 + i / 500.0);
        v->lengthTotal = i % 3 == 0 ? 1000.0f + float(i) : 1.0f / float(i + 7);
        v->outBytesTotal = int64_t(i) << 33;
        v->inBytesTotal = -i;
      }
      if (one.stored) c->StoreSuperseded();
      if (one.packed) c->ForEachInOpeningOrder([](vOneVisit&) {}, true, true);
    }
    if (one.stored) {
      ASSERT_GT(split.StoredCount(), 0);
    }
    vVisitCollection::TotalsWalk walk;
    std::thread walker([&] { walk = split.WalkForTotals(); });
    if (one.sorted) split.Sort();
    walker.join();
    split.CalcTotalsFrom(walk);
    if (one.sorted) whole.Sort();
    whole.CalcTotals();
    ExpectEqualTotals(split, whole);
  }
}

// Hits and pages at and beyond the ends of their range order the index as
// comparing hits, then pages, would: held as they are and stored.
TEST(VisitCollectionTest, SortOrdersExtremeFiguresAsHitsThenMorePagesFirst) {
  const std::pair<int32_t, int32_t> figures[] = {
      {INT32_MAX, 0}, {0, INT32_MAX}, {0, 0},        {-1, 5},        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX},
      {0, -1},        {1, INT32_MIN}, {INT32_MIN, 7}, {1, INT32_MAX}, {-1, -5},               {0, 1},
  };
  std::vector<std::pair<int32_t, int32_t>> expected(std::begin(figures), std::end(figures));
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second > b.second;
  });
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored" : "held");
    vVisitCollection c(nullptr);
    uint8_t host = 0;
    for (const auto& [hits, pages] : figures) AddVisit(c, Ip(1, 0, 0, ++host), 1, hits, pages);
    if (stored) c.Pack();
    c.Sort();
    ASSERT_EQ(c.GetCount(), int(expected.size()));
    for (int i = 0; i < c.GetCount(); ++i) {
      EXPECT_EQ(c.Visit(i)->hitsTotal, expected[size_t(i)].first) << i;
      EXPECT_EQ(c.Visit(i)->pagesTotal, expected[size_t(i)].second) << i;
    }
  }
}

// Stored visits are sorted as the list is, equal keys in the same order
// too: however the keys are held for the sorting (narrowed with the opening
// number where the figures fit, whole where one visit's do not), they
// compare as the list's do.
TEST(VisitCollectionTest, StoredVisitsSortAsTheListDoesEqualKeysIncluded) {
  struct Case {
    const char* name;
    std::function<std::pair<int32_t, int32_t>(int)> figures;  // hits, pages of visit i
  };
  const Case cases[] = {
      {"small figures, many equal", [](int i) { return std::pair{i % 4, i % 3}; }},
      {"large figures that fit", [](int i) { return std::pair{(i % 5) << 20, (i % 3) << 20}; }},
      {"one hit count too large", [](int i) { return std::pair{i == 700 ? INT32_MAX : i % 4, i % 3}; }},
      {"one negative page count", [](int i) { return std::pair{i % 4, i == 5 ? -1 : i % 3}; }},
  };
  constexpr int kVisits = 3000;
  for (const Case& c : cases) {
    for (const int pieces : {1, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces " + std::to_string(pieces));
      vVisitCollection stored(kModule), plain(kModule);
      for (vVisitCollection* each : {&stored, &plain}) {
        for (int i = 0; i < kVisits; ++i) {
          const auto [hits, pages] = c.figures(i);
          // Bytes tell the visits apart.
          AddVisit(*each, Ip(10, 9, i / 256, i % 256), 1, hits, pages, 45418.0)->outBytesTotal = i;
        }
      }
      stored.Pack();
      ASSERT_TRUE(stored.IsPacked());
      stored.SortInPieces(pieces);
      plain.Sort();
      for (int i = 0; i < kVisits; ++i) ASSERT_EQ(stored.GetItemOutBytes(i), plain.GetItemOutBytes(i)) << i;
    }
  }
}

TEST(VisitCollectionTest, CalcTotalsHoldsHugeCountsAtTheLimit) {
  vVisitCollection c(nullptr);
  AddVisit(c, Ip(1, 0, 0, 1), 1, INT32_MAX, INT32_MAX);
  AddVisit(c, Ip(1, 0, 0, 2), 1, 5, 5);
  c.CalcTotals();
  EXPECT_EQ(c.totals.hitsTotal, INT32_MAX);
  EXPECT_EQ(c.totals.pagesTotal, INT32_MAX);
}

TEST(VisitCollectionTest, SortOrdersTheIndexByHitsThenMorePagesFirst) {
  vVisitCollection c(nullptr);
  vOneVisit* v1 = AddVisit(c, Ip(1, 0, 0, 1), 1, 9, 1);
  vOneVisit* v2 = AddVisit(c, Ip(1, 0, 0, 2), 1, 2, 1);
  vOneVisit* v3 = AddVisit(c, Ip(1, 0, 0, 3), 1, 5, 0);
  vOneVisit* v4 = AddVisit(c, Ip(1, 0, 0, 4), 1, 5, 4);
  c.Sort();
  EXPECT_EQ(c.Visit(0), v2);
  EXPECT_EQ(c.Visit(1), v4);
  EXPECT_EQ(c.Visit(2), v3);
  EXPECT_EQ(c.Visit(3), v1);
  EXPECT_TRUE(c.IsAscending());
  // The list keeps the order of opening.
  EXPECT_EQ(c.visits.first->item, v1);
  EXPECT_EQ(c.visits.last->item, v4);
  // A visit opened after the sort is appended behind the sorted rows.
  vOneVisit* v5 = AddVisit(c, Ip(1, 0, 0, 5), 1, 0, 0);
  EXPECT_EQ(c.Visit(4), v5);
  EXPECT_EQ(c.GetCount(), 5);

  vVisitCollection one(nullptr);
  vOneVisit* only = AddVisit(one, Ip(1, 0, 0, 1), 1, 3, 3);
  one.Sort();
  EXPECT_EQ(one.Visit(0), only);
  vVisitCollection none(nullptr);
  none.Sort();
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(VisitCollectionTest, ClearDeletesTheVisitsAndKeepsLinksAndPresentation) {
  RecordingCollector collector;
  vVisitCollection c(kModule);
  vArray<vCustomCollection*> catalogue;
  for (int i = 0; i < ckVisitors; ++i) catalogue.Add(nullptr);
  RegisterCollection(catalogue, &c);
  auto* fakeInterval = reinterpret_cast<vOneTimeIntervalInterest*>(0x3000);
  c.interval = fakeInterval;
  c.spendCollector = &collector;
  c.foldSpentVisits = true;
  c.total = 4;
  AddVisit(c, Ip(1, 0, 0, 1), 1, 3, 1)->SetClient("Mozilla/5.0");
  AddVisit(c, Ip(1, 0, 0, 2), 1, 4, 2)->SetClient("curl/8");
  c.CalcTotals();
  c.Clear();
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.visits.itemPtrs.count, 0);
  EXPECT_EQ(c.total, 0u);
  EXPECT_EQ(c.totals.hitsTotal, 0);
  EXPECT_EQ(c.totals.pagesTotal, 0);
  EXPECT_EQ(c.totals.firstTime, 0.0);
  EXPECT_EQ(c.kind, 17);
  EXPECT_EQ(c.title, "Visitors");
  EXPECT_EQ(c.columns.count, 6);
  EXPECT_EQ(c.summaryDivisor, 1048576);
  EXPECT_EQ(c.interval, fakeInterval);
  EXPECT_EQ(c.spendCollector, &collector);
  EXPECT_TRUE(c.foldSpentVisits);
  EXPECT_TRUE(collector.spent.empty());
}

TEST(VisitCollectionTest, CreateInstanceIsEmptyUnlinkedAndOfTheSameKind) {
  RecordingCollector collector;
  vVisitCollection c(kModule);
  c.kind = 17;
  c.title = "Visitors";
  c.foldSpentVisits = true;
  c.spendCollector = &collector;
  AddVisit(c, Ip(1, 0, 0, 1));
  std::unique_ptr<vCustomCollection> made(c.CreateInstance());
  auto* copy = dynamic_cast<vVisitCollection*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->module, kModule);
  EXPECT_EQ(copy->kind, 17);
  EXPECT_TRUE(copy->title.IsEmpty());
  EXPECT_EQ(copy->GetCount(), 0);
  EXPECT_FALSE(copy->foldSpentVisits);
  EXPECT_EQ(copy->spendCollector, nullptr);
  EXPECT_EQ(copy->interval, nullptr);
}

// The merged collection of a trend chart outlives nothing it copied from:
// a copied visit holds on to every text it names, and the client text, never
// changed in place, is shared rather than copied.
TEST(VisitCollectionTest, AddItemFromCopiesEveryFieldAndKeepsItsClientText) {
  std::unique_ptr<vCustomCollection> merged;
  vOneVisit expected;
  {
    auto source = std::make_unique<vVisitCollection>(kModule);
    source->kind = 17;
    vOneVisit* v = AddVisit(*source, Ip(10, 1, 2, 3), -7, 12, 4, 33.5);
    v->openHits = 40000;
    v->openPages = 2;
    v->outBytesTotal = 1;
    v->openOutBytes = 2;
    v->inBytesTotal = 3;
    v->openInBytes = 4;
    v->lengthTotal = 0.125f;
    v->pages.Set("/a", "/b", "/a*/b");
    v->firstTime = 33.25;
    v->SetClient("Mozilla/5.0 (X11)");
    v->robotId = 3;
    AddVisit(*source, Ip(10, 9, 9, 9));  // no client text
    expected = *v;
    EXPECT_EQ(expected.client.get(), v->client.get());

    merged.reset(source->CreateInstance());
    merged->AddItemFrom(source.get(), 0);
    merged->AddItemFrom(source.get(), 1);
    merged->AddItemFrom(source.get(), 2);   // past the rows: nothing
    merged->AddItemFrom(nullptr, 0);        // not a visit collection: nothing
    vCustomCollection scalar(nullptr);
    merged->AddItemFrom(&scalar, 0);
    ASSERT_EQ(merged->GetCount(), 2);
    auto* m = static_cast<vVisitCollection*>(merged.get());
    EXPECT_NE(m->Visit(0), v);
    EXPECT_EQ(m->Visit(0)->client.get(), v->client.get());
    EXPECT_EQ(m->Visit(0)->owner, source.get());  // still names the source
    EXPECT_EQ(m->Visit(1)->client, nullptr);
  }  // the source and its visits are gone
  auto* m = static_cast<vVisitCollection*>(merged.get());
  const vOneVisit& got = *m->Visit(0);
  EXPECT_EQ(got.ip, expected.ip);
  EXPECT_EQ(got.clientKey, -7);
  EXPECT_EQ(got.hitsTotal, 12);
  EXPECT_EQ(got.pagesTotal, 4);
  EXPECT_EQ(got.openHits, 40000);
  EXPECT_EQ(got.openPages, 2);
  EXPECT_EQ(got.outBytesTotal, 1);
  EXPECT_EQ(got.openOutBytes, 2);
  EXPECT_EQ(got.inBytesTotal, 3);
  EXPECT_EQ(got.openInBytes, 4);
  EXPECT_EQ(got.lengthTotal, 0.125f);
  EXPECT_EQ(got.pages.Path(), "/a*/b");
  EXPECT_EQ(got.firstTime, 33.25);
  EXPECT_EQ(got.lastTime, 33.5);
  EXPECT_EQ(got.pages.Entry(), "/a");
  EXPECT_EQ(got.pages.Exit(), "/b");
  ASSERT_NE(got.client, nullptr);
  EXPECT_EQ(got.client->View(), "Mozilla/5.0 (X11)");
  EXPECT_EQ(got.client->hash, expected.client->hash);
  EXPECT_EQ(got.client->length, 17);
  EXPECT_EQ(got.robotId, 3);
  EXPECT_EQ(m->GetItemText(0), "10.1.2.3");
}

TEST(VisitCollectionTest, DeleteItemsRemovesListPositionsAndNothingForAnEmptyRange) {
  vVisitCollection c(nullptr);
  for (int i = 0; i < 5; ++i) AddVisit(c, Ip(1, 0, 0, i), 1, 10 - i);
  c.DeleteItems(3, 2);
  EXPECT_EQ(c.GetCount(), 5);
  c.Sort();  // index order now differs from list order
  c.DeleteItems(1, 2);
  ASSERT_EQ(c.GetCount(), 3);
  // The index follows the list again.
  EXPECT_EQ(c.GetItemText(0), "1.0.0.0");
  EXPECT_EQ(c.GetItemText(1), "1.0.0.3");
  EXPECT_EQ(c.GetItemText(2), "1.0.0.4");
  c.DeleteItems(2, 10);
  EXPECT_EQ(c.GetCount(), 2);
}

TEST(VisitCollectionTest, ACollectorHearsOfVisitsThroughItsBase) {
  std::unique_ptr<vSpendCollector> collector = std::make_unique<RecordingCollector>();
  vVisitCollection c(nullptr);
  c.spendCollector = collector.get();
  vOneVisit* v = AddVisit(c, Ip(1, 2, 3, 4));
  c.spendCollector->AddSpentVisit(v);
  EXPECT_EQ(static_cast<RecordingCollector*>(collector.get())->spent, std::vector<vOneVisit*>{v});
  vSpendCollector plain;
  plain.AddSpentVisit(v);  // the base receiver ignores visits
}

TEST(VisitCollectionTest, ADeletedCollectionTakesItsVisitsAndClientTextsWithIt) {
  std::unique_ptr<vCustomCollection> c = std::make_unique<vVisitCollection>(nullptr);
  auto* visits = static_cast<vVisitCollection*>(c.get());
  for (int i = 0; i < 300; ++i) AddVisit(*visits, Ip(10, 0, i / 256, i % 256))->SetClient("agent");
  visits->totals.SetClient("totals have a client text only by accident");
  EXPECT_EQ(c->GetCount(), 300);
  c.reset();  // through the base: the sanitizer reports any leak
}

// Visits that share a client text never see each other's new one.
TEST(VisitCollectionTest, SetClientOnACopyLeavesTheSourcesText) {
  vOneVisit source;
  source.SetClient("Mozilla/5.0 (X11)");
  vOneVisit copy = source;
  copy.SetClient("curl/8");
  EXPECT_EQ(source.client->View(), "Mozilla/5.0 (X11)");
  EXPECT_EQ(source.client->hash, int16_t(StatTextHash("Mozilla/5.0 (X11)")));
  EXPECT_EQ(copy.client->View(), "curl/8");
  EXPECT_EQ(copy.client->hash, int16_t(StatTextHash("curl/8")));
}

namespace {

// Every field of a visit as one text, its client text's identity included.
std::string Fields(const vOneVisit& v) {
  return std::to_string(v.ip) + "|" + std::to_string(v.clientKey) + "|" + std::to_string(v.robotId) + "|" +
         std::to_string(v.hitsTotal) + "|" + std::to_string(v.pagesTotal) + "|" + std::to_string(v.openHits) + "|" +
         std::to_string(v.openPages) + "|" + std::to_string(v.outBytesTotal) + "|" + std::to_string(v.openOutBytes) +
         "|" + std::to_string(v.inBytesTotal) + "|" + std::to_string(v.openInBytes) + "|" +
         std::to_string(v.lengthTotal) + "|" + std::to_string(v.firstTime) + "|" + std::to_string(v.lastTime) + "|" +
         std::string(v.pages.Entry()) + "|" + std::string(v.pages.Exit()) + "|" + std::string(v.pages.Path()) + "|" +
         std::to_string(reinterpret_cast<uintptr_t>(v.client.get())) + "|" +
         std::to_string(reinterpret_cast<uintptr_t>(v.owner));
}

std::vector<std::string> InIndexOrder(vVisitCollection& c) {
  std::vector<std::string> all;
  for (int i = 0; i < c.GetCount(); ++i) all.push_back(Fields(*c.Visit(i)));
  return all;
}

std::vector<std::string> InListOrder(vVisitCollection& c) {
  std::vector<std::string> all;
  for (auto* node = c.visits.first; node; node = node->next) all.push_back(Fields(*node->item));
  return all;
}

// Sorts and totals both collections again: the stored one must give the
// totals of the one kept plain.
void ExpectTheTotalsOfThePlainOne(vVisitCollection& stored, vVisitCollection& plain) {
  stored.Sort();
  plain.Sort();
  stored.CalcTotals();
  plain.CalcTotals();
  ExpectEqualTotals(stored, plain);
}

}  // namespace

// A packed collection gives back every visit as it was, in list and index
// order, sharing the client texts it shared; its count is known while packed.
TEST(VisitCollectionTest, PackedVisitsComeBackAsTheyWereInBothOrders) {
  vVisitCollection c(kModule), other(kModule);
  auto shared = std::make_shared<const vOptStr>("Mozilla/5.0 (X11)");
  struct Case {
    int64_t bytes;
    const char* entry;
    const char* exit;
    const char* path;
  } cases[] = {
      {0, "", "", ""},
      {-5, "/a", "/a", "/a"},
      {int64_t(1) << 40, "/a", "/c*d", "/a*/b*/c*d"},  // a page holding the joining star
      {7, "/elsewhere", "/b", "/a*/b"},                  // an entry set apart from the path
      {INT64_MIN, "/a", "", "/a*"},
      {11, "/a", "b", "/ab*/ab"},   // an entry and an exit inside a page
      {3, "/p0", "/p31", nullptr},  // paths of 32, 33 and 70 pages
      {4, "/p0", "/p32", nullptr},
      {5, "/p0", "/p69", nullptr},
  };
  // A long path repeats pages, as a robot's does.
  auto longPath = [](const char* exit) {
    std::string path;
    for (int page = 0;; ++page) {
      const std::string text = "/p" + std::to_string(page < 40 ? page : page % 7);
      path += text;
      if (page >= 31 && (text == exit || page >= 69)) return path;
      path += '*';
    }
  };
  for (int i = 0; i < 300; ++i) {
    const Case& k = cases[i % std::size(cases)];
    vOneVisit* v = AddVisit(c, Ip(10, 0, i / 256, i % 256), int16_t(i * 37), i % 9, i % 4, 45418.25 + i);
    v->robotId = int16_t(i % 3 - 1);
    v->openHits = i;
    v->openPages = -i;
    v->outBytesTotal = k.bytes;
    v->openOutBytes = -k.bytes / 3;
    v->inBytesTotal = -i;
    v->openInBytes = INT64_MAX - i;
    v->lengthTotal = 0.125f * float(i);
    v->firstTime = 45418.0 + i / 7.0;
    v->pages.Set(k.entry, k.exit, k.path ? std::string(k.path) : longPath(k.exit));
    if (i % 4 == 0) v->client = shared;
    else if (i % 4 == 1) v->SetClient("agent " + std::to_string(i));
    if (i % 50 == 7) v->owner = &other;
  }
  c.Sort();
  const std::vector<std::string> byIndex = InIndexOrder(c), byList = InListOrder(c);
  ASSERT_NE(byIndex, byList);

  c.Pack();
  EXPECT_TRUE(c.IsPacked());
  EXPECT_EQ(c.visits.count, 0);
  EXPECT_EQ(c.GetCount(), 300);
  EXPECT_EQ(c.GetSummaryValue(), 300.0L);
  EXPECT_EQ(shared.use_count(), 1 + 1);  // the packed visits hold one copy between them

  EXPECT_EQ(InIndexOrder(c), byIndex);  // unpacks
  EXPECT_FALSE(c.IsPacked());
  EXPECT_EQ(InListOrder(c), byList);
  EXPECT_EQ(shared.use_count(), 1 + 75);

  // Unpacked by a search too, and a search finds the client's newest visit.
  c.Pack();
  vOneVisit* found = c.FindActiveVisit(Ip(10, 0, 1, 43), int16_t(299 * 37), nullptr, 45418.25 + 299);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->hitsTotal, 299 % 9);
  c.Pack();
  c.Clear();
  EXPECT_FALSE(c.IsPacked());
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(shared.use_count(), 1);
  c.Pack();
  EXPECT_FALSE(c.IsPacked());  // nothing to pack
}

// Superseded visits stored while counting goes on: the collection counts,
// finds, sorts, totals and walks them as if they were all in its list, and
// gives them back in their opening and index order; the finishing's walk
// may store the open visits too, and nothing else changes.
TEST(VisitCollectionTest, StoredSupersededVisitsCountSortAndComeBackAsTheyWere) {
  for (const bool packAll : {false, true}) {
    SCOPED_TRACE(packAll ? "open visits packed by the walk" : "open visits kept");
    vVisitCollection stored(kModule), plain(kModule);
    stored.storesSuperseded = true;
    auto agent = std::make_shared<const vOptStr>("Mozilla/5.0 (X11)");
    for (vVisitCollection* c : {&stored, &plain}) {
      for (int i = 0; i < 400; ++i) {
        // 40 clients, each with ten visits one after the other.
        vOneVisit* v = AddVisit(*c, Ip(10, 1, 0, i % 40), int16_t(i % 40), i % 7, i % 5, 45418.0 + i / 100.0);
        v->openHits = i % 3;
        v->openPages = i % 2;
        v->outBytesTotal = i * 1000;
        v->lengthTotal = 1.0f / float(i + 3);
        v->client = agent;
        v->pages.Set("/e" + std::to_string(i % 6), "/x", "/e" + std::to_string(i % 6) + "*/x");
      }
    }
    stored.StoreSuperseded();
    EXPECT_EQ(stored.StoredCount(), 360);
    EXPECT_EQ(stored.visits.count, 40);
    EXPECT_EQ(stored.GetCount(), 400);
    EXPECT_FALSE(stored.IsPacked());
    // Each client's newest visit is still found without unpacking.
    vOneVisit* newest = stored.FindActiveVisit(Ip(10, 1, 0, 7), 7, nullptr, 45418.0 + 3.675);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->hitsTotal, 367 % 7);
    EXPECT_EQ(stored.StoredCount(), 360);

    // The walk in opening order sees every visit; changes to stored ones stay.
    std::vector<std::string> walked, plainWalk;
    stored.ForEachInOpeningOrder([&](vOneVisit& v) {
      v.hitsTotal += v.openHits;
      walked.push_back(Fields(v));
    }, true, packAll);
    EXPECT_EQ(stored.IsPacked(), packAll);
    EXPECT_EQ(stored.StoredCount(), packAll ? 400 : 360);
    EXPECT_EQ(stored.visits.count, packAll ? 0 : 40);
    EXPECT_EQ(stored.GetCount(), 400);
    plain.ForEachInOpeningOrder([&](vOneVisit& v) {
      v.hitsTotal += v.openHits;
      plainWalk.push_back(Fields(v));
    }, true);
    ASSERT_EQ(walked.size(), 400u);
    for (size_t i = 0; i < walked.size(); ++i) {
      // The opening numbers differ only in whose collection numbered them.
      EXPECT_EQ(walked[i].substr(0, walked[i].rfind('|')), plainWalk[i].substr(0, plainWalk[i].rfind('|'))) << i;
    }

    ExpectTheTotalsOfThePlainOne(stored, plain);
    EXPECT_EQ(stored.GetItemCount(0), plain.GetItemCount(0));  // unpacks
    EXPECT_EQ(stored.StoredCount(), 0);
    for (int i = 0; i < 400; ++i) {
      std::string a = Fields(*stored.Visit(i)), b = Fields(*plain.Visit(i));
      EXPECT_EQ(a.substr(0, a.rfind('|')), b.substr(0, b.rfind('|'))) << i;
    }
  }
}

// Visits stored in several goes lie in the store as runs that each follow
// the opening order: the walk gives them back in opening order all the same,
// with the open ones between them, and so does a second walk of the store
// the first one packed.
TEST(VisitCollectionTest, VisitsStoredInSeveralGoesAreWalkedInOpeningOrder) {
  for (const int stores : {1, 2, 3, 5, 8}) {
    SCOPED_TRACE(stores);
    vVisitCollection c(kModule);
    c.storesSuperseded = true;
    int added = 0;
    for (int go = 0; go < stores; ++go) {
      // 12 clients, half of them only early in each go: their newest visits
      // are stored in the next go, behind later visits of the others.
      for (int i = 0; i < 40; ++i, ++added)
        AddVisit(c, Ip(10, 2, 0, i < 20 ? (i + go) % 12 : i % 6), 1, 1, 1, 45418.0 + added / 1000.0);
      c.StoreSuperseded();
    }
    EXPECT_EQ(c.visits.count, 12);
    // Each visit was opened a moment after the one before.
    for (const bool packAll : {true, false}) {
      std::vector<double> opened;
      c.ForEachInOpeningOrder([&](vOneVisit& v) { opened.push_back(v.firstTime); }, true, packAll);
      ASSERT_EQ(opened.size(), size_t(added));
      for (size_t i = 0; i < opened.size(); ++i) EXPECT_EQ(opened[i], 45418.0 + double(i) / 1000.0) << i;
      EXPECT_EQ(c.IsPacked(), packAll);
    }
  }
}

// The walk writes stored visits back with whatever it changed: figures that
// shrink, that grow past the bytes they held, a path made longer. Every
// change stays, through a second walk and through unpacking, and the visits
// keep their opening order.
TEST(VisitCollectionTest, StoredVisitsKeepWhatTheWalkChanged) {
  struct Case {
    const char* name;
    std::function<void(vOneVisit&)> change;
  };
  const std::vector<Case> cases = {
      {"closed: open counts moved into the totals",
       [](vOneVisit& v) {
         v.hitsTotal += v.openHits;
         v.outBytesTotal += v.openOutBytes;
         v.inBytesTotal += v.openInBytes;
         v.openHits = 0;
         v.openOutBytes = 0;
         v.openInBytes = 0;
       }},
      {"figures shrunk to nothing",
       [](vOneVisit& v) {
         v.hitsTotal = v.pagesTotal = v.openHits = v.openPages = 0;
         v.outBytesTotal = v.openOutBytes = v.inBytesTotal = v.openInBytes = 0;
       }},
      {"figures grown past their bytes",
       [](vOneVisit& v) {
         v.hitsTotal = INT32_MAX;
         v.outBytesTotal = INT64_MIN;
         v.openInBytes = INT64_MAX;
       }},
      {"a page added to the path",
       [](vOneVisit& v) { v.pages.Set(v.pages.Entry(), "/later", std::string(v.pages.Path()) + "*/later"); }},
      // The first visit was stored without open figures and bytes in.
      {"open figures and bytes in where there were none",
       [](vOneVisit& v) {
         v.openPages = 3;
         v.openInBytes = 5;
       }},
      {"bytes in gone, open figures kept", [](vOneVisit& v) { v.inBytesTotal = v.openInBytes = 0; }},
      {"open figures gone, bytes in kept",
       [](vOneVisit& v) { v.openHits = v.openPages = 0, v.openOutBytes = v.openInBytes = 0; }},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    vVisitCollection c(kModule);
    c.storesSuperseded = true;
    auto agent = std::make_shared<const vOptStr>("Mozilla/5.0 (X11)");
    for (int i = 0; i < 120; ++i) {
      // 10 clients with a visit after another; some figures long, some short.
      vOneVisit* v = AddVisit(c, Ip(10, 3, 0, i % 10), int16_t(i % 10), i % 4, i % 3, 45418.0 + i / 1000.0);
      v->openHits = i % 5;
      v->outBytesTotal = i % 2 ? int64_t(1) << (i % 50) : i;
      v->openOutBytes = i * 7;
      v->inBytesTotal = -i;
      v->openInBytes = -(int64_t(i) << 20);
      v->client = agent;
      v->pages.Set("/e" + std::to_string(i % 6), "/x", "/e" + std::to_string(i % 6) + "*/x");
      if (i % 40 == 39) c.StoreSuperseded();
    }
    ASSERT_GT(c.StoredCount(), 0);
    std::vector<std::string> changed;
    c.ForEachInOpeningOrder([&](vOneVisit& v) {
      one.change(v);
      changed.push_back(Fields(v));
    }, true, true);
    ASSERT_TRUE(c.IsPacked());
    ASSERT_EQ(changed.size(), 120u);
    std::vector<std::string> again;
    c.ForEachInOpeningOrder([&](vOneVisit& v) { again.push_back(Fields(v)); }, true, true);
    EXPECT_EQ(again, changed);
    // Unpacked, they are in the list in opening order.
    c.Unpack();
    EXPECT_EQ(InListOrder(c), changed);
  }
}

// After superseded visits are stored, new visits, later stores and a client
// filled in after its visit was added are all found as in a plain list.
TEST(VisitCollectionTest, StoringKeepsEveryClientsNewestVisitFindable) {
  vVisitCollection c(kModule);
  c.storesSuperseded = true;
  vOneVisit* newest[3] = {};
  for (int i = 0; i < 30; ++i) newest[i % 3] = AddVisit(c, Ip(10, 2, 0, i % 3), int16_t(i % 3), 1, 1, 45418.0 + i / 1000.0);
  c.StoreSuperseded();
  ASSERT_EQ(c.StoredCount(), 27);

  vOneVisit* fresh = AddVisit(c, Ip(10, 2, 0, 1), 1, 1, 1, 45418.1);
  vOneVisit* late = AddVisitKeyedLater(c, 45418.1);
  late->ip = Ip(10, 2, 0, 9);
  late->clientKey = 9;
  int position = -2;
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 1), 1, &position, 45418.105), fresh);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 2), 2, nullptr, 45418.03), newest[2]);
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 9), 9, nullptr, 45418.105), late);
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 0), 0, nullptr, 45418.5), nullptr);  // timed out

  // A second store takes the visit the fresh one superseded, and only that.
  c.StoreSuperseded();
  EXPECT_EQ(c.StoredCount(), 28);
  EXPECT_EQ(c.visits.count, 4);
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 1), 1, nullptr, 45418.105), fresh);
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 9), 9, nullptr, 45418.105), late);
  EXPECT_EQ(c.FindActiveVisit(Ip(10, 2, 0, 0), 0, nullptr, 45418.03), newest[0]);
  EXPECT_EQ(c.GetCount(), 32);
}

// Storing superseded visits goes by the list even when a visit's client was
// rewritten after the index had filed it: exactly the visits a later one of
// the same client follows are stored, and every client's newest is found.
TEST(VisitCollectionTest, StoringSupersededFollowsTheListAfterClientsAreRewritten) {
  struct Case {
    const char* name;
    std::vector<int> clients;                // client of each visit, in opening order
    std::vector<std::pair<int, int>> later;  // visit given another client after filing
  };
  const Case cases[] = {
      {"none rewritten", {1, 2, 1, 3, 2, 1}, {}},
      {"newest moves to a client of its own", {1, 1, 2}, {{1, 3}}},
      {"newest moves behind an older visit", {1, 2, 1}, {{2, 2}}},
      {"only visit moves in front of a newer one", {1, 2}, {{0, 2}}},
      {"two move past each other", {1, 2, 1, 2}, {{2, 2}, {3, 1}}},
  };
  for (const Case& k : cases) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(k.name);
      // Sorted, the index no longer follows the list: the list still decides.
      SCOPED_TRACE(sorted ? "index sorted" : "index in opening order");
      vVisitCollection c(kModule);
      c.storesSuperseded = true;
      std::vector<vOneVisit*> added;
      for (int client : k.clients)
        added.push_back(AddVisit(c, Ip(10, 3, 0, client), int16_t(client), int32_t(k.clients.size() - added.size()), 1,
                                 45418.0));
      ASSERT_NE(c.FindActiveVisit(Ip(10, 3, 0, 1), 1, nullptr, 45418.0), nullptr);  // files every visit
      if (sorted) {
        c.Sort();
        if (added.size() > 1) {
          ASSERT_EQ(c.visits.itemPtrs.data[0], added.back());
        }
      }
      std::vector<int> clients = k.clients;
      for (auto [at, client] : k.later) {
        added[size_t(at)]->ip = Ip(10, 3, 0, client);
        added[size_t(at)]->clientKey = int16_t(client);
        clients[size_t(at)] = client;
      }
      // The plain way: a visit is superseded when a later one has its client.
      std::map<int, vOneVisit*> newest;
      for (size_t i = 0; i < clients.size(); ++i) newest[clients[i]] = added[i];
      c.StoreSuperseded();
      EXPECT_EQ(c.StoredCount(), int32_t(clients.size() - newest.size()));
      ASSERT_EQ(c.visits.count, int32_t(newest.size()));
      for (auto [client, visit] : newest) {
        EXPECT_EQ(c.FindActiveVisit(Ip(10, 3, 0, client), int16_t(client), nullptr, 45418.0), visit) << client;
      }
      for (int client = 1; client <= 3; ++client) {
        if (newest.count(client)) continue;
        EXPECT_EQ(c.FindActiveVisit(Ip(10, 3, 0, client), int16_t(client), nullptr, 45418.0), nullptr) << client;
      }
    }
  }
}

// A client asked for again finds what the list says, whatever happened to
// the visit it found last time: nothing, a new visit of its own or of
// another client, its visit quiet past the time-out, given another client,
// deleted, superseded visits stored, the collection emptied.
TEST(VisitCollectionTest, AClientAskedForAgainFindsWhatTheListSays) {
  struct Case {
    const char* name;
    // Between the two asks for client 1; returns the visit the second ask
    // finds at `time`.
    std::function<vOneVisit*(vVisitCollection&, vOneVisit* older, vOneVisit* newest, double& time)> between;
  };
  const Case cases[] = {
      {"nothing", [](vVisitCollection&, vOneVisit*, vOneVisit* newest, double&) { return newest; }},
      {"another client's visit opened",
       [](vVisitCollection& c, vOneVisit*, vOneVisit* newest, double&) {
         AddVisit(c, Ip(10, 4, 0, 2), 2, 0, 0, 45418.02);
         return newest;
       }},
      {"quiet past the time-out",
       [](vVisitCollection&, vOneVisit*, vOneVisit*, double& time) -> vOneVisit* {
         time = 45419.0;
         return nullptr;
       }},
      {"back after the time-out in a new visit",
       [](vVisitCollection& c, vOneVisit*, vOneVisit*, double& time) {
         time = 45419.0;
         return AddVisit(c, Ip(10, 4, 0, 1), 1, 0, 0, 45419.0);
       }},
      {"back in a visit given its client after adding",
       [](vVisitCollection& c, vOneVisit*, vOneVisit*, double&) {
         vOneVisit* late = AddVisitKeyedLater(c, 45418.02);
         late->ip = Ip(10, 4, 0, 1);
         late->clientKey = 1;
         return late;
       }},
      {"its visit given another client",
       [](vVisitCollection&, vOneVisit* older, vOneVisit* newest, double&) {
         newest->clientKey = 3;
         return older;
       }},
      {"its visit deleted",
       [](vVisitCollection& c, vOneVisit* older, vOneVisit*, double&) {
         c.DeleteItems(c.visits.count - 1, c.visits.count - 1);
         return older;
       }},
      {"superseded visits stored",
       [](vVisitCollection& c, vOneVisit*, vOneVisit* newest, double&) {
         c.StoreSuperseded();
         EXPECT_EQ(c.StoredCount(), 1);
         return newest;
       }},
      {"emptied",
       [](vVisitCollection& c, vOneVisit*, vOneVisit*, double&) -> vOneVisit* {
         c.Clear();
         return nullptr;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScopedFakeEngine engine;
    engine.fake.maxSessionTime = 0.5;
    vVisitCollection c(kModule);
    c.storesSuperseded = true;
    vOneVisit* older = AddVisit(c, Ip(10, 4, 0, 1), 1, 0, 0, 45418.0);
    AddVisit(c, Ip(10, 4, 0, 2), 2, 0, 0, 45418.0);
    vOneVisit* newest = AddVisit(c, Ip(10, 4, 0, 1), 1, 0, 0, 45418.01);
    ASSERT_EQ(c.FindActiveVisit(Ip(10, 4, 0, 1), 1, nullptr, 45418.02), newest);
    ASSERT_EQ(c.FindActiveVisit(Ip(10, 4, 0, 1), 1, nullptr, 45418.02), newest);
    double time = 45418.03;
    vOneVisit* want = k.between(c, older, newest, time);
    EXPECT_EQ(c.FindActiveVisit(Ip(10, 4, 0, 1), 1, nullptr, time), want);
    // And asked once more, as the next line of the same client would.
    EXPECT_EQ(c.FindActiveVisit(Ip(10, 4, 0, 1), 1, nullptr, time), want);
    EXPECT_EQ(c.FindActiveVisit(Ip(10, 4, 0, 2), 2, nullptr, time),
              c.visits.count && time < 45418.5 ? c.FindByAddress(Ip(10, 4, 0, 2)) : nullptr);
  }
}

// Storing takes exactly the visits a later one of the same client follows in
// the list, through every way the index comes to know them: filed as they
// open, made again after a deletion, filed after an earlier store, clients
// back after a time-out, a visit given another client after it was filed.
TEST(VisitCollectionTest, StoringTakesTheListsSupersededVisitsAcrossRebuilds) {
  vVisitCollection c(kModule);
  c.storesSuperseded = true;
  double time = 45418.0;
  const auto open = [&](int client) {
    time += 0.001;
    return AddVisit(c, Ip(10, 5, 0, client), int16_t(client), 1, 1, time);
  };
  const auto ask = [&](int client) { return c.FindActiveVisit(Ip(10, 5, 0, client), int16_t(client), nullptr, time); };
  // What storing must do, from the list: each client's newest stays.
  const auto storeAndCheck = [&](const char* step) {
    SCOPED_TRACE(step);
    std::map<uint64_t, vOneVisit*> newest;
    for (auto* node = c.visits.first; node; node = node->next)
      newest[uint64_t(node->item->ip) << 16 | uint16_t(node->item->clientKey)] = node->item;
    const int32_t before = c.StoredCount();
    const int32_t superseded = c.visits.count - int32_t(newest.size());
    c.StoreSuperseded();
    EXPECT_EQ(c.StoredCount(), before + superseded);
    ASSERT_EQ(c.visits.count, int32_t(newest.size()));
    // Asked at its last request, so the time-out hides none of them.
    for (auto [key, visit] : newest)
      EXPECT_EQ(c.FindActiveVisit(uint32_t(key >> 16), int16_t(key & 0xFFFF), nullptr, visit->lastTime), visit) << key;
  };
  for (int i = 0; i < 12; ++i) open(i % 4);
  ASSERT_NE(ask(0), nullptr);  // files them all
  storeAndCheck("filed as they opened");

  for (int i = 0; i < 8; ++i) open(i % 5);
  ASSERT_NE(ask(4), nullptr);
  c.DeleteItems(0, 0);  // the index is made again at the next search
  ASSERT_NE(ask(1), nullptr);
  for (int i = 0; i < 6; ++i) open(i % 3);
  storeAndCheck("made again after a deletion, then filed");

  time += 1.0;  // every client quiet past the time-out
  EXPECT_EQ(ask(2), nullptr);
  vOneVisit* back = open(2);
  EXPECT_EQ(ask(2), back);
  open(6);
  storeAndCheck("clients back after a time-out");

  vOneVisit* moved = open(7);
  open(7);
  ASSERT_NE(ask(7), nullptr);
  moved->clientKey = 8;  // filed, then given another client: now the only visit of 8
  storeAndCheck("a superseded visit given another client");
  vOneVisit* kept = ask(7);
  ASSERT_NE(kept, nullptr);
  kept->clientKey = 9;  // a client's newest given another client
  open(9);
  storeAndCheck("a newest visit given another client");
  EXPECT_EQ(c.GetCount(), c.visits.count + c.StoredCount());
}

// A closing walk that leaves stored visits' pages to the walk tells each
// visit's entry, exit and path as the visit itself would, whatever their
// shape: entry or exit set apart from the path, a page holding the joining
// star, no pages at all, a visit of another collection. The pages stay in the
// store as they were.
TEST(VisitCollectionTest, WalkHoldingThePagesTellsThemAsTheVisitWould) {
  struct Case {
    const char* entry;
    const char* exit;
    const char* path;
  } cases[] = {
      {"", "", ""},
      {"/a", "/a", "/a"},
      {"/a", "/c*d", "/a*/b*/c*d"},     // the exit holds a star
      {"/a*b", "/c", "/a*b*/c"},        // the entry holds a star
      {"/elsewhere", "/b", "/a*/b"},    // an entry set apart from the path
      {"/a", "/gone", "/a*/b"},         // an exit set apart
      {"/a", "", "/a*"},                // an empty last piece
      {"", "", "*"},                    // one star alone
      {"/only", "/only", ""},           // pages without a path
  };
  vVisitCollection c(kModule), other(kModule);
  c.storesSuperseded = true;
  for (int i = 0; i < 90; ++i) {
    const Case& k = cases[i % std::size(cases)];
    vOneVisit* v = AddVisit(c, Ip(10, 4, 0, i % 9), int16_t(i % 9), 2, 1, 45418.0 + i / 1000.0);
    v->pages.Set(k.entry, k.exit, k.path);
    if (i % 20 == 3) v->owner = &other;
  }
  c.StoreSuperseded();
  ASSERT_EQ(c.StoredCount(), 81);
  struct Told {
    std::string entry, exit, path;
    size_t length;
    bool joins;
    bool operator==(const Told&) const = default;
  };
  std::vector<Told> told, expected;
  for (int i = 0; i < 90; ++i) {
    const Case& k = cases[i % std::size(cases)];
    const std::string_view path = k.path;
    expected.push_back(Told{k.entry, k.exit, k.path, path.size(), path.find('*') != std::string_view::npos});
  }
  int leftOut = 0;
  c.ForEachInOpeningOrder([&](vOneVisit& v) {
    const vVisitCollection::WalkedPath* walked = c.WalkedPathOf(&v);
    ASSERT_NE(walked, nullptr);
    if (walked->pagesHere) {
      ++leftOut;
      EXPECT_TRUE(v.pages.Path().empty() && v.pages.Entry().empty());
    }
    told.push_back(Told{std::string(walked->Entry()), std::string(walked->Exit()), std::string(walked->Path()),
                        walked->PathLength(), walked->PathJoinsPages()});
  }, true, true, true);
  EXPECT_EQ(told, expected);
  // Most stored visits come without pages; the open ones, those of another
  // collection and those whose entry or exit is only part of a piece with them.
  EXPECT_GT(leftOut, 50);
  EXPECT_LT(leftOut, 81);
  std::vector<Told> again;
  c.ForEachInOpeningOrder([&](vOneVisit& v) {
    again.push_back(Told{std::string(v.pages.Entry()), std::string(v.pages.Exit()), std::string(v.pages.Path()),
                         v.pages.Path().size(), v.pages.Path().find('*') != std::string_view::npos});
  }, true, true);
  EXPECT_EQ(again, expected);
}

// The figures the finishing reads of stored visits, each reader taking only
// its own: the same as the visits hold, whatever their size and sign, before
// and after a walk rewrote them in place (padded to the bytes they had), and
// the sorting and totals the same as over a plain list.
TEST(VisitCollectionTest, FiguresReadFromTheStoreAreTheVisitsOwn) {
  const int64_t bytes[] = {0, 1, -1, 300, -70000, int64_t(1) << 40, -(int64_t(1) << 56), int64_t(1) << 57};
  vVisitCollection stored(kModule), plain(kModule);
  stored.storesSuperseded = true;
  auto agent = std::make_shared<const vOptStr>("Mozilla/5.0 (X11)");
  for (vVisitCollection* c : {&stored, &plain}) {
    for (int i = 0; i < 160; ++i) {
      vOneVisit* v = AddVisit(*c, Ip(10, 5, 0, i % 16), int16_t(i % 16), i % 2 ? i * 1000 : i % 5, i % 7,
                              45418.0 + i / 1000.0);
      v->outBytesTotal = bytes[i % std::size(bytes)];
      v->inBytesTotal = -(bytes[(i + 3) % std::size(bytes)] / 2);
      v->openHits = i % 3;
      v->openPages = i % 4 ? 200 : 0;
      v->openOutBytes = i % 2 ? i * 37 : -i;
      v->lengthTotal = 1.0f / float(i + 1);
      if (i % 3) v->client = agent;
    }
  }
  stored.StoreSuperseded();
  ASSERT_EQ(stored.StoredCount(), 144);
  auto same = [](const std::vector<vVisitCollection::Figures>& a, const std::vector<vVisitCollection::Figures>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].ip, b[i].ip) << i;
      EXPECT_EQ(a[i].hitsTotal, b[i].hitsTotal) << i;
      EXPECT_EQ(a[i].outBytesTotal, b[i].outBytesTotal) << i;
      EXPECT_EQ(a[i].inBytesTotal, b[i].inBytesTotal) << i;
      EXPECT_EQ(a[i].client, b[i].client) << i;
    }
  };
  same(stored.FiguresInOpeningOrder(), plain.FiguresInOpeningOrder());
  // The open counts closed into the totals, in place.
  for (vVisitCollection* c : {&stored, &plain})
    c->ForEachInOpeningOrder([](vOneVisit& v) {
      v.hitsTotal += v.openHits;
      v.pagesTotal += v.openPages;
      v.outBytesTotal += v.openOutBytes;
      v.openHits = v.openPages = 0;
      v.openOutBytes = 0;
    }, true, c == &stored);
  ASSERT_TRUE(stored.IsPacked());
  same(stored.FiguresInOpeningOrder(), plain.FiguresInOpeningOrder());
  // Every visit stored now: read in pieces side by side, more pieces than
  // visits included, they come out the same.
  for (const int pieces : {2, 3, 7, 500}) same(stored.FiguresInOpeningOrder(pieces), plain.FiguresInOpeningOrder());
  ExpectTheTotalsOfThePlainOne(stored, plain);
  for (int i = 0; i < 160; ++i) {
    EXPECT_EQ(stored.GetItemCount(i), plain.GetItemCount(i)) << i;
    EXPECT_EQ(stored.GetItemCount2(i), plain.GetItemCount2(i)) << i;
  }
  // So does the sorting with the keys read in pieces (the order of equal
  // keys is held to the one-thread sorting by the finishing's tests).
  for (const int pieces : {3, 500}) {
    stored.SortInPieces(pieces);
    for (int i = 0; i < 160; ++i) {
      EXPECT_EQ(stored.GetItemCount(i), plain.GetItemCount(i)) << pieces << " " << i;
      EXPECT_EQ(stored.GetItemCount2(i), plain.GetItemCount2(i)) << pieces << " " << i;
    }
  }
}

namespace {

// A request counted as the engine counts it: the visit of its client that it
// continues, or a new one, opened and announced. With `kept`, asked as the
// counting asks it: a late request may be kept beside the stored visit it
// goes on with, and then no visit comes back and `kept` is set.
vOneVisit* CountRequest(vVisitCollection& c, uint32_t ip, int16_t key, double time, int bytes, bool* kept = nullptr) {
  const std::string page = "/p" + std::to_string(bytes % 5);
  const vVisitCollection::LateRequest late{nullptr, false, bytes};
  const vVisitCollection::Found found = c.Look(ip, key, time, c.MaxSessionTime(), kept ? &late : nullptr);
  if (found.kept) {
    *kept = true;
    return nullptr;
  }
  vOneVisit* v = found.visit;
  if (!v) {
    v = AddVisit(c, ip, key, 0, 0, time);
    v->openHits = 1;
    v->openOutBytes = bytes;
    v->pages.Start(page);
    c.VisitOpened(*v, found.late);
    return v;
  }
  v->TakeRequestTime(time);
  ++v->openHits;
  v->openOutBytes += bytes;
  v->pages.Add(page);
  return v;
}

// The same request of client 10.7.0.`client` counted in two collections:
// alike when each gives the same visit but for whose collection numbered it.
testing::AssertionResult CountedAlike(vVisitCollection& a, vVisitCollection& b, int client, double time, int bytes) {
  const uint32_t ip = Ip(10, 7, 0, client);
  const auto key = int16_t(client % 3);
  // Compared at once: a visit the collection stored is no longer there.
  const std::string x = Fields(*CountRequest(a, ip, key, time, bytes));
  const std::string y = Fields(*CountRequest(b, ip, key, time, bytes));
  if (x.substr(0, x.rfind('|')) == y.substr(0, y.rfind('|'))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << client << " at " << time << ": " << x << " against " << y;
}

// Every visit of both collections, walked in opening order: alike but for
// whose collection numbered it.
void ExpectTheVisitsOfThePlainOne(vVisitCollection& stored, vVisitCollection& plain) {
  std::vector<std::string> got, want;
  stored.ForEachInOpeningOrder([&](vOneVisit& v) { got.push_back(Fields(v)); }, false);
  plain.ForEachInOpeningOrder([&](vOneVisit& v) { want.push_back(Fields(v)); }, false);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].substr(0, got[i].rfind('|')), want[i].substr(0, want[i].rfind('|'))) << i;
}

// A collection that stores its superseded and quiet visits from its eighth
// open one on, beside one that stores nothing, each request counted in both
// and compared (CountedAlike), its time given in minutes from 6 May 2024.
struct QuietBesidePlain {
  static constexpr double kStart = 45418.0, kMinute = 1.0 / 1440;
  vVisitCollection quiet{kModule}, plain{kModule};
  int n = 0;
  QuietBesidePlain() {
    quiet.storesSuperseded = true;
    quiet.firstStoredVisits = 8;
  }
  testing::AssertionResult Request(int client, double minutes) {
    return CountedAlike(quiet, plain, client, kStart + minutes * kMinute, 100 + n++ * 7);
  }
  // Minute by minute, in blocks of two hours: 20 clients each come back every
  // 20 minutes, and then stay away for four hours while two other groups do.
  static int GroupClient(int minute) { return (minute % 20) + 20 * ((minute / 120) % 3); }
  // The groups' requests at minutes [from, to).
  testing::AssertionResult Groups(int from, int to) {
    for (int i = from; i < to; ++i)
      if (testing::AssertionResult alike = Request(GroupClient(i), i); !alike) return alike;
    return testing::AssertionSuccess();
  }
  // Client 43's visit runs 243..343 and is stored quiet; its line from the
  // first hour opens a late visit after it. Then every visit is listed
  // again, and no index of quiet visits is kept.
  testing::AssertionResult LateVisitAfterTheQuietOneAllListed() {
    if (testing::AssertionResult alike = Groups(0, 600); !alike) return alike;
    if (quiet.QuietCount() != 20u) return testing::AssertionFailure() << "quiet visits: " << quiet.QuietCount();
    if (testing::AssertionResult alike = Request(43, 40); !alike) return alike;
    quiet.ForEachInOpeningOrder([](vOneVisit&) {}, true);
    if (quiet.QuietCount() != 0u) return testing::AssertionFailure() << "still quiet: " << quiet.QuietCount();
    return testing::AssertionSuccess();
  }
};

// Numbers below n drawn one after another, the same for the same seed.
class Draws {
public:
  explicit Draws(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull) {}
  int Below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return int(state_ % uint64_t(n));
  }

private:
  uint64_t state_;
};

}  // namespace

// The newest visits of clients quiet for long are stored while the counting
// goes on, so the open ones stay few; a request that continues one of them
// all the same (times going back, as overlapping files bring) finds it as a
// collection that stores nothing does, and every visit comes out the same.
TEST(VisitCollectionTest, QuietVisitsAreStoredAndComeBackWhenTimesGoBack) {
  QuietBesidePlain pair;
  vVisitCollection& quiet = pair.quiet;
  vVisitCollection& plain = pair.plain;
  ASSERT_TRUE(pair.Groups(0, 600));
  // The third group's visits are quiet; the two others' are in the list.
  EXPECT_EQ(quiet.QuietCount(), 20u);
  EXPECT_EQ(quiet.visits.count, 40);
  EXPECT_EQ(plain.visits.count, 100);
  EXPECT_EQ(quiet.GetCount(), plain.GetCount());
  // A client of the third group back at the first hour, long before its
  // newest visit began: a late visit of its own, and the quiet visits stay
  // stored.
  ASSERT_TRUE(pair.Request(43, 40));
  EXPECT_EQ(quiet.QuietCount(), 20u);
  // Back just before that visit began, within the time-out of it (it goes on
  // from there): that quiet visit alone comes back, and the request
  // continues it; the other clients' stay stored.
  ASSERT_TRUE(pair.Request(43, 230));
  EXPECT_EQ(quiet.QuietCount(), 19u);
  EXPECT_EQ(quiet.visits.count, 42);
  // On in time again, then back to where the counting was before.
  ASSERT_TRUE(pair.Groups(600, 900));
  EXPECT_GT(quiet.QuietCount(), 0u);
  for (int i = 300; i < 420; ++i) ASSERT_TRUE(pair.Request(QuietBesidePlain::GroupClient(i + 1), i));
  EXPECT_EQ(quiet.GetCount(), plain.GetCount());
  ExpectTheVisitsOfThePlainOne(quiet, plain);
}

// Counted in time order, the quiet visits are found from the store only when
// a line comes from far back. Whatever that line is (a new client, a quiet
// client past its time-out, one it goes on with, a client of the list), and
// whatever follows it, every visit comes out as where nothing is stored.
TEST(VisitCollectionTest, ALineFromFarBackFindsTheQuietVisitsAsTheyWere) {
  struct Case {
    const char* name;
    int client;
    double at;  // minutes from the start
    size_t quietAfter;
  };
  // At minute 600 the third group (40..59) is stored quiet, its last
  // requests at minutes 340..359; the others are in the list.
  for (const Case k : {Case{"a new client", 77, 100, 20}, Case{"past the time-out", 40, 380, 19},
                       Case{"going on", 45, 350, 19}, Case{"of the list", 3, 590, 20}}) {
    SCOPED_TRACE(k.name);
    QuietBesidePlain pair;
    ASSERT_TRUE(pair.Groups(0, 600));
    ASSERT_TRUE(pair.Request(k.client, k.at));
    EXPECT_EQ(pair.quiet.QuietCount(), k.quietAfter);
    // On in time, stored quiet again, then far back once more.
    ASSERT_TRUE(pair.Groups(600, 900));
    ASSERT_TRUE(pair.Request(41, 700));
    ASSERT_TRUE(pair.Groups(900, 960));
    EXPECT_EQ(pair.quiet.GetCount(), pair.plain.GetCount());
    ExpectTheVisitsOfThePlainOne(pair.quiet, pair.plain);
  }
}

// Each request that goes on with a quiet visit brings back that one alone;
// once a log has gone back so again and again, the counting stores no more
// visits quiet, whichever visits the wakes brought back. Every visit comes
// out as where nothing is stored.
TEST(VisitCollectionTest, ALogThatGoesBackAgainAndAgainStopsStoringQuietVisits) {
  struct Case {
    int wakes;
    bool storesQuietAfter;
  };
  for (const Case k : {Case{1, true}, Case{3, true}, Case{5, false}}) {
    SCOPED_TRACE(k.wakes);
    QuietBesidePlain pair;
    ASSERT_TRUE(pair.Groups(0, 600));
    ASSERT_EQ(pair.quiet.QuietCount(), 20u);
    // Clients 40.. of the third group go on with their quiet visits (their
    // last requests at minutes 340..), one after another.
    for (int j = 0; j < k.wakes; ++j) {
      ASSERT_TRUE(pair.Request(40 + j, 345 + j));
      EXPECT_EQ(pair.quiet.QuietCount(), size_t(19 - j));
    }
    // On in time: the third group comes back, and the others fall quiet.
    ASSERT_TRUE(pair.Groups(600, 900));
    EXPECT_EQ(pair.quiet.QuietCount() > 0, k.storesQuietAfter);
    EXPECT_EQ(pair.quiet.GetCount(), pair.plain.GetCount());
    ExpectTheVisitsOfThePlainOne(pair.quiet, pair.plain);
  }
}

// A client's late visit is listed while the quiet visits are found from the
// store once more (the index of them made again, the quiet ones having come
// back and been stored again meanwhile): its late requests still go on with
// it, its requests in time order with its own visit, and every visit comes
// out as where nothing is stored.
TEST(VisitCollectionTest, TheQuietIndexMadeAgainWhileALateVisitIsListedLeavesItTheClients) {
  QuietBesidePlain pair;
  vVisitCollection& quiet = pair.quiet;
  vVisitCollection& plain = pair.plain;
  ASSERT_TRUE(pair.Groups(0, 600));
  // A client of the third group, stored quiet, back at the first hour: a
  // late visit. Another goes on with its quiet visit, which alone comes
  // back; a walk that writes the visits back brings back all the others.
  ASSERT_TRUE(pair.Request(43, 40));
  ASSERT_TRUE(pair.Request(45, 350));
  ASSERT_EQ(quiet.QuietCount(), 19u);
  quiet.ForEachInOpeningOrder([](vOneVisit&) {}, true);
  ASSERT_EQ(quiet.QuietCount(), 0u);
  // On in time: stored quiet again, with no index of them.
  ASSERT_TRUE(pair.Groups(600, 900));
  ASSERT_GT(quiet.QuietCount(), 0u);
  // The late client again, then a new client from far back, which makes the
  // index of quiet visits, then the late client once more.
  for (const auto& [client, at] : {std::pair{43, 42}, {77, 100}, {43, 44}, {43, 46}})
    ASSERT_TRUE(pair.Request(client, at));
  ASSERT_TRUE(pair.Groups(900, 960));
  EXPECT_EQ(quiet.GetCount(), plain.GetCount());
  ExpectTheVisitsOfThePlainOne(quiet, plain);
}

// A late visit opened after its client's quiet one and stored after it is the
// client's newest entry in the store, but never its newest visit: the index
// of quiet visits made again from the store passes it by, and a request
// within the quiet visit's time-out goes on with that one.
TEST(VisitCollectionTest, TheQuietIndexMadeAgainPassesByALateVisitStoredAfterTheQuietOne) {
  QuietBesidePlain pair;
  vVisitCollection& quiet = pair.quiet;
  vVisitCollection& plain = pair.plain;
  ASSERT_TRUE(pair.LateVisitAfterTheQuietOneAllListed());
  // The visits are stored anew as time goes on without client 43: the quiet
  // one first, the late one after it, and no index of quiet visits is kept.
  ASSERT_TRUE(pair.Groups(720, 960));
  quiet.StoreSuperseded();
  quiet.StoreSuperseded();
  ASSERT_GT(quiet.QuietCount(), 0u);
  ASSERT_EQ(quiet.visits.count, 40);
  // Made again for this request, the index names the quiet visit.
  ASSERT_TRUE(pair.Request(43, 350));
  ASSERT_TRUE(pair.Groups(960, 1000));
  EXPECT_EQ(quiet.GetCount(), plain.GetCount());
  ExpectTheVisitsOfThePlainOne(quiet, plain);
}

// A late visit opened after its client's quiet one, still listed when the
// index of quiet visits is made again from the store (a late line used it
// just before the store that took the quiet one): it is never the client's
// newest, so the index passes it by, and a request within the quiet visit's
// time-out goes on with that one.
TEST(VisitCollectionTest, TheQuietIndexMadeAgainPassesByALateVisitStillListed) {
  QuietBesidePlain pair;
  vVisitCollection& quiet = pair.quiet;
  vVisitCollection& plain = pair.plain;
  ASSERT_TRUE(pair.LateVisitAfterTheQuietOneAllListed());
  // Another late line goes on with the late visit.
  ASSERT_TRUE(pair.Request(43, 42));
  // On in time without the third group: the first visit opened stores the
  // others quiet, client 43's among them, with no index of them, and leaves
  // the late visit listed, used since the last store.
  ASSERT_TRUE(pair.Groups(720, 721));
  const double lateFirst = QuietBesidePlain::kStart + 40 * QuietBesidePlain::kMinute;
  bool lateListed = false;
  for (auto* node = quiet.visits.first; node; node = node->next)
    lateListed = lateListed || (node->item->ip == Ip(10, 7, 0, 43) && node->item->firstTime == lateFirst);
  ASSERT_TRUE(lateListed);
  ASSERT_EQ(quiet.visits.count, 2);
  ASSERT_EQ(quiet.QuietCount(), 59u);
  // Made for this request, the index names the quiet visit, which it
  // continues.
  ASSERT_TRUE(pair.Request(43, 350));
  ASSERT_TRUE(pair.Groups(721, 1000));
  EXPECT_EQ(quiet.GetCount(), plain.GetCount());
  ExpectTheVisitsOfThePlainOne(quiet, plain);
}

// A client's earlier visit, stored, listed again for a late request while
// its newest visit lies stored quiet: the earlier one is filed as no newest
// visit, and the client's next request in time order goes on with the quiet
// one, as where nothing is stored.
TEST(VisitCollectionTest, AnEarlierVisitListedAgainLeavesTheQuietOneTheClientsNewest) {
  QuietBesidePlain pair;
  vVisitCollection& quiet = pair.quiet;
  vVisitCollection& plain = pair.plain;
  // Client 43 has a visit at minutes 243..343, stored once the next one
  // (603..703) came, and that one is stored quiet.
  ASSERT_TRUE(pair.Groups(0, 960));
  ASSERT_GT(quiet.QuietCount(), 0u);
  ASSERT_EQ(quiet.visits.count, 40);
  // A line written late goes on with the earlier visit, listed again...
  ASSERT_TRUE(pair.Request(43, 300));
  // ... and one within the quiet visit's time-out goes on with that one.
  ASSERT_TRUE(pair.Request(43, 720));
  ASSERT_TRUE(pair.Groups(960, 1000));
  EXPECT_EQ(quiet.GetCount(), plain.GetCount());
  ExpectTheVisitsOfThePlainOne(quiet, plain);
}

// A client with many visits is searched by its tree of times. Its newest
// visit goes on after a search read its times, then a newer visit opens: a
// late request within the former newest visit's time-out as it has grown
// goes on with it, and opens no visit of its own.
TEST(VisitCollectionTest, TheTimeTreeReadsTheFormerNewestVisitAgain) {
  const double start = 45418.0, minute = 1.0 / 1440;
  for (const bool storing : {false, true}) {
    SCOPED_TRACE(storing ? "stored" : "listed");
    vVisitCollection c(kModule);
    c.storesSuperseded = storing;
    c.firstStoredVisits = 8;
    int n = 0;
    const auto request = [&](double minutes) {
      return CountRequest(c, Ip(10, 9, 9, 8), 1, start + minutes * minute, 100 + n++);
    };
    // 100 visits 80 minutes apart, of two requests a minute apart: more than
    // a search walks one by one.
    for (int v = 0; v < 100; ++v) {
      request(v * 80);
      request(v * 80 + 1);
    }
    const int newest = 99 * 80;
    // A line written late for the tenth visit: the tree is made, with the
    // newest visit's times as they are now.
    EXPECT_EQ(request(10 * 80 + 0.5)->firstTime, start + 800 * minute);
    // The newest visit goes on to 25 minutes; a newer one opens at 90.
    request(newest + 25);
    request(newest + 90);
    // At 50, more than the time-out before the newer visit, within that of
    // the former newest one as it has grown.
    const vOneVisit* v = request(newest + 50);
    EXPECT_EQ(v->firstTime, start + newest * minute);
    EXPECT_EQ(v->lastTime, start + (newest + 50) * minute);
    EXPECT_EQ(v->openHits, 4);
    EXPECT_EQ(c.GetCount(), 101);
  }
}

// One client with hundreds of visits and late requests among them, to
// earlier visits, between them and before them: every request goes where the
// rule says, as a plain model of it finds (the client's newest visit while
// the request falls within its time-out, otherwise of the visits whose
// time-outs the request falls within the one opened last, otherwise a visit
// of its own, opened late), whichever way the collection holds the visits.
// Each row shows too that its searches took the road it is there for.
TEST(VisitCollectionTest, AClientWithManyVisitsHasItsLateRequestsGoWhereTheRuleSays) {
  struct Mode {
    const char* name;
    bool storing;  // superseded visits, and quiet ones, stored as the counting goes on
    bool keeps;    // asked as the counting asks: a late request may be kept beside its stored visit
    bool away;     // now and then the client stays away for hours while another one goes on
    bool beside;   // a finished day: packed now and then, its visits listed beside the store
    bool reads;    // the visits read in place before the late requests, so their searches go the whole way
  };
  const Mode modes[] = {
      {"listed", false, false, false, false, false},
      {"stored", true, false, false, false, false},
      {"kept beside the store", true, true, false, false, false},
      {"stored quiet while away", true, false, true, false, false},
      {"stored quiet while away, read between", true, false, true, false, true},
      {"listed beside a packed store", true, false, false, true, false},
  };
  struct Model {
    uint32_t ip;
    double first, last;
    bool late;
    int hits;
  };
  const double start = 45418.0, minute = 1.0 / 1440, timeout = 30 * minute;
  const uint32_t one = Ip(10, 9, 9, 9), other = Ip(10, 9, 9, 10);
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(seed);
      vVisitCollection c(kModule);
      c.storesSuperseded = mode.storing;
      c.ofDay = mode.beside;
      c.firstStoredVisits = 8;
      // The rule over every visit opened, in opening order, each client's alone.
      std::vector<Model> model;
      // Late requests that go on with a visit more of the client's visits
      // back than a search walks one by one.
      int farBack = 0;
      const auto modelRequest = [&](uint32_t ip, double t) {
        int newest = -1;
        for (int i = int(model.size()) - 1; i >= 0 && newest < 0; --i)
          if (model[size_t(i)].ip == ip && !model[size_t(i)].late) newest = i;
        int on = -1;
        bool late = false;
        if (newest >= 0 && !(t - timeout > model[size_t(newest)].last)) {
          if (!(t + timeout < model[size_t(newest)].first)) {
            on = newest;
          } else {
            late = true;
            for (int i = int(model.size()) - 1; i >= 0 && on < 0; --i)
              if (model[size_t(i)].ip == ip && !(t - timeout > model[size_t(i)].last) &&
                  !(t + timeout < model[size_t(i)].first))
                on = i;
          }
        }
        if (on < 0) {
          model.push_back({ip, t, t, late, 1});
          return;
        }
        if (late && std::count_if(model.begin() + on, model.end(), [ip](const Model& m) { return m.ip == ip; }) > 64)
          ++farBack;
        Model& m = model[size_t(on)];
        m.first = std::min(m.first, t);
        m.last = std::max(m.last, t);
        ++m.hits;
      };
      // What the collection shows of the roads its searches took.
      int listedAgain = 0, keptRequests = 0, lateBeside = 0, wakes = 0, beforeQuiet = 0;
      int lateAfterRead = 0, quietAfterRead = 0;
      size_t mostKeptVisits = 0;
      // A read of the visits in place (as a report's) lays a list that
      // visits listed again left out of opening order anew: the client
      // index follows it at the next search, which goes the whole way.
      const auto readBetween = [&] {
        if (!mode.reads) return false;
        bool inOrder = true;
        for (auto* node = c.visits.first; node && node->next && inOrder; node = node->next)
          inOrder = node->item->opened < node->next->item->opened;
        if (inOrder) return false;
        c.ForEachInOpeningOrder([](vOneVisit&) {}, false);
        return true;
      };
      Draws draws(seed);
      int n = 0;
      // A request told to the model and counted in the collection; a line
      // written late (`lateLine`) may have the visits read just before it.
      // True when they were, and its search went the whole way.
      const auto request = [&](uint32_t ip, double t, bool lateLine = false) {
        const bool read = lateLine && readBetween();
        modelRequest(ip, t);
        const uint64_t lateSearches = c.LateSearches();
        const int stored = c.StoredCount();
        bool kept = false;
        CountRequest(c, ip, 1, t, 100 + n++, mode.keeps ? &kept : nullptr);
        const bool wentLate = c.LateSearches() > lateSearches;
        keptRequests += kept;
        mostKeptVisits = std::max(mostKeptVisits, c.VisitsWithKeptRequests());
        listedAgain += wentLate && c.StoredCount() < stored;
        lateBeside += wentLate && c.ListsBesideStore();
        lateAfterRead += wentLate && read;
        return read;
      };
      // Visits 80 minutes apart of two requests a minute apart; after each
      // from the tenth on, a late one at a drawn time from the first visit's
      // start to now, and now and then others for the same visit.
      int away = 0, spells = 0;  // minutes away so far, and how often
      for (int v = 0; v < 400; ++v) {
        const int now = v * 80 + away;
        const double at = start + now * minute;
        request(one, at);
        request(one, at + minute);
        if (v < 10) continue;
        const int lates = 1 + (draws.Below(8) == 0 ? 2 : 0);
        for (int k = 0; k < lates; ++k) request(one, start + draws.Below(now * 60) / 60.0 * minute, true);
        if (mode.away && v % 60 == 30) {
          // Five hours away while the other client comes every 35 minutes, a
          // visit each: the stores those bring take this client's newest
          // visit as quiet. A line from well before it then goes to an
          // earlier visit or one of its own, and every other time one
          // within its time-out goes on with it, woken.
          for (int k = 1; k <= 8; ++k) request(other, at + (1 + k * 35) * minute);
          away += 300;
          size_t quiet = c.QuietCount();
          const uint64_t lateSearches = c.LateSearches();
          bool read = request(one, start + draws.Below((now - 120) * 60) / 60.0 * minute, true);
          const bool before = quiet > 0 && c.LateSearches() > lateSearches;
          beforeQuiet += before;
          quietAfterRead += before && read;
          if (spells++ % 2 == 1) {
            quiet = c.QuietCount();
            const int visits = c.GetCount();
            read = request(one, at + (2 + draws.Below(24)) * minute, true);
            // Woken, not superseded by a visit opened for the request.
            const bool woken = quiet > 0 && c.QuietCount() < quiet && c.GetCount() == visits;
            wakes += woken;
            quietAfterRead += woken && read;
          }
        }
        if (mode.beside && v % 50 == 49) {
          c.Pack();
          ASSERT_TRUE(c.ListBesideStore());
        }
      }
      std::vector<std::string> got, want;
      c.ForEachInOpeningOrder(
          [&](vOneVisit& v) {
            got.push_back(std::to_string(v.ip) + " " + std::to_string(v.firstTime) + " " +
                          std::to_string(v.lastTime) + " " + std::to_string(v.openHits));
          },
          false);
      for (const Model& m : model)
        want.push_back(std::to_string(m.ip) + " " + std::to_string(m.first) + " " +
                       std::to_string(m.last) + " " + std::to_string(m.hits));
      ASSERT_GT(want.size(), 400u);
      EXPECT_EQ(got, want);
      // Late requests went back further than a walk over the client's visits
      // reaches, so its tree of times found them.
      EXPECT_GT(c.LateSearches(), 0u);
      EXPECT_GT(farBack, 0);
      if (mode.storing && !mode.beside) {
        EXPECT_GT(listedAgain, 0);
      }
      if (mode.keeps) {
        EXPECT_GT(keptRequests, 0);
        EXPECT_GT(mostKeptVisits, 0u);
      }
      if (mode.away) {
        EXPECT_GT(beforeQuiet, 0);
        EXPECT_GT(wakes, 0);
      }
      if (mode.reads) {
        EXPECT_GT(lateAfterRead, 0);
        EXPECT_GT(quietAfterRead, 0);
      }
      if (mode.beside) {
        EXPECT_GT(lateBeside, 0);
        EXPECT_GT(listedAgain, 0);
      }
    }
  }
}

// The visits a store takes out of the list wait to be written, as many at a
// time as the counting finds time for, or none until something reads them:
// meanwhile they count, are found (a quiet one that a request continues
// included), walk and come back as written ones do, and once written the
// collection is the one that wrote them at once.
TEST(VisitCollectionTest, VisitsWaitingToBeWrittenAreStoredVisitsAllTheSame) {
  // As the quiet visits' test: groups of clients that come and go, and a
  // client that comes back to the first hour among them; minutes each.
  const auto group = QuietBesidePlain::GroupClient;
  std::vector<std::pair<int, int>> requests;
  for (int i = 0; i < 600; ++i) requests.emplace_back(group(i), i);
  requests.emplace_back(43, 40);
  for (int i = 600; i < 900; ++i) requests.emplace_back(group(i), i);
  for (int i = 300; i < 420; ++i) requests.emplace_back(group(i + 1), i);
  struct Case {
    const char* name;
    size_t written;  // visits written after each request
  };
  for (const Case k : {Case{"none until read", 0}, Case{"one at a time", 1}, Case{"seven", 7}, Case{"all", 100000}}) {
    SCOPED_TRACE(k.name);
    QuietBesidePlain pair;
    vVisitCollection& waiting = pair.quiet;
    vVisitCollection& plain = pair.plain;
    bool someWaited = false, quietWaited = false, waitedAcross = false;
    for (const auto& [client, at] : requests) {
      waitedAcross = waitedAcross || waiting.WaitingCount() > 0;
      ASSERT_TRUE(pair.Request(client, at));
      ASSERT_EQ(waiting.GetCount(), plain.GetCount());
      someWaited = someWaited || waiting.WaitingCount() > 0;
      quietWaited = quietWaited || (waiting.WaitingCount() > 0 && waiting.QuietCount() > 0);
      const size_t before = waiting.WaitingCount();
      EXPECT_EQ(waiting.StoreWaiting(k.written), before > k.written);
      EXPECT_EQ(waiting.WaitingCount(), before - std::min(before, k.written));
    }
    // Stores left visits waiting, quiet ones among them; only those written
    // whole at once never wait while a request is counted.
    EXPECT_TRUE(someWaited);
    EXPECT_TRUE(quietWaited);
    if (k.written == 0 || k.written == 100000) {
      EXPECT_EQ(waitedAcross, k.written == 0);
    }
    ExpectTheVisitsOfThePlainOne(waiting, plain);
    EXPECT_EQ(waiting.WaitingCount(), 0u);
    ExpectTheTotalsOfThePlainOne(waiting, plain);
  }
}

// A stored quiet visit is told apart by float bounds on its first and latest
// request, and at the day numbers of today a float steps by 5.6 minutes: the
// bounds lie at or outside the requests, so that a request two minutes
// inside the time-out after the visit, or before it, still goes on with the
// stored visit; one a minute outside it opens a new one. Only a request
// before the visit by more than the time-out is looked for among the
// client's earlier visits.
TEST(VisitCollectionTest, AStoredQuietVisitGoesOnToTheEndsOfItsTimeOut) {
  const double minute = 1.0 / 1440, timeout = 30 * minute;  // no engine: half an hour
  // One request, at a time a float rounds down by nearly three minutes, or
  // up by as much.
  const double roundsDown = 45418.5 + 2.75 * minute, roundsUp = 45418.5 + 2.9 * minute;
  ASSERT_LT(double(float(roundsDown)), roundsDown - 2.5 * minute);
  ASSERT_GT(double(float(roundsUp)), roundsUp + 2.5 * minute);
  struct Case {
    const char* name;
    double visit;  // the visit's one request
    double at;     // the request that follows, from the visit
    bool goesOn;
    uint64_t lateSearches;
  };
  for (const Case k : {Case{"after, inside", roundsDown, timeout - 2 * minute, true, 0},
                       Case{"after, outside", roundsDown, timeout + minute, false, 0},
                       Case{"before, inside", roundsUp, -timeout + 2 * minute, true, 0},
                       Case{"before, outside", roundsUp, -timeout - minute, false, 1}}) {
    SCOPED_TRACE(k.name);
    vVisitCollection c(kModule);
    c.storesSuperseded = true;
    c.firstStoredVisits = 8;
    const uint32_t client = Ip(10, 9, 0, 1);
    CountRequest(c, client, 1, k.visit, 100);
    // Others come two hours later: the client's visit is stored quiet.
    for (int i = 0; i < 12; ++i) CountRequest(c, Ip(10, 9, 1, i), 1, k.visit + 2.0 / 24 + i * minute, 100);
    ASSERT_EQ(c.QuietCount(), 1u);
    const double at = k.visit + k.at;
    const vOneVisit* v = CountRequest(c, client, 1, at, 100);
    EXPECT_EQ(v->openHits, k.goesOn ? 2 : 1);
    EXPECT_EQ(v->firstTime, k.goesOn ? std::min(k.visit, at) : at);
    EXPECT_EQ(v->lastTime, k.goesOn ? std::max(k.visit, at) : at);
    EXPECT_EQ(c.GetCount(), k.goesOn ? 13 : 14);
    EXPECT_EQ(c.LateSearches(), k.lateSearches);
  }
}

// A stored visit closed by a walk that tells its pages in its place keeps
// them also when its closed figures need more bytes than it had (38 hits
// closed and 38 open take a byte each, 76 two), and it is stored anew.
TEST(VisitCollectionTest, AStoredVisitWhoseFiguresOutgrowTheirBytesKeepsItsPages) {
  vVisitCollection c(kModule);
  c.storesSuperseded = true;
  vOneVisit* grown = AddVisit(c, Ip(10, 8, 0, 1), 1, 38, 36, 45418.0);
  grown->openHits = 38;
  grown->openPages = 36;
  grown->pages.Set("/a", "/c", "/a*/b*/c");
  AddVisit(c, Ip(10, 8, 0, 1), 1, 1, 1, 45418.5);
  c.StoreSuperseded();
  ASSERT_EQ(c.StoredCount(), 1);
  c.ForEachInOpeningOrder([](vOneVisit& v) {
    v.hitsTotal += v.openHits;
    v.pagesTotal += v.openPages;
    v.openHits = v.openPages = 0;
  }, true, true, true);
  c.Unpack();
  const vOneVisit& v = *c.visits.first->item;
  EXPECT_EQ(v.hitsTotal, 76);
  EXPECT_EQ(v.pagesTotal, 72);
  EXPECT_EQ(v.pages.Entry(), "/a");
  EXPECT_EQ(v.pages.Exit(), "/c");
  EXPECT_EQ(v.pages.Path(), "/a*/b*/c");
}

// A stored visit comes back bit for bit, however its times, length, client
// key and robot are made: times of whole seconds as a log in any zone gives
// them, fractions of a second, times before 1899 or out of all range, a
// length that is or is not that of the times, a client key that is or is
// not its client text's hash.
TEST(VisitCollectionTest, StoredVisitsComeBackBitForBit) {
  auto agent = std::make_shared<const vOptStr>("Mozilla/5.0 (X11)");
  const double day = 45418.0, second = 1.0 / 86400;
  const double zoned = day + double(13 * 3600000 + 5 * 60000 + 7000) / 86400000.0 - 120 / 1440.0;
  struct Case {
    double first, last;
    float length;  // NaN: the length of the times
    bool client;
    int16_t key;   // 0: the client text's hash
    int16_t robot;
  };
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const float times = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {day + 3600 * second, day + 4000 * second, times, true, 0, -1},
      {zoned, zoned + 95 * second, times, true, 0, 0},
      {zoned, zoned + 95 * second, 0.0f, true, 5, 300},
      {day + 0.123 * second, day + 7.5 * second, 0.25f, false, 9, -300},
      {day + 10 * second, day + 2 * second, times, true, 0, 2},
      {-5.25, -5.0, times, true, 0, 1},
      {1e12, 1e12 + 1, -0.0f, true, 0, -1},
      {day, inf, 0.0f, true, 0, -1},
      {nan, day, 3.0f, false, 0, -1},
      {-0.0, 0.0, times, true, 0, -1},
  };
  vVisitCollection c(kModule);
  c.storesSuperseded = true;
  std::vector<vOneVisit> want;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    vOneVisit* v = AddVisit(c, Ip(10, 9, 0, int(i)), 0, int32_t(i), 1, k.last);
    v->firstTime = k.first;
    if (k.client) v->client = agent;
    v->clientKey = k.key == 0 && k.client ? agent->hash : k.key;
    v->lengthTotal = std::isnan(k.length) ? float(std::fabs(k.last - k.first)) : k.length;
    v->robotId = k.robot;
    v->openHits = int32_t(i) * 1000;
    v->pages.Set("/a", "/b", "/a*/b");
    want.push_back(*v);
  }
  c.Pack();
  ASSERT_TRUE(c.IsPacked());
  c.Unpack();
  ASSERT_EQ(c.visits.count, int32_t(std::size(cases)));
  int i = 0;
  for (auto* node = c.visits.first; node; node = node->next, ++i) {
    const vOneVisit& got = *node->item;
    EXPECT_EQ(std::bit_cast<uint64_t>(got.firstTime), std::bit_cast<uint64_t>(want[size_t(i)].firstTime)) << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(got.lastTime), std::bit_cast<uint64_t>(want[size_t(i)].lastTime)) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.lengthTotal), std::bit_cast<uint32_t>(want[size_t(i)].lengthTotal)) << i;
    EXPECT_EQ(got.clientKey, want[size_t(i)].clientKey) << i;
    EXPECT_EQ(got.client.get(), want[size_t(i)].client.get()) << i;
    EXPECT_EQ(got.robotId, want[size_t(i)].robotId) << i;
    EXPECT_EQ(Fields(got), Fields(want[size_t(i)])) << i;
  }
}

// A request from far back makes the clients' orders of visits; thousands of
// visits are opened after it with no search between them, more than are
// kept unordered, then each of a few clients comes back and a line of theirs
// written late comes: it finds the visit it goes on with, listed, waiting to
// be stored or stored, as a collection that stores nothing finds it.
TEST(VisitCollectionTest, VisitsOpenedLongAfterALateRequestAreFoundByTheNextOne) {
  QuietBesidePlain pair;
  vVisitCollection& stored = pair.quiet;
  vVisitCollection& plain = pair.plain;
  const auto request = [&pair](int client, double at) { return pair.Request(client, at); };
  ASSERT_TRUE(request(1, 0));
  ASSERT_TRUE(request(1, 100));
  ASSERT_TRUE(request(1, 5));
  // Five thousand new clients, one a second.
  constexpr int kClients = 5000;
  for (int c = 0; c < kClients; ++c) ASSERT_TRUE(request(2 + c, 200 + c / 60.0));
  // Clients spread over them come back after the time-out, and then a line
  // of each from its first visit comes late.
  for (const int c : {2, 1000, 2500, 4097, kClients - 1}) {
    ASSERT_TRUE(request(2 + c, 400 + c / 60.0));
    if (c % 2) stored.StoreWaiting(3);
    ASSERT_TRUE(request(2 + c, 200 + c / 60.0 + 0.5));
  }
  // Every late line went on with a visit: none opened one of its own.
  EXPECT_EQ(plain.GetCount(), 2 + kClients + 5);
  EXPECT_EQ(stored.GetCount(), plain.GetCount());
  ExpectTheVisitsOfThePlainOne(stored, plain);
}

// Requests in time order of groups of clients that come and go, among them
// requests from far back (new clients, clients of the groups, a few clients
// whose late requests go on step by step), the quiet visits counted and some
// waiting visits written now and then: whatever the mix, every request finds
// the visit a collection that stores nothing finds, and every visit comes out
// the same.
TEST(VisitCollectionTest, MixedLateRequestsFindWhatAListThatStoresNothingFinds) {
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    QuietBesidePlain pair;
    vVisitCollection& quiet = pair.quiet;
    vVisitCollection& plain = pair.plain;
    Draws draws(seed);
    const auto below = [&draws](int n) { return draws.Below(n); };
    const auto request = [&pair](int client, int at) { return pair.Request(client, at); };
    int now = 0;
    int lateAt[8];
    for (int& at : lateAt) at = below(200);
    for (int step = 0; step < 1500; ++step) {
      const int r = below(100);
      if (r < 80) {
        ASSERT_TRUE(request(QuietBesidePlain::GroupClient(now), now));
        ++now;
      } else if (r < 86) {
        ASSERT_TRUE(request(below(60), below(std::max(1, now))));
      } else if (r < 88) {
        ASSERT_TRUE(request(60 + below(40), below(std::max(1, now))));
      } else if (r < 96) {
        const int c = below(8);
        lateAt[c] += 1 + below(3);
        ASSERT_TRUE(request(40 + c, lateAt[c]));
      } else if (r < 98) {
        quiet.StoreWaiting(size_t(below(5)));
      } else {
        quiet.QuietCount();
      }
    }
    EXPECT_EQ(quiet.GetCount(), plain.GetCount());
    ExpectTheVisitsOfThePlainOne(quiet, plain);
  }
}

// Late requests that go on with stored visits list them again, and the store
// takes them back once it passes them unused; each time, the bytes they lay
// in are left behind. Lines of many servers' logs joined one after another
// do that to every visit again and again: the store is written anew once
// such bytes are many, so it holds about what its entries take however
// often that happens, and every visit comes out as where nothing is stored.
TEST(VisitCollectionTest, VisitsListedAgainAndStoredAgainLeaveTheStoreNoLarger) {
  const double start = 45418.0, minute = 1.0 / 1440;
  vVisitCollection stored(kModule), plain(kModule);
  stored.storesSuperseded = true;
  stored.firstStoredVisits = 8;
  constexpr int kClients = 40, kVisits = 12, kLogs = 16;
  int n = 0;
  // Each client's visits an hour apart; each log a second later than the one
  // before, so every log's line goes on with the visit of its hour.
  const auto log = [&](int round) {
    for (int hour = 0; hour < kVisits; ++hour)
      for (int client = 0; client < kClients; ++client)
        ASSERT_TRUE(CountedAlike(stored, plain, client, start + (hour * 60 + client * 0.5) * minute + round / 86400.0,
                                 100 + n++ * 7));
  };
  log(0);
  stored.StoreSuperseded();
  ASSERT_EQ(stored.StoredCount(), kClients * (kVisits - 1));
  const size_t first = stored.StoredBytes();
  for (int round = 1; round < kLogs; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(log(round));
    // Once the store passed them unused, the visits listed again go back in.
    stored.StoreSuperseded();
    stored.StoreSuperseded();
    EXPECT_EQ(stored.StoredCount(), kClients * (kVisits - 1));
  }
  EXPECT_EQ(stored.GetCount(), kClients * kVisits);
  // Each visit holds a page more for every log; a store that kept every copy
  // would be many times its first size.
  EXPECT_LT(stored.StoredBytes(), 3 * first);
  ExpectTheVisitsOfThePlainOne(stored, plain);
}

// A packed collection that late requests come back to (a finished day) keeps
// its visits packed: each request finds what a collection that stores
// nothing finds, and only the visits requests go on with, and those they
// open, are listed beside the store.
TEST(VisitCollectionTest, VisitsListedBesideAPackedStoreAreFoundAsInAListThatStoresNothing) {
  const double start = 45418.0, minute = 1.0 / 1440;
  {
    vVisitCollection beside(kModule), plain(kModule);
    for (int client = 0; client < 30; ++client) ASSERT_TRUE(CountedAlike(beside, plain, client, start + client * minute, 100));
    beside.Pack();
    ASSERT_TRUE(beside.ListBesideStore());
    EXPECT_FALSE(beside.ListBesideStore());  // listed beside already
    ASSERT_TRUE(CountedAlike(beside, plain, 7, start + 20 * minute, 100));
    EXPECT_EQ(beside.visits.count, 1);
    EXPECT_EQ(beside.StoredCount(), 29);
    ASSERT_TRUE(CountedAlike(beside, plain, 40, start + 21 * minute, 100));
    EXPECT_EQ(beside.visits.count, 2);
    beside.Pack();
    EXPECT_TRUE(beside.IsPacked());
    EXPECT_FALSE(beside.ListsBesideStore());
    EXPECT_EQ(beside.GetCount(), 31);
    ExpectTheVisitsOfThePlainOne(beside, plain);
  }
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    vVisitCollection beside(kModule), plain(kModule);
    beside.storesSuperseded = true;
    beside.ofDay = true;
    beside.firstStoredVisits = 8;
    Draws draws(seed);
    const auto below = [&draws](int n) { return draws.Below(n); };
    int n = 0, now = 0;
    for (int step = 0; step < 900; ++step) {
      // Packed as a finished day is, then come back to.
      if (step % 150 == 149) {
        beside.Pack();
        ASSERT_TRUE(beside.ListBesideStore());
      }
      const int r = below(100);
      const int client = r < 70 ? below(40) : 40 + below(20);
      const int at = r < 70 ? now++ : below(std::max(1, now));
      ASSERT_TRUE(CountedAlike(beside, plain, client, start + at * minute, 100 + n++ * 7));
    }
    EXPECT_EQ(beside.GetCount(), plain.GetCount());
    ExpectTheVisitsOfThePlainOne(beside, plain);
  }
}

// A request counted in a collection that keeps late requests beside the
// stored visits they go on with (the whole range's, as the counting asks
// it) and in one that stores nothing, each visit named by the request's
// client text and robot as the counting names it.
struct KeptBesidePlain {
  static constexpr double kStart = 45418.0, kMinute = 1.0 / 1440;
  vVisitCollection kept{kModule}, plain{kModule};
  // Two texts of one client, the first in two copies, and another.
  const std::shared_ptr<const vOptStr> agents[3] = {std::make_shared<const vOptStr>("Mozilla/5.0 (X11)"),
                                                    std::make_shared<const vOptStr>("Mozilla/5.0 (X11)"),
                                                    std::make_shared<const vOptStr>("curl/8.5")};
  int n = 0;
  int keptRequests = 0;
  // Every this many requests ask as a caller that takes no kept request; 0: none.
  int plainEvery = 4;
  KeptBesidePlain() {
    kept.storesSuperseded = true;
    kept.firstStoredVisits = 8;
  }
  static vOneVisit* Count(vVisitCollection& c, const vVisitCollection::LateRequest* late, uint32_t ip, int16_t key,
                          double time, const vOptStr& uri, int bytes, const std::shared_ptr<const vOptStr>& agent,
                          int16_t robot, bool* wasKept) {
    const vVisitCollection::Found found = c.Look(ip, key, time, c.MaxSessionTime(), late);
    if (found.kept) {
      c.NameKeptRequest(agent, robot);
      *wasKept = true;
      return nullptr;
    }
    vOneVisit* v = found.visit;
    if (!v) {
      v = AddVisit(c, ip, key, 0, 0, time);
      v->openHits = 1;
      v->openPages = 1;
      v->openOutBytes = bytes;
      v->pages.Start(uri.View());
      v->client = agent;
      v->robotId = robot;
      c.VisitOpened(*v, found.late);
      return v;
    }
    v->TakeRequest(true, uri.View(), bytes, time);
    if (!v->client || (v->client != agent && !v->client->Equals(*agent))) v->client = agent;
    v->robotId = robot;
    return v;
  }
  testing::AssertionResult Request(int client, double minutes) {
    const uint32_t ip = Ip(10, 7, 0, client);
    const auto key = int16_t(client % 3);
    const int bytes = 100 + n++ * 7;
    const vOptStr uri("/p" + std::to_string(bytes % 5));
    const std::shared_ptr<const vOptStr>& agent = agents[size_t(bytes % 3)];
    const auto robot = int16_t(bytes % 7 == 0 ? 3 : 0);
    const double time = kStart + minutes * kMinute;
    const vVisitCollection::LateRequest late{&uri, true, bytes};
    bool wasKept = false, plainKept = false;
    // Some ask as a caller that takes no kept request would: the visit they
    // go on with is listed again, taking the requests kept for it, and the
    // store, left with the bytes it lay in, is written anew now and then
    // (its entries moved, their times read again from their bytes).
    const bool keeps = plainEvery == 0 || n % plainEvery != 0;
    vOneVisit* a = Count(kept, keeps ? &late : nullptr, ip, key, time, uri, bytes, agent, robot, &wasKept);
    vOneVisit* b = Count(plain, nullptr, ip, key, time, uri, bytes, agent, robot, &plainKept);
    if (plainKept || !b) return testing::AssertionFailure() << "the plain one kept a request";
    if (wasKept) {
      ++keptRequests;
      return testing::AssertionSuccess();
    }
    const std::string x = Fields(*a), y = Fields(*b);
    if (x.substr(0, x.rfind('|')) == y.substr(0, y.rfind('|'))) return testing::AssertionSuccess();
    return testing::AssertionFailure() << client << " at " << minutes << ": " << x << " against " << y;
  }
  // Client 1 every 100 minutes, a visit each, others in between, all asking
  // as the counting does; then the superseded visits stored.
  testing::AssertionResult HourlyVisitsStored() {
    plainEvery = 0;
    for (int hour = 0; hour < 20; ++hour) {
      if (testing::AssertionResult alike = Request(1, hour * 100); !alike) return alike;
      for (int other = 2; other < 8; ++other)
        if (testing::AssertionResult alike = Request(other, hour * 100 + other * 10); !alike) return alike;
    }
    kept.StoreSuperseded();
    return testing::AssertionSuccess();
  }
  // The closing walk of each, closing nothing: every visit's figures and
  // client, with its pages as the walk tells them.
  static std::vector<std::string> Walked(vVisitCollection& c) {
    std::vector<std::string> all;
    c.ForEachInOpeningOrder(
        [&](vOneVisit& v) {
          const vVisitCollection::WalkedPath* w = c.WalkedPathOf(&v);
          vOneVisit figures = v;
          figures.pages.Clear();
          const std::string fields = Fields(figures);
          all.push_back(fields.substr(0, fields.rfind('|')) + "|" +
                        std::string(w ? w->Entry() : v.pages.Entry()) + "|" +
                        std::string(w ? w->Exit() : v.pages.Exit()) + "|" + std::string(w ? w->Path() : v.pages.Path()));
        },
        true, true, true);
    return all;
  }
};

// Lines written late that go on with stored visits: the collection keeps
// them beside the store, the visits' times widen at once for the searches
// that follow, and each visit takes them in the order they came when it is
// next read: decoded, listed again for another late request, unpacked, its
// figures read alone, or closed by the walk that writes the store anew.
// Whatever the mix, every search finds what a collection that stores
// nothing finds, and every visit comes out the same.
TEST(VisitCollectionTest, LateRequestsKeptBesideStoredVisitsComeOutAsInAListThatStoresNothing) {
  for (uint64_t seed = 1; seed <= 18; ++seed) {
    SCOPED_TRACE(seed);
    KeptBesidePlain pair;
    vVisitCollection& kept = pair.kept;
    vVisitCollection& plain = pair.plain;
    Draws draws(seed);
    const auto below = [&draws](int n) { return draws.Below(n); };
    int now = 0;
    for (int step = 0; step < 1500; ++step) {
      const int r = below(100);
      if (r < 70) {
        ASSERT_TRUE(pair.Request(below(40), now));
        now += below(4);
      } else if (r < 94) {
        // From far back, often into a visit of the store.
        ASSERT_TRUE(pair.Request(below(40), below(std::max(1, now))));
      } else if (r < 97) {
        kept.StoreSuperseded();
      } else {
        kept.StoreWaiting(size_t(below(5)));
      }
    }
    ASSERT_GT(pair.keptRequests, 0);
    ASSERT_GT(kept.VisitsWithKeptRequests(), 0u);
    EXPECT_EQ(kept.GetCount(), plain.GetCount());
    // Read in place, the kept requests stay beside the store.
    ExpectTheVisitsOfThePlainOne(kept, plain);
    EXPECT_GT(kept.VisitsWithKeptRequests(), 0u);
    switch (seed % 3) {
      case 0: {
        // The figures read alone: every visit takes its requests first.
        const std::vector<vVisitCollection::Figures> got = kept.FiguresInOpeningOrder();
        const std::vector<vVisitCollection::Figures> want = plain.FiguresInOpeningOrder();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].hitsTotal, want[i].hitsTotal) << i;
          EXPECT_EQ(got[i].client, want[i].client) << i;
        }
        EXPECT_EQ(kept.VisitsWithKeptRequests(), 0u);
        break;
      }
      case 1:
        kept.Unpack();
        EXPECT_EQ(kept.VisitsWithKeptRequests(), 0u);
        EXPECT_EQ(kept.visits.count, plain.GetCount());
        break;
      default:
        break;
    }
    EXPECT_EQ(KeptBesidePlain::Walked(kept), KeptBesidePlain::Walked(plain));
    EXPECT_EQ(kept.VisitsWithKeptRequests(), 0u);
    ExpectTheVisitsOfThePlainOne(kept, plain);
  }
}

// Only an open visit takes a request kept beside it as it would have taken it
// then. Once a walk that writes the store anew has closed one stored visit,
// a late request within that visit's time-out is not kept (the counting
// then finds the visit closed and starts the client's next one), while a
// request into another client's open stored visit still is.
TEST(VisitCollectionTest, NoRequestIsKeptBesideAStoredVisitThatClosed) {
  KeptBesidePlain pair;
  ASSERT_TRUE(pair.HourlyVisitsStored());
  const double closedAt = KeptBesidePlain::kStart + 300 * KeptBesidePlain::kMinute;
  const auto closeOne = [closedAt](vOneVisit& v) {
    if (v.ip != Ip(10, 7, 0, 1) || v.firstTime != closedAt) return;
    v.hitsTotal += v.openHits;
    v.pagesTotal += v.openPages;
    v.openHits = v.openPages = 0;
  };
  for (vVisitCollection* c : {&pair.kept, &pair.plain}) c->ForEachInOpeningOrder(closeOne, true);
  ASSERT_TRUE(pair.Request(1, 310));
  EXPECT_EQ(pair.keptRequests, 0);
  ASSERT_TRUE(pair.Request(3, 335));
  EXPECT_EQ(pair.keptRequests, 1);
  EXPECT_EQ(pair.kept.GetCount(), pair.plain.GetCount());
  ExpectTheVisitsOfThePlainOne(pair.kept, pair.plain);
}

// A request kept beside a stored visit that moves its last time on: a later
// request within the time-out of that time, not of the one stored, goes on
// with the visit, kept beside it too, also when the look-ups were made again
// meanwhile and its times are read from its entry's bytes; once visits are
// stored quiet (clients long away), no request is kept, and the visit is
// listed again for it, taking the one kept before.
TEST(VisitCollectionTest, AKeptRequestWidensItsVisitForTheSearchesThatFollow) {
  enum Between { kNothing, kOthersListedAgain, kQuietStored };
  for (const Between between : {kNothing, kOthersListedAgain, kQuietStored}) {
    SCOPED_TRACE(int(between));
    KeptBesidePlain pair;
    ASSERT_TRUE(pair.HourlyVisitsStored());
    // Late, into the stored visit of minute 300: kept, its end now 320.
    ASSERT_TRUE(pair.Request(1, 320));
    ASSERT_EQ(pair.keptRequests, 1);
    if (between == kOthersListedAgain) {
      // Late lines of the other clients, asked as a caller that keeps none:
      // their stored visits are listed again out of opening order, and a
      // walk that reads the visits puts the list back in order, so the next
      // search makes its look-ups again and reads the stored times anew.
      pair.plainEvery = 1;
      for (int hour = 0; hour < 18; ++hour)
        for (int other = 2; other < 8; ++other) ASSERT_TRUE(pair.Request(other, hour * 100 + other * 10 + 5));
      pair.plainEvery = 0;
      ExpectTheVisitsOfThePlainOne(pair.kept, pair.plain);
    }
    if (between == kQuietStored) {
      for (int other = 2; other < 8; ++other) ASSERT_TRUE(pair.Request(other, 2000 + other));
      pair.kept.StoreSuperseded();
    }
    // Within the time-out of 320, not of 300: it goes on with that visit.
    // Kept too, unless the look-ups were made again (the whole search lists
    // the visit) or visits are stored quiet.
    ASSERT_TRUE(pair.Request(1, 345));
    EXPECT_EQ(pair.keptRequests, between == kNothing ? 2 : 1);
    EXPECT_EQ(pair.kept.VisitsWithKeptRequests(), between == kNothing ? 1u : 0u);
    EXPECT_EQ(pair.kept.GetCount(), pair.plain.GetCount());
    ExpectTheVisitsOfThePlainOne(pair.kept, pair.plain);
    EXPECT_EQ(KeptBesidePlain::Walked(pair.kept), KeptBesidePlain::Walked(pair.plain));
  }
}
