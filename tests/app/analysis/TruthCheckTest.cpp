// A whole analysis of a generated log against what the generator knows it
// wrote: hits, traffic, clients, 404s, hours, dates, search phrases, visits.
// Where the analysis defines a figure its own way, the truth is counted the
// same way and the rule is named here:
//  - the default filter leaves robots out, so every figure is over browsers;
//  - traffic is the size of 200 and 206 responses, GET as outgoing and POST
//    as incoming (HEAD, 304 and 404 carry none);
//  - a 404 request is a hit but part of no visit and of no referrer count;
//  - a request with no body (304) or a partial one (206) brings no referrer,
//    search phrase or direct request;
//  - a day's visits are made of its own requests in the order read, a line
//    written late going on with its client's visit of that day; a visit of
//    one page (or of one page again and again) is no entry and no exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ParseHelperTestSupport.h"
#include "app/analysis/vAModule.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/RunCapture.h"

namespace {

using testsupport::LogGenerator;
using testsupport::LogGenSettings;
using testsupport::LogTruth;

uint64_t Total(vOneTimeIntervalInterest& interval, int kind) { return interval.CollectionOfKind(kind)->total; }

// Rows of a text collection, text -> count.
std::map<std::string, int64_t> RowsOf(const vStrCollection* rows) {
  std::map<std::string, int64_t> out;
  for (int i = 0; i < rows->rows.count; ++i) {
    const vOneStrCollectionItem* row = rows->rows.itemPtrs.data[i];
    out[row->text.c_str()] += row->count;
  }
  return out;
}

// Hits per day, day number -> hits, of the days that have any.
std::map<int32_t, int64_t> HitsPerDay(vAInfo& info) {
  std::map<int32_t, int64_t> hits;
  for (int i = 0; i < info.dates.count; ++i) {
    vOneTimeIntervalInterest& d = *info.dates.itemPtrs.data[i];
    if (Total(d, 18)) hits[int32_t(d.startTime)] = int64_t(Total(d, 18));
  }
  return hits;
}

// The days' visits, and their entry and exit pages, against the truth.
void ExpectDayVisitsAsTheTruth(vAInfo& info, const LogTruth& truth) {
  std::map<int32_t, int64_t> visits;
  std::map<int32_t, std::map<std::string, int64_t>> entries, exits;
  for (int i = 0; i < info.dates.count; ++i) {
    vOneTimeIntervalInterest& d = *info.dates.itemPtrs.data[i];
    const auto day = int32_t(d.startTime);
    if (d.visitors->GetCount()) visits[day] = d.visitors->GetCount();
    if (d.entryPages->GetCount()) entries[day] = RowsOf(d.entryPages);
    if (d.exitPages->GetCount()) exits[day] = RowsOf(d.exitPages);
  }
  EXPECT_EQ(visits, truth.visitsPerDay);
  EXPECT_EQ(entries, truth.entryPagesPerDay);
  EXPECT_EQ(exits, truth.exitPagesPerDay);
}

class TruthCheck : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    PackConfig(scratch.Parser() / "config.set", ShippedConfigText());
    module = std::make_unique<vAModule>();
    LoadParserConfig(module->parseHelper, "");
    module->siteSettings.SetSiteURL("https://www.example.com/");
  }
  void TearDown() override { module.reset(); }

  // A run over one log by a module made anew.
  void RunAnew(const std::string& path) {
    // The old module goes first: its parse helper is the global one until then.
    module.reset();
    module = std::make_unique<vAModule>();
    LoadParserConfig(module->parseHelper, "");
    module->siteSettings.SetSiteURL("https://www.example.com/");
    testsupport::ListLister lister({path});
    ASSERT_EQ(module->RunAnalysis(&lister, false), 0);
  }

  static LogGenSettings Small() {
    LogGenSettings s;
    s.lines = 4000;
    s.clients = 150;
    s.days = 3;
    s.seed = 7;
    s.ipv6Percent = 20;
    return s;
  }

  ScratchRoot scratch;
  testsupport::CaptureLink link;
  logtest::ScratchDir dir;
  std::unique_ptr<vAModule> module;
};

