// The command line's words and files: drive parts, default folders and how
// each parameter is classified.
#include <gtest/gtest.h>

#include "QolnLib/services/PathMacros.h"
#include "app/shell/CommandLineArgs.h"
#include "platform/rtl/FileSystem.h"

namespace {

AnsiString Below(const char* macro, const char* name) { return ExpandPathMacros(macro) + "/" + name; }

TEST(CommandLineArgs, DrivePartIsAColonBeforeADelimiterOrALeadingDelimiter) {
  struct Case {
    const char* path;
    bool drive;
  };
  const Case cases[] = {
      {"C:\\data\\site.filt", true}, {"\\\\server\\share\\a.srcs", true}, {"/home/u/site.prj", true},
      {"c:/data/site.prj", true},    {"x\\y:\\z.prj", true},              {"d:rel.prj", false},
      {"site.prj", false},           {"sub/site.prj", false},             {"", false},
      {":", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasDrivePart(c.path), c.drive) << c.path;
}

TEST(CommandLineArgs, ExtensionIsTheLastNamesLowerCased) {
  EXPECT_EQ(LowerFileExtension("site.PRJ"), ".prj");
  EXPECT_EQ(LowerFileExtension("a.b/site"), "");
  EXPECT_EQ(LowerFileExtension("a\\b.c\\list.Trgs"), ".trgs");
  EXPECT_EQ(LowerFileExtension("site."), ".");
  EXPECT_EQ(LowerFileExtension("archive.tar.gz"), ".gz");
}

TEST(CommandLineArgs, DefaultFolderByKindAndExtensionHandedBack) {
  struct Case {
    const char* path;
    AnsiString expected;
    const char* ext;
  };
  const Case cases[] = {
      {"site.prj", Below("%PROJECTS%", "site.prj"), ".prj"},
      {"site", Below("%PROJECTS%", "site"), ""},
      {"d:rel.prj", Below("%PROJECTS%", "d:rel.prj"), ".prj"},
      {"week.filt", Below("%FILTERS%", "week.filt"), ".filt"},
      {"web.srcs", Below("%SRCS%", "web.srcs"), ".srcs"},
      {"out.TRGS", Below("%SRCS%", "out.TRGS"), ".trgs"},
      {"notes.txt", "notes.txt", ".txt"},
      {"C:\\data\\site.filt", "C:\\data\\site.filt", ".filt"},
      {"\\\\server\\share\\a.srcs", "\\\\server\\share\\a.srcs", ".srcs"},
      {"/srv/site.prj", "/srv/site.prj", ".prj"},
  };
  for (const Case& c : cases) {
    AnsiString ext = "unset";
    EXPECT_EQ(AddDefaultFolder(c.path, &ext), c.expected) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
  EXPECT_EQ(AddDefaultFolder("site"), Below("%PROJECTS%", "site"));
}

TEST(CommandLineArgs, APathWithASlashCountsFromTheFolderTheProgramStartedIn) {
  SetLaunchFolder("/home/u/work");
  struct Case {
    const char* path;
    AnsiString expected;
  };
  const Case cases[] = {
      {"./my site.prj", "/home/u/work/my site.prj"},
      {"projects/sample.prj", "/home/u/work/projects/sample.prj"},
      {"../other/site", "/home/u/other/site"},
      {"lists/in.srcs", "/home/u/work/lists/in.srcs"},
      {"sets/week.filt", "/home/u/work/sets/week.filt"},
      {"./out.trgs", "/home/u/work/out.trgs"},
      // A bare name still goes to its kind's folder; a rooted one stays.
      {"site.prj", Below("%PROJECTS%", "site.prj")},
      {"/srv/site.prj", "/srv/site.prj"},
      {"sub/notes.txt", "sub/notes.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddDefaultFolder(c.path), c.expected) << c.path;
  EXPECT_EQ(ClassifyCommandLine({"./my site"}).projectPath, "/home/u/work/my site.prj");
  SetLaunchFolder(std::nullopt);
  EXPECT_EQ(LaunchFolder(), GetCurrentDir());
}

TEST(CommandLineArgs, AWordBeginningWithADashIsNoProject) {
  const CommandLineRequest r = ClassifyCommandLine({"--help", "site", "-x", "-", "upload"});
  EXPECT_EQ(r.unknownOptions, (std::vector<AnsiString>{"--help", "-x", "-"}));
  EXPECT_EQ(r.projectPath, Below("%PROJECTS%", "site.prj"));
  EXPECT_TRUE(r.upload);
  EXPECT_TRUE(ClassifyCommandLine({"site", "upload"}).unknownOptions.empty());
}

TEST(CommandLineArgs, SiteAndSitePrjNameTheSameProject) {
  EXPECT_EQ(ClassifyCommandLine({"site.prj"}).projectPath, Below("%PROJECTS%", "site.prj"));
  EXPECT_EQ(ClassifyCommandLine({"site"}).projectPath, Below("%PROJECTS%", "site.prj"));
}

TEST(CommandLineArgs, WordsAreExactAndCaseSensitive) {
  const CommandLineRequest r = ClassifyCommandLine({"silent", "showreport", "download", "upload"});
  EXPECT_TRUE(r.silent && r.showReport && r.download && r.upload);
  EXPECT_TRUE(r.projectPath.IsEmpty());

  const CommandLineRequest caps = ClassifyCommandLine({"SILENT", "Upload"});
  EXPECT_FALSE(caps.silent);
  EXPECT_FALSE(caps.upload);
  // Both are projects without extension; the later one wins.
  EXPECT_EQ(caps.projectPath, Below("%PROJECTS%", "Upload.prj"));
  EXPECT_EQ(ClassifyCommandLine({"SILENT"}).projectPath, Below("%PROJECTS%", "SILENT.prj"));
}

TEST(CommandLineArgs, LaterFileOfAKindWinsAndKindsStayApart) {
  const CommandLineRequest r =
      ClassifyCommandLine({"a.prj", "C:\\data\\site.filt", "b.prj", "in.srcs", "out.trgs", "odd.xyz", "upload"});
  EXPECT_EQ(r.projectPath, Below("%PROJECTS%", "b.prj"));
  EXPECT_EQ(r.filterPath, "C:\\data\\site.filt");
  EXPECT_EQ(r.sourcesPath, Below("%SRCS%", "in.srcs"));
  EXPECT_EQ(r.targetsPath, Below("%SRCS%", "out.trgs"));
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(r.skipped[0], "odd.xyz");
  EXPECT_TRUE(r.upload);

  // A target list never takes the place of the source list.
  const CommandLineRequest t = ClassifyCommandLine({"x.srcs", "y.trgs"});
  EXPECT_EQ(t.sourcesPath, Below("%SRCS%", "x.srcs"));
  EXPECT_EQ(t.targetsPath, Below("%SRCS%", "y.trgs"));
}

TEST(CommandLineArgs, ProjectKeepsTheLetterCaseOfItsExtension) {
  EXPECT_EQ(ClassifyCommandLine({"/srv/Site.PRJ"}).projectPath, "/srv/Site.PRJ");
  EXPECT_EQ(ClassifyCommandLine({"/srv/site"}).projectPath, "/srv/site.prj");
}

TEST(CommandLineArgs, ParametersCanBeSetAndComeBackFromTheProcess) {
  SetProgramParameters(std::vector<std::string>{"silent", "a b.prj"});
  EXPECT_EQ(ProgramParameters(), (std::vector<std::string>{"silent", "a b.prj"}));
  SetProgramParameters(std::nullopt);
  // The test runner's own parameters: whatever they are, not the name of the program.
  for (const std::string& p : ProgramParameters()) EXPECT_EQ(p.find("test_app_shell"), std::string::npos);
}

}  // namespace
