// The whole job as a site owner runs it: `orvt NAME.prj upload` (analysis,
// report, delivery to a disk folder) over generated logs, plain, gzip and
// W3C, each run a process of its own on the first N processors this process
// may use. Each figure is the median of the repeats; the runs of one repeat
// go round every size, processor count and kind before the next repeat
// starts, so a machine whose load swings treats every case alike.
//
// A gzip log is run twice in a row: first as a log the program has not seen
// (its remembered tails are removed before), then again, when it knows the
// log's tail from the run before. "robots" is the plain log with robots
// counted. "growing" counts robots too, over a plain log whose clients grow
// with its lines (as many for every million lines as the other logs have in
// all), so the memory a further million lines takes shows as a site that
// grows would see it. Lines out of time order, each beside the same lines
// sorted: "early" has a copy of its first line stamped 2 seconds earlier
// after line 50 ("early-sorted" has it first), "late" 40 lines up to 4 days
// late at its end (the plain log is the same lines sorted); "early-gzip" and
// "late-gzip" are their gzip copies. "late4100" is N new clients on one day,
// then N on the next among which every 4,100th line is a new client of the
// day before (N half the lines), and "dayearly" the plain log with one line
// in 5,000 stamped a day before its time; "late4100-sorted" and
// "dayearly-sorted" are their twins. "oneclient" is one client (a crawler
// that hides, many people behind one address and browser) with a visit
// every 5 minutes of two requests 30 seconds apart (a third of the lines;
// a time-out of 2 minutes), and after each from the tenth on a line written
// late that goes on with a drawn earlier visit, 10 seconds after its start;
// "twologs" the plain log's lines split at random between two servers' logs
// joined one after the other; "oneclient-sorted" and "twologs-sorted" are
// their twins; "completion" is the plain log's lines in the order their
// requests ended, each stamped with the time it began, as a server writes
// them, and "completion-sorted" its twin. "copies" is the plain log fetched
// on 30 nights as it grew, each night's copy under its dated name, night k
// holding the first k thirtieths of its lines and the last all of them (the
// program reads the last one alone), and "copies-gzip" the same copies
// gzip-compressed; each is set against the newest copy alone, the plain log
// and the gzip log. Logs as servers keep them, a file a day or cut by size,
// each beside the same lines in one file: "daily" is a month in one file a
// day ("month" the month in one file), "parts" the plain log in 400 files cut
// by line count, "yeardaily" the lines of the plain log over 360 days in one
// gzip file a day ("year-gzip" the year in one gzip file); "year" is the year
// in one plain file, set against the plain log's week. A second program
// (`before`, an older build say) runs every case beside the first one, in the
// same rounds, first in every other round (RoundOrder).
//
// Printed per case: lines per second (lines over wall time), wall seconds,
// CPU seconds (user and system, every thread) and peak memory (the largest
// resident set); over two sizes or more, the peak memory each further
// million lines adds; each kind over its twin, and for a kind of many files
// the CPU each file adds. Webalizer, when installed, runs the plain log
// beside it. A run that fails is told with its exit and the last line it
// wrote.
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/transfer/vOneLogSource.h"

namespace wholerun {

struct Settings {
  std::vector<int64_t> sizes{1000000, 4000000};
  std::vector<int> cpus{2, 0};  // 0: every usable processor
  std::vector<std::string> kinds{"plain", "gzip", "w3c", "robots", "growing"};
  int repeat = 3;
  int clients = 30000;
  int days = 7;
  std::string program;  // orvt
  std::string before;   // another orvt run beside it; empty: none
  std::string dir;
  bool keep = false;
};

struct Sample {
  double wall = 0, cpu = 0, peakMiB = 0;
  bool ok = false;
  std::string why;  // of a failure
};

// The user and system time a getrusage answer holds, in seconds.
inline double CpuSecondsOf(const rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The usable processors, in order.
inline std::vector<int> UsableCpuList() {
  std::vector<int> list;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) list.push_back(c);
  return list;
}

// The last line with text in a file, at most `most` bytes of it.
inline std::string LastLineOf(const std::string& path, size_t most = 160) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  const size_t start = text.find_last_of("\r\n", end);
  std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
  if (line.size() > most) line = line.substr(0, most) + "...";
  return line;
}

