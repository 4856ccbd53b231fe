// The whole analysis, end to end, over a generated realistic log written three
// ways (Apache combined, its gzip copy, W3C extended): lines per second and
// the peak memory of each run. Every run happens in a child process of its
// own, so the peak (ru_maxrss) is the analysis's alone, not the generator's.
//
//   AnalysisBench [--lines N] [--clients N] [--days N] [--dir FOLDER] [--keep]
//   AnalysisBench --analyse FILE [--analyse FILE...] [--dump OUT] [--robots]
//                                    (one run in this process, for a profiler;
//                                    OUT gets the statistics, to compare builds;
//                                    --robots counts robots as well)
//   AnalysisBench --alternating [--lines N] [--dir FOLDER]
//                                    (N lines, 20,000 by default, each a new
//                                    client, their times switching between
//                                    two days at every line, against the same
//                                    lines in time order; FOLDER keeps both)
//   AnalysisBench --strays [--lines N] [--repeat R] [--dir FOLDER] [--keep]
//                                    (N lines, 1,000,000 by default, plain and
//                                    gzip read for the first time, without
//                                    and with one line stamped 1 June 2099
//                                    before the first, amid the lines, after
//                                    the last, and with a group of 300 lines
//                                    of 2099 before the first or after the
//                                    last, 30 days after the last day after
//                                    the last, or 30 days before the first
//                                    day before the first:
//                                    each R times, 3 by default, the median
//                                    seconds and processor seconds, the
//                                    parsings made, the bytes read from the
//                                    log over its size and the processor
//                                    time over that of the log without
//                                    strays, and the load average beside)
//   AnalysisBench --whole-run [--sizes N,N...] [--cpus N|all,...] [--repeat R]
//                 [--kinds plain,gzip,w3c,robots,growing,early,early-sorted,
//                          early-gzip,late,late-gzip,oneclient,twologs,
//                          completion,copies,copies-gzip,...]
//                 [--program ORVT] [--before ORVT]
//                 [--dir FOLDER] [--keep]
//                                    (the program itself, `orvt NAME.prj upload`:
//                                    analysis, report and delivery, on 2 and on
//                                    all processors, a second program beside
//                                    it with --before; see WholeRun.h; the
//                                    kinds late4100, dayearly and their
//                                    twins late4100-sorted, dayearly-sorted
//                                    compare lines written late with the same
//                                    lines sorted, e.g. --sizes 800000
//                                    --kinds late4100,late4100-sorted; the
//                                    kinds oneclient and twologs and their
//                                    -sorted twins compare late lines that go
//                                    on with earlier visits, e.g. --sizes
//                                    150000,300000 --kinds oneclient,
//                                    oneclient-sorted; the kinds daily,
//                                    parts, year and yeardaily compare logs
//                                    of many files, or of a long span, with
//                                    their twins month, plain and year-gzip)
//
// The generator's true figures are written beside the logs (truth.txt) and
// each run prints its hits, so a gross counting fault shows here as well.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/analysis/vCommonTxtSource.h"
#include "app/common/vShellLink.h"
#include "app/statistics/StatisticsDump.h"
#include "app/statistics/vCustomCollection.h"
#include "bench/WholeRun.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/LogPieces.h"
#include "tests/support/RunCapture.h"

namespace {

// The files the "parts" kind cuts the plain log into.
constexpr int kParts = 400;

struct Options {
  int64_t lines = 1000000;
  bool linesGiven = false;
  int clients = 30000;
  int days = 7;
  std::string dir;
  bool keep = false;
  // Analyse this one file in this process and stop (for profilers).
  std::vector<std::string> analyse;
  std::string dump;
  bool robotsCounted = false;
  // Lines that switch between two days, against the same lines sorted.
  bool alternating = false;
  // A line stamped far from the rest first, amid the lines and last.
  bool strays = false;
  // The program's whole run instead of the analysis alone.
  bool wholeRun = false;
  wholerun::Settings whole;
};

struct RunResult {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system, every thread
  int64_t linesProcessed = 0;
  uint64_t hits = 0;
  int parsings = 0;  // each settles its range and says "Ok"
  int64_t bytesRead = 0;  // from the log files on disk
};

// Runs fn in a child; its peak resident memory in KiB, -1 on failure. The child
// passes its result back through a pipe.
template <class Fn>
long RunInChild(Fn fn, RunResult* result) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    RunResult r = fn();
    const ssize_t written = write(fds[1], &r, sizeof r);
    _exit(written == ssize_t(sizeof r) ? 0 : 1);
  }
  close(fds[1]);
  RunResult r;
  const bool got = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !got) return -1;
  if (result) *result = r;
  return usage.ru_maxrss;
}

