// Finishing: every day closed and derived once all files are read, days that
// overlapping files come back to included, and nothing counted twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ParseHelperTestSupport.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/statistics/StatisticsDump.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/RunCapture.h"

namespace {

std::string Line(const char* client, const char* when, const char* uri, const char* referrer = "-") {
  return std::string(client) + " - - [" + when + " +0000] \"GET " + uri + " HTTP/1.1\" 200 100 \"" + referrer +
         "\" \"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n";
}

class Finishing : public ::testing::Test {
protected:
  void SetUp() override {
    PackConfig(scratch.Parser() / "config.set", ShippedConfigText());
    module = std::make_unique<vAModule>();
    LoadParserConfig(module->parseHelper, "");
  }
  int Run(std::vector<std::string> files) {
    testsupport::ListLister lister(std::move(files));
    return module->RunAnalysis(&lister, false);
  }
  vOneTimeIntervalInterest& Date(int i) { return *module->info.dates.itemPtrs.data[i]; }
  // The run's statistics as rows in text order, to compare two runs by.
  std::string RowsDumped() const {
    std::string dump;
    DumpStatistics(module->info, dump);
    return logtest::RowsInTextOrder(dump);
  }
  // The module made anew with `options`; the old one goes first, since its
  // parse helper is the global one until then.
  void Remake(const RunOptions& options) {
    module.reset();
    module = std::make_unique<vAModule>(options);
    LoadParserConfig(module->parseHelper, "");
  }
  // A run of one log by a module made anew that finishes a day once the
  // counting has stayed away from it for `away` lines (0: as a run does).
  int RunFinishingAfter(int away, const std::string& log) {
    RunOptions options;
    options.linesAwayToFinishDay = away;
    Remake(options);
    return Run({log});
  }
  static int VisitsCounted(vIntCollection3* c) {
    int n = 0;
    for (int i = 0; i < c->stats.count; ++i) n += c->stats.data[i].visitors;
    return n;
  }
  static bool AllClosed(vVisitCollection* visits) {
    for (int i = 0; i < visits->GetCount(); ++i)
      if (visits->Visit(i)->openHits != 0 || visits->Visit(i)->hitsTotal == 0) return false;
    return true;
  }

