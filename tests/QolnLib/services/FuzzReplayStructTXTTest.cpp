// Replays the seeds and the kept fuzz findings of the structured configuration
// text through the fuzz entry itself, so that the sanitizer build checks them.
#include <gtest/gtest.h>

#include "fuzz/FuzzReplay.h"
#include "fuzz/FuzzStructTXT.h"

TEST(FuzzReplayStructTXT, SeedsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/structtxt", fuzz_structtxt::TestOneInput), 0u);
}

TEST(FuzzReplayStructTXT, FindingsRunClean) {
  FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/structtxt", fuzz_structtxt::TestOneInput);
}