// A run as the program makes one: the shipped parser configuration, the
// site's own address, the default filter (robots left out unless counted).
RunResult Analyse(const std::vector<std::string>& files, const std::string& dumpTo = {}, bool robotsCounted = false) {
  testsupport::CaptureLink quiet;
  vAModule module;
  LoadParserConfig(module.parseHelper, "");
  if (robotsCounted) module.filter.skipRobots = false;
  module.siteSettings.SetSiteURL("https://www.example.com/");
  testsupport::ListLister lister;
  lister.names = files;
  RunResult r;
  const auto cpuNow = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return wholerun::CpuSecondsOf(u);
  };
  const double cpuStart = cpuNow();
  const int64_t bytesStart = LogFileBytesTaken();
  const auto start = std::chrono::steady_clock::now();
  if (!files.empty()) module.RunAnalysis(&lister, false);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpuSeconds = cpuNow() - cpuStart;
  r.bytesRead = LogFileBytesTaken() - bytesStart;
  r.linesProcessed = module.info.linesProcessed;
  r.parsings = int(std::count(quiet.progress.begin(), quiet.progress.end(), testsupport::ProgressStep{"Ok", 2}));
  if (vCustomCollection* hits = module.info.wholeRange.CollectionOfKind(18)) r.hits = hits->total;
  if (!dumpTo.empty()) {
    std::string text;
    DumpStatistics(module.info, text);
    if (FILE* out = std::fopen(dumpTo.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
  }
  return r;
}

// A request of client 10.x.y.z (x, y, z the client number's bytes) on a day
// of October 2023 at a second of that day, each client with a page and a
// size of its own.
void AppendBenchLine(int64_t client, int day, int64_t second, std::string& out) {
  char line[256];
  std::snprintf(line, sizeof line,
                "10.%d.%d.%d - - [%02d/Oct/2023:%02d:%02d:%02d +0000] \"GET /p%d.html HTTP/1.1\" 200 %d \"-\" "
                "\"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n",
                int(client >> 16 & 255), int(client >> 8 & 255), int(client & 255), day, int(second / 3600),
                int(second / 60 % 60), int(second % 60), int(client % 50), int(1000 + client % 500));
  out += line;
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}

// Lines whose times switch between two days at every line, each from a new
// client, as two servers' logs joined unsorted around midnight give them:
// 2 Oct 2023 from 23:00 and 3 Oct from 00:30, three lines a second each.
// Sorted, the same lines in time order.
bool WriteAlternating(const std::string& path, int64_t lines, bool sorted) {
  std::string text;
  text.reserve(size_t(lines) * 160);
  const auto write = [&text](int64_t i) {
    const bool second = i % 2 != 0;
    const int64_t seconds = 23 * 3600 + (second ? 5400 : 0) + (i / 2) / 3;
    AppendBenchLine(i, int(2 + seconds / 86400), seconds % 86400, text);
  };
  if (sorted) {
    for (int64_t i = 0; i < lines; i += 2) write(i);
    for (int64_t i = 1; i < lines; i += 2) write(i);
  } else {
    for (int64_t i = 0; i < lines; ++i) write(i);
  }
  return WriteText(path, text);
}

// N new clients on 2 Oct 2023 (N half the lines), then N on 3 Oct among
// which every 4,100th line is a new client of 2 Oct, stamped a day before
// the line it stands among: a line that comes back to a day the counting
// has finished meanwhile. Sorted, the same lines in time order.
bool WriteLateEvery4100(const std::string& path, int64_t lines, bool sorted) {
  const int64_t n = std::max<int64_t>(1, lines / 2);
  // Line i of each day at the same share of its day.
  const auto secondOf = [n](int64_t i) { return i * 86400 / n; };
  constexpr int64_t kEvery = 4100;
  const auto late = [](int64_t i) { return i % kEvery == kEvery - 1; };
  std::string text;
  text.reserve(size_t(2 * n) * 160);
  if (sorted) {
    // The late lines' times lie among the first day's by their seconds.
    std::vector<std::pair<int64_t, int64_t>> firstDay;  // second, client
    firstDay.reserve(size_t(n + n / kEvery + 1));
    for (int64_t i = 0; i < n; ++i) firstDay.emplace_back(secondOf(i), i);
    for (int64_t i = 0; i < n; ++i)
      if (late(i)) firstDay.emplace_back(secondOf(i), n + i);
    std::stable_sort(firstDay.begin(), firstDay.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [second, client] : firstDay) AppendBenchLine(client, 2, second, text);
    for (int64_t i = 0; i < n; ++i)
      if (!late(i)) AppendBenchLine(n + i, 3, secondOf(i), text);
  } else {
    for (int64_t i = 0; i < n; ++i) AppendBenchLine(i, 2, secondOf(i), text);
    for (int64_t i = 0; i < n; ++i) AppendBenchLine(n + i, late(i) ? 2 : 3, secondOf(i), text);
  }
  return WriteText(path, text);
}

// One client's visits, each 5 minutes after the one before, of two requests
// 30 seconds apart, from 1 January 2023 (a third of the lines), and after
// each from the tenth on a line written late: a request 10 seconds after
// the start of a drawn earlier visit. Sorted, the same lines in time order.
bool WriteOneClient(const std::string& path, int64_t lines, bool sorted) {
  const int64_t visits = std::max<int64_t>(10, lines / 3);
  std::vector<std::pair<int64_t, const char*>> requests;  // second, page
  requests.reserve(size_t(visits) * 3);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int64_t v = 0; v < visits; ++v) {
    requests.emplace_back(v * 300, "/a.html");
    requests.emplace_back(v * 300 + 30, "/b.html");
    if (v < 9) continue;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    requests.emplace_back(int64_t(state % uint64_t(v)) * 300 + 10, "/late.html");
  }
  if (sorted)
    std::stable_sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  text.reserve(requests.size() * 160);
  using namespace std::chrono;
  const sys_days first = year{2023} / January / 1;
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const auto& [second, page] : requests) {
    const year_month_day date{first + days(second / 86400)};
    const int64_t s = second % 86400;
    char line[256];
    std::snprintf(line, sizeof line,
                  "10.1.1.1 - - [%02u/%s/%d:%02d:%02d:%02d +0000] \"GET %s HTTP/1.1\" 200 1000 \"-\" "
                  "\"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n",
                  unsigned(date.day()), kMonths[unsigned(date.month()) - 1], int(date.year()), int(s / 3600),
                  int(s / 60 % 60), int(s % 60), page);
    text += line;
  }
  return WriteText(path, text);
}

