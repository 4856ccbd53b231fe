// Records parsed ahead on a second thread for a catcher that takes record
// copies: the same records in the same order as the format's own, the stop
// flag still ending at a line end, and formats that parse their own way kept
// on one thread. Also the table of distinct texts that the robot test and the
// URL kinds go through.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LogTestSupport.h"
#include "ParseHelperTestSupport.h"
#include "app/analysis/SharedTextTable.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "app/statistics/StatisticsDump.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/RunCapture.h"

using namespace logtest;

namespace {

class CopyTakingCatcher : public RecordingCatcher {
public:
  bool TakesRecordCopies() const override { return true; }
};

void ExpectSameRecords(const std::vector<Caught>& a, const std::vector<Caught>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].line, b[i].line);
    EXPECT_EQ(a[i].client, b[i].client);
    EXPECT_EQ(a[i].clientText, b[i].clientText);
    EXPECT_EQ(a[i].time, b[i].time);
    EXPECT_EQ(a[i].method, b[i].method);
    EXPECT_EQ(a[i].uri, b[i].uri);
    EXPECT_EQ(a[i].uriLower, b[i].uriLower);
    EXPECT_EQ(a[i].userName, b[i].userName);
    EXPECT_EQ(a[i].host, b[i].host);
    EXPECT_EQ(a[i].protocol, b[i].protocol);
    EXPECT_EQ(a[i].referrer, b[i].referrer);
    EXPECT_EQ(a[i].userAgent, b[i].userAgent);
    EXPECT_EQ(a[i].status, b[i].status);
    EXPECT_EQ(a[i].bytesSent, b[i].bytesSent);
  }
}

std::string GeneratedLog(const ScratchDir& dir, bool gz) {
  testsupport::LogGenSettings s;
  s.lines = 3000;  // many batches of records, the last one part full
  s.clients = 200;
  testsupport::LogGenerator gen(s);
  const std::string path = dir.Path(gz ? "gen.log.gz" : "gen.log");
  EXPECT_TRUE(gz ? gen.WriteApacheGz(path) : gen.WriteApache(path));
  return path;
}

// Records parsed by the reading thread alone, then by parsing threads beside it.
constexpr int kParseThreadCounts[] = {0, 3};

// A compressed log decompressed on a thread of its own, then by the thread
// that cuts its lines.
constexpr int kDecompressThreads[] = {1, 0};

// A plain log read on a thread of its own, then by the thread that cuts its
// lines.
constexpr int kReadThreads[] = {1, 0};

// The reading's shape: its parsing threads, and whether a plain log is read
// and a compressed one decompressed on a thread of its own (kMachine: as the
// machine chooses).
RunOptions Shape(int parseThreads, int readAside = RunOptions::kMachine, int decompressAside = RunOptions::kMachine) {
  RunOptions options;
  options.parseThreads = parseThreads;
  options.readAside = readAside;
  options.decompressAside = decompressAside;
  return options;
}

// One file read by a format that hands over itself and by one whose records
// are parsed ahead; both give the same records in the same order.
template <class Format>
struct BothWays {
  RecordingCatcher own;
  CopyTakingCatcher copies;
  Format first, second;
  BothWays(vCommonTxtSource& reader, const RunOptions& shape) {
    first.runOptions = second.runOptions = &shape;
    first.ReadLogLines(&reader, &own);
    second.ReadLogLines(&reader, &copies);
    ExpectSameRecords(own.records, copies.records);
  }
};

}  // namespace

TEST(RecordCopies, ParsedAheadTheRecordsEqualTheFormatsOwnInOrder) {
  ScratchDir dir;
  for (int threads : kParseThreadCounts) {
    // Plain or compressed, read on a thread of its own or by the splitting
    // thread.
    for (const auto& [gz, aside] : {std::pair{false, true}, {false, false}, {true, true}, {true, false}}) {
      SCOPED_TRACE(testing::Message() << "gz " << gz << ", aside " << aside << ", parsing threads " << threads);
      const RunOptions shape = Shape(threads, aside, aside);
      const std::string path = GeneratedLog(dir, gz > 0);
      vGzReader gzReader;
      vTextReader textReader;
      vCommonTxtSource& reader = gz ? static_cast<vCommonTxtSource&>(gzReader) : textReader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      BothWays<vApAnalyzer> read(reader, shape);
      reader.Open(nullptr);
      EXPECT_EQ(read.own.records.size(), 3000u);
    }
  }
}

// Without a decompressing thread, blocks of a compressed log are
// decompressed by the cutting thread or, ahead, by the catching thread while
// it would wait: many blocks of a log whose catching costs nothing still
// come in the plain log's order.
TEST(RecordCopies, BlocksDecompressedByEitherThreadKeepTheirOrder) {
  ScratchDir dir;
  testsupport::LogGenSettings s;
  s.lines = 12000;
  s.clients = 500;
  testsupport::LogGenerator gen(s);
  const std::string plain = dir.Path("many.log"), packed = dir.Path("many.log.gz");
  ASSERT_TRUE(gen.WriteApache(plain));
  ASSERT_TRUE(gen.WriteApacheGz(packed));
  ASSERT_GT(ReadWhole(plain).size(), 6u * 262144u);
  for (int threads : kParseThreadCounts) {
    SCOPED_TRACE(threads);
    const RunOptions shape = Shape(threads, RunOptions::kMachine, 0);
    vTextReader textReader;
    vGzReader gzReader;
    ASSERT_TRUE(textReader.Open(plain.c_str()));
    ASSERT_TRUE(gzReader.Open(packed.c_str()));
    CopyTakingCatcher fromPlain, fromPacked;
    vApAnalyzer first, second;
    first.runOptions = second.runOptions = &shape;
    first.ReadLogLines(&textReader, &fromPlain);
    second.ReadLogLines(&gzReader, &fromPacked);
    EXPECT_EQ(fromPacked.records.size(), 12000u);
    ExpectSameRecords(fromPlain.records, fromPacked.records);
  }
}

TEST(RecordCopies, ALastLineWithoutLineEndAndOverlongLinesReadAsOnOneThread) {
  ScratchDir dir;
  std::string content;
  for (int i = 0; i < 300; ++i) {
    content += "10.0.0." + std::to_string(i % 250) + " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" +
               std::to_string(i) + (i == 7 ? std::string(9000, 'x') : std::string()) +
               " HTTP/1.0\" 200 " + std::to_string(i) + " \"-\" \"agent " + std::to_string(i % 3) + "\"";
    content += i % 2 ? "\r\n" : "\n";
  }
  content += "\n\n10.0.0.1 - - [10/Oct/2000:13:55:37 -0700] \"GET /last HTTP/1.0\" 200 1 \"-\" \"z\"";
  const std::string path = dir.Write("edge.log", content);
  for (int threads : kParseThreadCounts)
    for (int aside : kReadThreads) {
      SCOPED_TRACE(testing::Message() << "parsing threads " << threads << ", read aside " << aside);
      const RunOptions shape = Shape(threads, aside);
      vTextReader reader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      BothWays<vApAnalyzer> read(reader, shape);
      ASSERT_FALSE(read.copies.records.empty());
      EXPECT_EQ(read.copies.records.back().uri, "/last");
    }
}

