#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "tests/QolnLib/services/LeftoverSupport.h"

using namespace logtest;

namespace {

// A format that takes every line as it is, and reads a line's time as the
// number at its start (in days), so the span rules can be seen.
class LineFormat : public vFieldProvider {
public:
  std::vector<std::string> parsed;
  bool ParseLine(const char* text) override {
    parsed.emplace_back(text);
    return text[0] != '#';
  }
  double GetLineTime(const char* text) override { return std::atof(text); }
  bool IsOwnFormat(const char* sample, int n) override {
    sniffLength = n;
    return std::string_view(sample).starts_with("LINES");
  }
  int sniffLength = 0;
};

std::vector<std::string> ReadAll(const std::string& path, LineFormat& format, RecordingCatcher* catcher = nullptr) {
  vTextReader reader;
  EXPECT_TRUE(reader.Open(path.c_str()));
  EXPECT_TRUE(format.ReadLogLines(&reader, catcher));
  return format.parsed;
}

}  // namespace

TEST(ReadLogLines, LineEndsOfEveryKind) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"lf", "a\nb\nc\n", {"a", "b", "c"}},
      {"cr lf", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"lf cr and blank lines", "a\n\rb\n\n\nc\r", {"a", "b", "c"}},
      {"zero byte ends a line", "ab" + nul + "cd\n", {"ab", "cd"}},
      {"last line without line end", "a\nlast", {"a", "last"}},
      {"only a line end", "\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFormat format;
    EXPECT_EQ(ReadAll(dir.Write("f.log", c.bytes), format), c.lines);
  }
}

TEST(ReadLogLines, CrLfFixtureDeliversEachLineOnceNoneEmpty) {
  vApAnalyzer format;
  vTextReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.Open(Fixture("crlf_apache.log").c_str()));
  format.ReadLogLines(&reader, &catcher);
  ASSERT_EQ(catcher.records.size(), 3u);
  EXPECT_EQ(catcher.records[0].uri, "/a");
  EXPECT_EQ(catcher.records[2].userAgent, "agent-c");
  for (const Caught& r : catcher.records) EXPECT_EQ(r.line.find('\r'), std::string::npos);
}

TEST(ReadLogLines, OverlongLineKeepsItsFirst8192CharactersAndTheNextLineIsWhole) {
  vApAnalyzer format;
  vTextReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.Open(Fixture("overlong_line.log").c_str()));
  format.ReadLogLines(&reader, &catcher);
  ASSERT_EQ(catcher.records.size(), 3u);
  EXPECT_EQ(catcher.records[1].line.size(), size_t(kMaxLineChars));
  EXPECT_EQ(catcher.records[1].uri.size(), size_t(kMaxFieldText));  // the field's own limit
  EXPECT_EQ(catcher.records[2].uri, "/after");
  EXPECT_EQ(catcher.records[2].bytesSent, 3);
}

TEST(ReadLogLines, LinesAcrossBlockBoundariesAndTheNullCatcher) {
  ScratchDir dir;
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; content.size() < size_t(kReadBlockBytes) * 2 + 5000; ++i) {
    expected.push_back("line number " + std::to_string(i) + std::string(size_t(i % 97), 'z'));
    content += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  LineFormat format;
  EXPECT_EQ(ReadAll(dir.Write("big.log", content), format), expected);
}

TEST(ReadLogLines, StopFlagEndsAtTheNextLineEnd) {
  ScratchDir dir;
  class StoppingCatcher : public vRecordCatcher {
  public:
    std::atomic<uint8_t> stop{0};
    int seen = 0;
    void CatchRecord(vFieldProvider*) override {
      if (++seen == 2) stop = 1;
    }
  } catcher;
  LineFormat format;
  format.stopFlag = &catcher.stop;
  vTextReader reader;
  ASSERT_TRUE(reader.Open(dir.Write("s.log", "1\n2\n3\n4").c_str()));
  EXPECT_TRUE(format.ReadLogLines(&reader, &catcher));
  EXPECT_EQ(catcher.seen, 2);
  EXPECT_EQ(format.parsed.size(), 2u);
}

