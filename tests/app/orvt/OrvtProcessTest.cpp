// orvt run as a process: its exit status, what it prints on stdout and
// stderr, and the files it leaves. Each test has a program folder of its own
// (ORVANTA_ROOT) with the shipped data linked in, and a home of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/shell/ProjectFile.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vMailProp.h"
#include "platform/rtl/FolderLock.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/TestServers.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/XvfbDisplay.h"

extern char** environ;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

std::string Readme() { return ReadAll(fs::path(ORVANTA_FIXTURES).parent_path().parent_path() / "README.md"); }

// The words of the README's crontab line that fetches the logs first.
std::vector<std::string> FetchingCrontabWords(const std::string& readme) {
  const size_t line = readme.find(" download upload silent");
  if (line == std::string::npos) return {};
  const size_t begin = readme.rfind("/orvt ", line) + 6, end = readme.find(">>", line);
  std::vector<std::string> words;
  std::istringstream in(readme.substr(begin, end - begin));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class OrvtProcess : public ::testing::Test {
protected:
  fs::path dir;   // the test's own folder
  fs::path root;  // the program folder the run sees
  testsupport::LogTruth truth;
  std::map<std::string, std::string> extraEnv;  // set for the runs the test starts
  bool hangUpIgnored = false;  // the runs start with SIGHUP ignored, as under nohup

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("orv_orvt_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    root = dir / "root";
    fs::create_directories(root / "projects");
    fs::create_directories(root / "logs");
    fs::create_directories(dir / "home");
    const fs::path runtime = ORVANTA_RUNTIME_DIR;
    for (const char* part : {"data", "Languages"})
      if (fs::exists(runtime / part)) fs::create_directory_symlink(runtime / part, root / part);
    // Summaries only: quick to render, and the figures are easy to find.
    fs::create_directories(root / "templates" / "tiny");
    WriteAll(root / "templates" / "tiny" / "report.html",
             "<html><body>\nhits=<REP type=summ; coll=18; calc=val>;\n</body></html>\n");
    WriteAll(root / "templates" / "tiny" / "style.css", "body{}\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  void WriteLog(const fs::path& path, int lines = 1200) {
    testsupport::LogGenSettings settings;
    settings.lines = lines;
    settings.clients = 60;
    settings.days = 2;
    const testsupport::LogGenerator generator(settings);
    truth = generator.Truth();
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(generator.WriteApache(path.string()));
  }

  // An FTP target: the test server's /www for bob.
  static void AddFtp(vCustomPropCollection& list, int port) {
    auto* f = dynamic_cast<vFtpProp*>(CreateSourceProperties("FTP", &list));
    f->server = "127.0.0.1";
    f->port = AnsiString(std::to_string(port));
    f->userName = "bob";
    f->password = "secret";
    f->remotePath = "/www";
    f->name = AnsiString("f" + std::to_string(list.items.count));
    list.items.Add(f);
  }

  // projects/site.prj: the log, the tiny template with pages p1.css and on,
  // the disk target and the FTP server's /www as targets; the old report
  // (the template's files) on the server. Returns the old report's files.
  std::map<std::string, std::string> WriteFtpTargetProject(const TestServer& ftp, const fs::path& www, int pages) {
    std::map<std::string, std::string> old = {{"report.html", "the old report"}, {"style.css", "the old style"}};
    for (int i = 1; i <= pages; ++i) {
      const std::string page = "p" + std::to_string(i) + ".css";
      WriteAll(root / "templates" / "tiny" / page, "new " + page + "\n");
      old[page] = "old " + page;
    }
    WriteLog(root / "logs" / "access.log");
    WriteProject("site", {(root / "logs" / "*.log").string()}, "",
                 [&](vAModule& m) { AddFtp(m.repTargeter, ftp.Port()); });
    fs::create_directories(www);
    for (const auto& [name, bytes] : old) WriteAll(www / name, bytes);
    return old;
  }

  // A mail target at the local server on port, every file attached.
  static void AddMail(vCustomPropCollection& list, int port) {
    auto* mail = dynamic_cast<vMailProp*>(CreateSourceProperties("Mail", &list));
    mail->serverName = "127.0.0.1";
    mail->port = AnsiString(std::to_string(port));
    mail->userName = "";
    mail->from = "Reports <reports@example.org>";
    mail->addresses = "admin@example.org";
    mail->archiveType = "";
    mail->name = "m0";
    list.items.Add(mail);
  }

  static void AddDisk(vCustomPropCollection& list, const std::string& path) {
    auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
    disk->pathOrMasks = AnsiString(path);
    disk->name = AnsiString("s" + std::to_string(list.items.count));
    list.items.Add(disk);
  }

  // projects/<name>.prj: sources as given, the tiny template, a disk target
  // (dir/<target>); adjust may change the rest before it is saved.
  void WriteProject(const std::string& name, const std::vector<std::string>& diskSources,
                    const std::string& httpUrl = "", const std::function<void(vAModule&)>& adjust = {},
                    const std::string& target = "out") {
    vAModule module;
    module.logSourcer.items.DeleteAll();
    if (!httpUrl.empty()) {
      auto* http = dynamic_cast<vHttpProp*>(CreateSourceProperties("HTTP", &module.logSourcer));
      http->url = AnsiString(httpUrl);
      http->localFolder = AnsiString((root / "downloaded").string());
      http->name = "h0";
      module.logSourcer.items.Add(http);
    }
    for (const std::string& source : diskSources) AddDisk(module.logSourcer, source);
    module.repTargeter.items.DeleteAll();
    AddDisk(module.repTargeter, (dir / target).string());
    module.repTargeter.templateName = "tiny";
    if (adjust) adjust(module);
    ASSERT_TRUE(SaveProjectFile(module, AnsiString((root / "projects" / (name + ".prj")).string())));
  }

  // A started orvt: its own files for stdout and stderr.
  struct Running {
    pid_t pid = -1;
    fs::path out, err;
  };

  // Starts orvt in cwd (the test's folder when empty) with the test's root and home.
  Running Start(const std::vector<std::string>& params, const std::string& tag = "run",
                const fs::path& cwd = fs::path()) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string item = *e;
      const size_t eq = item.find('=');
      if (eq != std::string::npos) env[item.substr(0, eq)] = item.substr(eq + 1);
    }
    env["ORVANTA_ROOT"] = root.string();
    env["HOME"] = (dir / "home").string();
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    env.erase("XDG_DOCUMENTS_DIR");
    for (const auto& [k, v] : extraEnv) env[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv = {std::string(ORVANTA_RUNTIME_DIR) + "/orvt"};
    argv.insert(argv.end(), params.begin(), params.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    Running running;
    running.out = dir / (tag + ".stdout.txt");
    running.err = dir / (tag + ".stderr.txt");
    const std::string workDir = (cwd.empty() ? dir : cwd).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, running.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, running.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // The stop signals as a fresh session has them, whatever the tests were
    // started under; SIGHUP ignored only when asked (an ignored signal stays
    // ignored across the start).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    if (!hangUpIgnored) sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore {}, hangUp {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (hangUpIgnored) sigaction(SIGHUP, &ignore, &hangUp);
    if (posix_spawn(&running.pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) running.pid = -1;
    if (hangUpIgnored) sigaction(SIGHUP, &hangUp, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return running;
  }

  // Sends SIGTERM to a run blocked where it cannot see the stop: it ends by
  // force with the signal's status, its line saying no copy was removed, as
  // none was staged. Its output.
  static RunResult EndedByForceWithNoCopy(const Running& running);

  static RunResult Finish(const Running& running) {
    RunResult result;
    if (running.pid <= 0) return result;
    int status = 0;
    if (waitpid(running.pid, &status, 0) == running.pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadAll(running.out);
    result.err = ReadAll(running.err);
    return result;
  }

  RunResult Run(const std::vector<std::string>& params, const fs::path& cwd = fs::path()) {
    return Finish(Start(params, "run", cwd));
  }

  // The shipped sample project, run as `make sample` runs it: its report is
  // delivered into root/reports/sample.
  // With filteredOutput, the project as its filter tab's switch turned on
  // leaves it: the filtered output goes where the sample names it.
  RunResult RunSample(bool filteredOutput = false) {
    const fs::path runtime = ORVANTA_RUNTIME_DIR;
    for (const char* part : {"examples", "templates"}) {
      fs::remove_all(root / part);
      fs::create_directory_symlink(runtime / part, root / part);
    }
    std::string project = ReadAll(runtime / "projects" / "sample.prj");
    if (filteredOutput) {
      const std::string off = "generateFilteredOutput=false;";
      const size_t at = project.find(off);
      EXPECT_NE(at, std::string::npos);
      if (at != std::string::npos) project.replace(at, off.size(), "generateFilteredOutput=true;");
    }
    WriteAll(root / "projects" / "sample.prj", project);
    return Run({"sample.prj", "upload"});
  }

  // An FTP server over the test's "ftp" folder that does every rename at
  // once and answers it 3 seconds late, inside the client's time-out of 15;
  // www below it is made.
  bool StartSlowRenamingFtp(TestServer& ftp, const fs::path& www) {
    fs::create_directories(www);
    FtpServerOptions options;
    options.lateReply = "RNTO:0:3";
    return StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret", options);
  }

  // A run stopped by a signal: its output, its status and how long after the
  // signal it ended.
  struct StoppedRun {
    std::string out, err;
    int status = 0;
    std::chrono::steady_clock::duration took{};
  };
  // Runs "site upload", sends it SIGTERM once ready() holds and waits for its end.
  StoppedRun UploadStoppedWhen(const std::function<bool()>& ready) {
    StoppedRun stopped;
    const Running run = Start({"site", "upload"});
    bool due = false;
    for (int i = 0; i < 12000 && !due && kill(run.pid, 0) == 0; ++i) {
      due = ready();
      if (!due) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(due) << ReadAll(run.out);
    const auto signalled = std::chrono::steady_clock::now();
    kill(run.pid, SIGTERM);
    while (waitpid(run.pid, &stopped.status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - signalled > std::chrono::seconds(120)) kill(run.pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stopped.took = std::chrono::steady_clock::now() - signalled;
    stopped.out = ReadAll(run.out);
    stopped.err = ReadAll(run.err);
    return stopped;
  }

  std::string HitsFigure(const fs::path& page) {
    const std::string text = ReadAll(page);
    const size_t at = text.find("hits=");
    return at == std::string::npos ? "missing" : text.substr(at + 5, text.find(';', at) - at - 5);
  }
};

TEST_F(OrvtProcess, UploadDeliversTheReportToADiskTarget) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  const RunResult r = Run({"site.prj", "upload"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Found 1 log file(s).")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "Creating report using template: tiny")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "Done")) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
  EXPECT_TRUE(fs::exists(dir / "out" / "style.css"));
}

// A scheduled run opens no window and goes nowhere online, so the display
// and internet libraries, with the dozens they bring, stay unloaded.
TEST_F(OrvtProcess, ACommandLineRunLoadsNeitherTheDisplayNorTheInternetLibrary) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  extraEnv["LD_DEBUG"] = "files";
  extraEnv["LD_DEBUG_OUTPUT"] = (dir / "loaded").string();
  const RunResult r = Run({"site.prj", "upload"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  std::string loaded;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("loaded.", 0) == 0) loaded += ReadAll(entry.path());
  ASSERT_NE(loaded.find("libc.so.6"), std::string::npos) << "the loader wrote no list";
  EXPECT_EQ(loaded.find("libSDL2"), std::string::npos);
  EXPECT_EQ(loaded.find("libcurl"), std::string::npos);
}

TEST_F(OrvtProcess, ShowReportWithoutADisplayStartsNothingAndSaysWhere) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  const RunResult r = Run({"site", "showreport"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "No display: the report viewer was not started. The report is " +
                                 (root / "rep_files" / "report.html").string()))
      << r.out;
  EXPECT_EQ(HitsFigure(root / "rep_files" / "report.html"), std::to_string(truth.hits));
  // Analysis alone delivers nothing.
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(OrvtProcess, AMissingProjectIsABoxOnStderrAndExitTwo) {
  WriteLog(root / "logs" / "access.log");
  const RunResult r = Run({"nothere", "upload"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "Warning: File not exists: " + (root / "projects" / "nothere.prj").string() + "\n");
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_FALSE(fs::exists(root / "rep_files"));
}

TEST_F(OrvtProcess, SilentShowsNoBox) {
  const RunResult r = Run({"nothere", "upload", "silent"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "");
}

TEST_F(OrvtProcess, NoLogFilesFailsAndDeliversNothing) {
  WriteProject("site", {(root / "logs" / "*.log").string()});
  fs::create_directories(dir / "out");
  WriteAll(dir / "out" / "report.html", "the good report");
  const RunResult upload = Run({"site", "upload"});
  EXPECT_EQ(upload.exitCode, 5) << upload.out << upload.err;
  EXPECT_TRUE(HasLine(upload.out, "No log file found: no report was built and nothing was delivered.")) << upload.out;
  EXPECT_TRUE(HasLine(upload.out, "Searched for log files in: " + (root / "logs" / "*.log").string())) << upload.out;
  EXPECT_EQ(upload.err, "Orvanta: No report was sent: the run stopped before delivering it.\n");
  EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");

  // Without "upload" the analysis alone runs: no dialog is waited for.
  const RunResult analyse = Run({"site"});
  EXPECT_EQ(analyse.exitCode, 5) << analyse.out << analyse.err;
  EXPECT_TRUE(HasLine(analyse.out, "No log file found.")) << analyse.out;
}

// A log that gives no report: empty, binary junk, or every line outside the
// project's range. Nothing goes to a disk folder, an FTP server or a mail
// box; each keeps what it has. A good log, last, reaches all three.
TEST_F(OrvtProcess, ARunWithoutAReportDeliversToNoTargetOfAnyKind) {
  TestServer ftp, smtp;
  fs::create_directories(dir / "ftp" / "www");
  fs::create_directories(dir / "mail");
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret"));
  ASSERT_TRUE(StartSmtpServer(smtp, (dir / "mail").string()));
  const auto targets = [&](vAModule& m, bool outOfRange) {
    AddFtp(m.repTargeter, ftp.Port());
    AddMail(m.repTargeter, smtp.Port());
    if (outOfRange) {
      // Years before the log.
      m.filter.customLoDate = 40000;
      m.filter.customHiDate = 40001;
      m.filter.SetTimeRangeMode(9);
      m.filter.autoDetectTimeRange = false;
      m.filter.loDate = 40000;
      m.filter.hiDate = 40001;
    }
  };
  struct Case {
    const char* name;
    std::string log;  // "generated" for a real log
    bool outOfRange;
    bool delivered;
    std::string why;  // the line that says why nothing was processed
  };
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += char((i * 7919 + 13) % 256);
  const std::string unread = "No log file could be read, so no line was processed.";
  const std::string filtered = "No lines processed. Check your date range and filter settings.";
  const Case cases[] = {
      {"empty", "", false, false, unread},
      {"junk", junk, false, false, unread},
      {"filtered", "generated", true, false, filtered},
      {"good", "generated", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "logs");
    fs::create_directories(root / "logs");
    if (c.log == "generated")
      WriteLog(root / "logs" / "access.log");
    else
      WriteAll(root / "logs" / "access.log", c.log);
    WriteProject("site", {(root / "logs" / "*.log").string()}, "",
                 [&](vAModule& m) { targets(m, c.outOfRange); });
    fs::create_directories(dir / "out");
    WriteAll(dir / "out" / "report.html", "the good report");
    WriteAll(dir / "ftp" / "www" / "report.html", "the good report");

    const RunResult r = Run({"site", "upload"});
    if (!c.delivered) {
      EXPECT_EQ(r.exitCode, 5) << r.out << r.err;
      EXPECT_TRUE(HasLine(r.out, "Found 1 log file(s).")) << r.out;
      EXPECT_TRUE(HasLine(r.out, c.why)) << r.out;
      EXPECT_EQ(HasLine(r.out, filtered), c.why == filtered) << r.out;
      EXPECT_TRUE(HasLine(r.out, "No report was built and nothing was delivered.")) << r.out;
      EXPECT_EQ(r.err, "Orvanta: No report was sent: the run stopped before delivering it.\n");
      EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");
      EXPECT_FALSE(fs::exists(dir / "out" / "style.css"));
      EXPECT_EQ(ReadAll(dir / "ftp" / "www" / "report.html"), "the good report");
      EXPECT_FALSE(fs::exists(dir / "ftp" / "www" / "style.css"));
      EXPECT_TRUE(fs::is_empty(dir / "mail"));
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
      EXPECT_EQ(HitsFigure(dir / "ftp" / "www" / "report.html"), std::to_string(truth.hits));
      EXPECT_EQ(HitsFigure(dir / "mail" / "1.parts" / "report.html"), std::to_string(truth.hits));
    }
  }
}

// An FTP server that stops renaming half-way through the delivery: each
// file on it is whole, old or new, none missing; a line counts them, and the
// run ends with 4, a delivery failed.
TEST_F(OrvtProcess, AnFtpServerThatStopsRenamingHalfWayEndsTheRunWith4) {
  TestServer ftp;
  const fs::path www = dir / "ftp" / "www";
  fs::create_directories(www);
  FtpServerOptions options;
  options.renameLimit = 2;  // the trial rename of the first file and one report file
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret", options));
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()}, "",
               [&](vAModule& m) { AddFtp(m.repTargeter, ftp.Port()); });
  WriteAll(www / "report.html", "the old report");
  WriteAll(www / "style.css", "the old style");

  const RunResult r = Run({"site", "upload"});
  EXPECT_EQ(r.exitCode, 4) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "The report on the FTP server is part new, part old: 1 file new, 1 file old."))
      << r.out;
  EXPECT_TRUE(HasLine(r.out, "Uploading to FTP failed.")) << r.out;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(www)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"report.html", "style.css"}));
  const bool pageNew = HitsFigure(www / "report.html") == std::to_string(truth.hits);
  // The listing decides which of the two went first: the other is old.
  EXPECT_EQ(ReadAll(www / "report.html") == "the old report", !pageNew);
  EXPECT_EQ(ReadAll(www / "style.css"), pageNew ? "the old style" : "body{}\n");
}

// Two scheduled projects started together share the run-time tree. Another
// holder keeps the report folder until both say they wait for it; then each
// run in turn renders and delivers its own whole report.
TEST_F(OrvtProcess, TwoRunsSideBySideEachDeliverTheirOwnWholeReport) {
  WriteLog(root / "logs1" / "a.log", 1200);
  const testsupport::LogTruth first = truth;
  WriteLog(root / "logs2" / "b.log", 700);
  const testsupport::LogTruth second = truth;
  ASSERT_NE(first.hits, second.hits);
  WriteProject("one", {(root / "logs1" / "*.log").string()}, "", {}, "out1");
  WriteProject("two", {(root / "logs2" / "*.log").string()}, "", {}, "out2");

  TFolderLock holder;
  ASSERT_EQ(holder.TryLock(AnsiString((root / "rep_files").string())), TFolderLock::Outcome::Locked);
  const Running one = Start({"one", "upload"}, "one");
  const Running two = Start({"two", "upload"}, "two");
  const std::string waiting =
      "Another run is using the report folder; waiting until it is done: " + (root / "rep_files").string();
  for (int i = 0; i < 1200 && !(HasLine(ReadAll(one.out), waiting) && HasLine(ReadAll(two.out), waiting)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  holder.Unlock();
  const RunResult r1 = Finish(one), r2 = Finish(two);

  for (const auto& [r, out, t] : {std::tuple{r1, "out1", first}, std::tuple{r2, "out2", second}}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(HasLine(r.out, waiting)) << r.out;
    EXPECT_TRUE(HasLine(r.out, "The other run is done; going on.")) << r.out;
    EXPECT_EQ(HitsFigure(dir / out / "report.html"), std::to_string(t.hits));
    EXPECT_TRUE(fs::exists(dir / out / "style.css"));
  }
}

// Polls a started run's stdout until it holds the line; false when the run
// ended first or never wrote it.
bool WaitForLine(const fs::path& out, const std::string& line, pid_t pid) {
  for (int i = 0; i < 60000; ++i) {
    if (HasLine(ReadAll(out), line)) return true;
    if (kill(pid, 0) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Ctrl+C, SIGTERM or a hang-up stops a scheduled run as Stop does, here
// while it waits for the report folder another run holds: nothing is built
// or delivered, and the exit status tells which signal it was.
TEST_F(OrvtProcess, ASignalStopsTheRunAndTheExitStatusSaysWhichOne) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  fs::create_directories(dir / "out");
  WriteAll(dir / "out" / "report.html", "the good report");
  const std::string waiting =
      "Another run is using the report folder; waiting until it is done: " + (root / "rep_files").string();
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
    SCOPED_TRACE(signal);
    TFolderLock holder;
    ASSERT_EQ(holder.TryLock(AnsiString((root / "rep_files").string())), TFolderLock::Outcome::Locked);
    const Running run = Start({"site", "upload"});
    ASSERT_TRUE(WaitForLine(run.out, waiting, run.pid)) << ReadAll(run.out);
    kill(run.pid, signal);
    const RunResult r = Finish(run);
    EXPECT_EQ(r.exitCode, status) << r.out << r.err;
    EXPECT_TRUE(HasLine(r.out, "User break.")) << r.out;
    EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");
    EXPECT_FALSE(fs::exists(dir / "out" / "style.css"));
  }
}

// The line of a run that a stop signal did not reach in time: the whole
// seconds since the signal, and whether it removed copies staged beside disk
// targets. at: where the line begins in the output (npos when none).
struct ForcedEnd {
  size_t at = std::string::npos;
  int seconds = -1;
  bool removedCopies = false;
};
ForcedEnd FindForcedEnd(const std::string& out) {
  static const std::string before = "The run did not come to a stop within ";
  static const std::string ended = " seconds of the signal, so it was ended.";
  static const std::string removing =
      " seconds of the signal, so it was ended; the copies it had staged beside its targets were removed.";
  for (size_t at = out.find(before); at != std::string::npos; at = out.find(before, at + 1)) {
    if (at > 0 && out[at - 1] != '\n') continue;
    const size_t end = out.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = out.substr(at, end - at);
    size_t digits = before.size();
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits == before.size()) continue;
    const std::string rest = line.substr(digits);
    if (rest != ended && rest != removing) continue;
    return {at, std::stoi(line.substr(before.size(), digits - before.size())), rest == removing};
  }
  return {};
}

RunResult OrvtProcess::EndedByForceWithNoCopy(const Running& running) {
  kill(running.pid, SIGTERM);
  const RunResult r = Finish(running);
  EXPECT_EQ(r.exitCode, 143) << r.out << r.err;
  const ForcedEnd forced = FindForcedEnd(r.out);
  EXPECT_NE(forced.at, std::string::npos) << r.out;
  EXPECT_FALSE(forced.removedCopies) << r.out;
  return r;
}

// SIGINT, or a hang-up (a closed terminal, a dropped ssh session), while a
// large report is being copied to its folder: the folder keeps the old report
// or holds the whole new one, never a mix, and no copy is left beside the
// files. When the new one is there, a line says it was delivered whole.
TEST_F(OrvtProcess, AStopSignalDuringTheDeliveryLeavesTheOldReportOrTheWholeNewOne) {
  const std::string big(64 << 20, 'b');
  WriteAll(root / "templates" / "tiny" / "big.bin", big);
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  const std::map<std::string, std::string> old = {
      {"report.html", "the old report"}, {"style.css", "the old style"}, {"big.bin", "the old big file"}};
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGHUP, 129}}) {
    SCOPED_TRACE(signal);
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    for (const auto& [name, bytes] : old) WriteAll(dir / "out" / name, bytes);

    const Running run = Start({"site", "upload"});
    ASSERT_TRUE(WaitForLine(run.out, "Copying report files...", run.pid)) << ReadAll(run.out);
    kill(run.pid, signal);
    const RunResult r = Finish(run);
    EXPECT_EQ(r.exitCode, status) << r.out << r.err;

    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
      found[entry.path().filename().string()] = ReadAll(entry.path());
    const std::string whole = "The new report was delivered whole before the stop: " + (dir / "out").string();
    if (found == old) {
      EXPECT_TRUE(HasLine(r.out, "User break.") || FindForcedEnd(r.out).at != std::string::npos) << r.out;
      EXPECT_FALSE(HasLine(r.out, whole)) << r.out;
    } else {
      ASSERT_EQ(found.size(), 3u) << r.out;
      EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
      EXPECT_EQ(found["style.css"], "body{}\n");
      EXPECT_TRUE(found["big.bin"] == big);
      EXPECT_TRUE(HasLine(r.out, whole)) << r.out;
    }
  }
}

// A run started with SIGHUP ignored (under nohup, or a scheduler) keeps
// ignoring it: a hang-up while it waits for the report folder changes
// nothing, and the run delivers once the folder is free.
TEST_F(OrvtProcess, ARunStartedWithHangUpIgnoredKeepsIgnoringIt) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  const std::string waiting =
      "Another run is using the report folder; waiting until it is done: " + (root / "rep_files").string();
  TFolderLock holder;
  ASSERT_EQ(holder.TryLock(AnsiString((root / "rep_files").string())), TFolderLock::Outcome::Locked);
  hangUpIgnored = true;
  const Running run = Start({"site", "upload"});
  hangUpIgnored = false;
  ASSERT_TRUE(WaitForLine(run.out, waiting, run.pid)) << ReadAll(run.out);
  kill(run.pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  holder.Unlock();
  const RunResult r = Finish(run);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_FALSE(HasLine(r.out, "User break.")) << r.out;
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
}

// A run blocked where it never looks at Stop (here on an HTTP source whose
// server takes the connection and never answers) still ends soon after
// SIGTERM: status 143, a line that says so, nothing left at the target, and
// the report folder free for the next run.
TEST_F(OrvtProcess, ARunBlockedOnASilentServerEndsSoonAfterSigterm) {
  TestServer silent;
  const fs::path requests = dir / "requests.txt";
  ASSERT_TRUE(StartSilentServer(silent, requests.string()));
  WriteProject("site", {(root / "downloaded" / "*.log").string()},
               "http://127.0.0.1:" + std::to_string(silent.Port()) + "/access.log");
  fs::create_directories(dir / "out");
  WriteAll(dir / "out" / "report.html", "the good report");

  const Running run = Start({"site", "download", "upload"});
  bool asked = false;
  for (int i = 0; i < 6000 && !asked && kill(run.pid, 0) == 0; ++i) {
    asked = ReadAll(requests).find("GET /access.log") != std::string::npos;
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(asked) << ReadAll(run.out);
  const auto signalled = std::chrono::steady_clock::now();
  kill(run.pid, SIGTERM);
  const RunResult r = Finish(run);
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_EQ(r.exitCode, 143) << r.out << r.err;
  EXPECT_LT(took, std::chrono::seconds(5));
  // Nothing had been staged beside the disk target: the line says no copy
  // was removed.
  const ForcedEnd forced = FindForcedEnd(r.out);
  EXPECT_NE(forced.at, std::string::npos) << r.out;
  EXPECT_GE(forced.seconds, 2) << r.out;
  EXPECT_FALSE(forced.removedCopies) << r.out;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir / "out")) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"report.html"});
  EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");
  TFolderLock next;
  EXPECT_EQ(next.TryLock(AnsiString((root / "rep_files").string())), TFolderLock::Outcome::Locked);
}

