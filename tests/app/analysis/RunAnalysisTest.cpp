// Whole runs over small log files: which files are read, in what order, the
// range that results, and what the main window is shown on the way.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/analysis/FilteredOutput.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/vGzReader.h"
#include "app/statistics/StatisticsDump.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vLogSourcer.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/RunCapture.h"
#include "tests/support/Unprivileged.h"

using testsupport::CaptureLink;
using testsupport::ListLister;
using testsupport::ProgressStep;

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A line's date and time of day, to the second.
struct Stamp {
  uint16_t y, mo, d, h, mi, s;
};

// `count` lines from the time `first` on, one every `stepMinutes`, each
// line(i, its stamp).
template <class Line>
std::string LinesEvery(double first, int count, double stepMinutes, Line line) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const double t = first + double(i) * stepMinutes / 1440.0;
    Stamp at{};
    uint16_t ms;
    DecodeDate(TDateTime(t), at.y, at.mo, at.d);
    TDateTime(t + 0.5 / 86400.0).DecodeTime(&at.h, &at.mi, &at.s, &ms);
    text += line(i, at);
  }
  return text;
}

// Apache lines from the day `first` on, one every `stepMinutes`.
std::string ApacheLines(double first, int count, double stepMinutes = 1) {
  return LinesEvery(first, count, stepMinutes, [](int i, const Stamp& at) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "10.0.%d.%d - - [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET /page%d.html HTTP/1.1\" 200 %d \"-\" "
                  "\"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n",
                  i / 250 % 250, i % 250 + 1, at.d, kMonths[at.mo - 1], at.y, at.h, at.mi, at.s, i % 7, 100 + i);
    return std::string(line);
  });
}

double Day(int y, int m, int d) { return double(EncodeDate(uint16_t(y), uint16_t(m), uint16_t(d))); }

// A W3C log's head, naming the fields of W3CLines.
const char* const kW3CHead = "#Software: Microsoft Internet Information Services 6.0\n#Version: 1.0\n"
                             "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes\n";

// W3C lines from the time `first` on, one every `stepMinutes`.
std::string W3CLines(double first, int count, double stepMinutes = 1) {
  return LinesEvery(first, count, stepMinutes, [](int k, const Stamp& at) {
    char line[160];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d 10.1.%d.%d GET /w%d.html 200 %d\n", at.y, at.mo,
                  at.d, at.h, at.mi, at.s, k / 200 % 200, k % 200 + 1, k % 9, 100 + k);
    return std::string(line);
  });
}

// A module that reads compressed logs to their ends side by side by this
// many threads (0: one after the other).
RunOptions SideBySideDetection(int threads) {
  RunOptions options;
  options.detectionThreads = threads;
  return options;
}

struct RunFixture : ::testing::Test {
  logtest::ScratchDir dir;
  vAModule module;
  CaptureLink link;

  std::string Log(const std::string& name, double first, int lines, int stepMinutes = 1) {
    return dir.Write(name, ApacheLines(first, lines, stepMinutes));
  }
  // A compressed log cut off halfway through.
  std::string CutGz(const std::string& name, double first) {
    const std::string whole = logtest::ReadWhole(dir.WriteGz(name + ".whole", ApacheLines(first, 300, 4)));
    return dir.Write(name, whole.substr(0, whole.size() / 2));
  }
  // A run by `runModule` over `content` as its one log, written as `name`,
  // or compressed as `name` + ".gz"; the log's path.
  std::string RunOver(vAModule& runModule, const std::string& name, const std::string& content, bool gz) {
    const std::string path = gz ? dir.WriteGz(name + ".gz", content) : dir.Write(name, content);
    ListLister lister({path});
    EXPECT_EQ(runModule.RunAnalysis(&lister, false), 0);
    return path;
  }
  std::vector<std::string> Parsed() const {
    std::vector<std::string> names;
    for (const auto& m : link.MessagesStartingWith("Parsing ")) names.push_back(m.substr(8));
    return names;
  }
};

TEST_F(RunFixture, NoFileAtAllEndsWithOneAndBuildsNoDays) {
  CreateDayIntervals(&module.info, Day(2009, 1, 1), Day(2009, 1, 3));
  ListLister lister;
  EXPECT_EQ(module.RunAnalysis(&lister, false), 1);
  EXPECT_EQ(lister.listCalls, 1);
  EXPECT_EQ(link.messages, std::vector<std::string>{"Found 0 log file(s)."});
  EXPECT_EQ(link.progress,
            (std::vector<ProgressStep>{{"Preparing log files list...", 0}, {"Detecting time ranges...", 1}}));
  EXPECT_EQ(module.info.dates.count, 3);  // the previous run's days stay
  EXPECT_EQ(module.info.linesProcessed, 0);
}

TEST_F(RunFixture, NoUsableFileBuildsOneEmptyDay) {
  const std::string apache = ApacheLines(Day(2009, 1, 1), 10);
  ListLister lister({dir.Write("access.Error_Log", apache), dir.Path("missing.log"),
                     dir.Write("notes.txt", "just some words, not a log\n"), dir.Write("empty.log", "")});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  // An error log is passed over by design; every other file says why it was left out.
  EXPECT_EQ(link.messages, (std::vector<std::string>{
                               "Found 4 log file(s).",
                               "Log file skipped: " + dir.Path("missing.log") + " (No such file or directory)",
                               "Log file skipped: " + dir.Path("notes.txt") + " (not a log format this program reads)",
                               "Log file skipped: " + dir.Path("empty.log") + " (the file is empty)"}));
  EXPECT_TRUE(module.noLogReadable);
  ASSERT_EQ(module.info.dates.count, 1);
  EXPECT_EQ(module.info.dates.itemPtrs.data[0]->startTime, 0.0);
  EXPECT_EQ(module.info.dates.itemPtrs.data[0]->endTime, 1.0);
  ASSERT_FALSE(link.progress.empty());
  EXPECT_EQ(link.progress.back(), (ProgressStep{"Detecting time ranges...", 1}));
}

TEST_F(RunFixture, FilesAreReadInTimeOrderWithProgressPerFile) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 20);
  const std::string b = Log("b.log", Day(2009, 1, 2), 20);
  const std::string c = Log("c.log", Day(2009, 1, 3), 20);
  ListLister lister({c, a, b});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(Parsed(), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(link.progress, (std::vector<ProgressStep>{{"Preparing log files list...", 0},
                                                      {"Detecting time ranges...", 1},
                                                      {"Ok", 2},
                                                      {"Parsing log files 0 from 3", 0},
                                                      {"Parsing log files 1 from 3", 30},
                                                      {"Parsing log files 2 from 3", 60},
                                                      {"Sorting data...", 95},
                                                      {"Finished.", 100}}));
  EXPECT_EQ(module.filter.loDate, Day(2009, 1, 1));
  EXPECT_EQ(module.filter.detectedLoDate, module.filter.loDate);
  EXPECT_EQ(module.filter.detectedHiDate, module.filter.hiDate);
  EXPECT_EQ(module.info.dates.count, 4);  // 1..3 January and the day after the last time
  EXPECT_EQ(module.info.linesProcessed, 60);
}

// A log's name is whatever its folder holds: a Latin-1 name from an old
// system, its UTF-8 twin, bytes that are no text and an overlong form beside
// an ASCII name are all found and read by the bytes the folder gave, and the
// lines that name them show each cleaned and apart from the others.
TEST_F(RunFixture, EveryLogOnDiskIsReadWhateverTheBytesOfItsName) {
  const std::vector<std::string> names = {"ascii.log", "lat\xe9.log", "lat\xc3\xa9.log", "\xff\xfe.log",
                                          "over\xc0\xaf.log"};
  for (size_t i = 0; i < names.size(); ++i) Log(names[i], Day(2009, 1, int(i) + 1), 20);
  vLogSourcer sources;
  auto* disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &sources));
  disk->pathOrMasks = AnsiString(dir.Path("*.log"));
  sources.items.Add(disk);
  EXPECT_EQ(module.RunAnalysis(&sources, false), 0);
  EXPECT_EQ(link.MessagesStartingWith("Found "), std::vector<std::string>{"Found 5 log file(s)."});
  EXPECT_TRUE(link.MessagesStartingWith("Log file skipped").empty());
  const std::string at = dir.Path("");
  EXPECT_EQ(Parsed(), (std::vector<std::string>{at + "ascii.log", at + "lat\\xE9.log", at + "lat\xc3\xa9.log",
                                                at + "\\xFF\\xFE.log", at + "over\\xC0\\xAF.log"}));
  EXPECT_EQ(module.info.linesProcessed, 100);
}

// A local name with a control character in it (a TAB, a character that
// turns the line around) reaches no terminal or cron log raw, in the line of
// a log read as in that of a log skipped.
TEST_F(RunFixture, TheLinesThatNameALogShowItsControlCharactersInHexadecimal) {
  const std::string read = Log("tab\there.log", Day(2009, 1, 1), 20);
  const std::string skipped = dir.Write("evil\xe2\x80\xaegol.log", "");
  ListLister lister({read, skipped});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  const std::string at = dir.Path("");
  EXPECT_EQ(Parsed(), std::vector<std::string>{at + "tab\\x09here.log"});
  EXPECT_EQ(link.MessagesStartingWith("Log file skipped"),
            std::vector<std::string>{"Log file skipped: " + at + "evil\\xE2\\x80\\xAEgol.log (the file is empty)"});
}

// Two logs that start in the same second, even with the same first line,
// are both read; a copy of one of them that ends sooner (the first night's
// download of a log that grew on) is named, not read.
TEST_F(RunFixture, OnlyACopyOfAnotherLogIsNotParsedButNamed) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 20);
  // Same first line, but it runs two days longer.
  const std::string twin = Log("twin.log", Day(2009, 1, 1), 4 * 24, 60);
  const std::string copy = dir.Write("copy.log", ApacheLines(Day(2009, 1, 1), 10, 60));
  ListLister lister({copy, twin, a});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(Parsed(), (std::vector<std::string>{a, twin}));
  EXPECT_EQ(link.MessagesStartingWith("Skipped"),
            std::vector<std::string>{"Skipped (a copy of " + twin + "): " + copy});
  EXPECT_EQ(module.info.linesProcessed, 20 + 4 * 24);
  EXPECT_NEAR(module.filter.hiDate, Day(2009, 1, 1) + 95.0 / 24, 1e-6);
}

// Compressed logs are read to their ends side by side; what the run reads,
// counts and says is the same as one after the other, in the lister's order.
TEST_F(RunFixture, CompressedLogsDetectedSideBySideAsOneAfterTheOther) {
  std::vector<std::string> names;
  for (int k = 0; k < 5; ++k)
    names.push_back(dir.WriteGz("access.log." + std::to_string(5 - k) + ".gz",
                                ApacheLines(Day(2009, 1, 1) + k, 300, 4)));
  names.push_back(Log("access.log", Day(2009, 1, 6), 100));
  // Cut off halfway: read up to the damage, and said so.
  names.push_back(CutGz("cut.log.gz", Day(2009, 1, 7)));
  std::vector<std::string> messages[2];
  std::vector<std::string> parsed[2];
  std::string dumps[2];
  for (int sideBySide = 0; sideBySide < 2; ++sideBySide) {
    vAModule runModule(SideBySideDetection(sideBySide ? 4 : 0));
    CaptureLink runLink;
    ListLister lister(names);
    ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
    messages[sideBySide] = runLink.messages;
    for (const auto& m : runLink.MessagesStartingWith("Parsing ")) parsed[sideBySide].push_back(m.substr(8));
    DumpStatistics(runModule.info, dumps[sideBySide]);
    EXPECT_GT(runModule.info.linesProcessed, 5 * 300 + 100);
  }
  EXPECT_EQ(messages[0], messages[1]);
  EXPECT_EQ(parsed[0], parsed[1]);
  EXPECT_EQ(parsed[0].size(), 7u);
  EXPECT_TRUE(dumps[0] == dumps[1]);
  ASSERT_FALSE(messages[0].empty());
  const auto damaged = std::find_if(messages[0].begin(), messages[0].end(), [](const std::string& m) {
    return m.find("Damaged or incomplete gzip file") != std::string::npos;
  });
  ASSERT_NE(damaged, messages[0].end());
}