TEST(ReadLogLines, GzipAndPlainGiveTheSameRecords) {
  ScratchDir dir;
  const std::string content = ReadWhole(Fixture("apache_combined.log"));
  vApAnalyzer format;
  RecordingCatcher plain, packed;
  vTextReader text;
  ASSERT_TRUE(text.Open(Fixture("apache_combined.log").c_str()));
  format.ReadLogLines(&text, &plain);
  vGzReader gz;
  ASSERT_TRUE(gz.Open(dir.WriteGz("apache.log.gz", content).c_str()));
  format.ReadLogLines(&gz, &packed);
  ASSERT_EQ(plain.records.size(), 5u);
  ASSERT_EQ(packed.records.size(), plain.records.size());
  for (size_t i = 0; i < plain.records.size(); ++i) {
    EXPECT_EQ(packed.records[i].line, plain.records[i].line);
    EXPECT_EQ(packed.records[i].time, plain.records[i].time);
  }
}

TEST(ReadLogLines, TruncatedGzipKeepsTheLinesBeforeTheDamage) {
  ScratchDir dir;
  std::string content;
  for (int i = 0; i < 5000; ++i)
    content += "10.0.0.1 - - [01/Jan/2020:00:00:00 +0000] \"GET /page" + std::to_string(i) + " HTTP/1.1\" 200 " +
               std::to_string(i) + " \"-\" \"agent\"\n";
  const std::string whole = ReadWhole(dir.WriteGz("whole.gz", content));
  const std::string path = dir.Write("cut.log.gz", whole.substr(0, whole.size() * 2 / 3));
  MessageRecorder messages;
  vApAnalyzer format;
  vGzReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_TRUE(format.ReadLogLines(&reader, &catcher));
  ASSERT_GT(catcher.records.size(), 100u);
  EXPECT_LT(catcher.records.size(), 5000u);
  for (size_t i = 0; i + 1 < catcher.records.size(); ++i) ASSERT_EQ(catcher.records[i].uri, "/page" + std::to_string(i));
  EXPECT_EQ(messages.lines.size(), 1u);
}

TEST(ReadFileTimeSpan, SniffModeAlwaysPassesTheWholeHeadLength) {
  ScratchDir dir;
  LineFormat format;
  vTextReader reader;
  ASSERT_TRUE(reader.Open(dir.Write("s.log", "LINES\n").c_str()));
  EXPECT_TRUE(format.ReadFileTimeSpan(&reader, nullptr, nullptr));
  EXPECT_EQ(format.sniffLength, kTimeSpanHeadBytes);
}

TEST(ReadFileTimeSpan, FirstAndLastLineTimes) {
  ScratchDir dir;
  auto span = [&](const std::string& bytes, bool gz, double& first, double& last) {
    LineFormat format;
    vTextReader text;
    vGzReader packed;
    vCommonTxtSource* reader = gz ? static_cast<vCommonTxtSource*>(&packed) : &text;
    const std::string path = gz ? dir.WriteGz("t.gz", bytes) : dir.Write("t.log", bytes);
    EXPECT_TRUE(reader->Open(path.c_str()));
    first = last = -1;
    return format.ReadFileTimeSpan(reader, &first, &last);
  };
  const std::string pad(40, ' ');
  double first, last;
  for (bool gz : {false, true}) {
    SCOPED_TRACE(gz ? "gzip" : "plain");
    // A small file: the tail is the whole content.
    EXPECT_TRUE(span("100" + pad + "\n200" + pad + "\n300" + pad + "\n", gz, first, last));
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 300);
    // A final line that with its line end takes fewer than 21 bytes is passed over.
    EXPECT_TRUE(span("100" + pad + "\n200" + pad + "\n300 short line\r\n", gz, first, last));
    EXPECT_EQ(last, 200);
    // Without a final line end the last line still gives the last time.
    EXPECT_TRUE(span("100" + pad + "\n200" + pad + "\n300" + pad, gz, first, last));
    EXPECT_EQ(last, 300);
    // No time on the first line: the first line that has one starts the span.
    EXPECT_TRUE(span("x\n200" + pad + "\n", gz, first, last));
    EXPECT_EQ(first, 200);
    EXPECT_EQ(last, 200);
    // No time on any line.
    EXPECT_FALSE(span("x\ny" + pad + "\n", gz, first, last));
    EXPECT_EQ(last, -1);
    // Long content: the last 2048 bytes count.
    std::string big;
    for (int i = 1; big.size() < 3u * 1024 * 1024; ++i) big += std::to_string(i) + pad + "\n";
    const double lastNumber = std::atof(big.substr(big.rfind('\n', big.size() - 2) + 1).c_str());
    EXPECT_TRUE(span(big, gz, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, lastNumber);
  }
}

