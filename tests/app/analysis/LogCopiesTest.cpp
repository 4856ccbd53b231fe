// Copies of one log among a run's files are read once, the one that holds
// the most; logs that only start alike are all read.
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
#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vGzReader.h"
#include "app/statistics/StatisticsDump.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/RunCapture.h"

using testsupport::CaptureLink;
using testsupport::ListLister;

namespace {

constexpr size_t kSample = kCopySampleBytes;

// Contents held in memory; an empty one cannot be read. Counts what the
// search asks of them.
class Texts final : public LogCopies::Contents {
public:
  explicit Texts(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  int Count() const override { return int(texts_.size()); }
  std::string Head(int k) override {
    ++heads;
    return texts_[size_t(k)].substr(0, kSample);
  }
  bool End(int k, int64_t& length, uint64_t& endHash) override {
    ++ends;
    const std::string& text = texts_[size_t(k)];
    length = int64_t(text.size());
    const size_t from = text.size() > kSample ? text.size() - kSample : 0;
    endHash = ContentHash(text.data() + from, text.size() - from);
    return true;
  }
  bool Stretches(int k, const std::vector<int64_t>& at, std::vector<uint64_t>& hashes) override {
    ++stretches;
    hashes.clear();
    for (const int64_t end : at) hashes.push_back(ContentHash(texts_[size_t(k)].data() + end - kSample, kSample));
    return true;
  }
  int heads = 0, ends = 0, stretches = 0;

private:
  std::vector<std::string> texts_;
};

std::vector<int> ReadInstead(const std::vector<std::string>& texts) {
  Texts contents(texts);
  return LogCopies::ReadInstead(contents);
}

// Whether `copy` is passed over as a copy of `other`, listed after it.
bool Agree(const std::string& copy, const std::string& other) { return ReadInstead({other, copy})[1] == 0; }

// Numbered lines of about 40 bytes, from `from` on, as many as make at least
// `bytes`.
std::string NumberedLines(size_t bytes, int from = 0) {
  std::string text;
  for (int i = from; text.size() < bytes; ++i) text += "line " + std::to_string(i) + " of a log that grows on\n";
  return text;
}

// `text` with the byte at `at` changed.
std::string ChangedAt(std::string text, size_t at) {
  text[at] = text[at] == '#' ? '%' : '#';
  return text;
}

TEST(LogCopies, ACopyIsNotLongerAndAgreesAtBothEnds) {
  const std::string log = NumberedLines(300000);
  const std::string night = log.substr(0, 200000);
  const std::string probes = NumberedLines(kSample);
  struct Case {
    const char* name;
    std::string copy, other;
    bool agree;
  };
  const Case cases[] = {
      {"the same", "abc\ndef\n", "abc\ndef\n", true},
      {"grown", "abc\ndef\n", "abc\ndef\nghi\n", true},
      {"longer than the other", "abc\ndef\nghi\n", "abc\ndef\n", false},
      {"cut in the middle of a line", "abc\nde", "abc\ndef\n", true},
      {"the same first line only", "abc\ndef\n", "abc\nxyz\n", false},
      {"nothing read", "", "abc\n", false},
      {"nothing read on either side", "", "", false},
      {"the start of a long log", log.substr(0, 1000), log, true},
      {"a long log grown", night, log, true},
      {"exactly a head long", log.substr(0, kSample), log, true},
      {"a head and a byte", log.substr(0, kSample + 1), log, true},
      // The same head, then each its own lines: two logs.
      {"a head shared, then apart", probes.substr(0, kSample) + NumberedLines(90000, 100000),
       probes.substr(0, kSample) + NumberedLines(120000, 200000), false},
      {"a head and more shared, then apart", probes + NumberedLines(5000, 100000), probes + NumberedLines(90000, 200000),
       false},
      {"one byte apart inside the last sample", ChangedAt(night, night.size() - 1000), log, false},
      {"one byte apart in the first sample", ChangedAt(night, 1000), log, false},
      {"the same length, apart at the end", ChangedAt(log, log.size() - 1), log, false},
      // The limit of the rule: what lies between the samples is not read.
      {"apart only between the samples", ChangedAt(night, 100000), log, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Agree(c.copy, c.other), c.agree);
  }
}

TEST(LogCopies, OfEveryCopyTheOneHoldingTheMostIsRead) {
  const std::string log = NumberedLines(300000);
  const std::string j = NumberedLines(2000);
  const std::string changed = ChangedAt(log.substr(0, 250000), 140000);
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int> instead;
  };
  const Case cases[] = {
      {"different logs", {"a1\n", "b1\n"}, {-1, -1}},
      {"a growing log, shorter first", {"a1\n", "a1\na2\n"}, {1, -1}},
      {"a growing log, longer first", {"a1\na2\n", "a1\n"}, {-1, 0}},
      {"identical copies: the first", {"a1\n", "a1\n", "a1\n"}, {-1, 0, 0}},
      {"three nights", {"a1\n", "a1\na2\n", "a1\na2\na3\n"}, {2, 2, -1}},
      {"two logs and a copy of one", {"a1\n", "b1\nb2\n", "a1\na2\n"}, {2, -1, -1}},
      // A short copy of two logs' start: the first of those that hold most.
      {"a copy of two logs' start", {"x", "xa\n", "xb\n"}, {1, -1, -1}},
      {"the start of two logs, the longer read", {j, j + "k\n", j + "m1\nm2\n"}, {2, -1, -1}},
      {"unreadable", {"", ""}, {-1, -1}},
      // b agrees with c at both ends but not between; a, the start of b,
      // ends where c differs: b goes for c, and a, no copy of c, is read.
      {"a copy only of a copy", {changed.substr(0, 150000), changed, log}, {-1, 2, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadInstead(c.texts), c.instead);
  }
}

// Which contents are compared is decided by their heads, each read once, or
// twice where a short one may begin another: a year of W3C daily logs, all
// with one header, compares none of them further.
TEST(LogCopies, ContentsThatBeginApartAreNotComparedFurther) {
  // Days shorter than a head, and longer.
  for (const size_t lines : {10, 400}) {
    SCOPED_TRACE(lines);
    std::vector<std::string> days;
    const std::string page(160, 'p');
    for (int d = 0; d < 368; ++d) {
      std::string day = "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n#Date: day " +
                        std::to_string(d) + "\n#Fields: date time c-ip cs-method cs-uri-stem sc-status\n";
      for (size_t i = 0; i < lines; ++i) day += "day " + std::to_string(d) + " 10.0.0.1 GET /" + page + "\n";
      days.push_back(day);
    }
    ASSERT_GT(days.back().size(), lines > 10 ? kSample : 0);
    Texts contents(days);
    EXPECT_EQ(LogCopies::ReadInstead(contents), std::vector<int>(days.size(), -1));
    EXPECT_LE(contents.heads, 2 * int(days.size()));
    EXPECT_EQ(contents.ends, 0);
    EXPECT_EQ(contents.stretches, 0);
  }
}

// ---- whole runs over small projects ----

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Both servers' logs begin in this second.
const double kStart = double(EncodeDate(2023, 10, 2)) + 1.0 / 86400;
const double kSecond = 1.0 / 86400;

struct TimedLine {
  double time;
  std::string text;
};
using Lines = std::vector<TimedLine>;

struct When {
  uint16_t y, mo, d, h, mi, s;
};

// `count` lines from `from` on, one every `stepSeconds`, each made by `line`
// from its number and time.
Lines Generated(int count, double stepSeconds, const std::function<std::string(int, const When&)>& line,
                double from = kStart) {
  Lines lines;
  for (int i = 0; i < count; ++i) {
    const double t = from + double(i) * stepSeconds * kSecond;
    When w{};
    uint16_t ms;
    DecodeDate(TDateTime(t), w.y, w.mo, w.d);
    TDateTime(t + 0.5 * kSecond).DecodeTime(&w.h, &w.mi, &w.s, &ms);
    lines.push_back({t, line(i, w)});
  }
  return lines;
}

// Combined lines of one server (its clients and pages its own); `probe` puts
// a health check first.
Lines Combined(int server, int count, double stepSeconds, bool probe = false, double from = kStart) {
  return Generated(
      count, stepSeconds,
      [&](int i, const When& w) {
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
      },
      from);
}

// A load balancer's health checks, every 5 seconds from kStart on; with
// `bytes`, as many as fit in them, the last one's address padded to fill
// them exactly.
Lines Probes(int count, size_t bytes = 0) {
  const auto probe = [](const std::string& pad) {
    return [pad](int, const When& w) {
      char line[512];
      std::snprintf(line, sizeof line,
                    "10.9.9.9 - - [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET /health%s HTTP/1.1\" 200 2 \"-\" "
                    "\"HealthChecker/2.0\"\n",
                    w.d, kMonths[w.mo - 1], w.y, w.h, w.mi, w.s, pad.c_str());
      return std::string(line);
    };
  };
  Lines lines = Generated(count, 5, probe(""));
  if (bytes == 0) return lines;
  size_t size = 0, n = 0;
  while (n < lines.size() && size + lines[n].text.size() <= bytes) size += lines[n++].text.size();
  lines.resize(n);
  if (size < bytes) lines.back().text = Generated(1, 5, probe("?" + std::string(bytes - size - 1, 'x')), lines.back().time)[0].text;
  return lines;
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

Lines Joined(std::vector<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The lines of several logs as one log, in time order.
Lines Merged(std::vector<Lines> logs) {
  Lines all = Joined(std::move(logs));
  std::stable_sort(all.begin(), all.end(), [](const TimedLine& a, const TimedLine& b) { return a.time < b.time; });
  return all;
}

// The first `count` lines.
Lines First(const Lines& lines, size_t count) { return Lines(lines.begin(), lines.begin() + long(count)); }

// The lines with the page of line `index` changed: one byte apart.
Lines PageChanged(Lines lines, size_t index) {
  std::string& text = lines[index].text;
  text[text.find("page") + 4] = '9';
  return lines;
}

// Where line `index` starts.
size_t OffsetOf(const Lines& lines, size_t index) { return Text(First(lines, index)).size(); }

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
  const Lines grown = Combined(4, 1500, 13);
  const std::string night1 = Text(First(grown, 500)), night2 = Text(First(grown, 1000)), night3 = Text(grown);
  ASSERT_GT(night1.size(), kSample);
  const std::string whole = Text(s1);
  // Cut in the middle of a line.
  const std::string cut = whole.substr(0, whole.find('\n', whole.size() / 2) - 20);

  // Two servers behind one load balancer: the same health checks first (an
  // hour of them, or just so many bytes), then each its own requests.
  const double afterProbes = kStart + 3600 * kSecond;
  const Lines own1 = Combined(1, 600, 3, false, afterProbes), own2 = Combined(2, 500, 4, false, afterProbes);
  const Lines hour = Probes(700);
  ASSERT_GT(Text(hour).size(), kSample);
  const Lines exactly = Probes(2000, kSample), more = Probes(3000, 200000);
  ASSERT_EQ(Text(exactly).size(), kSample);
  ASSERT_EQ(Text(more).size(), 200000u);

  // A night's copy ends in lines stamped 2099 (the clock jumped while it was
  // taken); the later nights' copies hold it whole.
  const Lines jumped = Generated(50, 1, [](int i, const When& w) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "10.7.0.%d - - [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET /jump%d.html HTTP/1.1\" 200 5 \"-\" "
                  "\"Mozilla/5.0\"\n",
                  i + 1, w.d, kMonths[w.mo - 1], w.y, w.h, w.mi, w.s, i);
    return std::string(line);
  }, double(EncodeDate(2099, 6, 1)));
  const Lines glitch = Joined({First(grown, 500), jumped, Lines(grown.begin() + 500, grown.end())});
  const std::string glitch1 = Text(First(glitch, 550)), glitch2 = Text(First(glitch, 1050)), glitch3 = Text(glitch);

