// Counting whole runs over small hand-written logs: what each kind of request
// leaves in the statistics, checked figure by figure and against a golden
// dump of the whole range and the days (ORVANTA_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "ParseHelperTestSupport.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vGzReader.h"
#include "app/statistics/StatisticsDump.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/RunCapture.h"

namespace {

std::string CountLog(const char* name) { return logtest::Fixture(std::string("count/") + name); }

class CountRun : public ::testing::Test {
protected:
  void SetUp() override {
    PackConfig(scratch.Parser() / "config.set", ShippedConfigText());
    module = std::make_unique<vAModule>();
    LoadParserConfig(module->parseHelper, "");
    module->siteSettings.SetSiteURL("http://www.example.com/");
    module->filter.skipRobots = false;
  }
  void TearDown() override { module.reset(); }

  int Run(std::vector<std::string> files) {
    testsupport::ListLister lister(std::move(files));
    return module->RunAnalysis(&lister, false);
  }
  vOneTimeIntervalInterest& Whole() { return module->info.wholeRange; }
  vOneTimeIntervalInterest& Date(int i) { return *module->info.dates.itemPtrs.data[i]; }
  static vOneStrCollectionItem* Row(vStrCollection* rows, const std::string& text) {
    return rows->FindItem(text, StatTextHash(text));
  }
  static int Count(vStrCollection* rows, const std::string& text) {
    vOneStrCollectionItem* row = Row(rows, text);
    return row ? row->count : 0;
  }
  static int Count(vPathCollection* rows, const std::string& text) { return rows->GetItemCount(rows->FindItem(text)); }
  static std::string Info(vStrCollection* rows, const std::string& text) {
    vOneStrCollectionItem* row = Row(rows, text);
    return row && row->info ? row->info->str() : std::string("<none>");
  }