  ScratchRoot scratch;
  CaughtRunMessages runMessages;
  testsupport::CaptureLink link;
  logtest::ScratchDir dir;
  std::unique_ptr<vAModule> module;
};

TEST_F(Finishing, ADayThatOverlappingFilesRevisitIsClosedAndDerivedOnce) {
  // The long file runs into the next day; the short one starts later but
  // comes back to the first day, once within the time-out of a visit that the
  // first finishing closed.
  const std::string longFile = dir.Write(
      "long.log", Line("10.0.0.1", "10/Mar/2024:10:00:00", "/a.html") +
                      Line("10.0.0.1", "10/Mar/2024:10:05:00", "/b.html") +
                      Line("10.0.0.2", "11/Mar/2024:10:00:00", "/a.html"));
  const std::string shortFile = dir.Write(
      "short.log", Line("10.0.0.1", "10/Mar/2024:10:20:00", "/e.html") +
                       Line("10.0.0.3", "10/Mar/2024:11:00:00", "/c.html", "https://www.google.com/search?q=a%20b") +
                       Line("10.0.0.3", "10/Mar/2024:11:05:00", "/d.html") +
                       Line("10.0.0.2", "11/Mar/2024:10:20:00", "/f.html"));
  ASSERT_EQ(Run({longFile, shortFile}), 0);
  ASSERT_GE(module->info.dates.count, 2);
  vOneTimeIntervalInterest& first = Date(0);
  EXPECT_TRUE(first.finished);
  ASSERT_EQ(first.visitors->GetCount(), 2);
  EXPECT_TRUE(AllClosed(first.visitors));
  EXPECT_EQ(first.visitors->FindByAddress(0x0A000001)->hitsTotal, 3);
  EXPECT_EQ(VisitsCounted(first.countries), 2);  // recounted, not added to
  EXPECT_EQ(VisitsCounted(first.hosts), 2);
  ASSERT_EQ(first.browsers->GetCount(), 1);
  EXPECT_EQ(first.browsers->GetItemCount(0), 2);
  // /a.html and /c.html; the late /e.html goes on with the visit of /a.html
  // and /b.html, and is its exit.
  EXPECT_EQ(first.entryPages->GetCount(), 2);
  EXPECT_EQ(first.exitPages->GetCount(), 2);
  EXPECT_NE(first.exitPages->FindItem("/e.html", StatTextHash("/e.html")), nullptr);
  ASSERT_EQ(first.searchPhrases->GetCount(), 1);
  EXPECT_EQ(first.searchPhrases->GetItemText(0).str(), "a b");
  EXPECT_EQ(first.searchKeywords->GetCount(), 2);
  EXPECT_TRUE(Date(1).finished);
  EXPECT_TRUE(AllClosed(Date(1).visitors));
  EXPECT_EQ(VisitsCounted(Date(1).countries), 1);
  EXPECT_TRUE(AllClosed(module->info.wholeRange.visitors));
  EXPECT_EQ(module->info.wholeRange.visitors->totals.hitsTotal, 7);
}

// A line written when its request ended comes after the next day's first
// line: its day, finished when the counting moved on, goes on as if it had
// not been, and so does the next day, finished while the late line was
// counted. Every visit is counted once, as it finally stands.
TEST_F(Finishing, ALineWrittenLateGoesOnWithItsDaysVisit) {
  const std::string log = dir.Write(
      "late.log", Line("1.2.3.4", "02/Oct/2023:23:50:00", "/a.html") + Line("1.2.3.4", "02/Oct/2023:23:55:00", "/b.html") +
                      Line("5.6.7.8", "03/Oct/2023:00:00:01", "/x.html") +
                      Line("1.2.3.4", "02/Oct/2023:23:59:58", "/c.html") +
                      Line("5.6.7.8", "03/Oct/2023:00:10:00", "/y.html"));
  ASSERT_EQ(Run({log}), 0);
  ASSERT_GE(module->info.dates.count, 2);
  using Rows = std::map<std::string, int>;
  const auto rows = [](vStrCollection* c) {
    Rows out;
    for (int i = 0; i < c->GetCount(); ++i) out[c->GetItemText(i).str()] += c->GetItemCount(i);
    return out;
  };
  struct Day {
    const char* entry;
    const char* exit;
    const char* path;
    double length;  // days
  };
  const Day want[] = {{"/a.html", "/c.html", "/a.html*/b.html*/c.html", (9 * 60 + 58) / 86400.0},
                      {"/x.html", "/y.html", "/x.html*/y.html", (9 * 60 + 59) / 86400.0}};
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    vOneTimeIntervalInterest& day = Date(d);
    EXPECT_TRUE(day.finished);
    ASSERT_EQ(day.visitors->GetCount(), 1);
    const vOneVisit& v = *day.visitors->Visit(0);
    EXPECT_EQ(v.pages.Entry(), want[d].entry);
    EXPECT_EQ(v.pages.Exit(), want[d].exit);
    EXPECT_EQ(v.pages.Path(), want[d].path);
    EXPECT_NEAR(v.lengthTotal, want[d].length, 1e-6);
    EXPECT_EQ(v.hitsTotal, d == 0 ? 3 : 2);
    EXPECT_EQ(v.pagesTotal, d == 0 ? 3 : 2);
    EXPECT_EQ(v.openHits, 0);
    EXPECT_EQ(rows(day.entryPages), (Rows{{want[d].entry, 1}}));
    EXPECT_EQ(rows(day.exitPages), (Rows{{want[d].exit, 1}}));
    EXPECT_EQ(day.maxVisitPages, d == 0 ? 3 : 2);
    EXPECT_EQ(day.minVisitPages, 1);  // no visit had fewer pages than the start value
    EXPECT_NEAR(day.maxVisitLength, want[d].length, 1e-9);
    EXPECT_NEAR(day.minVisitLength, want[d].length, 1e-9);
    EXPECT_EQ(VisitsCounted(day.countries), 1);
    EXPECT_EQ(VisitsCounted(day.hosts), 1);
    ASSERT_EQ(day.browsers->GetCount(), 1);
    EXPECT_EQ(day.browsers->GetItemCount(0), 1);
  }
  vOneTimeIntervalInterest& whole = module->info.wholeRange;
  EXPECT_EQ(whole.visitors->GetCount(), 2);
  EXPECT_EQ(rows(whole.entryPages), (Rows{{"/a.html", 1}, {"/x.html", 1}}));
  EXPECT_EQ(rows(whole.exitPages), (Rows{{"/c.html", 1}, {"/y.html", 1}}));
}