// Lines out of time order widen the span by every whole line the head and
// the tail hold (all within a week of the rest, here days of a tenth apart);
// a tail without any time (a last line longer than the tail, junk at the
// end) sends the search further back until a line with a time is found; a
// file whose lines after the first have no time ends at that one.
TEST(ReadFileTimeSpan, OutOfOrderLinesAndLongLastLines) {
  ScratchDir dir;
  const std::string pad(40, ' ');
  auto line = [&](double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", t);
    return text + pad + "\n";
  };
  std::string middle;
  for (int k = 0; k < 60; ++k) middle += line(200 + k / 10.0);  // 60 lines of 46 bytes: head and tail apart
  const double middleLast = 205.9;
  const std::string junk = "x" + std::string(3000, 'y') + "\n";
  struct Case {
    const char* name;
    std::string content;
    double first, last;
  };
  const Case cases[] = {
      {"in order", line(199) + middle + line(207), 199, 207},
      {"last line a day earlier", line(199) + middle + line(207) + line(206), 199, 207},
      {"newest line moved to the top", line(207) + line(199) + middle, 199, 207},
      {"an early line at the end", line(199) + middle + line(198), 198, middleLast},
      {"a last line longer than the tail", line(199) + middle + "207" + std::string(3000, ' ') + "\n", 199, 207},
      {"a last line of 100 KB", line(199) + middle + "207" + std::string(100000, ' ') + "\n", 199, 207},
      {"junk at the end", line(199) + middle + junk + junk, 199, middleLast},
      {"junk at the end, no line end",
       line(199) + middle + "208" + std::string(2500, ' ') + junk + "x" + std::string(3000, 'y'), 199, 208},
      {"only the first line has a time", line(199) + junk + junk, 199, 199},
      {"a first line of 5000 bytes without a time", "x" + std::string(5000, 'y') + "\n" + middle, 200, middleLast},
      {"a first line of 600 KB without a time, longer than a chunk read",
       "x" + std::string(600000, 'y') + "\n" + middle, 200, middleLast},
      {"a last line of 17 MiB", line(199) + middle + "207" + std::string(17u << 20, ' ') + "\n", 199, 207},
      {"20 MB of zero bytes at the end", line(199) + middle + std::string(20000000, '\0'), 199, middleLast},
      {"zero bytes and a fragment at the end", line(199) + middle + std::string(3000000, '\0') + "208", 199,
       middleLast},
      // A line more than a week from the rest of its head or tail widens
      // nothing, wherever it stands there; a tail that agrees with itself
      // counts, however far (the records read decide about it).
      {"a first line far on", line(9000) + middle + line(207), 200, 207},
      {"a second line far on", line(199) + line(9000) + middle + line(207), 199, 207},
      {"a last line far on", line(199) + middle + line(9000), 199, middleLast},
      {"a sixth-last line far back", line(199) + middle + line(1) + line(206) + line(206) + line(206) + line(206) +
       line(206), 199, 206},
      {"both ends far", line(1) + middle + line(9000), 200, middleLast},
      {"a tail of lines far on", line(199) + middle + [&] {
         std::string far;
         for (int k = 0; k < 50; ++k) far += line(9000);
         return far;
       }(), 199, 9000},
  };
  for (bool gz : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(gz ? "gzip, " : "plain, ") + c.name);
      LineFormat format;
      vTextReader text;
      vGzReader packed;
      vCommonTxtSource* reader = gz ? static_cast<vCommonTxtSource*>(&packed) : &text;
      ASSERT_TRUE(reader->Open((gz ? dir.WriteGz("t.gz", c.content) : dir.Write("t.log", c.content)).c_str()));
      double first = -1, last = -1;
      EXPECT_TRUE(format.ReadFileTimeSpan(reader, &first, &last));
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
      reader->Open(nullptr);
    }
  }
}

