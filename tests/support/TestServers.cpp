/*
 * Starts the helper servers of the network tests as child processes and makes the certificates for
 * those that speak TLS. The Start...Server functions turn their arguments into a command line with
 * "0" as the port and pass it to TestServer::Start. That spawns the program with the write end of
 * a pipe on descriptor 3 and blocks until a port line arrives there, so a true result means the
 * port is known. TestServer::Stop ends and reaps the child, and Start calls it too, before a new
 * launch and when no port came. The certificate functions instead run openssl to its end, one step
 * after another.
 */
#include "tests/support/TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

#ifndef ORVANTA_TEST_SUPPORT_DIR
// Relative, so this fallback finds the scripts only when the tests run from the top of the source
// tree.
#define ORVANTA_TEST_SUPPORT_DIR "tests/support"
#endif

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Port and address are stored in network byte order. Port 0 asks the system for a free port when
// the address is bound.
sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

// Binds to port 0 and then asks getsockname which port the system picked. If any step fails, port_
// stays 0.
RefusingLocalPort::RefusingLocalPort() {
  // Close-on-exec keeps the socket out of programs started meanwhile; a child that inherited it
  // would hold the port after this object has gone.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port_ = ntohs(a.sin_port);
}

RefusingLocalPort::~RefusingLocalPort() {
  if (fd_ >= 0) close(fd_);
}

namespace {

// A pipe whose ends are both above the descriptors a child is handed, and
// closed in every other program this process starts.
bool PortPipe(int ends[2]) {
  int raw[2];
  if (pipe2(raw, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    // Takes the lowest free descriptor from 10 up. Were the write end already number 3, the dup2
    // onto 3 in Start would be a dup2 onto itself, which leaves close-on-exec set.
    ends[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, 10);
    // Closed even when the duplication failed, so from here on only ends[] needs cleaning up.
    close(raw[i]);
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  // One duplication may have worked while the other failed; the caller gets no descriptors on
  // false, so that one is closed here.
  for (int i = 0; i < 2; ++i)
    if (ends[i] >= 0) close(ends[i]);
  return false;
}

// The port line a starting server writes: its digits up to the line end;
// 0 when the pipe closed first or nothing came within the wait.
int ReadPort(int fd, std::chrono::seconds wait) {
  // One deadline covers the whole line: interrupted calls and partial reads go round the loop
  // again without lengthening the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the time ran out, a negative value an error other than an interruption.
    if (ready <= 0) return 0;
    char chunk[32];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means that no write end is open any more, as when the child ended without
    // naming a port.
    if (n <= 0) return 0;
    line.append(chunk, size_t(n));
    const size_t end = line.find('\n');
    // A pipe may deliver the line in pieces: "40" and then "213\n" still give 40213.
    if (end == std::string::npos) continue;
    const int port = std::atoi(line.substr(0, end).c_str());
    // Text without leading digits becomes 0 in atoi, and a number such as 70000 is out of range;
    // both count as no port.
    return port > 0 && port < 65536 ? port : 0;
  }
}

// A server that takes longer than this to listen has hung; python and its
// libraries start in far less even on a machine many times over busy.
constexpr std::chrono::seconds kLongestStart{60};

}  // namespace

bool TestServer::Start(const std::vector<std::string>& argv) {
  // A child from an earlier Start is ended and reaped first, or its pid would be overwritten and
  // lost.
  Stop();
  int ends[2];
  if (!PortPipe(ends)) return false;
  std::vector<char*> args;
  // posix_spawn wants char* but does not write to the strings. The pointers lead into argv, which
  // outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on 3 is made without close-on-exec, so it survives into the server, while both
  // original ends close there.
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  pid_t pid = -1;
  // posix_spawn returns its error number directly, so any value but 0 is a failure.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Must come before ReadPort: with this copy open, a child that dies early would never show as
  // end of file, and the wait would last the full minute.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return false;
  }
  // Set before the wait, so that Stop can reach the child when no port comes.
  pid_ = pid;
  port_ = ReadPort(ends[0], kLongestStart);
  close(ends[0]);
  if (port_ != 0) return true;
  Stop();
  return false;
}

