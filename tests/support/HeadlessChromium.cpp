#include "tests/support/HeadlessChromium.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/FileBytes.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";
// A run still going after this long has hung: it is stopped and counts as failed.
constexpr auto kLongestRun = std::chrono::minutes(2);

}  // namespace

struct HeadlessChromium::Running {
  pid_t pid = -1;
  fs::path profile;
};

HeadlessChromium::HeadlessChromium(std::string work) : work_(std::move(work)) {
  std::error_code ec;
  fs::create_directories(work_, ec);
}

HeadlessChromium::Running HeadlessChromium::Start(const std::vector<std::string>& args) {
  Running running;
  running.profile = fs::path(work_) / ("run" + std::to_string(++runs_));
  std::error_code ec;
  fs::remove_all(running.profile, ec);
  fs::create_directories(running.profile, ec);
  std::vector<std::string> argv = {kChromium,
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + (running.profile / "profile").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const std::string out = (running.profile / "stdout.txt").string();
  const std::string err = (running.profile / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A group of its own, so a hung browser goes with all its helper processes.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  if (posix_spawn(&running.pid, raw[0], &actions, &attributes, raw.data(), environ) != 0) running.pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return running;
}

bool HeadlessChromium::Finish(Running& running, std::string* out) {
  bool ok = false;
  if (running.pid > 0) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(running.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
      kill(-running.pid, SIGKILL);
      waitpid(running.pid, &status, 0);
    } else {
      ok = done == running.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    running.pid = -1;
  }
  if (out) *out = ReadAll(running.profile / "stdout.txt");
  std::error_code ec;
  fs::remove_all(running.profile, ec);
  return ok;
}

bool HeadlessChromium::Works() {
  std::string dom;
  return DumpDom("data:text/html,<p>chromium%20works</p>", 400, 300, dom) &&
         dom.find("chromium works") != std::string::npos;
}

bool HeadlessChromium::DumpDom(const std::string& url, int width, int height, std::string& dom) {
  Running running = Start(
      {"--window-size=" + std::to_string(width) + "," + std::to_string(height), "--dump-dom", url});
  return Finish(running, &dom);
}

std::vector<std::string> HeadlessChromium::TakeScreenshots(const std::vector<Shot>& shots, int parallel) {
  std::vector<std::string> failed;
  for (size_t first = 0; first < shots.size(); first += size_t(parallel)) {
    const size_t end = std::min(shots.size(), first + size_t(parallel));
    std::vector<Running> batch;
    for (size_t i = first; i < end; ++i) {
      const Shot& shot = shots[i];
      std::error_code ec;
      fs::remove(shot.png, ec);
      batch.push_back(Start({"--window-size=" + std::to_string(shot.width) + "," + std::to_string(shot.height),
                             "--screenshot=" + shot.png, shot.url}));
    }
    for (size_t i = first; i < end; ++i)
      if (!Finish(batch[i - first], nullptr) || !fs::exists(shots[i].png)) failed.push_back(shots[i].png);
  }
  return failed;
}

}  // namespace testsupport
