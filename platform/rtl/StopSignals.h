// SIGINT, SIGTERM and SIGHUP as a request to stop, for a run nobody watches:
// while a TStopSignals lives, each of them only marks that it came (and sets
// the byte the run's Stop button sets), and the run, which polls that byte,
// winds down as Stop makes it do. The handler does nothing else, so it is
// safe whatever the signal interrupts. SIGHUP is left alone when it was
// ignored before (a run under nohup or a scheduler keeps ignoring it).
//
// A run that is blocked (in an open, a read, a connect, a name lookup) never
// reaches its next look at the byte. EndUnhonouredStop makes the stop
// independent of that: a thread of its own ends the process when the run has
// not ended within the grace time after the signal. It then removes the files
// marked with RemoveOnForcedEnd (the copies a delivery staged beside its
// targets), writes its lines to stdout and exits with the signal's status;
// the system lets go of the run's locks with the process. On that road it
// makes only calls that are safe whatever the blocked run holds (the
// async-signal-safe ones). A THoldForcedEnd keeps it waiting: the renames
// that put a staged delivery in place run to their end, and the run then has
// its grace time again. A TDeferForcedEnd keeps it waiting no longer than its
// longest time past the grace time: renames on a server, which a slow server
// may drag out beyond any wait.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

// How long a stop may wait for the run to reach its next look at Stop: the
// grace a stop signal gives before its forced end, and the one a window's
// Stop gives past a server's time-out. One value, so both roads end a run
// that waits on a slow server at the same time.
inline constexpr std::chrono::milliseconds kStopGrace{2000};

// The line a forced end writes last: before, the whole seconds since the
// signal, and after (afterRemoving when it removed files marked with
// RemoveOnForcedEnd). Nothing when before and after are empty.
struct TForcedEndWords {
  std::string before;
  std::string after;
  std::string afterRemoving;
};

// One lives at a time.
class TStopSignals {
public:
  // Catches the signals from now on; stopByte, when given, is set to 1 by
  // the handler as well (a lock-free store, which a handler may make).
  explicit TStopSignals(std::atomic<uint8_t>* stopByte = nullptr);
  // Puts back what the signals did before; a forced end not begun by then
  // never comes.
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  // From now on a signal that this object outlives by more than grace ends
  // the process as the header says, writing its lines and then words' line
  // to stdout. Called once.
  void EndUnhonouredStop(std::chrono::milliseconds grace, TForcedEndWords words);
};

// The first of the signals that came while the TStopSignals that lives now
// was there; 0 when none came or none lives.
int StopSignalCaught();

// The exit status of a run that such a signal stopped: 128 and its number.
inline int StopSignalExitStatus(int signal) { return 128 + signal; }

// A line a forced end writes before its own (a target that got the whole
// report before the stop, say, which the run would have said itself); a line
// given twice is written once. Returns the line's number.
int AddForcedEndLine(const std::string& line);
// A place for a line that changes as the run goes on (what a server holds),
// empty until ReplaceForcedEndLine fills it. Returns its number.
int AddForcedEndPlace();
// Puts another text in the numbered line's place: what it says changed. An
// empty text leaves the place empty.
void ReplaceForcedEndLine(int number, const std::string& line);
// Drops the numbered line, or all of them: the run said them, or they no
// longer hold.
void ForgetForcedEndLine(int number);
void ForgetForcedEndLines();

// Marks a file that a forced end removes; the mark's number (-1 for an
// empty path, which marks nothing). A told removal (a copy staged beside a
// target) makes the forced end's line say that copies were removed; a quiet
// one (a file of the run's own, such as a listing) does not.
enum class ForcedEndRemoval { told, quiet };
int RemoveOnForcedEnd(const std::string& path, ForcedEndRemoval removal = ForcedEndRemoval::told);
// Forgets the mark: the file was removed or renamed, or stays by choice.
void ForgetForcedEndMark(int mark);

// While one lives (on any thread), a forced end waits for it to go: it is
// the lock the marks and lines are changed under. Holds nest on one thread.
class THoldForcedEnd {
public:
  THoldForcedEnd();
  ~THoldForcedEnd();
  THoldForcedEnd(const THoldForcedEnd&) = delete;
  THoldForcedEnd& operator=(const THoldForcedEnd&) = delete;
};

// While one lives, a forced end waits for it at most longest past the grace
// time after the signal. It is no lock: the forced-end lines may change
// meanwhile (each change holds for a moment), so a forced end that comes
// says them as they stand.
class TDeferForcedEnd {
public:
  explicit TDeferForcedEnd(std::chrono::milliseconds longest);
  ~TDeferForcedEnd();
  TDeferForcedEnd(const TDeferForcedEnd&) = delete;
  TDeferForcedEnd& operator=(const TDeferForcedEnd&) = delete;
};
