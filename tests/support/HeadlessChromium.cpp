#include "tests/support/HeadlessChromium.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/DevToolsPipe.h"
#include "tests/support/FileBytes.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";
// A run still going after this long has hung: it is stopped and counts as failed.
constexpr auto kLongestRun = std::chrono::minutes(2);
// Likewise one step of a browser that takes the screenshots: a page that has
// not loaded after this long, say.
constexpr auto kLongestStep = std::chrono::seconds(120);

}  // namespace

struct HeadlessChromium::Running {
  pid_t pid = -1;
  fs::path profile;
};

HeadlessChromium::HeadlessChromium(std::string work) : work_(std::move(work)) {
  std::error_code ec;
  fs::create_directories(work_, ec);
}

HeadlessChromium::Running HeadlessChromium::Start(const std::vector<std::string>& args, int devTools) {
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
  if (devTools >= 0) {
    posix_spawn_file_actions_adddup2(&actions, devTools, 3);
    posix_spawn_file_actions_adddup2(&actions, devTools, 4);
  }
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

std::vector<std::string> HeadlessChromium::TakeScreenshots(const std::vector<Shot>& shots) {
  std::vector<std::string> failed;
  for (const Shot& shot : shots) {
    std::error_code ec;
    fs::remove(shot.png, ec);
  }
  if (shots.empty()) return failed;
  // Both ends above the descriptors the browser is handed, and closed in
  // every other program this process starts.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    for (const Shot& shot : shots) failed.push_back(shot.png);
    return failed;
  }
  const int mine = fcntl(pair[0], F_DUPFD_CLOEXEC, 10), theirs = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  close(pair[0]);
  close(pair[1]);
  Running running = Start({"--remote-debugging-pipe", "about:blank"}, theirs);
  if (theirs >= 0) close(theirs);
  DevToolsPipe browser(mine);

  std::string reply, session;
  bool alive = running.pid > 0 && mine >= 0 && theirs >= 0 &&
               browser.Call("Target.createTarget", "{\"url\":\"about:blank\"}", "", kLongestStep, &reply);
  const std::string target = DevToolsPipe::Field(reply, "targetId");
  alive = alive && !target.empty() &&
          browser.Call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}", "",
                       kLongestStep, &reply);
  session = DevToolsPipe::Field(reply, "sessionId");
  alive = alive && !session.empty() && browser.Call("Page.enable", "{}", session, kLongestStep);
  // As on a phone, a scroll bar takes no width from the page: the window is
  // as tall as the checker found the page, and a bar would narrow its lines.
  alive = alive && browser.Call("Emulation.setScrollbarsHidden", "{\"hidden\":true}", session, kLongestStep);
  for (const Shot& shot : shots) {
    // A browser that stopped answering is not asked again: the shots left fail.
    alive = alive &&
            browser.Call("Emulation.setDeviceMetricsOverride",
                         "{\"width\":" + std::to_string(shot.width) + ",\"height\":" + std::to_string(shot.height) +
                             ",\"deviceScaleFactor\":1,\"mobile\":false}",
                         session, kLongestStep);
    bool taken = false;
    if (alive) {
      // Addresses here are the tests' own: nothing in them needs escaping in JSON.
      alive = browser.Call("Page.navigate", "{\"url\":\"" + shot.url + "\"}", session, kLongestStep, &reply);
      // A page that could not be had fails its own shot only.
      const bool navigated = alive && DevToolsPipe::Field(reply, "errorText").empty();
      alive = alive && browser.WaitForEvent("Page.loadEventFired", kLongestStep);
      const bool shown = alive && navigated &&
                         browser.Call("Page.captureScreenshot", "{\"format\":\"png\"}", session, kLongestStep, &reply);
      alive = alive && (shown || !navigated);
      const std::string png = shown ? DecodeBase64(DevToolsPipe::Field(reply, "data")) : std::string();
      if (!png.empty()) {
        WriteAll(shot.png, png);
        taken = fs::exists(shot.png);
      }
    }
    if (!taken) failed.push_back(shot.png);
  }
  alive = alive && browser.Call("Browser.close", "{}", "", kLongestStep);
  // One that hung, or would not close, is not waited for.
  if (running.pid > 0 && !alive) kill(-running.pid, SIGKILL);
  Finish(running, nullptr);
  return failed;
}

}  // namespace testsupport
