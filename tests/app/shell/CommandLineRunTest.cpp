// The unattended run inside the main window: loading the named files, the
// roads it takes, the boxes it shows, its exit code, and the tray icon.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "app/analysis/FilteredOutput.h"
#include "app/analysis/vLogFilter.h"
#include "app/shell/CommandLineArgs.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/vCustomProgSettings.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/vcl/TrayIcon.h"
#include "tests/app/shell/RoadsTestSupport.h"

namespace shelltest {
namespace {

class CommandLineRun : public RoadsFixture {
protected:
  // The window's current lists and template saved as projects/site.prj.
  void SaveSiteProject() { ASSERT_TRUE(SaveProjectFile(*w->aModule, Path("projects/site.prj"))); }

  bool Run(std::vector<std::string> params) {
    SetProgramParameters(std::move(params));
    const bool had = w->ProcessCommandLine();
    return had;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui.Boxes()) texts.push_back(box.Caption.str() + ": " + box.Text.str());
    return texts;
  }
};

TEST_F(CommandLineRun, NoParametersIsNoRun) {
  EXPECT_FALSE(Run({}));
  EXPECT_FALSE(w->commandLineRun);
}

TEST_F(CommandLineRun, UploadAnalysesBuildsAndDelivers) {
  WriteLog();
  SaveSiteProject();
  UseTarget(Path("elsewhere"));  // the project's own target must be used
  EXPECT_TRUE(Run({"site", "upload"}));
  EXPECT_TRUE(w->commandLineRun);
  EXPECT_EQ(w->commandLineExitCode, 0);
  EXPECT_TRUE(fs::exists(dir / "out" / "report.html"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_FALSE(w->IsBusy());
  EXPECT_TRUE(w->ti1->Visible());
}

TEST_F(CommandLineRun, MissingFilesAreListedOneALineAndNothingRuns) {
  WriteLog();
  SaveSiteProject();
  EXPECT_TRUE(Run({"site.prj", "in.srcs", "C:\\data\\week.filt", "upload"}));
  EXPECT_EQ(w->commandLineExitCode, 2);
  const std::string expected = "Warning: File not exists: " + std::string(Path("sources").c_str()) +
                               "/in.srcs\nFile not exists: C:\\data\\week.filt";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_FALSE(MemoHasPrefix("Found "));
}

TEST_F(CommandLineRun, ADamagedProjectStopsTheRun) {
  WriteLog();
  WriteBytes(Path("projects/bad.prj"), "this is { not a project");
  EXPECT_TRUE(Run({"bad", "upload"}));
  EXPECT_EQ(w->commandLineExitCode, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Cannot open project: " +
                                                 std::string(Path("projects").c_str()) + "/bad.prj"});
  EXPECT_FALSE(MemoHasPrefix("Found "));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(CommandLineRun, AProjectIsRequired) {
  WriteLog();
  EXPECT_TRUE(Run({"upload"}));
  const std::string said = "No project was named on the command line.";
  const std::string usage =
      "The program understands: silent, showreport, download, upload; a project file (.prj or no extension), a "
      "filter set (.filt), a source list (.srcs), a target list (.trgs)";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: " + said + "\n" + usage});
  EXPECT_TRUE(MemoHas(said));
  EXPECT_TRUE(MemoHas(usage));
  EXPECT_EQ(w->commandLineExitCode, 2);
  EXPECT_FALSE(MemoHasPrefix("Found "));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// One project per run: two are refused whatever else is named, before
// anything runs; the same project named twice is one project.
TEST_F(CommandLineRun, TwoProjectsAreRefused) {
  WriteLog();
  SaveSiteProject();
  ASSERT_TRUE(SaveProjectFile(*w->aModule, Path("projects/other.prj")));
  const std::string site = Path("projects").str() + "/site.prj";
  const std::string other = Path("projects").str() + "/other.prj";
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {{"site.prj", "upload", "other.prj"}, {site, other}},
      {{"other", "site", "silent"}, {other, site}},
      {{"site", "upload", "site.prj"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0] + " " + c.params[2]);
    ui.Calls.clear();
    w->memoLog->Lines()->Clear();
    fs::remove_all(dir / "out");
    EXPECT_TRUE(Run(c.params));
    if (c.named.empty()) {
      EXPECT_EQ(w->commandLineExitCode, 0);
      EXPECT_TRUE(fs::exists(dir / "out" / "report.html"));
      continue;
    }
    EXPECT_EQ(w->commandLineExitCode, 2);
    std::string said = "One project per run; the command line names more than one:";
    EXPECT_TRUE(MemoHas(said));
    for (const std::string& path : c.named) {
      said += "\n" + path;
      EXPECT_TRUE(MemoHas(path)) << path;
    }
    const bool silent = c.params.back() == "silent";
    EXPECT_EQ(BoxTexts(), silent ? std::vector<std::string>{} : std::vector<std::string>{"Warning: " + said});
    EXPECT_FALSE(MemoHasPrefix("Found "));
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// An empty project would run the program's defaults into the shared report
// folders: it is refused as a damaged one is, the why in a message line.
TEST_F(CommandLineRun, AnEmptyProjectIsRefusedAndNothingRuns) {
  WriteLog();
  WriteBytes(Path("projects/empty.prj"), "");
  EXPECT_TRUE(Run({"empty", "upload"}));
  EXPECT_EQ(w->commandLineExitCode, 2);
  const std::string path = Path("projects").str() + "/empty.prj";
  EXPECT_TRUE(MemoHas("The project file is empty, nothing was loaded: " + path));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Cannot open project: " + path});
  EXPECT_FALSE(MemoHasPrefix("Found "));
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html"));
}

TEST_F(CommandLineRun, AWordBeginningWithADashNamesWhatTheProgramUnderstands) {
  WriteLog();
  SaveSiteProject();
  EXPECT_TRUE(Run({"--help", "site", "upload"}));
  EXPECT_EQ(w->commandLineExitCode, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Warning: Unknown command-line word: --help\nThe program understands: silent, showreport, "
                            "download, upload; a project file (.prj or no extension), a filter set (.filt), a source "
                            "list (.srcs), a target list (.trgs)"});
  EXPECT_FALSE(MemoHasPrefix("Found "));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(CommandLineRun, AProjectPathWithASlashCountsFromTheStartingFolder) {
  WriteLog();
  fs::create_directories(dir / "mine");
  ASSERT_TRUE(SaveProjectFile(*w->aModule, Path("mine/my site.prj")));
  SetLaunchFolder(dir.string());
  EXPECT_TRUE(Run({"./mine/my site", "upload"}));
  SetLaunchFolder(std::nullopt);
  EXPECT_EQ(w->commandLineExitCode, 0);
  EXPECT_EQ(w->aModule->projectFileName, Path("mine/my site.prj"));
  EXPECT_TRUE(fs::exists(dir / "out" / "report.html"));
}

TEST_F(CommandLineRun, SilentAloneShowsNothingAndFails) {
  EXPECT_TRUE(Run({"silent"}));
  EXPECT_TRUE(ui.Calls.empty());
  EXPECT_EQ(w->commandLineExitCode, 2);
}

TEST_F(CommandLineRun, SilentInCapitalsNamesAProject) {
  EXPECT_TRUE(Run({"SILENT"}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: File not exists: " +
                                                 std::string(Path("projects").c_str()) + "/SILENT.prj"});
}

TEST_F(CommandLineRun, ATargetListFromTheCommandLineReplacesTheProjects) {
  WriteLog();
  w->aModule->repTargeter.reportPath = "%APP_ROOT%/rep_files";
  SaveSiteProject();
  // A target list of its own: the report goes there instead.
  vRepTargeter other;
  UseDisk(other, Path("listed"));
  fs::create_directories(dir / "sources");
  ASSERT_TRUE(other.SaveToFile(Path("sources/out.trgs")));
  EXPECT_TRUE(Run({"site", "out.trgs", "upload", "silent"}));
  EXPECT_EQ(w->commandLineExitCode, 0);
  EXPECT_TRUE(fs::exists(dir / "listed" / "report.html"));
  EXPECT_FALSE(fs::exists(dir / "out"));
  // The source list is still the project's, and so are its report folder and
  // template: the list file names targets only.
  ASSERT_EQ(w->aModule->logSourcer.items.count, 1);
  EXPECT_EQ(w->aModule->repTargeter.reportPath, "%APP_ROOT%/rep_files");
}

// Every file and folder below the run-time tree, with its bytes (links not
// followed): a refused run leaves each as it was.
std::map<std::string, std::string> TreeBytes(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().string();
    if (entry.is_symlink())
      tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      tree[name] = "folder";
    else
      tree[name] = ReadBytes(AnsiString(name));
  }
  return tree;
}

// A filtered output over a file the run reads or writes, or one a target
// shows: refused with exit 2 before anything is made, emptied or delivered,
// and every log, the template, the project and the target are byte for byte
// as they were.
TEST_F(CommandLineRun, AFilteredOutputOverTheReportOrALogEndsWithTwo) {
  WriteLog();
  WriteBytes(Path("logs/old.log"), "an older log that no run wrote\n");
  WriteBytes(Path("templates/tiny/browsers.html"), "<html><body>browsers</body></html>\n");
  WriteBytes(Path("templates/tiny/#top.htm"), "<h1>top</h1>\n");
  fs::create_directories(dir / "out" / "charts");
  WriteBytes(Path("out/report.html"), "the good report");
  WriteBytes(Path("out/charts/t18_4_320x760.gif"), "the good chart");
  fs::create_directories(dir / "filters");
  ASSERT_TRUE(SaveFilterToFile(w->aModule->filter, Path("filters/f.filt")));
  // The program's own files, in a run-time tree of the test's own.
  fs::remove(dir / "data");
  for (const char* folder : {"Languages", "data/parser", "shared/pics", "shared/more", "templates/looped/sub"})
    fs::create_directories(dir / folder);
  WriteBytes(Path("orvt"), "#!/bin/sh\nexit 0\n");
  WriteBytes(Path("Languages/English.txt"), "<stringSection>\n</stringSection>\n");
  WriteBytes(Path("Languages/active.txt"), "English");
  WriteBytes(Path("projects/sample.prj"), "the shipped sample project");
  WriteBytes(Path("data/geoip.dat"), "the country database");
  WriteBytes(Path("data/parser/config.set"), "the packed parser configuration");
  WriteBytes(Path("projects/emode.cfg"), "the easy mode's settings");
  WriteBytes(Path("logtails.dat"), "what the readers remember of settled logs");
  fs::create_directories(dir / "help");
  WriteBytes(Path("help/index.html"), "<html>the user's guide</html>");
  // A library no run has opened, and the program that runs, from another tree.
  fs::create_directories(dir / "lib");
  WriteBytes(Path("lib/libnotyet.so.1"), std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + "code");
  const std::string running = fs::read_symlink("/proc/self/exe").string();
  // A template whose picture folder is a link to a shared one, and one with
  // a link inside it that loops back to the template, beside a linked folder.
  WriteBytes(Path("shared/pics/p100_02_50.gif"), "a shared percent bar");
  fs::create_directory_symlink(dir / "shared" / "pics", dir / "templates" / "tiny" / "bmps");
  WriteBytes(Path("templates/looped/report.html"), kTinyReport);
  fs::create_directory_symlink("..", dir / "templates" / "looped" / "sub" / "up");
  WriteBytes(Path("shared/more/logo.gif"), "a shared logo");
  fs::create_directory_symlink(dir / "shared" / "more", dir / "templates" / "looped" / "sub" / "pics");
  w->aModule->siteSettings.generateFilteredOutput = true;
  const char* const report = "The filtered output file would be overwritten by the report: ";
  const char* const target = "The filtered output file is a file a report target receives: ";
  const char* const inTemplate = "The filtered output file lies in the report template's folder: ";
  const char* const anyTemplate = "The filtered output file lies in a report template's folder: ";
  const char* const shipped = "The filtered output file is a file the program ships or loads: ";
  const char* const data = "The filtered output file is a settings or data file of the program: ";
  struct Case {
    std::string output;
    const char* line;
    std::vector<std::string> words;
    const char* sources = "logs/*.log";
    const char* templateName = "tiny";
  } cases[] = {
      {"%APP_ROOT%/rep_files/report.html", report, {"site", "upload"}},
      {"%APP_ROOT%/logs/access.log", "The filtered output file is one of the logs to analyse: ", {"site"},
       "logs/access.log"},
      {"%APP_ROOT%/logs/old.log",
       "The filtered output file is one of the logs the sources list, and not what the last run wrote there "
       "(remove it once, or name another output file): ",
       {"site", "upload"}},
      {"%APP_ROOT%/templates/tiny/browsers.html", inTemplate, {"site", "upload"}},
      {"%APP_ROOT%/templates/tiny/#top.htm", inTemplate, {"site"}},
      {"%APP_ROOT%/projects/site.prj", "The filtered output file is the project file: ", {"site", "upload"}},
      {"%APP_ROOT%/filters/f.filt", "The filtered output file is a list file or filter set the program loaded: ",
       {"site", "f.filt", "upload"}},
      {"%APP_ROOT%/out/report.html", target, {"site", "upload"}},
      {"%APP_ROOT%/out/charts/t18_4_320x760.gif", target, {"site", "upload"}, "logs/*.log", "default"},
      {"%APP_ROOT%/settings.t", data, {"site"}},
      {"%APP_ROOT%/Languages/English.txt", shipped, {"site", "upload"}},
      {"%APP_ROOT%/Languages/active.txt", data, {"site"}},
      {"%APP_ROOT%/Languages/filtered.txt", shipped, {"site"}},
      {"%APP_ROOT%/Languages/English_untranslated.txt", data, {"site"}},
      {"%APP_ROOT%/orvt", shipped, {"site", "upload"}},
      {"%APP_ROOT%/projects/sample.prj", shipped, {"site", "upload"}},
      {"%APP_ROOT%/data/geoip.dat", shipped, {"site"}},
      {"%APP_ROOT%/data/parser/config.set", shipped, {"site"}},
      {"%APP_ROOT%/outputs.dat", data, {"site"}},
      {"%APP_ROOT%/shared/pics/p100_02_50.gif", inTemplate, {"site", "upload"}},
      {"%APP_ROOT%/templates/tiny/bmps/p100_02_50.gif", inTemplate, {"site"}},
      {"%APP_ROOT%/shared/more/logo.gif", inTemplate, {"site", "upload"}, "logs/*.log", "looped"},
      {"%APP_ROOT%/shared/more/logo.gif", anyTemplate, {"site"}},
      {"%APP_ROOT%/projects/emode.cfg", data, {"site", "upload"}},
      {"%APP_ROOT%/logtails.dat", data, {"site"}},
      {"%APP_ROOT%/help/index.html", shipped, {"site", "upload"}},
      {"%APP_ROOT%/lib/libnotyet.so.1", "The filtered output file is a program or a library: ", {"site", "upload"}},
      {running, shipped, {"site", "upload"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    UseSources(Path(c.sources));
    w->aModule->repTargeter.templateName = c.templateName;
    w->aModule->siteSettings.filteredOutputPath = AnsiString(c.output);
    SaveSiteProject();
    const auto before = TreeBytes(dir);
    w->memoLog->Clear();
    EXPECT_TRUE(Run(c.words));
    EXPECT_EQ(w->commandLineExitCode, 2);
    const std::string named =
        c.output.starts_with("%APP_ROOT%") ? dir.string() + c.output.substr(10) : c.output;
    EXPECT_TRUE(MemoHas(c.line + named));
    EXPECT_FALSE(MemoHasPrefix("Found "));
    EXPECT_TRUE(TreeBytes(dir) == before);
  }
}

// The filtered output kept beside the logs, where the sources' mask lists it,
// is made anew by every run while it is what the last run wrote there, by the
// next program run too (the memory is kept beside the program). Changed by
// hand it is a log: the run is refused, and runs again once it is removed.
TEST_F(CommandLineRun, AFilteredOutputKeptBesideTheLogsIsMadeAnewWhileItIsTheLastRunsOwn) {
  WriteLog();
  const AnsiString output = Path("logs/filtered.log");
  w->aModule->siteSettings.generateFilteredOutput = true;
  w->aModule->siteSettings.filteredOutputPath = "%APP_ROOT%/logs/filtered.log";
  SaveSiteProject();
  EXPECT_TRUE(Run({"site"}));
  EXPECT_EQ(w->commandLineExitCode, 0);
  const std::string written = ReadBytes(output);
  EXPECT_FALSE(written.empty());

  // What a program started afresh knows: only the memory beside it.
  w->aModule->outputMemory = vFilteredOutputMemory();
  w->aModule->outputMemory.SetStore(OutputMemoryPath());
  w->memoLog->Clear();
  EXPECT_TRUE(Run({"site"}));
  EXPECT_EQ(w->commandLineExitCode, 0);
  EXPECT_TRUE(MemoHas("Log file skipped: " + output.str() + " (the file is empty)"));
  EXPECT_EQ(ReadBytes(output), written);

  WriteBytes(output, written + "a line added by hand\n");
  w->memoLog->Clear();
  EXPECT_TRUE(Run({"site"}));
  EXPECT_EQ(w->commandLineExitCode, 2);
  EXPECT_TRUE(MemoHas("The filtered output file is one of the logs the sources list, and not what the last run "
                      "wrote there (remove it once, or name another output file): " +
                      output.str()));
  EXPECT_EQ(ReadBytes(output), written + "a line added by hand\n");

  fs::remove(output.c_str());
  EXPECT_TRUE(Run({"site"}));
  EXPECT_EQ(w->commandLineExitCode, 0);
  EXPECT_EQ(ReadBytes(output), written);
}

// A memory of the outputs that cannot be saved or read is named with the
// system's reason, or "damaged", in a line of its own, and the refusal that
// follows from it names it too: removing what it says ends the refusals.
TEST_F(CommandLineRun, AMemoryOfOutputsThatFailsIsNamedAndSoIsTheRefusalItBrings) {
  WriteLog();
  const AnsiString output = Path("logs/filtered.log");
  const AnsiString store = OutputMemoryPath();
  w->aModule->siteSettings.generateFilteredOutput = true;
  w->aModule->siteSettings.filteredOutputPath = "%APP_ROOT%/logs/filtered.log";
  SaveSiteProject();
  const auto runAfresh = [&] {
    // What a program started afresh knows: only the memory beside it.
    w->aModule->outputMemory = vFilteredOutputMemory();
    w->aModule->outputMemory.SetStore(store);
    w->memoLog->Clear();
    EXPECT_TRUE(Run({"site"}));
  };
  const auto refusal = [&](const std::string& reason) {
    return "The filtered output file is one of the logs the sources list, and the memory of the filtered outputs "
           "cannot tell whether the last run wrote it (remove that memory and this file once, or name another "
           "output file): " +
           output.str() + " (" + store.str() + ": " + reason + ")";
  };
  const std::string isFolder = std::strerror(EISDIR);

  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string reason;
  } cases[] = {
      {"a folder",
       [&] {
         fs::remove(store.c_str());
         fs::create_directory(store.c_str());
       },
       isFolder},
      {"damaged", [&] { WriteBytes(store, "these are no outputs\n"); }, "damaged"},
      {"damaged in a line", [&] { WriteBytes(store, "orvanta filtered outputs 1\n12 34 x\n"); }, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(store.c_str());
    fs::remove(output.c_str());
    runAfresh();
    ASSERT_EQ(w->commandLineExitCode, 0);
    const std::string written = ReadBytes(output);
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(MemoHasPrefix("The memory of the filtered outputs"));

    // The output the last run wrote is refused, and the line says why.
    c.spoil();
    runAfresh();
    EXPECT_EQ(w->commandLineExitCode, 2);
    EXPECT_TRUE(MemoHas(refusal(c.reason)));
    EXPECT_EQ(ReadBytes(output), written);

    // A run that writes its output says the memory was not saved, or not read.
    fs::remove(output.c_str());
    runAfresh();
    EXPECT_EQ(w->commandLineExitCode, 0);
    EXPECT_EQ(ReadBytes(output), written);
    const bool folder = c.reason == isFolder;
    EXPECT_TRUE(MemoHas("The memory of the filtered outputs could not " + std::string(folder ? "be saved" : "be read") +
                        ": " + store.str() + " (" + c.reason + ")"));

    // Removed as told, the memory is kept again; a damaged one was already
    // written anew.
    if (folder) {
      fs::remove_all(store.c_str());
      fs::remove(output.c_str());
      runAfresh();
      EXPECT_FALSE(MemoHasPrefix("The memory of the filtered outputs"));
    }
    runAfresh();
    EXPECT_EQ(w->commandLineExitCode, 0);
    EXPECT_FALSE(MemoHasPrefix("The memory of the filtered outputs"));
    EXPECT_EQ(ReadBytes(output), written);
  }
}

// A run that would be refused fetches nothing either.
TEST_F(CommandLineRun, ARefusedFilteredOutputDownloadsNothing) {
  WriteLog();
  auto& list = w->aModule->logSourcer;
  list.items.DeleteAll();
  list.items.Add(CreateSourceProperties("HTTP", &list));  // no address: its download would fail
  w->aModule->siteSettings.generateFilteredOutput = true;
  w->aModule->siteSettings.filteredOutputPath = "%APP_ROOT%/templates/tiny/report.html";
  SaveSiteProject();
  EXPECT_TRUE(Run({"site", "download", "upload"}));
  EXPECT_EQ(w->commandLineExitCode, 2);
  EXPECT_FALSE(w->downloadFailed);
  EXPECT_TRUE(w->runRefused);
  EXPECT_TRUE(MemoHas("The filtered output file lies in the report template's folder: " +
                      Path("templates/tiny/report.html").str()));
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(ReadBytes(Path("templates/tiny/report.html")), kTinyReport);
}

// A list file or filter set named on the command line whose value was cut
// short stops the run as a missing one does, saying which key.
TEST_F(CommandLineRun, AListOrFilterFileWithAValueCutShortEndsWithTwo) {
  WriteLog();
  SaveSiteProject();
  fs::create_directories(dir / "sources");
  fs::create_directories(dir / "filters");
  vRepTargeter other;
  UseDisk(other, Path("listed"));
  std::string list = other.GetItemsText().str();
  list.erase(list.find("';//") - 7, 7);
  WriteBytes(Path("sources/cut.trgs"), list);
  WriteBytes(Path("filters/cut.filt"), "FILTER {\nOF {pos='L2luZGV4L';\n;} f2;\n} filter;\n");
  struct Case {
    const char* file;
    std::string line;
  } cases[] = {
      {"cut.trgs", "The list file is damaged, nothing was loaded (the value of diskFilePathOrMask is damaged): " +
                       Path("sources/cut.trgs").str()},
      {"cut.filt", "The filter set is damaged, nothing was loaded (the value of pos is damaged): " +
                       Path("filters/cut.filt").str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ui.Calls.clear();
    EXPECT_TRUE(Run({"site", c.file, "upload"}));
    EXPECT_EQ(w->commandLineExitCode, 2);
    EXPECT_TRUE(MemoHas(c.line));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: " + c.line});
    EXPECT_FALSE(fs::exists(dir / "listed"));
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// A list file or filter set named on the command line that gives nothing to
// load (empty, cut before its first block closes, holding no block) is
// refused as a damaged one is, with "silent" as without: the defaults in its
// place would analyse the example logs, deliver to the shared reports
// folder, or run unfiltered.
TEST_F(CommandLineRun, AListOrFilterFileThatHoldsNothingEndsWithTwo) {
  WriteLog();
  SaveSiteProject();
  // The defaults would read the shipped examples (linked in) and deliver to
  // the run-time tree's reports folder.
  ASSERT_TRUE(fs::exists(dir / "examples" / "access.log"));
  fs::create_directories(dir / "sources");
  fs::create_directories(dir / "filters");
  vRepTargeter other;
  UseDisk(other, Path("listed"));
  const std::string list = other.GetItemsText().str();
  WriteBytes(Path("sources/empty.srcs"), "");
  WriteBytes(Path("sources/blank.trgs"), "\n  \r\n");
  WriteBytes(Path("sources/cut.trgs"), list.substr(0, list.find(";}")));
  WriteBytes(Path("sources/cut.srcs"), list.substr(0, list.find(";}")));
  WriteBytes(Path("sources/comment.srcs"), "// " + list);
  WriteBytes(Path("filters/empty.filt"), "");
  std::string filter = GetFilterAsText(w->aModule->filter).str();
  WriteBytes(Path("filters/cut.filt"), filter.substr(0, filter.find('\n') + 1));
  const std::string lists = Path("sources").str() + "/";
  const std::string filters = Path("filters").str() + "/";
  struct Case {
    const char* file;
    std::string line;
  } cases[] = {
      {"empty.srcs", "The list file is empty, nothing was loaded: " + lists + "empty.srcs"},
      {"blank.trgs", "The list file is empty, nothing was loaded: " + lists + "blank.trgs"},
      {"cut.trgs", "The list file is cut or damaged, nothing was loaded (line 1, column 6: \"{\" without its closing "
                   "\"}\"): " + lists + "cut.trgs"},
      {"cut.srcs", "The list file is cut or damaged, nothing was loaded (line 1, column 6: \"{\" without its closing "
                   "\"}\"): " + lists + "cut.srcs"},
      // The comment ends with its line: the block's "}" stands alone.
      {"comment.srcs", "The list file is cut or damaged, nothing was loaded (line 4, column 2: \"}\" without its "
                       "opening \"{\"): " + lists + "comment.srcs"},
      {"empty.filt", "The filter set is empty, nothing was loaded: " + filters + "empty.filt"},
      {"cut.filt", "The filter set is cut or damaged, nothing was loaded (line 1, column 8: \"{\" without its closing "
                   "\"}\"): " + filters + "cut.filt"},
  };
  for (const Case& c : cases) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (silent ? " silent" : ""));
      ui.Calls.clear();
      w->memoLog->Clear();
      std::vector<std::string> words = {"site", c.file, "upload"};
      if (silent) words.push_back("silent");
      EXPECT_TRUE(Run(words));
      EXPECT_EQ(w->commandLineExitCode, 2);
      EXPECT_EQ(MemoCount(c.line), 1);
      EXPECT_EQ(BoxTexts(), silent ? std::vector<std::string>{} : std::vector<std::string>{"Warning: " + c.line});
      EXPECT_FALSE(MemoHasPrefix("Found "));
      EXPECT_FALSE(fs::exists(dir / "listed"));
      EXPECT_FALSE(fs::exists(dir / "out"));
      EXPECT_FALSE(fs::exists(dir / "reports"));
    }
  }
}

// A list file or filter set named on the command line loads only whole, and
// only when something of its kind comes of it: one cut inside a later block,
// a filter set of no filter or of no usable text, a target list of no target
// end the run with 2 before the report, each with one line, whatever loaded
// before the cut; no target changes. A byte-order mark is passed over, and a
// filter set of a time range alone is a filter. A project without a usable
// target builds the report, says it went nowhere and ends with 4.
TEST_F(CommandLineRun, ANamedFileThatLoadsPartOrNothingOfItsKindStopsTheRun) {
  WriteLog();
  SaveSiteProject();
  const std::string site = ReadBytes(Path("projects/site.prj"));
  fs::create_directories(dir / "sources");
  fs::create_directories(dir / "filters");
  vLogSourcer sources;
  vRepTargeter targets;
  for (int i = 0; i < 3; ++i) {
    for (vCustomPropCollection* list : {static_cast<vCustomPropCollection*>(&sources),
                                        static_cast<vCustomPropCollection*>(&targets)}) {
      auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", list));
      disk->name = AnsiString("s" + std::to_string(i));
      disk->pathOrMasks = list == &sources ? Path("logs") + "/*.log" : Path(("listed" + std::to_string(i)).c_str());
      list->items.Add(disk);
    }
  }
  const std::string srcs = sources.GetItemsText().str(), trgs = targets.GetItemsText().str();
  const auto lastBlock = [](const std::string& text) { return text.find("Disk {", text.find("} s1;")); };
  const std::string bom = "\xEF\xBB\xBF";
  WriteBytes(Path("sources/cut-value.srcs"), srcs.substr(0, srcs.find("diskFilePathOrMask='", lastBlock(srcs)) + 24));
  WriteBytes(Path("sources/cut-key.srcs"), srcs.substr(0, srcs.find("diskIncludeSubDirs=", lastBlock(srcs)) + 19));
  WriteBytes(Path("sources/cut-end.trgs"), trgs.substr(0, trgs.rfind("} s2;")));
  WriteBytes(Path("filters/sources.filt"), srcs);
  WriteBytes(Path("filters/junk.filt"), "junk {x=1;} y;");
  vLogFilter filter;
  filter.Item(2).SetIncludeTexts({"/index.html"});
  filter.Item(3).SetIncludeTexts({"example.org"});
  std::string invalid = GetFilterAsText(filter).str();
  invalid.replace(invalid.find(";} f2;"), 6, ";} f99;");
  invalid.replace(invalid.find(";} f3;"), 6, ";} fx;");
  WriteBytes(Path("filters/invalid.filt"), invalid);
  vLogFilter range;
  range.timeRangeInd = 0;
  range.skipRobots = false;
  WriteBytes(Path("filters/range.filt"), GetFilterAsText(range).str());
  WriteBytes(Path("sources/unknown.trgs"), "Dsik {diskIncludeSubDirs=false;} s0;\ndisk {diskIncludeSubDirs=false;} s1;\n");
  WriteBytes(Path("sources/http.trgs"), "HTTP {\nhttpUrl='http://example.org/access.log';\n;} s0;\n");
  WriteBytes(Path("sources/project.trgs"), site);
  WriteBytes(Path("sources/bom.trgs"), bom + trgs.substr(0, trgs.find("} s0;") + 6));
  WriteBytes(Path("sources/bom.srcs"), bom + srcs.substr(0, srcs.find("} s0;") + 6));
  std::string unknownTarget = site;
  const size_t rt = unknownTarget.find("RT {");
  unknownTarget.replace(unknownTarget.find("Disk {", rt), 6, "Dsik {");
  WriteBytes(Path("projects/unknown.prj"), unknownTarget);
  w->aModule->repTargeter.items.DeleteAll();
  ASSERT_TRUE(SaveProjectFile(*w->aModule, Path("projects/none.prj")));

  const std::string lists = Path("sources").str() + "/", filters = Path("filters").str() + "/";
  const std::string cut = "The list file is cut or damaged, nothing was loaded (";
  const std::string noFilter = "The filter set holds no filter, nothing was loaded: ";
  const std::string noTarget = "The list file holds no target, nothing was loaded: ";
  const std::string nowhere = "No target: the report was delivered nowhere";
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string line;       // said once; none for a run that delivered
    std::string delivered;  // the folder that gets the report; none
  };
  const Case cases[] = {
      {{"site", "cut-value.srcs"}, 2,
       cut + "line 10, column 20: a quoted text is not closed): " + lists + "cut-value.srcs", ""},
      {{"site", "cut-key.srcs"}, 2,
       cut + "line 9, column 6: \"{\" without its closing \"}\"): " + lists + "cut-key.srcs", ""},
      {{"site", "cut-end.trgs"}, 2,
       cut + "line 9, column 6: \"{\" without its closing \"}\"): " + lists + "cut-end.trgs", ""},
      {{"site", "sources.filt"}, 2, noFilter + filters + "sources.filt", ""},
      {{"site", "junk.filt"}, 2, noFilter + filters + "junk.filt", ""},
      {{"site", "invalid.filt"}, 2,
       "The filter set holds no include or exclude text that a filter kind can use, nothing was loaded: " + filters +
           "invalid.filt",
       ""},
      {{"site", "range.filt"}, 0, "", "out"},
      {{"site", "unknown.trgs"}, 2, noTarget + lists + "unknown.trgs", ""},
      {{"site", "http.trgs"}, 2, noTarget + lists + "http.trgs", ""},
      {{"site", "project.trgs"}, 2, noTarget + lists + "project.trgs", ""},
      {{"site", "bom.trgs"}, 0, "", "listed0"},
      {{"site", "bom.srcs"}, 0, "", "out"},
      {{"unknown"}, 4, nowhere, ""},
      {{"none"}, 4, nowhere, ""},
  };
  for (const Case& c : cases) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(c.words.back() + (silent ? " silent" : ""));
      ui.Calls.clear();
      w->memoLog->Clear();
      std::vector<std::string> words = c.words;
      words.push_back("upload");
      if (silent) words.push_back("silent");
      EXPECT_TRUE(Run(words));
      EXPECT_EQ(w->commandLineExitCode, c.status);
      if (!c.line.empty()) {
        EXPECT_EQ(MemoCount(c.line), 1) << ::testing::PrintToString(Memo());
      }
      std::vector<std::string> boxes;
      if (!silent && c.status == 2) boxes.push_back("Warning: " + c.line);
      if (!silent && c.status == 4) boxes.push_back("Orvanta: Failed to send reports to output");
      EXPECT_EQ(BoxTexts(), boxes);
      EXPECT_EQ(MemoHasPrefix("Found "), c.status != 2);
      for (const char* target : {"out", "listed0", "listed1", "listed2"}) {
        EXPECT_EQ(fs::exists(dir / target / "report.html"), c.delivered == target) << target;
        fs::remove_all(dir / target);
      }
    }
  }
}

// What keeps a run from starting is a message line with "silent" as without,
// so a scheduled run's log says why nothing changed; "silent" leaves out the
// box alone.
TEST_F(CommandLineRun, ARefusedStartSaysWhyInAMessageLineWhenSilentToo) {
  WriteLog();
  SaveSiteProject();
  const std::string missing = "File not exists: ";
  struct Case {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"nosuch", "upload"}, missing + Path("projects").str() + "/nosuch.prj"},
      {{"site", "nosuch.srcs", "upload"}, missing + Path("sources").str() + "/nosuch.srcs"},
      {{"site", "nosuch.trgs", "upload"}, missing + Path("sources").str() + "/nosuch.trgs"},
      {{"site", "nosuch.filt", "upload"}, missing + Path("filters").str() + "/nosuch.filt"},
      {{"site", "-x", "upload"}, "Unknown command-line word: -x"},
  };
  for (const Case& c : cases) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(c.words[c.words.size() - 2] + (silent ? " silent" : ""));
      ui.Calls.clear();
      w->memoLog->Clear();
      std::vector<std::string> words = c.words;
      if (silent) words.push_back("silent");
      EXPECT_TRUE(Run(words));
      EXPECT_EQ(w->commandLineExitCode, 2);
      EXPECT_EQ(MemoCount(c.line), 1);
      EXPECT_EQ(BoxTexts().size(), silent ? 0u : 1u);
      EXPECT_FALSE(MemoHasPrefix("Found "));
      EXPECT_FALSE(fs::exists(dir / "out"));
    }
  }
}