// Asks with SIGTERM, looks up to 100 times at 20 ms intervals, about 2 seconds, and then uses
// SIGKILL. Without a child it returns at once, so repeated calls do no harm.
void TestServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    // With WNOHANG the result is 0 while the child still runs and its pid once it is reaped. After
    // that the system may reuse the number, so pid_ is reset and no later call signals a strange
    // process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  // This wait may block, because SIGKILL cannot be caught or ignored.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

namespace {

// Runs a program to its end with no input or output; true when it exited 0.
bool RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // WIFEXITED is tested first because a program ended by a signal has no exit code to read.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kOpenssl = "/usr/bin/openssl";

// Writes base.key and a self-signed base.pem, valid for 3 days. The key has no passphrase
// (-nodes), so nothing has to answer a prompt.
bool MakeAuthority(const std::string& base, const std::string& name) {
  return RunQuietly({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", base + ".key", "-out", base + ".pem", "-days", "3", "-subj",
                     "/CN=" + name});
}

bool MakeServer(const std::string& base, const std::string& authority, const std::string& extensions) {
  return RunQuietly({kOpenssl, "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=127.0.0.1"}) &&
         RunQuietly({kOpenssl, "x509", "-req", "-in", base + ".csr", "-CA", authority + ".pem", "-CAkey",
                     authority + ".key", "-CAcreateserial", "-out", base + ".pem", "-days", "3", "-extfile",
                     extensions});
}

}  // namespace

bool MakeTestCertificates(const std::string& folder, TestCertificates& made) {
  std::error_code ec;
  // The error code is not looked at: without the folder, openssl cannot write its files and the
  // function returns false further down.
  std::filesystem::create_directories(folder, ec);
  const std::string extensions = folder + "/server.ext";
  // The unnamed stream closes at the end of this statement, so the file is complete before openssl
  // reads it.
  std::ofstream(extensions) << "basicConstraints=CA:FALSE\n"
                               "keyUsage=critical,digitalSignature,keyEncipherment\n"
                               "extendedKeyUsage=serverAuth\n"
                               "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  const std::string authority = folder + "/authority", stranger = folder + "/stranger";
  // Both authorities come before the servers they sign. The first failure ends the chain and
  // leaves made as it was.
  if (!MakeAuthority(authority, "Orvanta Test Authority") || !MakeAuthority(stranger, "Stranger Authority") ||
      !MakeServer(folder + "/server", authority, extensions) ||
      !MakeServer(folder + "/stranger-server", stranger, extensions))
    return false;
  made.authority = authority + ".pem";
  made.signedServer = {folder + "/server.pem", folder + "/server.key"};
  made.strangerServer = {folder + "/stranger-server.pem", folder + "/stranger-server.key"};
  return true;
}

bool StartFtpServer(TestServer& server, const std::string& root, const std::string& user,
                    const std::string& password, const TlsFiles* tls) {
  FtpServerOptions options;
  options.tls = tls;
  return StartFtpServer(server, root, user, password, options);
}

