#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/transfer/vFtpProp.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/FtpClient.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// Every file below folder, relative, sorted.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

using Progress = std::vector<std::pair<std::string, int>>;

Progress Steady(const Progress& all) {
  Progress out;
  for (const auto& p : all) {
    if (p.second == -1) continue;
    if (p.second == -2 && (p.first.empty() || p.first.starts_with("Uploading "))) continue;
    out.push_back(p);
  }
  return out;
}

// A link that presses Stop as soon as a file's upload reports progress (the
// first file's unless told).
class StoppingLink : public CaughtShellLink {
public:
  explicit StoppingLink(volatile uint8_t* stop, std::string status = "Uploading 0) - ")
      : stop_(stop), status_(std::move(status)) {}
  void SetProgress(const AnsiString& text, int percent) override {
    CaughtShellLink::SetProgress(text, percent);
    if (text.str().starts_with(status_)) *stop_ = 1;
  }

private:
  volatile uint8_t* stop_;
  std::string status_;
};

class FtpUploadTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv_fulXXXXXX";
    base = mkdtemp(pattern);
    root = base / "server";
    report = base / "Rep_Files";
    fs::create_directories(root / "www" / "Stats");
    WriteAll(report / "Index.HTML", "<html>index</html>");
    WriteAll(report / "Img" / "Bar.GIF", "GIF89a bar");
    WriteAll(report / "Img" / "Small" / "Dot.png", "png dot");
    WriteAll(report / "Pages" / "Day.html", "day");
    targets.reportPath = AnsiString(report.string() + "/");
    item.owner = &targets;
    item.SetDefaults();
    item.userName = "bob";
    item.password = "secret";
    item.remotePath = "/www/Stats/";
  }
  void TearDown() override {
    item.owner = nullptr;
    SetTransferStopFlag(nullptr);
    server.Stop();
    fs::remove_all(base);
  }
  bool StartServer(const FtpServerOptions& options = {}) {
    if (!StartFtpServer(server, root.string(), "bob", "secret", options)) return false;
    item.server = "127.0.0.1";
    item.port = AnsiString(std::to_string(server.Port()));
    return true;
  }

  fs::path base, root, report;
  TestServer server;
  vRepTargeter targets;
  vFtpProp item;
};

TEST_F(FtpUploadTest, TheReportArrivesInLowerCaseWithItsSubFolders) {
  ASSERT_TRUE(StartServer());
  // One folder exists already: its MKD is answered 550 and passes.
  fs::create_directories(root / "www" / "Stats" / "img");
  targets.ListFiles();
  CaughtShellLink link;
  EXPECT_TRUE(item.DeliverReport());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...", "Uploading to FTP finished."}));
  EXPECT_EQ(Tree(root / "www" / "Stats"),
            (std::vector<std::string>{"img/bar.gif", "img/small/dot.png", "index.html", "pages/day.html"}));
  EXPECT_EQ(ReadAll(root / "www" / "Stats" / "img" / "small" / "dot.png"), "png dot");
  const Progress steady = {{"Uploading files to FTP", 0},
                           {"Creating folders...", -2},
                           {"Uploading to FTP finished.", 100}};
  EXPECT_EQ(Steady(link.progress), steady);
  EXPECT_NE(std::find(link.progress.begin(), link.progress.end(),
                      std::make_pair(std::string("Uploading 0) - index.html"), -2)),
            link.progress.end());
  // The local files keep their names.
  EXPECT_TRUE(fs::exists(report / "Img" / "Small" / "Dot.png"));
}

TEST_F(FtpUploadTest, DerivedRemoteNamesAndFolders) {
  EXPECT_EQ(vFtpProp::ExtractRemoteFolder("/www/stats/img/bar.gif").str(), "/www/stats/img/");
  EXPECT_EQ(vFtpProp::ExtractRemoteFolder("a\\b.txt").str(), "a/");
  EXPECT_EQ(vFtpProp::ExtractRemoteFolder("bar.gif").str(), "");
}

TEST_F(FtpUploadTest, AMissingRemoteFolderIsReportedWithItsName) {
  ASSERT_TRUE(StartServer());
  targets.ListFiles();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/www/Missing/", "/www/Missing"},
      // Relative to the login folder: the server reports the absolute one.
      {"www/Stats", "www/Stats"},
      // The server's case is not the setting's.
      {"/www/stats", "/www/stats"}};
  for (const auto& [setting, shown] : cases) {
    CaughtShellLink link;
    item.remotePath = AnsiString(setting);
    EXPECT_FALSE(item.DeliverReport()) << setting;
    EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...",
                                                    "Error: destination directory not exists on the ftp server:",
                                                    shown, "Uploading to FTP failed."}))
        << setting;
  }
  EXPECT_TRUE(Tree(root).empty());
}

TEST_F(FtpUploadTest, AnEmptyReportCreatesNothingAndSucceeds) {
  ASSERT_TRUE(StartServer());
  fs::remove_all(report);
  fs::create_directories(report);
  targets.ListFiles();
  CaughtShellLink link;
  EXPECT_TRUE(item.DeliverReport());
  EXPECT_EQ(link.lines.back(), "Uploading to FTP finished.");
  EXPECT_TRUE(Tree(root).empty());
}