// A run reads a compressed log twice (its span, then its lines); its damage is
// told once in each run, with or without the reading side by side.
TEST_F(RunFixture, ADamagedCompressedLogIsToldOncePerRun) {
  const std::string cut = CutGz("cut.log.gz", Day(2009, 1, 7));
  const std::string fine = dir.WriteGz("fine.log.gz", ApacheLines(Day(2009, 1, 1), 50));
  for (int sideBySide = 0; sideBySide < 2; ++sideBySide) {
    vAModule runModule(SideBySideDetection(sideBySide ? 4 : 0));
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE("side by side " + std::to_string(sideBySide) + ", run " + std::to_string(run));
      CaptureLink runLink;
      ListLister lister({fine, cut});
      ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
      const auto damaged = std::count_if(runLink.messages.begin(), runLink.messages.end(), [&](const std::string& m) {
        return m.find("Damaged or incomplete gzip file") != std::string::npos && m.find(cut) != std::string::npos;
      });
      EXPECT_EQ(damaged, 1);
      EXPECT_EQ(runLink.MessagesStartingWith("Parsing ").size(), 2u);
    }
  }
}

// Apache stamps a line with the start of its request and writes it at its
// end, so lines come out of order; no record of such a file is lost, and a
// file whose last line is longer than the tail read for its time is read.
TEST_F(RunFixture, LinesOutOfTimeOrderAreAllCounted) {
  const std::string lines = ApacheLines(Day(2009, 1, 1), 300, 10);  // a little over two days
  const size_t lastLine = lines.rfind('\n', lines.size() - 2) + 1;
  // The first line again, dated a day earlier, as the last line.
  const std::string dayEarlier = ApacheLines(Day(2008, 12, 31), 1);
  const std::string longRequest = "10.9.9.9 - - [03/Jan/2009:08:00:00 +0000] \"GET /" + std::string(3000, 'q') +
                                   " HTTP/1.1\" 200 10 \"-\" \"agent\"\n";
  struct Case {
    const char* name;
    std::string content;
    int records;
    int days;  // the day after the last time counts too
  };
  const Case cases[] = {
      {"in order", lines, 300, 4},
      {"last line a day earlier", lines + dayEarlier, 301, 5},
      {"newest line moved to the top", lines.substr(lastLine) + lines.substr(0, lastLine), 300, 4},
      {"a last line of 3000 bytes", lines + longRequest, 301, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vAModule runModule;
    CaptureLink runLink;
    ListLister lister({dir.Write("access.log", c.content)});
    ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
    EXPECT_EQ(runModule.info.linesProcessed, c.records);
    EXPECT_EQ(runModule.info.dates.count, c.days);
    EXPECT_EQ(runLink.MessagesStartingWith("Parsing ").size(), 1u);
  }
}

// The span read from a file's head and tail only orders the files and picks
// them: records beyond it (a batch of lines written late at the end, lines
// older than the first past the head) are counted all the same, the range
// taking them in, and the file is read and named as once.
TEST_F(RunFixture, RecordsOutsideTheSpanOfAFilesEndsAreCounted) {
  const double oct2 = Day(2024, 10, 2), oct3 = Day(2024, 10, 3);
  const double tenTen = (10 * 60 + 10) / 1440.0, twelveTen = (12 * 60 + 10) / 1440.0;
  // 30 lines of 2 October, 30 of the 3rd, then 25 of the 2nd again: about 3 kB.
  const std::string lateAtEnd =
      ApacheLines(oct2 + tenTen, 30) + ApacheLines(oct3 + tenTen, 30) + ApacheLines(oct2 + twelveTen, 25);
  const std::string olderInside =
      ApacheLines(oct3 + tenTen, 30) + ApacheLines(oct2 + tenTen, 30) + ApacheLines(oct3 + twelveTen, 30);
  struct Case {
    const char* name;
    std::string content;
    bool gz;
    int records;
    double lo, hi;
  };
  const Case cases[] = {
      {"late lines filling the end", lateAtEnd, false, 85, oct2 + tenTen, oct3 + tenTen + 29 / 1440.0},
      {"late lines filling the end, gzip", lateAtEnd, true, 85, oct2 + tenTen, oct3 + tenTen + 29 / 1440.0},
      {"lines older than the first", olderInside, false, 90, oct2 + tenTen, oct3 + twelveTen + 29 / 1440.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vAModule runModule;
    CaptureLink runLink;
    const std::string path = RunOver(runModule, "access.log", c.content, c.gz);
    EXPECT_EQ(runModule.info.linesProcessed, c.records);
    EXPECT_NEAR(runModule.filter.loDate, c.lo, 1e-6);
    EXPECT_NEAR(runModule.filter.hiDate, c.hi, 1e-6);
    EXPECT_EQ(runModule.filter.detectedHiDate, runModule.filter.hiDate);
    EXPECT_EQ(runModule.info.dates.count, 3);  // 2 and 3 October, and the day after
    EXPECT_EQ(runLink.MessagesStartingWith("Parsing "), std::vector<std::string>{"Parsing " + path});
    EXPECT_TRUE(runLink.MessagesStartingWith("Lines outside").empty());
    EXPECT_TRUE(runModule.info.wholeRange.finished);
  }
  // The filtered output holds each line once.
  const std::string out = dir.Path("filtered.log");
  module.siteSettings.generateFilteredOutput = true;
  module.siteSettings.filteredOutputPath = AnsiString(out);
  ListLister lister({dir.Write("late.log", lateAtEnd)});
  ASSERT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(module.info.linesProcessed, 85);
  const std::string filtered = logtest::ReadWhole(out);
  EXPECT_EQ(std::count(filtered.begin(), filtered.end(), '\n'), 85);
}

// What the range still leaves out of the records read, once it takes in
// every record (the cut to its last year), is counted in one message line;
// a range the user set leaves records out in silence.
TEST_F(RunFixture, RecordsTheRangeLeavesOutAreCountedInOneLine) {
  const std::string year = ApacheLines(Day(2008, 1, 1), 10) + ApacheLines(Day(2008, 6, 1), 10);
  const std::string march = ApacheLines(Day(2009, 3, 1), 10);
  // Enough lines that the tail holds none of March.
  const std::string june = ApacheLines(Day(2008, 6, 2), 30);
  struct Case {
    const char* name;
    std::string content;
    bool userRange;
    int records;
    const char* said;
  };
  const Case cases[] = {
      {"over a year", year + march, false, 20, "Lines outside the analysed time range, not counted: 10"},
      // The March lines lie nine months past the end the file's last line
      // tells, a sixth of the records: no stray, what the file's end says
      // decides nothing, and the range is cut to the year up to them.
      {"ten lines nine months past the end the file tells", year + march + june, false, 50,
       "Lines outside the analysed time range, not counted: 10"},
      {"a range the user set", year + march + june, true, 40, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vAModule runModule;
    CaptureLink runLink;
    if (c.userRange) {
      runModule.filter.autoDetectTimeRange = false;
      runModule.filter.loDate = Day(2008, 5, 1);
      runModule.filter.hiDate = Day(2008, 7, 1);
    }
    ListLister lister({dir.Write("access.log", c.content)});
    ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
    EXPECT_EQ(runModule.info.linesProcessed, c.records);
    const std::vector<std::string> said = runLink.MessagesStartingWith("Lines outside");
    EXPECT_EQ(said, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
    if (!c.userRange) {
      EXPECT_NEAR(runModule.filter.hiDate, Day(2009, 3, 1) + 9 / 1440.0, 1e-6);
      EXPECT_EQ(runLink.MessagesStartingWith("Too much data").size(), 1u);
    }
  }
}

// A first request whose protocol lies past the first 2048 bytes, a last line
// of more than 16 MiB, zero bytes filling a file's end (what a crash can
// leave): the log is recognised and read all the same, plain or compressed.
TEST_F(RunFixture, LongLinesAndZeroBytesAtTheEndsKeepALogReadable) {
  const double ten = Day(2024, 10, 2) + 10 / 24.0;
  const auto request = [](const char* time, size_t queryLength) {
    return "10.1.1.1 - - [02/Oct/2024:" + std::string(time) + " +0000] \"GET /q?" + std::string(queryLength, 'x') +
           " HTTP/1.1\" 200 10 \"-\" \"agent\"\n";
  };
  struct Case {
    const char* name;
    std::string content;
    int records;
  };
  const Case cases[] = {
      {"a query of 8000 characters on the first line", request("09:00:00", 8000) + ApacheLines(ten, 10), 11},
      {"a last line of 17 MiB", ApacheLines(ten, 20) + request("11:00:00", 17u << 20), 21},
      {"20 MB of zero bytes at the end", ApacheLines(ten, 20) + std::string(20000000, '\0'), 20},
  };
  for (const Case& c : cases) {
    for (bool gz : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      vAModule runModule;
      CaptureLink runLink;
      const std::string path = RunOver(runModule, "access.log", c.content, gz);
      EXPECT_EQ(runModule.info.linesProcessed, c.records);
      EXPECT_EQ(runLink.MessagesStartingWith("Parsing "), std::vector<std::string>{"Parsing " + path});
      EXPECT_TRUE(runLink.MessagesStartingWith("Log file skipped").empty());
      EXPECT_TRUE(runLink.MessagesStartingWith("No line with a time").empty());
    }
  }
}

// The lines of `lines` with `extra` put in before the line that starts
// nearest `fraction` of its bytes.
std::string WithLineAt(const std::string& lines, double fraction, const std::string& extra) {
  size_t at = size_t(double(lines.size()) * fraction);
  at = at == 0 ? 0 : lines.find('\n', at - 1) + 1;
  return lines.substr(0, at) + extra + lines.substr(at);
}

// The parsings a run made: each settles its range and says "Ok".
int ParsingsOf(const CaptureLink& link) {
  return int(std::count(link.progress.begin(), link.progress.end(), ProgressStep{"Ok", 2}));
}

// The statistics of a run over the log with the range set by hand.
std::string DumpOverRange(const std::string& path, double lo, double hi, std::vector<std::string>* messages) {
  vAModule byHand;
  CaptureLink byHandLink;
  byHand.filter.autoDetectTimeRange = false;
  byHand.filter.loDate = lo;
  byHand.filter.hiDate = hi;
  ListLister lister({path});
  EXPECT_EQ(byHand.RunAnalysis(&lister, false), 0);
  std::string dump;
  DumpStatistics(byHand.info, dump);
  if (messages) *messages = byHandLink.messages;
  return dump;
}

// A line stamped far from the rest (a clock set wrong, a line pasted in from
// another log) decides nothing: it is left out and told in the count of the
// lines outside the range. Records close to the span that the file's ends
// tell widen it, in one parsing where one can take them in, plain or
// compressed; the statistics are those of a run over that range set by
// hand, which says nothing of the lines it leaves out.
TEST_F(RunFixture, AFewRecordsFarFromTheRestDoNotDecideTheRange) {
  const double first = Day(2023, 10, 2) + 12 / 86400.0;
  const int count = 1000;  // one every 10 minutes: a week
  const std::string lines = ApacheLines(first, count, 10);
  const double last = first + (count - 1) * 10 / 1440.0;
  const double second = 1 / 86400.0;
  struct Put {
    double fraction, time;
  };
  struct Case {
    const char* name;
    std::vector<Put> put;
    int records;
    double lo, hi;
    int outside;
    int parsings, parsingsGz;
  };
  const Case cases[] = {
      {"a line of 2099 at 60 %", {{0.6, Day(2099, 6, 1) + 0.5}}, count, first, last, 1, 1, 1},
      {"a line of 19 January 2038", {{0.6, Day(2038, 1, 19) + 0.125}}, count, first, last, 1, 1, 1},
      {"a line 13 months after the log", {{0.6, last + 396}}, count, first, last, 1, 1, 1},
      // The end of a compressed log read for the first time is not known
      // while it is read: a line within a year of its start is counted
      // then, and the parsing is made again without it.
      {"a line 11 months after the log", {{0.6, last + 335}}, count, first, last, 1, 1, 2},
      {"a line of 1970", {{0.6, Day(1970, 1, 1)}}, count, first, last, 1, 1, 1},
      {"a line eight days after the end", {{0.6, last + 8}}, count, first, last, 1, 1, 2},
      {"a line two days after the end", {{0.6, last + 2}}, count + 1, first, last + 2, 0, 1, 1},
      {"the first line again, 2 s early, after line 50", {{50.5 / count, first - 2 * second}}, count + 1,
       first - 2 * second, last, 0, 1, 1},
      {"a line a minute before the first day, halfway", {{0.5, Day(2023, 10, 2) - 60 * second}}, count + 1,
       Day(2023, 10, 2) - 60 * second, last, 0, 1, 1},
      // The second lies beyond what the first parsing took in: it is made
      // again over the range both give.
      {"two lines a week apart, the first within a week of the end", {{0.5, last + 6}, {0.6, last + 12}}, count + 2,
       first, last + 12, 0, 2, 1},
      {"a line of 2099 and one of 1970", {{0.3, Day(2099, 6, 1)}, {0.7, Day(1970, 1, 1)}}, count, first, last, 2, 1,
       1},
  };
  for (const Case& c : cases) {
    std::string content = lines;
    for (const Put& put : c.put) content = WithLineAt(content, put.fraction, ApacheLines(put.time, 1));
    for (bool gz : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      vAModule runModule;
      CaptureLink runLink;
      const std::string path = RunOver(runModule, "access.log", content, gz);
      EXPECT_EQ(runModule.info.linesProcessed, c.records);
      EXPECT_NEAR(runModule.filter.loDate, c.lo, 1e-6);
      EXPECT_NEAR(runModule.filter.hiDate, c.hi, 1e-6);
      EXPECT_EQ(runModule.filter.detectedLoDate, runModule.filter.loDate);
      EXPECT_EQ(runModule.filter.detectedHiDate, runModule.filter.hiDate);
      // The days of the range and the day after its end.
      EXPECT_EQ(runModule.info.dates.count, int(c.hi) - int(c.lo) + 2);
      const std::vector<std::string> outside = runLink.MessagesStartingWith("Lines outside");
      EXPECT_EQ(outside, c.outside ? std::vector<std::string>{"Lines outside the analysed time range, not counted: " +
                                                               std::to_string(c.outside)}
                                   : std::vector<std::string>{});
      EXPECT_TRUE(runLink.MessagesStartingWith("Too much").empty());
      EXPECT_EQ(runLink.MessagesStartingWith("Parsing "), std::vector<std::string>{"Parsing " + path});
      EXPECT_EQ(ParsingsOf(runLink), gz ? c.parsingsGz : c.parsings);
      EXPECT_TRUE(runModule.info.wholeRange.finished);
      std::string dump;
      DumpStatistics(runModule.info, dump);
      std::vector<std::string> byHandMessages;
      EXPECT_TRUE(DumpOverRange(path, runModule.filter.loDate, runModule.filter.hiDate, &byHandMessages) == dump);
      EXPECT_EQ(byHandMessages, (std::vector<std::string>{"Found 1 log file(s).", "Parsing " + path}));
    }
  }
}

// The lines of a log, each one the log's own or an odd one put in.
struct LogLine {
  std::string text;
  bool odd;
};

// The odd lines put in `lines` (each with its line end): at index `at` of
// the result (negative: from its end, -1 the last), in place of the line
// there or before it.
struct OddLine {
  int at;
  double time;
  bool replaces;
};

std::vector<LogLine> WithOddLines(const std::string& lines, const std::vector<OddLine>& odd) {
  std::vector<LogLine> out;
  for (size_t from = 0; from < lines.size();) {
    const size_t end = lines.find('\n', from) + 1;
    out.push_back({lines.substr(from, end - from), false});
    from = end;
  }
  for (const OddLine& o : odd) {
    const LogLine line{ApacheLines(o.time, 1), true};
    if (o.replaces) {
      out[size_t(o.at < 0 ? int(out.size()) + o.at : o.at)] = line;
    } else {
      const int size = int(out.size()) + 1;
      out.insert(out.begin() + (o.at < 0 ? size + o.at : o.at), line);
    }
  }
  return out;
}

std::string Joined(const std::vector<LogLine>& lines, bool withOdd) {
  std::string text;
  for (const LogLine& line : lines)
    if (withOdd || !line.odd) text += line.text;
  return text;
}

// What a run over a log gave.
struct RunFigures {
  int64_t records = 0;
  double lo = 0, hi = 0;
  int days = 0;
  std::vector<std::string> outside, cut;
  int parsings = 0;
  std::string dump;
};

// What the run of `runModule` gave, told through `runLink`; it finished.
RunFigures FiguresOf(const vAModule& runModule, const CaptureLink& runLink) {
  RunFigures f;
  f.records = runModule.info.linesProcessed;
  f.lo = runModule.filter.loDate;
  f.hi = runModule.filter.hiDate;
  f.days = runModule.info.dates.count;
  f.outside = runLink.MessagesStartingWith("Lines outside");
  f.cut = runLink.MessagesStartingWith("Too much");
  f.parsings = ParsingsOf(runLink);
  DumpStatistics(runModule.info, f.dump);
  EXPECT_TRUE(runModule.info.wholeRange.finished);
  return f;
}

// A run over a log with odd lines gave what the run over it without them
// gave (records, range, days, statistics), uncut, and told `outside` lines
// left out.
void ExpectTheSameLessOutside(const RunFigures& odd, const RunFigures& same, int outside) {
  EXPECT_EQ(odd.records, same.records);
  EXPECT_EQ(odd.lo, same.lo);
  EXPECT_EQ(odd.hi, same.hi);
  EXPECT_EQ(odd.days, same.days);
  EXPECT_TRUE(odd.dump == same.dump);
  EXPECT_TRUE(odd.cut.empty());
  EXPECT_EQ(odd.outside, std::vector<std::string>{"Lines outside the analysed time range, not counted: " +
                                                  std::to_string(outside)});
}

// The odd lines of a log's first and last lines are judged as those among
// the rest: a line, or a small group of them, at the start or the end of
// the log's time, more than a week from the rest, decides nothing, however
// the log's ends are stamped. Its records, period, days and statistics are
// those of the same log without the odd lines, which are told in the count
// of the lines left out; a single odd line costs one parsing, plain or
// compressed (read for the first time, no tail remembered), as one among
// the rest does.
TEST_F(RunFixture, OddLinesAtALogsEndsDecideNothing) {
  const double first = Day(2023, 10, 2) + 12 / 86400.0;
  const int count = 5200;  // one a minute: over three days
  const std::string lines = ApacheLines(first, count);
  const double last = first + (count - 1) / 1440.0;
  const double y2099 = Day(2099, 6, 1) + 0.5, y1970 = Day(1970, 1, 1) + 0.5;
  std::vector<OddLine> last50;
  for (int k = 50; k >= 1; --k) last50.push_back({-k, y2099 + (50 - k) / 1440.0, true});
  struct Case {
    const char* name;
    std::vector<OddLine> odd;
    int parsings, parsingsGz;
  };
  const Case cases[] = {
      {"a copy of the last line stamped 2099 appended", {{-1, y2099, false}}, 1, 1},
      {"a copy of the last line 13 months on appended", {{-1, last + 396, false}}, 1, 1},
      // Within a year of the start of a compressed log whose end is not yet
      // known, but beyond a gap after every line before it in the log's
      // last hundredth: set aside, as the stray it is.
      {"a last line 11 months on appended", {{-1, last + 335, false}}, 1, 1},
      {"the 4th line stamped 2099", {{3, y2099, true}}, 1, 1},
      {"the 9th line stamped 2099", {{8, y2099, true}}, 1, 1},
      {"the 12th line stamped 2099", {{11, y2099, true}}, 1, 1},
      {"the 6th-last line stamped 2099", {{-6, y2099, true}}, 1, 1},
      {"the first line stamped 2099", {{0, y2099, true}}, 1, 1},
      {"the first line stamped 1970", {{0, y1970, true}}, 1, 1},
      {"the last line stamped 2099", {{-1, y2099, true}}, 1, 1},
      {"the first line stamped 1970, the last 2099", {{0, y1970, true}, {-1, y2099, true}}, 1, 1},
      // A clock that jumped near the end: the tail agrees with itself, but
      // no record ahead of the run's clock is counted.
      {"the last 50 lines stamped 2099", last50, 1, 1},
      {"a line eight days before the first put first", {{0, first - 8, false}}, 1, 1},
  };
  const auto run = [&](const std::string& content, bool gz) {
    vAModule runModule;
    CaptureLink runLink;
    RunOver(runModule, "access.log", content, gz);
    return FiguresOf(runModule, runLink);
  };
  for (bool gz : {false, true}) {
    const RunFigures clean = run(lines, gz);
    EXPECT_EQ(clean.records, count);
    EXPECT_NEAR(clean.lo, first, 1e-6);
    EXPECT_NEAR(clean.hi, last, 1e-6);
    EXPECT_TRUE(clean.outside.empty());
    EXPECT_EQ(clean.parsings, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      const std::vector<LogLine> log = WithOddLines(lines, c.odd);
      const std::string without = Joined(log, false);
      const RunFigures odd = run(Joined(log, true), gz);
      const RunFigures same = without == lines ? clean : run(without, gz);
      ExpectTheSameLessOutside(odd, same, int(c.odd.size()));
      EXPECT_EQ(odd.parsings, gz ? c.parsingsGz : c.parsings);
    }
  }
  // A first line that is the only record of its day, six days before the
  // rest, lies within a week: it joins.
  for (bool gz : {false, true}) {
    SCOPED_TRACE(gz ? "six days before, gzip" : "six days before");
    const std::vector<LogLine> log = WithOddLines(lines, {{0, first - 6, false}});
    const RunFigures joined = run(Joined(log, true), gz);
    EXPECT_EQ(joined.records, count + 1);
    EXPECT_NEAR(joined.lo, first - 6, 1e-6);
    EXPECT_NEAR(joined.hi, last, 1e-6);
    EXPECT_EQ(joined.days, int(last) - int(first - 6) + 2);
    EXPECT_TRUE(joined.outside.empty());
    EXPECT_EQ(joined.parsings, 1);
  }
}

// Small logs against the rule: a single odd line beside at least ten is
// left out; with no bulk to judge by (a log of two lines) the range is the
// last year, as ever, unless the odd line is stamped after the run's clock;
// a log of one line is its own range.
TEST_F(RunFixture, ASmallLogsOddLineIsJudgedByItsShare) {
  const double first = Day(2023, 10, 2) + 12 / 86400.0;
  const double y2099 = Day(2099, 6, 1) + 0.5;
  const double clock = Day(2026, 12, 17) + 0.5, lateClock = Day(2150, 1, 1);
  struct Case {
    const char* name;
    std::string content;
    int records;
    double lo, hi;
    int outside;
    bool cut;
    double clock;
  };
  const Case cases[] = {
      {"50 lines and a last line of 2099", ApacheLines(first, 49) + ApacheLines(y2099, 1), 49, first,
       first + 48 / 1440.0, 1, false, clock},
      {"a line of 2023 and one of 2099: in the future", ApacheLines(first, 1) + ApacheLines(y2099, 1), 1, first,
       first, 1, false, clock},
      {"a line of 2023 and one of 2099, the clock after it", ApacheLines(first, 1) + ApacheLines(y2099, 1), 1,
       y2099 - 365, y2099, 1, true, lateClock},
      {"one line", ApacheLines(first, 1), 1, first, first, 0, false, clock},
  };
  for (const Case& c : cases) {
    for (bool gz : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      RunOptions options;
      options.utcClock = c.clock;
      vAModule runModule(options);
      CaptureLink runLink;
      RunOver(runModule, "access.log", c.content, gz);
      EXPECT_EQ(runModule.info.linesProcessed, c.records);
      EXPECT_NEAR(runModule.filter.loDate, c.lo, 1e-6);
      EXPECT_NEAR(runModule.filter.hiDate, c.hi, 1e-6);
      EXPECT_EQ(runModule.info.dates.count, int(c.hi) - int(c.lo) + 2);
      EXPECT_EQ(runLink.MessagesStartingWith("Lines outside"),
                c.outside ? std::vector<std::string>{"Lines outside the analysed time range, not counted: " +
                                                     std::to_string(c.outside)}
                          : std::vector<std::string>{});
      EXPECT_EQ(runLink.MessagesStartingWith("Too much").size(), c.cut ? 1u : 0u);
    }
  }
}

// Whole files are judged against the project's other records as lines are:
// a small file of nothing but lines stamped 2099 beside the real log is left
// out and its lines counted; two large groups weeks apart, in one file or
// in two, both count; a log that a range longer than a year leaves out is
// named, not read.
TEST_F(RunFixture, WholeFilesAreJudgedAgainstTheOthers) {
  const double oct2 = Day(2023, 10, 2) + 12 / 86400.0;
  const std::string real = ApacheLines(oct2, 3000);
  const double realLast = oct2 + 2999 / 1440.0;
  const std::string afterOutage = ApacheLines(oct2 + 24, 3000);
  const double afterLast = oct2 + 24 + 2999 / 1440.0;
  const double aug2022 = Day(2022, 8, 1) + 12 / 86400.0;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    int records;
    double lo, hi;
    std::vector<std::string> said;  // of the lines about the range
  };
  const Case cases[] = {
      {"a small file of 2099 beside the log",
       {{"access.log", real}, {"y2099.log", ApacheLines(Day(2099, 6, 1), 20)}},
       3000,
       oct2,
       realLast,
       {"Lines outside the analysed time range, not counted: 20"}},
      {"a small file of 1970 before the log",
       {{"y1970.log", ApacheLines(Day(1970, 1, 1), 20)}, {"access.log", real}},
       3000,
       oct2,
       realLast,
       {"Lines outside the analysed time range, not counted: 20"}},
      {"one log, down for three weeks", {{"access.log", real + afterOutage}}, 6000, oct2, afterLast, {}},
      {"two logs weeks apart", {{"a.log", real}, {"b.log", afterOutage}}, 6000, oct2, afterLast, {}},
      {"a log of August 2022 beside one of October 2023",
       {{"y2022.log", ApacheLines(aug2022, 2000)}, {"y2023.log", real}},
       3000,
       realLast - 365,
       realLast,
       {"Too much data to analyze", "Forced last 1 year to analyze (use time range to adjust)",
        "Log file outside the analysed time range, not read: $y2022.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (const auto& [name, content] : c.files) paths.push_back(dir.Write(name, content));
    vAModule runModule;
    CaptureLink runLink;
    ListLister lister(paths);
    ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
    EXPECT_EQ(runModule.info.linesProcessed, c.records);
    EXPECT_NEAR(runModule.filter.loDate, c.lo, 1e-6);
    EXPECT_NEAR(runModule.filter.hiDate, c.hi, 1e-6);
    EXPECT_EQ(runModule.info.dates.count, int(c.hi) - int(c.lo) + 2);
    std::vector<std::string> said;
    for (const std::string& line : runLink.messages)
      if (line.rfind("Lines outside", 0) == 0 || line.rfind("Too much", 0) == 0 || line.rfind("Forced", 0) == 0 ||
          line.rfind("Log file outside", 0) == 0)
        said.push_back(line);
    std::vector<std::string> expected;
    for (const std::string& line : c.said) {
      const size_t at = line.find('$');
      expected.push_back(at == std::string::npos ? line : line.substr(0, at) + dir.Path(line.substr(at + 1)));
    }
    EXPECT_EQ(said, expected);
    EXPECT_EQ(ParsingsOf(runLink), 1);
  }
}

// One log file of a run: its name and content, written compressed when `gz`.
struct LogFile {
  std::string name, content;
  bool gz = false;
};

// The lines of a run's messages about its range, the folder's path shown as "$".
std::vector<std::string> RangeSaid(const CaptureLink& link, const std::string& folder) {
  std::vector<std::string> said;
  for (std::string line : link.messages) {
    if (line.rfind("Lines outside", 0) != 0 && line.rfind("Too much", 0) != 0 && line.rfind("Forced", 0) != 0 &&
        line.rfind("Log file outside", 0) != 0)
      continue;
    if (const size_t at = line.find(folder); at != std::string::npos) line.replace(at, folder.size(), "$");
    said.push_back(line);
  }
  return said;
}

// A run over `files`, each written anew into `sub` of the scratch folder, by
// a module whose clock is `clock`.
RunFigures RunOverFiles(const logtest::ScratchDir& dir, const std::string& sub, const std::vector<LogFile>& files,
                        double clock, std::vector<std::string>* said = nullptr) {
  std::filesystem::create_directories(dir.Path(sub));
  std::vector<std::string> paths;
  for (const LogFile& file : files)
    paths.push_back(file.gz ? dir.WriteGz(sub + "/" + file.name, file.content)
                            : dir.Write(sub + "/" + file.name, file.content));
  RunOptions options;
  options.utcClock = clock;
  vAModule runModule(options);
  CaptureLink runLink;
  ListLister lister(paths);
  EXPECT_EQ(runModule.RunAnalysis(&lister, false), 0);
  if (said) *said = RangeSaid(runLink, dir.Path(sub) + "/");
  return FiguresOf(runModule, runLink);
}

// Logs with odd lines in them or beside them, `files`, and the same logs
// without those lines, `without`: the run over the first leaves out and
// counts `outside` lines, by a run's clock of `clock`.
struct OddFiles {
  const char* name;
  std::vector<LogFile> files, without;
  int outside;
  double clock;
};

// Each run over the odd files gives what the run over them without the odd
// lines gives (ExpectTheSameLessOutside).
void ExpectTheSameAsWithout(const logtest::ScratchDir& dir, const std::vector<OddFiles>& cases) {
  // The runs over the logs without the odd lines, by their files and clock.
  std::map<std::string, RunFigures> runsWithout;
  for (const OddFiles& c : cases) {
    SCOPED_TRACE(c.name);
    const RunFigures odd = RunOverFiles(dir, "odd", c.files, c.clock);
    std::string key = std::to_string(c.clock);
    for (const LogFile& file : c.without) key += "\n" + file.name + (file.gz ? "\n1\n" : "\n0\n") + file.content;
    if (!runsWithout.count(key)) runsWithout[key] = RunOverFiles(dir, "same", c.without, c.clock);
    const RunFigures& same = runsWithout[key];
    ExpectTheSameLessOutside(odd, same, c.outside);
    EXPECT_TRUE(same.outside.empty());
  }
}

// A request stamped in the future is no request: a record that lies more
// than a day after the run's clock is left out and counted with the lines
// outside the range, whatever its share and whether or not it chains with
// the rest, in a file of its own or at a log's end, plain or compressed,
// while the records at or before the clock are at least half. The records,
// the range, its days and the statistics are those of the same logs without
// those lines; the share of the others is judged without them. And a
// compressed log weighs what its lines weigh beside a plain one.
TEST_F(RunFixture, AStampInTheFutureIsNoRequest) {
  const double clock = Day(2026, 12, 17) + 0.5, lateClock = Day(2150, 1, 1);
  const double first = Day(2023, 10, 2) + 12 / 86400.0, y2099 = Day(2099, 6, 1) + 0.5;
  // 20,000 lines, one every 30 seconds: a week.
  const std::string week = ApacheLines(first, 20000, 0.5);
  const auto head = [&](int lines) {
    size_t at = 0;
    for (int k = 0; k < lines; ++k) at = week.find('\n', at) + 1;
    return week.substr(0, at);
  };
  const auto future = [&](int lines) { return ApacheLines(y2099, lines); };
  // This week's log, up to half a day before the clock, and lines three
  // days after the clock: chained to it, they start a group across it.
  const std::string thisWeek = ApacheLines(clock - 7.5, 20000, 0.5);
  const std::string threeDaysOn = ApacheLines(clock + 3, 30);
  // 210 lines a month before the week: 1.04 % of the records but those in
  // the future, fewer than one in a hundred with them.
  const std::string monthBefore = ApacheLines(first - 30, 210);
  const std::vector<OddFiles> cases = {
      {"the last 300 of a week stamped 2099", {{"access.log", head(19700) + future(300)}},
       {{"access.log", head(19700)}}, 300, clock},
      {"the last 300 of a week stamped 2099, gzip", {{"access.log.gz", head(19700) + future(300), true}},
       {{"access.log.gz", head(19700), true}}, 300, clock},
      {"the last 203 of a week stamped 2099", {{"access.log", head(19797) + future(203)}},
       {{"access.log", head(19797)}}, 203, clock},
      {"the last 200 of a week stamped 2099", {{"access.log", head(19800) + future(200)}},
       {{"access.log", head(19800)}}, 200, clock},
      {"a file of 300 lines of 2099 beside the week", {{"week.log", week}, {"y2099.log", future(300)}},
       {{"week.log", week}}, 300, clock},
      {"a file of 300 lines of 2099, gzip, beside the week", {{"week.log", week}, {"y2099.log.gz", future(300), true}},
       {{"week.log", week}}, 300, clock},
      {"100 lines of 2099 beside the week as a gzip log",
       {{"week.log.gz", week, true}, {"y2099.log", future(100)}}, {{"week.log.gz", week, true}}, 100, clock},
      // By the weight of its lines, not its bytes on disk, the compressed
      // log is the bulk: the small plain file is the stray.
      {"100 lines of 2099 beside the week as a gzip log, the clock after them",
       {{"week.log.gz", week, true}, {"y2099.log", future(100)}}, {{"week.log.gz", week, true}}, 100, lateClock},
      {"a log of 2 lines, the last of 2099", {{"access.log", head(1) + future(1)}}, {{"access.log", head(1)}}, 1,
       clock},
      {"a log of 5 lines, the last of 2099", {{"access.log", head(4) + future(1)}}, {{"access.log", head(4)}}, 1,
       clock},
      {"a log of 10 lines, the last of 2099", {{"access.log", head(9) + future(1)}}, {{"access.log", head(9)}}, 1,
       clock},
      {"a log of 11 lines, the last of 2099", {{"access.log", head(10) + future(1)}}, {{"access.log", head(10)}}, 1,
       clock},
      {"30 lines three days after the clock at the end of this week's log", {{"access.log", thisWeek + threeDaysOn}},
       {{"access.log", thisWeek}}, 30, clock},
      {"30 lines three days after the clock beside this week's log",
       {{"access.log", thisWeek}, {"ahead.log", threeDaysOn}}, {{"access.log", thisWeek}}, 30, clock},
      {"two groups of 2099 a month apart at the end of a week",
       {{"access.log", head(19800) + future(100) + ApacheLines(y2099 + 30, 100)}}, {{"access.log", head(19800)}},
       200, clock},
      {"1.04 % of the records a month before a week, 2000 lines of 2099 after it",
       {{"access.log", monthBefore + week + future(2000)}}, {{"access.log", monthBefore + week}}, 2000, clock},
  };
  ExpectTheSameAsWithout(dir, cases);
}

// The lines with each request's path, in the first `count` of them (all:
// -1), given a query: `query` itself, or where it is empty one of `length`
// random letters, so that those lines compress far worse than the rest.
std::string WithQueries(const std::string& lines, int count, const std::string& query, int length = 0) {
  std::string out;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  int k = 0;
  for (size_t from = 0; from < lines.size(); ++k) {
    const size_t end = lines.find('\n', from) + 1;
    std::string line = lines.substr(from, end - from);
    from = end;
    if (count >= 0 && k >= count) {
      out += line;
      continue;
    }
    std::string added = query;
    for (int i = 0; query.empty() && i < length; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      added += char((state >> 59) % 2 ? 'a' + (state >> 33) % 26 : 'A' + (state >> 33) % 26);
    }
    const size_t path = line.find(".html");
    out += line.substr(0, path + 5) + "?q=" + added + line.substr(path + 5);
  }
  return out;
}

// The first guess over whole files, before any line is read, leaves a file
// unread only where no records could keep it; every other file is read and
// the records decide. A file weighs the lines it holds, not its bytes: a
// small file of long lines, or of lines a little longer than the week's, a
// compressed week whose head compresses worse than the rest (or that opens
// with a scan of random paths) beside a small file of another year: that
// file is left out and counted, the week is analysed as alone. Groups at an
// end are left out while together they hold a stray's share.
TEST_F(RunFixture, TheFirstGuessLeavesUnreadNoFileTheRecordsWouldKeep) {
  const double clock = Day(2026, 12, 17) + 0.5;
  const double first = Day(2023, 10, 2) + 12 / 86400.0, jun2025 = Day(2025, 6, 1) + 0.5;
  // 20,000 lines, one every 30 seconds: a week.
  const std::string week = ApacheLines(first, 20000, 0.5);
  // Its first 300 lines with random queries: its first 64 KiB inflate at
  // about 9, the whole at 15.
  const std::string badHead = WithQueries(week, 300, "", 8);
  // A scan of 600 random paths in the hour before it: its head inflates at
  // about a quarter of the rest's ratio.
  const std::string scanned = WithQueries(ApacheLines(first - 1 / 24.0, 600, 0.1), -1, "", 60) + week;
  const auto later = [&](int lines) { return ApacheLines(jun2025, lines); };
  const std::vector<OddFiles> cases = {
      {"150 lines of 2025 with 1.5 KB queries beside the week",
       {{"week.log", week}, {"y2025.log", WithQueries(later(150), -1, std::string(1500, 'x'))}},
       {{"week.log", week}}, 150, clock},
      {"150 lines of 2025 with 1.5 KB queries beside the week as gzip",
       {{"week.log.gz", week, true}, {"y2025.log", WithQueries(later(150), -1, std::string(1500, 'x'))}},
       {{"week.log.gz", week, true}}, 150, clock},
      // 0.89 % of the records, 1.02 % of the bytes.
      {"180 lines of 2025 a little longer than the week's beside it",
       {{"week.log", week}, {"y2025.log", WithQueries(later(180), -1, "newsletter-2025-june")}},
       {{"week.log", week}}, 180, clock},
      {"190 lines of 2025 beside the week as gzip whose head compresses worse",
       {{"week.log.gz", badHead, true}, {"y2025.log", later(190)}}, {{"week.log.gz", badHead, true}}, 190, clock},
      {"120 lines of 2025 beside a gzip log that opens with a scan",
       {{"access.log.gz", scanned, true}, {"y2025.log", later(120)}}, {{"access.log.gz", scanned, true}}, 120,
       clock},
  };
  ExpectTheSameAsWithout(dir, cases);
}

// Groups at an end of the time are judged from the outermost in, each with
// those beyond it: of 150 lines 60 days before a week of 20,000 and 150
// lines 30 days before it, 150 of the 20,300 records are fewer than one in a
// hundred and 300 are not, so the outer group is a stray and the inner one
// is counted.
TEST_F(RunFixture, GroupsAtAnEndAreJudgedTogetherFromTheOutermostIn) {
  const double first = Day(2023, 10, 2) + 12 / 86400.0;
  const std::string content =
      ApacheLines(first - 60, 150) + ApacheLines(first - 30, 150) + ApacheLines(first, 20000, 0.5);
  std::vector<std::string> said;
  const RunFigures f = RunOverFiles(dir, "run", {{"access.log", content}}, Day(2026, 12, 17) + 0.5, &said);
  EXPECT_EQ(f.records, 20150);
  EXPECT_NEAR(f.lo, first - 30, 1e-6);
  EXPECT_NEAR(f.hi, first + 19999 * 0.5 / 1440.0, 1e-6);
  EXPECT_EQ(f.days, int(f.hi) - int(first - 30) + 2);
  EXPECT_EQ(said, std::vector<std::string>{"Lines outside the analysed time range, not counted: 150"});
}

// A year of traffic, and the year before it, in monthly logs: the range is
// the last year, the logs that end before it are named and not read, the
// lines before it in the log read are counted as left out, in one parsing.
TEST_F(RunFixture, ATwoYearArchiveKeepsItsLastYear) {
  const double clock = Day(2026, 12, 17) + 0.5;
  std::vector<LogFile> files;
  std::vector<double> times;  // every line's, in order
  std::vector<std::pair<double, std::string>> ends;  // each log's last time and name
  for (int month = 0; month < 24; ++month) {
    const double from = Day(2024 + month / 12, month % 12 + 1, 1) + 0.25;
    const int lines = 2000 + 100 * month;  // a site that grows
    const double step = 28.0 * 1440 / lines;  // minutes: four weeks each
    char name[32];
    std::snprintf(name, sizeof name, "access-%02d.log", month);
    files.push_back({name, ApacheLines(from, lines, step)});
    for (int k = 0; k < lines; ++k) times.push_back(from + k * step / 1440.0);
    ends.push_back({times.back(), name});
  }
  const double hi = times.back(), lo = hi - 365;
  std::vector<std::string> expected{"Too much data to analyze",
                                    "Forced last 1 year to analyze (use time range to adjust)"};
  for (const auto& [end, name] : ends)
    if (end < lo) expected.push_back("Log file outside the analysed time range, not read: $" + name);
  // The lines within the year, and those of the log it starts in before it.
  int64_t within = 0, before = 0;
  size_t file = 0;
  for (const double t : times) {
    while (t > ends[file].first) ++file;
    if (t >= lo)
      ++within;
    else if (ends[file].first >= lo)
      ++before;
  }
  if (before > 0) expected.push_back("Lines outside the analysed time range, not counted: " + std::to_string(before));
  std::vector<std::string> said;
  const RunFigures f = RunOverFiles(dir, "run", files, clock, &said);
  EXPECT_EQ(f.records, within);
  // The lines tell whole seconds.
  EXPECT_NEAR(f.lo, lo, 1 / 86400.0);
  EXPECT_NEAR(f.hi, hi, 1 / 86400.0);
  EXPECT_EQ(f.days, int(hi) - int(lo) + 2);
  EXPECT_EQ(said, expected);
  EXPECT_EQ(f.parsings, 1);
}

// A group of lines stamped far from the rest at either end of a log, ahead
// of the clock, 30 days before the first or after the last (a stray's
// share), costs what the same group among the lines costs: the log is read
// once, plain or compressed, read for the first time or again with its
// tail remembered; the bytes taken from it stay within a twentieth of its
// size on disk, and the figures are those of the log without the group. A
// group at the start that the counting meets first stops the parsing at
// once, which is made again after it.
TEST_F(RunFixture, AStrayGroupAtEitherEndOfALogIsReadOnce) {
  const double clock = Day(2026, 12, 17) + 0.5;
  const double first = Day(2023, 10, 2) + 12 / 86400.0, y2099 = Day(2099, 6, 1) + 0.5;
  const int count = 20000;
  const std::string week = ApacheLines(first, count, 0.5);
  const double last = first + (count - 1) * 0.5 / 1440.0;
  struct Case {
    const char* name;
    std::string content;
    int outside;
    int parsings;  // begun
  };
  const Case cases[] = {
      {"300 lines of 2099 at the end", week + ApacheLines(y2099, 300), 300, 1},
      {"300 lines of 2099 at the start", ApacheLines(y2099, 300) + week, 300, 1},
      {"150 lines 30 days after the last at the end", week + ApacheLines(last + 30, 150), 150, 1},
      {"150 lines 30 days before the first at the start", ApacheLines(first - 30, 150) + week, 150, 2},
  };
  RunOptions options;
  options.utcClock = clock;
  // A run of `runModule` over the log at `path`, and the bytes it took from it.
  const auto run = [](vAModule& runModule, const std::string& path, int64_t& taken) {
    CaptureLink runLink;
    ListLister lister({path});
    const int64_t before = LogFileBytesTaken();
    EXPECT_EQ(runModule.RunAnalysis(&lister, false), 0);
    taken = LogFileBytesTaken() - before;
    return FiguresOf(runModule, runLink);
  };
  // What the opening of a compressed log and a look at its head may take
  // more: its reader takes its input this much at a time. And what a
  // parsing that stops has read ahead of its counting: a few blocks of
  // content, of a compressed log that much less on disk as it inflates.
  constexpr int64_t kCompressedInput = 65536, kReadAhead = 1 << 20;
  for (bool gz : {false, true}) {
    const auto write = [&](const std::string& name, const std::string& content) {
      return gz ? dir.WriteGz(name + ".gz", content) : dir.Write(name, content);
    };
    vAModule cleanModule(options);
    int64_t cleanTaken = 0;
    const std::string cleanPath = write("clean.log", week);
    const RunFigures clean = run(cleanModule, cleanPath, cleanTaken);
    EXPECT_EQ(clean.parsings, 1);
    if (!gz) {
      EXPECT_LE(double(cleanTaken), 1.05 * double(std::filesystem::file_size(cleanPath)));
    }
    for (const Case& c : cases) {
      const std::string path = write("access.log", c.content);
      const double size = double(std::filesystem::file_size(path));
      vAModule runModule(options);
      for (int i = 0; i < runModule.readers.count; ++i)
        if (auto* reader = dynamic_cast<vGzReader*>(runModule.readers.itemPtrs.data[i]))
          reader->settleNanoseconds = -10000000000;  // every file counts as settled
      for (const char* reading : {"read for the first time", "read again"}) {
        SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip, " : ", ") + reading);
        int64_t taken = 0;
        const RunFigures odd = run(runModule, path, taken);
        ExpectTheSameLessOutside(odd, clean, c.outside);
        EXPECT_EQ(odd.parsings, c.parsings);
        // Within a twentieth of the log's size of what the log without the
        // group took; a plain log read once within a twentieth of its size.
        const double ratio = double(c.content.size()) / size;
        const double more = (gz ? kCompressedInput : 0) + (c.parsings > 1 ? kReadAhead / ratio : 0);
        EXPECT_LE(double(taken), double(cleanTaken) + 0.05 * size + more);
        if (!gz && c.parsings == 1) {
          EXPECT_LE(double(taken), 1.05 * size);
        }
      }
    }
  }
}

// A parsing begun again after a group at its first log's start keeps
// nothing of the one that stopped, whatever that one read with and left:
// a W3C log, a first log with more after it, plain or compressed, count as
// the logs without the group; a run after such a run by the same module
// counts as a module of its own; the filtered output holds what the run
// over the log without the group writes.
TEST_F(RunFixture, AParsingBegunAgainKeepsNothingOfTheOneThatStopped) {
  const double clock = Day(2026, 12, 17) + 0.5;
  const double first = Day(2023, 10, 2) + 12 / 86400.0;
  const std::string group = ApacheLines(first - 30, 20), early = ApacheLines(first, 4000, 1);
  const std::string later = ApacheLines(first + 4000 / 1440.0, 2000, 2);
  const std::string w3c = W3CLines(first, 4000);
  const std::vector<OddFiles> cases = {
      {"a W3C log", {{"ex.log", kW3CHead + W3CLines(first - 30, 20) + w3c}}, {{"ex.log", kW3CHead + w3c}}, 20, clock},
      {"the first of two logs",
       {{"a.log", group + early}, {"b.log", later}},
       {{"a.log", early}, {"b.log", later}},
       20,
       clock},
      {"the first of two compressed logs",
       {{"a.log.gz", group + early, true}, {"b.log.gz", later, true}},
       {{"a.log.gz", early, true}, {"b.log.gz", later, true}},
       20,
       clock},
  };
  for (const OddFiles& c : cases) {
    SCOPED_TRACE(c.name);
    const RunFigures odd = RunOverFiles(dir, "odd", c.files, clock);
    EXPECT_EQ(odd.parsings, 2);
    ExpectTheSameLessOutside(odd, RunOverFiles(dir, "without", c.without, clock), c.outside);
  }

  // One module: a run over the log with the group, writing the filtered
  // output, then one over the log without it.
  RunOptions options;
  options.utcClock = clock;
  const auto runOver = [&](vAModule& runModule, const std::string& name, const std::string& content,
                           std::string* filtered) {
    const std::string out = dir.Path(name + ".filtered");
    runModule.siteSettings.generateFilteredOutput = filtered != nullptr;
    runModule.siteSettings.filteredOutputPath = AnsiString(out);
    CaptureLink runLink;
    ListLister lister({dir.Write(name, content)});
    EXPECT_EQ(runModule.RunAnalysis(&lister, false), 0);
    if (filtered) *filtered = logtest::ReadWhole(out);
    return FiguresOf(runModule, runLink);
  };
  vAModule alone(options), clean(options), again(options);
  std::string cleanOutput, oddOutput;
  const RunFigures without = runOver(clean, "clean.log", early, &cleanOutput);
  const RunFigures odd = runOver(again, "odd.log", group + early, &oddOutput);
  EXPECT_EQ(odd.parsings, 2);
  ExpectTheSameLessOutside(odd, without, 20);
  EXPECT_EQ(std::count(oddOutput.begin(), oddOutput.end(), '\n'), 4000);
  EXPECT_TRUE(oddOutput == cleanOutput);
  const RunFigures after = runOver(again, "later.log", later, nullptr);
  const RunFigures own = runOver(alone, "later.log", later, nullptr);
  EXPECT_EQ(after.records, own.records);
  EXPECT_TRUE(after.dump == own.dump);
}

// What the rule of the clock leaves as it was: records that mostly lie after
// the clock tell that the clock is wrong, and are judged as ever; a range of
// past records longer than a year is cut to its last year whatever the
// clock.
TEST_F(RunFixture, AClockGoneWrongChangesNothing) {
  const double clock = Day(2026, 12, 17) + 0.5;
  const double y2099 = Day(2099, 6, 1) + 0.5, oct2 = Day(2023, 10, 2) + 12 / 86400.0;
  const double thisWeek = clock - 7, old = Day(2021, 3, 1) + 0.5;
  struct Case {
    const char* name;
    std::vector<LogFile> files;
    double clock;
    int records;
    double lo, hi;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"a week stamped in 2099 alone", {{"access.log", ApacheLines(y2099, 2000, 5)}}, clock, 2000, y2099,
       y2099 + 1999 * 5 / 1440.0, {}},
      // Fewer than half of the lines lie before it: the clock is wrong.
      {"the clock set back into a log's first half, an old archive before it",
       {{"old.log", ApacheLines(old, 2000, 5)}, {"access.log", ApacheLines(oct2, 2000, 5)}},
       oct2 + 2.5,
       2000,
       oct2 + 1999 * 5 / 1440.0 - 365,
       oct2 + 1999 * 5 / 1440.0,
       {"Too much data to analyze", "Forced last 1 year to analyze (use time range to adjust)",
        "Log file outside the analysed time range, not read: $old.log"}},
      // Half of them do: the clock holds, and the lines more than a day after
      // it are no requests.
      {"the clock set back into a log's middle, an old archive before it",
       {{"old.log", ApacheLines(old, 2000, 5)}, {"access.log", ApacheLines(oct2, 2000, 5)}},
       oct2 + 3.5 + 2.5 / 1440,
       1297,
       oct2 + 1296 * 5 / 1440.0 - 365,
       oct2 + 1296 * 5 / 1440.0,
       {"Too much data to analyze", "Forced last 1 year to analyze (use time range to adjust)",
        "Log file outside the analysed time range, not read: $old.log",
        "Lines outside the analysed time range, not counted: 703"}},
      {"an old log of 2021 beside this week",
       {{"old.log", ApacheLines(old, 2000, 5)}, {"access.log", ApacheLines(thisWeek, 2000, 5)}},
       clock,
       2000,
       thisWeek + 1999 * 5 / 1440.0 - 365,
       thisWeek + 1999 * 5 / 1440.0,
       {"Too much data to analyze", "Forced last 1 year to analyze (use time range to adjust)",
        "Log file outside the analysed time range, not read: $old.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> said;
    const RunFigures f = RunOverFiles(dir, "run", c.files, c.clock, &said);
    EXPECT_EQ(f.records, c.records);
    EXPECT_NEAR(f.lo, c.lo, 1e-6);
    EXPECT_NEAR(f.hi, c.hi, 1e-6);
    EXPECT_EQ(f.days, int(c.hi) - int(c.lo) + 2);
    EXPECT_EQ(said, c.said);
  }
}

// A file not read because it starts as another does (a copy grown longer)
// still counts for the range: beside a small log far from the rest, its
// span keeps that log from being a stray and sets the range's end.
TEST_F(RunFixture, ASkippedCopysSpanIsNoStray) {
  const double oct2 = Day(2023, 10, 2) + 12 / 86400.0, later = oct2 + 30;
  const std::vector<LogFile> files = {{"access.log", ApacheLines(oct2, 1000, 10)},
                                      {"small.log", ApacheLines(later, 1)},
                                      {"small-copy.log", ApacheLines(later, 30, 1440)}};
  std::vector<std::string> said;
  const RunFigures f = RunOverFiles(dir, "run", files, Day(2026, 12, 17), &said);
  EXPECT_NEAR(f.lo, oct2, 1e-6);
  EXPECT_NEAR(f.hi, later + 29, 1e-6);
  EXPECT_TRUE(said.empty());
}

// The run's own clock is the machine's in UTC, whatever the local zone: a
// W3C log written in local time at +14:00 (its times as written) reads up
// to 14 hours ahead of it, and a day's margin keeps its lines, here beside
// an older log that makes them a group of their own.
TEST_F(RunFixture, ALogInLocalTimeAheadOfUtcIsNoFuture) {
  struct ZoneAt {
    std::string was;
    bool had = false;
    explicit ZoneAt(const char* zone) {
      if (const char* tz = std::getenv("TZ")) {
        was = tz;
        had = true;
      }
      setenv("TZ", zone, 1);
      tzset();
    }
    ~ZoneAt() {
      if (had) {
        setenv("TZ", was.c_str(), 1);
      } else {
        unsetenv("TZ");
      }
      tzset();
    }
  } zone("Etc/GMT+12");
  const double now = RunClockOf(RunOptions());
  const std::string older = ApacheLines(now - 12, 1000, 1);
  // 100 lines, one every 36 seconds, up to 15 hours ahead of the clock.
  const std::string w3c = kW3CHead + W3CLines(now + 14 / 24.0, 100, 0.6);
  std::vector<std::string> said;
  const RunFigures f = RunOverFiles(dir, "run", {{"access.log", older}, {"ex.log", w3c}}, 0, &said);
  EXPECT_EQ(f.records, 1100);
  EXPECT_TRUE(said.empty());
}

// A parsing that stands counts nothing the cut to the last year leaves out:
// a record six hours past the last line moves the year's end, and with it
// its start, past a record the first parsing counted on that start's day;
// the statistics are those of a run over that range set by hand.
TEST_F(RunFixture, TheCutToTheLastYearFollowsTheRecordsEnd) {
  const double first = Day(2022, 1, 1) + 0.5;
  const int count = 400;  // one a day at noon
  const double last = first + count - 1;
  const std::string content = WithLineAt(ApacheLines(first, count, 1440), 0.5, ApacheLines(last + 0.25, 1));
  vAModule runModule;
  CaptureLink runLink;
  const std::string path = RunOver(runModule, "access.log", content, false);
  EXPECT_NEAR(runModule.filter.hiDate, last + 0.25, 1e-6);
  EXPECT_NEAR(runModule.filter.loDate, last + 0.25 - 365, 1e-6);
  // The days from the 36th on, and the line past the end; the 35th's noon
  // lies six hours before the range.
  EXPECT_EQ(runModule.info.linesProcessed, 366);
  EXPECT_EQ(runLink.MessagesStartingWith("Lines outside"),
            std::vector<std::string>{"Lines outside the analysed time range, not counted: 35"});
  std::string dump;
  DumpStatistics(runModule.info, dump);
  EXPECT_TRUE(DumpOverRange(path, runModule.filter.loDate, runModule.filter.hiDate, nullptr) == dump);
}

// A log that starts at midnight sharp counts its first line in its own day,
// in one parsing, as a run over its range set by hand does; a line from the
// day before among its lines opens that day.
TEST_F(RunFixture, ALogFromMidnightOnCountsItsFirstLineInItsOwnDay) {
  const double midnight = Day(2023, 10, 2);
  const std::string lines = ApacheLines(midnight, 600, 10);
  const double last = midnight + 599 * 10 / 1440.0;
  struct Case {
    const char* name;
    std::string content;
    int records;
    double lo;
  };
  const Case cases[] = {
      {"from midnight on", lines, 600, midnight},
      {"and a line a minute before it", WithLineAt(lines, 0.5, ApacheLines(midnight - 1 / 1440.0, 1)), 601,
       midnight - 1 / 1440.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vAModule runModule;
    CaptureLink runLink;
    const std::string path = dir.Write("access.log", c.content);
    ListLister lister({path});
    ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
    EXPECT_EQ(runModule.info.linesProcessed, c.records);
    EXPECT_NEAR(runModule.filter.loDate, c.lo, 1e-9);
    EXPECT_NEAR(runModule.filter.hiDate, last, 1e-6);
    ASSERT_GT(runModule.info.dates.count, 0);
    EXPECT_EQ(runModule.info.dates.itemPtrs.data[0]->startTime, std::floor(c.lo));
    std::string dump;
    DumpStatistics(runModule.info, dump);
    EXPECT_TRUE(DumpOverRange(path, runModule.filter.loDate, runModule.filter.hiDate, nullptr) == dump);
  }
  // In time order, the one parsing.
  CaptureLink runLink;
  vAModule runModule;
  ListLister lister({dir.Write("access.log", lines)});
  ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(ParsingsOf(runLink), 1);
}

// A stopped run's range holds what the counting got to and the span the
// file's ends tell, and nothing of a line it set aside: one stamped far from
// the rest, or one beyond the week after the span that a line within it
// would chain on to.
TEST_F(RunFixture, AStoppedRunKeepsTheRangeOfWhatItRead) {
  const double first = Day(2009, 1, 1);
  const std::string lines = ApacheLines(first, 2500);
  const double last = first + 2499 / 1440.0;
  struct Case {
    const char* name;
    std::string content;
    int records;
    double hi;
  };
  const Case cases[] = {
      {"a line of 2099 read", WithLineAt(lines, 0.2, ApacheLines(Day(2099, 6, 1), 1)), 1000, last},
      {"a line six days after the end and one twelve days after read",
       WithLineAt(WithLineAt(lines, 0.1, ApacheLines(last + 6, 1)), 0.2, ApacheLines(last + 12, 1)), 1000, last + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vAModule runModule;
    CaptureLink runLink;
    runLink.onProgress = [&](const std::string&, int percent) {
      if (percent == -1) runModule.stopRequested = 1;
    };
    ListLister lister({dir.Write("access.log", c.content)});
    ASSERT_EQ(runModule.RunAnalysis(&lister, false), 0);
    EXPECT_EQ(runModule.info.linesProcessed, c.records);
    EXPECT_FALSE(runModule.info.wholeRange.finished);
    EXPECT_EQ(runModule.filter.loDate, first);
    EXPECT_NEAR(runModule.filter.hiDate, c.hi, 1e-6);
    // The days of the range and the day after its end.
    EXPECT_EQ(runModule.info.dates.count, int(c.hi) - int(first) + 2);
    EXPECT_TRUE(runLink.MessagesStartingWith("Too much").empty());
    EXPECT_TRUE(runLink.MessagesStartingWith("Lines outside").empty());
  }
}

// A W3C line cut short before its date (the date written last) has a time
// of day and no date: no time at all for the span and the range, whether it
// is the file's first line, its last or one among the rest. It is told with
// the lines the range leaves out.
TEST_F(RunFixture, ATimeWithoutADateWidensNothing) {
  const std::string fields = "#Fields: time c-ip cs-method cs-uri-stem sc-status sc-bytes date\n";
  std::string whole;
  for (int i = 0; i < 4; ++i)
    whole += "10:1" + std::to_string(i) + ":00 1.2.3.4 GET /p" + std::to_string(i) + ".html 200 100 2024-10-02\n";
  const std::string cut = "10:14:00 1.2.3.5 GET /cut\n";
  const double tenTen = Day(2024, 10, 2) + 10 / 24.0 + 10 / 1440.0;
  const size_t twoLines = whole.find('\n', whole.find('\n') + 1) + 1;
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"last", fields + whole + cut},
      {"first", fields + cut + whole},
      {"among the rest", fields + whole.substr(0, twoLines) + cut + whole.substr(twoLines)},
  };
  for (const Case& c : cases) {
    for (bool gz : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      vAModule runModule;
      CaptureLink runLink;
      RunOver(runModule, "u_ex.log", c.content, gz);
      EXPECT_EQ(runModule.info.linesProcessed, 4);
      EXPECT_NEAR(runModule.filter.loDate, tenTen, 1e-6);
      EXPECT_NEAR(runModule.filter.hiDate, tenTen + 3 / 1440.0, 1e-6);
      EXPECT_EQ(runModule.info.dates.count, 2);
      EXPECT_TRUE(runLink.MessagesStartingWith("Too much").empty());
      EXPECT_EQ(runLink.MessagesStartingWith("Lines outside"),
                std::vector<std::string>{"Lines outside the analysed time range, not counted: 1"});
    }
  }
}

// A log whose first line is empty, or the rest of a line cut off (a copy
// made mid-line, a rotation that left a fragment), before a request whose
// protocol lies far into its line: the sample reads on to that line's end,
// plain or compressed, and every request is counted.
TEST_F(RunFixture, ABlankOrCutFirstLineBeforeALongRequestKeepsTheLogReadable) {
  const std::string request = "10.1.1.1 - - [02/Oct/2024:09:00:00 +0000] \"GET /search?q=" + std::string(600, 'w') +
                              " HTTP/1.1\" 200 10 \"-\" \"agent\"\n";
  const std::string rest = ApacheLines(Day(2024, 10, 2) + 10 / 24.0, 10);
  const std::string fragment = " Gecko/20100101 Firefox/125.0\"\n";
  ASSERT_EQ(fragment.size(), 31u);
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"an empty line", "\n" + request + rest},
      {"an empty line ended CR LF", "\r\n" + request + rest},
      {"a fragment of 31 bytes", fragment + request + rest},
      {"empty lines and fragments", "\n" + fragment + "\n\n" + fragment + request + rest},
  };
  for (const Case& c : cases) {
    for (bool gz : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      vAModule runModule;
      CaptureLink runLink;
      RunOver(runModule, "access.log", c.content, gz);
      EXPECT_EQ(runModule.info.linesProcessed, 11);
      EXPECT_TRUE(runLink.MessagesStartingWith("Log file skipped").empty());
    }
  }
}

// The sample reads on no further than 1 MiB: a first line's "HTTP" that ends
// within it is found, one that ends a byte past it is not, and the log is
// skipped with its reason; plain or compressed.
TEST_F(RunFixture, TheSampleReadsOnNoFurtherThanItsLimit) {
  const std::string start = "10.1.1.1 - - [02/Oct/2024:09:00:00 +0000] \"GET /q?";
  const std::string rest = ApacheLines(Day(2024, 10, 2) + 10 / 24.0, 10);
  // A first line whose "HTTP" ends `end` bytes into the content.
  const auto firstLine = [&](size_t end) {
    return start + std::string(end - start.size() - 5, 'x') + " HTTP/1.1\" 200 10 \"-\" \"agent\"\n";
  };
  // 1 MiB, as told to the user; not the constant, which a slip could change.
  const size_t limit = size_t(1) << 20;
  struct Case {
    const char* name;
    size_t httpEnd;
    bool read;
  };
  const Case cases[] = {
      {"\"HTTP/1.1\" ends at the limit", limit - 4, true},
      {"\"HTTP/1.1\" ends a byte past the limit", limit - 3, true},
      {"\"HTTP\" ends at the limit", limit, true},
      {"\"HTTP\" ends a byte past the limit", limit + 1, false},
  };
  for (const Case& c : cases) {
    const std::string content = firstLine(c.httpEnd) + rest;
    ASSERT_EQ(content.find("HTTP") + 4, c.httpEnd);
    for (bool gz : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gz ? ", gzip" : ""));
      vAModule runModule;
      CaptureLink runLink;
      const std::string path = RunOver(runModule, "access.log", content, gz);
      EXPECT_EQ(runModule.info.linesProcessed, c.read ? 11 : 0);
      EXPECT_EQ(runLink.MessagesStartingWith("Log file skipped"),
                c.read ? std::vector<std::string>{}
                       : std::vector<std::string>{"Log file skipped: " + path +
                                                  " (not a log format this program reads)"});
    }
  }
}

TEST_F(RunFixture, AFileWithoutATimedLineIsSkippedWithAMessage) {
  const std::string timed = Log("timed.log", Day(2009, 1, 1), 10);
  const std::string untimed = dir.Write("untimed.log", "10.0.0.1 - - \"GET /a.html HTTP/1.1\" 200 5 \"-\" \"agent\"\n");
  ListLister lister({untimed, timed});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(Parsed(), std::vector<std::string>{timed});
  EXPECT_EQ(link.MessagesStartingWith("No line with a time found, file skipped: "),
            std::vector<std::string>{"No line with a time found, file skipped: " + untimed});
}

// A file the run cannot open, a binary one, a folder: each is named with its
// reason, in the lister's order, and the readable logs are read all the same.
// The modes bind an ordinary user only, so the run is made as one.
TEST_F(RunFixture, EverySkippedFileIsNamedWithItsReason) {
  const std::string good = Log("a.log", Day(2009, 1, 1), 10);
  const std::string locked = Log("b.log", Day(2009, 1, 2), 10);
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += char((i * 7919 + 13) % 256);
  const std::string binary = dir.Write("c.log", junk);
  const std::string lockedGz = dir.WriteGz("d.log.gz", ApacheLines(Day(2009, 1, 3), 10));
  const std::string folder = dir.Path("e.log");
  std::filesystem::create_directory(folder);
  const std::string later = Log("f.log", Day(2009, 1, 4), 5);
  testsupport::HandToUnprivileged(dir.Path(""));
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(::chmod(lockedGz.c_str(), 0), 0);
  testsupport::RunUnprivileged([&] {
    vAModule runModule;
    CaptureLink runLink;
    ListLister lister({good, locked, binary, lockedGz, folder, later});
    EXPECT_EQ(runModule.RunAnalysis(&lister, false), 0);
    EXPECT_EQ(runLink.MessagesStartingWith("Log file skipped: "),
              (std::vector<std::string>{"Log file skipped: " + locked + " (Permission denied)",
                                        "Log file skipped: " + binary + " (not a log format this program reads)",
                                        "Log file skipped: " + lockedGz + " (Permission denied)",
                                        "Log file skipped: " + folder + " (Is a directory)"}));
    std::vector<std::string> parsed;
    for (const auto& m : runLink.MessagesStartingWith("Parsing ")) parsed.push_back(m.substr(8));
    EXPECT_EQ(parsed, (std::vector<std::string>{good, later}));
    EXPECT_EQ(runModule.info.linesProcessed, 15);
    EXPECT_FALSE(runModule.noLogReadable);
  });
}

// A pipe (plain or named as a compressed log), a device and a socket among
// the logs: each is skipped with its line before any reader opens it (a pipe
// nobody writes to would keep the run waiting for ever), and the log beside
// them is read.
TEST_F(RunFixture, PipesDevicesAndSocketsAreSkippedWithoutWaiting) {
  const std::string good = Log("a.log", Day(2009, 1, 1), 10);
  const std::string pipe = dir.Path("p.log");
  const std::string pipeGz = dir.Path("q.log.gz");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(pipeGz.c_str(), 0600), 0);
  const std::string socketPath = dir.Path("s.log");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::vector<std::string> special = {pipe, pipeGz, "/dev/null", socketPath};
  std::vector<std::string> names = special;
  names.insert(names.begin() + 2, good);
  ListLister lister(names);
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  ::close(sock);
  std::vector<std::string> expected;
  for (const std::string& name : special) expected.push_back("Log file skipped: " + name + " (not a regular file)");
  EXPECT_EQ(link.MessagesStartingWith("Log file skipped: "), expected);
  EXPECT_EQ(Parsed(), std::vector<std::string>{good});
  EXPECT_EQ(module.info.linesProcessed, 10);
}

// A log named whole (no wildcard) that is not there is named with the
// system's reason, after the count of the files found; one named in two
// places is told once, and a mask that matches nothing says nothing.
TEST_F(RunFixture, ANamedLogThatIsNotThereIsSkippedWithTheSystemsReason) {
  const std::string good = Log("a.log", Day(2009, 1, 1), 10);
  std::filesystem::create_directory(dir.Path("e.log"));
  vLogSourcer sources;
  sources.items.DeleteAll();
  for (const std::string& text : {good + ";" + dir.Path("gone.log") + ";" + dir.Path("nodir/x.log"),
                                  dir.Path("e.log") + ";" + good + "/x.log;" + dir.Path("*.none") + ";" +
                                      dir.Path("gone.log")}) {
    auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &sources));
    ASSERT_NE(disk, nullptr);
    disk->pathOrMasks = AnsiString(text);
    sources.items.Add(disk);
  }
  EXPECT_EQ(module.RunAnalysis(&sources, false), 0);
  const std::vector<std::string> skipped = {
      "Log file skipped: " + dir.Path("gone.log") + " (No such file or directory)",
      "Log file skipped: " + dir.Path("nodir/x.log") + " (No such file or directory)",
      "Log file skipped: " + dir.Path("e.log") + " (Is a directory)",
      "Log file skipped: " + good + "/x.log (Not a directory)",
  };
  EXPECT_EQ(link.MessagesStartingWith("Log file skipped: "), skipped);
  const auto found = std::find(link.messages.begin(), link.messages.end(), "Found 1 log file(s).");
  ASSERT_NE(found, link.messages.end());
  EXPECT_EQ(*(found + 1), skipped[0]);
  EXPECT_EQ(Parsed(), std::vector<std::string>{good});
  EXPECT_EQ(module.info.linesProcessed, 10);
}

