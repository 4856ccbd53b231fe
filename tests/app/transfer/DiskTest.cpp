#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "QolnLib/services/PathMacros.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/rtl/StopSignals.h"
#include "tests/QolnLib/services/LeftoverSupport.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Unprivileged.h"

using testsupport::EnvScope;

namespace {

// A program folder with a log folder:
//   log_files/access.log, access.log.1, access.log.2.gz, Error.LOG, notes.txt
//   log_files/old/access.log.3, log_files/old/deep/access.log.4
class DiskListing : public testing::Test {
protected:
  DiskListing() : root_("ORVANTA_ROOT", dir.path()) {
    std::filesystem::create_directories(dir / "log_files/old/deep");
    for (const char* name : {"access.log", "access.log.1", "access.log.2.gz", "Error.LOG", "notes.txt",
                             "old/access.log.3", "old/deep/access.log.4"})
      dir.Write(std::string("log_files/") + name, "line\n");
    logs = dir / "log_files";
  }

  std::vector<std::string> List(const char* pathOrMasks, bool subDirs) {
    vDiskProp disk;
    disk.pathOrMasks = pathOrMasks;
    disk.includeSubDirs = subDirs;
    vDualList<zvar> out;
    disk.ListFiles(out);
    std::vector<std::string> names;
    for (auto* n = out.first; n; n = n->next) names.push_back(n->item->AsAnsiString().str());
    return names;
  }

  std::string L(const std::string& name) const { return logs + "/" + name; }

  TempFolder dir;
  EnvScope root_;
  std::string logs;
};

}  // namespace

TEST_F(DiskListing, FilePathThenMaskOfTheSameFolder) {
  EXPECT_EQ(List("%LOG_FOLDER%/notes.txt;%LOG_FOLDER%/access*", false),
            (std::vector<std::string>{L("notes.txt"), L("access.log"), L("access.log.1"), L("access.log.2.gz")}));
}

TEST_F(DiskListing, FolderWithFinalDelimiterNeedsSubFolders) {
  EXPECT_TRUE(List("%LOG_FOLDER%/", false).empty());
  EXPECT_EQ(List("%LOG_FOLDER%/", true),
            (std::vector<std::string>{L("Error.LOG"), L("access.log"), L("access.log.1"), L("access.log.2.gz"),
                                      L("notes.txt"), L("old/access.log.3"), L("old/deep/access.log.4")}));
}

TEST_F(DiskListing, PlainNameWithSubFoldersTakesEveryFileBeginningWithIt) {
  EXPECT_EQ(List("%LOG_FOLDER%/access.log", true),
            (std::vector<std::string>{L("access.log"), L("access.log.1"), L("access.log.2.gz"),
                                      L("old/access.log.3"), L("old/deep/access.log.4")}));
  EXPECT_EQ(List("%LOG_FOLDER%/access.log", false), (std::vector<std::string>{L("access.log")}));
}

TEST_F(DiskListing, MasksMatchWithoutRegardToLetterCaseAndNamesKeepTheirs) {
  EXPECT_EQ(List("%LOG_FOLDER%/ERROR.*", false), (std::vector<std::string>{L("Error.LOG")}));
  EXPECT_EQ(List("%LOG_FOLDER%/*.log", false), (std::vector<std::string>{L("Error.LOG"), L("access.log")}));
  EXPECT_EQ(List("%LOG_FOLDER%\\ACCESS.LOG.?", false), (std::vector<std::string>{L("access.log.1")}));
}

TEST_F(DiskListing, EmptyTextsMissingPathsAndEmptyPiecesNameNothing) {
  EXPECT_TRUE(List("", false).empty());
  EXPECT_TRUE(List(";;", true).empty());
  EXPECT_TRUE(List("%LOG_FOLDER%/missing.log", false).empty());
  EXPECT_TRUE(List("/no/such/folder/*.log", true).empty());
  EXPECT_EQ(List(";%LOG_FOLDER%/notes.txt;", false), (std::vector<std::string>{L("notes.txt")}));
}

