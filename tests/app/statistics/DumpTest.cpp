// The statistics dump: the text that golden-file tests of the counting and the
// report compare against.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/statistics/StatisticsDump.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/app/statistics/FakeStatisticsEngine.h"

namespace {

// Looks at the prefix only where a line begins, so a match inside a line or behind indentation is
// not counted. A closing newline leaves pos at text.size() and ends the loop, so no empty last
// line is looked at.
int CountLinesStartingWith(const std::string& text, const std::string& prefix) {
  int n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, prefix.size(), prefix) == 0) ++n;
    const size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return n;
}

// Sets the fields directly instead of running the counting, so the figures need not agree with
// each other. The values reappear in kSmallIntervalDump, and a change in one needs the same change
// in the other.
void FillSmallInterval(vOneTimeIntervalInterest& iv) {
  iv.hits->total = 5;
  iv.outgoingTraffic->total = 1572864;  // one and a half megabytes
  iv.pages->CountItem("/a", 3)->bytes = 100;
  // The newline, quotes and backslash must come out escaped, or this one row would spread over two
  // lines of the dump.
  iv.pages->CountItem("/b\n\"q\"\\");
  // Two adds of key 2 and one of key 0 give the rows engine2 with 2 and engine0 with 1, in the
  // order the keys first came, since nothing sorts them here.
  iv.searchEngines->AddKey(2);
  iv.searchEngines->AddKey(2);
  iv.searchEngines->AddKey(0);
  vOneStrCollectionItem* phrase = iv.searchPhrases->CountItem("cheap flights");
  // Key 1 twice and key 0 once print as sub=[1:2,0:1], and count2=2 is the number of distinct sub
  // keys, not of adds.
  phrase->AddSubKey(1);
  phrase->AddSubKey(1);
  phrase->AddSubKey(0);
  phrase->info = std::make_unique<AnsiString>("engine1(2),engine0(1)");
  auto* visit = new vOneVisit();
  visit->ip = 0x7F000001;
  visit->hitsTotal = 4;
  visit->pagesTotal = 2;
  visit->outBytesTotal = 500;
  visit->lengthTotal = 0.25f;
  visit->pages.Set("/a", "/b", "/a*/b");
  visit->firstTime = 1.25;
  visit->lastTime = 1.5;
  visit->robotId = 0;
  visit->owner = iv.visitors;
  iv.visitors->visits.Add(visit);
  iv.year = 2009;
}

// Lists 6 of the 31 catalogued collections, as the empty ones are skipped. The text starts right
// after the opening delimiter and ends with a newline, and the comparison is exact, so spaces and
// line ends count too.
const char kSmallIntervalDump[] = R"DUMP(interval type=-1 index=-1 start=0.000000 end=0.000000 finished=0 year=2009 minVisitPages=1 maxVisitPages=0 minVisitLength=1.000000 maxVisitLength=0.000000 catalogue=31
[0] "Pages" texts caption="Hits count"
  columns: 11="N" 1="Pages" 2="Hits" 6="%"
  rows=2 ascending=1 summary=2.000000
  #0 "/a" count=3 count2=0 out=100 in=0 info=""
  #1 "/b\x0A\"q\"\\" count=1 count2=0 out=0 in=0 info=""
  totals count=4 count2=0 out=100 in=0
[8] "Search engines" int-counts caption="Visitors"
  columns: 11="N" 1="Search engines" 2="Hits" 6="%"
  rows=2 ascending=1 summary=2.000000
  #0 "engine2" count=2 count2=2 out=0 in=0 info=""
  #1 "engine0" count=1 count2=1 out=0 in=0 info=""
  totals count=3 count2=3 out=0 in=0
[9] "Search phrases" texts caption="Searches"
  columns: 11="N" 1="Search phrases" 2="Hits" 6="%" 10="Info"
  rows=1 ascending=0 summary=1.000000
  #0 "cheap flights" count=1 count2=2 out=0 in=0 info="engine1(2),engine0(1)" sub=[1:2,0:1]
  totals count=1 count2=2 out=0 in=0
