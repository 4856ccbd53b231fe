// orvt run as a process: its exit status, what it prints on stdout and
// stderr, and the files it leaves. Each test has a program folder of its own
// (ORVANTA_ROOT) with the shipped data linked in, and a home of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/shell/ProjectFile.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vHttpProp.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/TestServers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class OrvtProcess : public ::testing::Test {
protected:
  fs::path dir;   // the test's own folder
  fs::path root;  // the program folder the run sees
  testsupport::LogTruth truth;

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

  void WriteLog(const fs::path& path) {
    testsupport::LogGenSettings settings;
    settings.lines = 1200;
    settings.clients = 60;
    settings.days = 2;
    const testsupport::LogGenerator generator(settings);
    truth = generator.Truth();
    ASSERT_TRUE(generator.WriteApache(path.string()));
  }

  static void AddDisk(vCustomPropCollection& list, const std::string& path) {
    auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
    disk->pathOrMasks = AnsiString(path);
    disk->name = AnsiString("s" + std::to_string(list.items.count));
    list.items.Add(disk);
  }

  // projects/<name>.prj: sources as given, the tiny template, a disk target.
  void WriteProject(const std::string& name, const std::vector<std::string>& diskSources,
                    const std::string& httpUrl = "") {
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
    AddDisk(module.repTargeter, (dir / "out").string());
    module.repTargeter.templateName = "tiny";
    ASSERT_TRUE(SaveProjectFile(module, AnsiString((root / "projects" / (name + ".prj")).string())));
  }

  RunResult Run(const std::vector<std::string>& params) {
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

    const fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult result;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadAll(outFile);
    result.err = ReadAll(errFile);
    return result;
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
  EXPECT_EQ(upload.err, "Orvanta: Failed to send reports to output\n");
  EXPECT_EQ(ReadAll(dir / "out" / "report.html"), "the good report");

  // Without "upload" the analysis alone runs: no dialog is waited for.
  const RunResult analyse = Run({"site"});
  EXPECT_EQ(analyse.exitCode, 5) << analyse.out << analyse.err;
  EXPECT_TRUE(HasLine(analyse.out, "No log file found.")) << analyse.out;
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
  WriteProject("site", {(root / "downloaded" / "*.log").string()},
               "http://127.0.0.1:" + std::to_string(FreeLocalPort()) + "/access.log");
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
  for (const char* part : {"examples", "templates"}) {
    fs::remove_all(root / part);
    fs::create_directory_symlink(runtime / part, root / part);
  }
  fs::copy_file(runtime / "projects" / "sample.prj", root / "projects" / "sample.prj");
  const RunResult r = Run({"sample.prj", "upload"});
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

}  // namespace