TEST_F(DiskListing, SourceListDropsNamesThatTwoPiecesFound) {
  vLogSourcer list;
  auto* disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
  disk->pathOrMasks = "%LOG_FOLDER%/access.log;%LOG_FOLDER%/access*";
  list.items.Add(disk);
  list.ListFiles();
  ASSERT_EQ(list.GetFileCount(), 3);
  EXPECT_EQ(list.GetFileName(0), AnsiString(L("access.log")));
  EXPECT_EQ(list.GetFileName(1), AnsiString(L("access.log.1")));
}

TEST_F(DiskListing, TheSourceListTellsWhereItSearches) {
  vLogSourcer list;
  EXPECT_EQ(list.DescribeSearch(), AnsiString());
  list.items.Add(CreateSourceProperties("HTTP", &list));  // fetches, searches no folder
  EXPECT_EQ(list.DescribeSearch(), AnsiString());
  auto* first = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
  first->pathOrMasks = "%LOG_FOLDER%/*.log;;/var/log/apache2/access.log";
  list.items.Add(first);
  auto* second = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
  second->pathOrMasks = "%LOG_FOLDER%\\old\\";
  second->includeSubDirs = true;
  list.items.Add(second);
  EXPECT_EQ(list.DescribeSearch().str(),
            L("*.log") + "; /var/log/apache2/access.log; " + L("old/") + " (with sub-folders)");
}

namespace {

// A report folder "Report" with index.html, Stats.HTML and img/Bar.GIF, and a
// target list whose one disk item copies it to dest.
class DiskCopy : public testing::Test {
protected:
  DiskCopy() {
    std::filesystem::create_directories(dir / "Report/img");
    dir.Write("Report/index.html", "<html>index</html>");
    dir.Write("Report/Stats.HTML", "<html>stats</html>");
    dir.Write("Report/img/Bar.GIF", std::string(70000, 'g'));
    targets.reportPath = AnsiString(dir / "Report");
    disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &targets));
    targets.items.Add(disk);
  }

  TempFolder dir;
  vRepTargeter targets;
  vDiskProp* disk = nullptr;
  CaughtShellLink shell;
};

}  // namespace

TEST_F(DiskCopy, CopiesIntoANewFolderWithLowerCaseNamesAndSubFolders) {
  disk->pathOrMasks = AnsiString(dir / "Out/Web Stats");
  EXPECT_TRUE(targets.DeliverAll());
  EXPECT_EQ(dir.Read("Out/Web Stats/index.html"), "<html>index</html>");
  EXPECT_EQ(dir.Read("Out/Web Stats/stats.html"), "<html>stats</html>");
  EXPECT_EQ(dir.Read("Out/Web Stats/img/bar.gif"), std::string(70000, 'g'));
  EXPECT_EQ(shell.lines, (std::vector<std::string>{"Copying report files...", "From: " + dir / "Report",
                                                   "To: " + dir / "Out/Web Stats", "Done"}));
}

TEST_F(DiskCopy, OverwritesAnExistingCopyAndLeavesTheSourceWhole) {
  std::filesystem::create_directories(dir / "Out");
  dir.Write("Out/index.html", std::string(5000, 'o'));
  disk->pathOrMasks = AnsiString(dir / "Out/");
  EXPECT_TRUE(targets.DeliverAll());
  EXPECT_EQ(dir.Read("Out/index.html"), "<html>index</html>");

  // Into the report folder itself: a copy onto its own file must not empty it.
  disk->pathOrMasks = AnsiString(dir / "Report");
  EXPECT_TRUE(targets.DeliverAll());
  EXPECT_EQ(dir.Read("Report/index.html"), "<html>index</html>");
  EXPECT_EQ(dir.Read("Report/stats.html"), "<html>stats</html>");
  EXPECT_EQ(dir.Read("Report/Stats.HTML"), "<html>stats</html>");
}

