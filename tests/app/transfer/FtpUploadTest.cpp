#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "app/transfer/vFtpProp.h"
#include "app/transfer/vFtpStagedUpload.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/FtpClient.h"
#include "platform/rtl/StopSignals.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// Every file below folder, relative, sorted. It may be read while the
// server renames there: a name gone since the listing is passed over.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  std::error_code gone;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file(gone)) names.push_back(e.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file below folder, read back with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const std::string& name : Tree(folder)) found[name] = ReadAll(folder / name);
  return found;
}

// Takes the temporaries out of files and returns how many there were.
size_t TakeTemporaries(std::map<std::string, std::string>& files) {
  return std::erase_if(files, [](const auto& file) { return file.first.find(".tmp") != std::string::npos; });
}

const std::string kOldStays = "The old report stays on the FTP server.";

// A window Stop holds an upload for the client's time-out and the grace, as
// the docs promise; past that bound the run only says its lines and returns,
// sending nothing, which a loaded machine does well within this. It is no
// room for a request: the quickest the tests' slow servers answer is 1.5
// seconds.
constexpr auto kPastTheBound = std::chrono::milliseconds(500);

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
// first file's unless told), or at its count-th progress.
class StoppingLink : public CaughtShellLink {
public:
  explicit StoppingLink(std::atomic<uint8_t>* stop, std::string status = "Uploading 0) - ", int count = 1)
      : stop_(stop), status_(std::move(status)), left_(count) {}
  void SetProgress(const AnsiString& text, int percent) override {
    CaughtShellLink::SetProgress(text, percent);
    if (text.str().starts_with(status_) && --left_ <= 0 && *stop_ == 0) {
      *stop_ = 1;
      pressed = std::chrono::steady_clock::now();
    }
  }
  std::chrono::steady_clock::time_point pressed;

private:
  std::atomic<uint8_t>* stop_;
  std::string status_;
  int left_;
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

  // Puts an old copy of every report file into the server folder, and
  // returns the folder's files with their bytes.
  std::map<std::string, std::string> PutOldReport() {
    fs::remove_all(stats());
    for (const auto& [name, bytes] : kFresh) WriteAll(stats() / name, "old " + name);
    return Contents(stats());
  }
  fs::path stats() const { return root / "www" / "Stats"; }

  // Report files flat in one folder, each with an old copy on the server
  // unless told, as the staged upload takes them.
  std::vector<vFtpUpload> FlatUploads(const std::vector<std::string>& names, bool oldCopies = true) {
    std::vector<vFtpUpload> uploads;
    for (const std::string& name : names) {
      WriteAll(base / "flat" / name, "new " + name);
      if (oldCopies) WriteAll(stats() / name, "old " + name);
      uploads.push_back({AnsiString((base / "flat" / name).string()), "/www/Stats/" + name, ""});
    }
    return uploads;
  }
  // The item's client, logged in, with the time-out shortened for the test
  // (the usual one is 15 seconds).
  bool Connect(TFtpClient& client, int timeout) {
    item.SetupClient(&client);
    client.Timeout = timeout;
    return client.Connect() && client.TypeBinary();
  }

  // Delivers with Stop pressed at the count-th progress that begins with
  // status ("never": no Stop); the message lines after the opening one.
  std::vector<std::string> DeliverStoppingAt(const std::string& status, int count, bool& delivered) {
    std::atomic<uint8_t> stop{0};
    SetTransferStopFlag(&stop);
    // The status line of the last upload stays until the next.
    item.statusText = AnsiString();
    StoppingLink link(&stop, status, count);
    delivered = item.DeliverReport();
    SetTransferStopFlag(nullptr);
    EXPECT_FALSE(link.lines.empty());
    if (link.lines.empty()) return {};
    EXPECT_EQ(link.lines[0], "Uploading files to FTP 127.0.0.1 ...");
    return std::vector<std::string>(link.lines.begin() + 1, link.lines.end());
  }

  // Runs the staged upload with the client's time-out at 2 seconds while
  // link presses Stop through stop, and holds the run to the bound the docs
  // promise from the Stop.
  template <class Link>
  void RunStoppedWithinTheBound(const std::vector<vFtpUpload>& uploads, std::atomic<uint8_t>& stop, Link& link) {
    SetTransferStopFlag(&stop);
    TFtpClient client;
    ASSERT_TRUE(Connect(client, 2));
    EXPECT_FALSE(vFtpStagedUpload(item, client, "/www/Stats").Run(uploads));
    const auto returned = std::chrono::steady_clock::now();
    SetTransferStopFlag(nullptr);
    ASSERT_EQ(stop.load(), 1);
    EXPECT_LT(returned - link.pressed, std::chrono::seconds(2) + kStopGrace + kPastTheBound);
  }

  // After a window Stop during a slow renaming, the lines against what the
  // server holds: the pages before the one whose rename the bound cut short
  // (at least atLeast of them) are new, those after it keep their old copies,
  // or are missing on a first delivery, and the one cut short may be either;
  // the temporaries of those after it stay, and the cut one's may.
  void ExpectTheLinesSayWhatTheServerHolds(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& names, bool firstDelivery, int atLeast) {
    const std::string either = firstDelivery ? "new or missing" : "new or old";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::smatch under;
    ASSERT_TRUE(std::regex_search(
        text, under, std::regex("^This file may be " + either + R"( on the FTP server: /www/Stats/(p\d+)\.html\n)")))
        << text;
    const int cut = std::stoi(under[1].str().substr(1));
    ASSERT_GE(cut, atLeast) << text;
    const int rest = int(names.size()) - cut - 1;
    const auto files = [](int n, const char* what) {
      return std::to_string(n) + (n == 1 ? " file " : " files ") + what;
    };
    const std::string counts = firstDelivery ? files(cut, "new") + ", " + files(0, "old") + ", " + files(rest, "missing")
                                             : files(cut, "new") + ", " + files(rest, "old");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "This file may be " + either + " on the FTP server: /www/Stats/p" + std::to_string(cut) + ".html",
                         "The report on the FTP server is part new, part old: " + counts + ".",
                         "Temporary files left on the FTP server: " + std::to_string(rest) + " in /www/Stats",
                         "Temporary files that may be left on the FTP server: 1 in /www/Stats"}));
    auto found = Contents(stats());
    const size_t temporaries = TakeTemporaries(found);
    EXPECT_GE(temporaries, size_t(rest));
    EXPECT_LE(temporaries, size_t(rest) + 1);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      const bool there = found.count(name) != 0;
      if (int(i) < cut) {
        EXPECT_EQ(found[name], "new " + name);
      } else if (int(i) > cut && firstDelivery) {
        EXPECT_FALSE(there) << name;
      } else if (int(i) > cut) {
        EXPECT_EQ(found[name], "old " + name);
      } else if (there) {
        EXPECT_TRUE(found[name] == "new " + name || (!firstDelivery && found[name] == "old " + name)) << found[name];
      } else {
        EXPECT_TRUE(firstDelivery) << name;
      }
    }
  }

  // The report's files as they arrive, by their names below the folder.
  inline static const std::map<std::string, std::string> kFresh = {{"index.html", "<html>index</html>"},
                                                                   {"img/bar.gif", "GIF89a bar"},
                                                                   {"img/small/dot.png", "png dot"},
                                                                   {"pages/day.html", "day"}};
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
                           {"Putting the new report in place...", -2},
                           {"Uploading to FTP finished.", 100}};
  EXPECT_EQ(Steady(link.progress), steady);
  EXPECT_NE(std::find(link.progress.begin(), link.progress.end(),
                      std::make_pair(std::string("Uploading 0) - index.html"), -2)),
            link.progress.end());
  // The local files keep their names.
  EXPECT_TRUE(fs::exists(report / "Img" / "Small" / "Dot.png"));
}

