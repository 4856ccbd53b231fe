/*
 * Drives TFtpClient against a real FTP server on the local machine and checks three things for
 * each request: the return value, the code passed to OnRequestDone, and the files that end up on
 * either side. A request is made by setting properties such as HostFileName and LocalFileName and
 * then calling its method, so values set earlier in a test carry over to later requests. Server
 * options make the server refuse, delay, or end the connection at a chosen command, to tell
 * requests that failed from those whose outcome is unknown.
 */
#include "platform/inet/FtpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// Gives each test its own folder, server and client. Tests that need other server options stop the
// server, start it again on the same root and pass the new port to the client.
class FtpClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orv_ftpXXXXXX";
    base = mkdtemp(pattern);
    root = base / "server";
    local = base / "local";
    fs::create_directories(local);
    WriteAll(root / "logs" / "access_log.1", "line one\nline two\n");
    WriteAll(root / "logs" / "access_log.2", std::string(300000, 'x'));
    WriteAll(root / "logs" / "error_log", "e\n");
    ASSERT_TRUE(StartFtpServer(server, root.string(), "bob", "secret"));
    client.HostName = "127.0.0.1";
    // The port is known only once the server has started, so the client is set up after that.
    client.Port = AnsiString(std::to_string(server.Port()));
    client.UserName = "bob";
    client.PassWord = "secret";
    // Records each finished request with its result code, 0 for success; done.back() is therefore
    // the latest one.
    client.OnRequestDone = [this](TFtpClient*, TFtpRequest r, int e) { done.push_back({r, e}); };
  }
  void TearDown() override {
    // The server is stopped before the folder it serves is deleted.
    server.Stop();
    fs::remove_all(base);
  }

  // root is what the server shows as "/", and local is the client's side.
  fs::path base, root, local;
  TestServer server;
  TFtpClient client;
  std::vector<std::pair<TFtpRequest, int>> done;
};

TEST_F(FtpClientTest, ListWritesNamesOnlyWithItsOwnLogin) {
  client.HostDirName = "/logs";
  client.LocalFileName = AnsiString((local / "catalog.txt").string());
  EXPECT_TRUE(client.List());
  EXPECT_FALSE(client.Connected());
  std::string listing = ReadAll(local / "catalog.txt");
  EXPECT_NE(listing.find("access_log.1\r\n"), std::string::npos);
  EXPECT_NE(listing.find("error_log\r\n"), std::string::npos);
  EXPECT_EQ(listing.find("rw"), std::string::npos);  // names only, no long lines
  // List logs in and out by itself, yet only the listing is reported as a request.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].first, TFtpRequest::ftpList);
  EXPECT_EQ(done[0].second, 0);
}

TEST_F(FtpClientTest, ListOfAMissingFolderFails) {
  client.HostDirName = "/nowhere";
  client.LocalFileName = AnsiString((local / "catalog.txt").string());
  EXPECT_FALSE(client.List());
  ASSERT_EQ(done.size(), 1u);
  // Only failure is pinned down here, not a particular code.
  EXPECT_NE(done[0].second, 0);
}

TEST_F(FtpClientTest, GetStoresTheFileAndReportsProgress) {
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.TypeBinary());
  int64_t lastBytes = 0;
  // The handler refers to a local variable and stays set for the second Get too, so lastBytes must
  // live as long as requests are made.
  client.OnProgress = [&](TFtpClient*, int64_t bytes, bool&) { lastBytes = bytes; };
  client.HostFileName = "/logs/access_log.2";
  client.LocalFileName = AnsiString((local / "a2").string());
  EXPECT_TRUE(client.Get());
  EXPECT_EQ(fs::file_size(local / "a2"), 300000u);
  // The last report must carry the full size, not merely some progress.
  EXPECT_EQ(lastBytes, 300000);
  client.HostFileName = "/logs/access_log.1";
  client.LocalFileName = AnsiString((local / "a1").string());
  EXPECT_TRUE(client.Get());  // again on the same connection
  EXPECT_EQ(ReadAll(local / "a1"), "line one\nline two\n");
  EXPECT_TRUE(client.Quit());
  EXPECT_EQ(done.back().first, TFtpRequest::ftpQuit);
}

