// Real servers for the network tests, started with Debian's own interpreter on
// a free 127.0.0.1 port and stopped when the object goes (also when a test
// fails half-way).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TestServer {
public:
  TestServer() = default;
  ~TestServer() { Stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Starts argv (argv[0] a path) and waits until it tells the port it
  // listens on (tests/support/listening.py): the server binds a port the
  // system picks, so no other server can hold it, and it is ready once it
  // says so. False when the process ended or closed without a port, or gave
  // none within a wait that a loaded machine does not outlast.
  bool Start(const std::vector<std::string>& argv);
  void Stop();
  int Port() const { return port_; }
  bool Running() const { return pid_ > 0; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens, for as long as the object
// lives: it is bound and never listens, so a connection to it is refused,
// and no server started meanwhile (by this test or one beside it) can take it.
class RefusingLocalPort {
public:
  RefusingLocalPort();
  ~RefusingLocalPort();
  RefusingLocalPort(const RefusingLocalPort&) = delete;
  RefusingLocalPort& operator=(const RefusingLocalPort&) = delete;

  int Port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

// A server's certificate and key, both PEM files.
struct TlsFiles {
  std::string cert;
  std::string key;
};

// What MakeTestCertificates makes: a certificate authority of the test, a
// server certificate it signed for 127.0.0.1 and localhost, and one for the
// same names signed by a stranger authority nobody trusts.
struct TestCertificates {
  std::string authority;  // the test authority's certificate, to trust
  TlsFiles signedServer;
  TlsFiles strangerServer;
};

// Makes them in folder (created) with the openssl program; false when any
// step failed.
bool MakeTestCertificates(const std::string& folder, TestCertificates& made);

// pyftpdlib serving root for one user with every permission; with tls, only
// over TLS (AUTH TLS required, data connections protected).
bool StartFtpServer(TestServer& server, const std::string& root, const std::string& user,
                    const std::string& password, const TlsFiles* tls = nullptr);

struct FtpServerOptions {
  const TlsFiles* tls = nullptr;
  bool noRename = false;     // the user may not rename: RNFR is answered 550
  bool noListing = false;    // the user may not list: NLST, LIST and SIZE are answered 550
  std::string refuseStore;   // every STOR of a file whose name holds this is answered 550
  int renameLimit = -1;      // after this many renames every RNTO is answered 550 (-1: no limit)
  bool renameOntoFreeOnly = false;  // an RNTO onto a name that exists is answered 550
  bool firstRename450 = false;      // the first RNTO is answered 450
  // "html,gif[:CODE]": STOR of a name with another extension is answered
  // CODE (553 unless given), as by a server with a naming rule.
  std::string storeExtensions;
  bool noDelete = false;     // every DELE is answered 550
  // "CODE[:TEXT]": every STOR of a name holding TEXT (every STOR without
  // TEXT) takes the data, keeps its first 100 bytes and is answered CODE, as
  // by a server whose disk filled up during the transfer.
  std::string replyAfterData;
  int silentAfterRenames = -1;      // after this many renames the server answers nothing more
  int closeAfterRenames = -1;       // after this many renames the server closes every connection
  std::string refuseStoreExactly;   // a STOR of this one name is answered 550; its temporaries are stored
  // "N[:CODE]": after N files that came by STOR were renamed onto their own
  // names, each further such RNTO is answered CODE (550 unless given).
  std::string refuseRenameInAfter;
  // "CMD:N:SECONDS", or several joined by ",": the Nth CMD (0: every one)
  // is done and its final reply given only SECONDS later, as by a slow server.
  std::string lateReply;
  // "N:SECONDS": the Nth RNTO (0: every one) is done, as the server's rules
  // then allow, and answered only SECONDS later.
  std::string lateRename;
  int dieAfterRnto = -1;        // the server does its Nth RNTO and ends without a reply
  int dieOnStor = -1;           // the server ends on its Nth STOR, before making the file
  int silentAfterStores = -1;   // after this many files came by STOR the server answers nothing more
  bool stor150And550 = false;   // every STOR is answered 150 and 550 at once, and no file is made
  std::string closeWith421;     // every such command is answered 421 and its connection closed
  // "CMD:REPLY": every CMD is answered with the line REPLY, control
  // characters and all, and nothing is done.
  std::string replyWith;
  // How NLST lists: "empty" (no name), "long" (in the form of LIST),
  // "first:N" (the folder's first N names in name order); empty: as usual.
  std::string nlst;
  bool sizeForEveryName = false;  // every SIZE is answered with a size, name there or not
  std::string commandLog;         // a file each command goes to, "CMD arg" a line
};
bool StartFtpServer(TestServer& server, const std::string& root, const std::string& user,
                    const std::string& password, const FtpServerOptions& options);
// A server like python3 -m http.server serving root; with a user name, one
// that serves only requests with that basic login and answers others 401.
bool StartHttpServer(TestServer& server, const std::string& root, const std::string& user = "",
                     const std::string& password = "");
// A server that answers every GET with 404 and the reason phrase given,
// control characters and all.
bool StartHttpReasonServer(TestServer& server, const std::string& reason);
// A server that accepts every connection and never answers it (a stuck peer):
// the first line each client sends is appended to requestLog.
bool StartSilentServer(TestServer& server, const std::string& requestLog);
// http.server serving root over https only.
bool StartHttpsServer(TestServer& server, const std::string& root, const TlsFiles& tls);

struct SmtpServerOptions {
  std::string user;      // with a user name the server requires that login
  std::string password;
  const TlsFiles* tls = nullptr;  // STARTTLS offered and required before anything else
  std::string quitReply;          // the answer to QUIT when not the usual "221 Bye"
  std::string mailReply;          // a refusal that answers MAIL FROM
  std::string rcptReply;          // a refusal that answers every RCPT TO
};
// aiosmtpd writing every received message to outDir as <n>.eml, with the
// envelope in <n>.env; with a user name it requires that login.
bool StartSmtpServer(TestServer& server, const std::string& outDir, const std::string& user = "",
                     const std::string& password = "");
bool StartSmtpServer(TestServer& server, const std::string& outDir, const SmtpServerOptions& options);