[17] "Visitors" visits caption="Count"
  columns: 11="N" 1="Visitors" 2="Hits" 3="Pageviews" 4="Outgoing traffic,MB" 10="Country"
  rows=1 ascending=1 summary=1.000000
  #0 "127.0.0.1" count=4 count2=2 out=500 in=0 info="country127"
     entry="/a" exit="/b" path="/a*/b" first=1.250000 last=1.500000 length=0.250000 open=0/0/0/0 robot=0
  totals count=4 count2=2 out=500 in=0
[18] "Hits" scalar caption="Count"
  columns: 1="Hits" 2="Hits" 6="%"
  rows=1 ascending=1 summary=5.000000
  #0 "" count=5 count2=5 out=5 in=5 info=""
  totals count=5 count2=5 out=5 in=5
[20] "Outgoing traffic" scalar caption="MBytes"
  columns: 1="Outgoing traffic" 4="Outgoing traffic,MB" 8="%"
  rows=1 ascending=1 summary=1.500000
  #0 "" count=1572864 count2=1572864 out=1572864 in=1572864 info=""
  totals count=1572864 count2=1572864 out=1572864 in=1572864
)DUMP";

}  // namespace

TEST(StatisticsDump, SmallHandFilledInterval) {
  ScopedFakeEngine engine;
  vOneTimeIntervalInterest iv(nullptr);
  FillSmallInterval(iv);
  std::string out;
  DumpInterval(iv, out, kDumpSkipEmpty);
  EXPECT_EQ(out, kSmallIntervalDump);
}

TEST(StatisticsDump, FullDumpListsEveryCataloguedCollection) {
  ScopedFakeEngine engine;
  vOneTimeIntervalInterest iv(nullptr);
  FillSmallInterval(iv);
  std::string out;
  DumpInterval(iv, out);
  EXPECT_EQ(CountLinesStartingWith(out, "["), 31);
  EXPECT_EQ(CountLinesStartingWith(out, "[17] \"Visitors\" visits"), 1);
  EXPECT_EQ(CountLinesStartingWith(out, "[0] \"Pages\" texts"), 1);
}

// Builds the same statistics twice as separate objects; text that depended on addresses or
// leftover state could differ.
TEST(StatisticsDump, WholeStatisticsAreDeterministic) {
  ScopedFakeEngine engine;
  std::string first, second;
  {
    vAInfo info(nullptr);
    info.Clear();
    info.hours.itemPtrs.data[13]->visitorKeys->AddKey(0x0A000002);
    DumpStatistics(info, first, kDumpSkipEmpty);
  }
  {
    vAInfo info(nullptr);
    info.Clear();
    info.hours.itemPtrs.data[13]->visitorKeys->AddKey(0x0A000002);
    DumpStatistics(info, second, kDumpSkipEmpty);
  }
  EXPECT_EQ(first, second);
  // The days of month give 31 and the dates none, so the other 44 come from the whole range and
  // the remaining three series.
  EXPECT_EQ(CountLinesStartingWith(first, "interval "), 75);
  EXPECT_EQ(CountLinesStartingWith(first, "== series "), 5);
  EXPECT_NE(first.find("== series 2 days of month: 31 intervals\n"), std::string::npos);
  EXPECT_NE(first.find("== series 4 dates: 0 intervals\n"), std::string::npos);
  // The one address in the hours series is its only non-empty collection.
  EXPECT_EQ(CountLinesStartingWith(first, "["), 1);
  EXPECT_NE(first.find("interval type=0 index=13 "), std::string::npos);
  // After Clear the key set stands as kind 17, so the header says int-keys where a fresh interval
  // says visits.
  EXPECT_NE(first.find("[17] \"Visitors\" int-keys"), std::string::npos);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(first.rfind("statistics linesProcessed=0 curDateIndex=-1\n== whole range\n", 0), 0u);
}