TEST_F(RunFixture, OverlappingFilesAreAllRead) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 3 * 24, 60);
  const std::string b = Log("b.log", Day(2009, 1, 2), 10);
  const std::string c = Log("c.log", Day(2009, 1, 1) + 0.5, 10);
  ListLister lister({b, a, c});
  module.RunAnalysis(&lister, false);
  EXPECT_EQ(Parsed(), (std::vector<std::string>{a, c, b}));
}

TEST_F(RunFixture, AutomaticRangeOverAYearIsCutToTheLastYear) {
  const std::string old = Log("old.log", Day(2008, 1, 1), 5);
  const std::string mid = Log("mid.log", Day(2008, 8, 1), 5);
  const std::string last = Log("last.log", Day(2009, 2, 4), 5);
  ListLister lister({old, mid, last});
  module.RunAnalysis(&lister, false);
  const double end = Day(2009, 2, 4) + 4.0 / 1440;
  EXPECT_NEAR(module.filter.hiDate, end, 1e-9);
  EXPECT_NEAR(module.filter.loDate, end - 365, 1e-9);
  const auto cut = link.MessagesStartingWith("Too much");
  ASSERT_EQ(cut.size(), 1u);
  const auto found = std::find(link.messages.begin(), link.messages.end(), "Too much data to analyze");
  ASSERT_NE(found + 1, link.messages.end());
  EXPECT_EQ(*(found + 1), "Forced last 1 year to analyze (use time range to adjust)");
  EXPECT_EQ(Parsed(), (std::vector<std::string>{mid, last}));
  // Three files, the first of them not read: still three progress steps.
  EXPECT_EQ(link.progress[3], (ProgressStep{"Parsing log files 0 from 3", 0}));
}

