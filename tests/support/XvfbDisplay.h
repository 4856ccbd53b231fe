// Xvfb for the tests that need a real X display: started on a display number
// it picks itself (-displayfd), so tests running side by side never meet;
// openbox where a test needs a window manager on it; and busy processes for
// the tests that must hold under a loaded machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts Xvfb with one screen of the given size ("1280x1024x24"), its
// messages into logPath; the display's name (":12"), empty when it cannot
// start. *pid is the server's process (-1 when none was started).
inline std::string StartXvfb(pid_t* pid, const std::string& screen, const std::string& logPath) {
  *pid = -1;
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    *pid = -1;
    close(fds[0]);
    return {};
  }
  // Xvfb writes its display number once it takes connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 500) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, size_t(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  return number.empty() ? std::string() : ":" + number;
}

// Ends a process the test started: SIGTERM, then SIGKILL when it lingers.
inline void StopProcess(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(*pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *pid = -1;
}

// Starts openbox, a small window manager, on the display; its messages into
// logPath. True once it manages windows: it touches readyFile when it has
// started. *pid is its process (-1 when none was started).
inline bool StartOpenbox(pid_t* pid, const std::string& display, const std::string& readyFile,
                         const std::string& logPath) {
  *pid = -1;
  unlink(readyFile.c_str());
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) envText.push_back(*e);
  envText.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {"openbox", "--sm-disable", "--startup", "touch " + readyFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawnp(pid, "openbox", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    *pid = -1;
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat st;
  while (stat(readyFile.c_str(), &st) != 0) {
    if (std::chrono::steady_clock::now() > end || waitpid(*pid, nullptr, WNOHANG) == *pid) {
      StopProcess(pid);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Keeps every processor busy while it lives: one spinning shell per
// processor, started at once and ended with it (or with the test's process,
// should that end without its clean-up).
class BusyProcessors {
public:
  BusyProcessors() {
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      char sh[] = "sh", c[] = "-c", loop[] = "while kill -0 $PPID 2>/dev/null; do :; done";
      char* argv[] = {sh, c, loop, nullptr};
      pid_t pid = -1;
      if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) == 0) pids_.push_back(pid);
    }
  }
  ~BusyProcessors() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  BusyProcessors(const BusyProcessors&) = delete;
  BusyProcessors& operator=(const BusyProcessors&) = delete;
  size_t Count() const { return pids_.size(); }

private:
  std::vector<pid_t> pids_;
};

}  // namespace testsupport
