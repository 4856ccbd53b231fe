// The program settings file: its exact text, the reading defaults and the
// safe save.
#include <gtest/gtest.h>

#include <unistd.h>

#include "QolnLib/services/SixBit.h"
#include "app/shell/vCustomProgSettings.h"
#include "platform/vcl/Controls.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/Unprivileged.h"

namespace {

using shelltest::ReadBytes;
using shelltest::WriteBytes;

// Pins down how the program settings travel between a vCustomProgSettings object, its PRGCFG text
// block and the file on disk. GetAsText writes the block and LoadFromText reads it back;
// SaveToFile and LoadFromFile do the same through a file, with a .bak copy to fall back on.
// QuoteStoredPath is also checked by itself, because ordinary paths must stay readable in the
// block while awkward bytes are escaped. The bounds tests follow x, y, w and h from a window into
// the settings and back.
class ProgSettings : public shelltest::TempFolder {};

TEST_F(ProgSettings, TextIsTheExactBlock) {
  vCustomProgSettings s;
  s.easyMode = false;
  s.defaultProjectFile = "/home/me/projects/site one.prj";
  s.siteNameInSimpleMode = "www.example.com";
  s.x = -100;
  s.y = 20;
  s.w = 800;
  s.h = 600;
  const std::string text = s.GetAsText().str();
  // The site name is encoded with the same function here, so this fixes its place and quoting in
  // the block, not the encoding itself.
  const std::string expected = "PRGCFG {easyMode=false;\n"
                               "defaultProjectFile=\"/home/me/projects/site one.prj\";\n"
                               "siteNameInSimpleMode=\"" +
                               EncodeMIMEStr(s.siteNameInSimpleMode).str() +
                               "\";\n"
                               "x=-100;\ny=20;\nw=800;\nh=600;\n;} prgCfg;\n";
  EXPECT_EQ(text, expected);
  // A carriage return coming out of EncodeMIMEStr would be on both sides of the comparison above,
  // so it is looked for separately.
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(ProgSettings, MissingOrForeignFileGivesTheEmptyObjectValues) {
  // The empty string stands for no file at all. The third text has a readable x=1 but no closing
  // brace, and that value must not get through.
  for (const char* content : {"", "OTHER { easyMode=false; x=5; } other;\n", "PRGCFG { x=1; ", "garbage"}) {
    SCOPED_TRACE(content);
    vCustomProgSettings s;
    // A value set beforehand shows that a failed load resets the object instead of leaving it
    // alone.
    s.x = 7;
    if (*content) WriteBytes(Path("settings.t"), content);
    s.LoadFromFile(Path("settings.t"));
    EXPECT_TRUE(s.easyMode);
    EXPECT_TRUE(s.defaultProjectFile.IsEmpty());
    EXPECT_STREQ(s.siteNameInSimpleMode.c_str(), vCustomProgSettings::kPlaceholderSiteName);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.w, 0);
    std::remove(Path("settings.t").c_str());
  }
}

TEST_F(ProgSettings, ValuesReadAsTheFileRulesSay) {
  // Only "true", "True" and an empty value read as true; "TRUE", "1" and "yes" do not. Numbers are
  // read up to the first character that does not fit: "7px" gives 7 and "abc" gives 0. A number
  // too large for int32_t stops at INT32_MAX.
  struct Case {
    const char* easy;
    bool easyMode;
    const char* x;
    int32_t value;
  } cases[] = {
      {"true", true, "12", 12},     {"True", true, "-100", -100}, {"", true, "+5", 5},
      {"false", false, "7px", 7},   {"TRUE", false, "abc", 0},    {"1", false, "", 0},
      {"yes", false, "99999999999", INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.easy) + " / " + c.x);
    vCustomProgSettings s;
    s.LoadFromText(AnsiString("PRGCFG {easyMode=") + c.easy + ";\nx=" + c.x + ";\n;} prgCfg;\n");
    EXPECT_EQ(s.easyMode, c.easyMode);
    EXPECT_EQ(s.x, c.value);
  }
}

TEST_F(ProgSettings, AwkwardTextsReadBackUnchanged) {
  // These hold the characters the block itself uses. The path ending in "\" puts a backslash right
  // before the closing quote, which must still end the value.
  const char* paths[] = {"/srv/a \"quoted\" name.prj", "C:\\work\\x1f\\site.prj", "C:\\projects\\",
                         "/tmp/semi;colon {brace}.prj", "/tmp/caf\xc3\xa9.prj", ""};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    vCustomProgSettings s;
    // False, like the non-zero bounds below, differs from what a failed load gives, so a block
    // that cannot be read does not pass by luck.
    s.easyMode = false;
    s.defaultProjectFile = path;
    s.siteNameInSimpleMode = "a \"b\" 'c'; {d} = e";
    s.x = 3;
    s.y = 4;
    s.w = 500;
    s.h = 400;
    vCustomProgSettings back;
    back.LoadFromText(s.GetAsText());
    EXPECT_EQ(back.easyMode, false);
    EXPECT_EQ(back.defaultProjectFile, s.defaultProjectFile);
    EXPECT_EQ(back.siteNameInSimpleMode, s.siteNameInSimpleMode);
    EXPECT_EQ(back.x, 3);
    EXPECT_EQ(back.y, 4);
    EXPECT_EQ(back.w, 500);
    EXPECT_EQ(back.h, 400);
  }
}