TEST_F(RunFixture, ExactlyOneYearIsNotCut) {
  const std::string a = Log("a.log", Day(2008, 1, 1), 1);
  const std::string b = Log("b.log", Day(2008, 1, 1) + 365, 1);
  ListLister lister({a, b});
  module.RunAnalysis(&lister, false);
  EXPECT_TRUE(link.MessagesStartingWith("Too much").empty());
  EXPECT_EQ(module.filter.loDate, Day(2008, 1, 1));
  EXPECT_EQ(Parsed().size(), 2u);
}

TEST_F(RunFixture, FixedRangeDropsFilesOutsideIt) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 10);
  const std::string b = Log("b.log", Day(2009, 1, 5), 10);
  const std::string c = Log("c.log", Day(2009, 1, 9), 10);
  module.filter.autoDetectTimeRange = false;
  module.filter.loDate = Day(2009, 1, 4);
  module.filter.hiDate = Day(2009, 1, 6);
  ListLister lister({a, b, c});
  module.RunAnalysis(&lister, false);
  EXPECT_EQ(Parsed(), std::vector<std::string>{b});
  EXPECT_EQ(module.info.dates.count, 3);
  EXPECT_EQ(module.filter.loDate, Day(2009, 1, 4));
  EXPECT_EQ(link.progress[3], (ProgressStep{"Parsing log files 0 from 1", 0}));
}

