// The main window on a real desktop, with and without a window manager: a
// resize of the height alone lays the bottom panel out again, a close during
// a run builds and opens no report, the Alt chord that answered a message box
// leaves the menu bar alone, a date picker reached by Tab takes a typed date
// from its first part, a menu item chosen by its letter opens its box or
// dialog with nothing typed into it, letters typed at once after the Escape
// that closes a dialog all reach the site name, a new project's placeholder
// site name is replaced by what is typed, and an idle window sleeps.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdint>

#include "QolnLib/services/SixBit.h"
#include "tests/app/orvt/DesktopCloseRequest.h"
#include "tests/app/orvt/OrvtDesktopFixture.h"

namespace {

using namespace orvtdesktop;
using testsupport::ReadAll;
using testsupport::WriteAll;

constexpr int kWidth = 700, kHeight = 600;
// The bottom panel (tabs, progress line and bar, message memo).
constexpr int kBottomPanelHeight = 110;
constexpr Point kAnalyze{345, 45};
constexpr Point kNewProjectItem{50, 29};
constexpr Point kFromDate{290, 120};

// A screenshot's pixels, read through imagemagick as a PPM picture.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  uint32_t At(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
  }
  bool RowIsBlack(int y) const {
    for (int x = 0; x < width; ++x)
      if (At(x, y) != 0) return false;
    return true;
  }
};

// A gzip log that takes the analysis far longer than the test needs to close
// the window while it runs (the run stops at the close).
void WriteLongLog(const fs::path& path, int lines) {
  gzFile gz = gzopen(path.c_str(), "wb1");
  ASSERT_NE(gz, nullptr);
  char line[256];
  for (int i = 0; i < lines; ++i) {
    const int second = i / 16;
    const int length = std::snprintf(
        line, sizeof line,
        "192.0.2.%d - - [06/May/2024:%02d:%02d:%02d +0000] \"GET /page%d.html HTTP/1.1\" 200 %d \"-\" "
        "\"Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0\"\n",
        i % 250 + 1, second / 3600 % 24, second / 60 % 60, second % 60, i % 97, 1000 + i % 5000);
    ASSERT_EQ(gzwrite(gz, line, unsigned(length)), length);
  }
  ASSERT_EQ(gzclose(gz), Z_OK);
}

class OrvtDesktopWindow : public OrvtDesktop, public ::testing::WithParamInterface<bool> {
protected:
  bool UnderWindowManager() const { return GetParam(); }
  std::string Mode() const { return UnderWindowManager() ? "openbox" : "bare"; }

