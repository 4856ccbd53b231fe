/*
 * Sends a small report by mail to a local SMTP server and checks what arrives, what the user is
 * shown and which faults make the delivery fail. SetUp builds the report and a target list with
 * one mail item; Serve starts the server and gives the item its port, which must happen before
 * Deliver lists the files and sends them. The server stores mails under the mail folder by number:
 * 1.env holds sender and recipients, 1.eml the message and 1.parts the attachments. A missing
 * 1.eml therefore means that no mail was taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/common/vZip.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

using testsupport::EnvScope;

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// Sorted because a folder is read in no fixed order. A missing folder gives an empty list instead
// of an exception.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MailDeliveryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orv_mailXXXXXX";
    base = mkdtemp(pattern);
    // Must be set before any listing, since %REP_FOLDER% then leads to rep_files below this
    // folder.
    root = std::make_unique<EnvScope>("ORVANTA_ROOT", base.string());
    report = base / "rep_files";
    WriteAll(report / "index.html", "<html>index</html>");
    WriteAll(report / "Img" / "Bar.GIF", std::string(5000, 'g'));
    targets.reportPath = "%REP_FOLDER%";
    // The target list is given the item in the next line; the member is only a shortcut to it.
    item = static_cast<vMailProp*>(CreateSourceProperties("Mail", &targets));
    targets.items.Add(item);
    item->serverName = "127.0.0.1";
    item->userName = "";
    item->from = "Report engine <reports@example.org>";
    // Mixes a semicolon, a blank and a comma as separators, with a display name that has no @ in
    // it. Three addresses must come out, and the word Boss must not be one of them.
    item->addresses = "admin@example.org; Boss boss@example.org,third@example.org";
    item->subject = "Site report";
    item->body = "Report attached\nSecond line";
    fs::create_directories(base / "mail");
  }
  void TearDown() override {
    // Stopped before its folder is removed, because the server writes there.
    server.Stop();
    fs::remove_all(base);
  }
  void Serve(const std::string& user = "", const std::string& password = "") {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(StartSmtpServer(server, (base / "mail").string(), user, password));
    item->port = AnsiString(std::to_string(server.Port()));
  }
  bool Deliver() {
    // The mail item takes its files from its owner's listing, so the listing must be fresh before
    // each delivery.
    targets.ListFiles();
    return item->DeliverReport();
  }

  fs::path base, report;
  std::unique_ptr<EnvScope> root;
  TestServer server;
  vRepTargeter targets;
  vMailProp* item = nullptr;
  CaughtShellLink shell;
};

TEST_F(MailDeliveryTest, ReportPackedIntoOneZipWithLowerCaseEntries) {
  Serve();
  item->archiveType = "zip";
  EXPECT_TRUE(Deliver());
  EXPECT_EQ(shell.lines,
            (std::vector<std::string>{"Sending mail to admin@example.org; Boss boss@example.org,third@example.org ...",
                                      "Done"}));
  const std::vector<std::pair<std::string, int>> progress = {{"Connecting to mail server...", 0},
                                                              {"Sending mail ...", -2},
                                                              {"Quiting from server ...", -2},
                                                              {"...", -2}};
  std::vector<std::pair<std::string, int>> shown;
  // Entries with the number -1 are left out, so that only the steps of the exchange are compared.
  for (const auto& p : shell.progress)
    if (p.second != -1) shown.push_back(p);
  EXPECT_EQ(shown, progress);
  // The sender is the bare address taken out of the From text, followed by one recipient on each
  // line.
  EXPECT_EQ(ReadAll(base / "mail" / "1.env"),
            "reports@example.org\nadmin@example.org\nboss@example.org\nthird@example.org\n");
  const std::string msg = ReadAll(base / "mail" / "1.eml");
  EXPECT_NE(msg.find("To: admin@example.org, boss@example.org, third@example.org"), std::string::npos);
  EXPECT_NE(msg.find("From: Report engine <reports@example.org>"), std::string::npos);
  EXPECT_NE(msg.find("Subject: Site report"), std::string::npos);
  EXPECT_NE(msg.find("Second line"), std::string::npos);
  ASSERT_EQ(Names(base / "mail" / "1.parts"), std::vector<std::string>{"report.zip"});
  vZip zip;
  ASSERT_TRUE(zip.Open(AnsiString((base / "mail" / "1.parts" / "report.zip").string()), false, ""));
  EXPECT_EQ(zip.ReadText("index.html"), "<html>index</html>");
  // The file is Img/Bar.GIF on disk; folder and name are both lower case inside the archive.
  EXPECT_EQ(zip.ReadText("img/bar.gif"), std::string(5000, 'g'));
  EXPECT_TRUE(fs::exists(report / "report.zip"));

  // The next delivery lists the archive of this one; it is made anew, not packed into itself.
  EXPECT_TRUE(Deliver());
  vZip again;
  ASSERT_TRUE(again.Open(AnsiString((base / "mail" / "2.parts" / "report.zip").string()), false, ""));
  // The empty text means that the archive has no such entry.
  EXPECT_EQ(again.ReadText("report.zip"), "");
  EXPECT_EQ(again.ReadText("img/bar.gif"), std::string(5000, 'g'));
}

TEST_F(MailDeliveryTest, FilesAttachedOneByOneUnlessTheTypeIsExactlyZip) {
  Serve();
  // Not exactly "zip", so the files go out singly, under their own names in their own case and
  // without their folder.
  item->archiveType = "Zip";
  EXPECT_TRUE(Deliver());
  EXPECT_EQ(Names(base / "mail" / "1.parts"), (std::vector<std::string>{"Bar.GIF", "index.html"}));
  EXPECT_EQ(ReadAll(base / "mail" / "1.parts" / "Bar.GIF"), std::string(5000, 'g'));
  EXPECT_FALSE(fs::exists(report / "report.zip"));
}

TEST_F(MailDeliveryTest, LogsInWhenAUserNameIsSet) {
  Serve("bob@example.org", "secret");
  item->archiveType = "";
  item->from = "Report engine";
  item->userName = "bob@example.org";
  item->password = "wrong";
  // The refused login stores no mail, so the later good delivery is still number 1.
  EXPECT_FALSE(Deliver());
  EXPECT_EQ(shell.lines.back(), "Failed !");
  item->password = "secret";
  EXPECT_TRUE(Deliver());
  EXPECT_EQ(shell.lines.back(), "Done");
  // Without an address in the From text the user name is the sender.
  EXPECT_EQ(ReadAll(base / "mail" / "1.env").substr(0, 16), "bob@example.org\n");
  // The display name from the From text is kept, and only the missing address is filled in.
  EXPECT_NE(ReadAll(base / "mail" / "1.eml").find("From: Report engine <bob@example.org>"), std::string::npos);
}

TEST_F(MailDeliveryTest, UnreachableServerFails) {
  const RefusingLocalPort nothing;
  item->port = AnsiString(std::to_string(nothing.Port()));
  EXPECT_FALSE(Deliver());
  EXPECT_EQ(shell.lines.back(), "Failed !");
  // The reason is libcurl's own text, on the line before.
  ASSERT_EQ(shell.lines.size(), 3u);
  // Finding the text at position 0 means that the line starts with it.
  EXPECT_EQ(shell.lines[1].rfind("Reason: ", 0), 0u) << shell.lines[1];
  EXPECT_NE(shell.lines[1].find("connect"), std::string::npos) << shell.lines[1];
  std::vector<std::pair<std::string, int>> shown;
  for (const auto& p : shell.progress)
    if (p.second != -1) shown.push_back(p);
  // Progress stops at the first step, since no connection was made.
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"Connecting to mail server...", 0}}));
}

TEST_F(MailDeliveryTest, AServerThatNeverAnswersFailsAfterTheWait) {
  ASSERT_TRUE(StartSilentServer(server, (base / "requests").string()));
  item->port = AnsiString(std::to_string(server.Port()));
  // Nothing here stops the server or breaks off the exchange, so the delivery has to give up by
  // itself.
  EXPECT_FALSE(Deliver());
  EXPECT_EQ(shell.lines.back(), "Failed !");
}

TEST_F(MailDeliveryTest, AnErrorAnswerToQuitFailsTheDeliveryWithItsReason) {
  SmtpServerOptions options;
  options.quitReply = "554 5.3.0 Not leaving";
  ASSERT_TRUE(StartSmtpServer(server, (base / "mail").string(), options));
  item->port = AnsiString(std::to_string(server.Port()));
  EXPECT_FALSE(Deliver());
  // The mail went out; the failed QUIT still fails the delivery.
  EXPECT_TRUE(fs::exists(base / "mail" / "1.eml"));
  EXPECT_EQ(shell.lines.back(), "Failed !");
  // The three lines are the sending notice, the reason and the failure.
  ASSERT_EQ(shell.lines.size(), 3u);
  EXPECT_EQ(shell.lines[1].rfind("Reason: ", 0), 0u);
  EXPECT_NE(shell.lines[1].find("554"), std::string::npos) << shell.lines[1];
}

// A refusal in hostile words reaches the reason line with its control
// characters replaced and its printable words as the server wrote them.
TEST_F(MailDeliveryTest, AServerReplyIsShownWithItsControlCharactersReplaced) {
  SmtpServerOptions options;
  options.quitReply = "554 " + kHostileReply;
  ASSERT_TRUE(StartSmtpServer(server, (base / "mail").string(), options));
  item->port = AnsiString(std::to_string(server.Port()));
  EXPECT_FALSE(Deliver());
  EXPECT_TRUE(shell.Has("Reason: 554 " + kHostileReplyShown)) << testing::PrintToString(shell.lines);
  EXPECT_EQ(LineWithControl(shell.lines), "");
}

// A refusal at any step of the exchange shows the server's words, control
// characters replaced, after the step it answered; nothing is sent.
TEST_F(MailDeliveryTest, ARefusalAtEveryStepShowsTheServersWords) {
  struct Case {
    const char* what;
    SmtpServerOptions options;
    std::string reason;
  };
  // Each set of options changes a single reply, so every case fails at one known step.
  SmtpServerOptions atMail, atRcpt, hostileAtMail;
  atMail.mailReply = "553 5.7.1 Sender not allowed here";
  atRcpt.rcptReply = "553 5.1.1 No such mailbox";
  hostileAtMail.mailReply = "553 " + kHostileReply;
  const Case cases[] = {
      {"MAIL FROM", atMail, "Reason: MAIL failed: 553 5.7.1 Sender not allowed here"},
      {"RCPT TO", atRcpt, "Reason: RCPT failed: 553 5.1.1 No such mailbox"},
      {"MAIL FROM in hostile words", hostileAtMail, "Reason: MAIL failed: 553 " + kHostileReplyShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case, with its port given to the item again; the caught lines are
    // shared and have to be cleared.
    TestServer refusing;
    ASSERT_TRUE(StartSmtpServer(refusing, (base / "mail").string(), c.options));
    item->port = AnsiString(std::to_string(refusing.Port()));
    shell.lines.clear();
    EXPECT_FALSE(Deliver());
    EXPECT_EQ(shell.lines, (std::vector<std::string>{"Sending mail to " + item->addresses.str() + " ...", c.reason,
                                                     "Failed !"}));
    EXPECT_EQ(LineWithControl(shell.lines), "");
    EXPECT_FALSE(fs::exists(base / "mail" / "1.eml"));
  }
}

// A report file that does not read (the process's memory at address 0 reads
// as an input/output error) fails the delivery, naming the file, and sends
// nothing: packed or attached empty, it would go out as if it were the report.
TEST_F(MailDeliveryTest, AReportFileThatDoesNotReadFailsTheDelivery) {
  Serve();
  const std::string unreadable = (report / "unreadable.html").string();
  // The link's name has a dot and no hash sign, so the listing takes it as a report file like any
  // other.
  fs::create_symlink("/proc/self/mem", unreadable);
  // With zip the read fails while packing, without it while attaching, and each way has its own
  // wording.
  const struct {
    const char* archiveType;
    std::string reason;
  } cases[] = {
      {"zip", "Reason: a report file could not be read: " + unreadable},
      {"", "Reason: Cannot read " + unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archiveType);
    shell.lines.clear();
    item->archiveType = c.archiveType;
    EXPECT_FALSE(Deliver());
    EXPECT_EQ(shell.lines.back(), "Failed !");
    EXPECT_NE(std::find(shell.lines.begin(), shell.lines.end(), c.reason), shell.lines.end());
    EXPECT_FALSE(fs::exists(base / "mail" / "1.eml"));
  }
}

TEST_F(MailDeliveryTest, NoRecipientIsTheServersRefusal) {
  Serve();
  // No word here holds an @, so the mail has no recipient at all.
  item->addresses = "nobody here";
  EXPECT_FALSE(Deliver());
  EXPECT_EQ(shell.lines.back(), "Failed !");
  EXPECT_FALSE(fs::exists(base / "mail" / "1.eml"));
}

}  // namespace
