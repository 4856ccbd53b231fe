#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "LogTestSupport.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"

using namespace logtest;

namespace {

const std::string kApacheLine =
    "127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /apache_pb.gif HTTP/1.0\" 200 2326 \"-\" \"agent\"\n";
const std::string kW3CHead =
    "#Software: test\n#Fields: date time c-ip cs-uri-stem\n2009-01-31 10:00:00 1.2.3.4 /a\n";

struct SampleCase {
  const char* name;
  std::string text;
  bool apache;
  bool w3c;
};

}  // namespace

TEST(SampleTests, RecogniseByQuotedGetHttpAndDots) {
  const SampleCase cases[] = {
      {"apache line", kApacheLine, true, false},
      {"w3c head", kW3CHead, false, true},
      {"post only", "1.2.3.4 - - [x] \"POST /a HTTP/1.0\" 200 1\n", false, false},
      {"get without quote", "1.2.3.4 GET /a HTTP/1.0 200\n", false, false},
      {"too few dots", "a \"GET /x HTTP/1\" b.c\n", false, false},
      {"w3c names in other case", "#Fields: date C-IP cs-uri-stem 1.2.3\n", false, false},
      {"both: apache first", kApacheLine + kW3CHead, true, true},
      {"empty", "", false, false},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sample tests look at n - 1 bytes, so pass one more like the readers' buffers.
    std::string buf = c.text + '\0';
    EXPECT_EQ(IsApacheSample(buf.data(), int(buf.size())), c.apache);
    EXPECT_EQ(IsW3CSample(buf.data(), int(buf.size())), c.w3c);
    EXPECT_EQ(IsLogSample(buf.data(), int(buf.size())), c.apache || c.w3c);
  }
}

TEST(SampleTests, TextSearchStopsAtZeroButDotsCountEverywhere) {
  std::string buf = "\"GET HTTP" + std::string(1, '\0') + "...x";
  EXPECT_TRUE(IsApacheSample(buf.data(), int(buf.size())));
  std::string hidden = std::string("...") + '\0' + "\"GET HTTP x";
  EXPECT_FALSE(IsApacheSample(hidden.data(), int(hidden.size())));
  EXPECT_FALSE(IsLogSample(nullptr, 10));
  EXPECT_FALSE(IsLogSample(kApacheLine.data(), 0));
}

TEST(TextReader, AcceptsLogsOfAnyNameAndRefusesTheRest) {
  ScratchDir dir;
  vTextReader reader;
  EXPECT_TRUE(reader.IsValidFile(dir.Write("access.txt", kApacheLine).c_str()));
  EXPECT_TRUE(reader.IsValidFile(dir.Write("ex090131.log", kW3CHead).c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.Write("one.log", "1").c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.Write("empty.log", "").c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.Write("post.log", "1.2.3.4 \"POST /a HTTP/1.0\" 200\n").c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.Path("missing.log").c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.Path("").c_str()));  // a folder
  EXPECT_FALSE(reader.IsValidFile(nullptr));
  // A compressed log is not text.
  EXPECT_FALSE(reader.IsValidFile(dir.WriteGz("packed.log", kApacheLine + kApacheLine).c_str()));
  // Recognising never creates a file.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.log")));
  // A pipe nobody writes to, or a device, is refused without waiting.
  ASSERT_EQ(::mkfifo(dir.Path("pipe.log").c_str(), 0600), 0);
  for (const std::string& special : {dir.Path("pipe.log"), std::string("/dev/null")}) {
    SCOPED_TRACE(special);
    EXPECT_FALSE(reader.IsValidFile(special.c_str()));
    EXPECT_FALSE(reader.Open(special.c_str()));
  }
}

