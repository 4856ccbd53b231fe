// The statistics root: construction of the series, the series index, the
// reset before a run, the period-type names and teardown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "QolnLib/services/vChanFilt.h"
#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/PeriodTypes.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"

namespace {

// No object lives at this address. The tests here only pass the pointer on and compare it, so
// building a series must not read through the module.
vAModule* const kModule = reinterpret_cast<vAModule*>(uintptr_t(0x7000));

// The pointer to member lets one table serve a different vAInfo in each test; it is resolved with
// info.*series at the point of use.
struct SeriesCase {
  vIntervalSeries vAInfo::*series;
  int count;
  int8_t periodType;
};

// The counts add up to 24 + 7 + 12 + 31 = 74 intervals. Months stand before days of month here,
// while the index by period type has them the other way round, so a row's position is not its
// period type. The dates are left out because that series starts empty.
const SeriesCase kFixedSeries[] = {
    {&vAInfo::hours, 24, ptHours},
    {&vAInfo::daysOfWeek, 7, ptDaysOfWeek},
    {&vAInfo::months, 12, ptMonths},
    {&vAInfo::daysOfMonth, 31, ptDaysOfMonth},
};

// Walks the linked nodes, not itemPtrs, and hands f a reference to the live interval. On a newly
// built vAInfo that makes 74 calls, in table order.
template <class F>
void ForEachFixedInterval(vAInfo& info, F f) {
  for (const SeriesCase& s : kFixedSeries)
    for (auto* node = (info.*s.series).first; node; node = node->next) f(*node->item);
}

// A date interval as the engine builds it, with something counted.
void AddFilledDate(vAInfo& info) {
  // The interval is held by a unique_ptr while it is filled, so a throw halfway does not leak it.
  auto iv = std::make_unique<vOneTimeIntervalInterest>(info.module);
  iv->visitors->spendCollector = &info;
  iv->periodType = ptDates;
  // Read before the Add below, so the index equals the position the interval is about to take: 0
  // for the first date, 1 for the second.
  iv->periodIndex = info.dates.count;
  iv->startTime = 39814.0;
  iv->endTime = 39815.0;
  iv->hits->total = 3;
  iv->pages->CountItem("/index.html");
  iv->visitors->visits.Add(new vOneVisit());
  // From here the series holds the only pointer to the interval. The teardown test counts on it
  // being deleted together with vAInfo.
  info.dates.Add(iv.release());
}

}  // namespace

TEST(vAInfo, ConstructionBuildsTheFourFixedSeriesInOrder) {
  vAInfo info(kModule);
  // Starts at 1 because the whole range is a member of its own and belongs to no series; the
  // series then bring the sum to 75.
  int intervals = 1;  // the whole range
  for (const SeriesCase& s : kFixedSeries) {
    vIntervalSeries& series = info.*s.series;
    // Fatal on purpose: the loop below indexes itemPtrs.data by position, and a wrong count would
    // read past its end.
    ASSERT_EQ(series.count, s.count);
    ASSERT_EQ(series.itemPtrs.count, s.count);
    int i = 0;
    for (auto* node = series.first; node; node = node->next, ++i) {
      vOneTimeIntervalInterest* iv = node->item;
      EXPECT_EQ(iv->periodType, s.periodType);
      EXPECT_EQ(iv->periodIndex, i);
      // A series keeps its intervals twice, as linked nodes and as an array of pointers. Both must
      // give the same objects in the same order, since code reaches them either way.
      EXPECT_EQ(series.itemPtrs.data[i], iv);
      EXPECT_EQ(iv->module, kModule);
      EXPECT_EQ(iv->visitors->spendCollector, &info);
      // Folding of spent visits is off in the fixed series and on in the whole range, which is
      // checked at the end of the test.
      EXPECT_FALSE(iv->visitors->foldSpentVisits);
      EXPECT_EQ(iv->visitors->interval, iv);
      // Until the first reset of a run the constructor's catalogue stands.
      EXPECT_EQ(iv->catalogue.count, kCollectionKindCount);
      EXPECT_EQ(iv->catalogue.data[ckVisitors], iv->visitors);
    }
    // Here i is the number of nodes actually walked, so a list shorter than series.count shows up
    // in the total.
    intervals += i;
  }
  EXPECT_EQ(intervals, 75);
  EXPECT_EQ(info.dates.count, 0);
  EXPECT_EQ(info.module, kModule);
  EXPECT_EQ(info.linesProcessed, 0);
  // Zero is a valid position in dates, so -1 stands for no current date.
  EXPECT_EQ(info.curDateIndex, -1);
  EXPECT_EQ(info.curHour, nullptr);
  EXPECT_EQ(info.curDayOfWeek, nullptr);
  EXPECT_EQ(info.curMonth, nullptr);
  EXPECT_EQ(info.curDayOfMonth, nullptr);
  EXPECT_EQ(info.curDate, nullptr);
  EXPECT_EQ(info.wholeRange.module, kModule);
  EXPECT_EQ(info.wholeRange.visitors->spendCollector, &info);
  EXPECT_TRUE(info.wholeRange.visitors->foldSpentVisits);
  EXPECT_EQ(info.wholeRange.visitors->interval, &info.wholeRange);
  EXPECT_EQ(info.wholeRange.catalogue.count, kCollectionKindCount);
  EXPECT_EQ(info.wholeRange.catalogue.data[ckVisitors], info.wholeRange.visitors);
}