// Lines of 1,024 bytes fill a batch of 256 records exactly where a block of
// the log ends: no line is lost or doubled where both end at once, nor where
// the log itself ends there, read on one thread or cut by parsing threads.
TEST(RecordCopies, BatchesThatEndWhereABlockEndsKeepEveryLine) {
  ScratchDir dir;
  auto line = [](int i) {
    std::string head = "10.0.0." + std::to_string(i % 250) + " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" +
                       std::to_string(i) + "/";
    const std::string tail = " HTTP/1.0\" 200 " + std::to_string(i) + " \"-\" \"a\"\n";
    return head + std::string(1024 - head.size() - tail.size(), 'x') + tail;
  };
  for (const int lines : {256, 512, 513, 1100}) {
    std::string content;
    for (int i = 0; i < lines; ++i) content += line(i);
    ASSERT_EQ(content.size(), size_t(lines) * 1024);
    const std::string plain = dir.Write("aligned.log", content);
    const std::string packed = dir.WriteGz("aligned.log.gz", content);
    for (int threads : kParseThreadCounts)
      for (int aside : kReadThreads)
        for (const bool gz : {false, true}) {
          SCOPED_TRACE(testing::Message() << lines << " lines, parsing threads " << threads << ", aside " << aside
                                          << ", gz " << gz);
          const RunOptions shape = Shape(threads, aside, aside);
          vTextReader textReader;
          vGzReader gzReader;
          vCommonTxtSource& reader = gz ? static_cast<vCommonTxtSource&>(gzReader) : textReader;
          ASSERT_TRUE(reader.Open((gz ? packed : plain).c_str()));
          BothWays<vApAnalyzer> read(reader, shape);
          reader.Open(nullptr);
          ASSERT_EQ(read.copies.records.size(), size_t(lines));
          EXPECT_EQ(read.copies.records.back().bytesSent, lines - 1);
        }
  }
}

namespace {

// A plain log whose reading fails after `failAfter` bytes: the read that
// meets the failure gives the bytes before it, as a failing read of a file
// does, and tells why; or it throws.
class FailingReader : public vTextReader {
public:
  int64_t failAfter = 0;
  bool throws = false;
  int Read(void* buffer, int n) override {
    if (read_ + n < failAfter) {
      const int got = vTextReader::Read(buffer, n);
      read_ += got;
      return got;
    }
    if (throws) throw std::runtime_error("read failed");
    const int got = vTextReader::Read(buffer, int(failAfter - read_));
    read_ += got;
    AddRunMessage("Read error");
    return got;
  }
  void Seek(int64_t position) override {
    vTextReader::Seek(position);
    read_ = position;
  }

private:
  int64_t read_ = 0;
};

class ThreadNotingSink : public vRunMessageSink {
public:
  ThreadNotingSink() { previous_ = SetRunMessageSink(this); }
  ~ThreadNotingSink() override { SetRunMessageSink(previous_); }
  void AddRunMessage(const AnsiString& line) override {
    lines.push_back(line.str());
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;

private:
  vRunMessageSink* previous_ = nullptr;
};

}  // namespace

TEST(RecordCopies, ADamagedCompressedLogIsToldOnTheCatchingThread) {
  ScratchDir dir;
  const std::string whole = ReadWhole(GeneratedLog(dir, true));
  const std::string path = dir.Write("cut.log.gz", whole.substr(0, whole.size() / 2));
  for (int threads : kParseThreadCounts)
    for (int aside : kDecompressThreads) {
      SCOPED_TRACE(testing::Message() << "parsing threads " << threads << ", decompressing aside " << aside);
      const RunOptions shape = Shape(threads, RunOptions::kMachine, aside);
      ThreadNotingSink sink;
      vGzReader reader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      CopyTakingCatcher copies;
      vApAnalyzer format;
      format.runOptions = &shape;
      format.ReadLogLines(&reader, &copies);
      EXPECT_GT(copies.records.size(), 100u);
      ASSERT_EQ(sink.lines.size(), 1u);
      EXPECT_NE(sink.lines[0].find("Damaged or incomplete gzip file"), std::string::npos);
      EXPECT_EQ(sink.threads[0], std::this_thread::get_id());
    }
}

// A read failing midway, on the reading thread or on the cutting one: what
// the reader tells reaches the calling thread after the lines read before
// the failure, and a thrown failure reaches the caller; an unreadable log
// gives no records.
TEST(RecordCopies, AFailingReadOfAPlainLogReachesTheCaller) {
  ScratchDir dir;
  const std::string path = GeneratedLog(dir, false);
  const std::string whole = ReadWhole(path);
  // Past several reading blocks, at a line's start.
  const size_t cut = whole.find('\n', whole.size() * 2 / 3) + 1;
  const size_t linesBefore = size_t(std::count(whole.begin(), whole.begin() + ptrdiff_t(cut), '\n'));
  struct Case {
    int64_t failAfter;
    bool throws;
  };
  for (const Case& c : {Case{int64_t(cut), false}, Case{int64_t(cut), true}, Case{0, false}})
    for (int threads : kParseThreadCounts)
      for (int aside : kReadThreads) {
        SCOPED_TRACE(testing::Message() << "fail after " << c.failAfter << ", throws " << c.throws
                                        << ", parsing threads " << threads << ", read aside " << aside);
        const RunOptions shape = Shape(threads, aside);
        ThreadNotingSink sink;
        FailingReader reader;
        reader.failAfter = c.failAfter;
        reader.throws = c.throws;
        ASSERT_TRUE(reader.Open(path.c_str()));
        CopyTakingCatcher copies;
        vApAnalyzer format;
        format.runOptions = &shape;
        if (c.throws) {
          EXPECT_THROW(format.ReadLogLines(&reader, &copies), std::runtime_error);
          continue;
        }
        EXPECT_TRUE(format.ReadLogLines(&reader, &copies));
        EXPECT_EQ(copies.records.size(), c.failAfter ? linesBefore : 0u);
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_EQ(sink.lines[0], "Read error");
        EXPECT_EQ(sink.threads[0], std::this_thread::get_id());
      }
}

TEST(RecordCopies, TheStopFlagEndsTheCatchingAtTheNextRecord) {
  ScratchDir dir;
  const std::string path = GeneratedLog(dir, false);
  class StoppingCatcher : public vRecordCatcher {
  public:
    std::atomic<uint8_t> stop{0};
    int seen = 0;
    bool TakesRecordCopies() const override { return true; }
    void CatchRecord(vFieldProvider*) override {
      if (++seen == 500) stop = 1;
    }
  };
  for (int threads : kParseThreadCounts) {
    SCOPED_TRACE(threads);
    const RunOptions shape = Shape(threads);
    StoppingCatcher catcher;
    vApAnalyzer format;
    format.runOptions = &shape;
    format.stopFlag = &catcher.stop;
    vTextReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_TRUE(format.ReadLogLines(&reader, &catcher));
    EXPECT_EQ(catcher.seen, 500);
  }
}

namespace {

// A catcher that counts on two stages and notes what each was given.
// `failAt`: the second stage fails at that record.
class StagedCatcher : public vRecordCatcher {
public:
  struct Stage {
    std::vector<std::string> lines;
    std::thread::id thread;
    bool oneThread = true;
    void Note(const vFieldProvider* r) {
      if (lines.empty()) thread = std::this_thread::get_id();
      oneThread = oneThread && thread == std::this_thread::get_id();
      lines.emplace_back(r->line.data);
    }
  };
  Stage first, second;
  int failAt = -1;
  std::atomic<int> firstDone{0};
  bool firstBeforeSecond = true, secondEnded = false;
  bool TakesRecordCopies() const override { return true; }
  bool BeginSecondStage() override { return true; }
  void CatchRecord(vFieldProvider* r) override {
    first.Note(r);
    firstDone.fetch_add(1, std::memory_order_release);
  }
  void CatchRecordSecondStage(vFieldProvider* r) override {
    if (int(second.lines.size()) == failAt) throw std::runtime_error("second stage failed");
    firstBeforeSecond = firstBeforeSecond && firstDone.load(std::memory_order_acquire) > int(second.lines.size());
    second.Note(r);
  }
  void EndSecondStage() override { secondEnded = true; }
};

}  // namespace

// Beside parsing threads, the catcher's second stage takes every record in
// line order on a thread of its own, each after the first stage did; a
// failure there ends the reading with it. One cutting thread has no second
// stage beside it.
TEST(RecordCopies, TheSecondCatchingStageTakesEveryRecordInLineOrder) {
  ScratchDir dir;
  const std::string path = GeneratedLog(dir, false);
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    const RunOptions shape = Shape(threads);
    {
      StagedCatcher catcher;
      vApAnalyzer format;
      format.runOptions = &shape;
      vTextReader reader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      EXPECT_TRUE(format.ReadLogLines(&reader, &catcher));
      ASSERT_EQ(catcher.first.lines.size(), 3000u);
      EXPECT_TRUE(catcher.first.oneThread);
      EXPECT_EQ(catcher.first.thread, std::this_thread::get_id());
      if (threads == 0) {
        EXPECT_TRUE(catcher.second.lines.empty());
        EXPECT_FALSE(catcher.secondEnded);
        continue;
      }
      EXPECT_TRUE(catcher.second.lines == catcher.first.lines);
      EXPECT_TRUE(catcher.firstBeforeSecond);
      EXPECT_TRUE(catcher.secondEnded);
      EXPECT_TRUE(catcher.second.oneThread);
      EXPECT_NE(catcher.second.thread, catcher.first.thread);
    }
    {
      StagedCatcher catcher;
      catcher.failAt = 700;
      vApAnalyzer format;
      format.runOptions = &shape;
      vTextReader reader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      EXPECT_THROW(format.ReadLogLines(&reader, &catcher), std::runtime_error);
      EXPECT_EQ(catcher.second.lines.size(), 700u);
      EXPECT_TRUE(catcher.firstBeforeSecond);
      EXPECT_TRUE(catcher.secondEnded);
    }
  }
}