TEST(TextReader, ReadsSeeksAndSizes) {
  ScratchDir dir;
  const std::string path = dir.Write("a.log", kApacheLine);
  vTextReader reader;
  EXPECT_EQ(reader.GetSize(), -1);
  char buf[16];
  EXPECT_EQ(reader.Read(buf, 16), 0);
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.GetSize(), int64_t(kApacheLine.size()));
  reader.Seek(10);
  ASSERT_EQ(reader.Read(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), kApacheLine.substr(10, 5));
  reader.Seek(int64_t(kApacheLine.size()) - 3);
  EXPECT_EQ(reader.Read(buf, 16), 3);
  EXPECT_EQ(reader.Read(buf, 16), 0);
  EXPECT_TRUE(reader.Open(nullptr));
  EXPECT_FALSE(reader.Open(dir.Path("missing.log").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.log")));
}

// A read that fails ends the content there and says why, once per file and
// run; the process's own memory read from its start is such a file.
TEST(TextReader, AFailingReadEndsTheContentAndSaysSoOncePerRun) {
  const char* const failing = "/proc/self/mem";
  MessageRecorder messages;
  vTextReader reader;
  ASSERT_TRUE(reader.Open(failing));
  char buf[64];
  EXPECT_LE(reader.Read(buf, sizeof buf), 0);
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("Read error in log file"), std::string::npos);
  EXPECT_NE(messages.lines[0].find(failing), std::string::npos);
  EXPECT_EQ(reader.Read(buf, sizeof buf), 0);
  ASSERT_TRUE(reader.Open(failing));
  EXPECT_EQ(reader.Read(buf, sizeof buf), 0);
  EXPECT_EQ(messages.lines.size(), 1u);
  reader.NewRun();
  ASSERT_TRUE(reader.Open(failing));
  EXPECT_EQ(reader.Read(buf, sizeof buf), 0);
  EXPECT_EQ(messages.lines.size(), 2u);
  // A file that reads well says nothing.
  ScratchDir dir;
  ASSERT_TRUE(reader.Open(dir.Write("a.log", kApacheLine).c_str()));
  EXPECT_EQ(reader.Read(buf, sizeof buf), int(sizeof buf));
  EXPECT_EQ(messages.lines.size(), 2u);
}

TEST(GzReader, TakesOnlyGzNamesInAnyCase) {
  ScratchDir dir;
  vGzReader reader;
  EXPECT_TRUE(reader.IsValidFile(dir.WriteGz("access.log.gz", kApacheLine).c_str()));
  EXPECT_TRUE(reader.IsValidFile(dir.WriteGz("ACCESS.LOG.GZ", kApacheLine).c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.WriteGz("access.log", kApacheLine).c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.WriteGz("notalog.gz", "hello world\n").c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.WriteGz("empty.gz", "").c_str()));
  EXPECT_FALSE(reader.IsValidFile(dir.Path("missing.gz").c_str()));
  // zlib passes content without a gzip header through unchanged.
  EXPECT_TRUE(reader.IsValidFile(dir.Write("plain.gz", kApacheLine).c_str()));
  // A pipe so named is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo(dir.Path("pipe.gz").c_str(), 0600), 0);
  EXPECT_FALSE(reader.IsValidFile(dir.Path("pipe.gz").c_str()));
  EXPECT_FALSE(reader.Open(dir.Path("pipe.gz").c_str()));
}

TEST(GzReader, ReadsDecompressedContentAndHasNoSize) {
  ScratchDir dir;
  std::string content;
  for (int i = 0; i < 2000; ++i) content += kApacheLine;
  const std::string path = dir.WriteGz("a.gz", content);
  vGzReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.GetSize(), kUnknownLogSize);
  std::string got(content.size() + 10, '\0');
  int total = 0;
  for (int n; (n = reader.Read(got.data() + total, 4096)) > 0;) total += n;
  EXPECT_EQ(total, int(content.size()));
  EXPECT_EQ(got.substr(0, size_t(total)), content);
  reader.Seek(5);
  char buf[4];
  ASSERT_EQ(reader.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), content.substr(5, 4));
  EXPECT_TRUE(reader.Open(nullptr));
  EXPECT_EQ(reader.Read(buf, 4), 0);
  const std::string empty = dir.WriteGz("e.gz", "");
  ASSERT_TRUE(reader.Open(empty.c_str()));
  EXPECT_EQ(reader.GetSize(), kUnknownLogSize);
  EXPECT_EQ(reader.Read(buf, 4), 0);
}

