#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/transfer/vFtpProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/FtpClient.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// Local names begin with the date and time of the download, so a fixed clock makes them
// predictable: 3 March 2008, 09:05:41 gives "03-03-2008_09-05_", without the seconds.
TDateTime PinnedClock() { return EncodeDate(2008, 3, 3) + EncodeTime(9, 5, 41, 0); }

// Sorted, because a directory iterator promises no order. A missing folder gives the same empty
// list as an empty one, so a test that must tell them apart has to ask fs::exists itself.
// Sub-folders are named too, not only files.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using Progress = std::vector<std::pair<std::string, int>>;

// The progress calls that do not depend on how often the client reports:
// without the idle calls (-1) and the per-event status lines.
Progress Steady(const Progress& all, const std::set<std::string>& statusTexts) {
  Progress out;
  for (const auto& p : all) {
    if (p.second == -1) continue;
    // The whole text has to match: with "access_log.1" in statusTexts the bare "access_log.1" is
    // dropped, while "Downloading files from FTP : access_log.1" stays.
    if (p.second == -2 && (p.first.empty() || statusTexts.count(p.first))) continue;
    out.push_back(p);
  }
  return out;
}

// A link that presses Stop when the progress line names a file being fetched.
class StoppingLink : public CaughtShellLink {
public:
  explicit StoppingLink(std::atomic<uint8_t>* stop) : stop_(stop) {}
  void SetProgress(const AnsiString& text, int percent) override {
    // Recorded before the flag is set, so the call that triggers the Stop is itself among the
    // recorded progress.
    CaughtShellLink::SetProgress(text, percent);
    // Only the title followed by " : " and a file name holds this separator; the listing texts do
    // not, so the Stop cannot come before a file's turn.
    if (text.str().find(" : ") != std::string::npos) *stop_ = 1;
  }

private:
  // Not owned: the flag has to outlive the link, so tests declare it first.
  std::atomic<uint8_t>* stop_;
};

const std::string kTitle = "Downloading files from FTP";

// Each test gets its own folder, server tree and item. SetUp starts no server, which lets a test
// choose the plain one, the one with invented names, or none.
class FtpDownloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, as mkdtemp replaces the six X in place.
    char pattern[] = "/tmp/orv_fdlXXXXXX";
    base = mkdtemp(pattern);
    root = base / "server";
    WriteAll(root / "logs" / "access_log.1", "log one\n");
    WriteAll(root / "logs" / "access_log.2", "log two\n");
    // Differs from the access_log files in case, so a mask that ignored case would pick it up.
    WriteAll(root / "logs" / "Access_upper", "upper\n");
    WriteAll(root / "logs" / "error_log", "errors\n");
    // 4 << 20 is 4194304 bytes, large enough for a Stop to arrive while the file is still being
    // transferred.
    WriteAll(root / "big" / "huge_log", std::string(4 << 20, 'x'));
    WriteAll(root / "top_log", "top\n");
    previousClock = SetClock(&PinnedClock);
    item.SetDefaults();
    item.userName = "bob";
    item.password = "secret";
    item.passive = true;
    // None of these folders is made here: the download has to create them, and a test can check
    // that a failed listing left them uncreated.
    item.localFolder = AnsiString((base / "local" / "a" / "b").string() + "/");
    item.catalogFile = AnsiString((base / "$catalog.txt").string());
  }
  void TearDown() override {
    SetClock(previousClock);
    // The flag a test registers is a local of its body and is gone by now, so the pointer must not
    // stay registered for the next test.
    SetTransferStopFlag(nullptr);
    server.Stop();
    fs::remove_all(base);
  }
  // A server whose listings also name files that are not there.
  bool StartListingServer(const std::vector<std::string>& extraNames) {
    // The source path comes from the build, not __FILE__, which a compiler
    // cache may have made relative.
    const fs::path script = fs::path(ORVANTA_FIXTURES).parent_path() / "support" / "ftp_listing_server.py";
    std::vector<std::string> argv = {"/usr/bin/python3", script.string(), "0", root.string(), "bob", "secret"};
    // The names follow the password as further arguments, one for each file the listing invents.
    argv.insert(argv.end(), extraNames.begin(), extraNames.end());
    if (!server.Start(argv)) return false;
    item.server = "127.0.0.1";
    // The port is known only once the server runs, so it is read after the start.
    item.port = AnsiString(std::to_string(server.Port()));
    return true;
  }
  bool StartServer() {
    if (!StartFtpServer(server, root.string(), "bob", "secret")) return false;
    item.server = "127.0.0.1";
    item.port = AnsiString(std::to_string(server.Port()));
    return true;
  }

  fs::path base, root;
  TestServer server;
  ClockFunction previousClock = nullptr;
  vFtpProp item;
};