// The lines of the log at `from` split at random between two servers' logs,
// the second joined after the first, into `to`.
bool WriteTwoLogsJoined(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::string logs[2], line;
  uint64_t state = 0x2545F4914F6CDD1Dull;
  while (std::getline(in, line)) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::string& log = logs[state >> 63];
    log += line;
    log += '\n';
  }
  return !in.bad() && WriteText(to, logs[0] + logs[1]);
}

// A log fetched on 30 nights as it grew, each night's copy under its dated
// name (wholerun::kNightlyCopies): night k holds the first k thirtieths of
// `from`'s lines, the last all of them; plain into `plainFolder`, gzip into
// `gzipFolder` where given.
bool WriteNightlyCopies(const std::string& from, const std::string& plainFolder, const std::string& gzipFolder) {
  std::ifstream in(from, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || text.empty()) return false;
  for (int night = 1; night <= wholerun::kNightlyCopies; ++night) {
    const size_t end = night == wholerun::kNightlyCopies
                           ? text.size()
                           : text.find('\n', text.size() * size_t(night) / wholerun::kNightlyCopies) + 1;
    const std::string name = wholerun::NightlyCopyName(night);
    if (!plainFolder.empty() && !WriteText(plainFolder + "/" + name, text.substr(0, end))) return false;
    if (gzipFolder.empty()) continue;
    gzFile gz = gzopen((gzipFolder + "/" + name + ".gz").c_str(), "wb6");
    if (!gz) return false;
    const bool written = gzwrite(gz, text.data(), unsigned(end)) == int(end);
    if (gzclose(gz) != Z_OK || !written) return false;
  }
  return true;
}