TEST(GzReader, TruncatedOrCorruptFileKeepsWhatWasReadAndSaysSo) {
  ScratchDir dir;
  std::string content;
  for (int i = 0; i < 3000; ++i) content += "10.0.0." + std::to_string(i % 250) + " " + kApacheLine;
  const std::string whole = ReadWhole(dir.WriteGz("whole.gz", content));
  struct Damage {
    const char* name;
    std::string bytes;
    bool cleanPrefix;  // a cut file gives exactly the log's start; corrupt data may not
  };
  std::string corrupt = whole;
  for (size_t i = whole.size() / 2; i < whole.size() / 2 + 64; ++i) corrupt[i] = char(corrupt[i] ^ 0x5A);
  const Damage cases[] = {{"cut.gz", whole.substr(0, whole.size() / 2), true},
                          {"cut_trailer.gz", whole.substr(0, whole.size() - 4), true},
                          {"corrupt.gz", corrupt, false}};
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    MessageRecorder messages;
    const std::string path = dir.Write(d.name, d.bytes);
    vGzReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::string got;
    char buf[65536];
    for (int n; (n = reader.Read(buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    EXPECT_EQ(reader.Read(buf, sizeof buf), 0);
    EXPECT_TRUE(reader.damaged);
    if (d.cleanPrefix) {
      EXPECT_GT(got.size(), 0u);
    }
    EXPECT_LE(got.size(), content.size());
    if (d.cleanPrefix) {
      EXPECT_EQ(got, content.substr(0, got.size()));
    }
    ASSERT_EQ(messages.lines.size(), 1u);
    // The file is named once, the damage after it.
    const std::string& line = messages.lines[0];
    const std::string named = "Damaged or incomplete gzip file, read up to the damage: " + path + " (";
    EXPECT_EQ(line.substr(0, named.size()), named);
    EXPECT_EQ(line.find(d.name), line.rfind(d.name));
    if (d.cleanPrefix) {
      EXPECT_EQ(line, named + "unexpected end of file)");
    }
    // Reading it again says nothing new.
    reader.Seek(0);
    while (reader.Read(buf, sizeof buf) > 0) {
    }
    EXPECT_EQ(messages.lines.size(), 1u);
  }
}

// A run weighs its files, before it reads their lines, by the lines they
// hold: a plain file by its size over the bytes per line of its first and
// last bytes, a compressed one likewise by its compressed size times the
// ratio at which its head inflates, or the size its trailer tells where
// that is more and plausible, whether it holds one member or several (its
// last trailer tells the last member's size alone) or is cut, or opens with
// lines that compress worse than the rest. The least lines it is weighed to
// hold are never more than it holds.
TEST(GzReader, WeighsAFileByTheLinesItHolds) {
  ScratchDir dir;
  std::string content;
  const int count = 20000;
  for (int i = 0; i < count; ++i)
    content += "10.0." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250) + " - - [02/Oct/2023:" +
               std::to_string(10 + i / 3600 % 10) + ":" + std::to_string(10 + i / 60 % 50) + ":" +
               std::to_string(10 + i % 50) + " +0000] \"GET /page" + std::to_string(i % 997) +
               ".html HTTP/1.1\" 200 " + std::to_string(100 + i) + " \"-\" \"agent\"\n";
  // A scan of random paths first: its lines compress far worse than the rest.
  std::string scan;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 600; ++i) {
    std::string path;
    for (int k = 0; k < 30; ++k) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      path += char('a' + state % 26 + (state >> 40) % 2 * ('A' - 'a'));
    }
    scan += "10.9.9.9 - - [02/Oct/2023:09:00:00 +0000] \"GET /" + path + " HTTP/1.1\" 404 0 \"-\" \"scan\"\n";
  }
  const std::string whole = ReadWhole(dir.WriteGz("whole.gz", content));
  const std::string half = content.substr(0, content.size() / 2);
  const std::string members = ReadWhole(dir.WriteGz("m1.gz", half)) +
                              ReadWhole(dir.WriteGz("m2.gz", content.substr(content.size() / 2)));
  const std::string few = kApacheLine + kApacheLine;
  struct Case {
    const char* name;
    std::string bytes;
    bool gz;
    double lines;   // the lines it holds; 0: the file is not there
    double within;  // the share by which the weight may miss them; negative: as much less, any more
  };
  const Case cases[] = {
      {"plain.log", content, false, count, 0.05},
      {"whole.log.gz", whole, true, count, 0.1},
      {"two-members.log.gz", members, true, count, 0.15},
      {"cut.log.gz", whole.substr(0, whole.size() / 2), true, count / 2.0, -0.2},
      {"few.log.gz", ReadWhole(dir.WriteGz("few.gz", few)), true, 2, 0},
      {"plain-named.log.gz", content, true, count, 0.1},
      {"scan-first.log.gz", ReadWhole(dir.WriteGz("scan.gz", scan + content)), true, count + 600, 0.25},
      {"missing.log.gz", "", true, 0, 0},
  };
  vGzReader gz;
  vTextReader text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.lines > 0 ? dir.Write(c.name, c.bytes) : dir.Path(c.name);
    const LogWeight weight = (c.gz ? static_cast<vCommonTxtSource&>(gz) : text).ContentWeight(path.c_str());
    if (c.lines == 0) {
      EXPECT_EQ(weight.lines, 0);
      continue;
    }
    if (c.within >= 0)
      EXPECT_NEAR(weight.lines, c.lines, c.lines * c.within);
    else
      EXPECT_GE(weight.lines, c.lines * (1 + c.within));
    EXPECT_LE(weight.leastLines, c.lines);
    EXPECT_GT(weight.leastLines, 0);
  }
  // Compressed, the lines weigh many times their bytes on disk.
  EXPECT_GT(content.size(), whole.size() * 5);
}

TEST(RunMessages, DefaultGoesToStdout) {
  testing::internal::CaptureStdout();
  AddRunMessage("hello run");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello run\n");
}
