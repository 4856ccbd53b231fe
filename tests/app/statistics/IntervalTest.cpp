// The interval: its 32 collections, the catalogue by kind, the reset with
// either collection as kind 17, and teardown.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"

namespace {

// Never dereferenced: the statistics only hand the module pointer on.
vAModule* const kModule = reinterpret_cast<vAModule*>(uintptr_t(0x5000));

// Field behind each kind, in registration order.
std::vector<vCustomCollection*> ExpectedByKind(const vOneTimeIntervalInterest& iv, vCustomCollection* kind17) {
  // The place in this list is the kind, so the order must follow the kind numbers: searchEngines
  // at 8, searchPhrases at 9, hosts at 30. Kind 17 is passed in because a reset can put either
  // visitors or visitorKeys there.
  return {iv.pages,           iv.files,
          iv.images,          iv.folders,
          iv.entryPages,      iv.exitPages,
          iv.referringUrls,   iv.referringSites,
          iv.searchEngines,   iv.searchPhrases,
          iv.searchKeywords,  iv.robots,
          iv.countries,       iv.operatingSystems,
          iv.browsers,        iv.visitPaths,
          iv.fileTypes,       kind17,
          iv.hits,            iv.directRequests,
          iv.outgoingTraffic, iv.incomingTraffic,
          iv.missingFiles,    iv.pageReferringUrls,
          iv.siteRootReferringUrls, iv.fileReferringUrls,
          iv.imageReferringUrls, iv.iconReferringUrls,
          iv.videoReferringUrls, iv.audioReferringUrls,
          iv.hosts};
}

// All 32 fields in position order.
std::vector<vCustomCollection*> AllFields(const vOneTimeIntervalInterest& iv) {
  // One more than the 31 kinds, since visitors and visitorKeys are both listed here although only
  // one of them is catalogued at a time.
  return {iv.hits, iv.directRequests, iv.outgoingTraffic, iv.incomingTraffic, iv.visitors, iv.visitorKeys,
          iv.searchEngines, iv.pages, iv.files, iv.images, iv.folders, iv.entryPages, iv.exitPages,
          iv.referringUrls, iv.referringSites, iv.pageReferringUrls, iv.siteRootReferringUrls,
          iv.fileReferringUrls, iv.imageReferringUrls, iv.iconReferringUrls, iv.videoReferringUrls,
          iv.audioReferringUrls, iv.searchPhrases, iv.searchKeywords, iv.visitPaths, iv.fileTypes,
          iv.missingFiles, iv.robots, iv.operatingSystems, iv.browsers, iv.countries, iv.hosts};
}

// Checks three things that must agree for each kind: the catalogue slot, the kind number stored in
// the collection and the lookup by kind.
void ExpectCatalogue(const vOneTimeIntervalInterest& iv, vCustomCollection* kind17) {
  const auto expected = ExpectedByKind(iv, kind17);
  ASSERT_EQ(iv.catalogue.count, kCollectionKindCount);
  for (int k = 0; k < kCollectionKindCount; ++k) {
    EXPECT_EQ(iv.catalogue.data[k], expected[size_t(k)]) << "kind " << k;
    EXPECT_EQ(iv.catalogue.data[k]->kind, k);
    EXPECT_EQ(iv.CollectionOfKind(k), expected[size_t(k)]);
  }
  // One below and one above the valid range 0 to 30 must give null instead of reading outside the
  // catalogue.
  EXPECT_EQ(iv.CollectionOfKind(-1), nullptr);
  EXPECT_EQ(iv.CollectionOfKind(kCollectionKindCount), nullptr);
}

// Puts something into every one of the 32 collections.
void FillAll(vOneTimeIntervalInterest& iv) {
  for (vCustomCollection* c : {iv.hits, iv.directRequests, iv.outgoingTraffic, iv.incomingTraffic}) c->total = 7;
  iv.visitors->visits.Add(new vOneVisit());
  // Set apart from the visit itself, so IsEmpty fails if a clear removes the visit and leaves the
  // total.
  iv.visitors->total = 3;
  iv.visitorKeys->AddKey(0x01020304);
  // The element type is spelled out so that pointers to different integer collection classes all
  // convert to the common base.
  for (vIntCollection* c : std::initializer_list<vIntCollection*>{iv.searchEngines, iv.robots, iv.operatingSystems,
                                                                  iv.browsers, iv.countries, iv.hosts})
    c->AddKey(5);
  // The sub key gives each text row nested data as well, which clearing and teardown have to deal
  // with.
  for (vStrCollection* c : {iv.pages, iv.files, iv.images, iv.folders, iv.entryPages, iv.exitPages, iv.referringUrls,
                            iv.referringSites, iv.pageReferringUrls, iv.siteRootReferringUrls, iv.fileReferringUrls,
                            iv.imageReferringUrls, iv.iconReferringUrls, iv.videoReferringUrls,
                            iv.audioReferringUrls, iv.searchPhrases, iv.searchKeywords, iv.fileTypes, iv.missingFiles})
    c->CountItem("/x")->AddSubKey(1);
  iv.visitPaths->CountItem("/x*/y");
}

// What counts as empty depends on the class: a visit collection needs no rows and a zero total,
// the other row collections need no rows, and the rest are judged by total alone. The visit
// collection is tried first so that its total is not overlooked.
bool IsEmpty(vCustomCollection* c) {
  if (auto* v = dynamic_cast<vVisitCollection*>(c)) return v->GetCount() == 0 && v->total == 0;
  if (dynamic_cast<vStrCollection*>(c) || dynamic_cast<vPathCollection*>(c) || dynamic_cast<vIntCollection*>(c))
    return c->GetCount() == 0;
  return c->total == 0;
}

}  // namespace