  ScratchRoot scratch;
  CaughtRunMessages runMessages;
  testsupport::CaptureLink link;
  logtest::ScratchDir dir;
  std::unique_ptr<vAModule> module;
};

TEST_F(CountRun, HitsTrafficAndDirectRequests) {
  ASSERT_EQ(Run({CountLog("day.log")}), 0);
  ASSERT_EQ(module->info.dates.count, 3);  // the last line lies after midnight: its next day is built too
  EXPECT_EQ(module->info.linesProcessed, 23);
  EXPECT_EQ(Whole().hits->total, 23u);
  EXPECT_EQ(Date(0).hits->total, 21u);
  EXPECT_EQ(Date(1).hits->total, 2u);
  // GET and the 206 count out; HEAD nothing; the POST in; 404s nothing.
  const uint64_t out = 1000 + 5000 + 1500 + 40000 + 0 + 2000 * 6 + 100 + 800 + 40 + 5000 + 900000;
  EXPECT_EQ(Whole().outgoingTraffic->total, out);
  EXPECT_EQ(Whole().incomingTraffic->total, 700u);
  // "/", the HEAD, the robot and the four later requests without referrer; not
  // the 206 or the zero-byte response.
  EXPECT_EQ(Whole().directRequests->total, 7u);
  vOneTimeIntervalInterest* ten = module->info.hours.itemPtrs.data[10];
  EXPECT_EQ(ten->hits->total, 17u);
  EXPECT_EQ(ten->directRequests->total, 3u);
  EXPECT_EQ(ten->visitorKeys->GetCount(), 9);
  EXPECT_EQ(module->info.months.itemPtrs.data[2]->year, 2024);
  EXPECT_EQ(module->info.daysOfWeek.itemPtrs.data[0]->hits->total, 21u);  // 10 March 2024 was a Sunday
  EXPECT_EQ(module->info.daysOfMonth.itemPtrs.data[10]->hits->total, 2u);
}

TEST_F(CountRun, RequestsByKindStatusAndReferrer) {
  ASSERT_EQ(Run({CountLog("day.log")}), 0);
  vOneTimeIntervalInterest& w = Whole();
  EXPECT_EQ(Count(w.missingFiles, "/missing.html"), 1);
  EXPECT_EQ(Info(w.missingFiles, "/missing.html"), "10.0.0.2");
  EXPECT_EQ(Info(w.missingFiles, "/gone.php"), "https://blog.example.net/post");
  EXPECT_EQ(Count(w.pages, "/"), 1);
  EXPECT_EQ(Count(w.pages, "/shoes.html"), 6);
  EXPECT_EQ(Count(w.pages, "/missing.html"), 0);
  EXPECT_EQ(Count(w.images, "/img/logo.png"), 1);
  EXPECT_EQ(Row(w.images, "/img/logo.png")->bytes, 1500);
  EXPECT_EQ(Count(w.files, "/files/big.zip"), 0);  // a 206 counts only its file type
  EXPECT_EQ(Count(w.fileTypes, ".zip"), 1);
  EXPECT_EQ(Count(w.fileTypes, ".html"), 14);
  EXPECT_EQ(Count(w.folders, "/docs"), 4);
  EXPECT_EQ(Row(w.folders, "/docs")->bytes, 5000 + 5000 + 800 + 5000);
  EXPECT_EQ(Count(w.folders, "/files"), 0);
  EXPECT_EQ(Count(w.folders, ""), 0);

  // Secure referrers lose their scheme like plain ones.
  EXPECT_EQ(Count(w.referringUrls, "other.org/links/page.html"), 2);
  EXPECT_EQ(Info(w.referringUrls, "other.org/links/page.html"), "/docs/guide.html");
  EXPECT_EQ(Row(w.referringUrls, "other.org/links/page.html")->pageKind, 1);
  EXPECT_EQ(Count(w.pageReferringUrls, "other.org/links/page.html"), 2);
  EXPECT_EQ(Count(w.referringSites, "other.org"), 3);
  EXPECT_EQ(Count(w.referringSites, "links.example.org"), 1);
  EXPECT_EQ(Count(w.videoReferringUrls, "other.org/watch"), 1);
  EXPECT_EQ(Count(w.referringUrls, "example.com/docs/guide.html"), 0);  // the site's own pages
  EXPECT_EQ(w.referringUrls->GetCount(), 3);
  EXPECT_EQ(Count(Date(0).referringUrls, "other.org/links/page.html"), 1);
}

TEST_F(CountRun, SearchPhrasesInAnyLanguageReachTheStatisticsDecoded) {
  ASSERT_EQ(Run({CountLog("day.log")}), 0);
  for (vOneTimeIntervalInterest* in : {&Whole(), &Date(0)}) {
    EXPECT_EQ(Count(in->searchPhrases, "red shoes"), 1);  // the zero-byte request classifies nothing
    EXPECT_EQ(Count(in->searchPhrases, "gr\u00fc\u00dfe schuhe"), 1);
    EXPECT_EQ(Count(in->searchPhrases, "\u043a\u0440\u0430\u0441\u043d\u044b\u0435"), 1);
    EXPECT_EQ(Count(in->searchPhrases, "\u8d64\u3044\u9774"), 1);
    EXPECT_EQ(Count(in->searchPhrases, "\u00e9t\u00e9"), 1);
    EXPECT_EQ(Count(in->searchPhrases, "price \u20ac"), 1);
    EXPECT_EQ(Info(in->searchPhrases, "\u043a\u0440\u0430\u0441\u043d\u044b\u0435"), "Yandex");
    EXPECT_EQ(Count(in->searchKeywords, "shoes"), 1);
    EXPECT_EQ(Count(in->searchKeywords, "schuhe"), 1);
    EXPECT_EQ(Count(in->searchKeywords, "\u20ac"), 1);
    EXPECT_EQ(Count(in->searchKeywords, "\u8d64\u3044\u9774"), 1);
    EXPECT_EQ(in->searchEngines->GetCount(), 2);
  }
}

TEST_F(CountRun, VisitsTimeOutAgentsRobotsCountriesAndEveryDayFinished) {
  ASSERT_EQ(Run({CountLog("day.log")}), 0);
  vOneTimeIntervalInterest& w = Whole();
  // 10.0.0.8: 12:00 and 12:29 are one visit, 13:00 (31 minutes on) another,
  // and its second agent has a visit of its own.
  int visitsOf8 = 0;
  for (int i = 0; i < w.visitors->GetCount(); ++i)
    if (w.visitors->Visit(i)->ip == 0x0A000008) ++visitsOf8;
  EXPECT_EQ(visitsOf8, 3);
  EXPECT_EQ(Count(w.visitPaths, "/a.html*/b.html"), 1);
  EXPECT_EQ(Count(w.entryPages, "/a.html"), 1);
  EXPECT_EQ(Count(w.exitPages, "/b.html"), 1);
  ASSERT_EQ(w.robots->GetCount(), 1);
  EXPECT_EQ(GetIntKeyName(11, w.robots->keys.data[0]).str(), "Googlebot");
  EXPECT_EQ(Date(0).robots->GetCount(), 1);
  EXPECT_EQ(w.visitors->totals.hitsTotal, 21);  // every hit but the two 404s

  // The last day read is finished like the others.
  for (int d = 0; d < 2; ++d) {
    EXPECT_TRUE(Date(d).finished) << d;
    EXPECT_GT(Date(d).countries->GetCount(), 0) << d;
    EXPECT_GT(Date(d).browsers->GetCount(), 0) << d;
    EXPECT_EQ(Date(d).hosts->GetCount(), Date(d).visitors->GetCount() == 0 ? 0 : Date(d).hosts->GetCount());
  }
  EXPECT_EQ(Date(1).hosts->GetCount(), 2);
  // 8.8.8.8 is in the United States; the private addresses have no country.
  bool us = false;
  for (int i = 0; i < w.countries->GetCount(); ++i)
    if (GetIntKeyName(12, w.countries->RowKey(i)).str() == "United States") us = true;
  EXPECT_TRUE(us);
}

// A run counts with the site's visit time-out as it stands when the run
// starts: an hour joins 10.0.0.8's three requests into one visit, and the
// next run, back at half an hour, splits them again.
TEST_F(CountRun, EachRunTakesTheSitesVisitTimeOut) {
  auto visitsOf8 = [&] {
    int visits = 0;
    for (int i = 0; i < Whole().visitors->GetCount(); ++i)
      if (Whole().visitors->Visit(i)->ip == 0x0A000008) ++visits;
    return visits;
  };
  for (const auto& [timeout, visits] : std::vector<std::pair<double, int>>{{1.0 / 24, 2}, {1.0 / 48, 3}}) {
    SCOPED_TRACE(timeout);
    module->siteSettings.maxSessionTime = timeout;
    ASSERT_EQ(Run({CountLog("day.log")}), 0);
    EXPECT_EQ(visitsOf8(), visits);
  }
}

// The visits of the whole range and of the days that name one agent text
// share one copy of it, with the text and hash the log gave.
TEST_F(CountRun, VisitsNamingOneAgentShareOneCopyOfIt) {
  ASSERT_EQ(Run({CountLog("day.log")}), 0);
  std::map<std::pair<std::string, int16_t>, std::set<const vOptStr*>> copies;
  int named = 0;
  auto collect = [&](vOneTimeIntervalInterest& interval) {
    for (int i = 0; i < interval.visitors->GetCount(); ++i)
      if (const vOneVisit* v = interval.visitors->Visit(i); v->client) {
        ++named;
        EXPECT_EQ(v->client->hash, int16_t(StatTextHash(v->client->View())));
        EXPECT_EQ(v->clientKey, v->client->hash);
        copies[{std::string(v->client->View()), v->client->hash}].insert(v->client.get());
      }
  };
  collect(Whole());
  for (int d = 0; d < module->info.dates.count; ++d) collect(Date(d));
  ASSERT_GT(named, int(copies.size()));
  for (const auto& [text, pointers] : copies) EXPECT_EQ(pointers.size(), 1u) << text.first;
}

TEST_F(CountRun, GoldenDumpOfTheWholeRangeAndTheDays) {
  ASSERT_EQ(Run({CountLog("day.log")}), 0);
  std::string dump;
  DumpInterval(Whole(), dump, kDumpSkipEmpty);
  for (int d = 0; d < module->info.dates.count; ++d) DumpInterval(Date(d), dump, kDumpSkipEmpty);
  const std::string golden = std::string(ORVANTA_FIXTURES) + "/golden/count_day.txt";
  if (std::getenv("ORVANTA_UPDATE_GOLDEN")) WriteWholeFile(golden, dump);
  EXPECT_EQ(dump, ReadWholeFile(golden));
}

// The second run over an unchanged compressed log takes its last line from
// what the first remembered, and both count what the plain log counts.
TEST_F(CountRun, RunsOverAnUnchangedCompressedLogCountAsThePlainOne) {
  const std::string path = dir.WriteGz("day.log.gz", ReadWholeFile(CountLog("day.log")));
  vGzReader* gz = nullptr;
  for (int i = 0; i < module->readers.count && !gz; ++i) gz = dynamic_cast<vGzReader*>(module->readers.itemPtrs.data[i]);
  ASSERT_NE(gz, nullptr);
  gz->settleNanoseconds = -10000000000;  // every file counts as settled
  const std::string golden = ReadWholeFile(std::string(ORVANTA_FIXTURES) + "/golden/count_day.txt");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Run({path}), 0);
    std::string dump;
    DumpInterval(Whole(), dump, kDumpSkipEmpty);
    for (int d = 0; d < module->info.dates.count; ++d) DumpInterval(Date(d), dump, kDumpSkipEmpty);
    EXPECT_EQ(dump, golden);
  }
  ASSERT_TRUE(gz->Open(path.c_str()));
  char tail[kTimeSpanHeadBytes];
  EXPECT_GT(gz->RememberedTail(tail, kTimeSpanHeadBytes), 0);
  gz->Open(nullptr);
}