// The counting of lines that switch days should cost about what the same
// lines cost in time order: both analysed, each in a process of its own.
int RunAlternating(const Options& o) {
  namespace fs = std::filesystem;
  const int64_t lines = o.linesGiven ? o.lines : 20000;
  const bool ownDir = o.dir.empty();
  const fs::path dir = ownDir ? fs::temp_directory_path() / ("orv_alternating_" + std::to_string(getpid())) : fs::path(o.dir);
  fs::create_directories(dir);
  const std::string switching = (dir / "alternating.log").string(), sorted = (dir / "sorted.log").string();
  if (!WriteAlternating(switching, lines, false) || !WriteAlternating(sorted, lines, true)) {
    std::fprintf(stderr, "writing the logs into %s failed\n", dir.c_str());
    return 1;
  }
  std::printf("%lld lines, each a new client, 2 Oct 23:00 on and 3 Oct 00:30 on (%s)\n", (long long)lines,
              dir.c_str());
  std::printf("%-15s %10s %10s %10s %10s\n", "lines", "seconds", "CPU s", "peak MiB", "records");
  RunResult results[2];
  const char* names[2] = {"alternating", "in time order"};
  const std::string paths[2] = {switching, sorted};
  int failures = 0;
  for (int k = 0; k < 2; ++k) {
    const long peak = RunInChild([&] { return Analyse({paths[k]}); }, &results[k]);
    if (peak < 0) {
      std::printf("%-15s failed\n", names[k]);
      ++failures;
      continue;
    }
    std::printf("%-15s %10.2f %10.2f %10.1f %10lld\n", names[k], results[k].seconds, results[k].cpuSeconds,
                peak / 1024.0, (long long)results[k].linesProcessed);
    std::fflush(stdout);
  }
  if (!failures && results[1].seconds > 0 && results[1].cpuSeconds > 0)
    std::printf("alternating / in time order: %.2f (seconds), %.2f (CPU)\n", results[0].seconds / results[1].seconds,
                results[0].cpuSeconds / results[1].cpuSeconds);
  if (ownDir) fs::remove_all(dir);
  return failures ? 1 : 0;
}