// A line stamped a day before its client's visit (logs joined out of order,
// say) opens a visit of its own: the whole range's visit is not stretched
// back over the day, the client's next line still goes on with its visit,
// and the whole range's visits are the days' visits. So too when the day
// the counting leaves for the late line is finished at once and opened
// again for the next line.
TEST_F(Finishing, ALineFromTheDayBeforeItsClientsVisitOpensAVisitOfItsOwn) {
  const std::string log = dir.Write(
      "late.log", Line("1.1.1.1", "02/Oct/2023:10:00:00", "/a.html") + Line("1.1.1.1", "02/Oct/2023:10:05:00", "/b.html") +
                      Line("1.1.1.1", "01/Oct/2023:09:00:00", "/c.html") +
                      Line("1.1.1.1", "02/Oct/2023:10:10:00", "/d.html"));
  constexpr double kTenMinutes = 10.0 / 1440;
  for (const int away : {0, 1}) {
    SCOPED_TRACE(away ? "a day finished as soon as the counting leaves it" : "days finished as a run does");
    ASSERT_EQ(RunFinishingAfter(away, log), 0);
    ASSERT_GE(module->info.dates.count, 2);
    vOneTimeIntervalInterest& whole = module->info.wholeRange;
    EXPECT_EQ(whole.visitors->GetCount(), 2);
    EXPECT_NEAR(whole.maxVisitLength, kTenMinutes, 1e-9);
    EXPECT_NEAR(whole.minVisitLength, kTenMinutes, 1e-9);
    EXPECT_EQ(whole.visitPaths->GetCount(), 1);
    EXPECT_EQ(whole.visitPaths->GetItemText(0).str(), "/a.html*/b.html*/d.html");
    int dayVisits = 0;
    for (int d = 0; d < module->info.dates.count; ++d) dayVisits += Date(d).visitors->GetCount();
    EXPECT_EQ(dayVisits, whole.visitors->GetCount());
    EXPECT_NEAR(Date(1).maxVisitLength, kTenMinutes, 1e-9);
    for (vOneTimeIntervalInterest* interval : {&whole, &Date(1)}) {
      ASSERT_EQ(interval->entryPages->GetCount(), 1);
      EXPECT_EQ(interval->entryPages->GetItemText(0).str(), "/a.html");
      ASSERT_EQ(interval->exitPages->GetCount(), 1);
      EXPECT_EQ(interval->exitPages->GetItemText(0).str(), "/d.html");
    }
    EXPECT_EQ(Date(0).entryPages->GetCount(), 0);  // one page, /c.html
  }
}

// One client's lines written late alternate between its visits of two earlier
// days (two servers' logs joined): each goes on with the visit of its own
// day, in the whole range as in the days, so the client has three visits,
// one a day, whether the days are finished as soon as the counting leaves
// them (and opened again for each late line) or as a run does.
TEST_F(Finishing, LateLinesAlternatingBetweenTwoEarlierVisitsGoOnWithEach) {
  std::string text;
  char when[32];
  const auto at = [&when](int day, int hour, int minute) {
    std::snprintf(when, sizeof when, "%02d/Oct/2023:%02d:%02d:00", day, hour, minute);
    return when;
  };
  for (int i = 0; i < 5; ++i) text += Line("7.7.7.7", at(2, 10, i), ("/a" + std::to_string(i) + ".html").c_str());
  for (int i = 0; i < 5; ++i) text += Line("7.7.7.7", at(3, 10, i), ("/b" + std::to_string(i) + ".html").c_str());
  text += Line("7.7.7.7", at(4, 12, 0), "/c.html");
  for (int i = 0; i < 10; ++i) {
    text += Line("7.7.7.7", at(2, 10, 12 + i), "/d.html");
    text += Line("7.7.7.7", at(3, 10, 12 + i), "/e.html");
  }
  text += Line("7.7.7.7", at(4, 12, 5), "/f.html");
  const std::string log = dir.Write("joined.log", text);
  for (const int away : {0, 1}) {
    SCOPED_TRACE(away ? "a day finished as soon as the counting leaves it" : "days finished as a run does");
    ASSERT_EQ(RunFinishingAfter(away, log), 0);
    vOneTimeIntervalInterest& whole = module->info.wholeRange;
    EXPECT_EQ(whole.visitors->GetCount(), 3);
    int entries = 0;
    for (int i = 0; i < whole.entryPages->GetCount(); ++i) entries += whole.entryPages->GetItemCount(i);
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(whole.visitPaths->GetCount(), 3);
    EXPECT_NEAR(whole.maxVisitLength, 21.0 / 1440, 1e-9);
    ASSERT_GE(module->info.dates.count, 3);
    for (int d = 0; d < 3; ++d) {
      EXPECT_TRUE(Date(d).finished) << d;
      EXPECT_EQ(Date(d).visitors->GetCount(), 1) << d;
      EXPECT_EQ(Date(d).entryPages->GetCount(), 1) << d;
    }
  }
}