// A stop that comes once one target holds the whole new report, while the run
// is blocked on the next (a mail server that never greets): the forced end
// still says which target was delivered whole.
TEST_F(OrvtProcess, AForcedEndSaysWhichTargetsGotTheWholeReport) {
  TestServer silent;
  ASSERT_TRUE(StartSilentServer(silent, (dir / "requests.txt").string()));
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()}, "",
               [&](vAModule& m) { AddMail(m.repTargeter, silent.Port()); });
  fs::create_directories(dir / "out");
  WriteAll(dir / "out" / "report.html", "the good report");

  const Running run = Start({"site", "upload"});
  bool delivered = false;
  for (int i = 0; i < 6000 && !delivered && kill(run.pid, 0) == 0; ++i) {
    delivered = HitsFigure(dir / "out" / "report.html") == std::to_string(truth.hits);
    if (!delivered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(delivered) << ReadAll(run.out);
  const RunResult r = EndedByForceWithNoCopy(run);
  const ForcedEnd forced = FindForcedEnd(r.out);
  ASSERT_NE(forced.at, std::string::npos) << r.out;
  const std::string whole = "The new report was delivered whole before the stop: " + (dir / "out").string();
  EXPECT_TRUE(HasLine(r.out, whole)) << r.out;
  EXPECT_LT(r.out.find(whole), forced.at) << r.out;
}

// An FTP server that stops answering half-way through the renaming, and a
// SIGTERM a second after the first page went in: the rename the server
// leaves unanswered is the last, and the run ends soon after it fails, not
// after one wait per temporary file, saying how many stay on the server.
TEST_F(OrvtProcess, AnFtpServerThatFallsSilentWhileRenamingHoldsAStopNoLongerThanItsTimeOut) {
  TestServer ftp;
  const fs::path www = dir / "ftp" / "www";
  fs::create_directories(www);
  FtpServerOptions options;
  options.silentAfterRenames = 3;  // the trial rename and two report files
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret", options));
  const std::map<std::string, std::string> old = WriteFtpTargetProject(ftp, www, 4);

  const auto changed = [&] {
    for (const auto& [name, bytes] : old)
      if (ReadAll(www / name) != bytes) return true;
    return false;
  };
  const Running run = Start({"site", "upload"});
  bool renamedIn = false;
  for (int i = 0; i < 6000 && !renamedIn && kill(run.pid, 0) == 0; ++i) {
    renamedIn = changed();
    if (!renamedIn) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(renamedIn) << ReadAll(run.out);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto signalled = std::chrono::steady_clock::now();
  kill(run.pid, SIGTERM);
  // The run's line for the rename the server left unanswered.
  auto failedAt = std::chrono::steady_clock::time_point::max();
  int status = 0;
  while (waitpid(run.pid, &status, WNOHANG) == 0) {
    if (failedAt == std::chrono::steady_clock::time_point::max() &&
        ReadAll(run.out).find("Failed uploading: ") != std::string::npos)
      failedAt = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - signalled > std::chrono::seconds(120)) kill(run.pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto ended = std::chrono::steady_clock::now();
  const std::string out = ReadAll(run.out);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 143) << out << ReadAll(run.err);
  ASSERT_NE(failedAt, std::chrono::steady_clock::time_point::max()) << out;
  EXPECT_LT(ended - failedAt, std::chrono::seconds(5)) << out;
  EXPECT_LT(ended - signalled, std::chrono::seconds(25)) << out;

  // Two files new, the others old, and the temporaries of the others beside
  // them, as many as the line says.
  std::map<std::string, std::string> found;
  size_t temporaries = 0;
  for (const auto& entry : fs::directory_iterator(www)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos)
      ++temporaries;
    else
      found[name] = ReadAll(entry.path());
  }
  size_t fresh = 0;
  for (const auto& [name, bytes] : old) {
    ASSERT_TRUE(found.count(name)) << name;
    if (found[name] != bytes) ++fresh;
  }
  EXPECT_EQ(fresh, 2u);
  EXPECT_EQ(temporaries, old.size() - 2);
  EXPECT_TRUE(HasLine(out, "The report on the FTP server is part new, part old: 2 files new, 4 files old.")) << out;
  EXPECT_TRUE(HasLine(out, "Temporary files left on the FTP server: " + std::to_string(temporaries) + " in /www"))
      << out;
  // The temporaries stay on the server, and the line does not say otherwise.
  const ForcedEnd forced = FindForcedEnd(out);
  EXPECT_NE(forced.at, std::string::npos) << out;
  EXPECT_FALSE(forced.removedCopies) << out;
}

// What the count line of an FTP target says: files new and old; -1 each when
// there is none.
std::pair<int, int> CountLine(const std::string& out) {
  static const std::regex line(
      R"((^|\n)The report on the FTP server is part new, part old: (\d+) files? new, (\d+) files? old\.\n)");
  std::smatch m;
  if (!std::regex_search(out, m, line)) return {-1, -1};
  return {std::stoi(m[2]), std::stoi(m[3])};
}

// The count of a temporaries line ("...: N in /www"), 0 when there is none.
int LeftCount(const std::string& out, const std::string& words) {
  const std::regex line("(^|\n)" + words + R"((\d+) in /www\n)");
  std::smatch m;
  return std::regex_search(out, m, line) ? std::stoi(m[2]) : 0;
}

// The FTP folder's files by their state: new (not the old bytes), old, and
// our temporaries.
struct ServerHolds {
  std::vector<std::string> fresh, old;
  size_t temporaries = 0;
};
ServerHolds WhatTheServerHolds(const fs::path& www, const std::map<std::string, std::string>& oldReport) {
  ServerHolds holds;
  for (const auto& entry : fs::directory_iterator(www)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) {
      ++holds.temporaries;
      continue;
    }
    const auto old = oldReport.find(name);
    (old != oldReport.end() && ReadAll(entry.path()) == old->second ? holds.old : holds.fresh).push_back(name);
  }
  return holds;
}