namespace {

// A StagedCatcher that a reader without parsing threads asks, between
// records, whether a second stage would pay: from its `paysFrom`th question
// on (never, when negative). `begins`: what BeginSecondStage then answers.
class LateStagedCatcher : public StagedCatcher {
public:
  int paysFrom = 3;
  bool begins = true;
  int asked = 0;
  // The records the first stage had when BeginSecondStage was asked.
  int caughtBeforeBegin = -1;
  bool BeginSecondStage() override {
    caughtBeforeBegin = int(first.lines.size());
    return begins;
  }
  bool SecondStageWouldPay() override {
    ++asked;
    return paysFrom >= 0 && asked >= paysFrom;
  }
};

bool ReadLate(const std::string& path, LateStagedCatcher& catcher, int lateSecondStage) {
  RunOptions shape = Shape(0);
  shape.lateSecondStage = lateSecondStage;
  vApAnalyzer format;
  format.runOptions = &shape;
  vTextReader reader;
  EXPECT_TRUE(reader.Open(path.c_str()));
  return format.ReadLogLines(&reader, &catcher);
}

}  // namespace

// Without parsing threads, the catcher's second stage starts between two
// batches once the catcher finds it would pay: every record from then on
// goes to both stages in line order, those before to the first alone. It
// ends with the reading, and a failure there ends the reading. Where the
// options or the catcher say no, none starts.
TEST(RecordCopies, ASecondStageBegunDuringTheReadingTakesEveryRecordFromThenOn) {
  ScratchDir dir;
  const std::string path = GeneratedLog(dir, false);
  {
    LateStagedCatcher catcher;
    EXPECT_TRUE(ReadLate(path, catcher, 1));
    ASSERT_EQ(catcher.first.lines.size(), 3000u);
    EXPECT_EQ(catcher.first.thread, std::this_thread::get_id());
    EXPECT_TRUE(catcher.first.oneThread);
    // Asked once for each batch counted whole, until it paid.
    EXPECT_EQ(catcher.asked, 3);
    ASSERT_GT(catcher.caughtBeforeBegin, 0);
    ASSERT_EQ(catcher.second.lines.size(), 3000u - size_t(catcher.caughtBeforeBegin));
    EXPECT_TRUE(std::equal(catcher.second.lines.begin(), catcher.second.lines.end(),
                           catcher.first.lines.begin() + catcher.caughtBeforeBegin));
    EXPECT_TRUE(catcher.firstBeforeSecond);
    EXPECT_TRUE(catcher.secondEnded);
    EXPECT_TRUE(catcher.second.oneThread);
    EXPECT_NE(catcher.second.thread, catcher.first.thread);
  }
  struct Case {
    const char* name;
    int lateSecondStage, paysFrom;
    bool begins;
    int asked;  // -1: once for every batch, several
  };
  const Case cases[] = {
      {"the options say never", 0, 1, true, 0},
      {"the catcher does not begin it, and is not asked again", 1, 1, false, 1},
      {"it never pays", 1, -1, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateStagedCatcher catcher;
    catcher.paysFrom = c.paysFrom;
    catcher.begins = c.begins;
    EXPECT_TRUE(ReadLate(path, catcher, c.lateSecondStage));
    EXPECT_EQ(catcher.first.lines.size(), 3000u);
    if (c.asked >= 0)
      EXPECT_EQ(catcher.asked, c.asked);
    else
      EXPECT_GT(catcher.asked, 2);
    EXPECT_TRUE(catcher.second.lines.empty());
    EXPECT_FALSE(catcher.secondEnded);
  }
  {
    LateStagedCatcher failing;
    failing.paysFrom = 1;
    failing.failAt = 500;
    EXPECT_THROW(ReadLate(path, failing, 1), std::runtime_error);
    EXPECT_EQ(failing.second.lines.size(), 500u);
    EXPECT_TRUE(failing.firstBeforeSecond);
    EXPECT_TRUE(failing.secondEnded);
  }
}

namespace {

// A catcher that puts work off on both stages, a unit every few records, and
// does a unit in each spare moment it is given; it notes the threads.
class PuttingOffCatcher : public vRecordCatcher {
public:
  struct Stage {
    int putOff = 0, done = 0;
    std::vector<std::thread::id> catching, spare;
    void Caught(int record) {
      if (catching.empty() || catching.back() != std::this_thread::get_id())
        catching.push_back(std::this_thread::get_id());
      if (record % 40 == 0) ++putOff;
    }
    bool Spare() {
      if (spare.empty() || spare.back() != std::this_thread::get_id()) spare.push_back(std::this_thread::get_id());
      if (done < putOff) ++done;
      return done < putOff;
    }
  };
  Stage first, second;
  int caught = 0, caughtSecond = 0;
  bool TakesRecordCopies() const override { return true; }
  bool BeginSecondStage() override { return true; }
  void CatchRecord(vFieldProvider*) override { first.Caught(caught++); }
  void CatchRecordSecondStage(vFieldProvider*) override { second.Caught(caughtSecond++); }
  bool UseSpareTime() override { return first.Spare(); }
  bool UseSpareTimeSecondStage() override { return second.Spare(); }
};

}  // namespace

// Where a stage would wait for records, the catcher gets the time for the
// work it put off, on the thread of that stage: by the end of the reading
// every unit of it is done, whichever shape the reading took.
TEST(RecordCopies, EachStageGivesItsSpareTimeToTheWorkItsCatcherPutOff) {
  ScratchDir dir;
  const std::string path = GeneratedLog(dir, false);
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    const RunOptions shape = Shape(threads);
    PuttingOffCatcher catcher;
    vApAnalyzer format;
    format.runOptions = &shape;
    vTextReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_TRUE(format.ReadLogLines(&reader, &catcher));
    ASSERT_EQ(catcher.caught, 3000);
    EXPECT_EQ(catcher.first.putOff, 75);
    EXPECT_EQ(catcher.first.done, catcher.first.putOff);
    const std::vector<std::thread::id> calling{std::this_thread::get_id()};
    EXPECT_EQ(catcher.first.catching, calling);
    EXPECT_EQ(catcher.first.spare, calling);
    if (threads == 0) {
      EXPECT_EQ(catcher.caughtSecond, 0);
      EXPECT_TRUE(catcher.second.spare.empty());
      continue;
    }
    ASSERT_EQ(catcher.caughtSecond, 3000);
    EXPECT_EQ(catcher.second.done, catcher.second.putOff);
    ASSERT_EQ(catcher.second.catching.size(), 1u);
    EXPECT_NE(catcher.second.catching, calling);
    EXPECT_EQ(catcher.second.spare, catcher.second.catching);
  }
}