// A compressed log is read whole to find its last line; a later reading of
// the same unchanged file by the same reader takes the tail it remembered and
// finds the same times. A changed file is read again.
TEST(ReadFileTimeSpan, ACompressedLogsTailIsRememberedUntilTheFileChanges) {
  ScratchDir dir;
  LineFormat format;
  vGzReader reader;
  reader.settleNanoseconds = -10000000000;  // every file counts as settled
  const std::string pad(40, ' ');
  std::string big;
  for (int i = 1; big.size() < 1024 * 1024; ++i) big += std::to_string(i) + pad + "\n";
  const double bigLast = std::atof(big.substr(big.rfind('\n', big.size() - 2) + 1).c_str());
  auto span = [&](const std::string& path, double& first, double& last) {
    EXPECT_TRUE(reader.Open(path.c_str()));
    first = last = -1;
    return format.ReadFileTimeSpan(&reader, &first, &last);
  };
  struct Case {
    const char* name;
    std::string content;
    double first, last;
  };
  // A remembered tail without a time (zero bytes at the end) sends the
  // search to the file itself, as the first reading did.
  const Case cases[] = {{"small.gz", "100" + pad + "\n200" + pad + "\n300 short line\r\n", 100, 200},
                        {"big.gz", big, 1, bigLast},
                        {"zeros.gz", "100" + pad + "\n200" + pad + "\n" + std::string(100000, '\0'), 100, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.WriteGz(c.name, c.content);
    double first, last;
    ASSERT_TRUE(span(path, first, last));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    ASSERT_TRUE(reader.Open(path.c_str()));
    char tail[kTimeSpanHeadBytes];
    const size_t expected = std::min(c.content.size(), size_t(kTimeSpanHeadBytes));
    ASSERT_EQ(reader.RememberedTail(tail, kTimeSpanHeadBytes), int(expected));
    EXPECT_EQ(std::string(tail, expected), c.content.substr(c.content.size() - expected));
    EXPECT_EQ(reader.RememberedTail(tail, kTimeSpanHeadBytes - 1), -1);  // kept for another window
    ASSERT_TRUE(span(path, first, last));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  // Changed: one line more, three days on.
  const std::string path = dir.WriteGz("big.gz", big + std::to_string(int(bigLast) + 3) + pad + "\n");
  ASSERT_TRUE(reader.Open(path.c_str()));
  char tail[kTimeSpanHeadBytes];
  EXPECT_EQ(reader.RememberedTail(tail, kTimeSpanHeadBytes), -1);
  double first, last;
  ASSERT_TRUE(span(path, first, last));
  EXPECT_EQ(last, bigLast + 3);
}

// With a store, a tail remembered by one program is found by the next one
// (a reader made anew), as long as the file stays as it was; a damaged or cut
// store is ignored and written afresh, and what two runs remembered side by
// side both stay.
TEST(ReadFileTimeSpan, ACompressedLogsTailIsKeptInTheStoreForTheNextProgram) {
  ScratchDir dir;
  LineFormat format;
  const std::string store = dir.Path("tails.dat");
  const std::string pad(40, ' ');
  std::string content;
  for (int i = 1; content.size() < 300000; ++i) content += std::to_string(i) + pad + "\n";
  const std::string logA = dir.WriteGz("a.gz", content);
  const std::string logB = dir.WriteGz("b.gz", content + "999999" + pad + "\n");
  // A program's reader: the store taken in, the span of each log read.
  auto program = [&](const std::vector<std::string>& logs) {
    auto reader = std::make_unique<vGzReader>();
    reader->settleNanoseconds = -10000000000;  // every file counts as settled
    reader->SetTailStore(AnsiString(store));
    reader->NewRun();
    for (const std::string& log : logs) {
      double first = 0, last = 0;
      EXPECT_TRUE(reader->Open(log.c_str()));
      EXPECT_TRUE(format.ReadFileTimeSpan(reader.get(), &first, &last));
    }
    return reader;
  };
  auto remembers = [&](vGzReader& reader, const std::string& log) {
    char tail[kTimeSpanHeadBytes];
    EXPECT_TRUE(reader.Open(log.c_str()));
    const bool found = reader.RememberedTail(tail, kTimeSpanHeadBytes) >= 0;
    reader.Open(nullptr);
    return found;
  };
  auto fresh = [&] {
    auto reader = std::make_unique<vGzReader>();
    reader->SetTailStore(AnsiString(store));
    return reader;
  };

  program({logA})->KeepRemembered();
  EXPECT_TRUE(remembers(*fresh(), logA));
  EXPECT_FALSE(remembers(*fresh(), logB));

  // Two programs at once: the one that keeps its tails last still keeps the other's.
  const std::string logC = dir.WriteGz("c.gz", content + "888888" + pad + "\n");
  auto first = program({});
  auto second = program({logB});
  second->KeepRemembered();
  double from = 0, to = 0;
  ASSERT_TRUE(first->Open(logC.c_str()));
  ASSERT_TRUE(format.ReadFileTimeSpan(first.get(), &from, &to));
  first->KeepRemembered();
  for (const std::string& log : {logA, logB, logC}) EXPECT_TRUE(remembers(*fresh(), log)) << log;

  // A changed file is read anew.
  const std::string changed = dir.WriteGz("a.gz", content + "1" + pad + "\n");
  EXPECT_FALSE(remembers(*fresh(), changed));

  // A damaged store counts as empty, and the next program writes it whole again.
  const std::string good = ReadWhole(store);
  for (const std::string& damaged : {good.substr(0, good.size() / 2), std::string("junk"), std::string(),
                                     good.substr(0, 20) + char(good[20] ^ 1) + good.substr(21)}) {
    dir.Write("tails.dat", damaged);
    EXPECT_FALSE(remembers(*fresh(), logB));
  }
  program({logB})->KeepRemembered();
  EXPECT_TRUE(remembers(*fresh(), logB));
}

// What copies of one log are told apart by (a content's length, the hash of
// its last 64 KiB and of stretches within it) is the same through either
// reader. A compressed log read to its end tells its length and end without
// another reading, in this run and, from the store, in the next program,
// which finds the stretches asked of it there too, whether they were read
// for the asking or foreseen and taken in passing; a changed one is read
// anew. Its trailer foretells its length.
TEST(ContentEnd, EitherReaderTellsItAndACompressedLogFromMemory) {
  ScratchDir dir;
  LineFormat format;
  const std::string store = dir.Path("tails.dat");
  std::string content;
  for (int i = 1; content.size() < 300000; ++i) content += std::to_string(i) + std::string(40, ' ') + "\n";
  const std::string plain = dir.Write("a.log", content), gz = dir.WriteGz("a.log.gz", content);
  const size_t sample = kCopySampleBytes;
  const uint64_t endHash = ContentHash(content.data() + content.size() - sample, sample);
  const std::vector<int64_t> ends{70000, 100000, 120000, int64_t(content.size())};
  std::vector<uint64_t> expected;
  for (const int64_t end : ends) expected.push_back(ContentHash(content.data() + end - int64_t(sample), sample));
  // What the reader tells, and how many bytes it decompressed for it.
  const auto told = [&](vCommonTxtSource& reader, const std::string& path) {
    const int64_t before = vGzReader::ContentBytesGiven();
    int64_t length = -1;
    uint64_t hash = 0;
    std::vector<uint64_t> hashes;
    EXPECT_TRUE(reader.ContentEnd(path.c_str(), length, hash));
    EXPECT_EQ(length, int64_t(content.size()));
    EXPECT_EQ(hash, endHash);
    EXPECT_TRUE(reader.StretchHashes(path.c_str(), ends, hashes));
    EXPECT_EQ(hashes, expected);
    return vGzReader::ContentBytesGiven() - before;
  };
  // A stretch beyond the end cannot be told.
  const auto beyond = [&](vCommonTxtSource& reader, const std::string& path) {
    std::vector<uint64_t> hashes;
    return reader.StretchHashes(path.c_str(), {int64_t(content.size()) + 1}, hashes);
  };
  {
    SCOPED_TRACE("plain");
    vTextReader reader;
    told(reader, plain);
    EXPECT_FALSE(beyond(reader, plain));
  }
  // A program's reader, with the store, every file settled.
  const auto program = [&] {
    auto reader = std::make_unique<vGzReader>();
    reader->settleNanoseconds = -10000000000;
    reader->SetTailStore(AnsiString(store));
    reader->NewRun();
    return reader;
  };
  // The span read, the stretches foreseen or not.
  const auto spanRead = [&](vGzReader& reader, bool foreseen) {
    if (foreseen) reader.ForeseeStretches(gz.c_str(), ends);
    double first = 0, last = 0;
    ASSERT_TRUE(reader.Open(gz.c_str()));
    ASSERT_TRUE(format.ReadFileTimeSpan(&reader, &first, &last));
    reader.Open(nullptr);
  };
  {
    SCOPED_TRACE("compressed, read to its end");
    auto reader = program();
    spanRead(*reader, false);
    // The stretches are read once, then remembered.
    EXPECT_GT(told(*reader, gz), 0);
    EXPECT_EQ(told(*reader, gz), 0);
  }
  {
    SCOPED_TRACE("compressed, read to its end, the stretches foreseen");
    auto reader = program();
    spanRead(*reader, true);
    EXPECT_EQ(told(*reader, gz), 0);
    reader->KeepRemembered();
  }
  {
    SCOPED_TRACE("compressed, the next program");
    auto reader = program();
    EXPECT_EQ(told(*reader, gz), 0);
  }
  {
    SCOPED_TRACE("compressed, changed");
    dir.WriteGz("a.log.gz", content);
    auto reader = program();
    EXPECT_GE(told(*reader, gz), int64_t(content.size()));
  }
  {
    SCOPED_TRACE("compressed, its length foreseen");
    vGzReader reader;
    EXPECT_EQ(reader.ForeseenLength(gz.c_str()), int64_t(content.size()));
    EXPECT_EQ(reader.ForeseenLength(plain.c_str()), int64_t(content.size()));
    EXPECT_EQ(reader.ForeseenLength(dir.Path("none.gz").c_str()), -1);
  }
  {
    SCOPED_TRACE("compressed, nothing known");
    vGzReader reader;
    EXPECT_GE(told(reader, gz), int64_t(content.size()));
    EXPECT_FALSE(beyond(reader, gz));
  }
}

// Writing the store clears the store's temporaries that killed runs left
// beside it; a live run's and other files' stay.
TEST(ReadFileTimeSpan, WritingTheStoreClearsWhatKilledRunsLeftBesideIt) {
  ScratchDir dir;
  LineFormat format;
  std::string content;
  for (int i = 1; content.size() < 300000; ++i) content += std::to_string(i) + std::string(40, ' ') + "\n";
  const std::string log = dir.WriteGz("a.gz", content);
  const std::string dead = std::to_string(EndedProcessId());
  const std::string live = std::to_string(getppid());
  for (const std::string& name : {"tails.dat.tmp" + dead, "tails.dat.tmp" + live, "other.dat.tmp" + dead})
    dir.Write(name, "half a store");
  vGzReader reader;
  reader.settleNanoseconds = -10000000000;  // every file counts as settled
  reader.SetTailStore(AnsiString(dir.Path("tails.dat")));
  reader.NewRun();
  double first = 0, last = 0;
  ASSERT_TRUE(reader.Open(log.c_str()));
  ASSERT_TRUE(format.ReadFileTimeSpan(&reader, &first, &last));
  reader.KeepRemembered();
  EXPECT_TRUE(std::filesystem::exists(dir.Path("tails.dat")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("tails.dat.tmp" + dead)));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("tails.dat.tmp" + live)));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("other.dat.tmp" + dead)));
}