// Runs argv in a child bound to the first `cpus` usable processors (0: all),
// in folder `cwd`, its output into the file `output`; `root`, when given,
// is the program's run-time folder (ORVANTA_ROOT).
inline Sample RunBound(const std::vector<std::string>& argv, int cpus, const std::string& cwd,
                       const std::string& output, const std::string& root = {}) {
  Sample s;
  const std::vector<int> usable = UsableCpuList();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    s.why = "could not start a process";
    return s;
  }
  if (pid == 0) {
    if (cpus > 0 && size_t(cpus) <= usable.size()) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int i = 0; i < cpus; ++i) CPU_SET(usable[size_t(i)], &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (!root.empty()) setenv("ORVANTA_ROOT", root.c_str(), 1);
    if (FILE* out = std::freopen(output.c_str(), "w", stdout)) (void)out;
    dup2(fileno(stdout), fileno(stderr));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    std::printf("could not run %s\n", args[0]);
    std::fflush(stdout);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) {
    s.why = "lost the process";
    return s;
  }
  s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  s.cpu = CpuSecondsOf(usage);
  s.peakMiB = double(usage.ru_maxrss) / 1024.0;
  s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!s.ok) {
    s.why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status));
    const std::string last = LastLineOf(output);
    if (!last.empty()) s.why += ": " + last;
  }
  return s;
}

// The clients of a "growing" log: `clients` for every million lines.
inline int GrowingClients(int clients, int64_t lines) {
  return int(std::max<int64_t>(1, int64_t(clients) * lines / 1000000));
}

// The nights a "copies" kind fetched its log on, and each night's copy's name.
constexpr int kNightlyCopies = 30;
inline std::string NightlyCopyName(int night) {
  char name[64];
  std::snprintf(name, sizeof name, "%02d-03-2026_02-30_access.log", night);
  return name;
}

// The log a kind of run reads, among those `generate` writes (of several,
// the newest).
inline std::string LogOfKind(const std::string& kind) {
  if (kind == "copies") return "copies/" + NightlyCopyName(kNightlyCopies);
  if (kind == "copies-gzip") return "copies-gzip/" + NightlyCopyName(kNightlyCopies) + ".gz";
  if (kind == "gzip") return "access.log.gz";
  if (kind == "w3c") return "u_ex.log";
  if (kind == "growing") return "access_growing.log";
  if (kind == "late4100") return "late_every_4100.log";
  if (kind == "late4100-sorted") return "late_every_4100_sorted.log";
  if (kind == "dayearly") return "access_day_early.log";
  if (kind == "dayearly-sorted") return "access_day_early_sorted.log";
  if (kind == "oneclient") return "one_client.log";
  if (kind == "oneclient-sorted") return "one_client_sorted.log";
  if (kind == "twologs") return "two_logs_joined.log";
  if (kind == "twologs-sorted") return "two_logs_sorted.log";
  if (kind == "early") return "access_early.log";
  if (kind == "early-sorted") return "access_early_sorted.log";
  if (kind == "early-gzip") return "access_early.log.gz";
  if (kind == "late") return "access_late.log";
  if (kind == "late-gzip") return "access_late.log.gz";
  if (kind == "completion") return "access_completion.log";
  if (kind == "completion-sorted") return "access_completion_sorted.log";
  if (kind == "month") return "access_month.log";
  if (kind == "daily") return "daily/access.log-*";
  if (kind == "parts") return "parts/access.log.*";
  if (kind == "year") return "access_year.log";
  if (kind == "year-gzip") return "access_year.log.gz";
  if (kind == "yeardaily") return "yeardaily/access.log-*.gz";
  return "access.log";
}