TEST(RecordCopies, AFormatThatParsesItsOwnWayHandsOverItself) {
  class OwnWay : public vApAnalyzer {
  public:
    int parsed = 0;
    bool ParseLine(const char* line) override {
      ++parsed;
      return vApAnalyzer::ParseLine(line);
    }
  } format;
  class Checker : public vRecordCatcher {
  public:
    const vFieldProvider* expected = nullptr;
    int records = 0;
    bool TakesRecordCopies() const override { return true; }
    void CatchRecord(vFieldProvider* r) override {
      EXPECT_EQ(r, expected);
      ++records;
    }
  } catcher;
  catcher.expected = &format;
  EXPECT_FALSE(format.ParsesIntoOtherRecords());
  EXPECT_TRUE(vApAnalyzer().ParsesIntoOtherRecords());
  ScratchDir dir;
  vTextReader reader;
  ASSERT_TRUE(reader.Open(GeneratedLog(dir, false).c_str()));
  format.ReadLogLines(&reader, &catcher);
  EXPECT_EQ(catcher.records, 3000);
  EXPECT_EQ(format.parsed, 3000);
}

namespace {

// A module as the program sets one up, queries cut or kept.
void PrepareModule(vAModule& module, bool cutQueries) {
  LoadParserConfig(module.parseHelper, "");
  module.siteSettings.SetSiteURL("https://www.example.com/");
  module.siteSettings.truncateQuestionMark = cutQueries;
  module.filter.skipRobots = true;
}

// The statistics of the log counted by the module through the format: each
// line handed over as the format itself, or records parsed ahead.
std::string CountThrough(vAModule& module, vFieldProvider& format, const std::string& path, bool ahead) {
  // Passes every record on one by one, so the module gets the format itself.
  class OneByOne : public vRecordCatcher {
  public:
    explicit OneByOne(vAModule& m) : module(m) {}
    void CatchRecord(vFieldProvider* record) override { module.CatchRecord(record); }
    vAModule& module;
  } oneByOne(module);
  vTextReader reader;
  EXPECT_TRUE(reader.Open(path.c_str()));
  double first = 0, last = 0;
  EXPECT_TRUE(format.ReadFileTimeSpan(&reader, &first, &last));
  module.info.Clear();
  module.addressKeys.Install();
  module.filter.loDate = first;
  module.filter.hiDate = last;
  CreateDayIntervals(&module.info, first, last);
  if (ahead)
    format.ReadLogLines(&reader, &module);
  else
    format.ReadLogLines(&reader, &oneByOne);
  module.Finish();
  std::string dump;
  DumpStatistics(module.info, dump);
  return dump;
}

// The lines, each ended, as the file at `path`.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << "\n";
}

// A whole run also finishes each day on a thread of its own while it counts
// the next; lines are cut and parsed by one thread (its periods and days
// counted on a thread of their own once lines come late enough, or never),
// or by parsing threads with the periods and the days counted on a thread
// of their own beside them. Each run's statistics, in the shape `shape`
// gives them, must be `expected`; `check` looks at the module after each.
// The modules take `options` but for their parsing threads.
template <class Check>
void ExpectRunsCountAsExpected(const std::string& path, bool cutQueries, const std::string& expected, Check check,
                               RunOptions options = RunOptions(),
                               std::string (*shape)(const std::string&) = nullptr) {
  const std::pair<int, int> reading[] = {{0, 0}, {0, 1}, {1, RunOptions::kMachine}, {3, RunOptions::kMachine}};
  for (const auto& [parseThreads, lateSecondStage] : reading) {
    SCOPED_TRACE(testing::Message() << "parsing threads " << parseThreads << ", late second stage "
                                    << lateSecondStage);
    options.parseThreads = parseThreads;
    options.lateSecondStage = lateSecondStage;
    vAModule module(options);
    PrepareModule(module, cutQueries);
    testsupport::ListLister lister;
    lister.names.push_back(path);
    ASSERT_EQ(module.RunAnalysis(&lister, false), 0);
    ASSERT_GE(module.info.dates.count, 3);
    for (int d = 0; d < module.info.dates.count; ++d) EXPECT_TRUE(module.info.dates.itemPtrs.data[d]->finished);
    std::string run;
    DumpStatistics(module.info, run);
    if (shape) run = shape(run);
    // Not EXPECT_EQ: a difference would print both dumps whole.
    EXPECT_TRUE(run == expected);
    check(module);
  }
}

}  // namespace

// A module counts the same whether its records were parsed ahead (and made
// ready by PrepareRecord) or handed over one by one as the format's own.
TEST(RecordCopies, AModuleCountsTheSameFromRecordsParsedAhead) {
  ShippedRoot scratch;
  testsupport::CaptureLink link;
  ScratchDir dir;
  testsupport::LogGenerator gen(testsupport::SizedLog(6000, 250, 3, 11));
  const std::string path = dir.Path("both.log");
  ASSERT_TRUE(gen.WriteApache(path));
  // The first client of the log that is not an IPv4 address takes the first key.
  std::string firstOtherClient;
  {
    std::ifstream in(path);
    for (std::string line; firstOtherClient.empty() && std::getline(in, line);) {
      const std::string client = line.substr(0, line.find(' '));
      if (client.find(':') != std::string::npos) firstOtherClient = client;
    }
  }
  ASSERT_FALSE(firstOtherClient.empty());

  for (bool cutQueries : {true, false}) {
    SCOPED_TRACE(cutQueries);
    std::string dumps[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
      vAModule module;
      PrepareModule(module, cutQueries);
      vApAnalyzer format(&module);
      format.SetAddressKeys(&module.addressKeys);
      dumps[ahead] = CountThrough(module, format, path, ahead);
      EXPECT_GT(module.info.linesProcessed, 4000);
    }
    EXPECT_TRUE(dumps[0] == dumps[1]);
    // Client keys are taken in line order all the same; the whole range's
    // superseded visits are stored packed from the first few hundred on.
    RunOptions storing;
    storing.firstStoredVisits = 100;
    ExpectRunsCountAsExpected(
        path, cutQueries, dumps[0],
        [&](vAModule& module) {
          AnsiString text;
          ASSERT_TRUE(module.addressKeys.GetAddressText(vAddressKeys::kFirstKey, text));
          EXPECT_EQ(text, firstOtherClient);
        },
        storing);
  }
}

