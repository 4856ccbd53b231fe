// Replays the seeds and the kept fuzz findings of the log readers and the
// line formats through the fuzz entries themselves, so that the sanitizer
// build checks them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzLogFormats.h"
#include "fuzz/FuzzLogReaders.h"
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

}  // namespace
