#include "platform/rtl/StopSignals.h"

namespace {

volatile std::sig_atomic_t caught = 0;
volatile uint8_t* volatile alsoSet = nullptr;
struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void OnStopSignal(int signal) {
  if (caught == 0) caught = signal;
  if (volatile uint8_t* byte = alsoSet) *byte = 1;
}

}  // namespace

TStopSignals::TStopSignals(volatile uint8_t* stopByte) {
  caught = 0;
  alsoSet = stopByte;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes carry on after the handler; the run notices the mark
  // where it polls for Stop.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

TStopSignals::~TStopSignals() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  alsoSet = nullptr;
  caught = 0;
}

int StopSignalCaught() { return caught; }
