// The main window's project commands: new, open, save, ask to save, the
// caption, damaged files, the easy-mode files and the default project.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vDiskProp.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/shell/MainWindowFixture.h"

namespace shelltest {
namespace {

// Drives the main window's project commands through a scripted user interface and checks the
// project in memory, the files on disk, the caption and the questions asked. A test queues replies
// with Answer for message boxes and Choose for file dialogs before it runs the command, then reads
// ui.Calls or ui.Boxes to see what was asked. Direct calls such as OpenProject and NewProject are
// tested apart from the menu handlers, which put questions in front of them. WriteProject prepares
// files without the window's own save, so opening is tested independently of SaveProject.
class ProjectCommands : public ScriptedWindowFixture {
protected:


  // A window outside easy mode with a fresh project and no questions asked yet.
  TfrmMain* StartProjectWindow() {
    // The settings are written before the window starts, so it comes up outside easy mode.
    WriteSettings("easyMode=false;");
    TfrmMain* w = StartWindow();
    // Whatever was asked during the start is dropped, so tests can count calls from zero.
    ui.Calls.clear();
    return w;
  }

  // A project file that differs from the default project in its site and source.
  AnsiString WriteProject(const char* name, const char* site, const char* logPath) {
    // A separate module is filled and turned into text, so the window's own project is not
    // touched.
    vAModule m;
    auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &m.logSourcer));
    disk->pathOrMasks = logPath;
    m.logSourcer.items.Add(disk);
    m.siteSettings.SetSiteURL(site);
    const AnsiString path = Path(name);
    WriteBytes(path, GetProjectText(&m).str());
    return path;
  }

  static AnsiString FirstSourcePath(TfrmMain* w) {
    // The cast gives null for a source of another type. The empty string returned then makes the
    // comparison in the test fail instead of crashing it.
    auto* disk = dynamic_cast<vDiskProp*>(w->aModule->logSourcer.items.GetItem(0));
    return disk ? disk->pathOrMasks : AnsiString();
  }
};

TEST_F(ProjectCommands, CaptionNamesTheProjectFileOrTheModeAndIgnoresTheModifiedFlag) {
  TfrmMain* w = StartProjectWindow();
  w->NewProject();
  EXPECT_EQ(w->Caption(), "Orvanta - New project");
  w->SetModified(true);
  w->UpdateCaption();
  EXPECT_EQ(w->Caption(), "Orvanta - New project");

  // Only the last extension is dropped: "my.site.prj" shows as "my.site".
  ASSERT_TRUE(w->OpenProject(WriteProject("my.site.prj", "http://www.a.example/", "/logs/a.log")));
  EXPECT_EQ(w->Caption(), "Orvanta - my.site");
  w->SetModified(true);
  w->UpdateCaption();
  EXPECT_EQ(w->Caption(), "Orvanta - my.site");

  w->progSettings.easyMode = true;
  w->NewProject();
  EXPECT_EQ(w->Caption(), "Orvanta - Easy mode");
}