TEST_F(DiskCopy, AFolderThatCannotBeMadeFailsWithTheSystemsReasonAfterTheToLine) {
  dir.Write("blocked", "a file where the folder should be");
  disk->pathOrMasks = AnsiString(dir / "blocked/sub");
  auto* second = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &targets));
  second->pathOrMasks = AnsiString(dir / "Out");
  targets.items.Add(second);
  EXPECT_FALSE(targets.DeliverAll());
  ASSERT_GE(shell.lines.size(), 5u);
  EXPECT_EQ(shell.lines[2], "To: " + dir / "blocked/sub");
  EXPECT_EQ(shell.lines[3], "Cannot create the folder: " + dir / "blocked/sub" + ": " + std::strerror(EEXIST));
  EXPECT_EQ(shell.lines[4], "Copying report files...");
  EXPECT_EQ(dir.Read("Out/index.html"), "<html>index</html>");
}

TEST_F(DiskCopy, EachFileIsReplacedWholeAndNothingElseInTheTargetGoes) {
  std::filesystem::create_directories(dir / "Out/old");
  dir.Write("Out/index.html", "the old index");
  dir.Write("Out/keep.txt", "not part of the report");
  dir.Write("Out/old/page.html", "an older page");
  chmod((dir / "Out/index.html").c_str(), 0640);
  // A reader that has the old page open while the delivery runs.
  const int reader = open((dir / "Out/index.html").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  struct stat before;
  ASSERT_EQ(stat((dir / "Out/index.html").c_str(), &before), 0);

  disk->pathOrMasks = AnsiString(dir / "Out");
  EXPECT_TRUE(targets.DeliverAll());

  // The reader still sees the whole old page: the new one came in beside it
  // and took its name, it was not written into the old one.
  char seen[64] = {};
  EXPECT_EQ(pread(reader, seen, sizeof seen - 1, 0), ssize_t(std::strlen("the old index")));
  EXPECT_STREQ(seen, "the old index");
  close(reader);
  struct stat after;
  ASSERT_EQ(stat((dir / "Out/index.html").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Read("Out/index.html"), "<html>index</html>");
  EXPECT_EQ(dir.Read("Out/keep.txt"), "not part of the report");
  EXPECT_EQ(dir.Read("Out/old/page.html"), "an older page");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "Out"))
    names.push_back(e.path().lexically_relative(dir / "Out").string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"img", "img/bar.gif", "index.html", "keep.txt", "old", "old/page.html",
                                             "stats.html"}));
}

TEST_F(DiskCopy, FailedCopiesGiveTheSystemsReasonOnceAndTheirCount) {
  // A folder in the way of every report file.
  for (const char* name : {"Out/index.html", "Out/stats.html", "Out/img/bar.gif"})
    std::filesystem::create_directories(dir / name);
  disk->pathOrMasks = AnsiString(dir / "Out");
  EXPECT_FALSE(targets.DeliverAll());
  EXPECT_EQ(shell.lines, (std::vector<std::string>{
                             "Copying report files...", "From: " + dir / "Report", "To: " + dir / "Out",
                             "Failed copying: " + dir / "Report/Stats.HTML" + " to " + dir / "Out/stats.html" + ": " +
                                 std::strerror(EISDIR),
                             "Report files not copied: 3 of 3"}));
  // Nothing half-made is left beside them.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "Out"))
    EXPECT_TRUE(e.is_directory()) << e.path();
}

// A run killed while delivering left half-written pages under temporary
// names; the next delivery clears them from the folders it copies into and
// leaves the user's files, a live run's temporaries and other folders alone.
TEST_F(DiskCopy, ADeliveryClearsWhatKilledDeliveriesLeftInItsFolders) {
  std::filesystem::create_directories(dir / "Out/img");
  std::filesystem::create_directories(dir / "Out/old");
  const std::string dead = std::to_string(EndedProcessId());
  const std::string live = std::to_string(getppid());
  const std::vector<std::string> gone = {"index.html.tmp" + dead + "_0", "stats.html.tmp" + dead + "_1",
                                         "img/bar.gif.tmp" + dead + "_0"};
  const std::vector<std::string> kept = {"index.html.tmp" + live + "_0", "my.tmp", "plan.tmp.html",
                                         "plan.tmp" + dead + ".html", "old/page.html.tmp" + dead + "_0"};
  for (const std::string& name : gone) dir.Write("Out/" + name, "<html>half");
  for (const std::string& name : kept) dir.Write("Out/" + name, "the user's");
  disk->pathOrMasks = AnsiString(dir / "Out");
  EXPECT_TRUE(targets.DeliverAll());
  EXPECT_EQ(shell.lines, (std::vector<std::string>{"Copying report files...", "From: " + dir / "Report",
                                                   "To: " + dir / "Out", "Done"}));
  for (const std::string& name : gone) EXPECT_FALSE(std::filesystem::exists(dir / ("Out/" + name))) << name;
  for (const std::string& name : kept) EXPECT_EQ(dir.Read("Out/" + name), "the user's") << name;
  EXPECT_EQ(dir.Read("Out/index.html"), "<html>index</html>");
}