TEST_F(RunFixture, DetectOnlyStoresTheRangeAndReadsNothing) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 10);
  const std::string b = Log("b.log", Day(2009, 3, 1), 10);
  module.filter.loDate = 5;
  module.filter.hiDate = 6;
  module.siteSettings.generateFilteredOutput = true;
  module.siteSettings.filteredOutputPath = AnsiString(dir.Path("filtered.log"));
  ListLister lister({b, a});
  EXPECT_EQ(module.RunAnalysis(&lister, true), 0);
  EXPECT_EQ(module.filter.detectedLoDate, Day(2009, 1, 1));
  EXPECT_NEAR(module.filter.detectedHiDate, Day(2009, 3, 1) + 9.0 / 1440, 1e-9);
  EXPECT_EQ(module.filter.loDate, 5);
  EXPECT_EQ(module.filter.hiDate, 6);
  EXPECT_TRUE(Parsed().empty());
  EXPECT_EQ(link.progress.back(), (ProgressStep{"Ok", 100}));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("filtered.log")));
  EXPECT_EQ(module.info.linesProcessed, 0);
}

TEST_F(RunFixture, StopBetweenFilesSkipsTheRestAndTheFinish) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 10);
  const std::string b = Log("b.log", Day(2009, 1, 2), 10);
  link.onProgress = [&](const std::string& text, int) {
    if (text == "Parsing log files 0 from 2") module.stopRequested = 1;
  };
  ListLister lister({a, b});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(Parsed(), std::vector<std::string>{a});
  EXPECT_EQ(link.progress[link.progress.size() - 2], (ProgressStep{"Sorting data...", 95}));
  EXPECT_EQ(link.progress.back(), (ProgressStep{"Finished.", 100}));
  EXPECT_FALSE(module.info.wholeRange.finished);
  EXPECT_EQ(module.info.linesProcessed, 10);
}