TEST_P(TruthCheck, StatisticsMatchWhatTheGeneratorWrote) {
  const LogGenerator gen(Small());
  const LogTruth& truth = gen.Truth();
  // The sample must hold what the check is about.
  ASSERT_EQ(gen.LineCount(), 4000);
  ASSERT_GT(truth.robotHits, 0);
  ASSERT_GT(truth.ipv6Clients, 0);
  ASSERT_GT(truth.notFound, 0);
  ASSERT_GE(truth.searchPhrases.size(), 5u);
  ASSERT_EQ(truth.hitsPerDay.size(), 3u);

  const std::string format = GetParam();
  std::string path;
  if (format == "apache")
    ASSERT_TRUE(gen.WriteApache(path = dir.Path("access.log")));
  else if (format == "gzip")
    ASSERT_TRUE(gen.WriteApacheGz(path = dir.Path("access.log.gz")));
  else
    ASSERT_TRUE(gen.WriteW3C(path = dir.Path("u_ex.log")));
  testsupport::ListLister lister({path});
  ASSERT_EQ(module->RunAnalysis(&lister, false), 0);

  vAInfo& info = module->info;
  vOneTimeIntervalInterest& whole = info.wholeRange;
  EXPECT_EQ(info.linesProcessed, truth.hits);
  EXPECT_EQ(Total(whole, 18), uint64_t(truth.hits));
  EXPECT_EQ(Total(whole, 20), uint64_t(truth.outgoingBytes));
  EXPECT_EQ(Total(whole, 21), uint64_t(truth.incomingBytes));
  EXPECT_EQ(Total(whole, 19), uint64_t(truth.directRequests));

  int64_t missing = 0;
  for (int i = 0; i < whole.missingFiles->rows.count; ++i) missing += whole.missingFiles->rows.itemPtrs.data[i]->count;
  EXPECT_EQ(missing, truth.notFound);

  std::set<int32_t> addresses;
  for (int h = 0; h < 24; ++h) {
    vOneTimeIntervalInterest& hour = *info.hours.itemPtrs.data[h];
    EXPECT_EQ(Total(hour, 18), uint64_t(truth.hitsPerHour[size_t(h)])) << "hour " << h;
    for (int k = 0; k < hour.visitorKeys->keys.count; ++k) addresses.insert(hour.visitorKeys->keys.data[k]);
  }
  EXPECT_EQ(int(addresses.size()), truth.distinctClients);
  // IPv6 clients have keys of their own, from 240.0.0.0 up.
  int ipv6 = 0;
  for (int32_t a : addresses)
    if (uint32_t(a) >= 0xF0000000u) ++ipv6;
  EXPECT_EQ(ipv6, truth.ipv6Clients);

  EXPECT_EQ(HitsPerDay(info), truth.hitsPerDay);

  std::map<std::string, int64_t> phrases;
  for (int i = 0; i < whole.searchPhrases->rows.count; ++i) {
    const vOneStrCollectionItem* row = whole.searchPhrases->rows.itemPtrs.data[i];
    phrases[row->text.c_str()] += row->count;
  }
  EXPECT_EQ(phrases, truth.searchPhrases);

  // A client whose open visit lies behind visits that went quiet earlier
  // still continues it, so the count is the true one.
  EXPECT_EQ(whole.visitors->visits.count, truth.visits);
  ExpectDayVisitsAsTheTruth(info, truth);
}

