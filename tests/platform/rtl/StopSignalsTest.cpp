#include "platform/rtl/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <vector>

namespace {

volatile std::sig_atomic_t earlierHandlerSaw = 0;
extern "C" void EarlierHandler(int signal) { earlierHandlerSaw = signal; }

}  // namespace

// While the object lives either signal is only marked (and sets the stop
// byte); the process goes on. The first signal is the one told. Afterwards
// the signals do what they did before, and nothing is marked any more.
TEST(StopSignals, ASignalIsMarkedAndTheEarlierHandlingComesBack) {
  struct Case {
    const char* what;
    std::vector<int> sent;
    int caught;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"SIGINT", {SIGINT}, SIGINT},
      {"SIGTERM", {SIGTERM}, SIGTERM},
      {"SIGTERM, then SIGINT", {SIGTERM, SIGINT}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction savedInt {}, savedTerm {};
    sigaction(SIGINT, &earlier, &savedInt);
    sigaction(SIGTERM, &earlier, &savedTerm);
    earlierHandlerSaw = 0;
    volatile uint8_t stop = 0;
    {
      TStopSignals signals(&stop);
      EXPECT_EQ(StopSignalCaught(), 0);
      for (const int s : c.sent) raise(s);
      EXPECT_EQ(StopSignalCaught(), c.caught);
      EXPECT_EQ(stop, c.caught ? 1 : 0);
      EXPECT_EQ(StopSignalExitStatus(SIGINT), 130);
      EXPECT_EQ(StopSignalExitStatus(SIGTERM), 143);
    }
    EXPECT_EQ(StopSignalCaught(), 0);
    EXPECT_EQ(earlierHandlerSaw, 0);
    raise(SIGTERM);
    EXPECT_EQ(earlierHandlerSaw, SIGTERM);
    EXPECT_EQ(StopSignalCaught(), 0);
    sigaction(SIGINT, &savedInt, nullptr);
    sigaction(SIGTERM, &savedTerm, nullptr);
  }
}
