#include "tests/support/TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

#ifndef ORVANTA_TEST_SUPPORT_DIR
#define ORVANTA_TEST_SUPPORT_DIR "tests/support"
#endif

namespace {

constexpr const char* kPython = "/usr/bin/python3";

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

int FreeLocalPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a = Loopback(0);
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

bool PortAccepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

bool TestServer::Start(const std::vector<std::string>& argv, int port) {
  Stop();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  pid_ = pid;
  port_ = port;
  for (int i = 0; i < 300; ++i) {
    if (PortAccepts(port)) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Stop();
  return false;
}

void TestServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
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
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kOpenssl = "/usr/bin/openssl";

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
  std::filesystem::create_directories(folder, ec);
  const std::string extensions = folder + "/server.ext";
  std::ofstream(extensions) << "basicConstraints=CA:FALSE\n"
                               "keyUsage=critical,digitalSignature,keyEncipherment\n"
                               "extendedKeyUsage=serverAuth\n"
                               "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  const std::string authority = folder + "/authority", stranger = folder + "/stranger";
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
  const int port = FreeLocalPort();
  std::vector<std::string> argv = {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/ftp_server.py"};
  if (options.noRename) argv.push_back("--no-rename");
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
  for (const std::string& a : {std::to_string(port), root, user, password}) argv.push_back(a);
  if (options.tls) {
    argv.push_back(options.tls->cert);
    argv.push_back(options.tls->key);
  }
  return server.Start(argv, port);
}

bool StartHttpServer(TestServer& server, const std::string& root, const std::string& user,
                     const std::string& password) {
  const int port = FreeLocalPort();
  if (!user.empty())
    return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/http_auth_server.py",
                         std::to_string(port), root, user, password},
                        port);
  return server.Start({kPython, "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1",
                       "--directory", root},
                      port);
}

bool StartHttpReasonServer(TestServer& server, const std::string& reason) {
  const int port = FreeLocalPort();
  return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/http_reason_server.py",
                       std::to_string(port), reason},
                      port);
}

bool StartSilentServer(TestServer& server, const std::string& requestLog) {
  const int port = FreeLocalPort();
  return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/silent_server.py", std::to_string(port),
                       requestLog},
                      port);
}

bool StartHttpsServer(TestServer& server, const std::string& root, const TlsFiles& tls) {
  const int port = FreeLocalPort();
  return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/https_server.py", std::to_string(port),
                       root, tls.cert, tls.key},
                      port);
}

bool StartSmtpServer(TestServer& server, const std::string& outDir, const std::string& user,
                     const std::string& password) {
  SmtpServerOptions options;
  options.user = user;
  options.password = password;
  return StartSmtpServer(server, outDir, options);
}

bool StartSmtpServer(TestServer& server, const std::string& outDir, const SmtpServerOptions& options) {
  const int port = FreeLocalPort();
  std::vector<std::string> argv = {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/smtp_sink.py",
                                   std::to_string(port), outDir};
  if (!options.user.empty()) {
    argv.push_back(options.user);
    argv.push_back(options.password);
  }
  if (options.tls) {
    argv.push_back("--cert=" + options.tls->cert);
    argv.push_back("--key=" + options.tls->key);
  }
  if (!options.quitReply.empty()) argv.push_back("--quit-reply=" + options.quitReply);
  return server.Start(argv, port);
}