TEST_F(RunFixture, StopInsideAFileEndsItAtTheNextLineEnd) {
  const std::string a = Log("a.log", Day(2009, 1, 1), 2500);
  link.onProgress = [&](const std::string&, int percent) {
    if (percent == -1) module.stopRequested = 1;
  };
  ListLister lister({a});
  module.RunAnalysis(&lister, false);
  EXPECT_EQ(module.info.linesProcessed, 1000);
  EXPECT_FALSE(module.info.wholeRange.finished);
}

TEST_F(RunFixture, CompletedRunFinishesTheStatistics) {
  ListLister lister({Log("a.log", Day(2009, 1, 1), 10)});
  module.RunAnalysis(&lister, false);
  EXPECT_TRUE(module.info.wholeRange.finished);
}

TEST_F(RunFixture, StopFlagIsClearedAtTheStart) {
  module.stopRequested = 1;
  ListLister lister({Log("a.log", Day(2009, 1, 1), 10)});
  module.RunAnalysis(&lister, false);
  EXPECT_EQ(module.info.linesProcessed, 10);
}

TEST_F(RunFixture, FilteredOutputIsMadeAnewEachRun) {
  const std::string out = dir.Path("sub/dir/filtered.log");
  module.siteSettings.generateFilteredOutput = true;
  module.siteSettings.filteredOutputPath = AnsiString(out);
  ListLister lister({Log("a.log", Day(2009, 1, 1), 10)});
  module.RunAnalysis(&lister, false);
  EXPECT_TRUE(link.HasMessage("Filtered output file:" + out));
  EXPECT_EQ(module.filteredOutput, nullptr);
  // Wherever it lies, it is no file of the report.
  EXPECT_EQ(module.repTargeter.notReportFiles, std::vector<AnsiString>{AnsiString(out)});
  const std::string first = logtest::ReadWhole(out);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 10);
  module.RunAnalysis(&lister, false);
  EXPECT_EQ(logtest::ReadWhole(out), first);
}