TEST_F(FtpUploadTest, ARootSettingFailsWithoutAMessage) {
  ASSERT_TRUE(StartServer());
  targets.ListFiles();
  for (const char* setting : {"", "/"}) {
    CaughtShellLink link;
    item.remotePath = setting;
    EXPECT_FALSE(item.DeliverReport());
    EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...", "Uploading to FTP failed."}));
  }
}

TEST_F(FtpUploadTest, StopDuringAFileAbortsTheUploadWithUserBreak) {
  ASSERT_TRUE(StartServer());
  WriteAll(report / "Index.HTML", std::string(4 << 20, 'x'));
  targets.ListFiles();
  volatile uint8_t stop = 0;
  SetTransferStopFlag(&stop);
  StoppingLink link(&stop);
  EXPECT_FALSE(item.DeliverReport());
  const std::string local = (report / "Index.HTML").string();
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...",
                                                  "Failed uploading: " + local + " to /www/Stats/index.html",
                                                  "User break."}));
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("User break."), 100));
  EXPECT_FALSE(fs::exists(root / "www" / "Stats" / "pages" / "day.html"));
}

// Every file of the report, read back with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const std::string& name : Tree(folder)) found[name] = ReadAll(folder / name);
  return found;
}

// The new report arrives whole or not at all: a failure or a stop on the way
// leaves the old report on the server as it was, with no temporary file
// beside it.
TEST_F(FtpUploadTest, TheReportChangesOnTheServerAllAtOnceOrNotAtAll) {
  const std::map<std::string, std::string> fresh = {{"index.html", "<html>index</html>"},
                                                    {"img/bar.gif", "GIF89a bar"},
                                                    {"img/small/dot.png", "png dot"},
                                                    {"pages/day.html", "day"}};
  targets.ListFiles();
  // The listing puts the top folder's page first; the sub-folders' files
  // follow in the order the folders list them.
  ASSERT_EQ(targets.GetFileName(0).str(), (report / "Index.HTML").string());
  const std::string second = targets.GetFileName(1).str();
  std::string secondRemote = fs::relative(second, report).string();
  std::transform(secondRemote.begin(), secondRemote.end(), secondRemote.begin(), ::tolower);
  secondRemote = "/www/Stats/" + secondRemote;
  struct Case {
    const char* what;
    std::string refuseStore;  // the server refuses to store this file
    std::string stopAt;       // Stop is pressed as this upload starts
    std::vector<std::string> lines;
  };
  const std::string day = (report / "Pages" / "Day.html").string();
  const Case cases[] = {
      {"every file arrives", "", "", {"Uploading to FTP finished."}},
      {"a file is refused after the first went up", "day.html", "",
       {"Failed uploading: " + day + " to /www/Stats/pages/day.html", "Uploading to FTP failed."}},
      {"Stop during the second file", "", "Uploading 1) - ",
       {"Failed uploading: " + second + " to " + secondRemote, "User break."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtpServerOptions options;
    options.refuseStore = c.refuseStore;
    ASSERT_TRUE(StartServer(options));
    const fs::path stats = root / "www" / "Stats";
    fs::remove_all(stats);
    for (const auto& [name, bytes] : fresh) WriteAll(stats / name, "old " + name);
    const auto old = Contents(stats);
    volatile uint8_t stop = 0;
    SetTransferStopFlag(&stop);
    StoppingLink link(&stop, c.stopAt.empty() ? "never" : c.stopAt);
    const bool ok = item.DeliverReport();
    EXPECT_EQ(ok, c.refuseStore.empty() && c.stopAt.empty());
    std::vector<std::string> lines = {"Uploading files to FTP 127.0.0.1 ..."};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(link.lines, lines);
    EXPECT_EQ(Contents(stats), ok ? fresh : old);
    SetTransferStopFlag(nullptr);
    server.Stop();
  }
}

// A server that does not let the user rename gets the files under their own
// names, one by one as before, and the message lines say so.
TEST_F(FtpUploadTest, AServerThatCannotRenameGetsTheReportInPlaceAndSaysSo) {
  FtpServerOptions options;
  options.noRename = true;
  ASSERT_TRUE(StartServer(options));
  WriteAll(root / "www" / "Stats" / "index.html", "the old index");
  targets.ListFiles();
  CaughtShellLink link;
  EXPECT_TRUE(item.DeliverReport());
  EXPECT_EQ(link.lines, (std::vector<std::string>{
                            "Uploading files to FTP 127.0.0.1 ...",
                            "The FTP server refuses to rename files: the report is uploaded in place.",
                            "Uploading to FTP finished."}));
  EXPECT_EQ(Tree(root / "www" / "Stats"),
            (std::vector<std::string>{"img/bar.gif", "img/small/dot.png", "index.html", "pages/day.html"}));
  EXPECT_EQ(ReadAll(root / "www" / "Stats" / "index.html"), "<html>index</html>");
}

TEST_F(FtpUploadTest, AnUnreachableServerFails) {
  targets.ListFiles();
  CaughtShellLink link;
  item.server = "127.0.0.1";
  item.port = AnsiString(std::to_string(FreeLocalPort()));
  EXPECT_FALSE(item.DeliverReport());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...", "Uploading to FTP failed."}));
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("Uploading to FTP failed."), 100));
}

}  // namespace