// A refusal in hostile words reaches the lines with its control characters
// replaced and its printable words as the server wrote them.
TEST_F(FtpUploadTest, AServerReplyIsShownWithItsControlCharactersReplaced) {
  FtpServerOptions options;
  options.replyWith = "STOR:553 " + kHostileReply;
  ASSERT_TRUE(StartServer(options));
  targets.ListFiles();
  CaughtShellLink link;
  EXPECT_FALSE(item.DeliverReport());
  EXPECT_TRUE(link.HasPart(" to /www/Stats/index.html: 553 " + kHostileReplyShown)) << testing::PrintToString(link.lines);
  EXPECT_EQ(LineWithControl(link.lines), "");
  EXPECT_EQ(link.lines.back(), "Uploading to FTP failed.");
}

TEST_F(FtpUploadTest, DerivedRemoteNamesAndFolders) {
  EXPECT_EQ(vFtpProp::ExtractRemoteFolder("/www/stats/img/bar.gif").str(), "/www/stats/img/");
  EXPECT_EQ(vFtpProp::ExtractRemoteFolder("a\\b.txt").str(), "a/");
  EXPECT_EQ(vFtpProp::ExtractRemoteFolder("bar.gif").str(), "");
}

TEST_F(FtpUploadTest, AMissingRemoteFolderIsReportedWithItsName) {
  ASSERT_TRUE(StartServer());
  targets.ListFiles();
  // The server's refusal follows the folder, as a refused login's does;
  // a folder entered under another name was not refused.
  const struct {
    std::string setting, shown, reason;
  } cases[] = {{"/www/Missing/", "/www/Missing", "Reason: 550 No such file or directory."},
               // Relative to the login folder: the server reports the absolute one.
               {"www/Stats", "www/Stats", ""},
               // The server's case is not the setting's.
               {"/www/stats", "/www/stats", "Reason: 550 No such file or directory."}};
  for (const auto& c : cases) {
    CaughtShellLink link;
    item.remotePath = AnsiString(c.setting);
    EXPECT_FALSE(item.DeliverReport()) << c.setting;
    std::vector<std::string> expected{"Uploading files to FTP 127.0.0.1 ...",
                                      "Error: destination directory not exists on the ftp server:", c.shown};
    if (!c.reason.empty()) expected.push_back(c.reason);
    expected.push_back("Uploading to FTP failed.");
    EXPECT_EQ(link.lines, expected) << c.setting;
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
  std::atomic<uint8_t> stop{0};
  SetTransferStopFlag(&stop);
  StoppingLink link(&stop);
  EXPECT_FALSE(item.DeliverReport());
  // "User break." says why the file did not go up: no failure line before it.
  // The folder held no report: nothing old stays, and nothing new either.
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...",
                                                  "No report was on the FTP server; nothing of the new one stays.",
                                                  "User break."}));
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("User break."), 100));
  EXPECT_FALSE(fs::exists(root / "www" / "Stats" / "pages" / "day.html"));
}

// A Stop that cuts the login short needs no reason line: "User break." says
// why, as it does for a download.
TEST_F(FtpUploadTest, AStopDuringTheLoginGivesNoReason) {
  ASSERT_TRUE(StartServer());
  targets.ListFiles();
  std::atomic<uint8_t> stop{1};
  SetTransferStopFlag(&stop);
  CaughtShellLink link;
  EXPECT_FALSE(item.DeliverReport());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...", "User break."}));
  EXPECT_TRUE(Tree(stats()).empty());
}

// The local file of each report file, in upload order, and its remote name
// below the server folder.
struct Listed {
  std::string local;
  std::string remote;
};
std::vector<Listed> ListedFiles(vRepTargeter& targets, const fs::path& report) {
  std::vector<Listed> listed;
  for (int i = 0; i < targets.GetFileCount(); ++i) {
    const std::string local = targets.GetFileName(i).str();
    std::string remote = fs::relative(local, report).string();
    std::transform(remote.begin(), remote.end(), remote.begin(), ::tolower);
    listed.push_back({local, remote});
  }
  return listed;
}