  // The last line of the first night three days after the one before it.
  const Lines steady = Combined(5, 1400, 10);
  Lines leap = First(steady, 1000);
  leap.back() = Combined(5, 1, 1, false, leap[998].time + 3)[0];
  const Lines leapGrown = Joined({leap, Combined(5, 400, 10, false, leap[998].time + 600 * kSecond)});
  // A log written in completion order: the next night's lines stamped a
  // few minutes before the first night's last line.
  const Lines early = Joined({First(steady, 1000), Combined(5, 40, 1, false, steady[999].time - 300 * kSecond)});
  // The last night's copy ends in lines stamped 1970.
  const Lines old = Joined({First(grown, 1000), Combined(6, 10, 1, false, double(EncodeDate(1970, 1, 1)) + kSecond)});

  // j: 50 probe lines; k: j and 40 lines in j's last second (a burst, or a
  // log written in completion order); m: j and another server's log.
  const Lines j = Probes(50);
  const Lines k = Joined({j, Combined(7, 40, 0, false, j.back().time)});
  const Lines m = Joined({j, Combined(8, 600, 4, false, j.back().time + kSecond)});

  // The shorter of two logs that begin alike, one byte apart near its end,
  // or only between its first and its last 64 KiB.
  const Lines nearEnd = PageChanged(First(grown, 1000), 990), between = PageChanged(First(grown, 1000), 500);
  ASSERT_GT(OffsetOf(grown, 990), OffsetOf(grown, 1000) - kSample);
  ASSERT_GT(OffsetOf(grown, 500), kSample);
  ASSERT_LT(OffsetOf(grown, 501), OffsetOf(grown, 1000) - kSample);