TEST_F(FtpClientTest, GetOfAMissingFileFailsWithTheReplyAndLeavesNoFile) {
  ASSERT_TRUE(client.Connect());
  client.HostFileName = "/logs/none";
  client.LocalFileName = AnsiString((local / "none").string());
  EXPECT_FALSE(client.Get());
  // 550 is the server's own reply code, handed on unchanged.
  EXPECT_EQ(done.back().second, 550);
  EXPECT_FALSE(fs::exists(local / "none"));
}

TEST_F(FtpClientTest, GetIntoAFolderThatCannotBeWrittenRaises) {
  ASSERT_TRUE(client.Connect());
  client.HostFileName = "/logs/access_log.1";
  client.LocalFileName = AnsiString((local / "no" / "such" / "folder").string());
  // Trouble with the local file raises an exception, while a refusal by the server makes Get
  // return false.
  EXPECT_THROW(client.Get(), EFtpException);
}

TEST_F(FtpClientTest, AbortFromProgressAbandonsTheTransfer) {
  ASSERT_TRUE(client.Connect());
  // Waits until some data has arrived, so the abort hits a transfer already under way and there is
  // a partial file to clean up.
  client.OnProgress = [](TFtpClient*, int64_t bytes, bool& abort) { abort = bytes > 0; };
  client.HostFileName = "/logs/access_log.2";
  client.LocalFileName = AnsiString((local / "a2").string());
  EXPECT_FALSE(client.Get());
  EXPECT_EQ(done.back().second, ftpErrAborted);
  EXPECT_FALSE(fs::exists(local / "a2"));
}

TEST_F(FtpClientTest, CwdPwdAndMkdWithTheExistingFolderAnswered550) {
  ASSERT_TRUE(client.Connect());
  client.HostDirName = "/logs";
  EXPECT_TRUE(client.Cwd());
  EXPECT_TRUE(client.Pwd());
  EXPECT_EQ(client.DirResult, "/logs");
  client.HostFileName = "img";
  EXPECT_TRUE(client.Mkd());
  EXPECT_TRUE(fs::is_directory(root / "logs" / "img"));
  // Making the same folder again is refused by the server; callers can expect 550 for a folder
  // that already exists.
  EXPECT_FALSE(client.Mkd());
  EXPECT_EQ(done.back().first, TFtpRequest::ftpMkd);
  EXPECT_EQ(done.back().second, 550);
  client.HostFileName = "img/small";
  EXPECT_TRUE(client.Mkd());
  EXPECT_TRUE(fs::is_directory(root / "logs" / "img" / "small"));
  client.HostDirName = "/missing";
  EXPECT_FALSE(client.Cwd());
  EXPECT_EQ(done.back().second, 550);
  EXPECT_TRUE(client.Pwd());
  // The failed Cwd leaves the working folder where it was.
  EXPECT_EQ(client.DirResult, "/logs");
}

TEST_F(FtpClientTest, ALineBreakInANameIsNotSentAsACommand) {
  ASSERT_TRUE(client.Connect());
  // Sent as it stands, this name would end the MKD line and start a DELE, so error_log still being
  // there shows that nothing went out.
  client.HostFileName = "img\r\nDELE /logs/error_log";
  EXPECT_FALSE(client.Mkd());
  EXPECT_EQ(done.back().second, 501);
  EXPECT_TRUE(fs::exists(root / "logs" / "error_log"));
}

TEST_F(FtpClientTest, PutStoresAFileRelativeToTheWorkingFolder) {
  WriteAll(local / "index.html", "<html>report</html>");
  ASSERT_TRUE(client.Connect());
  client.HostDirName = "/logs";
  ASSERT_TRUE(client.Cwd());
  client.LocalFileName = AnsiString((local / "index.html").string());
  client.HostFileName = "index.html";
  EXPECT_TRUE(client.Put());
  EXPECT_EQ(ReadAll(root / "logs" / "index.html"), "<html>report</html>");
  // A leading slash starts from the server's root, whatever folder Cwd chose before.
  client.HostFileName = "/top.html";
  EXPECT_TRUE(client.Put());
  EXPECT_EQ(ReadAll(root / "top.html"), "<html>report</html>");
}