TEST_F(FtpDownloadTest, MasksSelectCaseSensitivelyAndFilesGetThePrefix) {
  ASSERT_TRUE(StartServer());
  CaughtShellLink link;
  // The empty entry between the two semicolons is skipped: the progress below shows two listings,
  // not three.
  item.remotePath = "/logs/access_log*;;/logs/err*";
  EXPECT_TRUE(item.FetchLogs());
  const std::vector<std::string> expected = {"Downloading files from FTP 127.0.0.1 ...", "/logs/access_log.1",
                                             "/logs/access_log.2", "/logs/error_log",
                                             "Downloading from FTP finished."};
  EXPECT_EQ(link.lines, expected);
  const Progress steady = {{"Getting list of files...", -2},
                           {"Ok.", -2},
                           {kTitle, 5},
                           {kTitle + " : access_log.1", -2},
                           {kTitle + " : access_log.2", -2},
                           {"Getting list of files...", -2},
                           {"Ok.", -2},
                           {kTitle, 5},
                           {kTitle + " : error_log", -2},
                           {"Downloading from FTP finished.", 100}};
  EXPECT_EQ(Steady(link.progress, {"access_log.1", "access_log.2", "error_log"}), steady);
  const fs::path local = base / "local" / "a" / "b";
  EXPECT_EQ(Names(local), (std::vector<std::string>{"03-03-2008_09-05_access_log.1", "03-03-2008_09-05_access_log.2",
                                                     "03-03-2008_09-05_error_log"}));
  EXPECT_EQ(ReadAll(local / "03-03-2008_09-05_access_log.2"), "log two\n");
  EXPECT_EQ(item.requestOk, 1);
}

TEST_F(FtpDownloadTest, TheCatalogHoldsOneListingAndIsGoneAfterTheCall) {
  ASSERT_TRUE(StartServer());
  CaughtShellLink link;
  // Left from an earlier run, as it were: its text must not turn up in the listing read below.
  WriteAll(base / "$catalog.txt", "stale\r\n");
  // A path ending with "/" lists the folder but selects nothing.
  item.remotePath = "/logs/";
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_FALSE(fs::exists(base / "$catalog.txt"));
  std::vector<std::string> listed;
  for (int32_t i = 0; i < item.listing.count; ++i) listed.push_back(item.listing.GetItem(i)->AsAnsiString().str());
  std::sort(listed.begin(), listed.end());
  // The listing ends with CR LF, which leaves one empty last line.
  EXPECT_EQ(listed, (std::vector<std::string>{"", "Access_upper", "access_log.1", "access_log.2", "error_log"}));
  EXPECT_EQ(link.lines.back(), "Downloading from FTP finished.");
  EXPECT_TRUE(Names(base / "local" / "a" / "b").empty());
}

TEST_F(FtpDownloadTest, ABareNameIsFetchedFromTheRootAndAnEmptySettingFetchesNothing) {
  ASSERT_TRUE(StartServer());
  {
    // Scoped, so that the second link further down records only the second call.
    CaughtShellLink link;
    item.remotePath = "top_*";
    EXPECT_TRUE(item.FetchLogs());
    EXPECT_TRUE(link.Has("/top_log"));
    EXPECT_EQ(Names(base / "local" / "a" / "b"), std::vector<std::string>{"03-03-2008_09-05_top_log"});
  }
  CaughtShellLink link;
  // With no path there is nothing to list, yet the call still succeeds and writes its opening and
  // closing lines.
  item.remotePath = AnsiString();
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from FTP 127.0.0.1 ...",
                                                  "Downloading from FTP finished."}));
}

TEST_F(FtpDownloadTest, AMissingFolderFailsTheListingAndLaterPathsAreNotListed) {
  ASSERT_TRUE(StartServer());
  CaughtShellLink link;
  item.remotePath = "/nowhere/*;/logs/*";
  EXPECT_FALSE(item.FetchLogs());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from FTP 127.0.0.1 ...", "FTP file list failed.",
                                                  "Reason: 550 No such file or directory.",
                                                  "Downloading from FTP failed."}));
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("Downloading from FTP failed."), 100));
  // The listing fails before any file is due, so not even the local folder is made.
  EXPECT_FALSE(fs::exists(base / "local"));
}