// The new report arrives whole or not at all: a failure or a stop on the way
// leaves the old report on the server as it was, with no temporary file
// beside it unless the server refuses to delete one, which a line counts.
TEST_F(FtpUploadTest, TheReportChangesOnTheServerAllAtOnceOrNotAtAll) {
  targets.ListFiles();
  const std::vector<Listed> listed = ListedFiles(targets, report);
  // The listing puts the top folder's page first; the sub-folders' files
  // follow in the order the folders list them.
  ASSERT_EQ(listed[0].remote, "index.html");
  const auto dayAt = size_t(std::find_if(listed.begin(), listed.end(),
                                         [](const Listed& l) { return l.remote == "pages/day.html"; }) -
                            listed.begin());
  ASSERT_LT(dayAt, listed.size());
  const std::string day = "Failed uploading: " + listed[dayAt].local + " to /www/Stats/pages/day.html";
  const std::string failed = "Uploading to FTP failed.", finished = "Uploading to FTP finished.";
  const std::string index = "Failed uploading: " + listed[0].local + " to /www/Stats/index.html";
  FtpServerOptions refuseDay, first450, ontoFree, ontoFreeNoDelete, refuseDayNoDelete, refuseAll;
  refuseDay.refuseStore = refuseDayNoDelete.refuseStore = "day.html";
  first450.firstRename450 = true;
  ontoFree.renameOntoFreeOnly = ontoFreeNoDelete.renameOntoFreeOnly = true;
  ontoFreeNoDelete.noDelete = refuseDayNoDelete.noDelete = true;
  refuseAll.refuseStore = ".";
  // A full disk found as the data came: the server answers 550, as some
  // servers do, and keeps the cut file.
  FtpServerOptions fullAtIndex, fullAtDay, fullAtDayNoDelete;
  fullAtIndex.replyAfterData = "550:index.html";
  fullAtDay.replyAfterData = fullAtDayNoDelete.replyAfterData = "550:day.html";
  fullAtDayNoDelete.noDelete = true;
  const std::string full = ": 550 There is not enough space on the disk.";
  // "150" and "550" at once: no file is made, so none is left over.
  FtpServerOptions startedAndRefused;
  startedAndRefused.stor150And550 = true;
  const std::string notCreated = ": 550 Could not create the file.";
  struct Case {
    const char* what;
    FtpServerOptions options;
    std::string stopAt;  // Stop is pressed as the progress shows this
    bool delivered;
    size_t left;         // temporaries that stay on the server
    std::vector<std::string> lines;
    bool active = false;  // active data connections
  };
  const Case cases[] = {
      {"every file arrives", {}, "", true, 0, {finished}},
      {"a file is refused after the first went up", refuseDay, "", false, 0,
       {day + ": 550 Refused by the test server.", kOldStays, failed}},
      {"Stop during the second file", {}, "Uploading 1) - ", false, 0, {kOldStays, "User break."}},
      {"Stop as the last file has gone up", {}, "Putting the new report in place...", false, 0,
       {kOldStays, "User break."}},
      {"the first rename is answered 450", first450, "", false, 0,
       {"Failed uploading: " + listed[0].local +
            " to /www/Stats/index.html: 450 Rename not possible now, try again later.",
        kOldStays, failed}},
      {"the server renames only onto free names", ontoFree, "", true, 0, {finished}},
      // Each old copy was renamed aside and stays there.
      {"the server renames only onto free names and deletes nothing", ontoFreeNoDelete, "", true, 4,
       {"Temporary files left on the FTP server: 4 in /www/Stats", finished}},
      {"a file is refused and the server deletes nothing", refuseDayNoDelete, "", false, dayAt,
       {day + ": 550 Refused by the test server.", kOldStays,
        "Temporary files left on the FTP server: " + std::to_string(dayAt) + " in /www/Stats", failed}},
      // A 550 after the data is no refusal of the temporary name.
      {"the first file's data is answered 550", fullAtIndex, "", false, 0, {index + full, kOldStays, failed}},
      {"a later file's data is answered 550", fullAtDay, "", false, 0, {day + full, kOldStays, failed}},
      // The cut temporary stays too, and is counted.
      {"a later file's data is answered 550 and the server deletes nothing", fullAtDayNoDelete, "", false, dayAt + 1,
       {day + full, kOldStays,
        "Temporary files left on the FTP server: " + std::to_string(dayAt + 1) + " in /www/Stats", failed}},
      {"every file is refused", refuseAll, "", false, 0,
       {index + ": 550 Refused by the test server.", kOldStays, failed}},
      {"every STOR answered 150 and 550 at once", startedAndRefused, "", false, 0,
       {index + notCreated, kOldStays, failed}},
      {"every STOR answered 150 and 550 at once, in active mode", startedAndRefused, "", false, 0,
       {index + notCreated, kOldStays, failed}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    item.passive = !c.active;
    ASSERT_TRUE(StartServer(c.options));
    const auto old = PutOldReport();
    bool delivered = false;
    EXPECT_EQ(DeliverStoppingAt(c.stopAt.empty() ? "never" : c.stopAt, 1, delivered), c.lines);
    EXPECT_EQ(delivered, c.delivered);
    auto found = Contents(stats());
    EXPECT_EQ(TakeTemporaries(found), c.left);
    EXPECT_EQ(found, c.delivered ? kFresh : old);
    server.Stop();
  }
}

// A server that stops renaming half-way (a quota or a permission that
// changed during the upload): the first file that cannot take its own name
// stops the renaming. The files before it are new, the rest keep their old
// copies, none goes missing and no temporary stays; a line counts them.
TEST_F(FtpUploadTest, ARenameRefusedHalfWayLeavesEachPageOldOrNewAndNoneMissing) {
  targets.ListFiles();
  const std::vector<Listed> listed = ListedFiles(targets, report);
  ASSERT_EQ(listed.size(), 4u);
  struct Case {
    const char* what;
    int renameLimit;  // renames the server allows, the first file's trial rename included
    bool ontoFreeOnly;
    std::string refuseRenameIn;  // new copies renamed onto their own names before the server refuses that
    size_t failedAt;  // the file whose new copy cannot take its name
    std::string reason;
    size_t fresh;     // files new on the server afterwards
    std::string state;
  };
  const std::string refused = "550 Rename refused.";
  const Case cases[] = {
      {"no rename after the trial one", 1, false, "", 0, refused, 0, kOldStays},
      {"no rename after two files", 3, false, "", 2, refused, 2,
       "The report on the FTP server is part new, part old: 2 files new, 2 files old."},
      // Each old copy is first renamed aside.
      {"onto free names only, stopping before an old copy goes aside", 3, true, "", 1, refused, 1,
       "The report on the FTP server is part new, part old: 1 file new, 3 files old."},
      // The old copy cannot come back: the new one goes in under its own name.
      {"onto free names only, stopping once an old copy is aside", 4, true, "", 1, refused, 2,
       "The report on the FTP server is part new, part old: 2 files new, 2 files old."},
      // The new copy cannot take the freed name: the old one is renamed back.
      {"onto free names only, the first new copy refused its name", -1, true, "0", 0, refused, 0, kOldStays},
      {"onto free names only, the second new copy refused its name", -1, true, "1", 1, refused, 1,
       "The report on the FTP server is part new, part old: 1 file new, 3 files old."},
      // A failure of the moment is no rule about free names: nothing goes
      // aside (the rename limit would keep an old copy there and put the new
      // one in its place).
      {"onto free names only, the first new copy answered 450", 2, true, "0:450", 0, "450 Rename refused.", 0,
       kOldStays},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtpServerOptions options;
    options.renameLimit = c.renameLimit;
    options.renameOntoFreeOnly = c.ontoFreeOnly;
    options.refuseRenameInAfter = c.refuseRenameIn;
    ASSERT_TRUE(StartServer(options));
    const auto old = PutOldReport();
    CaughtShellLink link;
    EXPECT_FALSE(item.DeliverReport());
    EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...",
                                                    "Failed uploading: " + listed[c.failedAt].local + " to /www/Stats/" +
                                                        listed[c.failedAt].remote + ": " + c.reason,
                                                    c.state, "Uploading to FTP failed."}));
    std::map<std::string, std::string> expected;
    for (size_t i = 0; i < listed.size(); ++i)
      expected[listed[i].remote] = i < c.fresh ? kFresh.at(listed[i].remote) : old.at(listed[i].remote);
    EXPECT_EQ(Contents(stats()), expected);
    server.Stop();
  }
}