// What the project of a kind reads: its log, or a mask over its logs.
inline std::string SourceOfKind(const std::string& kind) {
  if (kind == "copies") return "copies/*_access.log";
  if (kind == "copies-gzip") return "copies-gzip/*_access.log.gz";
  return LogOfKind(kind);
}

// The files of a log as LogOfKind names it under a folder: the one file, or
// those a mask ("*" once, in the file name) takes, in name order; none that
// is not there.
inline std::vector<std::string> LogFilesOf(const std::string& log) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  const fs::path path(log);
  const std::string name = path.filename().string();
  const size_t star = name.find('*');
  std::error_code error;
  if (star == std::string::npos) {
    if (fs::is_regular_file(path, error)) files.push_back(log);
    return files;
  }
  const std::string before = name.substr(0, star), after = name.substr(star + 1);
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
    const std::string n = entry.path().filename().string();
    if (entry.is_regular_file() && n.size() >= before.size() + after.size() && n.compare(0, before.size(), before) == 0 &&
        n.compare(n.size() - after.size(), after.size(), after) == 0)
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The kind a kind's run is set against: the same lines in one file for
// those of many files, a week's lines for the year's, the newest copy alone
// (the plain or gzip log) for copies of a log, the same lines in time order
// for a kind with a "-sorted" twin.
inline std::string TwinOf(const std::string& kind) {
  if (kind == "daily") return "month";
  if (kind == "parts" || kind == "year" || kind == "copies") return "plain";
  if (kind == "yeardaily") return "year-gzip";
  if (kind == "copies-gzip") return "gzip";
  return kind + "-sorted";
}

// Whether a kind of run reads gzip logs: run first and repeated.
inline bool IsGzipKind(const std::string& kind) {
  const std::string log = LogOfKind(kind);
  return log.size() >= 3 && log.compare(log.size() - 3, 3, ".gz") == 0;
}

// Whether a kind of run counts robots; every other leaves them out.
inline bool RobotsCountedIn(const std::string& kind) { return kind == "robots" || kind == "growing"; }