TEST_F(ProgSettings, OrdinaryPathsAreWrittenAsTheyAre) {
  EXPECT_EQ(QuoteStoredPath("/home/me/a b.prj"), AnsiString("/home/me/a b.prj"));
  EXPECT_EQ(QuoteStoredPath("C:\\dir\\file.prj"), AnsiString("C:\\dir\\file.prj"));
}

// A quote, a control byte and a "\" that would read as an escape become
// "\x" and two upper-case digits; nothing else changes.
TEST_F(ProgSettings, BytesThatWouldBendThePathAreWrittenAsEscapes) {
  // In "C:\x1f\x" the first backslash is followed by x and two hex digits, so it becomes "\x5C".
  // The last one has no digits after it and stays.
  struct Case {
    const char* path;
    const char* stored;
  } cases[] = {
      {"a\"b", "a\\x22b"},
      {"tab\there", "tab\\x09here"},
      {"\x1f", "\\x1F"},
      {"C:\\x1f\\x", "C:\\x5Cx1f\\x"},
      {"C:\\X0A", "C:\\x5CX0A"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteStoredPath(c.path), AnsiString(c.stored)) << c.path;
}

TEST_F(ProgSettings, BoundsApplyOnlyWhenSomePartIsOnTheScreen) {
  // A window at x=-100 with w=200 ends at 100 and is visible; at x=-300 it ends at -100 and is
  // not. A corner exactly at 1920,1080 still counts, one pixel further does not. In the last row x
  // + w exceeds int32_t, and the answer must still be false.
  struct Case {
    int32_t x, y, w, h;
    bool fits;
  } cases[] = {
      {-100, 10, 200, 300, true}, {0, 0, 1, 1, true},       {1920, 1080, 10, 10, true},
      {10, 10, 0, 300, false},    {10, 10, 300, 0, false},  {-300, 10, 200, 300, false},
      {1921, 10, 200, 300, false}, {10, 1081, 200, 300, false}, {10, -400, 200, 300, false},
      {INT32_MAX, 0, INT32_MAX, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
    vCustomProgSettings s;
    s.x = c.x;
    s.y = c.y;
    s.w = c.w;
    s.h = c.h;
    EXPECT_EQ(s.BoundsFit(1920, 1080), c.fits);
  }
}

TEST_F(ProgSettings, WindowBoundsAreStoredAndApplied) {
  TControl window(nullptr);
  window.SetBounds(11, 22, 333, 444);
  vCustomProgSettings s;
  s.StoreBounds(window);
  EXPECT_EQ(s.x, 11);
  EXPECT_EQ(s.h, 444);

  // The right edge is at 100, so part of the window shows and the negative x is applied.
  s.x = -100;
  s.w = 200;
  s.ApplyBounds(window, 1920, 1080);
  EXPECT_EQ(window.Left(), -100);
  EXPECT_EQ(window.Width(), 200);

  // A zero width fails the fit check, so the window keeps the 200 it already had.
  s.w = 0;
  s.ApplyBounds(window, 1920, 1080);
  EXPECT_EQ(window.Width(), 200);
}

TEST_F(ProgSettings, SaveKeepsNoBakWhenTheFileReadsBack) {
  const AnsiString file = Path("settings.t");
  WriteBytes(file, "old");
  vCustomProgSettings s;
  s.siteNameInSimpleMode = "site";
  ASSERT_TRUE(s.SaveToFile(file));
  EXPECT_EQ(ReadBytes(file), s.GetAsText().str());
  EXPECT_FALSE(shelltest::fs::exists((file + ".bak").c_str()));
}

TEST_F(ProgSettings, ReaderFallsBackToBakWhenTheFileIsMissing) {
  const AnsiString file = Path("settings.t");
  vCustomProgSettings s;
  s.easyMode = false;
  s.defaultProjectFile = "/p/site.prj";
  s.siteNameInSimpleMode = "www.example.org";
  // Only the .bak exists, and its values differ from the empty object's, so they can come from
  // nowhere else.
  WriteBytes(file + ".bak", s.GetAsText().str());
  vCustomProgSettings back;
  back.LoadFromFile(file);
  EXPECT_FALSE(back.easyMode);
  EXPECT_EQ(back.defaultProjectFile, AnsiString("/p/site.prj"));
  EXPECT_EQ(back.siteNameInSimpleMode, AnsiString("www.example.org"));
}

TEST_F(ProgSettings, UnwritableFolderLeavesTheOldFileAlone) {
  const AnsiString file = Path("settings.t");
  WriteBytes(file, "PRGCFG {easyMode=false;\n;} prgCfg;\n");
  // Without the write bit no entry of the folder can be created, renamed or deleted, while the old
  // file stays readable.
  shelltest::fs::permissions(dir, shelltest::fs::perms::owner_read | shelltest::fs::perms::owner_exec);
  testsupport::HandToUnprivileged(dir);
  // The mode binds an ordinary user only.
  testsupport::RunUnprivileged([&] {
    vCustomProgSettings s;
    EXPECT_FALSE(s.SaveToFile(file));
  });
  shelltest::fs::permissions(dir, shelltest::fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(file), "PRGCFG {easyMode=false;\n;} prgCfg;\n");
}

TEST_F(ProgSettings, PathIsInTheProgramFolder) {
  const std::string path = ProgramSettingsPath().str();
  // "/settings.t" has 11 characters. On a shorter path the subtraction below would wrap round and
  // substr would throw.
  ASSERT_GE(path.size(), 11u);
  EXPECT_EQ(path.substr(path.size() - 11), "/settings.t");
}

}  // namespace
