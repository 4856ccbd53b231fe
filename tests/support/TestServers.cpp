#include "tests/support/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

bool StartFtpServer(TestServer& server, const std::string& root, const std::string& user,
                    const std::string& password) {
  const int port = FreeLocalPort();
  return server.Start({kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/ftp_server.py",
                       std::to_string(port), root, user, password},
                      port);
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

bool StartSmtpServer(TestServer& server, const std::string& outDir, const std::string& user,
                     const std::string& password) {
  const int port = FreeLocalPort();
  std::vector<std::string> argv = {kPython, std::string(ORVANTA_TEST_SUPPORT_DIR) + "/smtp_sink.py",
                                   std::to_string(port), outDir};
  if (!user.empty()) {
    argv.push_back(user);
    argv.push_back(password);
  }
  return server.Start(argv, port);
}
