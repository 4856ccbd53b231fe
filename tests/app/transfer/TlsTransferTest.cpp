// Transfers over TLS against real servers on 127.0.0.1 whose certificates a
// test authority signed: an FTP server that speaks only TLS, an https server
// and a mail server that requires STARTTLS. The program trusts the test
// authority only through the setting that names an extra authority; a server
// signed by another authority, or any server while that setting is absent,
// is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/CurlGlobal.h"
#include "platform/inet/FtpClient.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestServers.h"

using testsupport::EnvScope;

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// The one file a download stored in folder (its name carries a time stamp).
std::string OnlyFileIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  return files.size() == 1 ? ReadAll(files[0]) : "files: " + std::to_string(files.size());
}

class TlsTransfer : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv_tlsXXXXXX";
    base = mkdtemp(pattern);
    ASSERT_TRUE(MakeTestCertificates((base / "certs").string(), certs));
    root = std::make_unique<EnvScope>("ORVANTA_ROOT", base.string());
    trust = std::make_unique<EnvScope>(kExtraAuthorityVariable, certs.authority);
    WriteAll(base / "server" / "logs" / "access_log", "a log over TLS\n");
    WriteAll(base / "rep_files" / "index.html", "<html>report</html>");
    WriteAll(base / "rep_files" / "img" / "bar.gif", "GIF89a");
    fs::create_directories(base / "server" / "www");
    fs::create_directories(base / "mail");
    targets.reportPath = "%REP_FOLDER%";
  }
  void TearDown() override {
    SetTransferStopFlag(nullptr);
    server.Stop();
    fs::remove_all(base);
  }

  bool ServeFtp(const TlsFiles& tls) {
    if (!StartFtpServer(server, (base / "server").string(), "bob", "secret", &tls)) return false;
    ftp.SetDefaults();
    ftp.server = "127.0.0.1";
    ftp.port = AnsiString(std::to_string(server.Port()));
    ftp.userName = "bob";
    ftp.password = "secret";
    ftp.localFolder = AnsiString((base / "local").string());
    ftp.catalogFile = AnsiString((base / "$catalog.txt").string());
    return true;
  }
  bool ServeHttps(const TlsFiles& tls) {
    if (!StartHttpsServer(server, (base / "server").string(), tls)) return false;
    http.SetDefaults();
    http.url = AnsiString("https://127.0.0.1:" + std::to_string(server.Port()) + "/logs/access_log");
    http.localFolder = AnsiString((base / "local").string());
    return true;
  }
  // A mail server that takes nothing before STARTTLS, and a login only over TLS.
  vMailProp* ServeMail(const TlsFiles& tls) {
    SmtpServerOptions options;
    options.user = "bob@example.org";
    options.password = "secret";
    options.tls = &tls;
    if (!StartSmtpServer(server, (base / "mail").string(), options)) return nullptr;
    auto* mail = static_cast<vMailProp*>(CreateSourceProperties("Mail", &targets));
    targets.items.Add(mail);
    mail->serverName = "127.0.0.1";
    mail->port = AnsiString(std::to_string(server.Port()));
    mail->userName = "bob@example.org";
    mail->password = "secret";
    mail->addresses = "admin@example.org";
    mail->archiveType = "";
    targets.ListFiles();
    return mail;
  }
  // Why a plain client of the same server was refused: libcurl's own text.
  std::string FtpRefusal() {
    TFtpClient client;
    client.HostName = "127.0.0.1";
    client.Port = AnsiString(std::to_string(server.Port()));
    client.UserName = "bob";
    client.PassWord = "secret";
    EXPECT_FALSE(client.Connect());
    return client.ErrorMessage.str();
  }

  fs::path base;
  TestCertificates certs;
  std::unique_ptr<EnvScope> root, trust;
  TestServer server;
  vRepTargeter targets;
  vFtpProp ftp;
  vHttpProp http;
  CaughtShellLink shell;
};

TEST_F(TlsTransfer, FtpDownloadAndUploadOverTls) {
  ASSERT_TRUE(ServeFtp(certs.signedServer));
  ftp.remotePath = "/logs/access_log";
  EXPECT_TRUE(ftp.FetchLogs()) << ::testing::PrintToString(shell.lines);
  EXPECT_EQ(OnlyFileIn(base / "local"), "a log over TLS\n");

  ftp.owner = &targets;
  ftp.remotePath = "/www";
  targets.ListFiles();
  EXPECT_TRUE(ftp.DeliverReport()) << ::testing::PrintToString(shell.lines);
  ftp.owner = nullptr;
  EXPECT_EQ(ReadAll(base / "server" / "www" / "index.html"), "<html>report</html>");
  EXPECT_EQ(ReadAll(base / "server" / "www" / "img" / "bar.gif"), "GIF89a");
}

TEST_F(TlsTransfer, HttpsDownload) {
  ASSERT_TRUE(ServeHttps(certs.signedServer));
  EXPECT_TRUE(http.FetchLogs()) << ::testing::PrintToString(shell.lines);
  EXPECT_EQ(OnlyFileIn(base / "local"), "a log over TLS\n");
}

