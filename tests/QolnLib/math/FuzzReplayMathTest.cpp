// Replays the seeds and the kept fuzz findings of the formula evaluator
// through the fuzz entry itself, so that the sanitizer build checks them.
#include <gtest/gtest.h>

#include "fuzz/FuzzMathParser.h"
#include "fuzz/FuzzReplay.h"

namespace {

TEST(FuzzReplayMath, SeedsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/math", fuzz_math::TestOneInput), 0u);
}

TEST(FuzzReplayMath, FindingsRunClean) { FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/math", fuzz_math::TestOneInput); }

}  // namespace
