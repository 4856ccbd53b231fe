/*
 * Checks how path macros are expanded and how relative paths are anchored at the program's root
 * folder, in surroundings the tests fix themselves. The fixture sets the root, HOME and the clock
 * to known values before a test body runs, so expected results can be written out in full. A test
 * that needs another value declares a second scope object in its body, which ends before the
 * fixture's own. The last two tests do without the fixture and compare with the real program
 * folder and current folder.
 */
#include "QolnLib/services/PathMacros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/rtl/DateTime.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace fs = std::filesystem;

namespace {

// Counts the readings of StraddlingMidnight; MorningOfMay7 leaves it alone. ClockScope sets it
// back to 0, so no count carries over from an earlier test.
int clockReads = 0;

// 31 December 2023, 23:59:59.999 on the first reading; every later reading is
// already in the new year.
TDateTime StraddlingMidnight() {
  ++clockReads;
  if (clockReads == 1) return EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 59, 999);
  return EncodeDate(2024, 1, 1) + EncodeTime(0, 0, 1, 0);
}

TDateTime MorningOfMay7() { return EncodeDate(2024, 5, 7) + EncodeTime(8, 4, 9, 0); }

// Installs a clock and puts the previous one back on destruction. Keeping the previous function
// lets scopes nest: one inside a test body returns to the fixture's MorningOfMay7.
class ClockScope {
public:
  explicit ClockScope(ClockFunction clock) : previous_(SetClock(clock)) { clockReads = 0; }
  ~ClockScope() { SetClock(previous_); }

private:
  ClockFunction previous_;
};

class PathMacrosTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    fs::create_directories(tmp / "home/Documents");
  }
  // Must stay ahead of home, whose value is built from this path: members are initialised in the
  // order of declaration.
  TempFolder tmp;
  EnvScope root{"ORVANTA_ROOT", "/opt/orvanta/"};
  EnvScope home{"HOME", tmp / "home"};
  // Both XDG variables are overridden as well, so that the Documents folder comes from HOME and
  // not from the desktop settings of whoever runs the tests.
  EnvScope xdg{"XDG_DOCUMENTS_DIR", nullptr};
  EnvScope xdgConfig{"XDG_CONFIG_HOME", nullptr};
  ClockScope clock{MorningOfMay7};
};

struct Case {
  const char* path;
  std::string expanded;
};

}  // namespace