TEST(vOneTimeIntervalInterest, NewIntervalCataloguesThirtyOneKindsWithVisitorsAsSeventeen) {
  vOneTimeIntervalInterest iv(kModule);
  ExpectCatalogue(iv, iv.visitors);
  // visitorKeys exists and can take keys, but sits outside the catalogue until a reset selects it.
  for (int k = 0; k < iv.catalogue.count; ++k) EXPECT_NE(iv.catalogue.data[k], iv.visitorKeys);
  EXPECT_EQ(iv.module, kModule);
  const auto fields = AllFields(iv);
  // A set drops repeats, so 32 elements prove that no two fields share one collection.
  EXPECT_EQ(std::set<vCustomCollection*>(fields.begin(), fields.end()).size(), 32u);
  for (vCustomCollection* c : fields) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->module, kModule);
    EXPECT_TRUE(IsEmpty(c));
  }
  EXPECT_EQ(iv.visitors->interval, &iv);
  EXPECT_EQ(iv.visitors->spendCollector, nullptr);
  EXPECT_FALSE(iv.visitors->foldSpentVisits);
  EXPECT_FALSE(iv.finished);
  EXPECT_EQ(iv.year, 0);
  EXPECT_EQ(iv.maxVisitPages, 0);
  EXPECT_EQ(iv.minVisitPages, 1);
  EXPECT_EQ(iv.maxVisitLength, 0.0);
  EXPECT_EQ(iv.minVisitLength, 1.0);
  // Registration dressed the collections for their kinds.
  EXPECT_EQ(iv.hits->title, "Hits");
  EXPECT_EQ(iv.visitors->title, "Visitors");
  EXPECT_EQ(iv.hosts->title, "Hosts");
  EXPECT_EQ(iv.outgoingTraffic->summaryDivisor, 1048576);
}

// The kind order must come out the same for each new interval, not run on from the one built
// before.
TEST(vOneTimeIntervalInterest, TwoIntervalsShareTheKindOrder) {
  vOneTimeIntervalInterest a(kModule), b(nullptr);
  ExpectCatalogue(a, a.visitors);
  ExpectCatalogue(b, b.visitors);
  EXPECT_EQ(a.catalogue.data[ckCountries], a.countries);
  EXPECT_EQ(b.catalogue.data[ckCountries], b.countries);
  EXPECT_EQ(a.catalogue.data[ckHosts], a.hosts);
  EXPECT_EQ(b.catalogue.data[ckHosts], b.hosts);
}

