// Copies of one log among a run's files are read once, the one that reaches
// furthest; logs that only start alike are all read.
#include "app/analysis/LogCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/statistics/StatisticsDump.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/RunCapture.h"

using testsupport::CaptureLink;
using testsupport::ListLister;

namespace {

TEST(LogCopies, HeadsAgreeOverTheShorterAndNeverWhenEmpty) {
  struct Case {
    const char* a;
    const char* b;
    bool agree;
  };
  const Case cases[] = {
      {"abc\ndef\n", "abc\ndef\n", true},       // the same
      {"abc\ndef\n", "abc\ndef\nghi\n", true},  // grown
      {"abc\nde", "abc\ndef\n", true},          // cut in the middle of a line
      {"abc\ndef\n", "abc\nxyz\n", false},      // the same first line only
      {"", "abc\n", false},                     // nothing read
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "|" + c.b);
    EXPECT_EQ(LogCopies::Agree(c.a, c.b), c.agree);
    EXPECT_EQ(LogCopies::Agree(c.b, c.a), c.agree);
  }
}

TEST(LogCopies, OfEveryCopyTheOneThatReachesFurthestIsRead) {
  struct Case {
    const char* name;
    std::vector<LogCopies::Entry> entries;
    std::vector<int> instead;
  };
  const Case cases[] = {
      {"different logs", {{"a1\n", 2}, {"b1\n", 3}}, {-1, -1}},
      {"a growing log, shorter first", {{"a1\n", 2}, {"a1\na2\n", 3}}, {1, -1}},
      {"a growing log, longer first", {{"a1\na2\n", 3}, {"a1\n", 2}}, {-1, 0}},
      {"identical copies: the first", {{"a1\n", 2}, {"a1\n", 2}, {"a1\n", 2}}, {-1, 0, 0}},
      {"three nights", {{"a1\n", 1}, {"a1\na2\n", 2}, {"a1\na2\na3\n", 3}}, {2, 2, -1}},
      {"two logs and a copy of one", {{"a1\n", 1}, {"b1\nb2\n", 2}, {"a1\na2\n", 3}}, {2, -1, -1}},
      // A short copy agrees with two logs that differ after it: both are read.
      {"a copy of two logs' start", {{"x", 1}, {"xa\n", 2}, {"xb\n", 3}}, {2, -1, -1}},
      {"unreadable", {{"", 1}, {"", 2}}, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogCopies::ReadInstead(c.entries), c.instead);
  }
}

// ---- whole runs over small projects ----

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Both servers' logs begin in this second.
const double kStart = double(EncodeDate(2023, 10, 2)) + 1.0 / 86400;

struct TimedLine {
  double time;
  std::string text;
};
using Lines = std::vector<TimedLine>;

struct When {
  uint16_t y, mo, d, h, mi, s;
};

// `count` lines from kStart on, one every `stepSeconds`, each made by `line`
// from its number and time.
Lines Generated(int count, int stepSeconds, const std::function<std::string(int, const When&)>& line) {
  Lines lines;
  for (int i = 0; i < count; ++i) {
    const double t = kStart + double(i) * stepSeconds / 86400.0;
    When w{};
    uint16_t ms;
    DecodeDate(TDateTime(t), w.y, w.mo, w.d);
    TDateTime(t + 0.5 / 86400.0).DecodeTime(&w.h, &w.mi, &w.s, &ms);
    lines.push_back({t, line(i, w)});
  }
  return lines;
}

// Combined lines of one server (its clients and pages its own); `probe` puts
// a health check first.
Lines Combined(int server, int count, int stepSeconds, bool probe = false) {
  return Generated(count, stepSeconds, [&](int i, const When& w) {
    char line[512];
    if (probe && i == 0) {
      std::snprintf(line, sizeof line,
                    "10.9.9.9 - - [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET /health HTTP/1.1\" 200 2 \"-\" "
                    "\"probe/1.0\"\n",
                    w.d, kMonths[w.mo - 1], w.y, w.h, w.mi, w.s);
    } else {
      std::snprintf(line, sizeof line,
                    "10.%d.0.%d - - [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET /s%d/page%d.html HTTP/1.1\" 200 %d "
                    "\"-\" \"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n",
                    server, i % 37 + 1, w.d, kMonths[w.mo - 1], w.y, w.h, w.mi, w.s, server, i % 9, 100 + i);
    }
    return std::string(line);
  });
}

const char kW3CHeader[] =
    "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n#Date: 2023-10-02 00:00:01\n"
    "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes cs(User-Agent)\n";

Lines W3C(int server, int count, int stepSeconds) {
  return Generated(count, stepSeconds, [&](int i, const When& w) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%04d-%02d-%02d %02d:%02d:%02d 10.%d.0.%d GET /s%d/page%d.html 200 %d Mozilla/5.0\n", w.y, w.mo,
                  w.d, w.h, w.mi, w.s, server, i % 37 + 1, server, i % 9, 100 + i);
    return std::string(line);
  });
}

std::string Text(const Lines& lines, const std::string& header = "") {
  std::string text = header;
  for (const TimedLine& line : lines) text += line.text;
  return text;
}

// The lines of several logs as one log, in time order.
Lines Merged(std::vector<Lines> logs) {
  Lines all;
  for (const Lines& log : logs) all.insert(all.end(), log.begin(), log.end());
  std::stable_sort(all.begin(), all.end(), [](const TimedLine& a, const TimedLine& b) { return a.time < b.time; });
  return all;
}

struct ProjectFile {
  std::string name;
  std::string content;
  bool gz = false;
};

struct ProjectRun {
  std::string dump;
  std::set<std::string> parsed;
  std::set<std::string> skipped;
  int64_t lines = 0;
};