TEST_F(ProjectCommands, OpenLoadsTheProjectRemembersItAndClearsTheModifiedFlag) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString path = WriteProject("mysite.prj", "http://www.mysite.example/", "/var/log/mysite.log");
  // OpenProject itself does not ask about unsaved changes: the flag is set here, yet no box
  // appears and the flag ends cleared. The question belongs to the menu command.
  w->SetModified(true);
  ASSERT_TRUE(w->OpenProject(path));
  EXPECT_EQ(w->aModule->projectFileName, path);
  EXPECT_EQ(w->progSettings.defaultProjectFile, path);
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.mysite.example/");
  EXPECT_EQ(w->edDomainName->Text(), "http://www.mysite.example/");
  EXPECT_EQ(FirstSourcePath(w), "/var/log/mysite.log");
  EXPECT_FALSE(w->IsModified());
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(ProjectCommands, OpenMissingFileKeepsTheProjectButTakesItsName) {
  TfrmMain* w = StartProjectWindow();
  w->aModule->siteSettings.SetSiteURL("http://www.kept.example/");
  const AnsiString path = Path("absent.prj");
  // A file that does not exist counts as success. The name is taken over and remembered, while the
  // site already in the project stays.
  ASSERT_TRUE(w->OpenProject(path));
  EXPECT_EQ(w->aModule->projectFileName, path);
  EXPECT_EQ(w->progSettings.defaultProjectFile, path);
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.kept.example/");
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(ProjectCommands, OpenDamagedFileChangesNothingAndNamesTheFile) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString good = WriteProject("good.prj", "http://www.good.example/", "/logs/good.log");
  // A good project is opened first, so there is a name, a site, a source and a caption that a
  // failed open could spoil.
  ASSERT_TRUE(w->OpenProject(good));
  w->SetModified(true);

  // The first file ends inside a quoted value, the second holds a block of another name, and the
  // third exists but has no bytes. Unlike a file that does not exist, an empty one is refused.
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {{"broken.prj", "LS { Disk { diskFilePathOrMask='x"},
               {"foreign.prj", "OTHER { a=1; } other;\n"},
               {"empty.prj", ""}};
  for (const Case& c : cases) {
    ui.Calls.clear();
    const AnsiString damaged = Path(c.name);
    WriteBytes(damaged, c.bytes);
    EXPECT_FALSE(w->OpenProject(damaged)) << c.name;
    EXPECT_EQ(w->aModule->projectFileName, good) << c.name;
    EXPECT_EQ(w->progSettings.defaultProjectFile, good) << c.name;
    EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.good.example/") << c.name;
    EXPECT_EQ(FirstSourcePath(w), "/logs/good.log") << c.name;
    EXPECT_TRUE(w->IsModified()) << c.name;
    EXPECT_EQ(w->Caption(), "Orvanta - good") << c.name;
    const auto boxes = ui.Boxes();
    // Stops the test here if there is no box, since the next line reads boxes[0].
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_NE(boxes[0].Text.str().find(damaged.str()), std::string::npos) << boxes[0].Text.c_str();
    // The file itself is left as it was.
    EXPECT_EQ(ReadBytes(damaged), c.bytes);
  }
}

TEST_F(ProjectCommands, ProjectOpenedDuringACommandLineRunIsNotRemembered) {
  TfrmMain* w = StartProjectWindow();
  w->progSettings.defaultProjectFile = "/before.prj";
  // With this set, the project still gets its file name, but the remembered default project is
  // left as it was.
  w->commandLineRun = true;
  ASSERT_TRUE(w->OpenProject(WriteProject("run.prj", "http://www.run.example/", "/logs/run.log")));
  EXPECT_EQ(w->progSettings.defaultProjectFile, "/before.prj");
  EXPECT_EQ(w->aModule->projectFileName, Path("run.prj"));
}

TEST_F(ProjectCommands, SaveWritesTheProjectTextByteForByteAndLeavesNoBak) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString path = WriteProject("site.prj", "http://www.old.example/", "/logs/old.log");
  ASSERT_TRUE(w->OpenProject(path));
  // No idle time passes between this edit and the save, so SaveProject has to collect the new text
  // itself.
  w->edDomainName->SetText("http://www.new.example/");
  w->SetModified(true);

  ASSERT_TRUE(w->SaveProject(path));
  EXPECT_EQ(ReadBytes(path), GetProjectText(w->aModule).str());
  EXPECT_FALSE(fs::exists(dir / "site.prj.bak"));
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(w->progSettings.defaultProjectFile, path);

  // Saving under another name makes that the project's file.
  const AnsiString other = Path("other.prj");
  ASSERT_TRUE(w->SaveProject(other));
  EXPECT_EQ(w->aModule->projectFileName, other);
  EXPECT_EQ(w->progSettings.defaultProjectFile, other);
  EXPECT_EQ(w->Caption(), "Orvanta - other");
  EXPECT_EQ(ReadBytes(other), GetProjectText(w->aModule).str());

  // Reading the file into a fresh module shows that the loader accepts it, which the comparison
  // with the writer's own text cannot show.
  vAModule back;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(back, other, message)) << message.c_str();
  EXPECT_EQ(back.siteSettings.GetSiteURL(), "http://www.new.example/");
}

TEST_F(ProjectCommands, FailedSaveIsReportedAndTheProjectStaysModified) {
  TfrmMain* w = StartProjectWindow();
  w->SetModified(true);
  // The parent folder does not exist and saving does not create it, so the write fails.
  const AnsiString path = Path("no/such/folder/x.prj");
  EXPECT_FALSE(w->SaveProject(path));
  EXPECT_TRUE(w->IsModified());
  EXPECT_NE(w->progSettings.defaultProjectFile, path);
  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.str().find(path.str()), std::string::npos);
}

