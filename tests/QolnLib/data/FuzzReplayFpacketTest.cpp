// Replays the seeds and the kept fuzz findings of package files through the
// fuzz entry itself, so that the sanitizer build checks them.
#include <gtest/gtest.h>

#include "fuzz/FuzzFpacket.h"
#include "fuzz/FuzzReplay.h"

TEST(FuzzReplayFpacket, SeedsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/fpacket", fuzz_fpacket::TestOneInput), 0u);
}

TEST(FuzzReplayFpacket, FindingsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/fpacket", fuzz_fpacket::TestOneInput), 0u);
}
