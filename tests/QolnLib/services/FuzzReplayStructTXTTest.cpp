// Replays the seeds and the kept fuzz findings of the structured configuration
// text through the fuzz entry itself, so that the sanitizer build checks them.
#include <gtest/gtest.h>

#include "fuzz/FuzzReplay.h"
#include "fuzz/FuzzStructTXT.h"

namespace {

size_t ReplayAll(const std::filesystem::path& dir) {
  const auto files = FuzzInputsIn(dir);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = FuzzReadBytes(file);
    fuzz_structtxt::TestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return files.size();
}

TEST(FuzzReplayStructTXT, SeedsRunClean) {
  EXPECT_GT(ReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/structtxt"), 0u);
}

TEST(FuzzReplayStructTXT, FindingsRunClean) { ReplayAll(ORVANTA_FIXTURES "/fuzz/structtxt"); }

}  // namespace