// Lines that come back to a day the counting has left: its rows are then
// counted by the stage that counts the day's visits, and the days counted
// meanwhile stay as they are. Every way of counting gives the statistics of
// the lines counted one by one (but for the order of rows of equal figures
// where the run finishes a day once, not twice).
TEST(RecordCopies, ALogThatComesBackToADayCountsTheSameOnEveryStage) {
  ShippedRoot scratch;
  testsupport::CaptureLink link;
  ScratchDir dir;
  testsupport::LogGenerator gen(testsupport::SizedLog(6000, 250, 3, 17));
  const std::string generated = dir.Path("generated.log");
  ASSERT_TRUE(gen.WriteApache(generated));
  // The lines by day, in order, the day read from the time's "[dd/".
  std::vector<std::vector<std::string>> days;
  std::string lastDay;
  {
    std::ifstream in(generated);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find('[');
      ASSERT_NE(at, std::string::npos);
      const std::string day = line.substr(at + 1, 2);
      if (days.empty() || day != lastDay) days.emplace_back();
      lastDay = day;
      days.back().push_back(line);
    }
  }
  ASSERT_GE(days.size(), 3u);
  ASSERT_GE(days[0].size(), 30u);
  // The first day's last third comes after half of the second day's, a few
  // of its last lines after the rest of the second day, the later days last.
  const auto held = days[0].end() - std::ptrdiff_t(days[0].size() / 3);
  const auto far = days[0].end() - 10;
  const auto secondHalf = days[1].begin() + std::ptrdiff_t(days[1].size() / 2);
  std::vector<std::string> lines(days[0].begin(), held);
  lines.insert(lines.end(), days[1].begin(), secondHalf);
  lines.insert(lines.end(), held, far);
  lines.insert(lines.end(), secondHalf, days[1].end());
  lines.insert(lines.end(), far, days[0].end());
  for (size_t d = 2; d < days.size(); ++d) lines.insert(lines.end(), days[d].begin(), days[d].end());
  const std::string path = dir.Path("back.log");
  WriteLines(path, lines);

  vAModule module;
  PrepareModule(module, true);
  vApAnalyzer format(&module);
  format.SetAddressKeys(&module.addressKeys);
  const std::string expected = CountThrough(module, format, path, false);
  // Counted one by one, a day is finished as soon as the counting leaves it,
  // and opened again when lines come back: so too in a run told to do so.
  RunOptions finishingAtOnce;
  finishingAtOnce.linesAwayToFinishDay = 1;
  ExpectRunsCountAsExpected(path, true, expected, [](vAModule&) {}, finishingAtOnce);
  // A run as the program makes it finishes the first day only once the
  // counting has stayed away from it: the same rows, those of equal figures
  // sorted once.
  ExpectRunsCountAsExpected(path, true, logtest::RowsInTextOrder(expected), [](vAModule&) {}, RunOptions(),
                            logtest::RowsInTextOrder);
}

namespace {

// A run of the log's lines with one cutting thread, its second stage begun
// late as the options allow: its statistics, and how often it began one.
std::pair<std::string, int> CountOnOneCuttingThread(const std::string& path, int lateSecondStage) {
  RunOptions options;
  options.parseThreads = 0;
  options.lateSecondStage = lateSecondStage;
  vAModule module(options);
  PrepareModule(module, true);
  testsupport::ListLister lister;
  lister.names.push_back(path);
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  std::string dump;
  DumpStatistics(module.info, dump);
  return {dump, module.SecondStagesBegunLate()};
}

}  // namespace

// Two servers' logs joined one after the other: the second goes back over
// the first's days, its lines before their clients' newest visits. Read by
// one cutting thread, the periods and the days move to a second stage once
// the counting meets them, and the run counts as every other shape does. A
// log in time order, and one with a few stray old lines, keeps them on the
// counting thread.
TEST(RecordCopies, TwoJoinedLogsCountTheSameWhenTheDaysMoveToASecondStageOnTheWay) {
  ShippedRoot scratch;
  testsupport::CaptureLink link;
  ScratchDir dir;
  testsupport::LogGenerator gen(testsupport::SizedLog(6000, 250, 3, 23));
  const std::string inOrder = dir.Path("in-order.log");
  ASSERT_TRUE(gen.WriteApache(inOrder));
  std::vector<std::string> lines, first, second;
  {
    std::ifstream in(inOrder);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 6000u);
  for (size_t i = 0; i < lines.size(); ++i) (i % 2 ? second : first).push_back(lines[i]);
  const std::string joined = dir.Path("joined.log");
  first.insert(first.end(), second.begin(), second.end());
  WriteLines(joined, first);
  // Twenty lines of the first hours come again in the last day.
  std::vector<std::string> stray(lines.begin(), lines.end() - 1000);
  stray.insert(stray.end(), lines.begin() + 100, lines.begin() + 120);
  stray.insert(stray.end(), lines.end() - 1000, lines.end());
  const std::string strayOld = dir.Path("stray.log");
  WriteLines(strayOld, stray);

  const auto [expected, never] = CountOnOneCuttingThread(joined, 0);
  EXPECT_EQ(never, 0);
  const auto [late, begun] = CountOnOneCuttingThread(joined, 1);
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(late == expected);
  ExpectRunsCountAsExpected(joined, true, expected, [](vAModule&) {});
  for (const std::string* path : {&inOrder, &strayOld}) {
    SCOPED_TRACE(*path);
    EXPECT_EQ(CountOnOneCuttingThread(*path, 1).second, 0);
  }
}

namespace {

// A W3C log whose "#Fields:" directives change the layout now and then, some
// a few lines apart, some far: layouts that leave out the URI, the agent,
// the referrer or the client, so those fields come from the lines before.
std::string ChangingW3CLog() {
  const char* const layouts[] = {
      "date time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes cs(User-Agent) cs(Referer) cs-host",
      "date time c-ip cs-method sc-status sc-bytes",
      "time date cs-uri-stem cs-uri-query cs(User-Agent) sc-status sc-bytes s-ip",
      "date time c-ip cs-uri-stem sc-status cs(Referer) cs-username",
  };
  const char* const clients[] = {"10.0.0.1", "10.0.0.2", "192.168.1.7", "2001:db8::5", "host.example.net"};
  const char* const pages[] = {"/index.html", "/a.html", "/shop/item.php", "/img/logo.png", "/files/x.zip"};
  const char* const queries[] = {"-", "id=3&x=1", "-", "q=blue+widgets"};
  const char* const agents[] = {"Mozilla/5.0+(X11;+Linux)", "Googlebot/2.1+(+http://www.google.com/bot.html)",
                                "Mozilla/5.0+(Windows+NT+10.0)"};
  const char* const referrers[] = {"-", "https://www.google.com/search?q=red+shoes", "https://www.example.com/a.html",
                                   "https://other.example.org/p"};
  // Layout and lines; the first and last layout are one, so the file's span
  // reads as its own directive says.
  const struct {
    int layout, lines;
  } segments[] = {{0, 300}, {1, 2}, {2, 1}, {3, 255}, {1, 40}, {0, 700},
                  {2, 3},   {1, 500}, {3, 256}, {2, 10}, {0, 600}};
  std::string log = "#Software: test\n";
  int n = 0;
  for (const auto& segment : segments) {
    const std::string layout = layouts[segment.layout];
    log += "#Fields: " + layout + "\n";
    for (int i = 0; i < segment.lines; ++i, ++n) {
      const int second = 97 * n;
      char when[40];
      std::snprintf(when, sizeof when, "2024-05-%02d %02d:%02d:%02d", 6 + second / 86400, second / 3600 % 24,
                    second / 60 % 60, second % 60);
      std::string line;
      std::string date(when, 10), time(when + 11);
      for (size_t at = 0; at <= layout.size();) {
        const size_t end = std::min(layout.find(' ', at), layout.size());
        const std::string name = layout.substr(at, end - at);
        at = end + 1;
        std::string v;
        if (name == "date") v = date;
        else if (name == "time") v = time;
        else if (name == "c-ip") v = clients[(n * 7) % std::size(clients)];
        else if (name == "s-ip") v = "10.1.1.1";
        else if (name == "cs-method") v = n % 9 == 0 ? "POST" : "GET";
        else if (name == "cs-uri-stem") v = pages[(n * 3) % std::size(pages)];
        else if (name == "cs-uri-query") v = queries[n % std::size(queries)];
        else if (name == "sc-status") v = n % 11 == 0 ? "404" : "200";
        else if (name == "sc-bytes") v = std::to_string(100 + n % 5000);
        else if (name == "cs(User-Agent)") v = agents[(n / 5) % std::size(agents)];
        else if (name == "cs(Referer)") v = referrers[(n / 3) % std::size(referrers)];
        else if (name == "cs-host") v = "www.example.com";
        else if (name == "cs-username") v = n % 4 ? "-" : "ann";
        line += (line.empty() ? "" : " ") + v;
      }
      log += line + (n % 5 ? "\n" : "\r\n");
    }
  }
  return log;
}

}  // namespace

