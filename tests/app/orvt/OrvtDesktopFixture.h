// orvt on a real X display, for the desktop tests: the test starts Xvfb
// itself (and openbox where it asks for a window manager), runs the program
// without arguments, finds its windows with xdotool, drives them with the
// pointer and the keyboard, and compares screenshots (imagemagick's import)
// with the pictures the program says it presented. Every wait polls with a
// generous limit, so a loaded machine only makes a test slower.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/XvfbDisplay.h"

extern char** environ;

namespace orvtdesktop {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ReadAll;
using testsupport::WriteAll;

// Where the main window stands and how big it is (the settings file says so),
// and where its parts are at that size.
constexpr int kMainWidth = 700, kMainHeight = 540;
struct Point {
  int x, y;
};
constexpr Point kProjectMenu{26, 9};
constexpr Point kSaveProjectItem{60, 69};
constexpr Point kSettingsItem{50, 97};
constexpr Point kExitItem{40, 125};
constexpr Point kSiteName{205, 43};
const std::vector<std::pair<std::string, Point>> kTabs = {
    {"1-log-files", {45, 81}}, {"2-time-range", {137, 81}}, {"3-filter", {214, 81}}, {"4-reports", {281, 81}}};

inline bool Poll(const std::function<bool()>& done, std::chrono::milliseconds limit = 120s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

class OrvtDesktop : public ::testing::Test {
protected:
  fs::path dir, root, dumps, shots;
  std::string display;
  pid_t xvfb = -1;
  pid_t windowManager = -1;
  pid_t orvt = -1;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("orv_desktop_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    root = dir / "root";
    dumps = dir / "presented";
    shots = fs::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots" / "desktop";
    for (const fs::path& p : {root / "projects", dir / "home", dumps, shots}) fs::create_directories(p);
    const fs::path runtime = ORVANTA_RUNTIME_DIR;
    for (const char* part : {"data", "Languages", "templates", "examples", "help"})
      if (fs::exists(runtime / part)) fs::create_directory_symlink(runtime / part, root / part);
    // Out of easy mode, at a known place and size.
    WriteAll(root / "settings.t", "PRGCFG {easyMode=false;x=0;y=0;w=" + std::to_string(kMainWidth) +
                                      ";h=" + std::to_string(kMainHeight) + ";} prgCfg;\n");
  }

  void TearDown() override {
    if (orvt > 0 && waitpid(orvt, nullptr, WNOHANG) == 0) {
      kill(orvt, SIGKILL);
      waitpid(orvt, nullptr, 0);
    }
    testsupport::StopProcess(&windowManager);
    StopXvfb();
    fs::remove_all(dir);
  }

  // Starts Xvfb on a display it picks itself; empty when it cannot start.
  std::string StartXvfb() { return testsupport::StartXvfb(&xvfb, "1280x1024x24", (dir / "xvfb.log").string()); }

  void StopXvfb() {
    if (xvfb <= 0) return;
    kill(xvfb, SIGTERM);
    if (!Poll([&] { return waitpid(xvfb, nullptr, WNOHANG) == xvfb; }, 10s)) {
      kill(xvfb, SIGKILL);
      waitpid(xvfb, nullptr, 0);
    }
    xvfb = -1;
  }

  std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string item = *e;
      const size_t eq = item.find('=');
      if (eq != std::string::npos) env[item.substr(0, eq)] = item.substr(eq + 1);
    }
    env.erase("WAYLAND_DISPLAY");
    env.erase("ORVANTA_HEADLESS");
    for (const auto& [k, v] : changes) env[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : env) out.push_back(k + "=" + v);
    return out;
  }