TEST_F(RunFixture, FilteredOutputThatCannotBeMadeIsNamedAndTheRunGoesOn) {
  const std::string blocker = dir.Write("plain-file", "x");
  module.siteSettings.generateFilteredOutput = true;
  module.siteSettings.filteredOutputPath = AnsiString(blocker + "/filtered.log");
  ListLister lister({Log("a.log", Day(2009, 1, 1), 10)});
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_TRUE(link.HasMessage("Can not create filtered output file:" + blocker + "/filtered.log"));
  EXPECT_EQ(module.info.linesProcessed, 10);
  EXPECT_TRUE(module.repTargeter.notReportFiles.empty());
}

// A filtered output that is one of the logs the sources name whole would be
// made anew over it before the listing: the run is refused before anything
// is made, deleted or read, whatever spelling names the log or the output.
TEST_F(RunFixture, AFilteredOutputThatIsALogNamedWholeIsRefused) {
  const std::string log = Log("a.log", Day(2009, 1, 1), 10);
  const std::string bytes = logtest::ReadWhole(log);
  std::filesystem::create_directory_symlink(dir.Path(""), dir.Path("alias"));
  struct Case {
    const char* what;
    std::string source, output;
  } cases[] = {
      {"its own path", log, log},
      {"the output spelt through a link", log, dir.Path("alias/a.log")},
      {"the source spelt through a link, with a step back", dir.Path("alias/x/../a.log"), log},
      {"among other pieces of the source", dir.Path("*.gz") + ";" + log, dir.Path("alias/./a.log")},
      {"a log not there yet", dir.Path("later.log"), dir.Path("sub/../later.log")},
  };
  module.siteSettings.generateFilteredOutput = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vLogSourcer sources;
    auto* disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &sources));
    disk->pathOrMasks = AnsiString(c.source);
    sources.items.Add(disk);
    module.siteSettings.filteredOutputPath = AnsiString(c.output);
    link.messages.clear();
    link.progress.clear();
    EXPECT_EQ(module.RunAnalysis(&sources, false), kRunRefused);
    EXPECT_EQ(link.messages,
              std::vector<std::string>{"The filtered output file is one of the logs to analyse: " + c.output});
    EXPECT_TRUE(link.progress.empty());
    EXPECT_EQ(logtest::ReadWhole(log), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("later.log")));
    // Finding the files' spans writes no filtered output: it goes on.
    EXPECT_NE(module.RunAnalysis(&sources, true), kRunRefused);
  }
}