// A first delivery (the server folder holds no report yet) whose renaming a
// server stops after two files: the two files not renamed in were never
// there, and the line counts them missing (a server that will not list tells
// by SIZE); where the server lets the run neither list nor ask SIZE, it
// cannot tell, and says "old or missing".
TEST_F(FtpUploadTest, ARenamingStoppedOnAFirstDeliveryCountsThePagesNeverThereAsMissing) {
  targets.ListFiles();
  const std::vector<Listed> listed = ListedFiles(targets, report);
  ASSERT_EQ(listed.size(), 4u);
  struct Case {
    const char* what;
    bool noListing;
    std::string replyWith;
    std::string state;
  };
  const Case cases[] = {
      {"a server that lists", false, "",
       "The report on the FTP server is part new, part old: 2 files new, 0 files old, 2 files missing."},
      {"a server that tells a size but will not list", false, "NLST:550 No files found.",
       "The report on the FTP server is part new, part old: 2 files new, 0 files old, 2 files missing."},
      {"a server that neither lists nor tells a size", true, "",
       "The report on the FTP server is part new, part old: 2 files new, 0 files old, 2 files old or missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtpServerOptions options;
    options.renameLimit = 3;  // the trial rename and two files
    options.noListing = c.noListing;
    options.replyWith = c.replyWith;
    ASSERT_TRUE(StartServer(options));
    CaughtShellLink link;
    EXPECT_FALSE(item.DeliverReport());
    EXPECT_EQ(link.lines, (std::vector<std::string>{"Uploading files to FTP 127.0.0.1 ...",
                                                    "Failed uploading: " + listed[2].local + " to /www/Stats/" +
                                                        listed[2].remote + ": 550 Rename refused.",
                                                    c.state, "Uploading to FTP failed."}));
    auto found = Contents(stats());
    EXPECT_EQ(TakeTemporaries(found), 0u);
    EXPECT_EQ(found, (std::map<std::string, std::string>{{listed[0].remote, kFresh.at(listed[0].remote)},
                                                         {listed[1].remote, kFresh.at(listed[1].remote)}}));
    server.Stop();
    fs::remove_all(stats());
    fs::create_directories(stats());
  }
}

// A server with a naming rule (only known extensions) refuses the temporary
// names. Where it says so (553, or 550 to a STOR) and takes the files under
// their own names, the report goes up in place and a line says so; a full
// server (552, 4xx) is no such refusal and keeps the old report.
TEST_F(FtpUploadTest, AServerThatRefusesTemporaryNamesGetsTheReportInPlace) {
  targets.ListFiles();
  const std::string index = "Failed uploading: " + (report / "Index.HTML").string() + " to /www/Stats/index.html: ";
  const std::string inPlace = "The FTP server refuses temporary names: the report is uploaded in place.";
  struct Case {
    std::string code;  // the answer to a STOR of another extension
    bool delivered;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"553", true, {inPlace, "Uploading to FTP finished."}},
      {"550", true, {inPlace, "Uploading to FTP finished."}},
      {"552", false, {index + "552 Exceeded storage allocation.", kOldStays, "Uploading to FTP failed."}},
      {"452", false, {index + "452 Insufficient storage space.", kOldStays, "Uploading to FTP failed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FtpServerOptions options;
    options.storeExtensions = "html,gif,png:" + c.code;
    ASSERT_TRUE(StartServer(options));
    const auto old = PutOldReport();
    CaughtShellLink link;
    EXPECT_EQ(item.DeliverReport(), c.delivered);
    std::vector<std::string> lines = {"Uploading files to FTP 127.0.0.1 ..."};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(link.lines, lines);
    EXPECT_EQ(Contents(stats()), c.delivered ? kFresh : old);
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

// A server that takes the report only in place and fails part-way holds a
// report part new, part old: a line counts the files, and names the one whose
// transfer failed once its data had begun (it may be cut short), which is
// neither new nor old. The in-place line comes first.
TEST_F(FtpUploadTest, AnInPlaceUploadThatFailsPartWaySaysWhatTheServerHolds) {
  targets.ListFiles();
  const std::vector<Listed> listed = ListedFiles(targets, report);
  ASSERT_EQ(listed.size(), 4u);
  const std::string second = listed[1].remote, secondName = fs::path(second).filename().string();
  // Long enough to be cut, and to be stopped part-way.
  const std::string big(4 << 20, 'b');
  WriteAll(listed[1].local, big);
  std::map<std::string, std::string> fresh = kFresh;
  fresh[second] = big;
  const std::string failedSecond = "Failed uploading: " + listed[1].local + " to /www/Stats/" + second;
  const std::string cut = "This file may be incomplete on the FTP server: /www/Stats/" + second;
  const std::string temporaryNames = "The FTP server refuses temporary names: the report is uploaded in place.";
  const std::string noRenames = "The FTP server refuses to rename files: the report is uploaded in place.";
  struct Case {
    const char* what;
    FtpServerOptions options;
    bool stopInSecond;  // Stop is pressed once the second file's data moves
    std::string secondHolds;
    std::vector<std::string> lines;
  };
  FtpServerOptions secondFull, secondRefused, stopped, stoppedNoRename;
  secondFull.storeExtensions = secondRefused.storeExtensions = stopped.storeExtensions = "html,gif,png";
  secondFull.replyAfterData = "550:" + secondName;
  secondRefused.refuseStoreExactly = secondName;
  stoppedNoRename.noRename = true;
  const Case cases[] = {
      {"the second file's data answered 550", secondFull, false, big.substr(0, 100),
       {temporaryNames, failedSecond + ": 550 There is not enough space on the disk.", cut,
        "The report on the FTP server is part new, part old: 1 file new, 2 files old.", "Uploading to FTP failed."}},
      // Refused before its data: its old copy stays whole.
      {"the second file refused", secondRefused, false, "old " + second,
       {temporaryNames, failedSecond + ": 550 Refused by the test server.",
        "The report on the FTP server is part new, part old: 1 file new, 3 files old.", "Uploading to FTP failed."}},
      {"a stop during the second file", stopped, true, "",
       {temporaryNames, cut, "The report on the FTP server is part new, part old: 1 file new, 2 files old.",
        "User break."}},
      {"a stop during the second file on a server that cannot rename", stoppedNoRename, true, "",
       {noRenames, cut, "The report on the FTP server is part new, part old: 1 file new, 2 files old.",
        "User break."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StartServer(c.options));
    const auto old = PutOldReport();
    // The first progress of a file may come before its STOR: the second comes
    // with data.
    bool delivered = true;
    EXPECT_EQ(DeliverStoppingAt(c.stopInSecond ? "Uploading 1) - " : "never", 2, delivered), c.lines);
    EXPECT_FALSE(delivered);
    auto found = Contents(stats());
    EXPECT_EQ(found[listed[0].remote], fresh.at(listed[0].remote));
    if (c.stopInSecond) {
      EXPECT_LT(found[second].size(), big.size());
    } else {
      EXPECT_EQ(found[second], c.secondHolds);
    }
    for (size_t i = 2; i < listed.size(); ++i) EXPECT_EQ(found[listed[i].remote], old.at(listed[i].remote));
    EXPECT_EQ(TakeTemporaries(found), 0u);
    server.Stop();
  }
}

// A server that renames only onto free names, whose limit stops the renaming
// once an old copy is aside, and that will not store the file under its own
// name either: the page is missing, and a line says where its old copy is.
TEST_F(FtpUploadTest, APageThatCannotComeBackIsNamedWithItsOldCopy) {
  targets.ListFiles();
  const std::vector<Listed> listed = ListedFiles(targets, report);
  FtpServerOptions options;
  options.renameOntoFreeOnly = true;
  options.renameLimit = 2;  // the trial rename and the old index going aside
  options.refuseStoreExactly = "index.html";
  ASSERT_TRUE(StartServer(options));
  const auto old = PutOldReport();
  CaughtShellLink link;
  EXPECT_FALSE(item.DeliverReport());
  const std::string aside = "/www/Stats/index.html.tmp" + std::to_string(getpid()) + "_2";
  EXPECT_EQ(link.lines,
            (std::vector<std::string>{
                "Uploading files to FTP 127.0.0.1 ...",
                "Failed uploading: " + listed[0].local + " to /www/Stats/index.html: 550 Rename refused.",
                "Missing on the FTP server: /www/Stats/index.html; its old copy is " + aside,
                "The report on the FTP server is part new, part old: 0 files new, 3 files old.",
                "Uploading to FTP failed."}));
  auto expected = old;
  expected.erase("index.html");
  expected[fs::path(aside).filename().string()] = old.at("index.html");
  EXPECT_EQ(Contents(stats()), expected);
}

// A server that stops answering, or closes every connection, half-way
// through the renaming (just after answering a rename): the renaming stops at
// the next rename, and the lines say why in words and what the server holds.
// The removal of the temporaries stops at the first one left unanswered.
TEST_F(FtpUploadTest, AServerGoneHalfWayThroughTheRenamingLeavesLinesThatSayWhatItHolds) {
  struct Case {
    const char* what;
    bool silent;
    std::string reason;
  };
  const Case cases[] = {{"silent", true, "the server did not answer"},
                        {"closing every connection", false, "the server closed the connection"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtpServerOptions options;
    // The trial rename and the first file.
    (c.silent ? options.silentAfterRenames : options.closeAfterRenames) = 2;
    ASSERT_TRUE(StartServer(options));
    const std::vector<vFtpUpload> uploads = FlatUploads({"a.html", "b.html", "c.html", "d.html"});
    {
      TFtpClient client;
      ASSERT_TRUE(Connect(client, 2));
      CaughtShellLink link;
      EXPECT_FALSE(vFtpStagedUpload(item, client, "/www/Stats").Run(uploads));
      EXPECT_EQ(link.lines, (std::vector<std::string>{
                                "Failed uploading: " + uploads[1].local.str() + " to /www/Stats/b.html: " + c.reason,
                                "The report on the FTP server is part new, part old: 1 file new, 3 files old.",
                                "Temporary files left on the FTP server: 3 in /www/Stats"}));
      server.Stop();
    }
    auto found = Contents(stats());
    EXPECT_EQ(TakeTemporaries(found), 3u);
    EXPECT_EQ(found["a.html"], "new a.html");
    for (const char* name : {"b.html", "c.html", "d.html"}) EXPECT_EQ(found[name], std::string("old ") + name);
    fs::remove_all(stats());
  }
}

// A command whose reply never comes (late beyond the client's time-out, or
// lost as the server ends) is neither done nor failed: the upload looks on a
// new connection and goes on from what the server holds. No page goes
// missing, no copy named in an unanswered rename is removed, and the lines
// say what the server holds; where no look can be had they say what may be.
TEST_F(FtpUploadTest, AnUnansweredCommandIsLookedAtAndTheLinesSayWhatTheServerHolds) {
  const std::string pid = std::to_string(getpid());
  struct Case {
    const char* what;
    FtpServerOptions options;
    bool delivered;
    std::vector<std::string> fresh;  // the pages new on the server afterwards
    std::vector<std::string> temporaries;
    std::vector<std::string> lines;
  };
  FtpServerOptions lateTrial, lateIn, lateAside, lostAfterRename, lostStore;
  lateTrial.lateReply = "RNTO:1:4";
  lateIn.lateReply = "RNTO:3:4";  // the trial rename, a.html, then b.html
  // The trial rename, a.html refused its own name, then a.html going aside.
  lateAside.renameOntoFreeOnly = true;
  lateAside.lateReply = "RNTO:3:4";
  lostAfterRename.dieAfterRnto = 3;
  lostStore.dieOnStor = 3;
  const std::string all[] = {"a.html", "b.html", "c.html", "d.html"};
  const Case cases[] = {
      {"the trial rename answered late", lateTrial, true, {all, all + 4}, {}, {}},
      {"a rename into place answered late", lateIn, true, {all, all + 4}, {}, {}},
      // The old copy stays aside: it was named in the unanswered rename.
      {"an old copy moved aside answered late", lateAside, true, {all, all + 4}, {"a.html.tmp" + pid + "_2"},
       {"Temporary files left on the FTP server: 1 in /www/Stats"}},
      {"a rename's reply lost as the server ends", lostAfterRename, false, {"a.html", "b.html"},
       {"c.html.tmp" + pid + "_0", "d.html.tmp" + pid + "_0"},
       {"Failed uploading: " + (base / "flat" / "b.html").string() +
            " to /www/Stats/b.html: the server closed the connection",
        "This file may be new or old on the FTP server: /www/Stats/b.html",
        "The report on the FTP server is part new, part old: 1 file new, 2 files old.",
        "Temporary files left on the FTP server: 2 in /www/Stats",
        "Temporary files that may be left on the FTP server: 1 in /www/Stats"}},
      {"a store's reply lost as the server ends", lostStore, false, {},
       {"a.html.tmp" + pid + "_1", "b.html.tmp" + pid + "_0"},
       {"Failed uploading: " + (base / "flat" / "c.html").string() +
            " to /www/Stats/c.html: the server closed the connection",
        kOldStays, "Temporary files left on the FTP server: 2 in /www/Stats",
        "Temporary files that may be left on the FTP server: 1 in /www/Stats"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StartServer(c.options));
    const std::vector<vFtpUpload> uploads = FlatUploads({all, all + 4});
    {
      TFtpClient client;
      ASSERT_TRUE(Connect(client, 2));
      CaughtShellLink link;
      EXPECT_EQ(vFtpStagedUpload(item, client, "/www/Stats").Run(uploads), c.delivered);
      EXPECT_EQ(link.lines, c.lines);
    }
    server.Stop();
    std::map<std::string, std::string> expected;
    for (const std::string& name : all) {
      const bool isNew = std::find(c.fresh.begin(), c.fresh.end(), name) != c.fresh.end();
      expected[name] = (isNew ? "new " : "old ") + name;
    }
    for (const std::string& name : c.temporaries) expected[name] = ReadAll(stats() / name);
    EXPECT_EQ(Contents(stats()), expected);
    if (c.options.renameOntoFreeOnly) {
      EXPECT_EQ(ReadAll(stats() / c.temporaries[0]), "old a.html");
    }
    fs::remove_all(stats());
  }
}

// A rename the server answers late (past the client's time-out of 3
// seconds) and carries out only later, after the run's look on a new
// connection found it not done. The look does not settle it: the run stops
// renaming there and looks once more when the time-out has passed again.
// Done by then, the page is in place (a server that renames only onto free
// names gets the new copy renamed in once the old one is aside); not done
// yet, a line names the page and the counts say "may". A look that SIZE
// cannot answer (no SIZE, a size for every name, or 550 for both names of
// the rename) lists the folder. Each case checks the lines against what the
// server holds once it has done it.
struct LateRename {
  const char* what;
  bool ontoFreeOnly;
  std::string lateRename;  // which RNTO, and how late the server does it
  std::string sizeReply;   // the server's answer to every SIZE; empty: the true one
  std::string refuseRenameIn;  // FtpServerOptions::refuseRenameInAfter
  double settled;          // seconds after the run when the server has done it
  std::string page;        // what a.html holds at the end: "new", "old", or "" when it is missing
  size_t temporaries;      // our names left on the server at the end
  std::vector<std::string> lines;  // after the failure line; "PID" stands for the process
};

class FtpLateRenameTest : public FtpUploadTest, public ::testing::WithParamInterface<LateRename> {};

TEST_P(FtpLateRenameTest, ALateRenameIsNeverTakenAsSettledAndNoPageGoesMissingUnnamed) {
  const LateRename& c = GetParam();
  FtpServerOptions options;
  options.renameOntoFreeOnly = c.ontoFreeOnly;
  options.lateRename = c.lateRename;
  options.refuseRenameInAfter = c.refuseRenameIn;
  if (!c.sizeReply.empty()) options.replyWith = "SIZE:" + c.sizeReply;
  ASSERT_TRUE(StartServer(options));
  const std::vector<vFtpUpload> uploads = FlatUploads({"a.html", "b.html", "c.html", "d.html"});
  std::vector<std::string> lines;
  {
    TFtpClient client;
    ASSERT_TRUE(Connect(client, 3));
    CaughtShellLink link;
    EXPECT_FALSE(vFtpStagedUpload(item, client, "/www/Stats").Run(uploads));
    lines = link.lines;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(c.settled));
  server.Stop();
  const std::string pid = std::to_string(getpid());
  std::vector<std::string> expected = {"Failed uploading: " + uploads[0].local.str() +
                                       " to /www/Stats/a.html: the server did not answer"};
  for (std::string line : c.lines) {
    if (const size_t at = line.find("PID"); at != std::string::npos) line.replace(at, 3, pid);
    expected.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  auto found = Contents(stats());
  const size_t temporaries = TakeTemporaries(found);
  EXPECT_EQ(found.count("a.html"), c.page.empty() ? 0u : 1u);
  if (!c.page.empty()) {
    EXPECT_EQ(found["a.html"], c.page + " a.html");
  }
  for (const char* name : {"b.html", "c.html", "d.html"}) EXPECT_EQ(found[name], std::string("old ") + name);
  // The new copies of b, c and d are removed; a's two copies stay when the
  // page is missing, as the lines say.
  EXPECT_EQ(temporaries, c.temporaries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpLateRenameTest,
    ::testing::Values(
        // The trial rename, a.html refused its own name, then a.html going aside.
        LateRename{"an old copy moved aside after the look", true, "3:4.5", "", "", 0, "new", 0,
                   {"The report on the FTP server is part new, part old: 1 file new, 3 files old."}},
        // The looks list the folder instead.
        LateRename{"an old copy moved aside after the look without SIZE", true, "3:4.5",
                   "502 Command not implemented.", "", 0, "new", 0,
                   {"The report on the FTP server is part new, part old: 1 file new, 3 files old."}},
        LateRename{"an old copy moved aside after the look with a SIZE for every name", true, "3:4.5", "213 100", "",
                   0, "new", 0, {"The report on the FTP server is part new, part old: 1 file new, 3 files old."}},
        LateRename{"an old copy moved aside after the look with SIZE 550 for every name", true, "3:4.5",
                   "550 No such file.", "", 0, "new", 0,
                   {"The report on the FTP server is part new, part old: 1 file new, 3 files old."}},
        // The trial rename, then a.html renamed in.
        LateRename{"a new copy renamed in after the look", false, "2:4.5", "", "", 0, "new", 0,
                   {"The report on the FTP server is part new, part old: 1 file new, 3 files old."}},
        // The old copy went aside late, and the new one cannot take the
        // freed name: the old copy is renamed back, and the page is old.
        LateRename{"an old copy moved aside after the look, its new copy refused the name", true, "3:4.5", "", "0", 0,
                   "old", 0, {"The old report stays on the FTP server."}},
        // Moved aside only after the second look too: the page goes missing,
        // and a line names it and its old copy.
        LateRename{"an old copy moved aside after the second look", true, "3:10", "", "", 5, "", 2,
                   {"This file may be missing on the FTP server: /www/Stats/a.html; its old copy may be "
                    "/www/Stats/a.html.tmpPID_2",
                    "The report on the FTP server is part new, part old: 0 files new, 3 files old.",
                    "Temporary files left on the FTP server: 1 in /www/Stats",
                    "Temporary files that may be left on the FTP server: 1 in /www/Stats"}},
        LateRename{"an old copy moved aside after the second look with SIZE 550 for every name", true, "3:10",
                   "550 No such file.", "", 5, "", 2,
                   {"This file may be missing on the FTP server: /www/Stats/a.html; its old copy may be "
                    "/www/Stats/a.html.tmpPID_2",
                    "The report on the FTP server is part new, part old: 0 files new, 3 files old.",
                    "Temporary files left on the FTP server: 1 in /www/Stats",
                    "Temporary files that may be left on the FTP server: 1 in /www/Stats"}}),
    [](const ::testing::TestParamInfo<LateRename>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// A link that presses Stop once the renaming is under way: at the first
// progress call after the renaming's own line. It notes when.
class StopWhileRenamingLink : public CaughtShellLink {
public:
  explicit StopWhileRenamingLink(std::atomic<uint8_t>* stop) : stop_(stop) {}
  void SetProgress(const AnsiString& text, int percent) override {
    CaughtShellLink::SetProgress(text, percent);
    if (armed_ && *stop_ == 0) {
      *stop_ = 1;
      pressed = std::chrono::steady_clock::now();
    }
    if (text.str() == "Putting the new report in place...") armed_ = true;
  }
  std::chrono::steady_clock::time_point pressed;

private:
  std::atomic<uint8_t>* stop_;
  bool armed_ = false;
};

// The window's Stop during the renaming of a server slow at every rename and
// every removal (each answered 1.5 seconds late, inside the client's
// time-out of 2): the renaming goes on after the Stop, but the upload,
// renaming and clean-up together, returns within the time-out and the one
// grace counted from the Stop. What is left stays and is counted, and the
// lines say what the server holds: each page new or old (the one whose
// rename the bound cut short may be either), none missing.
TEST_F(FtpUploadTest, AWindowStopDuringASlowRenamingAndCleanUpReturnsWithinTheBound) {
  FtpServerOptions options;
  options.lateReply = "RNTO:0:1.5,DELE:0:1.5";
  ASSERT_TRUE(StartServer(options));
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("p" + std::to_string(i) + ".html");
  const std::vector<vFtpUpload> uploads = FlatUploads(names);
  std::atomic<uint8_t> stop{0};
  StopWhileRenamingLink link(&stop);
  ASSERT_NO_FATAL_FAILURE(RunStoppedWithinTheBound(uploads, stop, link));

  server.Stop();
  ExpectTheLinesSayWhatTheServerHolds(link.lines, names, false, 1);
}

// The window's Stop during the uploads, on a server slow at every removal
// (each answered 1.5 seconds late, inside the client's time-out of 2): the
// old report stays, and the removal of the temporaries ends within the
// time-out and the one grace counted from the Stop. What is left stays and
// is counted: the lines agree with what the server holds.
TEST_F(FtpUploadTest, AWindowStopDuringTheUploadsEndsTheCleanUpWithinTheBound) {
  FtpServerOptions options;
  options.lateReply = "DELE:0:1.5";
  ASSERT_TRUE(StartServer(options));
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) names.push_back("p" + std::to_string(i) + ".html");
  const std::vector<vFtpUpload> uploads = FlatUploads(names);
  const auto old = Contents(stats());
  std::atomic<uint8_t> stop{0};
  StoppingLink link(&stop, "Uploading 7) - ");
  ASSERT_NO_FATAL_FAILURE(RunStoppedWithinTheBound(uploads, stop, link));
  ASSERT_GE(link.lines.size(), 2u) << testing::PrintToString(link.lines);
  EXPECT_EQ(link.lines[0], kOldStays);
  int left = 0, maybe = 0;
  for (size_t i = 1; i < link.lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(link.lines[i], m, std::regex(R"(Temporary files left on the FTP server: (\d+) in /www/Stats)")))
      left = std::stoi(m[1]);
    else if (std::regex_match(link.lines[i], m,
                              std::regex(R"(Temporary files that may be left on the FTP server: (\d+) in /www/Stats)")))
      maybe = std::stoi(m[1]);
    else
      ADD_FAILURE() << link.lines[i];
  }
  // Up to eight temporaries (the last one's store was cut short), at most
  // three removed in the time.
  EXPECT_GE(left + maybe, 4) << testing::PrintToString(link.lines);
  server.Stop();
  auto found = Contents(stats());
  const size_t temporaries = TakeTemporaries(found);
  EXPECT_GE(temporaries, size_t(left));
  EXPECT_LE(temporaries, size_t(left + maybe));
  EXPECT_EQ(found, old);
}

// A link that presses Stop once the server folder holds count pages under
// their own names. It notes when.
class StopWhenInPlaceLink : public CaughtShellLink {
public:
  StopWhenInPlaceLink(std::atomic<uint8_t>* stop, fs::path folder, size_t count)
      : stop_(stop), folder_(std::move(folder)), count_(count) {}
  void SetProgress(const AnsiString& text, int percent) override {
    CaughtShellLink::SetProgress(text, percent);
    if (*stop_ != 0) return;
    auto files = Contents(folder_);
    TakeTemporaries(files);
    if (files.size() < count_) return;
    *stop_ = 1;
    pressed = std::chrono::steady_clock::now();
  }
  std::chrono::steady_clock::time_point pressed;

private:
  std::atomic<uint8_t>* stop_;
  fs::path folder_;
  size_t count_;
};

// A first delivery (the server folder holds no report yet) stopped by the
// window once three pages are in place, on a server slow at every rename
// (each answered 1.5 seconds late, inside the client's time-out of 2): the
// renaming goes on to the bound. The pages not renamed in were never there:
// the lines count them missing, never old, and the one whose rename the bound
// cut short may be new or missing. The lines agree with the folder.
TEST_F(FtpUploadTest, AStoppedFirstDeliveryCountsThePagesNeverThereAsMissing) {
  FtpServerOptions options;
  options.lateReply = "RNTO:0:1.5";
  ASSERT_TRUE(StartServer(options));
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("p" + std::to_string(i) + ".html");
  const std::vector<vFtpUpload> uploads = FlatUploads(names, false);
  std::atomic<uint8_t> stop{0};
  StopWhenInPlaceLink link(&stop, stats(), 3);
  ASSERT_NO_FATAL_FAILURE(RunStoppedWithinTheBound(uploads, stop, link));

  server.Stop();
  ExpectTheLinesSayWhatTheServerHolds(link.lines, names, true, 3);
}

// The window's Stop during the renaming of a server that renames only onto
// free names and is slow at every rename (each answered 1.5 seconds late,
// inside the client's time-out of 2). Each page's old copy must go aside
// before its new one can take the name; after the Stop no old copy goes
// aside, so the bound cannot fall between a page's two renames and leave it
// missing. The Stop comes as the first page's new copy is refused its name:
// every page stays old, no temporary stays, and the run keeps its bound.
TEST_F(FtpUploadTest, AWindowStopDuringSlowFreeNameRenamesSendsNoOldCopyAside) {
  FtpServerOptions options;
  options.renameOntoFreeOnly = true;
  options.lateReply = "RNTO:0:1.5";
  ASSERT_TRUE(StartServer(options));
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) names.push_back("p" + std::to_string(i) + ".html");
  const std::vector<vFtpUpload> uploads = FlatUploads(names);
  const auto old = Contents(stats());
  std::atomic<uint8_t> stop{0};
  StopWhileRenamingLink link(&stop);
  ASSERT_NO_FATAL_FAILURE(RunStoppedWithinTheBound(uploads, stop, link));
  EXPECT_EQ(link.lines, std::vector<std::string>{kOldStays});
  server.Stop();
  EXPECT_EQ(Contents(stats()), old);
}

// A folder test whose PWD fails answers no, and never with the folder an
// earlier PWD reported.
TEST_F(FtpUploadTest, AFailedPwdDoesNotAnswerWithThePreviousFolder) {
  ASSERT_TRUE(StartServer());
  TFtpClient client;
  item.SetupClient(&client);
  ASSERT_TRUE(client.Connect());
  AnsiString reason;
  EXPECT_TRUE(item.RemoteFolderExists("/www/Stats", &client, &reason));
  server.Stop();
  EXPECT_FALSE(item.RemoteFolderExists("/www/Stats", &client, &reason));
  EXPECT_TRUE(reason == "connection refused" || reason == "the server closed the connection") << reason.str();
}

// A login that fails says why: the connection's error, or the server's
// reply to the password.
TEST_F(FtpUploadTest, AnUnreachableServerFails) {
  ASSERT_TRUE(StartServer());
  targets.ListFiles();
  struct Case {
    const char* what;
    int port;
    const char* password;
    std::string reason;  // a part of the reason line
  };
  // A server that closes with "421" is given in its own words.
  TestServer closing;
  FtpServerOptions options;
  options.closeWith421 = "PASS";
  ASSERT_TRUE(StartFtpServer(closing, root.string(), "bob", "secret", options));
  const RefusingLocalPort nothing;
  const Case cases[] = {{"nothing listens", nothing.Port(), "secret", "Reason: connection refused"},
                        {"a wrong password", server.Port(), "wrong", "Reason: 530 Authentication failed."},
                        {"a server closing with 421", closing.Port(), "secret",
                         "Reason: 421 Service not available, closing control connection."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaughtShellLink link;
    item.port = AnsiString(std::to_string(c.port));
    item.password = c.password;
    EXPECT_FALSE(item.DeliverReport());
    ASSERT_EQ(link.lines.size(), 3u) << ::testing::PrintToString(link.lines);
    EXPECT_EQ(link.lines[0], "Uploading files to FTP 127.0.0.1 ...");
    EXPECT_TRUE(link.lines[1].starts_with("Reason: ")) << link.lines[1];
    EXPECT_NE(link.lines[1].find(c.reason), std::string::npos) << link.lines[1];
    EXPECT_EQ(link.lines[2], "Uploading to FTP failed.");
    EXPECT_EQ(link.progress.back(), std::make_pair(std::string("Uploading to FTP failed."), 100));
  }
}

// The count line of a renaming stopped half-way, as the server's folder
// makes it: the pages holding their new copy, their old one, or none.
std::string CountLineOf(const fs::path& folder, const std::vector<std::string>& names) {
  size_t fresh = 0, old = 0, missing = 0;
  for (const std::string& name : names) {
    const fs::path page = folder / name;
    if (!fs::exists(page))
      ++missing;
    else
      ++(ReadAll(page) == "new " + name ? fresh : old);
  }
  const auto files = [](size_t n, const char* what) {
    return std::to_string(n) + (n == 1 ? " file " : " files ") + what;
  };
  std::string line = "The report on the FTP server is part new, part old: " + files(fresh, "new") + ", " +
                     files(old, "old");
  if (missing > 0) line += ", " + files(missing, "missing");
  return line + ".";
}

// The commands a server's log holds that begin with command.
size_t CommandsLogged(const fs::path& log, const std::string& command) {
  std::istringstream in(fs::exists(log) ? ReadAll(log) : std::string());
  size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind(command + " ", 0) == 0;
  return n;
}

// A listing counts in the look at the old copies only when it names every
// temporary the run has just stored in its folder. One that lists nothing,
// lists in another form or names only a folder's first names proves
// nothing: the look asks SIZE, which proves itself, and the count line says
// what the server holds. A listing that is never answered costs the run one
// time-out, not one a folder, and no listing is asked after it. Guards: each
// folder is listed once, not once a page; a SIZE that gives a size for a name
// nobody made tells nothing; after one SIZE goes unanswered no further SIZE is
// asked, however many temporaries are left to look at.
TEST_F(FtpUploadTest, AListingCountsOnlyWhenItNamesTheTemporariesTheRunStoredThere) {
  constexpr int kTimeout = 3;
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) names.push_back("p0" + std::to_string(i) + ".html");
  names.push_back("img/bar.gif");
  names.push_back("pages/day.html");
  const std::set<std::string> firstTime = {"p00.html", "p01.html", "p07.html"};
  const std::string noListing = "NLST:550 No files found.";
  struct Case {
    const char* what;
    FtpServerOptions options;
    std::string state;     // empty: the count line the server's folder makes
    std::string left;      // a line of temporaries left, if any
    size_t listings;       // NLST commands the look gives, or SIZE ones with countSizes
    bool countSizes;
  };
  std::vector<Case> cases(7);
  cases[0] = {"a server that lists", {}, "", "", 3, false};
  cases[1] = {"an empty listing", {}, "", "", 3, false};
  cases[1].options.nlst = "empty";
  cases[2] = {"a listing in the long form", {}, "", "", 3, false};
  cases[2].options.nlst = "long";
  cases[3] = {"a listing cut to ten names", {}, "", "", 3, false};
  cases[3].options.nlst = "first:10";
  cases[4] = {"a listing never answered", {}, "", "", 1, false};
  cases[4].options.lateReply = "NLST:0:600";
  cases[5] = {"a size for every name and no listing", {},
              "The report on the FTP server is part new, part old: 5 files new, 0 files old, 5 files old or missing.",
              "", 3, false};
  cases[5].options.sizeForEveryName = true;
  cases[5].options.replyWith = noListing;
  cases[6] = {"a SIZE never answered, no listing and no deletion", {},
              "The report on the FTP server is part new, part old: 5 files new, 0 files old, 5 files old or missing.",
              "Temporary files left on the FTP server: 5 in /www/Stats", 1, true};
  cases[6].options.lateReply = "SIZE:0:600";
  cases[6].options.replyWith = noListing;
  cases[6].options.noDelete = true;
  std::chrono::steady_clock::duration bySize{};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(stats());
    std::vector<vFtpUpload> uploads;
    for (const std::string& name : names) {
      WriteAll(base / "flat" / name, "new " + name);
      if (!firstTime.count(name)) WriteAll(stats() / name, "old " + name);
      fs::create_directories((stats() / name).parent_path());
      uploads.push_back({AnsiString((base / "flat" / name).string()), "/www/Stats/" + name, ""});
    }
    const fs::path log = base / "commands.log";
    fs::remove(log);
    c.options.commandLog = log.string();
    c.options.renameLimit = 6;  // the trial rename and five pages
    ASSERT_TRUE(StartServer(c.options));
    CaughtShellLink link;
    TFtpClient client;
    ASSERT_TRUE(Connect(client, kTimeout));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(vFtpStagedUpload(item, client, "/www/Stats").Run(uploads));
    const auto took = std::chrono::steady_clock::now() - began;
    server.Stop();
    std::vector<std::string> lines = {"Failed uploading: " + (base / "flat" / "p05.html").string() +
                                          " to /www/Stats/p05.html: 550 Rename refused.",
                                      c.state.empty() ? CountLineOf(stats(), names) : c.state};
    if (!c.left.empty()) lines.push_back(c.left);
    EXPECT_EQ(link.lines, lines);
    EXPECT_EQ(CountLineOf(stats(), names),
              "The report on the FTP server is part new, part old: 5 files new, 4 files old, 1 file missing.");
    EXPECT_EQ(CommandsLogged(log, c.countSizes ? "SIZE" : "NLST"), c.listings);
    // The run that looks by SIZE after a listing that proves nothing: the
    // one left unanswered may cost one time-out more, not one a folder (the
    // margin, a whole time-out, is for a busy machine).
    if (&c == &cases[1]) bySize = took;
    if (&c == &cases[4]) {
      EXPECT_LT(took - bySize, std::chrono::seconds(2 * kTimeout));
    }
  }
}

}  // namespace