TEST_F(ProjectCommands, SaveWithoutAFileNameAsksForOneAndACancelWritesNothing) {
  TfrmMain* w = StartProjectWindow();
  w->NewProject();
  w->SetModified(true);
  // An empty choice stands for Cancel in the file dialog.
  ui.Choose(std::nullopt);
  EXPECT_FALSE(w->SaveProject(AnsiString()));
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FileDialog);
  EXPECT_TRUE(w->IsModified());
  EXPECT_TRUE(w->aModule->projectFileName.IsEmpty());

  // The name is given without an extension, and the save adds ".prj" to it.
  ui.Choose(Path("chosen"));
  EXPECT_TRUE(w->SaveProject(AnsiString()));
  EXPECT_EQ(w->aModule->projectFileName, Path("chosen.prj"));
  EXPECT_TRUE(fs::exists(dir / "chosen.prj"));
  EXPECT_FALSE(w->IsModified());
}

TEST_F(ProjectCommands, SaveMenuAlwaysAsksWhileCtrlSPathSavesToTheProjectFile) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString path = WriteProject("named.prj", "http://www.named.example/", "/logs/n.log");
  ASSERT_TRUE(w->OpenProject(path));
  // The file is removed so that finding it again proves the next call wrote it.
  fs::remove(dir / "named.prj");

  // A null sender takes the Ctrl+S path and saves straight to the project's own file. A click on
  // the menu item passes the item as sender, and then the dialog appears.
  w->miSaveProjectClick(nullptr);
  EXPECT_TRUE(ui.Calls.empty());
  EXPECT_TRUE(fs::exists(dir / "named.prj"));

  ui.Choose(Path("copy.prj"));
  w->miSaveProject->Click();
  ASSERT_EQ(ui.Calls.size(), 1u);
  // The dialog proposes the project's own name.
  EXPECT_EQ(ui.Calls[0].Caption, "named.prj");
  EXPECT_TRUE(fs::exists(dir / "copy.prj"));
  EXPECT_EQ(w->aModule->projectFileName, Path("copy.prj"));
}

TEST_F(ProjectCommands, AskToSaveFollowsTheAnswer) {
  // mayGoOn is the value AskSaveProject returns. No lets the caller go on without writing and
  // leaves the project modified; Cancel stops the caller.
  struct Case {
    int answer;
    bool mayGoOn;
    bool written;
  } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
  TfrmMain* w = StartProjectWindow();
  for (const Case& c : cases) {
    // Each pass opens the project afresh, because the file is deleted right afterwards to show
    // whether the answer wrote it.
    ASSERT_TRUE(w->OpenProject(WriteProject("ask.prj", "http://www.ask.example/", "/logs/ask.log")));
    fs::remove(dir / "ask.prj");
    ui.Calls.clear();
    w->SetModified(true);
    ui.Answer(c.answer);
    EXPECT_EQ(w->AskSaveProject(), c.mayGoOn) << c.answer;
    const auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.answer;
    EXPECT_EQ(boxes[0].Text, "Project was changed, save ?");
    EXPECT_EQ(boxes[0].Caption, "Warning");
    // The mask keeps only the button set, so icon bits in the flags do not matter here.
    EXPECT_EQ(boxes[0].Flags & MB_TYPEMASK, static_cast<uint32_t>(MB_YESNOCANCEL));
    // Yes saves to the project's file without a dialog.
    EXPECT_EQ(ui.Calls.size(), 1u) << c.answer;
    EXPECT_EQ(fs::exists(dir / "ask.prj"), c.written) << c.answer;
    EXPECT_EQ(w->IsModified(), !c.written) << c.answer;
  }
}