TEST_F(CountRun, FilteredOutputHoldsEachPassingLineAsReadWithCrLf) {
  module->filter.skipRobots = true;
  module->siteSettings.generateFilteredOutput = true;
  module->siteSettings.filteredOutputPath = AnsiString(dir.Path("out/filtered.log"));
  const std::string log = dir.Write("mixed.log",
                                    "10.0.0.1 - - [10/Mar/2024:10:00:00 +0000] \"GET /caf\xc3\xa9.html HTTP/1.1\" 200 5 "
                                    "\"-\" \"Mozilla/5.0 Firefox/125.0\"\r\n"
                                    "66.249.66.1 - - [10/Mar/2024:10:01:00 +0000] \"GET / HTTP/1.1\" 200 5 \"-\" "
                                    "\"Googlebot/2.1\"\n"
                                    "10.0.0.2 - - [10/Mar/2024:10:02:00 +0000] \"GET /x HTTP/1.1\" 404 5 \"-\" \"-\"");
  ASSERT_EQ(Run({log}), 0);
  EXPECT_EQ(logtest::ReadWhole(dir.Path("out/filtered.log")),
            "10.0.0.1 - - [10/Mar/2024:10:00:00 +0000] \"GET /caf\xc3\xa9.html HTTP/1.1\" 200 5 \"-\" \"Mozilla/5.0 "
            "Firefox/125.0\"\r\n"
            "10.0.0.2 - - [10/Mar/2024:10:02:00 +0000] \"GET /x HTTP/1.1\" 404 5 \"-\" \"-\"\r\n");
  EXPECT_EQ(module->info.linesProcessed, 2);  // the robot left no trace
  EXPECT_EQ(Whole().hits->total, 2u);
}

}  // namespace