TEST_F(TlsTransfer, MailOverStartTls) {
  vMailProp* mail = ServeMail(certs.signedServer);
  ASSERT_NE(mail, nullptr);
  EXPECT_TRUE(mail->DeliverReport()) << ::testing::PrintToString(shell.lines);
  EXPECT_EQ(ReadAll(base / "mail" / "1.parts" / "index.html"), "<html>report</html>");
}

// Each kind against a server the test authority did not sign, then against a
// signed one with the extra authority no longer named: both refused, and
// nothing moved.
TEST_F(TlsTransfer, AServerOfAnotherAuthorityIsRefused) {
  for (const bool stranger : {true, false}) {
    SCOPED_TRACE(stranger ? "signed by a stranger" : "extra authority not named");
    std::unique_ptr<EnvScope> untrusted;
    if (!stranger) untrusted = std::make_unique<EnvScope>(kExtraAuthorityVariable, nullptr);
    const TlsFiles& tls = stranger ? certs.strangerServer : certs.signedServer;

    ASSERT_TRUE(ServeFtp(tls));
    ftp.remotePath = "/logs/access_log";
    EXPECT_FALSE(ftp.FetchLogs());
    EXPECT_NE(FtpRefusal().find("certificate"), std::string::npos) << FtpRefusal();
    server.Stop();

    ASSERT_TRUE(ServeHttps(tls));
    shell.lines.clear();
    EXPECT_FALSE(http.FetchLogs());
    EXPECT_TRUE(shell.HasPart("certificate")) << ::testing::PrintToString(shell.lines);
    server.Stop();
    EXPECT_FALSE(fs::exists(base / "local"));

    targets.items.DeleteAll();
    vMailProp* mail = ServeMail(tls);
    ASSERT_NE(mail, nullptr);
    shell.lines.clear();
    EXPECT_FALSE(mail->DeliverReport());
    ASSERT_GE(shell.lines.size(), 2u);
    EXPECT_NE(shell.lines[shell.lines.size() - 2].find("certificate"), std::string::npos)
        << ::testing::PrintToString(shell.lines);
    EXPECT_FALSE(fs::exists(base / "mail" / "1.eml"));
    server.Stop();
  }
}

// An extra authority named by a file that adds none is said in one line
// naming the variable and the file, before the transfers of a list run; the
// https download still fails as without the variable. A file that reads says
// nothing, and neither does a list of disk items alone.
TEST_F(TlsTransfer, AnAuthorityFileThatAddsNothingIsSaid) {
  WriteAll(base / "empty.pem", "");
  WriteAll(base / "text.pem", "not a certificate\n");
  WriteAll(base / "key.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  fs::create_directories(base / "folder.pem");
  struct Case {
    const char* name;
    std::string file;
    std::string why;  // empty: the file reads
  };
  const Case cases[] = {
      {"missing", (base / "missing.pem").string(), "No such file or directory"},
      {"empty", (base / "empty.pem").string(), "the file is empty"},
      {"a folder", (base / "folder.pem").string(), "Is a directory"},
      {"text but no certificate", (base / "text.pem").string(), "the file holds no certificate"},
      {"a key, no certificate", (base / "key.pem").string(), "the file holds no certificate"},
      {"good", certs.authority, ""},
  };
  ASSERT_TRUE(ServeHttps(certs.signedServer));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvScope named(kExtraAuthorityVariable, c.file);
    fs::remove_all(base / "local");
    vLogSourcer sources;
    sources.items.DeleteAll();
    auto* item = static_cast<vHttpProp*>(CreateSourceProperties("HTTP", &sources));
    sources.items.Add(item);
    item->url = http.url;
    item->localFolder = http.localFolder;
    shell.lines.clear();
    const std::string said = "ORVANTA_CA_FILE names a file that adds no certificate authority; only the system's "
                             "are trusted: " + c.file + " (" + c.why + ")";
    if (c.why.empty()) {
      EXPECT_TRUE(sources.FetchAll()) << ::testing::PrintToString(shell.lines);
      EXPECT_FALSE(shell.HasPart("ORVANTA_CA_FILE")) << ::testing::PrintToString(shell.lines);
      continue;
    }
    EXPECT_FALSE(sources.FetchAll());
    ASSERT_FALSE(shell.lines.empty());
    EXPECT_EQ(shell.lines[0], said);
    EXPECT_EQ(std::count(shell.lines.begin(), shell.lines.end(), said), 1);
    EXPECT_TRUE(shell.HasPart("certificate")) << ::testing::PrintToString(shell.lines);
    EXPECT_FALSE(fs::exists(base / "local"));

    // Disk items never go online: nothing to say.
    vLogSourcer disks;
    disks.items.DeleteAll();
    disks.items.Add(CreateSourceProperties("Disk", &disks));
    shell.lines.clear();
    disks.FetchAll();
    EXPECT_FALSE(shell.HasPart("ORVANTA_CA_FILE")) << ::testing::PrintToString(shell.lines);
  }
}

}  // namespace