// A line stamped far from the rest, or a group of them at either end of the
// log, costs what the log without them costs, plain and gzip (read for the
// first time): one reading, whatever stands where. The log without them,
// with one line before the first, amid the lines and after the last, and
// with 300 lines of 2099 before the first or after the last, 300 lines 30
// days after the last day after the last, or 30 days before the first day
// before the first or amid the lines (what the same group costs where no
// end of the log shows it), each run in a process of its own, round and
// round.
int RunStrays(const Options& o) {
  namespace fs = std::filesystem;
  const bool ownDir = o.dir.empty();
  const fs::path dir =
      ownDir ? fs::temp_directory_path() / ("orv_strays_" + std::to_string(getpid())) : fs::path(o.dir);
  fs::create_directories(dir);
  const struct {
    const char* name;
    double lineAt;
    int groupLines, groupDays;
    bool groupFirst, groupAmid;
  } variants[] = {{"none", -1, 0, 0, false, false},
                  {"first", 0, 0, 0, false, false},
                  {"middle", 0.5, 0, 0, false, false},
                  {"last", 1, 0, 0, false, false},
                  {"300-2099-first", -1, 300, 0, true, false},
                  {"300-2099-last", -1, 300, 0, false, false},
                  {"300-30days-on", -1, 300, 30, false, false},
                  {"300-30days-before", -1, 300, -30, true, false},
                  {"300-30days-before-amid", -1, 300, -30, false, true}};
  struct Log {
    std::string name, path, kind;
    double size = 0;
  };
  std::vector<Log> logs;
  for (const auto& v : variants) {
    const std::string plain = (dir / (std::string("stray_") + v.name + ".log")).string();
    const bool written = RunInChild(
                             [&] {
                               testsupport::LogGenSettings s = testsupport::SizedLog(o.lines, o.clients, o.days, 1);
                               s.strayLineAt = v.lineAt;
                               s.strayGroupLines = v.groupLines;
                               s.strayGroupDays = v.groupDays;
                               s.strayGroupFirst = v.groupFirst;
                               s.strayGroupAmid = v.groupAmid;
                               testsupport::LogGenerator gen(s);
                               RunResult r;
                               if (!gen.WriteApache(plain) || !gen.WriteApacheGz(plain + ".gz")) r.seconds = -1;
                               return r;
                             },
                             nullptr) >= 0;
    if (!written) {
      std::fprintf(stderr, "writing the logs into %s failed\n", dir.c_str());
      return 1;
    }
    for (const char* kind : {"plain", "gzip"}) {
      const std::string path = std::string(kind) == "gzip" ? plain + ".gz" : plain;
      logs.push_back({std::string(v.name) + " " + kind, path, kind, double(fs::file_size(path))});
    }
  }
  std::vector<std::vector<double>> seconds(logs.size()), cpu(logs.size());
  std::vector<RunResult> last(logs.size());
  std::vector<double> loads;
  int failures = 0;
  for (int pass = 0; pass < o.whole.repeat; ++pass) {
    for (size_t k = 0; k < logs.size(); ++k) {
      double load = 0;
      if (getloadavg(&load, 1) == 1) loads.push_back(load);
      if (RunInChild([&] { return Analyse({logs[k].path}); }, &last[k]) < 0) {
        ++failures;
        continue;
      }
      seconds[k].push_back(last[k].seconds);
      cpu[k].push_back(last[k].cpuSeconds);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  std::printf("%lld lines; a line of 1 June 2099 nowhere, first, amid them, last; 300 lines of 2099 first, last;\n"
              "300 lines 30 days after the last day, last; 300 lines 30 days before the first day, first, amid them (%s)\n",
              (long long)o.lines, dir.c_str());
  std::printf("%-29s %9s %9s %9s %9s %10s %10s %9s\n", "stray", "median s", "CPU s", "CPU/none", "read/size",
              "parsings", "records", "hits");
  for (size_t k = 0; k < logs.size(); ++k) {
    if (seconds[k].empty()) {
      std::printf("%-29s failed\n", logs[k].name.c_str());
      continue;
    }
    // The log without strays of the same kind: the first two are those.
    const double none = median(cpu[logs[k].kind == "gzip" ? 1 : 0]);
    std::printf("%-29s %9.2f %9.2f %9.3f %9.3f %10d %10lld %9llu\n", logs[k].name.c_str(), median(seconds[k]),
                median(cpu[k]), none > 0 ? median(cpu[k]) / none : 0, double(last[k].bytesRead) / logs[k].size,
                last[k].parsings, (long long)last[k].linesProcessed, (unsigned long long)last[k].hits);
  }
  if (!loads.empty())
    std::printf("load average (1 min) before the runs: %.1f to %.1f\n", *std::min_element(loads.begin(), loads.end()),
                *std::max_element(loads.begin(), loads.end()));
  if (ownDir && !o.keep) fs::remove_all(dir);
  return failures ? 1 : 0;
}

// "a,b,c" into its pieces.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--lines" && hasValue) {
      o.lines = std::atoll(argv[++i]);
      o.linesGiven = true;
    } else if (a == "--alternating")
      o.alternating = true;
    else if (a == "--strays")
      o.strays = true;
    else if (a == "--clients" && hasValue)
      o.clients = std::atoi(argv[++i]);
    else if (a == "--days" && hasValue)
      o.days = std::atoi(argv[++i]);
    else if (a == "--dir" && hasValue)
      o.dir = argv[++i];
    else if (a == "--analyse" && hasValue)
      o.analyse.push_back(argv[++i]);
    else if (a == "--dump" && hasValue)
      o.dump = argv[++i];
    else if (a == "--keep")
      o.keep = true;
    else if (a == "--robots")
      o.robotsCounted = true;
    else if (a == "--whole-run")
      o.wholeRun = true;
    else if (a == "--sizes" && hasValue) {
      o.whole.sizes.clear();
      for (const std::string& n : SplitList(argv[++i])) o.whole.sizes.push_back(std::atoll(n.c_str()));
    } else if (a == "--cpus" && hasValue) {
      o.whole.cpus.clear();
      for (const std::string& n : SplitList(argv[++i])) o.whole.cpus.push_back(n == "all" ? 0 : std::atoi(n.c_str()));
    } else if (a == "--kinds" && hasValue)
      o.whole.kinds = SplitList(argv[++i]);
    else if (a == "--repeat" && hasValue)
      o.whole.repeat = std::atoi(argv[++i]);
    else if (a == "--program" && hasValue)
      o.whole.program = argv[++i];
    else if (a == "--before" && hasValue)
      o.whole.before = argv[++i];
    else
      return false;
  }
  for (int64_t n : o.whole.sizes)
    if (n <= 0) return false;
  for (int n : o.whole.cpus)
    if (n < 0) return false;
  return o.lines > 0 && o.clients > 0 && o.days > 0 && o.whole.repeat > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: %s [--lines N] [--clients N] [--days N] [--dir FOLDER] [--keep]\n"
                 "       %s --analyse FILE... [--dump OUT] [--robots]\n"
                 "       %s --alternating [--lines N] [--dir FOLDER]\n"
                 "       %s --strays [--lines N] [--repeat R] [--dir FOLDER] [--keep]\n"
                 "       %s --whole-run [--sizes N,N] [--cpus N|all,...]\n"
                 "                      [--kinds plain,gzip,w3c,robots,growing,early,early-sorted,early-gzip,late,\n"
                 "                               late-gzip,late4100,dayearly,oneclient,twologs,completion,\n"
                 "                               copies,copies-gzip,\n"
                 "                               and the -sorted twins of the last five,\n"
                 "                               daily,month,parts,year,year-gzip,yeardaily]\n"
                 "                      [--repeat R] [--program ORVT] [--before ORVT] [--clients N] [--days N]\n"
                 "                      [--dir FOLDER] [--keep]\n",
                 argv[0], argv[0], argv[0], argv[0], argv[0]);
    return 2;
  }