// W3C lines parsed ahead give the records the format gives itself, directive
// by directive, fields that a layout leaves out included, and the format is
// left holding the last record's fields for the next file.
TEST(RecordCopies, W3CRecordsParsedAheadFollowTheirDirectivesInLineOrder) {
  ScratchDir dir;
  const std::string path = dir.Write("changing.log", ChangingW3CLog());
  for (int threads : kParseThreadCounts) {
    SCOPED_TRACE(threads);
    const RunOptions shape = Shape(threads);
    vTextReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    BothWays<vWAnalyzer> read(reader, shape);
    EXPECT_EQ(read.own.records.size(), 2667u);
    const vWAnalyzer &first = read.first, &second = read.second;
    EXPECT_EQ(first.uri.View(), second.uri.View());
    EXPECT_EQ(first.referrer.View(), second.referrer.View());
    EXPECT_EQ(first.userAgent.View(), second.userAgent.View());
    EXPECT_EQ(first.host.View(), second.host.View());
    EXPECT_EQ(first.ClientAddress(), second.ClientAddress());
    std::vector<int> firstLayout(first.layout.data, first.layout.data + first.layout.count);
    EXPECT_EQ(firstLayout, std::vector<int>(second.layout.data, second.layout.data + second.layout.count));
  }
}

// A W3C log read after one that ended with a layout that leaves the client
// out: the lines of that layout still take it from the line before them,
// on records parsed ahead as on the format's own.
TEST(RecordCopies, ALayoutTheLastFileEndedWithStillTakesTheFieldsItLeavesOut) {
  ScratchDir dir;
  const std::string withoutClient = "#Fields: time date cs-uri-stem cs(User-Agent) sc-status sc-bytes\n";
  const std::string paths[] = {
      dir.Write("first.log", "#Fields: date time c-ip cs-uri-stem sc-status\n"
                             "2024-05-06 00:00:01 10.0.0.1 /a.html 200\n" +
                                 withoutClient + "00:00:02 2024-05-06 /b.html Mozilla/5.0 200 100\n"),
      dir.Write("second.log", "#Fields: date time c-ip cs-method sc-status sc-bytes\n"
                              "2024-05-06 00:01:00 10.0.0.2 POST 200 512\n" +
                                  withoutClient + "00:01:01 2024-05-06 /c.html Mozilla/5.0 200 100\n"
                                                  "00:01:02 2024-05-06 /d.html Mozilla/5.0 200 100\n"),
  };
  for (int threads : kParseThreadCounts) {
    SCOPED_TRACE(threads);
    const RunOptions shape = Shape(threads);
    RecordingCatcher own;
    CopyTakingCatcher copies;
    vWAnalyzer first, second;
    first.runOptions = second.runOptions = &shape;
    for (const std::string& path : paths) {
      vTextReader reader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      first.ReadLogLines(&reader, &own);
      second.ReadLogLines(&reader, &copies);
    }
    ExpectSameRecords(own.records, copies.records);
    ASSERT_EQ(copies.records.size(), 5u);
    for (size_t i : {3u, 4u}) EXPECT_EQ(copies.records[i].clientText, "10.0.0.2") << i;
  }
}

// A module counts a W3C log whose layout changes the same whether the format
// hands over itself line by line or records parsed ahead, on any number of
// parsing threads, with queries cut or kept.
TEST(RecordCopies, AModuleCountsAChangingW3CLogTheSameParsedAhead) {
  ShippedRoot scratch;
  testsupport::CaptureLink link;
  ScratchDir dir;
  const std::string path = dir.Write("changing.log", ChangingW3CLog());
  for (bool cutQueries : {true, false}) {
    SCOPED_TRACE(cutQueries);
    vAModule module;
    PrepareModule(module, cutQueries);
    const std::string alone =
        CountThrough(module, *static_cast<vWAnalyzer*>(module.lineFormats.itemPtrs.data[1]), path, false);
    EXPECT_GT(module.info.linesProcessed, 1500);
    ExpectRunsCountAsExpected(path, cutQueries, alone, [](vAModule&) {});
  }
}

// A parsing thread remembers what it worked out of each referrer text for
// one run: met again, after others, a text gets what it gets afresh, and a
// module of another site in the same thread gets that site's answers.
TEST(RecordCopies, RememberedReferrersAnswerAsWorkedOutAfresh) {
  ShippedRoot scratch;
  const std::string longPath(120, 'p');
  const struct {
    std::string referrer;
    // Another site's look-up keys: the referrer without scheme and "www.",
    // and its host.
    const char* key;
    const char* site;
  } cases[] = {
      {"https://www.example.com/a.html", "example.com/a.html", "example.com"},
      {"-", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"https://www.google.com/search?q=red+shoes", "google.com/search?q=red+shoes", "google.com"},
      {"http://other.example.org/p?x=1", "other.example.org/p?x=1", "other.example.org"},
      {"https://www.other.net", "other.net", "other.net"},
      {"ftp://files.example.net/x", "ftp://files.example.net/x", "ftp:"},
      {"https://long.example.org/" + longPath, nullptr, "long.example.org"},
  };
  for (const char* site : {"https://www.example.com/", "https://other.example.org/"}) {
    SCOPED_TRACE(site);
    vAModule module;
    PrepareModule(module, true);
    module.siteSettings.SetSiteURL(site);
    vParseHelper* helper = GetGlobalParseHelper();
    ASSERT_NE(helper, nullptr);
    vFieldProvider record(&module);
    record.uri.Assign("/index.html");
    record.userAgent.Assign("Mozilla/5.0");
    for (int round = 0; round < 3; ++round)
      for (const auto& c : cases) {
        SCOPED_TRACE(c.referrer);
        record.referrer.Assign(c.referrer);
        module.PrepareRecord(&record);
        const HitKeys& keys = record.preparedKeys;
        int engine = 0, pathAt = 0;
        const int kind = helper->ReferrerKindOf(record, engine, pathAt);
        EXPECT_EQ(keys.referrerKind, kind);
        EXPECT_EQ(keys.referrerEngine, engine);
        EXPECT_EQ(keys.referrerPathAt, pathAt);
        EXPECT_EQ(keys.referrerMade, kind == kReferrerOtherSite);
        if (kind != kReferrerOtherSite) continue;
        const std::string key = c.key ? c.key : "long.example.org/" + longPath;
        for (const auto& [made, text] : {std::pair{keys.referrer, key}, std::pair{keys.referringSite, std::string(c.site)}}) {
          EXPECT_EQ(made.text, text);
          const vStrKey plain = vStrCollection::MakeKey(text);
          EXPECT_EQ(made.hash, plain.hash);
          EXPECT_EQ(made.code, plain.code);
        }
      }
    // The site's own pages are its own, whichever site was asked before.
    record.referrer.Assign(std::string(site) + "x.html");
    module.PrepareRecord(&record);
    EXPECT_EQ(record.preparedKeys.referrerKind, kReferrerOwnSite);
  }
}