// A stop signal while a slow FTP server renames (each rename answered after
// 3 seconds, inside the client's time-out of 15): the renaming goes on, but
// no longer than the time-out and the signal's grace of 2 seconds, and the
// lines then say what the server holds: the files new and old, the one whose
// rename was under way, and the temporaries.
TEST_F(OrvtProcess, AStopDuringASlowFtpRenamingEndsWithinTheTimeOutAndSaysWhatTheServerHolds) {
  TestServer ftp;
  const fs::path www = dir / "ftp" / "www";
  ASSERT_TRUE(StartSlowRenamingFtp(ftp, www));
  const std::map<std::string, std::string> old = WriteFtpTargetProject(ftp, www, 8);

  const StoppedRun run = UploadStoppedWhen([&] { return !WhatTheServerHolds(www, old).fresh.empty(); });
  const std::string& out = run.out;
  ASSERT_FALSE(HasFailure()) << out;
  ASSERT_TRUE(WIFEXITED(run.status)) << out;
  EXPECT_EQ(WEXITSTATUS(run.status), 143) << out << run.err;
  EXPECT_LT(run.took, std::chrono::seconds(15 + 5)) << out;
  const ForcedEnd forced = FindForcedEnd(out);
  ASSERT_NE(forced.at, std::string::npos) << out;
  EXPECT_GE(forced.seconds, 15 + 2) << out;
  EXPECT_FALSE(forced.removedCopies) << out;

  // The rename under way is done by the server at once, and answered late.
  const ServerHolds holds = WhatTheServerHolds(www, old);
  const auto [fresh, stale] = CountLine(out);
  ASSERT_GE(fresh, 1) << out;
  std::smatch under;
  ASSERT_TRUE(std::regex_search(out, under, std::regex(R"(\nThis file may be new or old on the FTP server: /www/(\S+)\n)")))
      << out;
  EXPECT_EQ(size_t(fresh + stale + 1), old.size()) << out;
  EXPECT_TRUE(holds.fresh.size() == size_t(fresh) || holds.fresh.size() == size_t(fresh) + 1) << out;
  EXPECT_EQ(holds.fresh.size() + holds.old.size(), old.size()) << out;
  const int left = LeftCount(out, "Temporary files left on the FTP server: ");
  const int maybe = LeftCount(out, "Temporary files that may be left on the FTP server: ");
  EXPECT_EQ(maybe, 1) << out;
  EXPECT_GE(holds.temporaries, size_t(left)) << out;
  EXPECT_LE(holds.temporaries, size_t(left + maybe)) << out;
  EXPECT_TRUE(HasLine(out, "The new report was delivered whole before the stop: " + (dir / "out").string())) << out;
}