// A day finished and packed, then as the first line back a request of a
// client of that day from more than the time-out before its visit there: it
// opens a visit of its own in that day as in the whole range, and the
// client's next line of that day still goes on with its visit.
TEST_F(Finishing, AFirstLineBackFromBeforeAVisitOfAFinishedDayOpensAVisitOfItsOwn) {
  const std::string log = dir.Write(
      "back.log", Line("1.1.1.1", "02/Oct/2023:10:00:00", "/a.html") + Line("1.1.1.1", "02/Oct/2023:10:05:00", "/b.html") +
                      Line("2.2.2.2", "03/Oct/2023:10:00:00", "/x.html") +
                      Line("1.1.1.1", "02/Oct/2023:09:00:00", "/c.html") +
                      Line("1.1.1.1", "02/Oct/2023:10:10:00", "/d.html"));
  ASSERT_EQ(RunFinishingAfter(1, log), 0);
  ASSERT_GE(module->info.dates.count, 2);
  EXPECT_EQ(Date(0).visitors->GetCount(), 2);
  EXPECT_EQ(Date(1).visitors->GetCount(), 1);
  vOneTimeIntervalInterest& whole = module->info.wholeRange;
  EXPECT_EQ(whole.visitors->GetCount(), 3);
  ASSERT_EQ(whole.visitPaths->GetCount(), 1);
  EXPECT_EQ(whole.visitPaths->GetItemText(0).str(), "/a.html*/b.html*/d.html");
  for (vOneTimeIntervalInterest* interval : {&whole, &Date(0)}) {
    ASSERT_EQ(interval->entryPages->GetCount(), 1);
    EXPECT_EQ(interval->entryPages->GetItemText(0).str(), "/a.html");
  }
}

// A run finishes a day the counting left once the counting has stayed away
// from it for a while. Lines written late around midnight and logs whose
// spans overlap go back to days whether finished meanwhile or not: the
// statistics come out the same however long the counting waits, but for
// the order of rows of equal figures, which a day finished twice sorts
// twice.
TEST_F(Finishing, DaysComeOutTheSameHoweverLongTheCountingStaysAwayBeforeFinishingThem) {
  testsupport::LogGenSettings settings = testsupport::SizedLog(4000, 300, 3, 13);
  settings.lateLines = 20;
  settings.lateBy = 40;
  const testsupport::LogGenerator gen(settings);
  const std::string whole = dir.Path("whole.log");
  ASSERT_TRUE(gen.WriteApache(whole));
  std::string first, second;
  {
    std::ifstream in(whole, std::ios::binary);
    size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
      if (i < 2600) first += line + "\n";
      if (i >= 1400) second += line + "\n";
    }
  }
  const std::string a = dir.Write("one.log", first), b = dir.Write("two.log", second);
  std::string dumps[3];
  const int aways[3] = {1, 30, 0};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(aways[k]);
    RunOptions options;
    options.linesAwayToFinishDay = aways[k];
    Remake(options);
    ASSERT_EQ(Run({a, b}), 0);
    for (int d = 0; d < module->info.dates.count; ++d) EXPECT_TRUE(Date(d).finished) << d;
    dumps[k] = RowsDumped();
  }
  // Not EXPECT_EQ: a difference would print both dumps whole.
  EXPECT_TRUE(dumps[0] == dumps[1]);
  EXPECT_TRUE(dumps[0] == dumps[2]);
}