  // Runs a tool against the test's display; its exit status and what it
  // printed. A tool that hangs (on a window that went away) is stopped.
  int Tool(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    args.insert(args.begin(), {"timeout", "30"});
    std::vector<std::string> envText = Environment({{"DISPLAY", display}});
    std::vector<char*> envp, argv;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outPath = dir / "tool.out", errPath = dir / "tool.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) *out = ReadAll(outPath);
    if (err) *err = ReadAll(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // More variables (or others' values) in changes.
  void StartOrvt(const std::map<std::string, std::string>& changes = {}) {
    // The desktop libraries SDL loads (the session bus) keep memory to the
    // end; the leak checks of the program's own code run in the unit tests.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    std::map<std::string, std::string> variables{{"DISPLAY", display},
                                                 {"ORVANTA_ROOT", root.string()},
                                                 {"HOME", (dir / "home").string()},
                                                 {"ORVANTA_PRESENT_DUMP", dumps.string()},
                                                 {"ASAN_OPTIONS", (asan.empty() ? "" : asan + ":") + "detect_leaks=0"}};
    for (const auto& [k, v] : changes) variables[k] = v;
    std::vector<std::string> envText = Environment(variables);
    std::vector<char*> envp;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = std::string(ORVANTA_RUNTIME_DIR) + "/orvt";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "orvt.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "orvt.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&orvt, argv[0], &actions, nullptr, argv, envp.data()) != 0) orvt = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  // The visible windows whose title holds text, as xdotool numbers them.
  std::vector<std::string> Windows(const std::string& title) {
    std::string out;
    if (Tool({"xdotool", "search", "--onlyvisible", "--name", title}, &out) != 0) return {};
    std::vector<std::string> ids;
    std::istringstream in(out);
    for (std::string id; in >> id;) ids.push_back(id);
    return ids;
  }
  std::string FocusedWindow() {
    std::string out;
    if (Tool({"xdotool", "getwindowfocus"}, &out) != 0) return {};
    std::istringstream in(out);
    std::string id;
    in >> id;
    return id;
  }
  // A window the program has shown and presented (windows made and replaced
  // while it starts are passed over); none once the program has ended.
  std::string WaitForWindow(const std::string& title) {
    std::string found;
    Poll([&] {
      for (const std::string& id : Windows(title))
        if (fs::exists(dumps / (id + ".png"))) found = id;
      return !found.empty() || ProgramEnded();
    });
    return found;
  }

  // Xvfb, what the test readies on it (false: it could not), and the
  // program: the id of its main window, empty when none showed.
  std::string StartOnNewDisplay(const std::function<bool()>& ready,
                                const std::map<std::string, std::string>& env = {}) {
    for (int start = 1;; ++start) {
      display = StartXvfb();
      if (display.empty() || !ready()) return {};
      StartOrvt(env);
      if (orvt <= 0) return {};
      const std::string main = WaitForWindow("^Orvanta");
      if (!main.empty() || start == 3 || !DisplayWasNotReachedAtStart()) return main;
    }
  }

  // Whether the program has ended (it is not waited for here).
  bool ProgramEnded() const {
    if (orvt <= 0) return true;
    const std::string stat = ReadAll("/proc/" + std::to_string(orvt) + "/stat");
    const size_t state = stat.rfind(')');
    return state == std::string::npos || stat.compare(state, 3, ") Z") == 0;
  }

  // A fresh Xvfb that the program, started at once, could not reach. Seen
  // now and then with many displays starting and stopping side by side on a
  // loaded machine; the program said so and ended, as it should. It is the
  // test machine's matter, so the start is made again on a new display.
  bool DisplayWasNotReachedAtStart() {
    if (orvt <= 0 || !ProgramEnded() || ReadAll(dir / "orvt.err").find("cannot be reached") == std::string::npos)
      return false;
    std::fprintf(stderr, "the program could not reach display %s at its start: again on a new one\n%s\n",
                 display.c_str(), ReadAll(dir / "xvfb.log").c_str());
    waitpid(orvt, nullptr, 0);
    orvt = -1;
    testsupport::StopProcess(&windowManager);
    StopXvfb();
    return true;
  }

