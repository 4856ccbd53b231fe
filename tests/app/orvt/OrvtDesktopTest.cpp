// orvt on a real X display: the main window shows what it painted, takes
// clicks, keys and dialogs, comes back where it was, and says so when the
// display cannot be reached. The screenshots stay under the build folder for
// a person to look at.
#include "tests/app/orvt/OrvtDesktopFixture.h"

namespace {

using namespace orvtdesktop;
using testsupport::ReadAll;
using testsupport::WriteAll;

TEST_F(OrvtDesktop, TheMainWindowShowsItsSurfaceAndTakesClicksKeysAndDialogs) {
  for (const char* tool : {"xdotool", "import", "compare"})
    ASSERT_EQ(Tool({"sh", "-c", std::string("command -v ") + tool}), 0) << tool << " is missing: run scripts/setup";
  const std::string main = StartOnNewDisplay([] { return true; });
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_GT(orvt, 0);
  ASSERT_FALSE(main.empty()) << ReadAll(dir / "orvt.err") << ReadAll(dir / "xvfb.log");
  // No window manager gives the focus: the test does, as a user's click would.
  Tool({"xdotool", "windowfocus", main});
  EXPECT_TRUE(ShowsWhatWasPresented(main, "main-window"));

  // Each tab shows its page; the second is checked against its surface.
  std::string firstPage = ReadAll(shots / "main-window.png");
  for (const auto& [name, at] : kTabs) {
    Click(at);
    if (name == "2-time-range") {
      ASSERT_TRUE(Poll([&] { return Shot(main, "tab-" + name) && ReadAll(shots / ("tab-" + name + ".png")) != firstPage; }))
          << "the time-range page did not show";
      EXPECT_TRUE(ShowsWhatWasPresented(main, "tab-" + name));
    } else {
      Poll([&] { return Shot(main, "tab-" + name); }, 5s);
    }
  }
  Click(kTabs.front().second);

  // The site name, typed where a user types it.
  ASSERT_TRUE(WaitForKeyboard(main)) << "the main window did not take the keyboard";
  Click(kSiteName);
  Keys("End");
  Keys("shift+Home");
  Type("example.org");
  EXPECT_TRUE(ShowsWhatWasPresented(main, "site-name-typed"));

  // "Project" -> "Save project..." and a typed name with Return writes the project.
  OpenProjectMenu();
  Click(kSaveProjectItem);
  const std::string save = WaitForWindow("^Save");
  ASSERT_FALSE(save.empty()) << "no save dialog";
  EXPECT_TRUE(ShowsWhatWasPresented(save, "save-dialog"));
  // The dialog gets the keyboard when it is shown, but X may hand it over
  // after the first present on a busy machine: keys typed before that would
  // reach the main window.
  ASSERT_TRUE(WaitForKeyboard(save)) << "the save dialog did not take the keyboard";
  const fs::path project = SaveProjectAs("desktop test");
  ASSERT_FALSE(project.empty()) << "no project written: " << ReadAll(dir / "orvt.err");
  // Site names are kept encoded (base64, filled up with zero bytes).
  EXPECT_NE(ReadAll(project).find("siteStr=\"ZXhhbXBsZS5vcmcA\""), std::string::npos) << ReadAll(project);

  // The settings dialog, for a person to look at; Escape closes it.
  ASSERT_TRUE(Poll([&] { return Windows("^Save").empty(); })) << "the save dialog stayed";
  OpenProjectMenu();
  Click(kSettingsItem);
  const std::string settings = WaitForWindow("^Settings");
  ASSERT_FALSE(settings.empty()) << "no settings dialog";
  Shot(settings, "settings-dialog");
  ASSERT_TRUE(WaitForKeyboard(settings)) << "the settings dialog did not take the keyboard";
  Keys("Escape");
  EXPECT_TRUE(Poll([&] { return Windows("").size() <= 2; })) << "the settings dialog stayed";

  // A change, then "Exit": the program asks first, and the answer ends it with 0.
  ASSERT_TRUE(WaitForKeyboard(main)) << "the keyboard did not come back to the main window: "
                                     << ReadAll(dir / "orvt.err");
  Click(kSiteName);
  Keys("End");
  Type(".net");
  OpenProjectMenu();
  Click(kExitItem);
  const std::string question = WaitForWindow("Warning");
  ASSERT_FALSE(question.empty()) << "no question before the exit";
  EXPECT_TRUE(ShowsWhatWasPresented(question, "message-box"));
  ASSERT_TRUE(WaitForKeyboard(question)) << "the question did not take the keyboard";
  Keys("Return");  // Yes: save, then end
  int status = -1;
  ASSERT_TRUE(Poll([&] { return waitpid(orvt, &status, WNOHANG) == orvt; })) << "the program did not end";
  orvt = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(dir / "orvt.err");
  EXPECT_NE(ReadAll(project).find("siteStr=\"ZXhhbXBsZS5vcmcubmV0\""), std::string::npos)  // "example.org.net"
      << ReadAll(project);
}

// Under a window manager (openbox frames the window: a title bar above it),
// the main window comes back where it was at every start, and the keyboard
// reaches the menus: Alt and the first letter of "Project", then "Exit".
TEST_F(OrvtDesktop, UnderAWindowManagerTheMainWindowComesBackWhereItWas) {
  display = StartXvfb();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_TRUE(testsupport::StartOpenbox(&windowManager, display, (dir / "openbox.ready").string(),
                                        (dir / "openbox.log").string()))
      << "openbox does not start (scripts/setup installs it)";
  WriteAll(root / "settings.t", "PRGCFG {easyMode=false;x=120;y=90;w=" + std::to_string(kMainWidth) +
                                    ";h=" + std::to_string(kMainHeight) + ";} prgCfg;\n");
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    StartOrvt();
    ASSERT_GT(orvt, 0);
    const std::string main = WaitForWindow("^Orvanta");
    ASSERT_FALSE(main.empty()) << ReadAll(dir / "orvt.err");
    ASSERT_TRUE(Poll([&] { return FocusedWindow() == main; }, 30s)) << "the main window never got the keyboard";
    Keys("alt+p");
    ASSERT_TRUE(Poll([&] { return Windows("").size() >= 3; }, 30s)) << "Alt+P opened no menu";
    Keys("e");
    int status = -1;
    ASSERT_TRUE(Poll([&] { return waitpid(orvt, &status, WNOHANG) == orvt; })) << "Exit did not end the program";
    orvt = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(dir / "orvt.err");
    const std::string settings = ReadAll(root / "settings.t");
    ASSERT_NE(settings.find("defaultProjectFile"), std::string::npos) << "the program wrote no settings: " << settings;
    EXPECT_NE(settings.find("x=120;\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("y=90;\n"), std::string::npos) << settings;
  }
}

// A display variable left over from another session (after ssh, say) names
// no server or compositor: the program says it cannot show its window, and
// why, and ends with status 1 instead of running on with no window at all.
TEST_F(OrvtDesktop, AnUnreachableDisplayIsReportedAndEndsTheProgram) {
  // A display number no X server of this machine serves.
  std::string unused;
  for (int n = 90 + getpid() % 500;; ++n) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
      unused = ":" + std::to_string(n);
      break;
    }
  }
  fs::create_directories(dir / "runtime");
  const std::string runtime = (dir / "runtime").string();
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> named;  // what the message names
  };
  const std::vector<Case> cases = {
      {{{"DISPLAY", unused}}, {"DISPLAY \"" + unused + "\""}},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "orvanta-no-compositor"}, {"XDG_RUNTIME_DIR", runtime}},
       {"WAYLAND_DISPLAY \"orvanta-no-compositor\""}},
      // SDL's own fallbacks (offscreen, dummy) show nothing and are no way out.
      {{{"DISPLAY", unused},
        {"WAYLAND_DISPLAY", "orvanta-no-compositor"},
        {"XDG_RUNTIME_DIR", runtime},
        {"SDL_VIDEODRIVER", "offscreen"}},
       {"DISPLAY \"" + unused + "\"", "WAYLAND_DISPLAY \"orvanta-no-compositor\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.back());
    StartOrvt(c.env);
    ASSERT_GT(orvt, 0);
    int status = -1;
    const bool ended = Poll([&] { return waitpid(orvt, &status, WNOHANG) == orvt; });
    if (!ended) {
      kill(orvt, SIGKILL);
      waitpid(orvt, nullptr, 0);
    }
    orvt = -1;
    ASSERT_TRUE(ended) << "the program runs on without a display";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = ReadAll(dir / "orvt.err");
    EXPECT_NE(said.find("Orvanta cannot show its window: the display cannot be opened"), std::string::npos) << said;
    for (const std::string& name : c.named) EXPECT_NE(said.find(name), std::string::npos) << said;
    EXPECT_NE(said.find("orvt mysite.prj upload"), std::string::npos) << said;
  }
}

}  // namespace
