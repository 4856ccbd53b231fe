// The kept inputs of the book reader's fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "fuzz/FuzzReplay.h"
#include "fuzz/FuzzXlsx.h"

TEST(FuzzReplayXlsx, SeedsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/xlsx", fuzz_xlsx::TestOneInput), 0u);
}

TEST(FuzzReplayXlsx, FindingsRunClean) { FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/xlsx", fuzz_xlsx::TestOneInput); }