// The settings first get values other than their initial ones, so the checks can tell what the
// reset restores (the finished flag and the visit bounds) from what it keeps: period type and
// index, year, and the spend settings of visitors.
TEST(vOneTimeIntervalInterest, ResetWithAddressSetEmptiesEveryCollectionAndKeepsPlaceAndYear) {
  vOneTimeIntervalInterest iv(kModule);
  iv.periodType = 3;
  iv.periodIndex = 4;
  iv.year = 2009;
  iv.finished = true;
  iv.maxVisitPages = 9;
  iv.minVisitPages = 0;
  iv.maxVisitLength = 0.5;
  iv.minVisitLength = 0.1;
  vSpendCollector receiver;
  iv.visitors->spendCollector = &receiver;
  iv.visitors->foldSpentVisits = true;
  FillAll(iv);

  iv.Reset(iv.visitorKeys);
  ExpectCatalogue(iv, iv.visitorKeys);
  for (int k = 0; k < iv.catalogue.count; ++k) EXPECT_NE(iv.catalogue.data[k], iv.visitors);
  // The key set takes on the kind number and the title as it enters the catalogue.
  EXPECT_EQ(iv.visitorKeys->kind, 17);
  EXPECT_EQ(iv.visitorKeys->title, "Visitors");
  // Every collection is empty, the visit collection too although it is outside the catalogue.
  for (vCustomCollection* c : AllFields(iv)) EXPECT_TRUE(IsEmpty(c)) << c->title.str();
  EXPECT_FALSE(iv.finished);
  EXPECT_EQ(iv.maxVisitPages, 0);
  EXPECT_EQ(iv.minVisitPages, 1);
  EXPECT_EQ(iv.maxVisitLength, 0.0);
  EXPECT_EQ(iv.minVisitLength, 1.0);
  EXPECT_EQ(iv.periodType, 3);
  EXPECT_EQ(iv.periodIndex, 4);
  EXPECT_EQ(iv.year, 2009);
  EXPECT_EQ(iv.module, kModule);
  EXPECT_EQ(iv.visitors->interval, &iv);
  EXPECT_EQ(iv.visitors->spendCollector, &receiver);
  EXPECT_TRUE(iv.visitors->foldSpentVisits);

  // Back to the visit collection; null means the same.
  iv.Reset(iv.visitors);
  ExpectCatalogue(iv, iv.visitors);
  // Switches away first, since a null reset straight after Reset(iv.visitors) would pass even if
  // it left the catalogue as it was.
  iv.Reset(iv.visitorKeys);
  iv.Reset(nullptr);
  ExpectCatalogue(iv, iv.visitors);
}

// The clearing walks the catalogue and not the fields. visitors holds kind 17 here, so the one
// address in visitorKeys survives.
TEST(vOneTimeIntervalInterest, ClearCollectionsReachesOnlyTheCatalogue) {
  vOneTimeIntervalInterest iv(kModule);
  FillAll(iv);
  iv.ClearCollections();
  EXPECT_EQ(iv.visitorKeys->GetCount(), 1);  // outside the catalogue
  for (int k = 0; k < iv.catalogue.count; ++k) EXPECT_TRUE(IsEmpty(iv.catalogue.data[k])) << k;

  iv.hits->total = 4;
  iv.catalogue.SetSize(0);
  iv.ClearCollections();  // nothing catalogued, nothing cleared
  EXPECT_EQ(iv.hits->total, 4u);
}

TEST(vOneTimeIntervalInterest, DestroyingAFilledIntervalFreesEachCollectionOnce) {
  // Run under the sanitizers: a double delete or a leak fails the test run.
  auto iv = std::make_unique<vOneTimeIntervalInterest>(kModule);
  FillAll(*iv);
  // The reset empties the first filling and puts visitorKeys in the catalogue. The second filling
  // then leaves visitors full outside it, so teardown has to free more than the catalogued
  // collections.
  iv->Reset(iv->visitorKeys);
  FillAll(*iv);
  iv.reset();
  SUCCEED();
}