TEST_F(CommandLineRun, NoLogFilesWithoutUploadOpensNoDialogAndFails) {
  SaveSiteProject();
  EXPECT_TRUE(Run({"site"}));
  EXPECT_EQ(FileDialogs(), 0);
  EXPECT_TRUE(MemoHas("No log file found."));
  EXPECT_EQ(w->commandLineExitCode, 5);
}

TEST_F(CommandLineRun, NoLogFilesWithUploadDeliversNothing) {
  SaveSiteProject();
  fs::create_directories(dir / "out");
  WriteBytes(Path("out/report.html"), "the good report");
  EXPECT_TRUE(Run({"site", "upload", "showreport"}));
  EXPECT_EQ(ReadBytes(Path("out/report.html")), "the good report");
  EXPECT_EQ(w->commandLineExitCode, 5);
  // No target failed: the box says the run stopped before the delivery.
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Orvanta: No report was sent: the run stopped before delivering it."});
  EXPECT_TRUE(MemoHas("Found 0 log file(s)."));
  EXPECT_TRUE(MemoHas("Searched for log files in: " + std::string(Path("logs").c_str()) + "/*.log"));
  EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html"));
}

TEST_F(CommandLineRun, AFailedDeliveryIsReportedWithItsCode) {
  WriteLog();
  // A target folder that cannot be made: a file stands in its way.
  WriteBytes(Path("blocked"), "");
  UseTarget(Path("blocked") + "/report");
  SaveSiteProject();
  EXPECT_TRUE(Run({"site", "upload"}));
  EXPECT_TRUE(w->sendingFailed);
  EXPECT_EQ(w->commandLineExitCode, 4);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Orvanta: Failed to send reports to output"});
}

