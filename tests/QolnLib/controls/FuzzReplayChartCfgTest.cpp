/*
 * Replays stored chartcfg inputs through the fuzz target; zero as the result fails for the seeds
 * but not for the findings.
 */
#include <gtest/gtest.h>

#include "fuzz/FuzzChartCfg.h"
#include "fuzz/FuzzReplay.h"

TEST(FuzzReplayChartCfg, SeedsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/chartcfg", fuzz_chartcfg::TestOneInput), 0u);
}

TEST(FuzzReplayChartCfg, FindingsRunClean) {
  FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/chartcfg", fuzz_chartcfg::TestOneInput);
}