// A leftover that cannot be removed is a warning; the report, already in
// place there, still counts as delivered.
TEST_F(DiskCopy, ALeftoverThatCannotBeRemovedIsAWarningNotAFailure) {
  disk->pathOrMasks = AnsiString(dir / "Out");
  ASSERT_TRUE(targets.DeliverAll());
  const std::string dead = std::to_string(EndedProcessId());
  const std::string first = dir / ("Out/index.html.tmp" + dead + "_0");
  dir.Write("Out/stats.html.tmp" + dead + "_0", "<html>half");
  dir.Write("Out/index.html.tmp" + dead + "_0", "<html>half");
  shell.lines.clear();
  testsupport::HandToUnprivileged(dir.path());
  {
    ReadOnlyFolder readOnly(dir / "Out");
    testsupport::RunUnprivileged([&] {
      ASSERT_TRUE(readOnly.Holds());
      EXPECT_TRUE(targets.DeliverAll());
      EXPECT_EQ(shell.lines, (std::vector<std::string>{
                                 "Copying report files...", "From: " + dir / "Report", "To: " + dir / "Out",
                                 "Warning: cannot remove a leftover temporary file: " + first + ": " +
                                     std::strerror(EACCES),
                                 "Leftover temporary files not removed: 2", "Done"}));
    });
  }
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(dir.Read("Out/index.html"), "<html>index</html>");
}

namespace {

// Every entry below folder with its bytes (folders with none), by relative name.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = e.path().lexically_relative(folder).string();
    found[name] = e.is_regular_file() ? testsupport::ReadAll(e.path()) : std::string();
  }
  return found;
}

// A report already delivered to Out, one file of it in a sub-folder.
std::map<std::string, std::string> WriteOldReport(const TempFolder& dir) {
  std::filesystem::create_directories(dir / "Out/img");
  dir.Write("Out/index.html", "the old index");
  dir.Write("Out/stats.html", "the old stats");
  dir.Write("Out/img/bar.gif", "the old chart");
  return Contents(dir / "Out");
}

}  // namespace

// A report that cannot be written whole leaves the old one as it was, every
// byte of it: no new chart under an old page, no new page over old charts,
// and nothing half-made beside them. Each case runs as an ordinary user, for
// whom folder modes bind; the full disk is a file size limit of the process.
TEST_F(DiskCopy, AReportThatCannotBeWrittenWholeLeavesTheOldOneAsItWas) {
  struct Case {
    const char* what;
    const char* readOnly;     // a folder of the target that takes no new file
    rlim_t fileSizeLimit;     // 0: none
    const char* failedFile;   // the report file whose copy fails, and the reason
    const char* failedDest;
    int error;
  };
  const Case cases[] = {
      {"the target folder takes no new file, its sub-folder does", "Out", 0, "Report/Stats.HTML", "Out/stats.html",
       EACCES},
      {"a sub-folder takes no new file", "Out/img", 0, "Report/img/Bar.GIF", "Out/img/bar.gif", EACCES},
      // Bar.GIF (70000 bytes) does not fit, the pages before it did.
      {"the disk is full", nullptr, 65536, "Report/img/Bar.GIF", "Out/img/bar.gif", EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "Out");
    const auto old = WriteOldReport(dir);
    if (c.readOnly) chmod((dir / c.readOnly).c_str(), 0555);
    disk->pathOrMasks = AnsiString(dir / "Out");
    testsupport::HandToUnprivileged(dir.path());
    testsupport::RunUnprivileged([&] {
      if (c.fileSizeLimit) {
        // The write past the limit then fails with EFBIG instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
      }
      shell.lines.clear();
      EXPECT_FALSE(targets.DeliverAll());
      EXPECT_EQ(Contents(dir / "Out"), old);
      EXPECT_EQ(shell.lines, (std::vector<std::string>{
                                 "Copying report files...", "From: " + dir / "Report", "To: " + dir / "Out",
                                 "Failed copying: " + dir / c.failedFile + " to " + dir / c.failedDest + ": " +
                                     std::strerror(c.error),
                                 "Report files not copied: 3 of 3"}));
    });
    if (c.readOnly) chmod((dir / c.readOnly).c_str(), 0755);
  }
}

