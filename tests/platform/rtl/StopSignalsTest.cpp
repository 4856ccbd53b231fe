#include "platform/rtl/StopSignals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/FolderLock.h"
#include "TempFolder.h"

namespace {

volatile std::sig_atomic_t earlierHandlerSaw = 0;
extern "C" void EarlierHandler(int signal) { earlierHandlerSaw = signal; }

}  // namespace

// While the object lives each signal is only marked (and sets the stop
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
      {"SIGHUP", {SIGHUP}, SIGHUP},
      {"SIGTERM, then SIGINT", {SIGTERM, SIGINT}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction savedInt {}, savedTerm {}, savedHup {};
    sigaction(SIGINT, &earlier, &savedInt);
    sigaction(SIGTERM, &earlier, &savedTerm);
    sigaction(SIGHUP, &earlier, &savedHup);
    earlierHandlerSaw = 0;
    std::atomic<uint8_t> stop{0};
    {
      TStopSignals signals(&stop);
      EXPECT_EQ(StopSignalCaught(), 0);
      for (const int s : c.sent) raise(s);
      EXPECT_EQ(StopSignalCaught(), c.caught);
      EXPECT_EQ(stop.load(), c.caught ? 1 : 0);
      EXPECT_EQ(StopSignalExitStatus(SIGHUP), 129);
      EXPECT_EQ(StopSignalExitStatus(SIGINT), 130);
      EXPECT_EQ(StopSignalExitStatus(SIGTERM), 143);
    }
    EXPECT_EQ(StopSignalCaught(), 0);
    EXPECT_EQ(earlierHandlerSaw, 0);
    for (const int s : {SIGTERM, SIGHUP}) {
      earlierHandlerSaw = 0;
      raise(s);
      EXPECT_EQ(earlierHandlerSaw, s);
    }
    EXPECT_EQ(StopSignalCaught(), 0);
    sigaction(SIGINT, &savedInt, nullptr);
    sigaction(SIGTERM, &savedTerm, nullptr);
    sigaction(SIGHUP, &savedHup, nullptr);
  }
}

// A run started under nohup keeps ignoring SIGHUP: it neither stops it nor
// is marked, and it is still ignored afterwards.
TEST(StopSignals, AnIgnoredSighupStaysIgnored) {
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, &saved);
  std::atomic<uint8_t> stop{0};
  {
    TStopSignals signals(&stop);
    raise(SIGHUP);
    EXPECT_EQ(StopSignalCaught(), 0);
    EXPECT_EQ(stop.load(), 0);
  }
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGHUP, &saved, nullptr);
}

namespace {

// How a forked child ended: its exit status (-1 when a signal killed it or
// it had to be killed), and how long after the start.
struct ChildEnd {
  int status = -1;
  std::chrono::steady_clock::duration took{};
};

// Runs body in a child whose stdout goes to out; the child's own end is its
// status (the body is expected not to return: 99 when it does). A child
// still there after a minute is killed: a forced end that never comes. The
// child has the stop signals as a fresh session has them, whatever the tests
// were started under: under nohup SIGHUP comes ignored, and a run keeps
// ignoring it.
ChildEnd RunChild(const std::string& out, const std::function<void()>& body) {
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
      std::signal(s, SIG_DFL);
      sigaddset(&stops, s);
    }
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, STDOUT_FILENO);
    body();
    _exit(99);
  }
  ChildEnd end;
  if (pid < 0) return end;
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      end.took = std::chrono::steady_clock::now() - start;
      if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return end;
}

// The forced end's last line, as the tests give it.
const TForcedEndWords kWords{"Ended after ", " s.", " s; copies removed."};

// Output with the seconds of the forced end's line written as N.
std::string WithoutSeconds(const std::string& out) {
  static const std::regex seconds("Ended after [0-9]+ s");
  return std::regex_replace(out, seconds, "Ended after N s");
}

// The seconds a forced end's line gives; -1 without one.
int SecondsGiven(const std::string& out) {
  static const std::regex seconds("Ended after ([0-9]+) s");
  std::smatch m;
  return std::regex_search(out, m, seconds) ? std::stoi(m[1]) : -1;
}

// Waits where no stop is ever looked at: a read of a pipe nobody writes to.
[[noreturn]] void BlockForEver() {
  int fds[2];
  if (pipe(fds) != 0) _exit(98);
  char byte;
  for (;;) (void)!read(fds[0], &byte, 1);
}

}  // namespace