TEST_F(Finishing, FinishingTwiceChangesNothing) {
  const std::string log = dir.Write("one.log", Line("10.0.0.1", "10/Mar/2024:10:00:00", "/a.html") +
                                                   Line("10.0.0.1", "10/Mar/2024:10:01:00", "/b.html"));
  ASSERT_EQ(Run({log}), 0);
  std::string before, after;
  DumpStatistics(module->info, before, kDumpSkipEmpty);
  FinishInterval(&Date(0));
  FinishInterval(&module->info.wholeRange);
  CloseAllVisits(Date(0).visitors);
  DumpStatistics(module->info, after, kDumpSkipEmpty);
  EXPECT_EQ(before, after);
}

TEST_F(Finishing, AStoppedRunKeepsOnlyTheDaysItMovedPastFinished) {
  const std::string log = dir.Write("two.log", Line("10.0.0.1", "10/Mar/2024:10:00:00", "/a.html") +
                                                   Line("10.0.0.1", "11/Mar/2024:10:00:00", "/b.html") +
                                                   Line("10.0.0.1", "11/Mar/2024:10:01:00", "/c.html"));
  // Stop is pressed while the last line is counted (the 1000-record pump is
  // too rare here, so the run's own progress steps are used).
  link.onProgress = [this](const std::string& text, int) {
    if (text.rfind("Parsing log files", 0) == 0) module->stopRequested = 1;
  };
  ASSERT_EQ(Run({log}), 0);
  EXPECT_TRUE(Date(0).finished);
  EXPECT_FALSE(Date(1).finished);
  EXPECT_FALSE(module->info.wholeRange.finished);
}

}  // namespace

TEST_F(Finishing, ALargeIntervalFinishedOnSeveralThreadsComesOutTheSame) {
  testsupport::LogGenerator gen(testsupport::SizedLog(4000, 600, 3, 5));
  const std::string log = dir.Path("many.log");
  ASSERT_TRUE(gen.WriteApache(log));
  // Finished as a small interval; as a large one, whose closing walk hands
  // its visits on to a thread beside it a few at a time; and so with most
  // of the whole range's visits stored before the walk, followed or not,
  // and read after it one piece of the store at a time or several at once.
  struct Case {
    int largeFrom;   // 1: every interval with a visit counts as large
    int storedFrom;  // 0: the usual number
    int followed;    // whether a thread follows the closing walk
    int pieces;      // the stored visits read in that many pieces at once
  };
  const Case cases[] = {{1 << 30, 0, 1, 1}, {1, 0, 1, 1}, {1, 64, 1, 1}, {1, 64, 0, 1}, {1, 64, 1, 3}, {1, 64, 0, 4}};
  constexpr int kCases = sizeof cases / sizeof cases[0];
  std::string dumps[kCases];
  // The report's sums of the whole range's visits, which the dump leaves out.
  std::string sums[kCases];
  for (int wide = 0; wide < kCases; ++wide) {
    RunOptions options;
    options.sideBySideFinishVisits = cases[wide].largeFrom;
    options.firstStoredVisits = cases[wide].storedFrom;
    options.followedClosingWalk = cases[wide].followed;
    options.finishingPieces = cases[wide].pieces;
    Remake(options);
    ASSERT_EQ(Run({log}), 0);
    ASSERT_GT(module->info.wholeRange.visitors->GetCount(), 300);
    // The walk left every visit stored (reading one unpacks them all).
    if (cases[wide].storedFrom) {
      EXPECT_TRUE(module->info.wholeRange.visitors->IsPacked());
    }
    EXPECT_TRUE(AllClosed(module->info.wholeRange.visitors));
    DumpStatistics(module->info, dumps[wide]);
    const vOneVisit& t = module->info.wholeRange.visitors->totals;
    sums[wide] = std::to_string(t.hitsTotal) + " " + std::to_string(t.pagesTotal) + " " +
                 std::to_string(t.lengthTotal) + " " + std::to_string(t.outBytesTotal) + " " +
                 std::to_string(t.inBytesTotal);
  }
  for (int wide = 1; wide < kCases; ++wide) {
    // Not EXPECT_EQ: a difference would print both dumps whole.
    EXPECT_TRUE(dumps[0] == dumps[wide]) << "case " << wide;
    EXPECT_EQ(sums[0], sums[wide]) << "case " << wide;
  }
  EXPECT_NE(sums[1].rfind("0 ", 0), 0u) << sums[1];
}