  // The sample project with the changes asked for, as the project the
  // program opens at start.
  fs::path WriteProject(const std::string& name, const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = ReadAll(fs::path(ORVANTA_RUNTIME_DIR) / "projects" / "sample.prj");
    for (const auto& [from, to] : changes) {
      const size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    const fs::path path = root / "projects" / name;
    WriteAll(path, text);
    return path;
  }

  // Xvfb, openbox when the test asks for a window manager, and the program
  // with its main window at a known place and size, holding the keyboard.
  std::string StartMainWindow(const fs::path& project = {}, const std::map<std::string, std::string>& env = {}) {
    const std::string main = StartOnNewDisplay(
        [&] {
          if (UnderWindowManager() && !testsupport::StartOpenbox(&windowManager, display,
                                                                (dir / "openbox.ready").string(),
                                                                (dir / "openbox.log").string())) {
            ADD_FAILURE() << "openbox does not start (scripts/setup installs it)";
            return false;
          }
          const int at = UnderWindowManager() ? 100 : 0;
          std::string settings = "PRGCFG {easyMode=false;x=" + std::to_string(at) + ";y=" + std::to_string(at) +
                                 ";w=" + std::to_string(kWidth) + ";h=" + std::to_string(kHeight) + ";";
          if (!project.empty()) settings += "defaultProjectFile=\"" + project.string() + "\";";
          WriteAll(root / "settings.t", settings + "} prgCfg;\n");
          return true;
        },
        env);
    if (display.empty() || orvt <= 0) return {};
    if (main.empty()) {
      ADD_FAILURE() << "no main window: " << ReadAll(dir / "orvt.err") << ReadAll(dir / "xvfb.log");
      return {};
    }
    // Without a window manager the test gives the keyboard, as a user's click would.
    if (!UnderWindowManager()) Tool({"xdotool", "windowfocus", main});
    if (!WaitForKeyboard(main)) {
      ADD_FAILURE() << "the main window never got the keyboard";
      return {};
    }
    return main;
  }

  bool ReadPicture(const fs::path& png, Picture* picture) {
    const fs::path ppm = dir / "picture.ppm";
    if (Tool({"convert", png.string(), "-depth", "8", "ppm:" + ppm.string()}) != 0) return false;
    const std::string bytes = ReadAll(ppm);
    std::istringstream in(bytes);
    std::string magic;
    int most = 0;
    in >> magic >> picture->width >> picture->height >> most;
    if (magic != "P6" || most != 255 || picture->width <= 0 || picture->height <= 0) return false;
    const size_t start = size_t(in.tellg()) + 1;
    const size_t size = size_t(picture->width) * size_t(picture->height) * 3;
    if (bytes.size() < start + size) return false;
    picture->rgb.assign(bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(start + size));
    return true;
  }

  // A screenshot of the window at the given size that equals a picture the
  // program presented for it.
  bool ShowsPresentedAtSize(const std::string& id, const std::string& name, int width, int height, Picture* out) {
    return ShowsWhatWasPresented(
        id, name,
        [&](const fs::path& shot) { return ReadPicture(shot, out) && out->width == width && out->height == height; },
        60s);
  }

  // The program's files open now (its /proc entries), as their paths.
  std::vector<std::string> OpenFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(orvt) + "/fd", error)) {
      std::error_code unreadable;
      const fs::path target = fs::read_symlink(entry.path(), unreadable);
      if (!unreadable) files.push_back(target.string());
    }
    return files;
  }

  bool Ended(int* status) {
    const bool ended = Poll([&] { return waitpid(orvt, status, WNOHANG) == orvt; });
    if (ended) orvt = -1;
    return ended;
  }

  // The site name's text replaced by what is typed, where a user types it.
  void TypeSiteName(const std::string& main, const std::string& text) {
    ClickIn(main, kSiteName);
    Keys("End");
    Keys("shift+Home");
    Type(text);
  }

  // Ctrl+S on a project without a file yet: its save dialog asks for a name.
  // The project written, empty when none was.
  fs::path SaveNewProject(const std::string& name) {
    Keys("ctrl+s");
    const std::string save = WaitForWindow("^Save");
    if (save.empty()) {
      ADD_FAILURE() << "no save dialog";
      return {};
    }
    if (!WaitForKeyboard(save)) {
      ADD_FAILURE() << "the save dialog did not take the keyboard";
      return {};
    }
    const fs::path written = SaveProjectAs(name);
    if (written.empty()) ADD_FAILURE() << "no project written: " << ReadAll(dir / "orvt.err");
    return written;
  }

  // Presses keys one after another, with no delay between them when asked.
  void KeySequence(const std::vector<std::string>& keys, bool atOnce = false) {
    std::vector<std::string> args = {"xdotool", "key", "--delay", atOnce ? "0" : "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tool(args);
  }

  // How many times the program's main thread has gone to sleep so far.
  long Sleeps() {
    const std::string status = ReadAll("/proc/" + std::to_string(orvt) + "/task/" + std::to_string(orvt) + "/status");
    const size_t at = status.find("voluntary_ctxt_switches:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 24);
  }

  // The site name as a project file keeps it (base64, filled up with zero bytes).
  static std::string SiteNameOf(const std::string& project) {
    const std::string key = "siteStr=\"";
    const size_t at = project.find(key);
    if (at == std::string::npos) return "(none)";
    const size_t end = project.find('"', at + key.size());
    return DecodeMIMEStr(AnsiString(project.substr(at + key.size(), end - at - key.size()))).c_str();
  }

  // The From date the project file holds (days since 30 December 1899).
  static double FromDate(const std::string& project) {
    const size_t at = project.find("customLoDate=");
    return at == std::string::npos ? -1 : std::atof(project.c_str() + at + 13);
  }
};

TEST_P(OrvtDesktopWindow, AResizeOfTheHeightAloneLaysTheBottomPanelOutAgain) {
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());
  // The pointer away from the window: nothing under it lights up in one picture only.
  Tool({"xdotool", "mousemove", "--sync", "1270", "1010"});
  Picture before;
  ASSERT_TRUE(ShowsPresentedAtSize(main, "resize-" + Mode() + "-before", kWidth, kHeight, &before));

  // Taller as a drag of the bottom edge makes it, then shorter than at first.
  for (const int height : {kHeight + 120, kHeight - 100}) {
    SCOPED_TRACE(height);
    ASSERT_EQ(Tool({"xdotool", "windowsize", main, std::to_string(kWidth), std::to_string(height)}), 0);
    Picture after;
    ASSERT_TRUE(ShowsPresentedAtSize(main, "resize-" + Mode() + "-" + std::to_string(height), kWidth, height, &after))
        << "the window never showed its picture at the new size";
    int black = 0;
    for (int y = 0; y < after.height; ++y) black += after.RowIsBlack(y);
    EXPECT_EQ(black, 0) << "rows left unpainted";
    // The panel keeps its width, so it shows as it did, at the new bottom;
    // only a caret blinking there may differ.
    int differing = 0;
    for (int y = 0; y < kBottomPanelHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        differing += after.At(x, height - 1 - y) != before.At(x, kHeight - 1 - y);
    EXPECT_LE(differing, 40) << "the bottom panel is not at the bottom";
  }
}

// The window manager's close (or WM_DELETE_WINDOW where there is none) while
// an analysis runs: the run stops, the question about the changed project
// comes, and Cancel keeps the window; no report is built or opened.
TEST_P(OrvtDesktopWindow, ClosingDuringARunBuildsAndOpensNoReport) {
  // The sample project's sources, with one long log in place of the samples.
  fs::remove(root / "examples");
  fs::create_directories(root / "examples");
  WriteLongLog(root / "examples" / "long.log.gz", 1500000);
  const fs::path project = WriteProject("long.prj", {});
  // The stand-in viewer notes each start.
  const fs::path bin = dir / "bin", calls = dir / "viewer-calls.txt";
  fs::create_directories(bin);
  WriteAll(bin / "xdg-open", "#!/bin/sh\necho \"$@\" >> '" + calls.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string main = StartMainWindow(project, {{"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}});
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  ClickIn(main, kSiteName);
  Type("example.org");  // the project is changed: closing asks first
  ClickIn(main, kAnalyze);
  ASSERT_TRUE(Poll([&] {
    for (const std::string& file : OpenFiles())
      if (file.find("long.log.gz") != std::string::npos) return true;
    return false;
  })) << "the run never opened the log";
  ASSERT_TRUE(AskWindowToClose(display, main, UnderWindowManager()));

  const std::string question = WaitForWindow("Warning");
  ASSERT_FALSE(question.empty()) << "no question after the run stopped: " << ReadAll(dir / "orvt.err");
  ASSERT_TRUE(WaitForKeyboard(question)) << "the question did not take the keyboard";
  Keys("Escape");  // Cancel: the window stays
  ASSERT_TRUE(Poll([&] { return Windows("Warning").empty(); })) << "the question stayed";
  EXPECT_EQ(waitpid(orvt, nullptr, WNOHANG), 0) << "the program ended after Cancel";
  EXPECT_EQ(Windows("^Orvanta"), std::vector<std::string>{main});

  // Closed again, answered No: the program ends.
  ASSERT_TRUE(WaitForKeyboard(main));
  ASSERT_TRUE(AskWindowToClose(display, main, UnderWindowManager()));
  const std::string again = WaitForWindow("Warning");
  ASSERT_FALSE(again.empty()) << "no question at the second close";
  ASSERT_TRUE(WaitForKeyboard(again));
  Keys("alt+n");
  int status = -1;
  ASSERT_TRUE(Ended(&status)) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(dir / "orvt.err");
  EXPECT_FALSE(fs::exists(calls)) << "the viewer was started: " << ReadAll(calls);
  EXPECT_FALSE(fs::exists(root / "rep_files" / "report.html")) << "a report was built";
}

// Alt+N answers a message box; the Alt released after it must not arm the
// main window's menu bar, so the letters typed next reach the focused edit
// (with the bar armed, "h" would open the Help menu).
TEST_P(OrvtDesktopWindow, TheAltChordThatAnsweredAMessageBoxLeavesTheMenuBarAlone) {
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  TypeSiteName(main, "example.org");
  OpenProjectMenu(main);
  ClickIn(main, kNewProjectItem);
  const std::string question = WaitForWindow("^Stop$");
  ASSERT_FALSE(question.empty()) << "no question before the new project";
  ASSERT_TRUE(WaitForKeyboard(question)) << "the question did not take the keyboard";
  Keys("alt+n");  // No: the project stays
  ASSERT_TRUE(Poll([&] { return Windows("^Stop$").empty(); })) << "Alt+N did not answer the question";
  ASSERT_TRUE(WaitForKeyboard(main)) << "the keyboard did not come back to the main window";

  // The edit has the focus back, its text selected: the letters replace it.
  Type("help.org");
  const fs::path written = SaveNewProject("chord");
  ASSERT_FALSE(written.empty());
  // "help.org", encoded (base64, filled up with a zero byte).
  EXPECT_NE(ReadAll(written).find("siteStr=\"aGVscC5vcmcA\""), std::string::npos) << ReadAll(written);
}

// The From picker of a custom range, edited once up to its year, left by Tab
// and come back to by Shift+Tab: a date typed whole lands part by part.
TEST_P(OrvtDesktopWindow, ADateTypedIntoThePickerReachedByTabLandsPartByPart) {
  // A custom range from 6 May 2024.
  const fs::path project = WriteProject("range.prj", {{"timeRangeInd=0;", "timeRangeInd=1;"}});
  const std::string main = StartMainWindow(project);
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  ClickIn(main, kTabs[1].second);
  ClickIn(main, kFromDate);
  Keys("Home");
  Type("6.5.2022");
  Keys("Tab");
  Keys("shift+Tab");
  Type("12.5.23");
  Keys("ctrl+s");
  // 12 May 2023 from midnight is stored as the last second of the day before.
  const double expected = 45058.0 - 1.0 / 86400;
  double stored = -1;
  EXPECT_TRUE(Poll([&] { return std::fabs((stored = FromDate(ReadAll(project))) - expected) < 1e-6; }, 60s))
      << "the From date stored is " << std::fixed << stored;
  Shot(main, "picker-" + Mode());
}

// "Project" > "New project" chosen by letters (Alt and the menu's letter, or
// F10 and Return, then the item's letter): the "Create new project ?" box
// opens with nothing typed into it, stays open, and the next key answers it.
TEST_P(OrvtDesktopWindow, AMenuItemChosenByItsLetterOpensABoxThatWaitsForItsOwnAnswer) {
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  TypeSiteName(main, "example.org");
  const std::vector<std::vector<std::string>> ways = {{"alt+p", "n"}, {"F10", "Return", "n"}};
  for (size_t way = 0; way < ways.size(); ++way) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(WaitForKeyboard(main)) << "the keyboard did not come back to the main window";
    KeySequence(ways[way]);
    const std::string box = WaitForWindow("^Stop$");
    ASSERT_FALSE(box.empty()) << "the box did not stay open: " << ReadAll(dir / "orvt.err");
    ASSERT_TRUE(WaitForKeyboard(box)) << "the box did not take the keyboard";
    // The question as a person sees it, waiting for an answer.
    EXPECT_TRUE(ShowsWhatWasPresented(box, "menu-letter-box-" + Mode() + "-" + std::to_string(way)));
    EXPECT_EQ(Windows("^Stop$"), std::vector<std::string>{box}) << "the box closed by itself";
    Keys("n");  // No: the project stays
    ASSERT_TRUE(Poll([&] { return Windows("^Stop$").empty(); })) << "the next key did not answer the box";
  }

  // Both answers were No: the site name typed before is still there.
  ASSERT_TRUE(WaitForKeyboard(main));
  const fs::path written = SaveNewProject("letters");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(SiteNameOf(ReadAll(written)), "example.org");
}

// "Reports" > "Save list of targets..." chosen by its letters: the save
// dialog's file name is empty, so a name typed without looking is the name
// the list is saved under.
TEST_P(OrvtDesktopWindow, AFileDialogOpenedByAMenuLetterHasNothingTypedIntoItsName) {
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  ClickIn(main, kTabs[3].second);  // the "Reports" menu shows with its tab
  ASSERT_TRUE(WaitForKeyboard(main));
  KeySequence({"alt+r", "s"});
  const std::string save = WaitForWindow("^Save list of targets");
  ASSERT_FALSE(save.empty()) << "no save dialog: " << ReadAll(dir / "orvt.err");
  ASSERT_TRUE(WaitForKeyboard(save)) << "the save dialog did not take the keyboard";
  EXPECT_TRUE(ShowsWhatWasPresented(save, "menu-letter-save-" + Mode()));
  Type("targets");
  Keys("Return");
  fs::path list;
  EXPECT_TRUE(Poll([&] { return !(list = FindProject("targets.trgs")).empty(); })) << "no list written";
  EXPECT_TRUE(FindProject("stargets.trgs").empty()) << "the menu's letter was typed into the file name";
}

// Escape on the settings dialog and letters typed at once after it (no
// delay between the keys): every letter reaches, in order, the site name,
// which gets the keyboard back with its text selected, so the letters replace
// it. Several rounds: a key lost on the way shows only now and then.
TEST_P(OrvtDesktopWindow, LettersTypedAtOnceAfterEscapeOnADialogAllReachTheSiteName) {
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  ClickIn(main, kSiteName);
  const std::vector<std::string> bursts = {"abcdefgh", "ijklmnop", "qrstuvwx", "yzabcdef", "ghijklmn", "opqrstuv"};
  fs::path project;
  for (size_t round = 0; round < bursts.size(); ++round) {
    SCOPED_TRACE(round);
    OpenProjectMenu(main);
    ClickIn(main, kSettingsItem);
    const std::string settings = WaitForWindow("^Settings");
    ASSERT_FALSE(settings.empty()) << "no settings dialog";
    ASSERT_TRUE(WaitForKeyboard(settings)) << "the settings dialog did not take the keyboard";
    std::vector<std::string> keys = {"Escape"};
    for (char letter : bursts[round]) keys.emplace_back(1, letter);
    KeySequence(keys, true);
    const std::string& typed = bursts[round];
    ASSERT_TRUE(Poll([&] { return Windows("^Settings").empty(); })) << "Escape did not close the dialog";
    ASSERT_TRUE(WaitForKeyboard(main)) << "the keyboard did not come back to the main window";
    if (project.empty()) {
      project = SaveNewProject("burst");
      ASSERT_FALSE(project.empty());
    } else {
      Keys("ctrl+s");
    }
    std::string stored;
    EXPECT_TRUE(Poll([&] { return (stored = SiteNameOf(ReadAll(project))) == typed; }, 60s))
        << "the site name reads \"" << stored << "\", typed \"" << typed << "\"";
    if (stored != typed) break;
  }
}

// "Project" > "New project", Yes: the site name holds the placeholder the
// easy mode left (as after a first start), and a name typed at once, or
// after a click into the field, is exactly the name the project holds.
TEST_P(OrvtDesktopWindow, ANameTypedIntoANewProjectReplacesThePlaceholder) {
  const AnsiString placeholder("http://www.enter-your-site-name.invalid/");
  WriteAll(root / "projects" / "emode.cfg", "CFG {\nsiteStr=\"" + EncodeMIMEStr(placeholder).str() + "\";\n;} cfg;\n");
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "after a click" : "at once");
    OpenProjectMenu(main);
    ClickIn(main, kNewProjectItem);
    const std::string question = WaitForWindow("^Stop$");
    ASSERT_FALSE(question.empty()) << "no question before the new project";
    ASSERT_TRUE(WaitForKeyboard(question)) << "the question did not take the keyboard";
    Keys("y");
    ASSERT_TRUE(Poll([&] { return Windows("^Stop$").empty(); })) << "the key did not answer the question";
    ASSERT_TRUE(WaitForKeyboard(main)) << "the keyboard did not come back to the main window";
    if (click) ClickIn(main, kSiteName);
    const std::string typed = click ? "clicked.example" : "mysite.example";
    Type(typed);
    const fs::path written = SaveNewProject(click ? "clicked" : "typed");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(SiteNameOf(ReadAll(written)), typed);
  }
}

// The main window left alone, the caret in the site name: after a while it
// stops waking (the caret stays on), so its thread sleeps for seconds on end.
// A loaded machine slows the program but wakes it no more often.
TEST_P(OrvtDesktopWindow, AnIdleMainWindowSleeps) {
  const std::string main = StartMainWindow();
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << ReadAll(dir / "xvfb.log");
  ASSERT_FALSE(main.empty());

  TypeSiteName(main, "example.org");
  Tool({"xdotool", "mousemove", "--sync", "1270", "1010"});
  ASSERT_GE(Sleeps(), 0) << "the program's thread cannot be read";
  long woke = 0;
  EXPECT_TRUE(Poll([&] {
    const long before = Sleeps();
    std::this_thread::sleep_for(10s);
    woke = Sleeps() - before;
    return woke == 0;
  })) << "idle, the program still woke " << woke << " times in 10 s";
  Shot(main, "idle-" + Mode());
}

INSTANTIATE_TEST_SUITE_P(Desktop, OrvtDesktopWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnderOpenbox" : "WithoutWindowManager");
                         });

}  // namespace