// A stop signal during a first delivery (the server folder holds no report
// yet) while a slow FTP server renames (each rename answered after 3 seconds,
// inside the client's time-out of 15), once two pages are in place: the pages
// that were never there and did not get their new copy are counted missing,
// never old, and the one whose rename was under way may be new or missing.
TEST_F(OrvtProcess, AStopDuringASlowFirstFtpDeliveryCountsThePagesNeverThereAsMissing) {
  TestServer ftp;
  const fs::path www = dir / "ftp" / "www";
  ASSERT_TRUE(StartSlowRenamingFtp(ftp, www));
  const size_t pages = WriteFtpTargetProject(ftp, www, 8).size();
  fs::remove_all(www);
  fs::create_directories(www);

  const StoppedRun run = UploadStoppedWhen([&] { return WhatTheServerHolds(www, {}).fresh.size() >= 2; });
  const std::string& out = run.out;
  ASSERT_FALSE(HasFailure()) << out;
  ASSERT_TRUE(WIFEXITED(run.status)) << out;
  EXPECT_EQ(WEXITSTATUS(run.status), 143) << out << run.err;

  const ServerHolds holds = WhatTheServerHolds(www, {});
  std::smatch count;
  ASSERT_TRUE(std::regex_search(
      out, count,
      std::regex(
          R"(\nThe report on the FTP server is part new, part old: (\d+) files? new, 0 files old, (\d+) files? missing\.\n)")))
      << out;
  const size_t fresh = std::stoul(count[1]), missing = std::stoul(count[2]);
  EXPECT_GE(fresh, 2u) << out;
  // The rename under way is done by the server at once, and answered late.
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\nThis file may be new or missing on the FTP server: /www/\S+\n)")))
      << out;
  EXPECT_EQ(fresh + missing + 1, pages) << out;
  EXPECT_TRUE(holds.fresh.size() == fresh || holds.fresh.size() == fresh + 1) << out;
  const int left = LeftCount(out, "Temporary files left on the FTP server: ");
  const int maybe = LeftCount(out, "Temporary files that may be left on the FTP server: ");
  EXPECT_GE(holds.temporaries, size_t(left)) << out;
  EXPECT_LE(holds.temporaries, size_t(left + maybe)) << out;
}