TEST_F(CommandLineRun, AFailedDownloadAnalysesNothing) {
  WriteLog();
  auto& list = w->aModule->logSourcer;
  list.items.DeleteAll();
  list.items.Add(CreateSourceProperties("HTTP", &list));  // no address
  SaveSiteProject();
  EXPECT_TRUE(Run({"site", "download", "upload"}));
  EXPECT_TRUE(w->downloadFailed);
  EXPECT_EQ(w->commandLineExitCode, 3);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Orvanta: Failed to download log files"});
  EXPECT_FALSE(MemoHasPrefix("Found "));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(CommandLineRun, UploadWithShowReportBuildsTwiceAndOpensOnce) {
  WriteLog();
  w->aModule->siteSettings.repViewer = RecordingProgram("viewer.sh", "viewed");
  SaveSiteProject();
  ui.Display = true;
  EXPECT_TRUE(Run({"site", "upload", "showreport"}));
  WaitForLastStart();
  EXPECT_EQ(MemoCount("Creating report using template: tiny"), 2);
  EXPECT_EQ(ReadBytes(Path("viewed")), std::string(Path("rep_files").c_str()) + "/report.html\n");
  EXPECT_EQ(w->commandLineExitCode, 0);
}

TEST_F(CommandLineRun, TrayClickTurnsTheRunIntoInteractiveUse) {
  SaveSiteProject();
  EXPECT_TRUE(Run({"site"}));  // no log file: the run failed
  ASSERT_TRUE(w->ti1->Visible());
  w->ti1->Click();
  EXPECT_FALSE(w->ti1->Visible());
  EXPECT_FALSE(w->commandLineRun);
  EXPECT_TRUE(w->previewSuppressed);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->commandLineExitCode, 0);
}

}  // namespace
}  // namespace shelltest