// Two logs whose times overlap, the second going back into the first's
// days: the statistics come out the same whether the counting stores the
// visits no request can continue (and the quiet ones, which the second log
// brings back) or keeps them all open. In the first pair the second log
// brings back a client whose visit the first finishing of its day closed
// (both logs go on into the next day, and a day is finished as soon as the
// counting leaves it): 40 requests from two hours before that visit make a
// late visit of their own, then the visit opens again, goes on with one
// more request and is stored when the day is finished once more.
TEST_F(Finishing, OverlappingLogsComeOutTheSameWhateverVisitsAreStored) {
  std::string early, late;
  auto at = [](int hour, int minute) {
    char when[32];
    std::snprintf(when, sizeof when, "10/Mar/2024:%02d:%02d:00", hour, minute);
    return std::string(when);
  };
  early += Line("10.0.0.9", at(9, 0).c_str(), "/start.html");
  for (int i = 0; i < 30; ++i) early += Line("10.0.0.1", at(12, i).c_str(), i % 2 ? "/a.html" : "/b.html");
  for (int c = 0; c < 20; ++c) early += Line(("10.0.1." + std::to_string(c)).c_str(), at(13, c).c_str(), "/c.html");
  early += Line("10.0.0.9", "11/Mar/2024:09:00:00", "/next.html") + Line("10.0.0.9", "11/Mar/2024:09:01:00", "/on.html");
  for (int i = 0; i < 40; ++i) late += Line("10.0.0.1", at(10, i).c_str(), i % 3 ? "/d.html" : "/e.html");
  late += Line("10.0.0.1", at(12, 45).c_str(), "/h.html");
  late += Line("10.0.0.1", at(15, 0).c_str(), "/f.html");
  for (int c = 0; c < 20; ++c) late += Line(("10.0.2." + std::to_string(c)).c_str(), at(16, c).c_str(), "/g.html");
  late += Line("10.0.0.8", "11/Mar/2024:10:00:00", "/z.html");
  testsupport::LogGenerator gen(testsupport::SizedLog(4000, 300, 3, 11));
  const std::string whole = dir.Path("whole.log");
  ASSERT_TRUE(gen.WriteApache(whole));
  std::vector<std::string> lines;
  {
    std::ifstream in(whole, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  }
  ASSERT_EQ(lines.size(), 4000u);
  std::string first, second;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i < 2600) first += lines[i];
    if (i >= 1400) second += lines[i];
  }
  const std::pair<std::string, std::string> pairs[] = {{early, late}, {first, second}};
  for (const auto& [one, two] : pairs) {
    const std::string a = dir.Write("one.log", one), b = dir.Write("two.log", two);
    std::string dumps[2];
    for (int stored = 0; stored < 2; ++stored) {
      RunOptions options;
      options.firstStoredVisits = stored ? 2 : 1 << 30;
      options.linesAwayToFinishDay = 1;
      Remake(options);
      ASSERT_EQ(Run({a, b}), 0);
      DumpStatistics(module->info, dumps[stored]);
    }
    // Not EXPECT_EQ: a difference would print both dumps whole.
    EXPECT_TRUE(dumps[0] == dumps[1]) << one.size();
  }
}