// The position in seriesByPeriodType is the period type itself, which is what SeriesOf relies on.
// Reordering the array without the constants would send counts to the wrong series.
TEST(vAInfo, SeriesIndexFollowsPeriodTypes) {
  vAInfo info(kModule);
  ASSERT_EQ(info.seriesByPeriodType.count, 5);
  EXPECT_EQ(info.seriesByPeriodType.data[0], &info.hours);
  EXPECT_EQ(info.seriesByPeriodType.data[1], &info.daysOfWeek);
  EXPECT_EQ(info.seriesByPeriodType.data[2], &info.daysOfMonth);
  EXPECT_EQ(info.seriesByPeriodType.data[3], &info.months);
  EXPECT_EQ(info.seriesByPeriodType.data[4], &info.dates);
  for (int type = 0; type < 5; ++type) EXPECT_EQ(info.SeriesOf(type), info.seriesByPeriodType.data[type]);
  // Types with no series, the whole range and a negative one among them, give null, so a caller
  // has to check before using the result.
  EXPECT_EQ(info.SeriesOf(ptWholeRange), nullptr);
  EXPECT_EQ(info.SeriesOf(-1), nullptr);
}

TEST(vAInfo, ClearEmptiesTheRunAndCataloguesTheAddressSetInFixedSeries) {
  vAInfo info(kModule);
  AddFilledDate(info);
  // Everything Clear should reset first gets a value it does not have after construction, so a
  // forgotten member cannot pass by chance.
  info.linesProcessed = 12;
  info.curDateIndex = 0;
  info.curHour = info.hours.itemPtrs.data[3];
  info.curDayOfWeek = info.daysOfWeek.itemPtrs.data[1];
  info.curMonth = info.months.itemPtrs.data[0];
  info.curDayOfMonth = info.daysOfMonth.itemPtrs.data[5];
  info.curDate = info.dates.itemPtrs.data[0];
  info.wholeRange.hits->total = 12;
  info.wholeRange.pages->CountItem("/a");
  info.wholeRange.visitors->visits.Add(new vOneVisit());
  info.wholeRange.finished = true;
  ForEachFixedInterval(info, [](vOneTimeIntervalInterest& iv) {
    iv.hits->total = 1;
    iv.visitorKeys->AddKey(0x0A000001);
    iv.finished = true;
    // Set only to show that Clear leaves it alone: the year is still 2009 afterwards, while hits,
    // keys and the finished flag are reset.
    iv.year = 2009;
  });

  info.Clear();

  EXPECT_EQ(info.linesProcessed, 0);
  EXPECT_EQ(info.curDateIndex, -1);
  EXPECT_EQ(info.curHour, nullptr);
  EXPECT_EQ(info.curDayOfWeek, nullptr);
  EXPECT_EQ(info.curMonth, nullptr);
  EXPECT_EQ(info.curDayOfMonth, nullptr);
  EXPECT_EQ(info.curDate, nullptr);

  // The whole range counts visits at kind 17.
  vOneTimeIntervalInterest& whole = info.wholeRange;
  ASSERT_EQ(whole.catalogue.count, kCollectionKindCount);
  EXPECT_EQ(whole.catalogue.data[ckVisitors], whole.visitors);
  EXPECT_EQ(whole.visitors->GetCount(), 0);
  EXPECT_EQ(whole.hits->total, 0u);
  EXPECT_EQ(whole.pages->GetCount(), 0);
  EXPECT_FALSE(whole.finished);
  EXPECT_EQ(whole.visitors->spendCollector, &info);
  EXPECT_TRUE(whole.visitors->foldSpentVisits);

  // The fixed series count distinct addresses at kind 17, emptied for the run.
  int fixed = 0;
  ForEachFixedInterval(info, [&](vOneTimeIntervalInterest& iv) {
    ++fixed;
    // An ASSERT inside a lambda leaves only this call, not the test; the remaining intervals are
    // still visited.
    ASSERT_EQ(iv.catalogue.count, kCollectionKindCount);
    EXPECT_EQ(iv.catalogue.data[ckVisitors], iv.visitorKeys);
    EXPECT_EQ(iv.visitorKeys->kind, ckVisitors);
    // The visit collection must be gone from the whole catalogue, not merely moved to another
    // slot. It still exists and keeps its spendCollector, but it is no longer registered.
    for (int k = 0; k < iv.catalogue.count; ++k) EXPECT_NE(iv.catalogue.data[k], iv.visitors);
    EXPECT_EQ(iv.visitorKeys->GetCount(), 0);
    EXPECT_EQ(iv.hits->total, 0u);
    EXPECT_FALSE(iv.finished);
    EXPECT_EQ(iv.year, 2009);
    EXPECT_EQ(iv.visitors->spendCollector, &info);
  });
  // Shows that the checks above really ran, once for each of the 24 + 7 + 12 + 31 intervals; an
  // empty walk would otherwise pass.
  EXPECT_EQ(fixed, 74);

  // The dates of the previous run stay until the engine rebuilds them.
  ASSERT_EQ(info.dates.count, 1);
  // The values are those AddFilledDate stored: 3 hits, one page, and visits in the visitors slot
  // because Clear did not register this interval again.
  vOneTimeIntervalInterest* date = info.dates.itemPtrs.data[0];
  EXPECT_EQ(date->hits->total, 3u);
  EXPECT_EQ(date->pages->GetCount(), 1);
  EXPECT_EQ(date->catalogue.data[ckVisitors], date->visitors);
  EXPECT_EQ(info.seriesByPeriodType.count, 5);

  // A second reset changes nothing more.
  info.Clear();
  // Registration appends, so a reset that did not empty the catalogue first would leave 62 entries
  // here instead of 31.
  ForEachFixedInterval(info, [](vOneTimeIntervalInterest& iv) {
    EXPECT_EQ(iv.catalogue.count, kCollectionKindCount);
    EXPECT_EQ(iv.catalogue.data[ckVisitors], iv.visitorKeys);
  });
}