// A stop signal while an FTP server has fallen silent during the uploads,
// staged or in place: the run is ended 2 seconds later, and its lines say
// what the server holds, as the run would have said them: the old report and
// the temporaries, or the files new and old and the one that may be cut
// short.
TEST_F(OrvtProcess, AStopWhileAnFtpServerIsSilentDuringTheUploadsSaysWhatItHolds) {
  struct Case {
    const char* what;
    bool inPlace;
  };
  for (const Case c : {Case{"staged", false}, Case{"in place", true}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "ftp");
    const fs::path www = dir / "ftp" / "www";
    fs::create_directories(www);
    TestServer ftp;
    FtpServerOptions options;
    options.silentAfterStores = c.inPlace ? 2 : 3;
    if (c.inPlace) options.storeExtensions = "html,css";  // no temporary names
    ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret", options));
    const std::map<std::string, std::string> old = WriteFtpTargetProject(ftp, www, 4);

    const Running run = Start({"site", "upload"});
    bool silent = false;
    for (int i = 0; i < 12000 && !silent && kill(run.pid, 0) == 0; ++i) {
      const ServerHolds holds = WhatTheServerHolds(www, old);
      silent = c.inPlace ? holds.fresh.size() == 2 : holds.temporaries == 3;
      if (!silent) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(silent) << ReadAll(run.out);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const RunResult r = EndedByForceWithNoCopy(run);

    const ServerHolds holds = WhatTheServerHolds(www, old);
    if (c.inPlace) {
      EXPECT_TRUE(HasLine(r.out, "The FTP server refuses temporary names: the report is uploaded in place.")) << r.out;
      const auto [fresh, stale] = CountLine(r.out);
      EXPECT_EQ(fresh, 2) << r.out;
      EXPECT_EQ(holds.fresh.size(), 2u) << r.out;
      // The file under way may be cut short; unless the line says so, it is old.
      std::smatch cut;
      const bool mayBeCut =
          std::regex_search(r.out, cut, std::regex(R"(\nThis file may be incomplete on the FTP server: /www/(\S+)\n)"));
      EXPECT_EQ(size_t(fresh + stale + (mayBeCut ? 1 : 0)), old.size()) << r.out;
      if (mayBeCut) {
        EXPECT_TRUE(old.count(cut[1])) << r.out;
      }
      EXPECT_EQ(holds.temporaries, 0u);
    } else {
      EXPECT_TRUE(HasLine(r.out, "The old report stays on the FTP server.")) << r.out;
      EXPECT_TRUE(holds.fresh.empty()) << r.out;
      const int left = LeftCount(r.out, "Temporary files left on the FTP server: ");
      const int maybe = LeftCount(r.out, "Temporary files that may be left on the FTP server: ");
      EXPECT_EQ(left, 3) << r.out;
      EXPECT_EQ(holds.temporaries, 3u);
      EXPECT_LE(maybe, 1) << r.out;
    }
  }
}

// An FTP source that names a log the server does not have is named in a
// skip line with its server, as a missing disk log is, and the search line
// names the FTP path: alone the run ends 5, beside a good log 0.
TEST_F(OrvtProcess, AnFtpSourceLogTheServerDoesNotHaveIsNamed) {
  TestServer ftp;
  fs::create_directories(dir / "ftp" / "logs");
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret"));
  const std::string address = "ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/logs/nosuch.log";
  const std::string skipped = "Log file skipped: " + address + " (not on the FTP server)";
  WriteLog(root / "logs" / "access.log");
  for (const bool besideAGoodLog : {false, true}) {
    SCOPED_TRACE(besideAGoodLog ? "beside a good log" : "alone");
    std::vector<std::string> disk;
    if (besideAGoodLog) disk.push_back((root / "logs" / "*.log").string());
    WriteProject("site", disk, "", [&](vAModule& m) {
      AddFtp(m.logSourcer, ftp.Port());
      auto* source = dynamic_cast<vFtpProp*>(m.logSourcer.items.GetItem(m.logSourcer.items.count - 1));
      source->remotePath = "/logs/nosuch.log";
      source->localFolder = AnsiString((root / "downloaded").string());
    });
    const RunResult r = Run({"site", "download", "upload"});
    EXPECT_EQ(r.exitCode, besideAGoodLog ? 0 : 5) << r.out << r.err;
    EXPECT_TRUE(HasLine(r.out, "Downloading from FTP finished.")) << r.out;
    EXPECT_TRUE(HasLine(r.out, skipped)) << r.out;
    if (!besideAGoodLog) {
      EXPECT_TRUE(HasLine(r.out, "Searched for log files in: " + address)) << r.out;
    }
  }
}

// A stop signal while an FTP source's listing is slow (the server sends the
// names and keeps its closing reply back): the run ends by force within its
// grace and leaves no listing file in the run-time tree; its line says no
// copy was removed, as none was staged.
TEST_F(OrvtProcess, ASignalDuringASlowFtpListingLeavesNoListingFile) {
  TestServer ftp;
  fs::create_directories(dir / "ftp" / "logs");
  WriteAll(dir / "ftp" / "logs" / "access.log", "a log\n");
  FtpServerOptions options;
  options.lateReply = "NLST:0:600";
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret", options));
  WriteProject("site", {}, "", [&](vAModule& m) {
    AddFtp(m.logSourcer, ftp.Port());
    auto* source = dynamic_cast<vFtpProp*>(m.logSourcer.items.GetItem(m.logSourcer.items.count - 1));
    source->remotePath = "/logs/*.log";
    source->localFolder = AnsiString((root / "downloaded").string());
  });
  const auto listings = [&] {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(root)) n += entry.path().filename().string().starts_with("$catalog.");
    return n;
  };
  const Running run = Start({"site", "download", "upload"});
  for (int i = 0; i < 3000 && listings() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(listings(), 1u) << ReadAll(run.out);
  // The names have come by then; the run waits for the closing reply, and no
  // more data comes that would let it see the stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EndedByForceWithNoCopy(run);
  EXPECT_EQ(listings(), 0u);
}

// The README's crontab line for a log fetched from an FTP server, run as
// written on two nights: the server's log grew in between, each night's
// download stays under its dated name (the first night's under an earlier
// one, as two downloads in one minute take one name), and the second night's
// report counts the log as it grew; the first copy is named, not read.
TEST_F(OrvtProcess, TheCrontabLineForAFetchedLogCountsItAsItGrew) {
  const std::vector<std::string> words = FetchingCrontabWords(Readme());
  ASSERT_EQ(words, (std::vector<std::string>{"mysite", "download", "upload", "silent"}));

  TestServer ftp;
  fs::create_directories(dir / "ftp" / "logs");
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret"));
  WriteLog(dir / "grown.log");
  const std::string grown = ReadAll(dir / "grown.log");
  const std::string firstNight = grown.substr(0, grown.find('\n', grown.size() / 2) + 1);
  const fs::path fetched = root / "fetched";
  WriteProject("mysite", {(fetched / "*access.log*").string()}, "", [&](vAModule& m) {
    AddFtp(m.logSourcer, ftp.Port());
    auto* source = dynamic_cast<vFtpProp*>(m.logSourcer.items.GetItem(m.logSourcer.items.count - 1));
    source->remotePath = "/logs/access.log";
    source->localFolder = AnsiString(fetched.string());
  });

  WriteAll(dir / "ftp" / "logs" / "access.log", firstNight);
  const RunResult first = Run(words);
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  const std::string firstHits = HitsFigure(dir / "out" / "report.html");
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(fetched)) copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  const fs::path earlier = fetched / "01-01-2000_02-30_access.log";
  fs::rename(copies[0], earlier);

  WriteAll(dir / "ftp" / "logs" / "access.log", grown);
  const RunResult second = Run(words);
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits)) << second.out;
  EXPECT_LT(std::stoll(firstHits), truth.hits);
  EXPECT_TRUE(HasLine(second.out, "Found 2 log file(s).")) << second.out;
  EXPECT_NE(second.out.find("Skipped (a copy of " + fetched.string() + "/"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("): " + earlier.string() + "\n"), std::string::npos) << second.out;
}

// The README's road for a log on another machine across a rotation: between
// two nights' runs of its crontab line the server writes more lines, then
// rotates its log. Those lines are only in the rotated log, which the README
// has the source fetch as well: the second night's report counts every line
// once, and the first night's copy of the live log, which the rotated one
// holds, is named, not read.
TEST_F(OrvtProcess, TheReadmesFetchedLogKeepsTheLinesWrittenBeforeARotation) {
  const std::string readme = Readme();
  const std::vector<std::string> words = FetchingCrontabWords(readme);
  ASSERT_EQ(words, (std::vector<std::string>{"mysite", "download", "upload", "silent"}));
  const size_t rotated = readme.find("access.log.1`");
  ASSERT_NE(rotated, std::string::npos) << "the README fetches no rotated log";
  const size_t begin = readme.rfind('`', rotated) + 1;
  std::string paths = readme.substr(begin, rotated + 12 - begin);
  ASSERT_NE(paths.find(';'), std::string::npos) << paths;
  for (size_t at; (at = paths.find("/var/log/apache2/")) != std::string::npos;) paths.replace(at, 17, "/logs/");

  TestServer ftp;
  fs::create_directories(dir / "ftp" / "logs");
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret"));
  WriteLog(dir / "all.log", 2000);
  const std::string all = ReadAll(dir / "all.log");
  // The lines as the server wrote them: the log rotated before the first
  // night, the first night's, those written after its download, the next.
  const auto lineEndAfter = [&](double share) { return all.find('\n', size_t(double(all.size()) * share)) + 1; };
  const size_t night1 = lineEndAfter(0.25), late = lineEndAfter(0.5), night2 = lineEndAfter(0.6);
  const fs::path fetched = root / "fetched";
  WriteProject("mysite", {(fetched / "*access.log*").string()}, "", [&](vAModule& m) {
    AddFtp(m.logSourcer, ftp.Port());
    auto* source = dynamic_cast<vFtpProp*>(m.logSourcer.items.GetItem(m.logSourcer.items.count - 1));
    source->remotePath = AnsiString(paths);
    source->localFolder = AnsiString(fetched.string());
  });
  const fs::path served = dir / "ftp" / "logs";

  WriteAll(served / "access.log.1", all.substr(0, night1));
  WriteAll(served / "access.log", all.substr(night1, late - night1));
  const RunResult first = Run(words);
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  // Two downloads in one minute take one name: the first night's go back.
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(fetched)) copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 2u);
  for (const fs::path& copy : copies) {
    const std::string name = copy.filename().string();
    fs::rename(copy, fetched / ("01-01-2000_02-30_" + name.substr(name.find("access.log"))));
  }

  WriteAll(served / "access.log.1", all.substr(night1, night2 - night1));
  WriteAll(served / "access.log", all.substr(night2));
  const RunResult second = Run(words);
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits)) << second.out;
  EXPECT_TRUE(HasLine(second.out, "Found 4 log file(s).")) << second.out;
  EXPECT_NE(second.out.find("): " + (fetched / "01-01-2000_02-30_access.log").string() + "\n"), std::string::npos)
      << second.out;
  EXPECT_EQ(second.out.find("Skipped (a copy of "), second.out.rfind("Skipped (a copy of ")) << second.out;
}

TEST_F(OrvtProcess, AWordBeginningWithADashIsRefusedWithExitTwo) {
  const RunResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("Unknown command-line word: --help"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("The program understands: silent, showreport, download, upload"), std::string::npos) << r.err;
}

// As a shell user writes it: relative to the folder orvt is started in.
TEST_F(OrvtProcess, AProjectPathWithASlashCountsFromTheCurrentFolder) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  fs::create_directories(dir / "work" / "sites");
  fs::rename(root / "projects" / "site.prj", dir / "work" / "sites" / "my site.prj");
  const RunResult r = Run({"./sites/my site.prj", "upload"}, dir / "work");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
}

