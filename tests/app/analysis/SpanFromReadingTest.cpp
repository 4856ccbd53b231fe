// A compressed log that no run has read before is decompressed once: its
// span comes from its reading. Whatever its lines hold, a run over it ends
// with the statistics and messages of a run over the same lines as a plain
// log, whose span is read before its lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/analysis/vGzReader.h"
#include "app/statistics/StatisticsDump.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/RunCapture.h"

using testsupport::CaptureLink;
using testsupport::ListLister;

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

double Day(int y, int m, int d) { return double(EncodeDate(uint16_t(y), uint16_t(m), uint16_t(d))); }

std::string LineAt(double t, int i, const std::string& page = "") {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDate(TDateTime(t), y, mo, d);
  TDateTime(t + 0.5 / 86400.0).DecodeTime(&h, &mi, &s, &ms);
  char line[512];
  std::snprintf(line, sizeof line,
                "10.0.%d.%d - - [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET /%s%d.html HTTP/1.1\" 200 %d \"-\" "
                "\"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n",
                i / 40 % 250, i % 40 + 1, d, kMonths[mo - 1], y, h, mi, s, page.empty() ? "page" : page.c_str(),
                i % 7, 100 + i);
  return line;
}

// `count` lines from `first` on, one every `stepMinutes`.
std::string Lines(double first, int count, double stepMinutes, int from = 0) {
  std::string text;
  for (int i = 0; i < count; ++i) text += LineAt(first + double(i) * stepMinutes / 1440.0, from + i);
  return text;
}

struct Outcome {
  std::string dump;
  std::vector<std::string> messages;
  double lo = 0, hi = 0;
};

// `named` stands for each log's own name in the messages, so that runs over
// the same lines under other names compare.
Outcome RunOver(const std::vector<std::string>& logs, const std::vector<std::string>& names) {
  vAModule module;
  CaptureLink link;
  ListLister lister(logs);
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  Outcome o;
  DumpStatistics(module.info, o.dump);
  for (std::string m : link.messages) {
    for (size_t i = 0; i < logs.size(); ++i)
      if (const size_t at = m.find(logs[i]); at != std::string::npos) m.replace(at, logs[i].size(), names[i]);
    o.messages.push_back(m);
  }
  o.lo = module.filter.loDate;
  o.hi = module.filter.hiDate;
  return o;
}

struct SpanFromReading : ::testing::Test {
  logtest::ScratchDir dir;

  // The lines once as compressed logs seen for the first time, once as plain
  // logs: the same outcome.
  void ExpectAlike(const std::vector<std::string>& contents, const std::vector<bool>& compressed) {
    std::vector<std::string> gz, plain, names;
    for (size_t i = 0; i < contents.size(); ++i) {
      const std::string name = "log" + std::to_string(i);
      names.push_back(name);
      plain.push_back(dir.Write(name + ".log", contents[i]));
      gz.push_back(compressed[i] ? dir.WriteGz(name + ".log.gz", contents[i]) : plain.back());
    }
    const Outcome fromReading = RunOver(gz, names);
    const Outcome beforehand = RunOver(plain, names);
    EXPECT_EQ(fromReading.messages, beforehand.messages);
    EXPECT_EQ(fromReading.lo, beforehand.lo);
    EXPECT_EQ(fromReading.hi, beforehand.hi);
    EXPECT_TRUE(fromReading.dump == beforehand.dump);
  }
};

TEST_F(SpanFromReading, ANewCompressedLogIsDecompressedOnce) {
  const std::string lines = Lines(Day(2009, 1, 1), 3000, 1.3);
  const std::string gz = dir.WriteGz("once.log.gz", lines);
  const int64_t before = vGzReader::ContentBytesGiven();
  vAModule module;
  CaptureLink link;
  ListLister lister({gz});
  ASSERT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(module.info.linesProcessed, 3000);
  // The lines once, and the head of the content for its start and format.
  const int64_t given = vGzReader::ContentBytesGiven() - before;
  EXPECT_GE(given, int64_t(lines.size()));
  EXPECT_LE(given, int64_t(lines.size()) + 4 * kTimeSpanHeadBytes);
}