TEST_F(ProjectCommands, AskToSaveAsksNothingForAnUnchangedProject) {
  TfrmMain* w = StartProjectWindow();
  ASSERT_TRUE(w->OpenProject(WriteProject("calm.prj", "http://www.calm.example/", "/logs/c.log")));
  EXPECT_TRUE(w->AskSaveProject());
  EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(ProjectCommands, YesForAnUnnamedProjectWithTheDialogCancelledKeepsTheWindowOpen) {
  TfrmMain* w = StartProjectWindow();
  w->NewProject();
  w->SetModified(true);
  // Two replies are needed: Yes to the question, then Cancel in the dialog that opens because the
  // project has no name. The cancelled dialog must count as a refusal, or the changes would be
  // lost.
  ui.Answer(IDYES);
  ui.Choose(std::nullopt);
  EXPECT_FALSE(w->AskSaveProject());
  EXPECT_TRUE(w->IsModified());

  ui.Answer(IDYES);
  ui.Choose(Path("named.prj"));
  EXPECT_TRUE(w->AskSaveProject());
  EXPECT_TRUE(fs::exists(dir / "named.prj"));
}

TEST_F(ProjectCommands, AskToSaveInEasyModeWritesTheEasyModeFilesWithoutAsking) {
  TfrmMain* w = StartProjectWindow();
  w->progSettings.easyMode = true;
  w->aModule->siteSettings.SetSiteURL("http://www.easy.example/");
  w->SetModified(true);
  EXPECT_TRUE(w->AskSaveProject());
  EXPECT_TRUE(ui.Calls.empty());
  // In easy mode the project is split over two files, site settings in emode.cfg and the filter in
  // emode.filt.
  EXPECT_EQ(ReadBytes(Path("projects/emode.cfg")), GetSiteSettingsText(&w->aModule->siteSettings).str());
  EXPECT_EQ(ReadBytes(Path("projects/emode.filt")), GetFilterText(&w->aModule->filter).str());
  EXPECT_FALSE(w->IsModified());
}

TEST_F(ProjectCommands, SavingInEasyModeWithAFileNameWritesNothing) {
  TfrmMain* w = StartProjectWindow();
  w->progSettings.easyMode = true;
  w->SetModified(true);
  // A file name has no effect in easy mode. The call reports success and clears the flag, but
  // writes neither the named file nor emode.cfg.
  EXPECT_TRUE(w->SaveProject(Path("ignored.prj")));
  EXPECT_FALSE(fs::exists(dir / "ignored.prj"));
  EXPECT_FALSE(fs::exists(dir / "projects" / "emode.cfg"));
  EXPECT_FALSE(w->IsModified());
}

TEST_F(ProjectCommands, NewProjectReadsTheEasyModeFiles) {
  TfrmMain* w = StartProjectWindow();
  ASSERT_TRUE(w->OpenProject(WriteProject("full.prj", "http://www.full.example/", "/logs/full.log")));

  // Without the easy-mode files: default lists and filter, site settings kept.
  w->aModule->filter.skipRobots = !w->aModule->filter.skipRobots;
  // The filter was flipped on the line above, so its opposite is the value it had before. If it
  // started as true, it is now false and this gives true again. That value is the default, since
  // WriteProject leaves the filter of a new module alone.
  const bool defaultSkipRobots = !w->aModule->filter.skipRobots;
  w->NewProject();
  EXPECT_TRUE(w->aModule->projectFileName.IsEmpty());
  EXPECT_EQ(FirstSourcePath(w), "%APP_ROOT%/examples/*.log");
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.full.example/");
  EXPECT_EQ(w->aModule->filter.skipRobots, defaultSkipRobots);
  EXPECT_FALSE(w->IsModified());

  // With them: the easy-mode site settings and filter.
  vAModule easy;
  easy.siteSettings.SetSiteURL("http://www.easyfile.example/");
  // The opposite of the default can only come from the file, so reading the default again would
  // fail the check below.
  easy.filter.skipRobots = !defaultSkipRobots;
  ASSERT_TRUE(SaveEasyModeFiles(easy, Path("projects")));
  w->NewProject();
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.easyfile.example/");
  EXPECT_EQ(w->aModule->filter.skipRobots, !defaultSkipRobots);
}

TEST_F(ProjectCommands, NewProjectMenuAsksFirstAndEndsModified) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString path = WriteProject("keep.prj", "http://www.keep.example/", "/logs/keep.log");
  ASSERT_TRUE(w->OpenProject(path));

  // No to this question leaves the open project in place.
  ui.Answer(IDNO);
  w->miNewProject->Click();
  auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Create new project ?");
  EXPECT_EQ(boxes[0].Caption, "Stop");
  EXPECT_EQ(w->aModule->projectFileName, path);

  ui.Calls.clear();
  ui.Answer(IDYES);
  w->miNewProject->Click();
  EXPECT_TRUE(w->aModule->projectFileName.IsEmpty());
  EXPECT_EQ(FirstSourcePath(w), "%APP_ROOT%/examples/*.log");
  // NewProject on its own clears the flag, but the menu command leaves the new project marked as
  // modified.
  EXPECT_TRUE(w->IsModified());
  // Only the one question: "Project was changed, save ?" is not asked here.
  EXPECT_EQ(ui.Boxes().size(), 1u);

  // Without a sender nothing is asked.
  ui.Calls.clear();
  w->miNewProjectClick(nullptr);
  EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(ProjectCommands, OpenMenuAsksAboutTheChangedProjectFirst) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString target = WriteProject("target.prj", "http://www.target.example/", "/logs/t.log");
  w->SetModified(true);

  // Cancel ends the command before the file dialog, so just one call is recorded.
  ui.Answer(IDCANCEL);
  w->miOpenProject->Click();
  ASSERT_EQ(ui.Calls.size(), 1u);  // the question, no dialog
  EXPECT_TRUE(w->aModule->projectFileName.IsEmpty());

  ui.Calls.clear();
  // The replies follow the order of the questions: No to saving first, then the file to open.
  ui.Answer(IDNO);
  ui.Choose(target);
  w->miOpenProject->Click();
  ASSERT_EQ(ui.Calls.size(), 2u);
  EXPECT_EQ(ui.Calls[1].Kind, ScriptedUiService::CallKind::FileDialog);
  EXPECT_EQ(w->aModule->projectFileName, target);
  EXPECT_FALSE(w->IsModified());
}