// Whether a failed STOR went out, and whether the server began taking its
// data: a refusal as its first reply leaves the remote file alone, one after
// the data (a disk that filled up) does not.
TEST_F(FtpClientTest, APutTellsWhetherTheServerBeganTakingTheData) {
  WriteAll(local / "page.html", std::string(300, 'p'));
  // error is the expected LastError, where 0 also means that Put returns true; the two flags are
  // compared with TransferBegan and StoreMayHaveBegun().
  struct Case {
    const char* what;
    FtpServerOptions options;
    int error;
    bool began, mayHaveBegun;
  };
  FtpServerOptions refused, full;
  refused.refuseStoreExactly = "page.html";
  full.replyAfterData = "550";
  const Case cases[] = {{"stored", {}, 0, true, true},
                        {"refused at once", refused, 550, false, false},
                        {"refused after the data", full, 550, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The options are given at start-up, so each case needs a fresh server, with a new port and a
    // new connection.
    server.Stop();
    ASSERT_TRUE(StartFtpServer(server, root.string(), "bob", "secret", c.options));
    client.Port = AnsiString(std::to_string(server.Port()));
    ASSERT_TRUE(client.Connect());
    client.LocalFileName = AnsiString((local / "page.html").string());
    client.HostFileName = "/page.html";
    EXPECT_EQ(client.Put(), c.error == 0);
    EXPECT_EQ(client.LastError, c.error);
    // The command went out in all three cases, so this flag alone cannot tell whether the remote
    // file was touched.
    EXPECT_TRUE(client.TransferCommandSent);
    EXPECT_EQ(client.TransferBegan, c.began);
    EXPECT_EQ(client.StoreMayHaveBegun(), c.mayHaveBegun);
  }
  // The last case leaves 100 of the 300 bytes in place of the full file stored by the first, which
  // is why a failure after the data cannot count as harmless.
  EXPECT_EQ(ReadAll(root / "page.html"), std::string(100, 'p'));
}

// A command the server does but whose reply never comes (late beyond the
// time-out, or lost as the server ends) is unanswered: the caller cannot take
// it as failed. One the server refused, or one that never went out (the
// server fell silent before it), is not.
TEST_F(FtpClientTest, ACommandWhoseReplyNeverComesIsUnanswered) {
  WriteAll(local / "page.html", "new page");
  struct Case {
    const char* what;
    FtpServerOptions options;
    bool rename;  // else a Put of page.html
    bool unanswered;
    bool done;    // the server did it
  };
  FtpServerOptions late, dies, refused, lateFrom, lateStore, diesOnStore;
  // Late well beyond the time-out below, which ordinary replies keep well
  // within even on a busy machine.
  late.lateReply = "RNTO:1:6";
  dies.dieAfterRnto = 1;
  refused.noRename = true;
  lateFrom.lateReply = "RNFR:1:6";
  lateStore.lateReply = "STOR:1:6";
  diesOnStore.dieOnStor = 1;
  // For a store the last two columns part ways: a late reply to STOR leaves a file on the server
  // with Unanswered false, and a server ending on STOR leaves no file with Unanswered true. So
  // Unanswered does not by itself say whether the file is there.
  const Case cases[] = {{"a rename answered late", late, true, true, true},
                        {"a rename whose reply is lost", dies, true, true, true},
                        {"a rename refused", refused, true, false, false},
                        {"a rename whose RNFR is answered late: its RNTO never goes", lateFrom, true, false, false},
                        {"a store answered late", lateStore, false, false, true},
                        {"a store the server ends on", diesOnStore, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.Stop();
    // Files left by an earlier case would make the existence checks below pass or fail for the
    // wrong reason.
    fs::remove(root / "logs" / "renamed");
    fs::remove(root / "page.html");
    ASSERT_TRUE(StartFtpServer(server, root.string(), "bob", "secret", c.options));
    client.Port = AnsiString(std::to_string(server.Port()));
    client.Timeout = 2;  // the usual 15 seconds, shortened for the test
    ASSERT_TRUE(client.Connect());
    if (c.rename) {
      client.HostFileName = "/logs/error_log";
      client.RenameTo = "/logs/renamed";
      // Rename returns false in all four cases, including the two where the server did the work;
      // only Unanswered tells them apart.
      EXPECT_FALSE(client.Rename());
      EXPECT_EQ(fs::exists(root / "logs" / "renamed"), c.done);
    } else {
      client.LocalFileName = AnsiString((local / "page.html").string());
      client.HostFileName = "/page.html";
      EXPECT_FALSE(client.Put());
      EXPECT_EQ(fs::exists(root / "page.html"), c.done);
    }
    EXPECT_EQ(client.Unanswered, c.unanswered);
    // Puts the file back under its old name, since the next rename case starts from error_log
    // again.
    if (fs::exists(root / "logs" / "renamed")) fs::rename(root / "logs" / "renamed", root / "logs" / "error_log");
  }
}

// SIZE tells whether the server holds a file, also after a listing left the
// connection in ASCII mode (where some servers refuse SIZE with 550).
TEST_F(FtpClientTest, SizeTellsWhetherAFileIsThere) {
  ASSERT_TRUE(client.Connect());
  client.HostDirName = "/logs";
  client.LocalFileName = AnsiString((local / "names").string());
  // Run only to leave the connection in ASCII mode before SIZE is asked.
  ASSERT_TRUE(client.Ls());
  client.HostFileName = "/logs/access_log.1";
  EXPECT_TRUE(client.Size());
  // "line one" and "line two" with a newline each are 9 + 9 = 18 bytes.
  EXPECT_EQ(client.SizeResult, 18);
  client.HostFileName = "/logs/nosuch";
  EXPECT_FALSE(client.Size());
  EXPECT_EQ(client.LastError, 550);
  // A failed request resets the result, so the 18 from before cannot be mistaken for an answer.
  EXPECT_EQ(client.SizeResult, -1);
}

// libcurl takes a "421" for a time-out; the server did answer, and its line
// says why.
TEST_F(FtpClientTest, A421ReplyIsGivenInTheServersWords) {
  // PASS makes Connect itself fail, while STOR lets the login through and fails the Put, so both
  // paths are covered.
  for (const char* command : {"PASS", "STOR"}) {
    SCOPED_TRACE(command);
    FtpServerOptions options;
    options.closeWith421 = command;
    server.Stop();
    ASSERT_TRUE(StartFtpServer(server, root.string(), "bob", "secret", options));
    client.Port = AnsiString(std::to_string(server.Port()));
    bool ok = client.Connect();
    if (ok) {
      WriteAll(local / "page.html", "new page");
      client.LocalFileName = AnsiString((local / "page.html").string());
      client.HostFileName = "/page.html";
      ok = client.Put();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(client.LastError, 421);
    // A 421 is an answer, so the request counts as failed and not as unknown.
    EXPECT_FALSE(client.Unanswered);
    EXPECT_EQ(client.FailureReason().str(), "421 Service not available, closing control connection.");
  }
}

TEST_F(FtpClientTest, ActiveModeTransfersToo) {
  // The server opens the data connection to the client here, the reverse of passive mode.
  client.Passive = false;
  ASSERT_TRUE(client.Connect());
  client.HostFileName = "/logs/access_log.1";
  client.LocalFileName = AnsiString((local / "a1").string());
  EXPECT_TRUE(client.Get());
  EXPECT_EQ(ReadAll(local / "a1"), "line one\nline two\n");
}

TEST_F(FtpClientTest, WrongPasswordAndRequestsWithoutConnection) {
  client.PassWord = "wrong";
  EXPECT_FALSE(client.Connect());
  EXPECT_EQ(done.back().second, 530);
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.TypeBinary());
  // Without a connection the request fails at once, but it is still reported through OnRequestDone
  // with a code of the client's own.
  EXPECT_EQ(done.back().second, ftpErrNotConnected);
}

TEST_F(FtpClientTest, UnreachableServerFailsWithATransportCode) {
  // Kept alive for the whole test, so that the port goes on refusing while Connect tries it.
  const RefusingLocalPort nothing;
  client.Port = AnsiString(std::to_string(nothing.Port()));
  EXPECT_FALSE(client.Connect());
  EXPECT_EQ(done.back().second, ftpErrTransport);
  EXPECT_EQ(client.ErrorMessage.str(), "connection refused");
  // No server line exists to quote, so the reason falls back to the transport's message.
  EXPECT_EQ(client.FailureReason().str(), "connection refused");
}

}  // namespace