// Nothing is remembered of a file changed too recently to tell a later
// change by its time, nor of a damaged one (whose reading says so each time).
TEST(ReadFileTimeSpan, FreshOrDamagedCompressedLogsAreNotRemembered) {
  ScratchDir dir;
  LineFormat format;
  const std::string pad(40, ' ');
  std::string content;
  for (int i = 1; i < 2000; ++i) content += std::to_string(i) + pad + "\n";
  char tail[kTimeSpanHeadBytes];
  double first = 0, last = 0;
  {
    vGzReader reader;
    const std::string path = dir.WriteGz("fresh.gz", content);
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(format.ReadFileTimeSpan(&reader, &first, &last));
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.RememberedTail(tail, kTimeSpanHeadBytes), -1);
  }
  {
    vGzReader reader;
    reader.settleNanoseconds = -10000000000;
    const std::string whole = ReadWhole(dir.WriteGz("whole.gz", content));
    const std::string path = dir.Write("cut.gz", whole.substr(0, whole.size() / 2));
    MessageRecorder messages;
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(format.ReadFileTimeSpan(&reader, &first, &last));
    EXPECT_TRUE(reader.damaged);
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.RememberedTail(tail, kTimeSpanHeadBytes), -1);
  }
}

// In UTC the fixture's lines are out of order (their zones differ): the span
// runs from the earliest line read to the latest, not from the first line to
// the last.
TEST(ReadFileTimeSpan, ApacheFixture) {
  vApAnalyzer format;
  vTextReader reader;
  ASSERT_TRUE(reader.Open(Fixture("apache_combined.log").c_str()));
  double first = 0, last = 0;
  ASSERT_TRUE(format.ReadFileTimeSpan(&reader, &first, &last));
  TDateTime a = EncodeDate(2000, 10, 10) + EncodeTime(10, 0, 0, 0);   // 15:30:00 +0530, the fourth line
  TDateTime b = EncodeDate(2000, 10, 10) + EncodeTime(21, 2, 12, 0);  // 14:02:12 -0700, the third
  EXPECT_NEAR(first, double(a), 1e-9);
  EXPECT_NEAR(last, double(b), 1e-9);
}