// Lines a little out of time order take no second reading of a compressed
// log, neither the first time a run reads it nor when a later run knows its
// tail: a line stamped a moment before the first, one from the evening
// before, a batch of lines up to four days late at the end.
TEST_F(SpanFromReading, LinesALittleOutOfOrderLeaveTheLogDecompressedOnce) {
  const double d1 = Day(2009, 1, 1) + 12 / 86400.0;
  const std::string sorted = Lines(d1, 3000, 3.0);  // a little over six days
  const std::string late = Lines(d1 + 2.3, 40, 120.0, 3000);
  struct Case {
    const char* name;
    std::string content;
    int records;
  };
  // The lines with `line` put in after the first `n`.
  const auto withLine = [&](size_t n, const std::string& line) {
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) at = sorted.find('\n', at) + 1;
    return sorted.substr(0, at) + line + sorted.substr(at);
  };
  const Case cases[] = {
      {"the first line again, 2 s early, after line 50", withLine(50, LineAt(d1 - 2 / 86400.0, 9000)), 3001},
      {"a line of the evening before, halfway", withLine(1500, LineAt(d1 - 0.25, 9100)), 3001},
      {"40 lines up to 4 days late at the end", sorted + late, 3040},
  };
  for (const Case& c : cases) {
    const std::string gz = dir.WriteGz("late.log.gz", c.content);
    vAModule module;
    for (int i = 0; i < module.readers.count; ++i)
      if (auto* reader = dynamic_cast<vGzReader*>(module.readers.itemPtrs.data[i]))
        reader->settleNanoseconds = -10000000000;  // every file counts as settled
    for (const char* run : {"first run", "repeat"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + run);
      CaptureLink link;
      ListLister lister({gz});
      const int64_t before = vGzReader::ContentBytesGiven();
      ASSERT_EQ(module.RunAnalysis(&lister, false), 0);
      EXPECT_EQ(module.info.linesProcessed, c.records);
      const int64_t given = vGzReader::ContentBytesGiven() - before;
      EXPECT_GE(given, int64_t(c.content.size()));
      EXPECT_LE(given, int64_t(c.content.size()) + 4 * kTimeSpanHeadBytes);
    }
  }
}

// Lines that make the span found differ from what the parsing took, and
// ends that need the span before the reading is done.
TEST_F(SpanFromReading, EveryLogCountsAsWithItsSpanReadBeforehand) {
  const double d1 = Day(2009, 1, 1);
  const std::string sorted = Lines(d1, 2000, 2.0);  // a little under three days
  const std::string tailLines = Lines(d1 + 2.5, 30, 1.0, 2000);
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"in time order", sorted},
      // A line in the middle later than every line of the tail: the range
      // ends before it, so it is not counted.
      {"a line later than the end", Lines(d1, 900, 2.0) + LineAt(d1 + 2.9, 5000) + Lines(d1 + 1.25, 800, 2.0, 900)},
      // The last line is older than the first: the range starts with it.
      {"the last line first", Lines(d1 + 0.5, 1500, 2.0) + LineAt(d1 + 0.2, 6000)},
      // Back to the day before after the last day began: that line has no day.
      {"back a day on the last day",
       Lines(d1, 1200, 2.0) + Lines(d1 + 2.1, 20, 1.0, 1200) + LineAt(d1 + 1.99, 7000) + tailLines},
      // Back a day before the last day: it counts in its day.
      {"back a day earlier", Lines(d1, 800, 2.0) + LineAt(d1 + 0.9, 7100) + Lines(d1 + 1.2, 1200, 2.0, 800)},
      // More than a year: the range is cut to the last one.
      {"more than a year", Lines(d1 - 400, 300, 10.0) + Lines(d1, 500, 3.0, 300)},
      // The tail holds no time: the search goes further back.
      {"junk at the end", sorted + std::string(3000, 'x') + "\n"},
      {"a few lines", Lines(d1, 5, 10.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAlike({c.content}, {true});
  }
}

TEST_F(SpanFromReading, WithOtherLogsTheOneStartingLastWaits) {
  const double d1 = Day(2009, 3, 1);
  struct Case {
    const char* name;
    std::vector<std::string> contents;
    std::vector<bool> compressed;
  };
  const Case cases[] = {
      {"a plain log before", {Lines(d1, 800, 2.0), Lines(d1 + 2, 800, 2.0, 800)}, {false, true}},
      {"two new compressed logs", {Lines(d1 + 2, 800, 2.0, 800), Lines(d1, 800, 2.0)}, {true, true}},
      {"overlapping logs", {Lines(d1, 1600, 2.0), Lines(d1 + 1, 800, 2.0, 1600)}, {true, true}},
      {"the same start", {Lines(d1, 800, 2.0), Lines(d1, 400, 2.0, 800)}, {true, true}},
      {"beyond a year of the other", {Lines(d1 - 380, 300, 2.0), Lines(d1, 800, 2.0, 300)}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAlike(c.contents, c.compressed);
  }
}

}  // namespace