TEST_F(ProjectCommands, QuestionAndCaptionPassThroughTheLanguageTables) {
  fs::create_directories(dir / "Languages");
  // Each line maps an English text, up to "%=", to its German form inside the ge tag. The texts
  // must match the ones the window uses letter for letter to be found.
  WriteBytes(Path("Languages/german.txt"),
             "<stringSection>\n"
             "Project was changed, save ?%=<ge>Projekt wurde geaendert, speichern ?</ge>\n"
             "Warning%=<ge>Warnung</ge>\n"
             "New project%=<ge>Neues Projekt</ge>\n"
             "</stringSection>\n");
  WriteBytes(Path("Languages/active.txt"), "german");
  auto tables = std::make_unique<vChanFilt>();
  tables->RendFolder = (dir / "Languages").c_str();
  tables->ScanAvailRends();
  // The global takes a plain pointer, so the tables must stay alive as long as anything may look
  // up a text through it.
  globalChanFilt = tables.get();

  TfrmMain* w = StartProjectWindow();
  w->NewProject();
  EXPECT_EQ(w->Caption(), "Orvanta - Neues Projekt");
  w->SetModified(true);
  ui.Answer(IDNO);
  EXPECT_TRUE(w->AskSaveProject());
  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Projekt wurde geaendert, speichern ?");
  EXPECT_EQ(boxes[0].Caption, "Warnung");

  // The window goes first, while the tables it may use still exist. Then the global is cleared,
  // because the tables are freed when the test returns.
  form.reset();
  globalChanFilt = nullptr;
}

TEST_F(ProjectCommands, SiteNameReachesTheSettingsAtIdleTime) {
  TfrmMain* w = StartProjectWindow();
  w->SetModified(false);
  // Typing marks the project as modified at once, but the site settings keep the old address until
  // idle time.
  w->edDomainName->SetText("http://www.typed.example/");
  EXPECT_TRUE(w->IsModified());
  EXPECT_NE(w->aModule->siteSettings.GetSiteURL(), "http://www.typed.example/");
  // Idle is run by hand here; it copies the waiting edit into the site settings and clears
  // deferredEdits.
  Application->Idle();
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.typed.example/");
  EXPECT_FALSE(w->deferredEdits);
}

// A name typed and Ctrl+S pressed at once leave no idle time between them:
// the project written holds the name as typed, not the one before it.
TEST_F(ProjectCommands, ASaveRightAfterTypingWritesWhatWasTyped) {
  TfrmMain* w = StartProjectWindow();
  const AnsiString path = WriteProject("typed.prj", "http://www.old.example/", "/logs/old.log");
  ASSERT_TRUE(w->OpenProject(path));
  w->edDomainName->SetText("http://www.typed.example/");
  // There is no call to Idle before this, so the save must carry out the waiting edit before it
  // builds the text.
  ASSERT_TRUE(w->SaveProject(path));
  EXPECT_FALSE(w->deferredEdits);
  EXPECT_FALSE(w->IsModified());
  // The name is checked in the file rather than in the window's module, which could hold it even
  // if the file did not.
  vAModule back;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(back, path, message)) << message.c_str();
  EXPECT_EQ(back.siteSettings.GetSiteURL(), "http://www.typed.example/");
}

}  // namespace
}  // namespace shelltest