// The visit time-out of a kind's project, as the project file writes it
// (days): 2 minutes for one client's visits 5 minutes apart, else 30.
inline const char* SessionTimeOf(const std::string& kind) {
  return kind.rfind("oneclient", 0) == 0 ? ".001388889" : ".020833333";
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A project like the sample's: one disk source, one disk target, the
// default filter (robots left out, unless counted) and the site's own address.
inline bool WriteProject(const std::string& path, const std::string& log, const std::string& target,
                         bool robotsCounted = false, const char* sessionTime = ".020833333") {
  std::ofstream out(path, std::ios::binary);
  out << "LS {\nDisk {\ndiskFilePathOrMask='" << StoredEncodedValue(AnsiString(log)).str()
      << "';\ndiskIncludeSubDirs=false;\n;} s0;\ndiskTargetLogPath='%LOG_FOLDER%';} logSrc;\n;\n"
      << "RT {\nDisk {\ndiskFilePathOrMask='" << StoredEncodedValue(AnsiString(target)).str()
      << "';\ndiskIncludeSubDirs=false;\n;} s0;\ndiskTargetRepPath='%REP_FOLDER%';"
         "activeReportTemplateName='default';} repTrg;\n;\n"
      << "FILTER {\ntimeRangeInd=0;\nuseFilterEnabFlag=0;\nskipRobots=" << (robotsCounted ? "false" : "true")
      << ";\nautoDetectTimeRange=true;\n} filter;\n;\n"
      << "CFG {\nmaxSessionTime=" << sessionTime << ";\ntruncateQuestionMark=true;\nskipLocalReferring=true;\nsiteStr=\""
      << StoredEncodedValue(AnsiString("https://www.example.com/")).str() << "\";\ncharSet=\"utf-8\";\n} cfg;\n;\n";
  return bool(out);
}

inline std::string FindWebalizer() {
  for (const char* p : {"/usr/bin/webalizer", "/usr/local/bin/webalizer"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

// Where a program keeps the tails of compressed logs it has read: beside it.
inline std::string TailStoreOf(const std::string& program) {
  return (std::filesystem::path(program).parent_path() / "logtails.dat").string();
}

// Whether the program's store of tails names every file of the log.
inline bool TailRemembered(const std::string& program, const std::string& log) {
  std::ifstream in(TailStoreOf(program), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> files = LogFilesOf(log);
  return !files.empty() && std::all_of(files.begin(), files.end(), [&bytes](const std::string& file) {
    return bytes.find(file) != std::string::npos;
  });
}

struct Case {
  Case(int64_t n, int c, std::string k, std::string p, std::vector<std::string> a, std::string folder, std::string l)
      : lines(n), cpus(c), kind(std::move(k)), program(std::move(p)), argv(std::move(a)), cwd(std::move(folder)),
        log(std::move(l)) {}
  int64_t lines;
  int cpus;
  std::string kind;     // a kind of Settings::kinds (a gzip one as "<kind> first" or "<kind> repeat"), or webalizer plain
  std::string program;  // "after", "before" or "peer"
  std::vector<std::string> argv;
  std::string cwd;
  std::string log;
  std::vector<double> wall, cpu, peak;
  std::vector<int> rounds;  // the round of each sample
  int files = 1;            // of the log
  int failures = 0;
  std::string why;        // of the last failure
  int notRepeated = 0;    // gzip repeats that found no remembered tail
};

// The order a round runs the cases in. Of two programs on one log, the one
// run first is a few per cent slower (the second finds the log and the
// machine warmer): every other round the other program goes first, each
// keeping the order of its own runs (a gzip log's first run, then its
// repeat), and the logs of a size and processor count go last to first, so
// that a kind and its twin take turns too. The peer keeps its place.
inline std::vector<size_t> RoundOrder(const std::vector<Case>& cases, int round) {
  std::vector<size_t> order;
  for (size_t i = 0; i < cases.size(); ++i) order.push_back(i);
  if (round % 2 == 0) return order;
  const auto sameGroup = [&](size_t a, size_t b) {
    return cases[a].lines == cases[b].lines && cases[a].cpus == cases[b].cpus;
  };
  const auto sameLog = [&](size_t a, size_t b) {
    return sameGroup(a, b) && cases[a].log == cases[b].log && cases[b].program != "peer";
  };
  order.clear();
  for (size_t group = 0; group < cases.size();) {
    size_t end = group;
    while (end < cases.size() && sameGroup(group, end)) ++end;
    std::vector<std::vector<size_t>> logs;
    std::vector<size_t> peers;
    for (size_t i = group; i < end;) {
      if (cases[i].program == "peer") {
        peers.push_back(i++);
        continue;
      }
      std::vector<size_t> log;
      for (size_t j = i; j < end && sameLog(i, j); ++j) log.push_back(j);
      std::stable_partition(log.begin(), log.end(), [&](size_t k) { return cases[k].program != cases[i].program; });
      i += log.size();
      logs.push_back(std::move(log));
    }
    for (auto log = logs.rbegin(); log != logs.rend(); ++log) order.insert(order.end(), log->begin(), log->end());
    order.insert(order.end(), peers.begin(), peers.end());
    group = end;
  }
  return order;
}

// The peak memory each further million lines adds, from the smallest size
// to the largest, for every run of every program on every processor count.
inline void PrintPeakGrowth(const std::vector<Case>& cases) {
  bool header = false;
  for (const Case& small : cases) {
    if (small.peak.empty()) continue;
    const Case* large = nullptr;
    bool smallest = true;
    for (const Case& c : cases) {
      if (c.cpus != small.cpus || c.kind != small.kind || c.program != small.program || c.peak.empty()) continue;
      smallest = smallest && c.lines >= small.lines;
      if (c.lines > small.lines && (!large || c.lines > large->lines)) large = &c;
    }
    if (!smallest || !large) continue;
    if (!header) std::printf("\npeak growth per further million lines\n%5s %-18s %-7s %10s %10s %10s\n", "cpus",
                             "run", "program", "from", "to", "MiB");
    header = true;
    const std::string cpus = small.cpus == 0 ? "all" : std::to_string(small.cpus);
    std::printf("%5s %-18s %-7s %10lld %10lld %10.1f\n", cpus.c_str(), small.kind.c_str(), small.program.c_str(),
                (long long)small.lines, (long long)large->lines,
                (Median(large->peak) - Median(small.peak)) / (double(large->lines - small.lines) / 1e6));
  }
}

// The wall and CPU time of case `a` over those of case `b`, round by round:
// the two runs of a round share that round's state of a machine whose load
// swings, so the median of their ratios wanders less than the ratio of the
// two medians. `perFile`, when given, gets the CPU milliseconds `a` took more
// than `b` for each file it has more, round by round.
struct RoundRatios {
  std::vector<double> wall, cpu, perFile;
};
inline RoundRatios RatiosOf(const Case& a, const Case& b) {
  RoundRatios r;
  for (size_t i = 0; i < a.rounds.size(); ++i)
    for (size_t j = 0; j < b.rounds.size(); ++j)
      if (a.rounds[i] == b.rounds[j] && b.wall[j] > 0 && b.cpu[j] > 0) {
        r.wall.push_back(a.wall[i] / b.wall[j]);
        r.cpu.push_back(a.cpu[i] / b.cpu[j]);
        if (a.files > b.files) r.perFile.push_back(1000 * (a.cpu[i] - b.cpu[j]) / (a.files - b.files));
      }
  return r;
}

// The after program's wall and CPU time over the before program's on the
// same log, round by round (RatiosOf); the least and most CPU ratio tell the
// spread.
inline void PrintRoundByRound(const std::vector<Case>& cases) {
  bool header = false;
  for (const Case& after : cases) {
    if (after.program != "after") continue;
    for (const Case& before : cases) {
      if (before.program != "before" || before.kind != after.kind || before.lines != after.lines ||
          before.cpus != after.cpus)
        continue;
      const RoundRatios r = RatiosOf(after, before);
      if (r.cpu.empty()) continue;
      if (!header)
        std::printf("\nafter against before, round by round (median change; CPU's least and most)\n"
                    "%10s %5s %-18s %8s %8s %20s %7s\n",
                    "lines", "cpus", "run", "wall", "CPU", "CPU range", "rounds");
      header = true;
      const auto [least, most] = std::minmax_element(r.cpu.begin(), r.cpu.end());
      const std::string cpus = after.cpus == 0 ? "all" : std::to_string(after.cpus);
      std::printf("%10lld %5s %-18s %+7.1f%% %+7.1f%% %+8.1f%% .. %+6.1f%% %7zu\n", (long long)after.lines,
                  cpus.c_str(), after.kind.c_str(), 100 * (Median(r.wall) - 1), 100 * (Median(r.cpu) - 1),
                  100 * (*least - 1), 100 * (*most - 1), r.cpu.size());
    }
  }
}

// The wall and CPU time of each kind's run over those of its twin (TwinOf)
// of the same size, processor count and program, round by round (RatiosOf),
// and for a kind of more files than its twin the CPU it took more per file.
inline void PrintTwins(const std::vector<Case>& cases) {
  bool header = false;
  for (const Case& c : cases) {
    if (c.program == "peer" || c.wall.empty()) continue;
    // A gzip kind's run is set against its twin's run of the same name.
    const size_t space = c.kind.find(' ');
    const std::string run = space == std::string::npos ? std::string() : c.kind.substr(space);
    const std::string twin = TwinOf(c.kind.substr(0, space)) + run;
    for (const Case& t : cases) {
      if (t.kind != twin || t.lines != c.lines || t.cpus != c.cpus || t.program != c.program) continue;
      const RoundRatios r = RatiosOf(c, t);
      if (r.cpu.empty()) continue;
      if (!header)
        std::printf("\nagainst its twin (the same lines sorted, or in one file, or the newest copy alone; the year's\n"
                    "against the week's),"
                    " round by round (median ratio; CPU's least and most; CPU ms more per file)\n"
                    "%10s %5s %-18s %-18s %-7s %8s %8s %17s %9s\n",
                    "lines", "cpus", "run", "twin", "program", "wall", "CPU", "CPU range", "ms/file");
      header = true;
      const auto [least, most] = std::minmax_element(r.cpu.begin(), r.cpu.end());
      const std::string cpus = c.cpus == 0 ? "all" : std::to_string(c.cpus);
      std::printf("%10lld %5s %-18s %-18s %-7s %7.2fx %7.2fx %7.2fx .. %5.2fx", (long long)c.lines, cpus.c_str(),
                  c.kind.c_str(), twin.c_str(), c.program.c_str(), Median(r.wall), Median(r.cpu), *least, *most);
      if (!r.perFile.empty()) std::printf(" %9.2f", Median(r.perFile));
      std::printf("\n");
    }
  }
}

// `generate` writes the logs of a size that the kinds read into a folder
// (LogOfKind: access.log, access.log.gz, u_ex.log, access_growing.log with
// clients growing with the lines, the logs out of time order) and
// truth.txt; false on failure.
template <class Generate>
int Run(const Settings& o, Generate generate) {
  namespace fs = std::filesystem;
  for (const std::string* p : {&o.program, &o.before}) {
    if (p == &o.before && p->empty()) continue;
    if (p->empty() || access(p->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "no program to run: %s (build it with make bench)\n", p->c_str());
      return 2;
    }
  }
  const bool ownDir = o.dir.empty();
  const fs::path dir =
      ownDir ? fs::temp_directory_path() / ("orv_whole_run_" + std::to_string(getpid())) : fs::path(o.dir);
  const std::string webalizer = FindWebalizer();
  const int processors = int(UsableCpuList().size());
  std::vector<std::pair<std::string, std::string>> programs{{"after", o.program}};
  if (!o.before.empty()) programs.emplace_back("before", o.before);
  std::vector<Case> cases;
  for (int64_t lines : o.sizes) {
    const fs::path folder = dir / std::to_string(lines);
    fs::create_directories(folder);
    // A folder kept from before may lack a log a kind asks for.
    bool generated = fs::exists(folder / "truth.txt");
    for (const std::string& kind : o.kinds)
      generated = generated && !LogFilesOf((folder / LogOfKind(kind)).string()).empty();
    if (!generated) {
      std::printf("generating %lld lines in %s\n", (long long)lines, folder.c_str());
      std::fflush(stdout);
      if (!generate(lines, folder.string())) {
        std::fprintf(stderr, "generating the logs failed\n");
        return 1;
      }
    }
    for (int cpus : o.cpus) {
      if (cpus > processors) continue;
      for (const std::string& kind : o.kinds) {
        const std::string log = (folder / LogOfKind(kind)).string();
        const std::string project = (folder / (kind + ".prj")).string();
        if (!WriteProject(project, (folder / SourceOfKind(kind)).string(), (folder / ("report_" + kind)).string(),
                          RobotsCountedIn(kind),
                          SessionTimeOf(kind)))
          return 1;
        const int files = int(LogFilesOf(log).size());
        for (const auto& [label, program] : programs) {
          for (const char* run : IsGzipKind(kind) ? std::vector<const char*>{" first", " repeat"}
                                                  : std::vector<const char*>{""}) {
            cases.push_back(Case(lines, cpus, kind + run, label, {program, project, "upload"}, folder.string(), log));
            cases.back().files = files;
          }
        }
      }
      if (!webalizer.empty()) {
        const fs::path out = folder / "webalizer";
        fs::create_directories(out);
        // An empty configuration: nothing of the system's own settings.
        std::ofstream(folder / "webalizer.conf").flush();
        cases.push_back(Case(lines, cpus, "webalizer plain", "peer",
                             {webalizer, "-c", (folder / "webalizer.conf").string(), "-Q", "-o", out.string(),
                              "-n", "www.example.com", (folder / "access.log").string()},
                             folder.string(), (folder / "access.log").string()));
      }
    }
  }
  // A program remembers the tail of a compressed log only once the log has
  // stayed unchanged a moment: logs written just now are given that moment.
  for (const Case& c : cases) {
    for (const std::string& file : LogFilesOf(c.log)) {
      std::error_code error;
      const auto written = fs::last_write_time(file, error);
      if (error) continue;
      const auto age = fs::file_time_type::clock::now() - written;
      constexpr auto kSettled = std::chrono::seconds(3);
      if (age < kSettled) sleep(unsigned(std::chrono::ceil<std::chrono::seconds>(kSettled - age).count()));
    }
  }
  for (int r = 0; r < o.repeat; ++r) {
    std::printf("round %d of %d\n", r + 1, o.repeat);
    std::fflush(stdout);
    for (const size_t at : RoundOrder(cases, r)) {
      Case& c = cases[at];
      // Webalizer keeps history files between runs; every run starts afresh.
      if (c.kind.rfind("webalizer", 0) == 0) {
        for (const char* f : {"webalizer.hist", "webalizer.current"}) fs::remove(fs::path(c.argv[5]) / f);
      }
      // A first run finds no tail remembered; the repeat after it finds the
      // one the first run kept.
      const auto runOf = [&c](const std::string& run) {
        return c.kind.size() > run.size() && c.kind.compare(c.kind.size() - run.size(), run.size(), run) == 0;
      };
      if (runOf(" first")) fs::remove(TailStoreOf(c.argv[0]));
      if (runOf(" repeat") && !TailRemembered(c.argv[0], c.log)) ++c.notRepeated;
      const std::string output = (fs::path(c.cwd) / ("last_run_" + c.program + ".txt")).string();
      // Each program with its own run-time folder: its settings, templates
      // and remembered tails.
      const std::string root = c.program == "peer" ? std::string() : fs::path(c.argv[0]).parent_path().string();
      const Sample s = RunBound(c.argv, c.cpus, c.cwd, output, root);
      if (!s.ok) {
        ++c.failures;
        c.why = s.why;
        continue;
      }
      c.wall.push_back(s.wall);
      c.cpu.push_back(s.cpu);
      c.peak.push_back(s.peakMiB);
      c.rounds.push_back(r);
    }
  }
  std::printf("\nmedians of %d rounds, %d processors usable\n", o.repeat, processors);
  if (!o.before.empty()) std::printf("after: %s\nbefore: %s\n", o.program.c_str(), o.before.c_str());
  std::printf("%10s %5s %-18s %-7s %12s %9s %9s %10s\n", "lines", "cpus", "run", "program", "lines/s", "wall s",
              "CPU s", "peak MiB");
  int failures = 0;
  for (const Case& c : cases) {
    const std::string cpus = c.cpus == 0 ? "all" : std::to_string(c.cpus);
    if (c.wall.empty()) {
      std::printf("%10lld %5s %-18s %-7s failed (%s)\n", (long long)c.lines, cpus.c_str(), c.kind.c_str(),
                  c.program.c_str(), c.why.c_str());
      ++failures;
      continue;
    }
    const double wall = Median(c.wall);
    std::printf("%10lld %5s %-18s %-7s %12.0f %9.3f %9.3f %10.1f", (long long)c.lines, cpus.c_str(), c.kind.c_str(),
                c.program.c_str(), double(c.lines) / wall, wall, Median(c.cpu), Median(c.peak));
    if (c.failures) std::printf("  (%d runs failed: %s)", c.failures, c.why.c_str());
    if (c.notRepeated) std::printf("  (%d runs found no remembered tail)", c.notRepeated);
    std::printf("\n");
  }
  if (webalizer.empty()) std::printf("(webalizer is not installed: no side-by-side figure)\n");
  PrintPeakGrowth(cases);
  PrintTwins(cases);
  PrintRoundByRound(cases);
  if (ownDir && !o.keep) fs::remove_all(dir);
  return failures ? 1 : 0;
}

}  // namespace wholerun