namespace {

TEST(CountPieces, ExtensionFolderAndQueryCut) {
  struct Case {
    const char* uri;
    const char* extension;
    const char* folder;
  };
  const Case cases[] = {
      {"/img/logo.GIF", ".GIF", "/img"}, {"/a.b/c", "", "/a.b"},    {"/x.tar.gz", ".gz", ""},
      {"/a/b/c.html", ".html", "/a/b"},  {"/dir/", "", "/dir"},     {"/index.html", ".html", ""},
      {"/", "", ""},                     {".htaccess", "", ""},    {"", "", ""},
      {"/q.php?x=1.2345678901234567890123456789012345", "", ""},  // a query kept with the URI is no file type
  };
  for (const Case& c : cases) {
    const vOptStr uri(c.uri);
    EXPECT_EQ(GetUriExtension(uri).str(), c.extension) << c.uri;
    EXPECT_EQ(GetUriFolder(uri).str(), c.folder) << c.uri;
  }
  char text[] = "/search?q=a?b";
  EXPECT_EQ(CutAtQuery(text), 7);
  EXPECT_STREQ(text, "/search");
  char plain[] = "/plain";
  EXPECT_EQ(CutAtQuery(plain), 6);
}

TEST(CountPieces, DateLookupTriesTheCachedDayAndTheNextBeforeSearching) {
  vAInfo info(nullptr);
  CreateDayIntervals(&info, 100.0, 103.5);  // days 100 .. 104
  ASSERT_EQ(info.dates.count, 5);
  EXPECT_EQ(FindDateIntervalIndex(&info, 101.5), 1);
  EXPECT_EQ(FindDateIntervalIndex(&info, 102.25), 2);
  EXPECT_EQ(FindDateIntervalIndex(&info, 100.5), 0);  // not the next one: searched
  EXPECT_EQ(FindDateIntervalIndex(&info, 104.5), 4);
  // From the last day, a time outside it is in no day and the cache is dropped.
  EXPECT_EQ(FindDateIntervalIndex(&info, 101.5), -1);
  EXPECT_EQ(info.curDateIndex, -1);
  EXPECT_EQ(FindDateIntervalIndex(&info, 101.5), 1);
  EXPECT_EQ(FindDateIntervalIndex(&info, 99.0), -1);
  EXPECT_TRUE(IsTimeInInterval(101.0, 100.0, 101.0));  // both ends belong to the day
  EXPECT_EQ(SearchDateIntervals(info.dates, 101.0), 0);
}

class PageKinds : public CountRun {};

TEST_F(PageKinds, ByUriAndSizeInTheirOrder) {
  struct Case {
    const char* uri;
    int64_t bytes;
    int kind;
  };
  const Case cases[] = {
      {"/", 100, 0},           {"/logo.png", 100, 4},   {"/photo.jpg", 2048, 3}, {"/setup.zip", 10, 2},
      {"/index.html", 10, 1},  {"/intro.mp4", 10, 5},   {"/song.mp3", 10, 6},    {"/data.weird", 10, 7},
  };
  vFieldProvider* record = module->lineFormats.itemPtrs.data[0];
  for (const Case& c : cases) {
    record->uri.Assign(c.uri);
    record->bytesSent = c.bytes;
    record->pageTest = record->fileTest = record->imageTest = record->videoTest = record->audioTest =
        kTestNotComputed;
    EXPECT_EQ(int(GetPageKind(record)), c.kind) << c.uri;
  }
}

TEST_F(CountRun, AnIPv6ClientKeepsItsOwnKeyAndShowsItsAddress) {
  const std::string log = dir.Write(
      "v6.log", "2001:db8::1 - - [10/Mar/2024:10:00:00 +0000] \"GET /gone HTTP/1.1\" 404 5 \"-\" \"A\"\n"
                "2001:db8::2 - - [10/Mar/2024:10:01:00 +0000] \"GET /a.html HTTP/1.1\" 200 5 \"-\" \"A\"\n"
                "2001:db8::1 - - [10/Mar/2024:10:02:00 +0000] \"GET /a.html HTTP/1.1\" 200 5 \"-\" \"A\"\n");
  ASSERT_EQ(Run({log}), 0);
  EXPECT_EQ(Info(Whole().missingFiles, "/gone"), "2001:db8::1");
  ASSERT_EQ(Whole().visitors->GetCount(), 2);
  EXPECT_EQ(Whole().visitors->GetItemText(0).str(), "2001:db8::2");
  EXPECT_EQ(Whole().visitors->GetItemText(1).str(), "2001:db8::1");
}

// An IPv4 client of the block the IPv6 clients' keys come from is a client of
// its own, however the two interleave: its own host row and its own visit.
TEST_F(CountRun, AClientOfTheReservedBlockIsNoIPv6ClientsTwin) {
  const std::string log = dir.Write(
      "reserved.log", "::1 - - [10/Mar/2024:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 5 \"-\" \"A\"\n"
                      "240.0.0.0 - - [10/Mar/2024:10:01:00 +0000] \"GET /b.html HTTP/1.1\" 200 5 \"-\" \"A\"\n"
                      "::1 - - [10/Mar/2024:10:02:00 +0000] \"GET /c.html HTTP/1.1\" 200 5 \"-\" \"A\"\n"
                      "240.0.0.0 - - [10/Mar/2024:10:03:00 +0000] \"GET /d.html HTTP/1.1\" 200 5 \"-\" \"A\"\n"
                      "240.0.0.0 - - [10/Mar/2024:10:04:00 +0000] \"GET /e.html HTTP/1.1\" 200 5 \"-\" \"A\"\n");
  ASSERT_EQ(Run({log}), 0);
  ASSERT_EQ(Whole().visitors->GetCount(), 2);
  std::map<std::string, int> hosts;
  for (int i = 0; i < Whole().hosts->GetCount(); ++i)
    hosts[Whole().hosts->GetItemText(i).str()] = Whole().hosts->GetItemCount(i);
  EXPECT_EQ(hosts, (std::map<std::string, int>{{"::1", 2}, {"240.0.0.0", 3}}));
  EXPECT_EQ(Count(Whole().exitPages, "/c.html"), 1);
  EXPECT_EQ(Count(Whole().exitPages, "/e.html"), 1);
}

}  // namespace
