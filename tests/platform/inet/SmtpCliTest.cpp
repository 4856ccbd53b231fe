/*
 * Drives TSmtpCli through Open, Mail and Quit against a local mail server that stores each
 * accepted mail as an .eml file with an .env file for its envelope. Requests report their end
 * through OnRequestDone, which the fixture appends to a list. Wait pumps ProcessEvents until that
 * list grows and returns the error number, 0 meaning success. So a test starts one request, waits
 * for it, and only then starts the next. The server is started by the test itself, because some
 * tests need a login, a special reply or no server at all.
 */
#include "platform/inet/SmtpCli.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;

class SmtpCliTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv_smtpXXXXXX";
    base = mkdtemp(pattern);
    fs::create_directories(base / "mail");
    client.Host = "127.0.0.1";
    client.SignOn = "reports@example.org";
    // The handler captures the fixture and only records, so a test can check both the kind of
    // request and its result after the event.
    client.OnRequestDone = [this](TSmtpCli*, TSmtpRequest r, int e) { done.push_back({r, e}); };
  }
  void TearDown() override {
    server.Stop();
    fs::remove_all(base);
  }
  // With the default empty user and password the tests mail without logging in. The server picks
  // its port, so client.Port can be set only after the start.
  void Serve(const std::string& user = "", const std::string& password = "") {
    ASSERT_TRUE(StartSmtpServer(server, (base / "mail").string(), user, password));
    client.Port = AnsiString(std::to_string(server.Port()));
  }
  // Waits for the one completion of the request just started.
  int Wait() {
    // The count is taken on entry, so the completion must be delivered by ProcessEvents in the
    // loop below. One delivered before this line would not be noticed, and the loop has no time
    // limit.
    const size_t before = done.size();
    while (done.size() == before) {
      if (!client.ProcessEvents()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done.back().second;
  }

  fs::path base;
  TestServer server;
  TSmtpCli client;
  std::vector<std::pair<TSmtpRequest, int>> done;
};

TEST_F(SmtpCliTest, MailWithAnAttachmentArrivesWithEnvelopeAndHeaders) {
  Serve();
  std::ofstream(base / "index.html", std::ios::binary) << "<html>report</html>";
  client.FromName = "reports@example.org";
  client.HdrFrom = "Report engine <reports@example.org>";
  client.HdrTo = "a@example.org, b@example.org";
  client.HdrSubject = "Weekly";
  // RcptName and FromName make the envelope, while HdrFrom and HdrTo are only text in the message.
  // That is why the .env file below holds bare addresses and the .eml file the display name.
  client.RcptName = {"a@example.org", "b@example.org"};
  client.MailMessage = {"Hello", "second line"};
  client.EmailFiles = {AnsiString((base / "index.html").string())};
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Mail();
  EXPECT_EQ(Wait(), 0);
  client.Quit();
  EXPECT_EQ(Wait(), 0);
  // Completions are listed in order: index 0 is Open, 1 is Mail, 2 is Quit.
  EXPECT_EQ(done[1].first, TSmtpRequest::smtpMail);
  EXPECT_EQ(ReadAll(base / "mail" / "1.env"), "reports@example.org\na@example.org\nb@example.org\n");
  const std::string msg = ReadAll(base / "mail" / "1.eml");
  EXPECT_NE(msg.find("Subject: Weekly"), std::string::npos);
  EXPECT_NE(msg.find("To: a@example.org, b@example.org"), std::string::npos);
  EXPECT_NE(msg.find("From: Report engine <reports@example.org>"), std::string::npos);
  // Only the last part of the path is sent as the file name, not the temporary folder.
  EXPECT_NE(msg.find("filename=\"index.html\""), std::string::npos);
  // The file has 19 bytes: six groups of three and one byte over, which gives 28 characters ending
  // in "==".
  EXPECT_NE(msg.find("PGh0bWw+cmVwb3J0PC9odG1sPg=="), std::string::npos);  // the file in base64
  EXPECT_NE(msg.find("second line"), std::string::npos);
}

TEST_F(SmtpCliTest, QuitIsAnsweredByTheServerAndAnErrorAnswerFailsIt) {
  SmtpServerOptions options;
  options.quitReply = "554 5.3.0 Not leaving";
  ASSERT_TRUE(StartSmtpServer(server, (base / "mail").string(), options));
  client.Port = AnsiString(std::to_string(server.Port()));
  client.RcptName = {"a@example.org"};
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Mail();
  EXPECT_EQ(Wait(), 0);
  client.Quit();
  // The reply code of the server becomes the error number of the request, and StatusCode holds the
  // same value.
  EXPECT_EQ(Wait(), 554);
  EXPECT_EQ(done.back().first, TSmtpRequest::smtpQuit);
  EXPECT_EQ(client.StatusCode, 554);
  EXPECT_FALSE(client.ErrorMessage.IsEmpty());
  // The mail itself went out before.
  EXPECT_TRUE(fs::exists(base / "mail" / "1.eml"));

  // Without a mail before it, QUIT still reaches the server on a connection of its own.
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Quit();
  EXPECT_EQ(Wait(), 554);
}

TEST_F(SmtpCliTest, LoginWhenAUserNameIsSet) {
  Serve("bob", "secret");
  client.RcptName = {"a@example.org"};
  client.FromName = "bob@example.org";
  // Open succeeds without a user name even though the server wants a login; the refusal comes only
  // with the mail.
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Mail();
  EXPECT_EQ(Wait(), 530);  // the server wants a login first
  client.Username = "bob";
  client.Password = "wrong";
  client.Open();
  // The login is part of Open, so a wrong password fails there. The same client can then be opened
  // again with the right one.
  EXPECT_EQ(Wait(), 535);
  client.Password = "secret";
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Mail();
  EXPECT_EQ(Wait(), 0);
  EXPECT_TRUE(fs::exists(base / "mail" / "1.eml"));
}

TEST_F(SmtpCliTest, NoServerFailsTheOpenAndMailNeedsIt) {
  const RefusingLocalPort nothing;
  client.Port = AnsiString(std::to_string(nothing.Port()));
  client.Open();
  EXPECT_EQ(Wait(), smtpErrTransport);
  client.Mail();
  // Without a connection Mail and Quit still complete through the event, with an error number of
  // their own instead of an exception.
  EXPECT_EQ(Wait(), smtpErrNotConnected);
  client.Quit();
  EXPECT_EQ(Wait(), smtpErrNotConnected);
}

TEST_F(SmtpCliTest, AMissingAttachmentFailsTheMail) {
  Serve();
  client.RcptName = {"a@example.org"};
  client.EmailFiles = {AnsiString((base / "gone.html").string())};
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Mail();
  // Only failure is required here, not a particular number. The absent .eml file shows that no
  // mail was delivered without its attachment.
  EXPECT_NE(Wait(), 0);
  EXPECT_FALSE(fs::exists(base / "mail" / "1.eml"));
}

TEST_F(SmtpCliTest, AMailWithoutRecipientsIsRefused) {
  Serve();
  client.Open();
  EXPECT_EQ(Wait(), 0);
  client.Mail();
  EXPECT_EQ(Wait(), smtpErrNoRecipient);
  EXPECT_FALSE(fs::exists(base / "mail" / "1.eml"));
}

TEST(SmtpCliPort, NumbersAndServiceNames) {
  EXPECT_EQ(TSmtpCli::PortNumber("smtp"), 25);
  EXPECT_EQ(TSmtpCli::PortNumber("2525"), 2525);
  // Empty text means the default port 25, while 0 marks a name that could not be resolved.
  EXPECT_EQ(TSmtpCli::PortNumber(""), 25);
  EXPECT_EQ(TSmtpCli::PortNumber("no-such-service"), 0);
}

}  // namespace
