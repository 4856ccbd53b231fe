// The shapes an analysis takes where the machine would otherwise choose: how
// many threads read, detect and finish, when visits are stored, how soon a
// parser configuration counts as settled. A module is built with its options
// and keeps them for its life; the default object lets the machine choose
// everything, which is what the program does. Tests pick a shape by building
// a module (or a format, a helper) with options of their own.
#pragma once

#include <chrono>
#include <cstdint>

struct RunOptions {
  // Any of the choices below that the machine makes.
  static constexpr int kMachine = -1;

  // The reading (vFieldProvider::ReadLogLines for a catcher that takes record
  // copies). Threads that cut and parse records beside the counting, with
  // the catcher's second stage beside them; 0: one thread cuts and parses,
  // without that stage.
  int parseThreads = kMachine;
  // Without parsing threads, whether the catcher's second stage may start
  // during the reading once the catcher finds it would pay (lines that go
  // back before their clients' newest visits, as logs joined out of order
  // bring): 1 on any machine, 0 never; the machine allows it where there are
  // two processors or more.
  int lateSecondStage = kMachine;
  // Whether a compressed log is decompressed on a thread of its own beside
  // the one that cuts its lines (1) or by that one (0).
  int decompressAside = kMachine;
  // Likewise whether a plain log is read on a thread of its own.
  int readAside = kMachine;

  // The detection: threads that read compressed logs to their ends side by
  // side; 0 or 1 reads them one after the other.
  int detectionThreads = kMachine;

  // The finishing: intervals with at least this many visits are finished on
  // several threads; 0: the usual number.
  int sideBySideFinishVisits = 0;
  // Whether a thread follows a large interval's closing walk (1) or not (0).
  int followedClosingWalk = kMachine;
  // In how many pieces at once a large interval's stored visits are read
  // after its closing walk; 0: by the processors there are.
  int finishingPieces = 0;

  // The statistics: the whole range's and the days' superseded visits are
  // stored once this many visits are open; 0: the usual number.
  int32_t firstStoredVisits = 0;
  // The visit this many openings into the module's life (1: the first) fails
  // as if memory ran out; 0: none does.
  int failVisitOpening = 0;
  // A day the counting left is finished once this many lines went to other
  // days (or to none) meanwhile, whether the counting came back to it after
  // finishing it or not; 0: the usual rule (a few thousand lines; for a
  // day the counting came back to before that, with at most a visit for
  // every four lines, a sixteenth of the day's lines when more; for a day
  // it came back to after finishing it, as many as the day holds).
  int linesAwayToFinishDay = 0;

  // The parse helper: configuration files changed less than this long before
  // a load are read again at the next one.
  int64_t parserConfigSettleNs = 2'000'000'000;

  // The run's clock, in UTC, as a date-time value: records stamped after it
  // are no requests yet (RecordDays.h). 0: the machine's clock.
  double utcClock = 0;
};

// The run's clock in UTC (RunOptions::utcClock), as a date-time value.
inline double RunClockOf(const RunOptions& options) {
  if (options.utcClock != 0) return options.utcClock;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // Days since 30 December 1899: 1 January 1970 is day 25569.
  return std::chrono::duration<double, std::ratio<86400>>(sinceEpoch).count() + 25569.0;
}

// A run's options where it has no module (or before one): the machine's.
inline const RunOptions& MachineRunOptions() {
  static const RunOptions machine;
  return machine;
}