// A stop the run does not reach (it is blocked) ends the process after the
// grace time: the marked files are removed, the others stay, the line is
// written, the status is the signal's, and the folder lock is free again.
TEST(StopSignals, AnUnhonouredStopEndsTheRunAndRemovesTheMarkedFiles) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempFolder dir;
    dir.Write("staged", "a copy");
    dir.Write("forgotten", "put in place");
    dir.Write("own", "not ours to remove");
    const ChildEnd end = RunChild(dir / "out", [&] {
      TFolderLock lock;
      if (lock.TryLock(AnsiString(dir / "rep_files")) != TFolderLock::Outcome::Locked) _exit(97);
      RemoveOnForcedEnd(dir / "staged");
      ForgetForcedEndMark(RemoveOnForcedEnd(dir / "forgotten"));
      // Lines the run would have said itself come first, each once, as they
      // stand last; dropped ones never.
      AddForcedEndLine("Dropped.");
      ForgetForcedEndLines();
      AddForcedEndLine("Delivered to A.");
      const int left = AddForcedEndLine("Left: 3.");
      ForgetForcedEndLine(AddForcedEndLine("Said by the run."));
      AddForcedEndLine("Delivered to B.");
      AddForcedEndLine("Delivered to A.");
      ReplaceForcedEndLine(left, "Left: 2.");
      // A place stays empty until filled, and keeps its number when all the
      // lines are forgotten.
      const int place = AddForcedEndPlace();
      const int emptied = AddForcedEndPlace();
      ReplaceForcedEndLine(place, "Changing: 1.");
      ReplaceForcedEndLine(place, "Changing: 2.");
      ReplaceForcedEndLine(emptied, "Gone.");
      ReplaceForcedEndLine(emptied, "");
      AddForcedEndPlace();
      TStopSignals signals;
      signals.EndUnhonouredStop(std::chrono::milliseconds(100), kWords);
      raise(signal);
      BlockForEver();
    });
    EXPECT_EQ(end.status, StopSignalExitStatus(signal));
    EXPECT_FALSE(std::filesystem::exists(dir / "staged"));
    EXPECT_EQ(dir.Read("forgotten"), "put in place");
    EXPECT_EQ(dir.Read("own"), "not ours to remove");
    EXPECT_EQ(WithoutSeconds(dir.Read("out")),
              "Delivered to A.\nLeft: 2.\nDelivered to B.\nChanging: 2.\nEnded after N s; copies removed.\n");
    TFolderLock next;
    EXPECT_EQ(next.TryLock(AnsiString(dir / "rep_files")), TFolderLock::Outcome::Locked);
  }
}

// Once the renames of a delivery have begun they run to their end: the
// forced end waits for the hold to go, and the run then has its grace time
// again, counted from the hold's end: a run that ends within it ends as it
// would have, one that is blocked still is ended.
TEST(StopSignals, AHoldRunsToItsEndBeforeAForcedEnd) {
  for (const bool endsInTime : {false, true}) {
    SCOPED_TRACE(endsInTime ? "the run ends right after the hold" : "the run is blocked after the hold");
    TempFolder dir;
    dir.Write("target", "old");
    dir.Write("target.tmp", "new");
    const ChildEnd end = RunChild(dir / "out", [&] {
      const int mark = RemoveOnForcedEnd(dir / "target.tmp");
      {
        TStopSignals signals;
        signals.EndUnhonouredStop(std::chrono::milliseconds(1000), kWords);
        {
          THoldForcedEnd renaming;
          raise(SIGTERM);
          // Well beyond the grace time: a forced end now would take the copy.
          std::this_thread::sleep_for(std::chrono::milliseconds(1500));
          if (rename((dir / "target.tmp").c_str(), (dir / "target").c_str()) != 0) _exit(96);
          ForgetForcedEndMark(mark);
        }
        if (!endsInTime) BlockForEver();
      }
      _exit(7);
    });
    EXPECT_EQ(end.status, endsInTime ? 7 : 143);
    // The copy was renamed in place, not removed.
    EXPECT_EQ(WithoutSeconds(dir.Read("out")), endsInTime ? "" : "Ended after N s.\n");
    EXPECT_EQ(dir.Read("target"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "target.tmp"));
  }
}

// A run that honours the stop in time (the object goes) is never ended by
// force: it goes on to its own end.
TEST(StopSignals, AStopHonouredInTimeEndsNothing) {
  TempFolder dir;
  dir.Write("staged", "a copy");
  const ChildEnd end = RunChild(dir / "out", [&] {
    RemoveOnForcedEnd(dir / "staged");
    {
      TStopSignals signals;
      signals.EndUnhonouredStop(std::chrono::milliseconds(1000), kWords);
      raise(SIGTERM);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    _exit(7);
  });
  EXPECT_EQ(end.status, 7);
  EXPECT_EQ(dir.Read("staged"), "a copy");
  EXPECT_EQ(dir.Read("out"), "");
}

// A deferral (renames on a slow server) keeps a forced end waiting no longer
// than its time past the grace time after the signal; the lines changed
// meanwhile are written as they stand then, and the line gives the seconds
// since the signal. A deferral that ends sooner gives the run its grace time
// again, as a hold does.
TEST(StopSignals, ADeferralKeepsAForcedEndWaitingNoLongerThanItsTime) {
  for (const bool endsInTime : {false, true}) {
    SCOPED_TRACE(endsInTime ? "the deferral ends in time" : "the deferral outlasts its time");
    TempFolder dir;
    const ChildEnd end = RunChild(dir / "out", [&] {
      TStopSignals signals;
      signals.EndUnhonouredStop(std::chrono::milliseconds(500), kWords);
      const int count = AddForcedEndPlace();
      {
        TDeferForcedEnd renaming{std::chrono::milliseconds(2000)};
        raise(SIGTERM);
        ReplaceForcedEndLine(count, "Renamed: 1.");
        if (!endsInTime) {
          ReplaceForcedEndLine(count, "Renamed: 2.");
          BlockForEver();
        }
        // Past the grace time, within the deferral's.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ReplaceForcedEndLine(count, "");
      }
      // The grace time again: a run that ends within it ends as it would have.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      _exit(7);
    });
    EXPECT_EQ(end.status, endsInTime ? 7 : 143);
    if (endsInTime) {
      EXPECT_EQ(dir.Read("out"), "");
    } else {
      EXPECT_EQ(WithoutSeconds(dir.Read("out")), "Renamed: 2.\nEnded after N s.\n");
      EXPECT_GE(SecondsGiven(dir.Read("out")), 2);
      EXPECT_GE(end.took, std::chrono::milliseconds(2500));
      EXPECT_LT(end.took, std::chrono::seconds(30));
    }
  }
}