// Stop, and a stop signal of an unattended run, end the delivery before the
// first rename: the old report stays whole and the copies made so far go.
TEST_F(DiskCopy, AStopDuringTheCopiesLeavesTheOldReportAndNoCopy) {
  // Presses Stop (or has the process sent SIGINT) once the first file is written.
  class StoppingLink : public CaughtShellLink {
  public:
    std::function<void()> stop;
    int pumps = 0;
    void SetProgress(const AnsiString& text, int percent) override {
      CaughtShellLink::SetProgress(text, percent);
      if (percent == -1 && ++pumps == 2) stop();
    }
  };
  std::atomic<uint8_t> stopByte{0};
  struct Case {
    const char* what;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"Stop", [&] { stopByte = 1; }},
      {"SIGINT", [] { raise(SIGINT); }},
      {"SIGTERM", [] { raise(SIGTERM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "Out");
    const auto old = WriteOldReport(dir);
    disk->pathOrMasks = AnsiString(dir / "Out");
    stopByte = 0;
    SetTransferStopFlag(&stopByte);
    {
      TStopSignals signals;
      StoppingLink link;
      link.stop = c.stop;
      EXPECT_FALSE(targets.DeliverAll());
      EXPECT_EQ(link.pumps, 2);
      EXPECT_EQ(Contents(dir / "Out"), old);
      EXPECT_EQ(link.lines, (std::vector<std::string>{"Copying report files...", "From: " + dir / "Report",
                                                      "To: " + dir / "Out", "User break."}));
    }
    SetTransferStopFlag(nullptr);
  }
}

// The filtered output the analysis wrote into the report folder is no part
// of the report: no target receives it. The list keeps where the whole
// report went, a target that failed left out.
TEST_F(DiskCopy, NoTargetReceivesAFileThatIsNoPartOfTheReport) {
  dir.Write("Report/filtered.log", "lines the filter let through");
  targets.notReportFiles = {AnsiString(dir / "Report/filtered.log")};
  disk->pathOrMasks = AnsiString(dir / "Out");
  auto* failing = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &targets));
  failing->pathOrMasks = "";
  targets.items.Add(failing);
  EXPECT_FALSE(targets.DeliverAll());
  EXPECT_EQ(dir.Read("Out/index.html"), "<html>index</html>");
  EXPECT_EQ(dir.Read("Out/img/bar.gif"), std::string(70000, 'g'));
  EXPECT_FALSE(std::filesystem::exists(dir / "Out/filtered.log"));
  EXPECT_EQ(targets.deliveredTo, std::vector<AnsiString>{AnsiString(dir / "Out")});
  EXPECT_EQ(dir.Read("Report/filtered.log"), "lines the filter let through");
}

TEST_F(DiskCopy, AnEmptyTargetFolderCopiesNothing) {
  disk->pathOrMasks = "";
  EXPECT_FALSE(targets.DeliverAll());
  EXPECT_EQ(shell.lines.back(), "Target report folder: Not specified");
}

TEST_F(DiskCopy, ADiskItemOfTheSourceListDeliversNothing) {
  vLogSourcer sources;
  std::unique_ptr<vOneLogSource> item(CreateSourceProperties("Disk", &sources));
  EXPECT_TRUE(item->DeliverReport());
  EXPECT_TRUE(shell.lines.empty());
}