INSTANTIATE_TEST_SUITE_P(Formats, TruthCheck, ::testing::Values("apache", "gzip", "w3c"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A server writes a line when its request ends, so around midnight some of a
// day's lines come after the next day's first ones: each day's visits are
// those of its own requests in the order read, the late ones going on with
// their client's visit of their day, whichever day the counting had moved on
// to meanwhile, and its entry and exit pages are those of these visits.
TEST_F(TruthCheck, LinesWrittenLateAroundMidnightCountInTheirOwnDays) {
  struct Case {
    int lateLines, lateBy;
    const char* format;
  };
  for (const Case& c : {Case{5, 12, "apache"}, Case{20, 40, "apache"}, Case{5, 12, "w3c"}}) {
    SCOPED_TRACE(std::to_string(c.lateLines) + " lines " + std::to_string(c.lateBy) + " late, " + c.format);
    LogGenSettings settings = Small();
    settings.lateLines = c.lateLines;
    settings.lateBy = c.lateBy;
    const LogGenerator gen(settings);
    const LogTruth& truth = gen.Truth();
    ASSERT_EQ(truth.visitsPerDay.size(), 3u);
    const std::string path = dir.Path(std::string("late.") + c.format);
    ASSERT_TRUE(std::string(c.format) == "w3c" ? gen.WriteW3C(path) : gen.WriteApache(path));
    ASSERT_NO_FATAL_FAILURE(RunAnew(path));

    vAInfo& info = module->info;
    EXPECT_EQ(info.wholeRange.visitors->visits.count, truth.visits);
    EXPECT_EQ(HitsPerDay(info), truth.hitsPerDay);
    ExpectDayVisitsAsTheTruth(info, truth);
  }
}

// A server writes each line when its request ends, stamped with the time
// the request began: a week of lines in that order (a few seconds late, one
// in a hundred up to 15 minutes) counts the visits of the same lines in time
// order, as long in sum, none ending before it starts.
TEST_F(TruthCheck, LinesInTheOrderTheirRequestsEndedCountAsInTimeOrder) {
  LogGenSettings settings = testsupport::SizedLog(60000, 900, 7, 11);
  settings.completionOrder = true;
  struct Counted {
    int visits = 0;
    double length = 0;
    int endingBeforeStart = 0;
  };
  Counted counted[2];
  for (int sorted = 0; sorted < 2; ++sorted) {
    SCOPED_TRACE(sorted ? "in time order" : "in completion order");
    settings.timeOrdered = sorted == 1;
    const LogGenerator gen(settings);
    const std::string path = dir.Path(sorted ? "sorted.log" : "ended.log");
    ASSERT_TRUE(gen.WriteApache(path));
    ASSERT_NO_FATAL_FAILURE(RunAnew(path));
    vVisitCollection* visits = module->info.wholeRange.visitors;
    Counted& c = counted[sorted];
    c.visits = visits->GetCount();
    EXPECT_EQ(c.visits, gen.Truth().visits);
    visits->ForEachInOpeningOrder(
        [&c](vOneVisit& v) {
          c.length += double(v.lengthTotal);
          c.endingBeforeStart += v.lastTime < v.firstTime;
        },
        false);
    EXPECT_EQ(c.endingBeforeStart, 0);
  }
  ASSERT_GT(counted[1].visits, 3000);
  EXPECT_LE(std::abs(counted[0].visits - counted[1].visits) * 3000, counted[1].visits);
  EXPECT_NEAR(counted[0].length, counted[1].length, counted[1].length * 0.005);
}

// A log whose last lines were written days late (logs joined, a batch of
// delayed lines sent on), so that its tail tells an end a day early, and one
// whose first request runs far into its line: every line counts, each in
// its own day.
TEST_F(TruthCheck, LateLinesFillingTheEndAndALongFirstLineLoseNoLine) {
  struct Case {
    const char* name;
    int endLateLines, firstLineQuery;
    const char* format;
  };
  const Case cases[] = {
      {"late lines at the end", 40, 0, "apache"},
      {"late lines at the end, gzip", 40, 0, "gzip"},
      {"late lines at the end, w3c", 40, 0, "w3c"},
      // "HTTP" past the first 2048 bytes, the request within what a field holds.
      {"a long first line", 0, 2000, "apache"},
      {"a long first line, gzip", 0, 2000, "gzip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogGenSettings settings = Small();
    settings.days = 6;
    settings.endLateLines = c.endLateLines;
    settings.firstLineQuery = c.firstLineQuery;
    const LogGenerator gen(settings);
    const LogTruth& truth = gen.Truth();
    ASSERT_EQ(truth.hitsPerDay.size(), 6u);
    const std::string path = dir.Path(std::string("case.") + (std::string(c.format) == "gzip" ? "log.gz" : c.format));
    const std::string format = c.format;
    ASSERT_TRUE(format == "w3c"    ? gen.WriteW3C(path)
                : format == "gzip" ? gen.WriteApacheGz(path)
                                   : gen.WriteApache(path));
    ASSERT_NO_FATAL_FAILURE(RunAnew(path));

    vAInfo& info = module->info;
    EXPECT_EQ(info.linesProcessed, truth.hits);
    EXPECT_EQ(Total(info.wholeRange, 18), uint64_t(truth.hits));
    EXPECT_EQ(Total(info.wholeRange, 20), uint64_t(truth.outgoingBytes));
    EXPECT_EQ(HitsPerDay(info), truth.hitsPerDay);
    EXPECT_EQ(info.wholeRange.visitors->visits.count, truth.visits);
    ExpectDayVisitsAsTheTruth(info, truth);
  }
}

// Two lines stamped far from the rest (1 January 1970, 1 June 2099) and, in
// a W3C log whose date is written last, 1 % of lines cut short before their
// date: none of them decides the range or counts anywhere, each is told
// with the lines the range leaves out, and every figure is the truth's.
TEST_F(TruthCheck, StrayTimesAndLinesWithoutADateDecideNothing) {
  struct Case {
    const char* format;
    int cutBeforeDate;
  };
  for (const Case& c : {Case{"apache", 0}, Case{"gzip", 0}, Case{"w3c", 40}}) {
    SCOPED_TRACE(c.format);
    LogGenSettings settings = Small();
    settings.strayLines = true;
    settings.w3cDateLast = c.cutBeforeDate > 0;
    settings.w3cCutBeforeDate = c.cutBeforeDate;
    const LogGenerator gen(settings);
    const LogTruth& truth = gen.Truth();
    const std::string format = c.format;
    const std::string path = dir.Path("stray." + (format == "gzip" ? std::string("log.gz") : format));
    ASSERT_TRUE(format == "w3c"    ? gen.WriteW3C(path)
                : format == "gzip" ? gen.WriteApacheGz(path)
                                   : gen.WriteApache(path));
    link.messages.clear();
    ASSERT_NO_FATAL_FAILURE(RunAnew(path));

    vAInfo& info = module->info;
    EXPECT_EQ(info.linesProcessed, truth.hits);
    EXPECT_EQ(Total(info.wholeRange, 18), uint64_t(truth.hits));
    EXPECT_EQ(Total(info.wholeRange, 20), uint64_t(truth.outgoingBytes));
    EXPECT_EQ(Total(info.wholeRange, 21), uint64_t(truth.incomingBytes));
    EXPECT_EQ(HitsPerDay(info), truth.hitsPerDay);
    // The days of the log and the day after its end.
    EXPECT_EQ(info.dates.count, int(truth.hitsPerDay.size()) + 1);
    EXPECT_EQ(info.wholeRange.visitors->visits.count, truth.visits);
    ExpectDayVisitsAsTheTruth(info, truth);
    EXPECT_TRUE(link.MessagesStartingWith("Too much").empty());
    EXPECT_EQ(link.MessagesStartingWith("Lines outside"),
              std::vector<std::string>{"Lines outside the analysed time range, not counted: " +
                                       std::to_string(2 + c.cutBeforeDate)});
  }
}

// With robots let through, every line is a hit, and each robot's visits
// land in "Robots".
TEST_F(TruthCheck, RobotsCountWhenTheFilterKeepsThem) {
  const LogGenerator gen(Small());
  const LogTruth& truth = gen.Truth();
  const std::string path = dir.Path("access.log");
  ASSERT_TRUE(gen.WriteApache(path));
  module->filter.skipRobots = false;
  testsupport::ListLister lister({path});
  ASSERT_EQ(module->RunAnalysis(&lister, false), 0);
  vOneTimeIntervalInterest& whole = module->info.wholeRange;
  EXPECT_EQ(Total(whole, 18), uint64_t(truth.lines));
  EXPECT_EQ(Total(whole, 18), uint64_t(truth.hits + truth.robotHits));
  EXPECT_GT(whole.robots->GetCount(), 0);
}

// The generator is the same on every machine and every run.
TEST(LogGenerator, IsDeterministic) {
  LogGenSettings s;
  s.lines = 500;
  s.clients = 40;
  const LogGenerator a(s), b(s);
  EXPECT_EQ(a.ApacheText(), b.ApacheText());
  EXPECT_EQ(a.TruthText(), b.TruthText());
  s.seed = 2;
  EXPECT_NE(LogGenerator(s).ApacheText(), a.ApacheText());
  const std::string w3c = a.W3CText();
  EXPECT_EQ(std::count(w3c.begin(), w3c.end(), '\n'), 500 + 4);
}

}  // namespace