TEST_F(FtpDownloadTest, NamesThatWouldLeaveTheLocalFolderAreRefused) {
  // Four kinds of bad name: the parent folder itself, a path through it, a backslash path and a
  // control character. The hex escape ends at the underscore, which is no hex digit.
  ASSERT_TRUE(StartListingServer({"..", "../escape_log", "sub\\x_log", "bad\x01_log"}));
  CaughtShellLink link;
  item.remotePath = "/logs/*";
  // One refused name is enough to make the whole call fail, although the good files are still
  // fetched.
  EXPECT_FALSE(item.FetchLogs());
  // The control character is shown as "?", so the last name differs from the one the server
  // listed.
  for (const char* refused : {"..", "../escape_log", "sub\\x_log", "bad?_log"})
    EXPECT_TRUE(link.Has(std::string("Refused file name from the server: ") + refused)) << refused;
  EXPECT_EQ(link.lines.back(), "Downloading from FTP failed.");
  // The real files are still fetched; nothing lands outside the folder.
  EXPECT_EQ(Names(base / "local" / "a" / "b").size(), 4u);
  EXPECT_EQ(Names(base / "local" / "a"), std::vector<std::string>{"b"});
  EXPECT_FALSE(fs::exists(base / "local" / "a" / "03-03-2008_09-05_..") ||
               fs::exists(base / "local" / "a" / "escape_log"));
}

TEST_F(FtpDownloadTest, AFailedSecondFileKeepsTheFirstAndEndsTheItem) {
  // Listed between access_log.1 and access_log.2 but not there to fetch. Its failure therefore
  // comes after one good file, and neither access_log.2 nor the /top_* path is tried.
  ASSERT_TRUE(StartListingServer({"access_log.1b"}));
  CaughtShellLink link;
  item.remotePath = "/logs/access_log*;/top_*";
  EXPECT_FALSE(item.FetchLogs());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from FTP 127.0.0.1 ...", "/logs/access_log.1",
                                                  "/logs/access_log.1b", "Reason: 550 /logs/access_log.1b is not retrievable.",
                                                  "Downloading from FTP failed."}));
  EXPECT_EQ(Names(base / "local" / "a" / "b"), std::vector<std::string>{"03-03-2008_09-05_access_log.1"});
}

TEST_F(FtpDownloadTest, NamesWithQuotesAreListedOneALine) {
  WriteAll(root / "quoted" / "it's_log", "one\n");
  WriteAll(root / "quoted" / "other's_log", "two\n");
  ASSERT_TRUE(StartServer());
  CaughtShellLink link;
  item.remotePath = "/quoted/*";
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_EQ(Names(base / "local" / "a" / "b"),
            (std::vector<std::string>{"03-03-2008_09-05_it's_log", "03-03-2008_09-05_other's_log"}));
}

TEST_F(FtpDownloadTest, StopDuringAFileAbortsItWithUserBreak) {
  ASSERT_TRUE(StartServer());
  std::atomic<uint8_t> stop{0};
  SetTransferStopFlag(&stop);
  StoppingLink link(&stop);
  item.remotePath = "/big/huge_log;/logs/*";
  EXPECT_FALSE(item.FetchLogs());
  // "User break." stands in place of the failure line, and the second path is not begun.
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from FTP 127.0.0.1 ...", "/big/huge_log",
                                                  "User break."}));
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("User break."), 100));
  // The status line of the running file was shown before the abort.
  EXPECT_NE(std::find(link.progress.begin(), link.progress.end(), std::make_pair(std::string("huge_log"), -2)),
            link.progress.end());
  const fs::path partial = base / "local" / "a" / "b" / "03-03-2008_09-05_huge_log";
  // A cut file may stay or be removed; if it stays, it must be shorter than the 4194304 bytes on
  // the server.
  EXPECT_TRUE(!fs::exists(partial) || fs::file_size(partial) < (4u << 20));
}

TEST_F(FtpDownloadTest, AnUnreachableServerFailsTheListing) {
  CaughtShellLink link;
  item.server = "127.0.0.1";
  // Has to live until the fetch is over, as its port is the one the item connects to.
  const RefusingLocalPort nothing;
  item.port = AnsiString(std::to_string(nothing.Port()));
  item.remotePath = "/logs/*";
  EXPECT_FALSE(item.FetchLogs());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from FTP 127.0.0.1 ...", "FTP file list failed.",
                                                  "Reason: connection refused", "Downloading from FTP failed."}));
}

// A server that closes with "421" is said in its own words, not as one
// that did not answer.
TEST_F(FtpDownloadTest, A421ReplyIsGivenAsTheServersLine) {
  FtpServerOptions options;
  // The connection is closed at the password, so the login fails; the item reports that as a
  // failed listing, its first step.
  options.closeWith421 = "PASS";
  ASSERT_TRUE(StartFtpServer(server, root.string(), "bob", "secret", options));
  item.server = "127.0.0.1";
  item.port = AnsiString(std::to_string(server.Port()));
  item.remotePath = "/logs/*";
  CaughtShellLink link;
  EXPECT_FALSE(item.FetchLogs());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from FTP 127.0.0.1 ...", "FTP file list failed.",
                                                  "Reason: 421 Service not available, closing control connection.",
                                                  "Downloading from FTP failed."}));
}