  void Click(Point at) {
    Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
    Tool({"xdotool", "click", "1"});
  }
  // A click at a point of a window, wherever the window stands.
  void ClickIn(const std::string& id, Point at) {
    Tool({"xdotool", "mousemove", "--window", id, "--sync", std::to_string(at.x), std::to_string(at.y)});
    Tool({"xdotool", "click", "1"});
  }
  // Opens the "Project" menu of the main window (one at the screen's corner
  // when none is named) and waits until its popup window is up: a window
  // that was not visible before the click (a dialog that is still closing
  // must not pass for it, or the next click would land on the main window).
  void OpenProjectMenu(const std::string& main = {}) {
    const std::vector<std::string> before = Windows("");
    if (main.empty())
      Click(kProjectMenu);
    else
      ClickIn(main, kProjectMenu);
    EXPECT_TRUE(Poll([&] {
      for (const std::string& id : Windows(""))
        if (std::find(before.begin(), before.end(), id) == before.end() && fs::exists(dumps / (id + ".png")))
          return true;
      return false;
    })) << "the menu did not open";
  }
  // Keys go to the window X has given the keyboard; on a busy machine the
  // program's hand-over may come well after the window's first present.
  bool WaitForKeyboard(const std::string& id) { return Poll([&] { return FocusedWindow() == id; }); }
  void Keys(const std::string& keys) { Tool({"xdotool", "key", "--delay", "40", keys}); }
  void Type(const std::string& text) { Tool({"xdotool", "type", "--delay", "40", text}); }

  // Takes a screenshot of a window until it equals, pixel for pixel, a
  // picture the program presented for it: the one presented last before the
  // screenshot, or the one presented while it was taken (a blinking caret
  // presents twice a second, and a loaded machine may take longer than that
  // to take a screenshot). The screenshot is kept under name; shotFits, when
  // given, must hold for it too (a size the window must have reached).
  bool ShowsWhatWasPresented(const std::string& id, const std::string& name,
                             const std::function<bool(const fs::path&)>& shotFits = {},
                             std::chrono::milliseconds limit = 120s) {
    const fs::path presented = dumps / (id + ".png");
    const fs::path shot = shots / (name + ".png");
    std::string last;
    const auto equalsShot = [&](const std::string& picture) {
      WriteAll(dir / "presented-copy.png", picture);
      std::string differing;
      Tool({"compare", "-metric", "AE", shot.string(), (dir / "presented-copy.png").string(), "null:"}, nullptr,
           &differing);
      last = differing;
      return differing.rfind("0", 0) == 0 && differing.find_first_not_of("0 \n") == std::string::npos;
    };
    const bool same = Poll([&] {
      if (!fs::exists(presented)) return false;
      const std::string before = ReadAll(presented);
      if (Tool({"import", "-window", id, shot.string()}) != 0) return false;
      if (shotFits && !shotFits(shot)) return false;
      const std::string after = ReadAll(presented);
      return equalsShot(before) || (after != before && equalsShot(after));
    }, limit);
    if (!same) ADD_FAILURE() << name << ": pixels differing: " << last;
    return same;
  }

  bool Shot(const std::string& id, const std::string& name) {
    return Tool({"import", "-window", id, (shots / (name + ".png")).string()}) == 0;
  }

  // Types a name into the save dialog that holds the keyboard and waits for
  // the project it writes; empty when none came.
  fs::path SaveProjectAs(const std::string& name) {
    Type(name);
    Keys("Return");
    fs::path project;
    Poll([&] { return !(project = FindProject(name + ".prj")).empty(); });
    return project;
  }

  fs::path FindProject(const std::string& file) {
    for (const fs::path& base : {root, dir / "home"}) {
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::skip_permission_denied, error);
           it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->path().filename() == file) return it->path();
      }
    }
    return {};
  }
};

}  // namespace orvtdesktop