// The same for the URIs a thread prepares: met again, a URI as counting cuts
// it gets the keys and URL kinds it gets afresh, in another run with other
// suffix lists too.
TEST(RecordCopies, RememberedUrisAnswerAsWorkedOutAfresh) {
  ShippedRoot scratch;
  const std::string longUri = "/files/" + std::string(90, 'f') + ".zip";
  const struct {
    std::string uri;
    const char* cut;  // with queries cut
  } cases[] = {
      {"/index.html", "/index.html"},  {"/img/logo.png?v=2", "/img/logo.png"}, {"/", "/"},
      {"/a/b/song.mp3", "/a/b/song.mp3"}, {"/dl/x.zip?id=1&k=2", "/dl/x.zip"}, {"/p.php?q=" + std::string(90, 'q'), "/p.php"},
      {longUri, longUri.c_str()},      {"/v/clip.mp4", "/v/clip.mp4"},        {"/page.HTML", "/page.HTML"},
  };
  for (bool cutQueries : {true, false})
    for (bool pngIsPage : {false, true}) {
      SCOPED_TRACE(testing::Message() << cutQueries << pngIsPage);
      vAModule module;
      PrepareModule(module, cutQueries);
      vParseHelper* helper = GetGlobalParseHelper();
      ASSERT_NE(helper, nullptr);
      if (pngIsPage) helper->pageExts.Add(new zvar(".png"));
      vFieldProvider record(&module);
      record.userAgent.Assign("Mozilla/5.0");
      record.referrer.Assign("-");
      for (int round = 0; round < 3; ++round)
        for (const auto& c : cases) {
          SCOPED_TRACE(c.uri);
          record.uri.Assign(c.uri);
          module.PrepareRecord(&record);
          const std::string uri = cutQueries ? c.cut : c.uri;
          const HitKeys& keys = record.preparedKeys;
          EXPECT_EQ(record.preparedUriLength, int32_t(uri.size()));
          const AnsiString ext = GetUriExtension(vOptStr(uri));
          const struct {
            const vStrKey& made;
            std::string text;
          } expected[] = {{keys.uri, uri}, {keys.ext, std::string(ext.view())}, {keys.folder, std::string(GetUriFolder(vOptStr(uri)).view())}};
          // An extension too long to be a file type is no key at all.
          const size_t dot = uri.rfind('.');
          const bool typeTooLong = dot != std::string::npos && dot > uri.rfind('/') && uri.size() - dot > 31;
          EXPECT_EQ(keys.extCounts, !typeTooLong);
          for (const auto& e : expected) {
            EXPECT_EQ(e.made.text, e.text);
            if (&e.made == &keys.ext && typeTooLong) {
              EXPECT_EQ(e.made.hash, 0);
              EXPECT_EQ(e.made.code, 0u);
              continue;
            }
            const vStrKey plain = vStrCollection::MakeKey(e.text);
            EXPECT_EQ(e.made.hash, plain.hash);
            EXPECT_EQ(e.made.code, plain.code);
          }
          const vOptStr cut(uri);
          auto test = [](bool yes) { return yes ? kTestYes : kTestNo; };
          EXPECT_EQ(record.pageTest, test(helper->IsPageUrl(cut)));
          EXPECT_EQ(record.fileTest, test(helper->IsFileUrl(cut)));
          EXPECT_EQ(record.imageTest, test(helper->IsImageUrl(cut)));
          EXPECT_EQ(record.videoTest, test(helper->IsVideoUrl(cut)));
          EXPECT_EQ(record.audioTest, test(helper->IsAudioUrl(cut)));
        }
    }
}

TEST(SharedTextTableTest, EachDistinctTextIsLookedUpOnce) {
  SharedTextTable<int> table;
  int lookUps = 0;
  auto get = [&](std::string_view text, uint32_t hash, int id) {
    const auto* entry = table.Get(text, hash, [&] {
      ++lookUps;
      return id;
    });
    return entry ? entry->value : -100;
  };
  EXPECT_EQ(get("Mozilla/5.0", 7, 3), 3);
  EXPECT_EQ(get("Mozilla/5.0", 7, 99), 3);
  EXPECT_EQ(lookUps, 1);
  // The same hash and length do not make two texts one.
  EXPECT_EQ(get("Mozilla/5.1", 7, 4), 4);
  EXPECT_EQ(get("", 0, 0), 0);
  EXPECT_EQ(get("", 0, 5), 0);
  EXPECT_EQ(lookUps, 3);
  // Many texts, many of one hash: every one is kept.
  for (int i = 0; i < 5000; ++i) get("agent " + std::to_string(i), uint32_t(i % 17), i);
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(get("agent " + std::to_string(i), uint32_t(i % 17), -1), i);
  EXPECT_EQ(lookUps, 5003);
  table.Clear();
  EXPECT_EQ(get("Mozilla/5.0", 7, 8), 8);
  EXPECT_EQ(lookUps, 5004);
}

TEST(SharedTextTableTest, AFullTableAnswersNullAndKeepsWhatItHas) {
  SharedTextTable<int> table;
  for (size_t i = 0; i < SharedTextTable<int>::kMaxTexts; ++i)
    ASSERT_NE(table.Get("t" + std::to_string(i), uint32_t(i), [&] { return int(i); }), nullptr);
  EXPECT_EQ(table.Get("one more", 1, [] { return 1; }), nullptr);
  const auto* kept = table.Get("t42", 42, [] { return -1; });
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->value, 42);
}

TEST(SharedTextTableTest, ThreadsThatMeetATextAtOnceShareOneEntry) {
  SharedTextTable<int> table;
  std::atomic<int> made{0};
  constexpr int kTexts = 3000;
  std::vector<std::vector<const SharedTextTable<int>::Entry*>> seen(4, std::vector<const SharedTextTable<int>::Entry*>(kTexts));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTexts; ++i) {
        const std::string text = "agent " + std::to_string(i);
        seen[size_t(t)][size_t(i)] = table.Get(text, uint32_t(i % 31), [&] { return made.fetch_add(1) >= 0 ? i : 0; });
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(made.load(), kTexts);
  for (int i = 0; i < kTexts; ++i) {
    ASSERT_NE(seen[0][size_t(i)], nullptr);
    EXPECT_EQ(seen[0][size_t(i)]->value, i);
    for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[size_t(t)][size_t(i)], seen[0][size_t(i)]);
  }
}

// A search engine referrer's phrase made when the record is prepared is the
// one counting finds afresh, with the same look-up hashes, and the referrer
// keeps its bytes until counting folds them where finding the phrase did.
TEST(RecordCopies, PreparedSearchPhrasesAnswerAsFoundWhenCounted) {
  ShippedRoot scratch;
  const char* const referrers[] = {
      "https://www.google.com/search?q=red+shoes",
      "https://www.google.com/search?q=Red+Shoes&hl=en",
      "https://www.google.com/search?q=Blue+++&num=10",    // pluses before "&" dropped
      "https://www.google.com/search?hl=en&q=%C3%84pfel",  // still encoded: ASCII
      "https://www.google.com/search?q=\xC3\x84PFEL+gr\xC3\xBCn",  // folds to the same length
      "https://www.google.com/search?q=\xE1\xBA\x9E+Stra\xC3\x9F" "e",  // folds to another length
      "https://www.google.com/search?q=",
      "https://www.google.com/search?hl=en",  // no phrase
      "https://www.google.com/",
      "https://www.google.com",
      "https://www.example.com/a.html",
      "-",
  };
  for (bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive);
    vAModule module;
    PrepareModule(module, true);
    module.siteSettings.caseSensitiveKeywords = caseSensitive;
    vParseHelper* helper = GetGlobalParseHelper();
    ASSERT_NE(helper, nullptr);
    vFieldProvider record(&module), fresh(&module);
    record.uri.Assign("/index.html");
    record.userAgent.Assign("Mozilla/5.0");
    fresh.uri.Assign("/index.html");
    int searches = 0, folded = 0;
    for (int round = 0; round < 2; ++round)
      for (const std::string referrer : referrers) {
        SCOPED_TRACE(referrer);
        record.referrer.Assign(referrer);
        module.PrepareRecord(&record);
        EXPECT_EQ(record.referrer.View(), referrer);
        const HitKeys& keys = record.preparedKeys;
        const SearchPhraseKey& phrase = keys.phrase;
        EXPECT_EQ(phrase.made, keys.referrerKind == kReferrerSearchEngine && keys.referrerPathAt >= 0);
        if (!phrase.made) continue;
        ++searches;
        // Found afresh the counting way, folding in place.
        fresh.referrer.Assign(referrer);
        std::string found;
        helper->SearchPhraseOf(fresh, fresh.referrer.chars.data + keys.referrerPathAt,
                               *helper->engineList.itemPtrs.data[keys.referrerEngine], found);
        EXPECT_EQ(phrase.phrase, found);
        if (!found.empty()) {
          const vStrKey key = vStrCollection::MakeKey(found);
          EXPECT_EQ(phrase.hash, key.hash);
          EXPECT_EQ(phrase.code, key.code);
        }
        std::string replayed = referrer;
        if (phrase.foldAt >= 0) {
          ++folded;
          replayed.replace(size_t(phrase.foldAt), phrase.phrase.size(), phrase.phrase);
        }
        EXPECT_EQ(replayed, fresh.referrer.View());
      }
    EXPECT_EQ(searches, 18);
    EXPECT_EQ(folded, caseSensitive ? 0 : 8);
  }
}