bool StartFtpServer(TestServer& server, const std::string& root, const std::string& user,
                    const std::string& password, const FtpServerOptions& options) {
  std::vector<std::string> argv = {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/ftp_server.py"};
  // An option reaches the command line only when it differs from its default. For the counts, -1
  // means absent and 0 is a real value: renameLimit 0 gives --rename-limit=0, while -1 adds
  // nothing.
  if (options.noRename) argv.push_back("--no-rename");
  if (options.noListing) argv.push_back("--no-listing");
  if (!options.refuseStore.empty()) argv.push_back("--refuse-store=" + options.refuseStore);
  if (options.renameLimit >= 0) argv.push_back("--rename-limit=" + std::to_string(options.renameLimit));
  if (options.renameOntoFreeOnly) argv.push_back("--rename-onto-free-only");
  if (options.firstRename450) argv.push_back("--first-rename-450");
  if (!options.storeExtensions.empty()) argv.push_back("--store-extensions=" + options.storeExtensions);
  if (options.noDelete) argv.push_back("--no-delete");
  if (!options.replyAfterData.empty()) argv.push_back("--reply-after-data=" + options.replyAfterData);
  if (options.silentAfterRenames >= 0)
    argv.push_back("--silent-after-renames=" + std::to_string(options.silentAfterRenames));
  if (options.closeAfterRenames >= 0)
    argv.push_back("--close-after-renames=" + std::to_string(options.closeAfterRenames));
  if (!options.refuseStoreExactly.empty()) argv.push_back("--refuse-store-exactly=" + options.refuseStoreExactly);
  if (!options.refuseRenameInAfter.empty()) argv.push_back("--refuse-rename-in-after=" + options.refuseRenameInAfter);
  if (!options.lateReply.empty()) argv.push_back("--late-reply=" + options.lateReply);
  if (!options.lateRename.empty()) argv.push_back("--late-rename=" + options.lateRename);
  if (options.dieAfterRnto >= 0) argv.push_back("--die-after-rnto=" + std::to_string(options.dieAfterRnto));
  if (options.dieOnStor >= 0) argv.push_back("--die-on-stor=" + std::to_string(options.dieOnStor));
  if (options.silentAfterStores >= 0)
    argv.push_back("--silent-after-stores=" + std::to_string(options.silentAfterStores));
  if (options.stor150And550) argv.push_back("--stor-150-550");
  if (!options.closeWith421.empty()) argv.push_back("--close-with-421=" + options.closeWith421);
  if (!options.replyWith.empty()) argv.push_back("--reply-with=" + options.replyWith);
  if (!options.nlst.empty()) argv.push_back("--nlst=" + options.nlst);
  if (options.sizeForEveryName) argv.push_back("--size-for-every-name");
  if (!options.commandLog.empty()) argv.push_back("--command-log=" + options.commandLog);
  // The positional arguments keep this order: port, root, user, password, and then certificate and
  // key when TLS is wanted.
  for (const std::string& a : {std::string("0"), root, user, password}) argv.push_back(a);
  if (options.tls) {
    argv.push_back(options.tls->cert);
    argv.push_back(options.tls->key);
  }
  return server.Start(argv);
}

bool StartHttpServer(TestServer& server, const std::string& root, const std::string& user,
                     const std::string& password) {
  std::vector<std::string> argv = {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/http_server.py", "0", root};
  // Without a user name the password is dropped as well.
  if (!user.empty()) {
    argv.push_back(user);
    argv.push_back(password);
  }
  return server.Start(argv);
}

bool StartHttpReasonServer(TestServer& server, const std::string& reason) {
  // The reason travels as one argument with no shell between, so spaces and control characters
  // arrive unchanged.
  return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/http_reason_server.py", "0", reason});
}

bool StartSilentServer(TestServer& server, const std::string& requestLog) {
  return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/silent_server.py", "0", requestLog});
}

bool StartHttpsServer(TestServer& server, const std::string& root, const TlsFiles& tls) {
  return server.Start(
      {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/https_server.py", "0", root, tls.cert, tls.key});
}

bool StartSmtpServer(TestServer& server, const std::string& outDir, const std::string& user,
                     const std::string& password) {
  SmtpServerOptions options;
  options.user = user;
  options.password = password;
  return StartSmtpServer(server, outDir, options);
}

bool StartSmtpServer(TestServer& server, const std::string& outDir, const SmtpServerOptions& options) {
  std::vector<std::string> argv = {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/smtp_sink.py", "0",
                                   outDir};
  // The login is a positional pair, given only with a user name; a password alone is ignored.
  if (!options.user.empty()) {
    argv.push_back(options.user);
    argv.push_back(options.password);
  }
  if (options.tls) {
    argv.push_back("--cert=" + options.tls->cert);
    argv.push_back("--key=" + options.tls->key);
  }
  if (!options.quitReply.empty()) argv.push_back("--quit-reply=" + options.quitReply);
  if (!options.mailReply.empty()) argv.push_back("--mail-reply=" + options.mailReply);
  if (!options.rcptReply.empty()) argv.push_back("--rcpt-reply=" + options.rcptReply);
  return server.Start(argv);
}