// A late line that comes back to a finished day whose visits are packed
// lists again only the visit it goes on with, or opens one beside the
// store: the day comes out as the same lines in time order make it, and as
// a run that never finished the day before the late line makes it.
TEST_F(Finishing, LateLinesBackToAPackedDayCountAsTheLinesInTimeOrder) {
  const std::string day1 = Line("1.1.1.1", "02/Oct/2023:10:00:00", "/a.html") +
                           Line("3.3.3.3", "02/Oct/2023:10:01:00", "/b.html") +
                           Line("5.5.5.5", "02/Oct/2023:10:02:00", "/logo.png") +
                           Line("1.1.1.1", "02/Oct/2023:10:05:00", "/b.html") +
                           Line("3.3.3.3", "02/Oct/2023:10:20:00", "/c.html");
  const std::string day2First = Line("2.2.2.2", "03/Oct/2023:10:00:00", "/x.html");
  const std::string day2Rest = Line("2.2.2.2", "03/Oct/2023:10:03:00", "/y.html");
  const auto robot = [](const char* when, const char* uri) {
    return std::string("7.7.7.7 - - [") + when + " +0000] \"GET " + uri +
           " HTTP/1.1\" 200 100 \"-\" \"Googlebot/2.1 (+http://www.google.com/bot.html)\"\n";
  };
  struct Case {
    const char* what;
    std::string more;  // lines of the first day after its others, in time order
    std::string late;  // lines of the first day after those, written late
  };
  const Case cases[] = {
      {"joins a stored visit, its exit page changes", "", Line("1.1.1.1", "02/Oct/2023:10:30:00", "/c.html")},
      {"joins a stored visit twice", "",
       Line("1.1.1.1", "02/Oct/2023:10:30:00", "/c.html") + Line("1.1.1.1", "02/Oct/2023:10:31:00", "/d.html")},
      {"opens a visit of a new client", "", Line("4.4.4.4", "02/Oct/2023:11:00:00", "/d.html")},
      {"a client's next visit after the time-out", "", Line("1.1.1.1", "02/Oct/2023:12:00:00", "/e.html")},
      {"the one visit without pages gets one", "", Line("5.5.5.5", "02/Oct/2023:10:30:00", "/e.html")},
      {"the longest visit grows, a new one opens", "",
       Line("3.3.3.3", "02/Oct/2023:10:40:00", "/a.html") + Line("6.6.6.6", "02/Oct/2023:11:00:00", "/a.html")},
      {"a robot's visit goes on", robot("02/Oct/2023:10:25:00", "/a.html"),
       robot("02/Oct/2023:10:30:00", "/robots.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string inOrder = dir.Write("order.log", day1 + c.more + c.late + day2First + day2Rest);
    const std::string backLate = dir.Write("late.log", day1 + c.more + day2First + c.late + day2Rest);
    std::string dumps[3];
    const std::pair<const std::string*, int> runs[3] = {{&inOrder, 1}, {&backLate, 1}, {&backLate, 0}};
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(RunFinishingAfter(runs[k].second, *runs[k].first), 0);
      ASSERT_GE(module->info.dates.count, 2);
      EXPECT_TRUE(Date(0).finished);
      EXPECT_TRUE(AllClosed(Date(0).visitors));
      dumps[k] = RowsDumped();
    }
    // Not EXPECT_EQ: a difference would print both dumps whole.
    EXPECT_TRUE(dumps[0] == dumps[1]);
    EXPECT_TRUE(dumps[1] == dumps[2]);
  }
}

// The shape of a log with lines written days late at its end: every day
// they come back to, finished and packed long before, comes out as a run
// that never finished it early makes it.
TEST_F(Finishing, LinesDaysLateAtALogsEndCountAsInADayNeverFinishedEarly) {
  testsupport::LogGenSettings settings = testsupport::SizedLog(3000, 200, 6, 17);
  settings.endLateLines = 40;
  const std::string log = dir.Path("late.log");
  ASSERT_TRUE(testsupport::LogGenerator(settings).WriteApache(log));
  std::string dumps[2];
  const int aways[2] = {1, 1 << 20};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(RunFinishingAfter(aways[k], log), 0);
    for (int d = 0; d < module->info.dates.count; ++d) EXPECT_TRUE(Date(d).finished) << d;
    dumps[k] = RowsDumped();
  }
  // Not EXPECT_EQ: a difference would print both dumps whole.
  EXPECT_TRUE(dumps[0] == dumps[1]);
}

