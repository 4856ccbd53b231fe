// Replays the seeds and the kept fuzz findings of package files through the
// fuzz entry itself, so that the sanitizer build checks them.
#include <gtest/gtest.h>

#include "fuzz/FuzzFpacket.h"
#include "fuzz/FuzzReplay.h"

namespace {

size_t ReplayAll(const std::filesystem::path& dir) {
  const auto files = FuzzInputsIn(dir);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = FuzzReadBytes(file);
    fuzz_fpacket::TestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return files.size();
}

}  // namespace

TEST(FuzzReplayFpacket, SeedsRunClean) { EXPECT_GT(ReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/fpacket"), 0u); }

TEST(FuzzReplayFpacket, FindingsRunClean) { ReplayAll(ORVANTA_FIXTURES "/fuzz/fpacket"); }