TEST(ReadLogLines, RandomBytesThroughBothFormats) {
  // Log files come from anyone: arbitrary bytes must parse without reading
  // outside the line (the sanitizers watch) and every text field stays within
  // its limit.
  ScratchDir dir;
  const char alphabet[] = " \"[]-:./+#F0123456789GETHPOSabcdef\r\n\t\x01\xff";
  uint32_t seed = 987654321;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes.push_back((seed >> 24) < 8 ? char(seed >> 8) : alphabet[(seed >> 16) % (sizeof alphabet - 1)]);
  }
  bytes += "\n#Fields: date time c-ip cs-method cs-uri-stem cs(User-Agent) cs(Referer) sc-status\n" + bytes;
  const std::string path = dir.Write("noise.log", bytes);
  class Checker : public vRecordCatcher {
  public:
    int records = 0;
    void CatchRecord(vFieldProvider* r) override {
      ++records;
      r->MakeLineLower();
      for (const vOptStr* f : {&r->uri, &r->userAgent, &r->referrer, &r->protocol, &r->host})
        ASSERT_TRUE(f->length >= 0 && f->length <= kMaxFieldText);
      ASSERT_LE(r->LineLength(), kMaxLineChars);
    }
  };
  vApAnalyzer apache;
  vWAnalyzer w3c;
  for (vFieldProvider* format : {static_cast<vFieldProvider*>(&apache), static_cast<vFieldProvider*>(&w3c)}) {
    Checker checker;
    vTextReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    double first = 0, last = 0;
    format->ReadFileTimeSpan(&reader, &first, &last);
    format->ReadLogLines(&reader, &checker);
    EXPECT_GT(checker.records, 0);
  }
}

TEST(ReadLogLines, LowerCaseLineKeepsUtf8) {
  vApAnalyzer format;
  const char text[] = "1.2.3.4 - - [x] \"GET /Привет/ABC HTTP/1.1\"";
  std::memcpy(format.line.data, text, sizeof text);
  format.MakeLineLower();
  EXPECT_STREQ(format.Rare().lineLower.data, "1.2.3.4 - - [x] \"get /Привет/abc http/1.1\"");
}