// A large day that lines keep coming back to more than the few thousand
// lines apart after which a day is finished. Come back to soon after it was
// left, a day of clients that come back often waits longer, so it is not
// finished in vain and opened again. Come back to only later, or a day of
// clients seen once, it is finished as soon as before (its visits packed)
// and opened again. Finished after the few thousand lines every time, it
// comes out the same.
TEST_F(Finishing, ALargeDayThatLinesKeepComingBackToIsNotFinishedInVain) {
  const auto at = [](int day, int second) {
    char when[32];
    std::snprintf(when, sizeof when, "%02d/Oct/2023:%02d:%02d:%02d", day, second / 3600, second / 60 % 60,
                  second % 60);
    return std::string(when);
  };
  const auto client = [](int n) {
    return "10." + std::to_string(n / 65536) + "." + std::to_string(n / 256 % 256) + "." + std::to_string(n % 256);
  };
  // Over 65,536 lines: a sixteenth of them is more than 4,096.
  constexpr int kFirstDay = 70000;
  constexpr int kBackEvery = 4200;
  struct Case {
    int firstBack;  // lines into the next day
    int clients;    // of the first day
    bool reopens;   // as a run finishes days
    bool compared;  // with a run that finishes days after 4,096 lines
  };
  // A day of clients seen once is only run the usual way: its dump is long.
  const Case cases[] = {{1000, 700, false, true}, {4150, 700, true, true}, {1000, kFirstDay, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstBack << " " << c.clients);
    std::string text;
    for (int i = 0; i < kFirstDay; ++i) text += Line(client(i % c.clients).c_str(), at(2, i).c_str(), "/a.html");
    for (int i = 1; i <= 4 * kBackEvery; ++i) {
      if (i % kBackEvery == c.firstBack % kBackEvery)
        text += Line(client(100000 + i).c_str(), at(2, 86000).c_str(), "/back.html");
      else
        text += Line(client(i % 500).c_str(), at(3, i).c_str(), "/b.html");
    }
    const std::string log = dir.Write("back.log", text);
    const int aways[2] = {0, 4096};
    std::string dumps[2];
    for (int k = 0; k < (c.compared ? 2 : 1); ++k) {
      ASSERT_EQ(RunFinishingAfter(aways[k], log), 0);
      EXPECT_EQ(module->DaysReopened() > 0, aways[k] ? true : c.reopens) << aways[k] << ": " << module->DaysReopened();
      if (c.compared) dumps[k] = RowsDumped();
    }
    // Not EXPECT_EQ: a difference would print both dumps whole.
    EXPECT_TRUE(dumps[0] == dumps[1]);
  }
}

// Lines that reach back over many small days, further than the few thousand
// lines after which a day is finished: once the counting has come back to a
// day it left, a small day waits longer, so none of them is finished in
// vain and opened again. The days come out as when each is finished as
// soon as the counting leaves it.
TEST_F(Finishing, SmallDaysThatLinesReachBackToFromFarAreNotFinishedInVain) {
  constexpr int kDays = 60;
  constexpr int kLinesADay = 300;
  constexpr int kFarFrom = 45;  // the first day with lines that reach back far
  const auto at = [](int day, int second) {
    char when[32];
    std::snprintf(when, sizeof when, "%02d/%s/2023:%02d:%02d:%02d", day % 30 + 1, day < 30 ? "Oct" : "Nov",
                  second / 3600, second / 60 % 60, second % 60);
    return std::string(when);
  };
  const auto client = [](int day, int n) { return "10.1." + std::to_string(day) + "." + std::to_string(n % 30); };
  const auto secondOf = [](int i) { return 3600 + i * 200; };
  std::string text;
  int lines = 0;
  for (int day = 0; day < kDays; ++day)
    for (int i = 0; i < kLinesADay; ++i, ++lines) {
      text += Line(client(day, i).c_str(), at(day, secondOf(i)).c_str(), "/a.html");
      // One line a little late early on: the counting comes back to a day.
      if (day == 2 && i == 10) text += Line(client(1, 299).c_str(), at(1, secondOf(299)).c_str(), "/near.html");
      // Later every twentieth line goes back 5,000 to 12,000 lines, into a
      // visit of its day.
      if (day >= kFarFrom && i % 20 == 0) {
        const int back = lines - 5000 - (lines * 7919) % 7000;
        const int backDay = back / kLinesADay;
        const int backLine = back % kLinesADay;
        text += Line(client(backDay, backLine).c_str(), at(backDay, secondOf(backLine) + 5).c_str(), "/far.html");
      }
    }
  const std::string log = dir.Write("far.log", text);
  const int aways[2] = {0, 1};
  std::string dumps[2];
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(RunFinishingAfter(aways[k], log), 0);
    if (aways[k] == 0) {
      EXPECT_EQ(module->DaysReopened(), 0);
    }
    dumps[k] = RowsDumped();
  }
  EXPECT_GT(dumps[0].size(), 0u);
  // Not EXPECT_EQ: a difference would print both dumps whole.
  EXPECT_TRUE(dumps[0] == dumps[1]);
}
