// SIGINT and SIGTERM as a request to stop, for a run nobody watches: while a
// TStopSignals lives, either signal only marks that it came (and sets the
// byte the run's Stop button sets), and the run, which polls that byte,
// winds down as Stop makes it do. The handler does nothing else, so it is
// safe whatever the signal interrupts.
#pragma once

#include <csignal>
#include <cstdint>

// One lives at a time.
class TStopSignals {
public:
  // Catches both signals from now on; stopByte, when given, is set to 1 by
  // the handler as well.
  explicit TStopSignals(volatile uint8_t* stopByte = nullptr);
  // Puts back what the signals did before.
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;
};

// The first of the two signals that came while the TStopSignals that lives
// now was there; 0 when none came or none lives.
int StopSignalCaught();

// The exit status of a run that such a signal stopped: 128 and its number.
inline int StopSignalExitStatus(int signal) { return 128 + signal; }