#ifdef ORVANTA_RUNTIME_DIR
  setenv("ORVANTA_ROOT", ORVANTA_RUNTIME_DIR, 0);
#endif
  if (!o.analyse.empty()) {
    const RunResult r = Analyse(o.analyse, o.dump, o.robotsCounted);
    std::printf("%lld records in %.2f s\n", (long long)r.linesProcessed, r.seconds);
    return 0;
  }
  if (o.alternating) return RunAlternating(o);
  if (o.strays) return RunStrays(o);
  if (o.wholeRun) {
    o.whole.clients = o.clients;
    o.whole.days = o.days;
    o.whole.dir = o.dir;
    o.whole.keep = o.keep;
#ifdef ORVANTA_RUNTIME_DIR
    if (o.whole.program.empty()) o.whole.program = std::string(ORVANTA_RUNTIME_DIR) + "/orvt";
#endif
    const auto wanted = [&](std::initializer_list<const char*> kinds) {
      for (const char* kind : kinds)
        if (std::find(o.whole.kinds.begin(), o.whole.kinds.end(), kind) != o.whole.kinds.end()) return true;
      return false;
    };
    return wholerun::Run(o.whole, [&](int64_t lines, const std::string& folder) {
      // In a child, so the generator's memory goes with it.
      RunResult written;
      return RunInChild(
                 [&] {
                   RunResult r;
                   bool ok = true;
                   const auto log = [&](const std::string& name) { return folder + "/" + name; };
                   if (wanted({"growing"})) {
                     const int clients = wholerun::GrowingClients(o.clients, lines);
                     testsupport::LogGenerator grown(testsupport::SizedLog(lines, clients, o.days, 1));
                     ok = grown.WriteApache(log(wholerun::LogOfKind("growing")));
                   }
                   for (const bool sorted : {false, true}) {
                     const std::string kind = sorted ? "late4100-sorted" : "late4100";
                     if (ok && wanted({kind.c_str()}))
                       ok = WriteLateEvery4100(log(wholerun::LogOfKind(kind)), lines, sorted);
                   }
                   for (const bool sorted : {false, true}) {
                     const std::string kind = sorted ? "oneclient-sorted" : "oneclient";
                     if (ok && wanted({kind.c_str()}))
                       ok = WriteOneClient(log(wholerun::LogOfKind(kind)), lines, sorted);
                   }
                   if (ok && wanted({"twologs", "twologs-sorted"})) {
                     const std::string sortedLog = log(wholerun::LogOfKind("twologs-sorted"));
                     ok = testsupport::LogGenerator(testsupport::SizedLog(lines, o.clients, o.days, 1))
                              .WriteApache(sortedLog) &&
                          WriteTwoLogsJoined(sortedLog, log(wholerun::LogOfKind("twologs")));
                   }
                   for (const bool sorted : {false, true}) {
                     const std::string kind = sorted ? "dayearly-sorted" : "dayearly";
                     if (!ok || !wanted({kind.c_str()})) continue;
                     testsupport::LogGenSettings early = testsupport::SizedLog(lines, o.clients, o.days, 1);
                     early.dayEarlyEvery = 5000;
                     early.timeOrdered = sorted;
                     ok = testsupport::LogGenerator(early).WriteApache(log(wholerun::LogOfKind(kind)));
                   }
                   // A log of the size's lines, as `tweak` has them, written
                   // plain and gzip where the kinds read it.
                   const auto write = [&](const char* plainKind, const char* gzipKind, auto tweak) {
                     if (!ok || !wanted({plainKind, gzipKind})) return;
                     testsupport::LogGenSettings s = testsupport::SizedLog(lines, o.clients, o.days, 1);
                     tweak(s);
                     testsupport::LogGenerator gen(s);
                     ok = (!wanted({plainKind}) || gen.WriteApache(log(wholerun::LogOfKind(plainKind)))) &&
                          (!wanted({gzipKind}) || gen.WriteApacheGz(log(wholerun::LogOfKind(gzipKind))));
                   };
                   write("early", "early-gzip", [](testsupport::LogGenSettings& s) { s.earlyCopyAfter = 50; });
                   write("early-sorted", "", [](testsupport::LogGenSettings& s) {
                     s.earlyCopyAfter = 50;
                     s.earlyCopyFirst = true;
                   });
                   write("late", "late-gzip", [](testsupport::LogGenSettings& s) { s.endLateLines = 40; });
                   write("completion", "", [](testsupport::LogGenSettings& s) { s.completionOrder = true; });
                   write("completion-sorted", "", [](testsupport::LogGenSettings& s) {
                     s.completionOrder = true;
                     s.timeOrdered = true;
                   });
                   // A month's lines in one file and in one file a day.
                   if (ok && wanted({"month", "daily"})) {
                     const std::string text =
                         testsupport::LogGenerator(testsupport::SizedLog(lines, o.clients, 30, 1)).ApacheText();
                     ok = (!wanted({"month"}) || WriteText(log(wholerun::LogOfKind("month")), text)) &&
                          (!wanted({"daily"}) || !testsupport::WriteLogByDay(text, log("daily")).empty());
                   }
                   // The week's count of lines over 360 days: in one file,
                   // plain and gzip, and in one gzip file a day.
                   if (ok && wanted({"year", "year-gzip", "yeardaily"})) {
                     const testsupport::LogGenerator year(testsupport::SizedLog(lines, o.clients, 360, 1));
                     ok = (!wanted({"year"}) || year.WriteApache(log(wholerun::LogOfKind("year")))) &&
                          (!wanted({"year-gzip"}) || year.WriteApacheGz(log(wholerun::LogOfKind("year-gzip")))) &&
                          (!wanted({"yeardaily"}) ||
                           !testsupport::WriteLogByDay(year.ApacheText(), log("yeardaily"), true).empty());
                   }
                   // The truth last: a folder that holds it holds every log.
                   testsupport::LogGenerator gen(testsupport::SizedLog(lines, o.clients, o.days, 1));
                   if (ok && wanted({"copies", "copies-gzip"})) {
                     namespace fs = std::filesystem;
                     const std::string whole = log("copies_whole.log");
                     const auto folderOf = [&](const char* kind) {
                       if (!wanted({kind})) return std::string();
                       const fs::path copies = fs::path(log(wholerun::LogOfKind(kind))).parent_path();
                       fs::create_directories(copies);
                       return copies.string();
                     };
                     ok = gen.WriteApache(whole) && WriteNightlyCopies(whole, folderOf("copies"), folderOf("copies-gzip"));
                     std::remove(whole.c_str());
                   }
                   // The plain log's lines in 400 files cut by line count.
                   if (ok && wanted({"parts"})) {
                     const std::string text = gen.ApacheText();
                     const int64_t written = int64_t(std::count(text.begin(), text.end(), '\n'));
                     ok = !testsupport::WriteLogPieces(text, log("parts"), testsupport::EvenCuts(written, kParts))
                               .empty();
                   }
                   // Webalizer, when there, reads the plain log.
                   const bool plain = wanted({"plain", "robots"}) || !wholerun::FindWebalizer().empty();
                   ok = ok && (!plain || gen.WriteApache(log("access.log"))) &&
                        (!wanted({"gzip"}) || gen.WriteApacheGz(log("access.log.gz"))) &&
                        (!wanted({"w3c"}) || gen.WriteW3C(log("u_ex.log"))) && gen.WriteTruth(log("truth.txt"));
                   if (!ok) r.seconds = -1;
                   return r;
                 },
                 &written) >= 0 &&
             written.seconds >= 0;
    });
  }
  namespace fs = std::filesystem;
  const bool ownDir = o.dir.empty();
  const fs::path dir = ownDir ? fs::temp_directory_path() / ("orv_analysis_bench_" + std::to_string(getpid())) : fs::path(o.dir);
  fs::create_directories(dir);
  const std::string apache = (dir / "access.log").string();
  const std::string gz = (dir / "access.log.gz").string();
  const std::string w3c = (dir / "u_ex.log").string();

  std::printf("generating %lld lines, %d clients, %d days in %s\n", (long long)o.lines, o.clients, o.days,
              dir.c_str());
  std::fflush(stdout);
  const auto genStart = std::chrono::steady_clock::now();
  const long genPeak = RunInChild(
      [&] {
        testsupport::LogGenSettings s;
        s.lines = o.lines;
        s.clients = o.clients;
        s.days = o.days;
        testsupport::LogGenerator gen(s);
        RunResult r;
        r.hits = uint64_t(gen.Truth().hits);
        r.linesProcessed = gen.Truth().robotHits;
        const bool ok = gen.WriteApache(apache) && gen.WriteApacheGz(gz) && gen.WriteW3C(w3c) &&
                        gen.WriteTruth((dir / "truth.txt").string());
        if (!ok) r.seconds = -1;
        return r;
      },
      nullptr);
  if (genPeak < 0) {
    std::fprintf(stderr, "generating the logs failed\n");
    return 1;
  }
  std::printf("generated in %.1f s; the truth is in %s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count(),
              (dir / "truth.txt").c_str());

  RunResult idle;
  const long basePeak = RunInChild([] { return Analyse({}); }, &idle);
  std::printf("%-14s %12s %12s %10s %14s %12s\n", "log", "lines/s", "seconds", "peak MiB", "over idle MiB",
              "hits");
  std::printf("%-14s %12s %12s %10.1f %14s %12s\n", "(module only)", "-", "-", basePeak / 1024.0, "-", "-");
  const struct {
    const char* name;
    std::string path;
  } runs[] = {{"apache", apache}, {"apache gzip", gz}, {"w3c", w3c}};
  int failures = 0;
  for (const auto& run : runs) {
    RunResult r;
    const long peak = RunInChild([&] { return Analyse({run.path}); }, &r);
    if (peak < 0) {
      std::printf("%-14s failed\n", run.name);
      ++failures;
      continue;
    }
    std::printf("%-14s %12.0f %12.2f %10.1f %14.1f %12llu\n", run.name, double(o.lines) / r.seconds, r.seconds,
                peak / 1024.0, (peak - basePeak) / 1024.0, (unsigned long long)r.hits);
    std::fflush(stdout);
  }
  if (ownDir && !o.keep) fs::remove_all(dir);
  return failures ? 1 : 0;
}
