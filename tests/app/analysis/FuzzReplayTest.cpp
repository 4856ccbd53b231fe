// Replays the seeds and the kept fuzz findings of the log readers, the line
// formats and the threaded reading of whole analyses through the fuzz entries
// themselves, so that the sanitizer build checks them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzLogFormats.h"
#include "fuzz/FuzzLogReaders.h"
#include "fuzz/FuzzPipeline.h"
#include "fuzz/FuzzReplay.h"

namespace {

using Entry = int (*)(const uint8_t*, size_t);

struct Target {
  const char* name;
  Entry entry;
};

const Target kTargets[] = {
    {"apache", &fuzz_logs::TestOneInput<vApAnalyzer>},
    {"w3c", &fuzz_logs::TestOneInput<vWAnalyzer>},
    {"logreader", &fuzz_logs::TestReaderInput},
};

TEST(FuzzReplay, SeedsRunClean) {
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    EXPECT_GT(FuzzReplayAll(std::string(ORVANTA_FIXTURES "/../../fuzz/seeds/") + t.name, t.entry), 0u);
  }
}

TEST(FuzzReplay, FindingsRunClean) {
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    FuzzReplayAll(std::string(ORVANTA_FIXTURES "/fuzz/") + t.name, t.entry);
  }
}

// The whole analyses each in a test of their own: the reference reading is
// the default of two processors, which a process counts only once (ctest runs
// each test in a process of its own).
constexpr const char* kCountedBefore = "the processors were counted before in this process; run this test alone";

TEST(FuzzReplay, PipelineSeedsGiveTheSameStatisticsEveryWay) {
  if (!fuzz_pipeline::DefaultsOfTwoProcessors()) GTEST_SKIP() << kCountedBefore;
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/pipeline", &fuzz_pipeline::TestPipelineInput), 0u);
}

TEST(FuzzReplay, PipelineFindingsGiveTheSameStatisticsEveryWay) {
  if (!fuzz_pipeline::DefaultsOfTwoProcessors()) GTEST_SKIP() << kCountedBefore;
  FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/pipeline", &fuzz_pipeline::TestPipelineInput);
}

}  // namespace