// One mask over a good log, a log the run may not read and a binary file:
// each skipped file is named with its reason, the good one is reported. With
// no readable log left the run says so, and fails. The file modes bind an
// ordinary user only, so the program runs as one.
TEST_F(OrvtProcess, EverySkippedLogIsNamedAndARunOfNoneFails) {
  WriteLog(root / "logs" / "b.log", 900);
  WriteLog(root / "logs" / "a.log");  // the truth kept is a.log's
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += char((i * 7919 + 13) % 256);
  WriteAll(root / "logs" / "c.log", junk);
  WriteProject("site", {(root / "logs" / "*.log").string()});
  testsupport::HandToUnprivileged(dir);
  fs::permissions(root / "logs" / "b.log", fs::perms::none);
  const std::string lockedLine =
      "Log file skipped: " + (root / "logs" / "b.log").string() + " (Permission denied)";
  const std::string binaryLine =
      "Log file skipped: " + (root / "logs" / "c.log").string() + " (not a log format this program reads)";
  testsupport::RunUnprivileged([&] {
    const RunResult some = Run({"site", "upload"});
    EXPECT_EQ(some.exitCode, 0) << some.out << some.err;
    EXPECT_TRUE(HasLine(some.out, "Found 3 log file(s).")) << some.out;
    EXPECT_TRUE(HasLine(some.out, lockedLine)) << some.out;
    EXPECT_TRUE(HasLine(some.out, binaryLine)) << some.out;
    EXPECT_TRUE(HasLine(some.out, "Parsing " + (root / "logs" / "a.log").string())) << some.out;
    EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));

    fs::remove(root / "logs" / "a.log");
    WriteAll(dir / "out" / "report.html", "the good report");
    const RunResult none = Run({"site", "upload"});
    EXPECT_EQ(none.exitCode, 5) << none.out << none.err;
    EXPECT_TRUE(HasLine(none.out, lockedLine)) << none.out;
    EXPECT_TRUE(HasLine(none.out, binaryLine)) << none.out;
    EXPECT_TRUE(HasLine(none.out, "No log file could be read, so no line was processed.")) << none.out;
    EXPECT_FALSE(HasLine(none.out, "No lines processed. Check your date range and filter settings.")) << none.out;
    EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");
  });
}

// A pipe named among the sources, and logs named whole that are not there
// (by an absolute path and by one relative to the program's folder): the
// run does not wait on the pipe, names each with its reason, reports the
// log that is there, and ends 0 as for an unreadable file.
TEST_F(OrvtProcess, APipeAndMissingNamedLogsAreSkippedWithTheirReasons) {
  WriteLog(root / "logs" / "access.log");
  ASSERT_EQ(mkfifo((root / "logs" / "pipe.log").c_str(), 0600), 0);
  WriteProject("site", {(root / "logs" / "access.log").string(), (root / "logs" / "pipe.log").string(),
                        (root / "logs" / "gone.log").string(), "./logs/also-gone.log"});
  const RunResult r = Run({"site", "upload"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Found 2 log file(s).")) << r.out;
  for (const auto& [name, why] : std::vector<std::pair<std::string, std::string>>{
           {"pipe.log", "not a regular file"},
           {"gone.log", "No such file or directory"},
           {"also-gone.log", "No such file or directory"}})
    EXPECT_TRUE(HasLine(r.out, "Log file skipped: " + (root / "logs" / name).string() + " (" + why + ")"))
        << name << "\n" << r.out;
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
}

// A table template that cannot be read would make every ranked table of the
// report empty: the line names the template, the run ends 5, and nothing is
// delivered, so the good report at the target stays.
TEST_F(OrvtProcess, AMissingTableTemplateFailsTheRunAndDeliversNothing) {
  WriteLog(root / "logs" / "access.log");
  fs::create_directories(root / "templates" / "tables");
  WriteAll(root / "templates" / "tables" / "report.html",
           "<html><body>\n<REP type=tbl; colType=0; tTemplate=#pop.htm>\n</body></html>\n");
  WriteAll(root / "templates" / "tables" / "style.css", "body{}\n");
  WriteProject("site", {(root / "logs" / "*.log").string()}, "",
               [](vAModule& m) { m.repTargeter.templateName = "tables"; });
  fs::create_directories(dir / "out");
  WriteAll(dir / "out" / "report.html", "the good report");
  const RunResult r = Run({"site", "upload"});
  EXPECT_EQ(r.exitCode, 5) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Table template not found: " + (root / "templates" / "tables" / "#pop.htm").string()))
      << r.out;
  EXPECT_TRUE(HasLine(r.out, "The report was not delivered, since it could not be built.")) << r.out;
  EXPECT_EQ(r.err, "Orvanta: No report was sent: the run stopped before delivering it.\n");
  EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");
  EXPECT_FALSE(fs::exists(dir / "out" / "style.css"));
}

// A project file that is empty or cannot be read is refused like a damaged
// one: the file and the reason in a message line, exit 2, nothing analysed
// and nothing written.
TEST_F(OrvtProcess, AnEmptyOrUnreadableProjectIsRefused) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("locked", {(root / "logs" / "*.log").string()});
  WriteAll(root / "projects" / "empty.prj", "");
  testsupport::HandToUnprivileged(dir);
  fs::permissions(root / "projects" / "locked.prj", fs::perms::none);
  struct Case {
    const char* project;
    std::string why;
  };
  const Case cases[] = {
      {"empty", "The project file is empty, nothing was loaded: "},
      {"locked", "The project file cannot be read, nothing was loaded (Permission denied): "},
  };
  testsupport::RunUnprivileged([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.project);
      const std::string path = (root / "projects" / (std::string(c.project) + ".prj")).string();
      const RunResult r = Run({c.project, "upload"});
      EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
      EXPECT_TRUE(HasLine(r.out, c.why + path)) << r.out;
      EXPECT_EQ(r.err, "Warning: Cannot open project: " + path + "\n");
      EXPECT_EQ(r.out.find("Found "), std::string::npos) << r.out;
      EXPECT_FALSE(fs::exists(dir / "out"));
      EXPECT_FALSE(fs::exists(root / "rep_files"));
      EXPECT_FALSE(fs::exists(root / "reports"));
    }
  });
}