// A filtered output kept beside the logs, where a mask of the sources lists
// it, is made anew (and skipped as empty) while it is what a run wrote there,
// however it is spelt. Any other non-empty file there is a log: one that holds
// text nothing remembers, last run's output changed by hand since, or one a
// module that remembers nothing finds (the first run after an update); the run
// is refused before anything is made, and runs again once it is removed.
TEST_F(RunFixture, AFilteredOutputListedOnlyThroughAMaskIsSkippedAsEmpty) {
  const std::string log = Log("a.log", Day(2009, 1, 1), 10);
  const std::string logBytes = logtest::ReadWhole(log);
  const std::string output = dir.Path("filtered.log");
  vLogSourcer sources;
  auto* disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &sources));
  disk->pathOrMasks = AnsiString(dir.Path("*.log"));
  sources.items.Add(disk);
  module.siteSettings.generateFilteredOutput = true;
  module.siteSettings.filteredOutputPath = AnsiString(output);
  const auto run = [&](vAModule& m) {
    link.messages.clear();
    link.progress.clear();
    return m.RunAnalysis(&sources, false);
  };
  const auto lines = [&] {
    const std::string written = logtest::ReadWhole(output);
    return std::count(written.begin(), written.end(), '\n');
  };

  EXPECT_EQ(run(module), 0);  // none there yet
  EXPECT_EQ(lines(), 10);
  for (const std::string& spelling : {output, dir.Path("./filtered.log"), output}) {
    SCOPED_TRACE(spelling);
    module.siteSettings.filteredOutputPath = AnsiString(spelling);
    EXPECT_EQ(run(module), 0);
    EXPECT_TRUE(link.HasMessage("Log file skipped: " + output + " (the file is empty)"));
    EXPECT_EQ(module.info.linesProcessed, 10);
    EXPECT_EQ(lines(), 10);
  }

  const std::string refusal =
      "The filtered output file is one of the logs the sources list, and not what the last run wrote there (remove "
      "it once, or name another output file): " +
      output;
  vAModule forgetful;
  forgetful.siteSettings.generateFilteredOutput = true;
  forgetful.siteSettings.filteredOutputPath = AnsiString(output);
  struct Case {
    const char* what;
    std::function<void()> change;
    vAModule& runner;
  } cases[] = {
      {"a module that remembers nothing", [] {}, forgetful},
      {"a line added by hand", [&] { std::ofstream(output, std::ios::app) << "added by hand\n"; }, module},
      {"text nothing remembers", [&] { dir.Write("filtered.log", "another log\n"); }, module},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::string bytes = logtest::ReadWhole(output);
    EXPECT_EQ(run(c.runner), kRunRefused);
    EXPECT_EQ(link.messages, std::vector<std::string>{refusal});
    EXPECT_TRUE(link.progress.empty());
    EXPECT_EQ(logtest::ReadWhole(output), bytes);
    EXPECT_EQ(logtest::ReadWhole(log), logBytes);
  }
  // An empty file there loses nothing.
  dir.Write("filtered.log", "");
  EXPECT_EQ(run(module), 0);
  EXPECT_EQ(lines(), 10);
}

// The memory of the outputs is kept in a store of its own between runs of the
// program, and runs side by side see each other's outputs through it. A store
// that is missing, foreign or damaged is read as remembering nothing, and is
// written anew by the next run; one there but damaged is named in a line that
// says so, and one that cannot be saved in a line with the system's reason.
TEST_F(RunFixture, TheOutputsAreRememberedFromOneProgramRunToTheNext) {
  const std::string output = dir.Write("filtered.log", "a run's output\n");
  const std::string store = dir.Path("outputs.dat");
  vFilteredOutputMemory first;
  first.SetStore(AnsiString(store));
  EXPECT_EQ(first.Remember(AnsiString(output)), AnsiString());
  vFilteredOutputMemory next;
  next.SetStore(AnsiString(store));
  EXPECT_TRUE(next.Recognises(AnsiString(output)));
  EXPECT_FALSE(next.Recognises(AnsiString(dir.Path("other.log"))));
  vFilteredOutputMemory noStore;
  EXPECT_FALSE(noStore.Recognises(AnsiString(output)));

  const std::string kept = logtest::ReadWhole(store);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"foreign", "PRGCFG {easyMode=false;} prgCfg;\n"},
      {"a line cut short", kept.substr(0, kept.size() - 3)},
      {"a length past the end", "orvanta filtered outputs 1\n1 2 3 4 999 /x\n"},
      {"not numbers", "orvanta filtered outputs 1\na b c d 2 /x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("outputs.dat", c.bytes);
    vFilteredOutputMemory memory;
    memory.SetStore(AnsiString(store));
    EXPECT_FALSE(memory.Recognises(AnsiString(output)));
    EXPECT_EQ(memory.StoreFault().why, "damaged");
    EXPECT_FALSE(memory.StoreFault().unsaved);
    EXPECT_EQ(memory.Remember(AnsiString(output)).str(),
              "The memory of the filtered outputs could not be read: " + store + " (damaged)");
    vFilteredOutputMemory after;
    after.SetStore(AnsiString(store));
    EXPECT_TRUE(after.Recognises(AnsiString(output)));
    EXPECT_EQ(after.StoreFault().why, "");
  }

  // A folder in the store's place can be neither read nor saved.
  std::filesystem::remove(store);
  std::filesystem::create_directory(store);
  vFilteredOutputMemory blocked;
  blocked.SetStore(AnsiString(store));
  EXPECT_FALSE(blocked.Recognises(AnsiString(output)));
  EXPECT_EQ(blocked.StoreFault().why, std::strerror(EISDIR));
  EXPECT_EQ(blocked.Remember(AnsiString(output)).str(),
            "The memory of the filtered outputs could not be saved: " + store + " (" + std::strerror(EISDIR) + ")");
  // This process still knows it.
  EXPECT_TRUE(blocked.Recognises(AnsiString(output)));
}

// A sort must never see overlapping files as equal: that relation is not
// transitive. Files that do not overlap keep the comparison's order.
TEST(FileSpans, CompareAndSortAgree) {
  struct Case {
    double f1, l1, f2, l2;
    int expected;
  };
  const Case cases[] = {
      {1, 2, 3, 4, -1}, {3, 4, 1, 2, 1}, {1, 3, 2, 4, 0}, {1, 2, 2, 3, 0}, {1, 5, 2, 3, 0}, {2, 2, 2, 2, 0},
  };
  for (const Case& c : cases) {
    vOneTempFileSrc a("a", c.f1, c.l1, nullptr, nullptr), b("b", c.f2, c.l2, nullptr, nullptr);
    EXPECT_EQ(CompareFileSpans(&a, &b), c.expected) << c.f1 << " " << c.l1 << " " << c.f2 << " " << c.l2;
  }

  // a [1,10] overlaps b [2,3] and c [5,6], which do not overlap each other.
  vDualList<vOneTempFileSrc> files;
  files.Add(new vOneTempFileSrc("c", 5, 6, nullptr, nullptr));
  files.Add(new vOneTempFileSrc("x", 20, 30, nullptr, nullptr));
  files.Add(new vOneTempFileSrc("b", 2, 3, nullptr, nullptr));
  files.Add(new vOneTempFileSrc("a", 1, 10, nullptr, nullptr));
  SortFileSpans(files.itemPtrs);
  std::string order;
  for (int i = 0; i < files.count; ++i) order += files.itemPtrs.data[i]->name.c_str();
  EXPECT_EQ(order, "abcx");
  for (int i = 0; i < files.count; ++i)
    for (int j = i + 1; j < files.count; ++j)
      EXPECT_LE(CompareFileSpans(files.itemPtrs.data[i], files.itemPtrs.data[j]), 0);
}

}  // namespace