  // A compressed copy whose download stopped half-way.
  logtest::ScratchDir scratch;
  const std::string compressed = logtest::ReadWhole(scratch.WriteGz("whole.log.gz", whole));
  const std::string cutGz = compressed.substr(0, compressed.size() / 2);
  // A log whose last lines are stamped before its first, and its gzip copy
  // grown on, whose span is read from its reading: it starts after the log.
  const Lines lateEnd = Joined({First(steady, 1000), Combined(5, 40, 1, false, steady[0].time - 300 * kSecond)});
  const Lines lateGrown = Joined({lateEnd, Lines(steady.begin() + 1000, steady.end())});
  // The other way round: the gzip copy waits, and is the copy.
  const Lines grownLateEnd = Joined({steady, Combined(5, 40, 1, false, steady[0].time - 300 * kSecond)});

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
      {"an hour of the same probes first",
       {{"a.log", Text(Joined({hour, own1}))}, {"b.log", Text(Joined({hour, own2}))}},
       {"ab.log", Text(Merged({hour, own1, hour, own2}))},
       {"a.log", "b.log"},
       {}},
      {"an hour of the same probes first, gzip",
       {{"a.log.gz", Text(Joined({hour, own1})), true}, {"b.log.gz", Text(Joined({hour, own2})), true}},
       {"ab.log", Text(Merged({hour, own1, hour, own2}))},
       {"a.log.gz", "b.log.gz"},
       {}},
      {"64 KiB of the same probes first",
       {{"a.log", Text(Joined({exactly, own1}))}, {"b.log", Text(Joined({exactly, own2}))}},
       {"ab.log", Text(Merged({exactly, own1, exactly, own2}))},
       {"a.log", "b.log"},
       {}},
      {"200,000 bytes of the same probes first",
       {{"a.log", Text(Joined({more, own1}))}, {"b.log", Text(Joined({more, own2}))}},
       {"ab.log", Text(Merged({more, own1, more, own2}))},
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
      {"three nights, oldest first",
       {{"1.log", night1}, {"2.log", night2}, {"3.log", night3}},
       {"alone.log", night3},
       {"3.log"},
       {"Skipped (a copy of 3.log): 1.log", "Skipped (a copy of 3.log): 2.log"}},
      {"three nights, newest first",
       {{"1.log", night3}, {"2.log", night2}, {"3.log", night1}},
       {"alone.log", night3},
       {"1.log"},
       {"Skipped (a copy of 1.log): 2.log", "Skipped (a copy of 1.log): 3.log"}},
      {"three nights, the first ending in lines of 2099",
       {{"01-10-2023_02-30_access.log", glitch1},
        {"02-10-2023_02-30_access.log", glitch2},
        {"03-10-2023_02-30_access.log", glitch3}},
       {"alone.log", glitch3},
       {"03-10-2023_02-30_access.log"},
       {"Skipped (a copy of 03-10-2023_02-30_access.log): 01-10-2023_02-30_access.log",
        "Skipped (a copy of 03-10-2023_02-30_access.log): 02-10-2023_02-30_access.log"}},
      {"three nights, the first ending in lines of 2099, gzip",
       {{"01-10-2023_02-30_access.log.gz", glitch1, true},
        {"02-10-2023_02-30_access.log.gz", glitch2, true},
        {"03-10-2023_02-30_access.log.gz", glitch3, true}},
       {"alone.log", glitch3},
       {"03-10-2023_02-30_access.log.gz"},
       {"Skipped (a copy of 03-10-2023_02-30_access.log.gz): 01-10-2023_02-30_access.log.gz",
        "Skipped (a copy of 03-10-2023_02-30_access.log.gz): 02-10-2023_02-30_access.log.gz"}},
      {"the first night's last line three days on",
       {{"1.log", Text(leap)}, {"2.log", Text(leapGrown)}},
       {"alone.log", Text(leapGrown)},
       {"2.log"},
       {"Skipped (a copy of 2.log): 1.log"}},
      {"the next night's lines before the first night's last",
       {{"1.log", Text(First(steady, 1000))}, {"2.log", Text(early)}},
       {"alone.log", Text(early)},
       {"2.log"},
       {"Skipped (a copy of 2.log): 1.log"}},
      {"the last night ending in lines of 1970",
       {{"1.log", night1}, {"2.log", Text(old)}},
       {"alone.log", Text(old)},
       {"2.log"},
       {"Skipped (a copy of 2.log): 1.log"}},
      {"the start of two logs",
       {{"j.log", Text(j)}, {"k.log", Text(k)}, {"m.log", Text(m)}},
       {"km.log", Text(Merged({k, m}))},
       {"k.log", "m.log"},
       {"Skipped (a copy of m.log): j.log"}},
      {"one byte apart near the shorter one's end",
       {{"a.log", Text(nearEnd)}, {"b.log", night3}},
       {"ab.log", Text(Merged({nearEnd, grown}))},
       {"a.log", "b.log"},
       {}},
      // The limit of the rule: what lies between the samples is not read.
      {"one byte apart between the samples",
       {{"a.log", Text(between)}, {"b.log", night3}},
       {"alone.log", night3},
       {"b.log"},
       {"Skipped (a copy of b.log): a.log"}},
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
      {"a gzip copy cut off",
       {{"cut.log.gz", cutGz}, {"whole.log", whole}},
       {"alone.log", whole},
       {"whole.log"},
       {"Skipped (a copy of whole.log): cut.log.gz"}},
      {"a log and its grown gzip copy, whose span waits",
       {{"a.log", Text(lateEnd)}, {"b.log.gz", Text(lateGrown), true}},
       {"alone.log", Text(lateGrown)},
       {"b.log.gz"},
       {"Skipped (a copy of b.log.gz): a.log"}},
      {"a gzip copy, whose span waits, of a log",
       {{"a.log.gz", Text(First(steady, 1000)), true}, {"b.log", Text(grownLateEnd)}},
       {"alone.log", Text(grownLateEnd)},
       {"b.log"},
       {"Skipped (a copy of b.log): a.log.gz"}},
      {"five logs of one first second, two of them copies",
       {{"a.log", Text(s1)}, {"b.log", night1}, {"c.log", Text(s2)}, {"d.log", night2}, {"e.log", Text(s3)}},
       {"all.log", Text(Merged({s1, s2, s3, First(grown, 1000)}))},
       {"a.log", "c.log", "d.log", "e.log"},
       {"Skipped (a copy of d.log): b.log"}},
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

// Compressed copies cost no more decompressing than telling their spans and
// reading the copy read take: the first run decompresses each once for its
// span, taking in passing what comparing them asks, and the copy read once
// more; a run that knows them from the run before (the store of tails)
// decompresses the copy read alone. Beside, each run decompresses the heads.
TEST(LogCopiesRun, CompressedCopiesAreDecompressedNoMoreThanTheirSpansAndTheCopyReadNeed) {
  logtest::ScratchDir dir;
  const Lines grown = Combined(4, 9000, 13);
  std::vector<std::string> paths;
  int64_t all = 0;
  for (const size_t lines : {3000, 6000, 9000}) {
    const std::string text = Text(First(grown, lines));
    paths.push_back(dir.WriteGz(std::to_string(lines) + ".log.gz", text));
    all += int64_t(text.size());
  }
  const int64_t newest = int64_t(Text(grown).size());
  const int64_t heads = int64_t(paths.size()) * (2 * int64_t(kSample) + 8 * kTimeSpanHeadBytes);
  const std::set<std::string> skipped{"Skipped (a copy of " + paths[2] + "): " + paths[0],
                                      "Skipped (a copy of " + paths[2] + "): " + paths[1]};
  struct Run {
    const char* name;
    int64_t least, most;
  };
  for (const Run& run : {Run{"first run", all + newest, all + newest + heads}, Run{"repeat", newest, newest + heads}}) {
    SCOPED_TRACE(run.name);
    vAModule module;
    module.SetTailStore(AnsiString(dir.Path("tails.dat")));
    for (int i = 0; i < module.readers.count; ++i)
      if (auto* gz = dynamic_cast<vGzReader*>(module.readers.itemPtrs.data[i]))
        gz->settleNanoseconds = -10000000000;  // every file counts as settled
    CaptureLink link;
    ListLister lister(paths);
    const int64_t before = vGzReader::ContentBytesGiven();
    ASSERT_EQ(module.RunAnalysis(&lister, false), 0);
    const int64_t given = vGzReader::ContentBytesGiven() - before;
    const std::vector<std::string> lines = link.MessagesStartingWith("Skipped");
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), skipped);
    EXPECT_EQ(module.info.linesProcessed, 9000);
    EXPECT_GE(given, run.least);
    EXPECT_LE(given, run.most);
  }
}

}  // namespace