TEST_F(PathMacrosTest, EveryMacro) {
  const std::string docs = tmp / "home/Documents";
  // Names match by exact case and need their closing percent sign, otherwise the text stays.
  // Folders are put in without a trailing slash; the double slash in one row is the path's own
  // slash followed by that of the absolute root.
  const Case cases[] = {
      {"%APP_ROOT%", "/opt/orvanta"},
      {"%LOG_FOLDER%/a.log", "/opt/orvanta/log_files/a.log"},
      {"%REP_FOLDER%", "/opt/orvanta/rep_files"},
      {"%PROJECTS%/p.prj", "/opt/orvanta/projects/p.prj"},
      {"%FILTERS%", "/opt/orvanta/filters"},
      {"%SRCS%", "/opt/orvanta/sources"},
      {"%REP_TEMPLATES%", "/opt/orvanta/templates"},
      {"%MY_DOCUMENTS%/reports", docs + "/reports"},
      {"%CUR_DATETIME%report.htm", "07-05-2024_08-04_report.htm"},
      {"%CUR_DATE%", "07-05-2024"},
      {"%CUR_TIME%", "08-04-09"},
      {"%APP_ROOT%/%CUR_DATE%/%APP_ROOT%", "/opt/orvanta/07-05-2024//opt/orvanta"},
      {"no macros here", "no macros here"},
      {"", ""},
      {"%app_root%/%Cur_Date%", "%app_root%/%Cur_Date%"},
      {"%APP_ROOT", "%APP_ROOT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPathMacros(c.path).str(), c.expanded) << c.path;
}

TEST_F(PathMacrosTest, QuotedSectionsStayAsTheyAre) {
  const Case cases[] = {
      {"'%APP_ROOT%'/%SRCS%", "'%APP_ROOT%'//opt/orvanta/sources"},
      {"\"%LOG_FOLDER%\"", "\"%LOG_FOLDER%\""},
      {"%FILTERS%/it's/%FILTERS%", "/opt/orvanta/filters/it's/%FILTERS%"},  // open to the end
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPathMacros(c.path).str(), c.expanded) << c.path;
}

// If quotes were looked for in text already replaced, the apostrophe of o'brien would open a
// section and %CUR_DATE% would stay unexpanded.
TEST_F(PathMacrosTest, QuotesInsideReplacedFoldersOpenNoSection) {
  fs::create_directories(tmp / "o'brien/Documents");
  EnvScope h("HOME", tmp / "o'brien");
  EnvScope r("ORVANTA_ROOT", "/srv/\"orv\"");
  EXPECT_EQ(ExpandPathMacros("%APP_ROOT%/%MY_DOCUMENTS%/%CUR_DATE%").str(),
            "/srv/\"orv\"/" + tmp / "o'brien/Documents" + "/07-05-2024");
}

TEST_F(PathMacrosTest, ReplacementsHoldingLaterMacrosAreExpanded) {
  // %REP_FOLDER% first gives /opt/%CUR_DATE%/rep_files, so dates have to be replaced after
  // folders.
  EnvScope r("ORVANTA_ROOT", "/opt/%CUR_DATE%");
  EXPECT_EQ(ExpandPathMacros("%REP_FOLDER%").str(), "/opt/07-05-2024/rep_files");
}

// With one reading per macro, those after %CUR_DATETIME% would show 01-01-2024 and 00-00-01.
TEST_F(PathMacrosTest, OneClockReadingForAllDateMacros) {
  ClockScope c(StraddlingMidnight);
  EXPECT_EQ(ExpandPathMacros("%CUR_DATETIME%|%CUR_DATE%|%CUR_TIME%|%CUR_DATE%").str(),
            "31-12-2023_23-59_|31-12-2023|23-59-59|31-12-2023");
  EXPECT_EQ(clockReads, 1);
}

// An empty replacement would turn the path into /x, at the top of the file system; the root folder
// is used instead.
TEST_F(PathMacrosTest, NoDocumentsFolderNeverGivesARootedPath) {
  EnvScope h("HOME", tmp / "no-such-home");
  EXPECT_EQ(ExpandPathMacros("%MY_DOCUMENTS%/x").str(), "/opt/orvanta/x");
}

TEST_F(PathMacrosTest, MakeAppPathAbsolute) {
  // Trailing separators of either kind are dropped, yet an empty path gives the root with its
  // slash. Paths that begin with a separator or a drive letter and colon come back unchanged.
  const Case cases[] = {
      {"out\\", "/opt/orvanta/out"},
      {"sub/out.txt//", "/opt/orvanta/sub/out.txt"},
      {"logs/filtered.log", "/opt/orvanta/logs/filtered.log"},
      {"", "/opt/orvanta/"},
      {"/var/log/x.log", "/var/log/x.log"},
      {"\\rooted", "\\rooted"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"C:\\out.txt", "C:\\out.txt"},
      {"d:", "d:"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(MakeAppPathAbsolute(zvar(c.path)).View()), c.expanded) << c.path;
  // A colon elsewhere is an ordinary name character here.
  EXPECT_EQ(std::string(MakeAppPathAbsolute(zvar("out:1.txt")).View()), "/opt/orvanta/out:1.txt");
}

TEST(PathMacros, ProgramFolderIsTheRunningProgramsOwn) {
  EnvScope root("ORVANTA_ROOT", nullptr);
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(GetAppRootFolder().str(), fs::path(exe).parent_path().string());
  EXPECT_EQ(ExpandPathMacros("%APP_ROOT%").str(), fs::path(exe).parent_path().string());
}

TEST(PathMacros, RelativeRootOverrideIsMadeAbsolute) {
  EnvScope root("ORVANTA_ROOT", "dist/");
  EXPECT_EQ(GetAppRootFolder().str(), fs::current_path().string() + "/dist");
}