// A log named whole that the server does not hold is no failed download,
// but the listing of the sources names it with its server, as it names a
// disk log that is missing, and a search that found nothing names the FTP
// paths looked in. Masks and files that are there are not named.
TEST_F(FtpDownloadTest, ALogNamedWholeThatTheServerDoesNotHoldIsNamed) {
  ASSERT_TRUE(StartServer());
  vLogSourcer sources;
  // Starts from an empty list, so that the results below come from the one FTP source added next.
  sources.items.DeleteAll();
  auto* ftp = dynamic_cast<vFtpProp*>(CreateSourceProperties("FTP", &sources));
  ASSERT_NE(ftp, nullptr);
  sources.items.Add(ftp);
  // StartServer fills in only the fixture's item, so its address and port are copied to this
  // source.
  ftp->server = item.server;
  ftp->port = item.port;
  ftp->userName = "bob";
  ftp->password = "secret";
  ftp->localFolder = item.localFolder;
  ftp->catalogFile = item.catalogFile;
  // Two of the five entries count as missing: nosuch.log and gone.log. The mask nothing* matches
  // no file but is not a whole name, and the other two are on the server.
  ftp->remotePath = "/logs/nosuch.log;/logs/access_log.1;/logs/nothing*;/top_log;/gone.log";
  const std::string at = "ftp://127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(sources.DescribeSearch().str(), "");  // nothing was downloaded yet
  CaughtShellLink link;
  EXPECT_TRUE(sources.FetchAll());
  EXPECT_EQ(link.lines.back(), "Downloading from FTP finished.");
  sources.ListFiles();
  const std::vector<vNamedFileNotFound> missing = sources.NamedFilesNotFound();
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].name.str(), at + "/logs/nosuch.log");
  EXPECT_EQ(missing[0].reason.str(), "not on the FTP server");
  EXPECT_EQ(missing[1].name.str(), at + "/gone.log");
  // Unlike the missing names, the search description gives all five entries, found or not, in the
  // order of the setting.
  EXPECT_EQ(sources.DescribeSearch().str(), at + "/logs/nosuch.log; " + at + "/logs/access_log.1; " + at +
                                                "/logs/nothing*; " + at + "/top_log; " + at + "/gone.log");
  // On the usual port the address needs none.
  ftp->port = "21";
  // A path without a leading slash gets one after the host.
  EXPECT_EQ(ftp->Address("logs/x.log").str(), "ftp://127.0.0.1/logs/x.log");
}

TEST(FtpSetupClient, PortIsTheNumberTheSettingBeginsWith) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"21", "21"}, {"21abc", "21"}, {"  +2121", "2121"}, {"abc", "0"}, {"", "0"}};
  for (const auto& [setting, expected] : cases) {
    vFtpProp item;
    item.server = "host.example";
    item.userName = "u";
    item.password = "p";
    item.passive = false;
    item.port = AnsiString(setting);
    TFtpClient client;
    item.SetupClient(&client);
    EXPECT_EQ(client.Port.str(), expected) << setting;
    EXPECT_EQ(client.HostName.str(), "host.example");
    EXPECT_EQ(client.UserName.str(), "u");
    EXPECT_EQ(client.PassWord.str(), "p");
    EXPECT_FALSE(client.Passive);
  }
}

TEST(FtpRequestDone, ErrorsClearTheOutcomeExceptAnExistingFolder) {
  vFtpProp item;
  // The calls share one item, so their order matters: requestOk is 1 after the 550 to a new
  // folder, falls to 0 with the failed get, stays 0 after the 553, and returns to 1 with the
  // listing.
  item.FtpRequestDone(nullptr, TFtpRequest::ftpMkd, 550);
  EXPECT_EQ(item.requestOk, 1);
  item.FtpRequestDone(nullptr, TFtpRequest::ftpGet, 550);
  EXPECT_EQ(item.requestOk, 0);
  item.FtpRequestDone(nullptr, TFtpRequest::ftpMkd, 553);
  EXPECT_EQ(item.requestOk, 0);
  // A listing whose file is missing gives one empty line.
  item.catalogFile = "/nonexistent-folder-orv/$catalog.txt";
  item.FtpRequestDone(nullptr, TFtpRequest::ftpList, 0);
  EXPECT_EQ(item.requestOk, 1);
  // An assertion that ends the test, because the next line reads item 0.
  ASSERT_EQ(item.listing.count, 1);
  EXPECT_TRUE(item.listing.GetItem(0)->AsAnsiString().IsEmpty());
}

}  // namespace