// A run that cannot start says why in a message line with "silent" too, so
// a scheduled run's log (stdout and stderr into one file) holds the reason;
// "silent" leaves out the box alone. A display set changes nothing: a
// command-line run shows no box and waits for no one.
TEST_F(OrvtProcess, ASilentRunThatCannotStartSaysWhy) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()});
  const std::string missing = "File not exists: ";
  const std::string usage =
      "The program understands: silent, showreport, download, upload; a project file (.prj or no extension), a "
      "filter set (.filt), a source list (.srcs), a target list (.trgs)";
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"nosuch", "upload", "silent"}, {missing + (root / "projects" / "nosuch.prj").string()}},
      {{"site", "nosuch.srcs", "upload", "silent"}, {missing + (root / "sources" / "nosuch.srcs").string()}},
      {{"site", "nosuch.filt", "upload", "silent"}, {missing + (root / "filters" / "nosuch.filt").string()}},
      {{"site", "-x", "upload", "silent"}, {"Unknown command-line word: -x", usage}},
  };
  const auto check = [&](const Case& c, const RunResult& r) {
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    std::vector<std::string> said;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
      if (!line.empty()) said.push_back(line);
    EXPECT_EQ(said, c.lines);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dir / "out"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[c.words.size() - 3]);
    check(c, Run(c.words));
  }

  pid_t xvfb = -1;
  struct StopXvfb {
    pid_t* pid;
    ~StopXvfb() { testsupport::StopProcess(pid); }
  } stopXvfb{&xvfb};
  const std::string display = testsupport::StartXvfb(&xvfb, "640x480x24", (dir / "xvfb.log").string());
  ASSERT_FALSE(display.empty()) << ReadAll(dir / "xvfb.log");
  extraEnv["DISPLAY"] = display;
  const Running run = Start(cases[0].words);
  ASSERT_GT(run.pid, 0);
  bool ended = false;
  for (int i = 0; i < 1200 && !ended; ++i) {
    siginfo_t info{};
    ended = waitid(P_PID, id_t(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == run.pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) kill(run.pid, SIGKILL);
  ASSERT_TRUE(ended) << "the run waits on the display";
  check(cases[0], Finish(run));
}

// A library the program opens only on first use is not mapped while a run
// that has no need of it checks its filtered output: a copy of libzip that
// the loader would find first (LD_LIBRARY_PATH) is refused all the same, and
// stays as it was.
TEST_F(OrvtProcess, AFilteredOutputOverALibraryNotOpenedYetIsRefused) {
  void* zip = dlopen("libzip.so.4", RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(zip, nullptr) << dlerror();
  link_map* installed = nullptr;
  ASSERT_EQ(dlinfo(zip, RTLD_DI_LINKMAP, &installed), 0) << dlerror();
  fs::create_directories(dir / "lib");
  const fs::path copy = dir / "lib" / "libzip.so.4";
  fs::copy_file(installed->l_name, copy);
  const std::string bytes = ReadAll(copy);
  extraEnv["LD_LIBRARY_PATH"] = (dir / "lib").string();
  WriteLog(root / "logs" / "access.log");
  WriteProject("site", {(root / "logs" / "*.log").string()}, "", [&](vAModule& m) {
    m.siteSettings.generateFilteredOutput = true;
    m.siteSettings.filteredOutputPath = AnsiString(copy.string());
  });
  for (const std::vector<std::string>& words : {std::vector<std::string>{"site", "upload"}, {"site"}}) {
    SCOPED_TRACE(words.size());
    const RunResult r = Run(words);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(HasLine(r.out, "The filtered output file is a program or a library: " + copy.string())) << r.out;
    EXPECT_EQ(ReadAll(copy), bytes);
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// The memory of the outputs kept in a program folder the runs may not write,
// while the memory's file itself may be written: saving it needs the folder.
// The run that cannot save it says so, the refusal that follows names that
// failed save and what ends it, and doing that ends the refusals. The modes
// bind an ordinary user only, so the program runs as one.
TEST_F(OrvtProcess, AMemoryOfOutputsThatCannotBeSavedIsNamedInTheRefusalItBrings) {
  WriteLog(root / "logs" / "access.log");
  const fs::path output = root / "logs" / "filtered.log";
  const fs::path store = root / "outputs.dat";
  WriteProject("site", {(root / "logs" / "*.log").string()}, "", [&](vAModule& m) {
    m.siteSettings.generateFilteredOutput = true;
    m.siteSettings.filteredOutputPath = AnsiString(output.string());
  });
  const std::string why = std::strerror(EACCES);
  const std::string unsaved =
      "The memory of the filtered outputs could not be saved: " + store.string() + " (" + why + ")";
  const std::string refusal =
      "The filtered output file is one of the logs the sources list, and the memory of the filtered outputs could "
      "not be saved, so it cannot tell whether the last run wrote it (let the program write that memory's folder "
      "and remove this file once, or name another output file): " +
      output.string() + " (" + store.string() + ": " + why + ")";
  const auto writable = [&](bool on) {
    fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    on ? fs::perm_options::add : fs::perm_options::remove);
  };
  testsupport::HandToUnprivileged(dir);
  testsupport::RunUnprivileged([&] {
    RunResult r = Run({"site"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(fs::exists(store));
    writable(false);
    // The output is still the last run's: made anew, but not remembered.
    r = Run({"site"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(HasLine(r.out, unsaved)) << r.out;
    const std::string written = ReadAll(output);
    for (int i = 0; i < 2; ++i) {
      r = Run({"site"});
      EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
      EXPECT_TRUE(HasLine(r.out, refusal)) << r.out;
      EXPECT_EQ(ReadAll(output), written);
    }
    // As the line says: then every run goes through.
    writable(true);
    fs::remove(output);
    for (int i = 0; i < 3; ++i) {
      r = Run({"site"});
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(r.out.find("memory of the filtered outputs"), std::string::npos) << r.out;
      EXPECT_EQ(ReadAll(output), written);
    }
  });
  writable(true);
}

// Without a project, or with two, a run does nothing and says why (exit 2).
TEST_F(OrvtProcess, ACommandLineNamingNoProjectOrTwoIsRefused) {
  WriteLog(root / "logs" / "access.log");
  WriteProject("a", {(root / "logs" / "*.log").string()});
  WriteProject("b", {(root / "logs" / "*.log").string()});
  const std::string a = (root / "projects" / "a.prj").string();
  const std::string b = (root / "projects" / "b.prj").string();
  struct Case {
    std::vector<std::string> params;
    std::string box;
  };
  const Case cases[] = {
      {{"upload"},
       "Warning: No project was named on the command line.\nThe program understands: silent, showreport, download, "
       "upload; a project file (.prj or no extension), a filter set (.filt), a source list (.srcs), a target list "
       "(.trgs)\n"},
      {{"a.prj", "upload", "b.prj"},
       "Warning: One project per run; the command line names more than one:\n" + a + "\n" + b + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.size());
    const RunResult r = Run(c.params);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(r.err, c.box);
    EXPECT_EQ(r.out.find("Found "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// Paths in a project count from the program's folder wherever orvt is
// started; the message lines show them resolved, so a user sees where the
// program looked and wrote.
TEST_F(OrvtProcess, MessageLinesShowAProjectsRelativePathsResolved) {
  WriteLog(root / "logs" / "good.log");
  WriteProject("rel", {"./logs/good.log"}, "", [](vAModule& m) {
    dynamic_cast<vDiskProp*>(m.repTargeter.items.first->item)->pathOrMasks = "./reports/../reports/rel-target/";
  });
  WriteProject("gone", {"./logs/gone.log"});
  fs::create_directories(dir / "elsewhere");
  const RunResult r = Run({(root / "projects" / "rel.prj").string(), "upload"}, dir / "elsewhere");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Parsing " + (root / "logs" / "good.log").string())) << r.out;
  EXPECT_TRUE(HasLine(r.out, "To: " + (root / "reports" / "rel-target").string())) << r.out;
  EXPECT_EQ(HitsFigure(root / "reports" / "rel-target" / "report.html"), std::to_string(truth.hits));

  const RunResult missing = Run({(root / "projects" / "gone.prj").string(), "upload"}, dir / "elsewhere");
  EXPECT_EQ(missing.exitCode, 5) << missing.out << missing.err;
  EXPECT_TRUE(HasLine(missing.out, "Searched for log files in: " + (root / "logs" / "gone.log").string()))
      << missing.out;
}

// "showreport" with "upload" and no display: the report is rendered once and
// the line names the delivered report at the first disk target (or says that
// no disk target holds it: the project's one target is an FTP server), not
// the staging copy the next run overwrites.
TEST_F(OrvtProcess, ShowReportAfterUploadNamesTheDeliveredReport) {
  WriteLog(root / "logs" / "access.log");
  TestServer ftp;
  fs::create_directories(dir / "ftp" / "www");
  ASSERT_TRUE(StartFtpServer(ftp, (dir / "ftp").string(), "bob", "secret"));
  struct Case {
    const char* name;
    bool diskTarget;
    std::string line;
  };
  const Case cases[] = {
      {"disk", true,
       "No display: the report viewer was not started. The report is " + (dir / "out" / "report.html").string()},
      {"ftp", false, "No display: the report viewer was not started. No disk target holds the report."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProject("site", {(root / "logs" / "*.log").string()}, "", [&](vAModule& m) {
      if (c.diskTarget) return;
      m.repTargeter.items.DeleteAll();
      AddFtp(m.repTargeter, ftp.Port());
    });
    const RunResult r = Run({"site", "upload", "showreport"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(HasLine(r.out, c.line)) << r.out;
    size_t renders = 0;
    for (size_t at = 0; (at = r.out.find("Creating report using template: ", at)) != std::string::npos; ++at)
      ++renders;
    EXPECT_EQ(renders, 1u) << r.out;
    EXPECT_FALSE(HasLine(r.out, "No display: the report viewer was not started. The report is " +
                                    (root / "rep_files" / "report.html").string()))
        << r.out;
  }
}

TEST_F(OrvtProcess, DownloadFetchesFromAnHttpServerThenAnalyses) {
  fs::create_directories(dir / "site");
  WriteLog(dir / "site" / "access.log");
  TestServer server;
  ASSERT_TRUE(StartHttpServer(server, (dir / "site").string()));
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/access.log";
  WriteProject("site", {(root / "downloaded" / "*.log").string()}, url);
  const RunResult r = Run({"site", "download", "upload"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Found 1 log file(s).")) << r.out;
  EXPECT_EQ(HitsFigure(dir / "out" / "report.html"), std::to_string(truth.hits));
}

TEST_F(OrvtProcess, AFailedDownloadIsExitThree) {
  const RefusingLocalPort nothing;
  WriteProject("site", {(root / "downloaded" / "*.log").string()},
               "http://127.0.0.1:" + std::to_string(nothing.Port()) + "/access.log");
  const RunResult r = Run({"site", "download", "upload"});
  EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
  EXPECT_EQ(r.err, "Orvanta: Failed to download log files\n");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace

namespace {

// The shipped sample, run as `make sample` runs it: the report it delivers
// shows the figures the sample's generator wrote down.
TEST_F(OrvtProcess, TheSampleProjectReportsTheSamplesTrueFigures) {
  const fs::path runtime = ORVANTA_RUNTIME_DIR;
  if (!fs::exists(runtime / "templates" / "default" / "report.html")) GTEST_SKIP() << "no default template built";
  const RunResult r = RunSample();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Found 2 log file(s).")) << r.out;

  std::map<std::string, std::string> figures;
  std::map<std::string, std::string> phrases;
  std::istringstream in(ReadAll(runtime / "examples" / "truth.txt"));
  for (std::string line; std::getline(in, line);) {
    // phrase "text" count, or key value
    if (line.starts_with("phrase \"")) {
      const size_t close = line.rfind('"');
      phrases[line.substr(8, close - 8)] = line.substr(close + 2);
    } else if (const size_t blank = line.find(' '); blank != std::string::npos) {
      figures[line.substr(0, blank)] = line.substr(blank + 1);
    }
  }
  const fs::path report = root / "reports" / "sample";
  const std::string page = ReadAll(report / "report.html");
  for (const auto& [id, key] : std::map<std::string, std::string>{
           {"sum-hits", "hits"}, {"sum-visits", "visits"}, {"sum-visitors", "distinct_clients"}}) {
    const std::string marker = "id=\"" + id + "\"><span class=\"v\">";
    const size_t at = page.find(marker);
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_EQ(page.substr(at + marker.size(), page.find('<', at + marker.size()) - at - marker.size()), figures[key])
        << id;
  }
  // Every phrase the generator wrote, one row each with its count.
  ASSERT_FALSE(phrases.empty());
  const std::string phrasePage = ReadAll(report / "phrases.html");
  for (const auto& [phrase, count] : phrases) {
    const std::string cell = "<td class=\"name\">" + phrase + "</td>\r\n<td>" + count + "</td>";
    const size_t at = phrasePage.find(cell);
    EXPECT_NE(at, std::string::npos) << phrase;
    EXPECT_EQ(phrasePage.find("<td class=\"name\">" + phrase + "</td>", at + 1), std::string::npos) << phrase;
  }
  // The project names the site of its logs, so the site's own pages are no
  // referrers of their own.
  for (const char* referrers : {"sites.html", "referrers.html"}) {
    const std::string text = ReadAll(report / referrers);
    const size_t body = text.find("<tbody>");
    ASSERT_NE(body, std::string::npos) << referrers;
    EXPECT_EQ(text.find("example.com", body), std::string::npos) << referrers;
    EXPECT_NE(text.find("forum.example.org", body), std::string::npos) << referrers;
  }
}

// The filter tab offers the filtered output inside the report folder, and
// the sample names it there: it outlives the report build's emptying of the
// folder, the message line names where it is, and no target receives it.
TEST_F(OrvtProcess, TheSamplesFilteredOutputSurvivesTheReportBuild) {
  const RunResult r = RunSample(true);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const fs::path output = root / "rep_files" / "filtered.log";
  EXPECT_TRUE(HasLine(r.out, "Filtered output file:" + output.string())) << r.out;
  const std::string lines = ReadAll(output);
  EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'), 100);
  EXPECT_TRUE(fs::exists(root / "rep_files" / "report.html"));
  EXPECT_TRUE(fs::exists(root / "reports" / "sample" / "report.html"));
  EXPECT_FALSE(fs::exists(root / "reports" / "sample" / "filtered.log"));
}

}  // namespace

namespace {

struct PageVerdict {
  int height = 0;
  std::string problems;  // empty when the page reads well
};

// The lines layout_check.js writes into its <pre id="result">: page, height
// and problems by TABs, then "done". Empty when the checker never finished.
std::map<std::string, PageVerdict> ReadVerdicts(const std::string& dom) {
  std::map<std::string, PageVerdict> verdicts;
  const std::string open = "<pre id=\"result\">";
  const size_t from = dom.find(open);
  const size_t to = dom.find("</pre>", from);
  if (from == std::string::npos || to == std::string::npos) return verdicts;
  std::istringstream in(dom.substr(from + open.size(), to - from - open.size()));
  bool done = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "done") done = true;
    const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    verdicts[line.substr(0, tab1)] = {std::atoi(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str()), line.substr(tab2 + 1)};
  }
  if (!done) verdicts.clear();
  return verdicts;
}

// A log whose referrers are long unbroken words: one of a megabyte, others
// longer than a table's line, as links and as plain text. Around them the
// lines of an ordinary visit, so every page has something to show.
void WriteLongReferrerLog(const fs::path& path) {
  const std::vector<std::string> referrers = {
      "http://" + std::string(1 << 20, 'b') + ".example/",
      "http://x.example/" + std::string(300, 'a'),
      std::string(400, 'c'),
      "https://longhost" + std::string(150, 'd') + ".example/path",
      "http://forum.example.org/thread/123"};
  std::string log;
  int second = 0;
  for (size_t r = 0; r < referrers.size(); ++r)
    for (size_t visit = 0; visit <= r; ++visit) {
      const std::string client = "10.0." + std::to_string(r) + "." + std::to_string(visit + 1);
      for (const char* page : {"/index.html", "/products/item-001.html", "/img/logo.png"}) {
        const int minute = second / 60, sec = second % 60;
        ++second;
        log += client + " - - [10/May/2024:10:" + (minute < 10 ? "0" : "") + std::to_string(minute) + ":" +
               (sec < 10 ? "0" : "") + std::to_string(sec) + " +0200] \"GET " + page + " HTTP/1.1\" 200 2048 \"" +
               referrers[r] + "\" \"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n";
      }
    }
  fs::create_directories(path.parent_path());
  WriteAll(path, log);
}

// How wide a phone's window and a desktop's are, and the folder name their
// screenshots get.
struct BrowserWindow {
  int width;
  const char* screens;
};
constexpr BrowserWindow kPhone{390, "phone"}, kDesktop{1280, "wide"};

// A delivered report in a real browser, as a phone (390 px) or a desktop
// (1280 px) shows it: no page is wider than the window; every ranked table's
// last column is in the window itself, any other table's in the window or in
// a box of its own that scrolls; every picture loads; charts keep the size
// they were drawn at (their labels with them) in frames that always draw
// their scroll bar; a name breaks inside a word only where the word is longer
// than its line, and with namesFit on the desktop not at all. The screenshots
// of the pages named in shots (of every page when none is named) are left in
// the build folder (screens/<report>-phone and -wide) for a person to see.
void LookAtReportInABrowser(testsupport::HeadlessChromium& chromium, const std::string& site, const fs::path& reports,
                            const std::string& report, const BrowserWindow& window, bool namesFit,
                            const std::vector<std::string>& shots) {
  std::vector<std::string> pages;
  for (const auto& entry : fs::directory_iterator(reports / report))
    if (entry.path().extension() == ".html") pages.push_back(entry.path().filename().string());
  std::sort(pages.begin(), pages.end());
  ASSERT_GE(pages.size(), 20u) << report;

  const int width = window.width;
  const bool wholeWords = namesFit && width > kPhone.width;
  const std::string checker = "check-" + report + "-" + std::to_string(width) + ".html";
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>iframe{border:0;display:block}"
                     "</style></head><body" + std::string(wholeWords ? " data-whole-words" : "") +
                     ">\n<pre id=\"result\">pending</pre>\n";
  for (const std::string& page : pages)
    html += "<iframe scrolling=\"no\" src=\"" + report + "/" + page + "\" width=\"" + std::to_string(width) +
            "\" height=\"844\"></iframe>\n";
  html += "<script src=\"layout_check.js\"></script>\n</body></html>\n";
  WriteAll(reports / checker, html);

  std::string dom;
  ASSERT_TRUE(chromium.DumpDom(site + checker, 1400, 900, dom)) << report << " at " << width;
  const std::map<std::string, PageVerdict> verdicts = ReadVerdicts(dom);
  ASSERT_EQ(verdicts.size(), pages.size()) << report << " at " << width
                                           << " px: the checker did not see every page\n" << dom;

  const fs::path folder = fs::path(ORVANTA_SCREENS_DIR) / (report + "-" + window.screens);
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<testsupport::HeadlessChromium::Shot> pictures;
  for (const std::string& page : pages) {
    const auto found = verdicts.find(report + "/" + page);
    ASSERT_NE(found, verdicts.end()) << report << "/" << page << " at " << width << " px";
    const PageVerdict& verdict = found->second;
    EXPECT_EQ(verdict.problems, "") << report << "/" << page << " at " << width << " px";
    EXPECT_GT(verdict.height, 0) << report << "/" << page;
    if (!shots.empty() && std::find(shots.begin(), shots.end(), page) == shots.end()) continue;
    const int height = std::clamp(verdict.height, 1, 16000);
    pictures.push_back({site + report + "/" + page, width, height,
                        (folder / (fs::path(page).stem().string() + ".png")).string()});
  }
  const std::vector<std::string> failed = chromium.TakeScreenshots(pictures);
  EXPECT_TRUE(failed.empty()) << failed.size() << " screenshots failed, the first " << failed.front();
}

// The reports the browser looks at, delivered as a run delivers them and
// served over http (the checker may look into the frames of its own origin).
// Each window has a test of its own: a browser loading every page of a
// report, then taking a picture of each, is minutes of work on a busy
// machine.
class OrvtInABrowser : public OrvtProcess {
protected:
  void SetUp() override {
    OrvtProcess::SetUp();
    chromium = std::make_unique<testsupport::HeadlessChromium>((dir / "chromium").string());
    if (!chromium->Works()) GTEST_SKIP() << "chromium cannot start here (scripts/setup installs Debian's chromium)";
  }
  void TearDown() override {
    server.Stop();
    OrvtProcess::TearDown();
  }

  // The sample project's report, delivered.
  void DeliverTheSample() {
    const RunResult r = RunSample();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }

  // A report whose referrers are long unbroken words, delivered. It holds
  // the long words whole, as the table gave them: the megabyte word as far
  // as the analysis keeps a referrer, the links cut.
  void DeliverLongReferrers() {
    fs::create_directory_symlink(fs::path(ORVANTA_RUNTIME_DIR) / "templates" / "default",
                                 root / "templates" / "default");
    WriteLongReferrerLog(root / "logs" / "long" / "access.log");
    WriteProject("long", {(root / "logs" / "long" / "access.log").string()}, "",
                 [](vAModule& module) { module.repTargeter.templateName = "default"; }, "root/reports/long");
    const RunResult longRun = Run({"long.prj", "upload"});
    ASSERT_EQ(longRun.exitCode, 0) << longRun.out << longRun.err;
    const fs::path reports = root / "reports";
    const std::string longest = "<td class=\"name\">" + std::string(1000, 'b');
    EXPECT_NE(ReadAll(reports / "long" / "referrers.html").find(longest), std::string::npos);
    EXPECT_NE(ReadAll(reports / "long" / "sites.html").find(longest), std::string::npos);
    EXPECT_NE(ReadAll(reports / "long" / "referrers.html").find(">x.example/" + std::string(90, 'a') + "..</a>"),
              std::string::npos);
  }

  // The delivered reports on an http server; the address ends in "/".
  std::string Serve() {
    const fs::path reports = root / "reports";
    fs::copy_file(fs::path(ORVANTA_FIXTURES) / "browser" / "layout_check.js", reports / "layout_check.js",
                  fs::copy_options::overwrite_existing);
    if (!StartHttpServer(server, reports.string())) return std::string();
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
  }

  std::unique_ptr<testsupport::HeadlessChromium> chromium;
  TestServer server;
};

// The delivered sample report in a real browser (see LookAtReportInABrowser).
// The sample's names fit their lines on the desktop, so they break inside no
// word there.
TEST_F(OrvtInABrowser, TheSampleReportReadsOnAPhone) {
  ASSERT_NO_FATAL_FAILURE(DeliverTheSample());
  const std::string site = Serve();
  ASSERT_FALSE(site.empty());
  LookAtReportInABrowser(*chromium, site, root / "reports", "sample", kPhone, true, {});
}

TEST_F(OrvtInABrowser, TheSampleReportReadsOnADesktop) {
  ASSERT_NO_FATAL_FAILURE(DeliverTheSample());
  const std::string site = Serve();
  ASSERT_FALSE(site.empty());
  LookAtReportInABrowser(*chromium, site, root / "reports", "sample", kDesktop, true, {});
}

// A report whose referrers are long unbroken words: they break where they
// must and keep the figures beside them in view, on a phone and on a desktop.
TEST_F(OrvtInABrowser, LongReferrersReadOnAPhoneAndOnADesktop) {
  ASSERT_NO_FATAL_FAILURE(DeliverLongReferrers());
  const std::string site = Serve();
  ASSERT_FALSE(site.empty());
  for (const BrowserWindow& window : {kPhone, kDesktop}) {
    SCOPED_TRACE(window.screens);
    LookAtReportInABrowser(*chromium, site, root / "reports", "long", window, false, {"referrers.html", "sites.html"});
  }
}

}  // namespace