// The dump with each visit's second line joined to it and the rows of each
// collection in text order: visits stand in the order they opened, which
// the order of reading the files decides.
std::string RowsSorted(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("     ", 0) == 0 && !lines.empty()) lines.back() += line;
    else lines.push_back(line);
  }
  const auto isRow = [](const std::string& line) { return line.rfind(" \"", 0) == 0; };
  for (size_t from = 0; from < lines.size();) {
    size_t to = from;
    while (to < lines.size() && isRow(lines[to])) ++to;
    std::sort(lines.begin() + std::ptrdiff_t(from), lines.begin() + std::ptrdiff_t(to));
    from = to == from ? to + 1 : to;
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

ProjectRun RunProject(const logtest::ScratchDir& dir, const std::vector<ProjectFile>& files) {
  std::vector<std::string> paths;
  for (const ProjectFile& file : files)
    paths.push_back(file.gz ? dir.WriteGz(file.name, file.content) : dir.Write(file.name, file.content));
  vAModule module;
  CaptureLink link;
  ListLister lister(paths);
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  ProjectRun run;
  std::string dump;
  DumpStatistics(module.info, dump);
  run.dump = RowsSorted(logtest::RowsInTextOrder(dump));
  const std::string folder = dir.Path("");
  const auto bare = [&](std::string text) {
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.erase(at, folder.size());
    return text;
  };
  for (const auto& m : link.MessagesStartingWith("Parsing ")) run.parsed.insert(bare(m.substr(8)));
  for (const auto& m : link.MessagesStartingWith("Skipped")) run.skipped.insert(bare(m));
  run.lines = module.info.linesProcessed;
  return run;
}

// Each project against the same records run as one log (merged by hand, or
// the one copy to be read alone).
TEST(LogCopiesRun, EveryLogIsReadOnceWhateverItsStart) {
  const Lines s1 = Combined(1, 400, 7), s2 = Combined(2, 400, 5), s3 = Combined(3, 300, 11);
  const Lines w1 = W3C(1, 400, 7), w2 = W3C(2, 400, 5);
  const Lines p1 = Combined(1, 400, 7, true), p2 = Combined(2, 400, 5, true);
  // A log that grew: the first night's copy over 64 KiB, the next night's twice that.
  const std::string night1 = Text(Combined(4, 500, 13)), night2 = Text(Combined(4, 1000, 13));
  ASSERT_GT(night1.size(), size_t(LogCopies::kComparedBytes));
  const std::string whole = Text(s1);
  // Cut in the middle of a line.
  const std::string cut = whole.substr(0, whole.find('\n', whole.size() / 2) - 20);
  struct Case {
    const char* name;
    std::vector<ProjectFile> files;
    ProjectFile alone;
    std::set<std::string> parsed;
    std::set<std::string> skipped;
  };
  const Case cases[] = {
      {"two servers' logs, one first second",
       {{"a.log", Text(s1)}, {"b.log", Text(s2)}},
       {"ab.log", Text(Merged({s1, s2}))},
       {"a.log", "b.log"},
       {}},
      {"three servers' logs",
       {{"a.log", Text(s1)}, {"b.log", Text(s2)}, {"c.log", Text(s3)}},
       {"abc.log", Text(Merged({s1, s2, s3}))},
       {"a.log", "b.log", "c.log"},
       {}},
      {"two W3C logs, one header",
       {{"a.log", Text(w1, kW3CHeader)}, {"b.log", Text(w2, kW3CHeader)}},
       {"ab.log", Text(Merged({w1, w2}), kW3CHeader)},
       {"a.log", "b.log"},
       {}},
      {"the same probe first",
       {{"a.log", Text(p1)}, {"b.log", Text(p2)}},
       {"ab.log", Text(Merged({p1, p2}))},
       {"a.log", "b.log"},
       {}},
      {"a growing log, the longer first by name",
       {{"02-10-2023_02-30_access.log", night2}, {"03-10-2023_02-30_access.log", night1}},
       {"alone.log", night2},
       {"02-10-2023_02-30_access.log"},
       {"Skipped (a copy of 02-10-2023_02-30_access.log): 03-10-2023_02-30_access.log"}},
      {"a growing log, the shorter first by name",
       {{"01-10-2023_02-30_access.log", night1}, {"02-10-2023_02-30_access.log", night2}},
       {"alone.log", night2},
       {"02-10-2023_02-30_access.log"},
       {"Skipped (a copy of 02-10-2023_02-30_access.log): 01-10-2023_02-30_access.log"}},
      {"identical copies",
       {{"a.log", whole}, {"b.log", whole}},
       {"alone.log", whole},
       {"a.log"},
       {"Skipped (a copy of a.log): b.log"}},
      {"a gzip copy beside its log",
       {{"access.log", whole}, {"access.log.gz", whole, true}},
       {"alone.log", whole},
       {"access.log"},
       {"Skipped (a copy of access.log): access.log.gz"}},
      {"a copy cut in the middle of a line",
       {{"cut.log", cut}, {"whole.log", whole}},
       {"alone.log", whole},
       {"whole.log"},
       {"Skipped (a copy of whole.log): cut.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logtest::ScratchDir dir, aloneDir;
    const ProjectRun run = RunProject(dir, c.files);
    const ProjectRun alone = RunProject(aloneDir, {c.alone});
    EXPECT_EQ(run.parsed, c.parsed);
    EXPECT_EQ(run.skipped, c.skipped);
    EXPECT_EQ(run.lines, alone.lines);
    EXPECT_TRUE(run.dump == alone.dump);
  }
}

}  // namespace