TEST(vAInfo, TeardownWithFilledSeriesAndDatesIsClean) {
  // The sanitizers fail the run on a leak or a double delete.
  auto info = std::make_unique<vAInfo>(kModule);
  info->Clear();
  AddFilledDate(*info);
  AddFilledDate(*info);
  ForEachFixedInterval(*info, [](vOneTimeIntervalInterest& iv) {
    iv.visitorKeys->AddKey(1);
    // CountItem returns the counted item, and the sub key hangs below it, so teardown has to free
    // a nested level too.
    iv.pages->CountItem("/p")->AddSubKey(2);
  });
  info->wholeRange.visitors->visits.Add(new vOneVisit());
  info->wholeRange.visitors->visits.itemPtrs.data[0]->SetClient("Mozilla/5.0");
  // The destructor runs here, inside the test body, with all of the data above still in place.
  info.reset();
  SUCCEED();
}

namespace {

// The type is a plain int so that a failure message prints it as a number; an int8_t would be
// streamed as a character.
struct NameCase {
  int type;
  bool wrap;
  const char* name;
};

}  // namespace

TEST(GetPeriodTypeName, EnglishNamesWrappedOnRequest) {
  // The language table is a global shared by all tests in the process, so it is put back at the
  // end. The checks in between are EXPECT, which do not leave the test before that happens.
  vChanFilt* saved = globalChanFilt;
  globalChanFilt = nullptr;
  // The brackets go only around a known name: type 6 with wrap gives an empty text, not "()". The
  // values -128 and 127 are the ends of the int8_t range the function takes.
  const NameCase cases[] = {
      {0, false, "By hours"},         {1, false, "By day of week"}, {2, false, "By day of month"},
      {3, false, "By month"},         {4, false, "By date"},        {5, false, "Populars"},
      {3, true, "(By month)"},        {5, true, "(Populars)"},      {0, true, "(By hours)"},
      {6, true, ""},                  {-1, true, ""},               {6, false, ""},
      {-128, false, ""},              {127, true, ""},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(GetPeriodTypeName(int8_t(c.type), c.wrap).str(), c.name) << c.type << " " << c.wrap;
  // The base language gives the same names.
  vChanFilt english;
  globalChanFilt = &english;
  EXPECT_EQ(GetPeriodTypeName(2, false).str(), "By day of month");
  EXPECT_EQ(GetPeriodTypeName(5, true).str(), "(Populars)");
  globalChanFilt = saved;
}

namespace {

// A private folder of language files that lives as long as the object and is deleted with it.
class TempLanguages {
public:
  TempLanguages() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp replaces the six X in place,
    // which is why it gets the string's own writable buffer.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvanta-stat-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempLanguages() {
    std::error_code ec;
    // The overload with an error code does not report failures by throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ec);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  // The folder is set first because LoadRend is given only a language name. The string section is
  // prepared last, once the text is loaded.
  void Load(vChanFilt& table, const char* language) const {
    table.RendFolder = AnsiString(path_);
    table.ScanAvailRends();
    table.LoadRend(language);
    table.PrepareStringSection();
  }

private:
  std::string path_;
};

}  // namespace

// Two tables are loaded and the global is switched between calls. The same period type must then
// give another text, which a name cached at the first call would not.
TEST(GetPeriodTypeName, EveryCallTakesTheActiveLanguage) {
  TempLanguages folder;
  folder.Write("deutsch.txt", "<stringSection>\r\nBy month%=<de>Nach Monat</de>\r\n</stringSection>\r\n");
  folder.Write("francais.txt", "<stringSection>\r\nBy month%=<fr>Par mois</fr>\r\n</stringSection>\r\n");
  vChanFilt* saved = globalChanFilt;
  {
    vChanFilt deutsch, francais;
    folder.Load(deutsch, "deutsch");
    folder.Load(francais, "francais");
    globalChanFilt = &deutsch;
    // The name is translated first and bracketed afterwards, so the language file needs only the
    // bare "By month".
    EXPECT_EQ(GetPeriodTypeName(ptMonths, true).str(), "(Nach Monat)");
    EXPECT_EQ(GetPeriodTypeName(ptDates, false).str(), "By date");  // no translation
    globalChanFilt = &francais;
    EXPECT_EQ(GetPeriodTypeName(ptMonths, false).str(), "Par mois");
    // Restored inside the block, before the two tables are destroyed, so the global never points
    // to a dead table.
    globalChanFilt = saved;
  }
}