// A filtered run counts the same whether the filter and the search phrases
// are asked when the record is caught or made ready while it is parsed
// ahead: robots, the robots file, lines outside the time range, and filter
// items, which are always asked when the record is caught. Its days too,
// where a time at midnight lies in two.
TEST(RecordCopies, AFilteredLogCountsTheSamePreparedAhead) {
  ShippedRoot scratch;
  testsupport::CaptureLink link;
  ScratchDir dir;
  const char* const agents[] = {"Mozilla/5.0 (X11; Linux x86_64)", "Googlebot/2.1 (+http://www.google.com/bot.html)",
                                "Mozilla/5.0 (Windows NT 10.0)"};
  const char* const referrers[] = {"-", "https://www.google.com/search?q=Red+Shoes",
                                   "https://www.google.com/search?q=\xC3\x84PFEL&hl=de",
                                   "https://www.example.com/a.html", "https://www.bing.com/search?q=blue+SKY+"};
  const char* const pages[] = {"/index.html", "/a.html", "/robots.txt", "/img/logo.png", "/shop/item.php?id=4"};
  std::string log;
  const int lines = 4000;
  for (int n = 0; n < lines; ++n) {
    // Now and then a line from before the file's first line, outside the
    // range, and one from the midnight a day before, which counting gives
    // the day it counted last (both days hold the time).
    const int second = n % 97 == 50                ? 10
                       : n % 89 == 7 && n > 1500 ? 86400 * (n > 2900 ? 2 : 1)
                                                 : 600 + 61 * n;
    char line[400];
    std::snprintf(line, sizeof line, "10.0.%d.%d - - [%02d/May/2024:%02d:%02d:%02d +0000] \"GET %s HTTP/1.1\" %d %d \"%s\" \"%s\"\n",
                  n % 7, n % 31, 6 + second / 86400, second / 3600 % 24, second / 60 % 60, second % 60,
                  pages[(n * 3) % std::size(pages)], n % 13 == 0 ? 404 : 200, 100 + n % 900,
                  referrers[(n / 2) % std::size(referrers)], agents[(n / 5) % std::size(agents)]);
    log += line;
  }
  const std::string path = dir.Write("filtered.log", log);
  for (bool statusItem : {false, true})
    for (bool caseSensitive : {false, true}) {
      SCOPED_TRACE(testing::Message() << "status item " << statusItem << ", case " << caseSensitive);
      auto setUp = [&](vAModule& module) {
        PrepareModule(module, true);
        module.siteSettings.caseSensitiveKeywords = caseSensitive;
        if (statusItem) {
          module.filter.Item(kFilterStatus).SetExcludeTexts({"404"});
          module.filter.useFilterEnabFlag = 1 << kFilterStatus;
          module.filter.Compile();
          module.filter.UpdateMasks();
        }
      };
      std::string caught;
      {
        vAModule module;
        setUp(module);
        vApAnalyzer format(&module);
        format.SetAddressKeys(&module.addressKeys);
        caught = CountThrough(module, format, path, false);
        // The robots' lines, the robots file and the lines outside the range
        // are left out, and with the item the missing pages too.
        EXPECT_LT(module.info.linesProcessed, statusItem ? 2100 : 2300);
        EXPECT_GT(module.info.linesProcessed, 1500);
      }
      EXPECT_NE(caught.find(caseSensitive ? "Red Shoes" : "red shoes"), std::string::npos);
      EXPECT_NE(caught.find(caseSensitive ? "\xC3\x84PFEL" : "\xC3\xA4pfel"), std::string::npos);
      for (int threads : kParseThreadCounts) {
        SCOPED_TRACE(threads);
        vAModule module(Shape(threads));
        setUp(module);
        vApAnalyzer format(&module);
        format.SetAddressKeys(&module.addressKeys);
        EXPECT_TRUE(CountThrough(module, format, path, true) == caught);
      }
    }
}

// A record's day found when it is prepared is the one day that holds its
// time, whatever the thread prepared before; a time at midnight, held by two
// days, is left to counting.
TEST(RecordCopies, APreparedRecordsDayIsTheOneDayHoldingItsTime) {
  ShippedRoot scratch;
  const double first = 45418;  // four days from here
  const struct {
    double time;
    int day;
  } cases[] = {
      {first + 0.5, 0},
      {first, 0},  // the first midnight: no day before
      {first + 1, vFieldProvider::kDayNotPrepared},
      {first + 2.75, 2},
      {first + 3, vFieldProvider::kDayNotPrepared},
      {first + 4, 3},  // the last day's end: no day after
      {first - 0.25, -1},
      {first + 4.5, -1},
  };
  vAModule module;
  PrepareModule(module, true);
  module.filter.loDate = first - 1;
  module.filter.hiDate = first + 5;
  CreateDayIntervals(&module.info, first, first + 3);
  ASSERT_EQ(module.info.dates.count, 4);
  vFieldProvider record(&module);
  record.uri.Assign("/index.html");
  record.userAgent.Assign("Mozilla/5.0");
  // Each case after each other one.
  for (const auto& before : cases)
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << before.time - first << " then " << c.time - first);
      record.recordTime = before.time;
      module.PrepareRecord(&record);
      EXPECT_EQ(record.preparedDay, before.day);
      record.recordTime = c.time;
      module.PrepareRecord(&record);
      EXPECT_EQ(record.preparedDay, c.day);
    }
}

// Counting takes a prepared day as its own look-up would have answered from
// wherever it stands: from the last day that look-up tries no earlier one.
TEST(RecordCopies, APreparedDayAnswersAsTheLookUpFromEveryCachedDay) {
  ShippedRoot scratch;
  const double first = 45418;
  vAModule module;
  PrepareModule(module, true);
  module.filter.loDate = first - 1;
  module.filter.hiDate = first + 5;
  CreateDayIntervals(&module.info, first, first + 3);
  const int days = module.info.dates.count;
  ASSERT_EQ(days, 4);
  vFieldProvider record(&module);
  record.uri.Assign("/index.html");
  record.userAgent.Assign("Mozilla/5.0");
  bool lastDayTested = false;
  for (double time : {first + 0.5, first + 1.25, first + 2.75, first + 3.5, first - 0.25, first + 4.5}) {
    record.recordTime = time;
    module.PrepareRecord(&record);
    ASSERT_NE(record.preparedDay, vFieldProvider::kDayNotPrepared);
    for (int cached = -1; cached <= days; ++cached) {
      SCOPED_TRACE(testing::Message() << time - first << " from " << cached);
      module.info.curDateIndex = cached;
      const int looked = FindDateIntervalIndex(&module.info, time);
      const int lookedCache = module.info.curDateIndex;
      module.info.curDateIndex = cached;
      EXPECT_EQ(PreparedDateIntervalIndex(&module.info, record.preparedDay), looked);
      EXPECT_EQ(module.info.curDateIndex, lookedCache);
      lastDayTested |= cached == days - 1 && record.preparedDay >= 0 && record.preparedDay != cached && looked == -1;
    }
  }
  EXPECT_TRUE(lastDayTested);
}
