/*
 * Runs vHttpProp::FetchLogs against HTTP servers on the loopback address and checks two results:
 * the files that land on disk and the lines shown while fetching. The fixture gives each test its
 * own temporary folder, server and item, then a test sets the url, calls FetchLogs while a
 * CaughtShellLink is in scope and compares what that object gathered. The clock and the transfer
 * stop flag live outside the fixture, so whatever a test sets there has to be put back. The last
 * test calls AddTimeStampPrefix directly, without a server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/transfer/TransferTestSupport.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vTransferShared.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;

// Fixes the moment at 9:05:41 on 3 March 2008, so stored names start with 03-03-2008_09-05_; the
// seconds do not appear. Changing it breaks each expected file name below.
TDateTime PinnedClock() { return EncodeDate(2008, 3, 3) + EncodeTime(9, 5, 41, 0); }

// Sorts because directory iteration has no defined order. A folder that does not exist gives an
// empty list instead of an exception.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class HttpDownloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Has to be a writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/orv_hdlXXXXXX";
    base = mkdtemp(pattern);
    fs::create_directories(base / "www" / "logs");
    std::ofstream(base / "www" / "logs" / "access_log.1", std::ios::binary) << "log one\n";
    std::ofstream(base / "www" / "logs" / "access_log.2", std::ios::binary) << "log two\n";
    // A failure here leaves SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(StartHttpServer(server, (base / "www").string()));
    site = "http://127.0.0.1:" + std::to_string(server.Port());
    previousClock = SetClock(&PinnedClock);
    item.SetDefaults();
    // Neither local nor deep exists yet, so a stored file also shows that the fetch created both
    // levels.
    item.localFolder = AnsiString((base / "local" / "deep").string() + "/");
  }
  void TearDown() override {
    SetClock(previousClock);
    // One test points the flag at its own local variable, which is gone by now; clearing it keeps
    // a later fetch from reading a dead address.
    SetTransferStopFlag(nullptr);
    server.Stop();
    fs::remove_all(base);
  }

  fs::path base;
  std::string site;
  TestServer server;
  ClockFunction previousClock = nullptr;
  vHttpProp item;
};

// A reason phrase in hostile words reaches the line with its control
// characters replaced and its printable words as the server wrote them.
TEST_F(HttpDownloadTest, AReasonPhraseIsShownWithItsControlCharactersReplaced) {
  TestServer hostile;
  ASSERT_TRUE(StartHttpReasonServer(hostile, kHostileReply));
  const std::string address = "http://127.0.0.1:" + std::to_string(hostile.Port()) + "/access_log.1";
  item.url = AnsiString(address);
  CaughtShellLink link;
  EXPECT_FALSE(item.FetchLogs());
  EXPECT_TRUE(link.Has("Failed downloading: code 404, " + kHostileReplyShown + ": " + address))
      << testing::PrintToString(link.lines);
  EXPECT_EQ(LineWithControl(link.lines), "");
}

TEST_F(HttpDownloadTest, TwoAddressesAreStoredWithThePrefixInACreatedFolder) {
  CaughtShellLink link;
  // The doubled semicolon leaves an empty entry between the addresses. The expected lines show
  // that it is passed over without a line of its own or a failure.
  item.url = AnsiString(site + "/logs/access_log.1;;" + site + "/logs/access_log.2");
  EXPECT_TRUE(item.FetchLogs());
  const std::vector<std::string> expected = {
      "Downloading files from HTTP ...", site + "/logs/access_log.1", site + "/logs/access_log.2",
      "Downloading from HTTP finished."};
  EXPECT_EQ(link.lines, expected);
  ASSERT_FALSE(link.progress.empty());
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("Downloading from HTTP finished."), 100));
  const fs::path local = base / "local" / "deep";
  EXPECT_EQ(Names(local), (std::vector<std::string>{"03-03-2008_09-05_access_log.1",
                                                     "03-03-2008_09-05_access_log.2"}));
  EXPECT_EQ(ReadAll(local / "03-03-2008_09-05_access_log.1"), "log one\n");
}

// Each address is stored on its own success, whatever failed before it, and
// each failure names its address; the item fails.
TEST_F(HttpDownloadTest, A404FailsItsOwnAddressOnlyAndNamesIt) {
  CaughtShellLink link;
  // Bad and good addresses alternate, so one success follows each failure, and the closing line
  // has to report failure although the last address worked.
  item.url = AnsiString(site + "/logs/missing;" + site + "/logs/access_log.1;" + site + "/nothing;" + site +
                        "/logs/access_log.2");
  EXPECT_FALSE(item.FetchLogs());
  const std::vector<std::string> expected = {
      "Downloading files from HTTP ...",
      site + "/logs/missing",
      "Failed downloading: code 404, File not found: " + site + "/logs/missing",
      site + "/logs/access_log.1",
      site + "/nothing",
      "Failed downloading: code 404, File not found: " + site + "/nothing",
      site + "/logs/access_log.2",
      "Downloading from HTTP failed."};
  EXPECT_EQ(link.lines, expected);
  const fs::path local = base / "local" / "deep";
  EXPECT_EQ(Names(local), (std::vector<std::string>{"03-03-2008_09-05_access_log.1",
                                                     "03-03-2008_09-05_access_log.2"}));
  EXPECT_EQ(ReadAll(local / "03-03-2008_09-05_access_log.1"), "log one\n");
  EXPECT_EQ(ReadAll(local / "03-03-2008_09-05_access_log.2"), "log two\n");
}

TEST_F(HttpDownloadTest, AStoppedRunThatFailedEndsWithUserBreak) {
  CaughtShellLink link;
  std::atomic<uint8_t> stop{1};
  SetTransferStopFlag(&stop);
  item.url = AnsiString(site + "/logs/missing");
  EXPECT_FALSE(item.FetchLogs());
  // The raised flag changes the closing line of a failed run from "Downloading from HTTP failed."
  // to this one.
  EXPECT_EQ(link.lines.back(), "User break.");
  // Stop alone does not end a download that worked.
  item.url = AnsiString(site + "/logs/access_log.1");
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_EQ(link.lines.back(), "Downloading from HTTP finished.");
}

TEST_F(HttpDownloadTest, AnAddressEndingWithASlashIsStoredUnderThePrefixAlone) {
  CaughtShellLink link;
  // Nothing follows the last slash, so the file name part is empty and only the time stamp is left
  // as the name.
  item.url = AnsiString(site + "/logs/");
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_EQ(Names(base / "local" / "deep"), std::vector<std::string>{"03-03-2008_09-05_"});
}

TEST_F(HttpDownloadTest, EmptyAddressListOnlyOpensAndCloses) {
  CaughtShellLink link;
  item.url = AnsiString();
  // With no address to try, nothing can fail, and the result is success.
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_EQ(link.lines, (std::vector<std::string>{"Downloading files from HTTP ...",
                                                   "Downloading from HTTP finished."}));
}

TEST_F(HttpDownloadTest, NoServerAndAnUnwritableFolderFailTheItem) {
  CaughtShellLink link;
  const RefusingLocalPort nothing;
  const std::string dead = "http://127.0.0.1:" + std::to_string(nothing.Port()) + "/x";
  item.url = AnsiString(dead);
  EXPECT_FALSE(item.FetchLogs());
  ASSERT_EQ(link.lines.size(), 4u);
  // Searching backwards from position 0 makes this a starts-with test. Code 0 stands where an HTTP
  // status would be, as no server replied; the text after it is left unchecked.
  EXPECT_EQ(link.lines[2].rfind("Failed downloading: code 0, ", 0), 0u);
  EXPECT_EQ(link.lines[3], "Downloading from HTTP failed.");

  // Empties the first fetch's lines so that the count and index below apply to the second alone.
  link.lines.clear();
  // A regular file in the place of a parent folder makes creating sub fail whatever the user's
  // permissions, even for root.
  std::ofstream(base / "plainfile") << "x";
  item.localFolder = AnsiString((base / "plainfile" / "sub").string());
  item.url = AnsiString(site + "/logs/access_log.1");
  EXPECT_FALSE(item.FetchLogs());
  ASSERT_EQ(link.lines.size(), 4u);
  // The server part works here, so the message has no code and names source and target instead.
  // The folder was given without a trailing slash, and the expected path has one added.
  EXPECT_EQ(link.lines[2], "Failed downloading: " + site + "/logs/access_log.1 to " +
                               (base / "plainfile" / "sub").string() +
                               "/03-03-2008_09-05_access_log.1");
}

TEST_F(HttpDownloadTest, CredentialsAreSentAndARefusedLoginFails) {
  TestServer guarded;
  ASSERT_TRUE(StartHttpServer(guarded, (base / "www").string(), "bob", "secret"));
  const std::string address = "http://127.0.0.1:" + std::to_string(guarded.Port()) + "/logs/access_log.1";
  CaughtShellLink link;
  item.url = AnsiString(address);
  item.userName = "bob";
  item.password = "wrong";
  // The refusal page is not stored as if it were a log.
  EXPECT_FALSE(item.FetchLogs());
  EXPECT_EQ(link.lines[2], "Failed downloading: code 401, Unauthorized: " + address);
  // Holds whether the folder was never created or was created and left empty.
  EXPECT_TRUE(Names(base / "local" / "deep").empty());
  item.password = "secret";
  EXPECT_TRUE(item.FetchLogs());
  EXPECT_EQ(ReadAll(base / "local" / "deep" / "03-03-2008_09-05_access_log.1"), "log one\n");
}

// Uses no fixture, so it installs and restores the clock itself. The checks are EXPECT rather than
// ASSERT, so a mismatch still reaches the restore.
TEST(TimeStampPrefix, GoesBeforeTheFileNamePart) {
  const ClockFunction previous = SetClock(&PinnedClock);
  EXPECT_EQ(AddTimeStampPrefix("/var/logs/access_log.1"), "/var/logs/03-03-2008_09-05_access_log.1");
  // A backslash counts as a separator too: the stamp goes after the last one, before "a". With no
  // separator it goes in front of the whole name.
  EXPECT_EQ(AddTimeStampPrefix("c:\\logs\\a"), "c:\\logs\\03-03-2008_09-05_a");
  EXPECT_EQ(AddTimeStampPrefix("name"), "03-03-2008_09-05_name");
  EXPECT_EQ(AddTimeStampPrefix("/logs/"), "/logs/03-03-2008_09-05_");
  SetClock(previous);
}

}  // namespace
