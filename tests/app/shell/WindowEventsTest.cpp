// The main window between commands: easy mode, edits applied at idle time,
// the modified flag, the selected source, dropped files, Ctrl+S / Ctrl+F4 and
// closing (also while a run is busy).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/controls/Vstringgrid.h"
#include "app/analysis/vAModule.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vDiskProp.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/app/shell/RoadsTestSupport.h"

namespace shelltest {
namespace {

class WindowEvents : public ScriptedWindowFixture {
protected:
  InputSimulator sim;


  TfrmMain* Start(const std::string& settings) {
    WriteSettings(settings);
    TfrmMain* w = StartWindow();
    ui.Calls.clear();
    return w;
  }

  // A project file of its own site, opened in the window.
  AnsiString OpenNamedProject(TfrmMain* w, const char* name) {
    vAModule m;
    m.siteSettings.SetSiteURL(std::string("http://www.") + name + ".example/");
    const AnsiString path = Path(name);
    WriteBytes(path, GetProjectText(&m).str());
    EXPECT_TRUE(w->OpenProject(path));
    return path;
  }

  // Shows the window with the keyboard in the site-name edit, as a user has it.
  void ShowWithFocus(TfrmMain* w) {
    w->Show();
    w->edDomainName->SetFocus();
    ProcessPendingMessages();
  }

  void Keys(BYTE vk, unsigned modifiers) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }

  // A real click on the toggle button, which flips its down state first.
  void ClickEasyMode(TfrmMain* w) {
    if (!w->Visible()) w->Show();
    TBitBtn* b = w->sbEasyMode;
    sim.Click(w->pnlTop->Handle(), b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
    ProcessPendingMessages();
  }

  static vDiskProp* SelectedDisk(TfrmMain* w) { return dynamic_cast<vDiskProp*>(w->srcFrame->GetSelectedItem()); }
};

// ---- easy mode ---------------------------------------------------------------

struct ModeView {
  bool projectMenu, logFilesMenu, sourceListItems, sendButton, filterTab, reportsTab, filesTab, helpSettings,
      editorBars;
};

ModeView ViewOf(TfrmMain* w) {
  return {w->miPrjs->Visible(),
          w->miLogFilesMenu->Visible(),
          w->miSaveSrcList->Visible() && w->miOpenSrcList->Visible() && w->miGetLogsFromSources->Visible(),
          w->sbSendToTargs->Visible(),
          w->tsFilter->TabVisible(),
          w->tsReports->TabVisible(),
          w->tsLogList->TabVisible(),
          w->miSettingsHlp->Visible(),
          w->srcFrame->pnlTop->Visible() && w->trgFrame->pnlTop->Visible()};
}

void ExpectView(TfrmMain* w, bool easy) {
  const ModeView v = ViewOf(w);
  EXPECT_EQ(v.projectMenu, !easy);
  EXPECT_EQ(v.logFilesMenu, !easy);
  EXPECT_EQ(v.sourceListItems, !easy);
  EXPECT_EQ(v.sendButton, !easy);
  EXPECT_EQ(v.filterTab, !easy);
  EXPECT_EQ(v.reportsTab, !easy);
  EXPECT_EQ(v.filesTab, !easy);
  EXPECT_EQ(v.helpSettings, easy);
  EXPECT_EQ(v.editorBars, !easy);
  EXPECT_EQ(w->sbEasyMode->Down(), easy);
  EXPECT_EQ(w->IsEasyMode(), easy);
}

TEST_F(WindowEvents, FirstStartIsInEasyModeWithTheRememberedSiteName) {
  WriteBytes(Path("settings.t"), "");
  TfrmMain* w = StartWindow();
  ExpectView(w, true);
  EXPECT_EQ(w->Caption(), "Orvanta - Easy mode");
  EXPECT_EQ(w->edDomainName->Text(), vCustomProgSettings::kPlaceholderSiteName);
  // The remembered name becomes the site address at the first idle moment.
  Application->Idle();
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), vCustomProgSettings::kPlaceholderSiteName);
}

TEST_F(WindowEvents, TogglingEasyModeSavesFirstThenSwitchesProjectAndControls) {
  TfrmMain* w = Start("easyMode=false;");
  const AnsiString project = OpenNamedProject(w, "mine.prj");
  ExpectView(w, false);
  w->edDomainName->SetText("http://www.edited.example/");
  w->SetModified(true);

  // On: the named project is saved without a question, the easy-mode project opens.
  ClickEasyMode(w);
  ExpectView(w, true);
  EXPECT_TRUE(ui.Boxes().empty());
  vAModule saved;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(saved, project, message));
  EXPECT_EQ(saved.siteSettings.GetSiteURL(), "http://www.edited.example/");
  EXPECT_TRUE(w->aModule->projectFileName.IsEmpty());
  EXPECT_EQ(w->Caption(), "Orvanta - Easy mode");

  // Off: the easy-mode files are written, the default project opens again.
  w->edDomainName->SetText("http://www.easysite.example/");
  ClickEasyMode(w);
  ExpectView(w, false);
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_NE(ReadBytes(Path("projects/emode.cfg")).find("siteStr="), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "projects" / "emode.filt"));
  EXPECT_EQ(w->aModule->projectFileName, project);
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.edited.example/");
  EXPECT_EQ(w->Caption(), "Orvanta - mine");
  EXPECT_FALSE(w->IsModified());

  // On again: the easy-mode site settings come back from their file.
  ClickEasyMode(w);
  EXPECT_EQ(w->Caption(), "Orvanta - Easy mode");
  vCustomSiteSettings easySettings;
  ASSERT_TRUE(LoadSiteSettingsFile(easySettings, Path("projects/emode.cfg")));
  EXPECT_EQ(easySettings.GetSiteURL(), "http://www.easysite.example/");
}

TEST_F(WindowEvents, LeavingEasyModeWithoutADefaultProjectKeepsTheProjectUnnamed) {
  TfrmMain* w = Start("easyMode=true;");
  ClickEasyMode(w);
  ExpectView(w, false);
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_TRUE(w->aModule->projectFileName.IsEmpty());
  EXPECT_EQ(w->Caption(), "Orvanta - New project");
  EXPECT_FALSE(w->IsModified());
}

// ---- idle work -----------------------------------------------------------------

TEST_F(WindowEvents, EditsWaitForIdleTime) {
  TfrmMain* w = Start("easyMode=true;siteNameInSimpleMode=\"\";");
  Application->Idle();
  w->edDomainName->SetText("http://www.a.example/");
  w->edDomainName->SetText("http://www.ab.example/");
  EXPECT_NE(w->aModule->siteSettings.GetSiteURL(), "http://www.ab.example/");
  EXPECT_TRUE(w->deferredEdits);
  Application->Idle();
  EXPECT_FALSE(w->deferredEdits);
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.ab.example/");
  // In easy mode the name is remembered for the next start.
  EXPECT_EQ(w->progSettings.siteNameInSimpleMode, "http://www.ab.example/");

  // The filtered-output handlers mark edits too; only a click or a change of
  // the path marks the project as changed.
  w->SetModified(false);
  TKeyChar space = U' ';
  w->cbGenerateFilteredOutputKeyPress(nullptr, space);
  EXPECT_TRUE(w->deferredEdits);
  EXPECT_FALSE(w->IsModified());
  w->cbGenerateFilteredOutputClick(nullptr);
  EXPECT_TRUE(w->IsModified());
  w->SetModified(false);
  w->edFilteredOutputToFileChange(nullptr);
  EXPECT_TRUE(w->IsModified());
}

TEST_F(WindowEvents, AChangedListMarksTheProjectAtIdleAndClearingClearsTheLists) {
  TfrmMain* w = Start("easyMode=false;");
  OpenNamedProject(w, "lists.prj");
  EXPECT_FALSE(w->IsModified());
  w->trgFrame->listModified = true;
  Application->Idle();
  EXPECT_TRUE(w->IsModified());

  w->SetModified(false);
  EXPECT_FALSE(w->srcFrame->listModified);
  EXPECT_FALSE(w->trgFrame->listModified);
  Application->Idle();
  EXPECT_FALSE(w->IsModified());
}

TEST_F(WindowEvents, NoIdleWorkWhileBusy) {
  TfrmMain* w = Start("easyMode=false;");
  const AnsiString before = w->aModule->siteSettings.GetSiteURL();
  w->SetBusy(true);
  w->edDomainName->SetText("http://www.during.example/");
  w->srcFrame->listModified = true;
  w->SetModified(false);
  w->srcFrame->listModified = true;
  Application->Idle();
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), before);
  EXPECT_FALSE(w->IsModified());
  w->SetBusy(false);
  Application->Idle();
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "http://www.during.example/");
  EXPECT_TRUE(w->IsModified());
}

TEST_F(WindowEvents, NothingSwitchesTheProjectWhileBusy) {
  TfrmMain* w = Start("easyMode=false;");
  const AnsiString path = OpenNamedProject(w, "busy.prj");
  w->SetModified(true);
  w->SetBusy(true);
  w->miNewProjectClick(w);
  w->miOpenProjectClick(w);
  w->sbEasyMode->SetDown(true);
  w->sbEasyModeClick(w);
  EXPECT_EQ(w->aModule->projectFileName, path);
  EXPECT_FALSE(w->IsEasyMode());
  EXPECT_FALSE(w->sbEasyMode->Down());
  EXPECT_TRUE(ui.Calls.empty());
  w->SetBusy(false);
}

// ---- the selected source and dropped files ---------------------------------------

TEST_F(WindowEvents, OpenLogFileShowsOnlyForADiskSource) {
  TfrmMain* w = Start("easyMode=false;");
  auto& sources = w->aModule->logSourcer;
  vOneLogSource* ftp = CreateSourceProperties("FTP", &sources);
  ftp->name = "s1";
  sources.items.Add(ftp);
  w->srcFrame->RefreshList();

  struct Case {
    int row;
    bool shown;
  } cases[] = {{1, false}, {0, true}, {1, false}, {0, true}};
  for (const Case& c : cases) {
    w->srcFrame->sg1->SetRow(c.row);
    w->srcFrame->ShowSelectedItem();
    EXPECT_EQ(w->sbOpenLog->Visible(), c.shown) << c.row;
  }
  // The target editor's choice does not touch the button.
  w->ListItemSelected(w->trgFrame);
  EXPECT_TRUE(w->sbOpenLog->Visible());
}

TEST_F(WindowEvents, DroppedFilesBecomeTheSelectedDiskSourcesPath) {
  TfrmMain* w = Start("easyMode=false;");
  w->SetModified(false);
  ShowWithFocus(w);
  const std::string longName = "/logs/" + std::string(1500, 'x') + ".log";
  const std::vector<std::string> files = {"/var/log/a.log", "/var/log/b c.log", longName};
  ASSERT_TRUE(sim.DropFiles(w->Handle(), 20, 80, files));
  ProcessPendingMessages();
  ASSERT_NE(SelectedDisk(w), nullptr);
  // Every name whole, even one longer than a fixed buffer would take.
  EXPECT_EQ(SelectedDisk(w)->pathOrMasks, "/var/log/a.log;/var/log/b c.log;" + longName);
  EXPECT_EQ(LiveDropCount(), 0u);
  // Like a typed edit: the project counts as changed at the next idle time.
  EXPECT_FALSE(w->IsModified());
  Application->Idle();
  EXPECT_TRUE(w->IsModified());

  // Each drop is taken, also one right after another.
  ASSERT_TRUE(sim.DropFiles(w->Handle(), 20, 80, {"/srv/one.log"}));
  ProcessPendingMessages();
  EXPECT_EQ(SelectedDisk(w)->pathOrMasks, "/srv/one.log");
}

TEST_F(WindowEvents, FilesDroppedWhileBusyReachTheSourceOnceTheWorkHasEnded) {
  TfrmMain* w = Start("easyMode=false;");
  ShowWithFocus(w);
  const AnsiString before = SelectedDisk(w)->pathOrMasks;
  w->SetBusy(true);
  ASSERT_TRUE(sim.DropFiles(w->Handle(), 20, 80, {"/late/a.log", "/late/b.log"}));
  ProcessPendingMessages();
  EXPECT_EQ(LiveDropCount(), 0u);
  Application->Idle();
  EXPECT_EQ(SelectedDisk(w)->pathOrMasks, before);
  w->SetBusy(false);
  Application->Idle();
  EXPECT_EQ(SelectedDisk(w)->pathOrMasks, "/late/a.log;/late/b.log");
}

// ---- keys ---------------------------------------------------------------------------

TEST_F(WindowEvents, CtrlSAndCtrlF4SaveTheNamedProject) {
  struct Case {
    BYTE vk;
    unsigned modifiers;
    bool saves;
  } cases[] = {{'S', kModCtrl, true},   {VK_F4, kModCtrl, true}, {'S', kModCtrl | kModShift, true},
               {'S', kModNone, false},  {VK_F4, kModNone, false}, {'S', kModAlt, false}};
  TfrmMain* w = Start("easyMode=false;");
  const AnsiString path = OpenNamedProject(w, "keys.prj");
  ShowWithFocus(w);
  for (const Case& c : cases) {
    fs::remove(dir / "keys.prj");
    w->SetModified(true);
    Keys(c.vk, c.modifiers);
    EXPECT_EQ(fs::exists(dir / "keys.prj"), c.saves) << int(c.vk) << " " << c.modifiers;
    EXPECT_EQ(w->IsModified(), !c.saves) << int(c.vk) << " " << c.modifiers;
    if (c.saves) {
      EXPECT_EQ(w->lbMess->Caption(), "Project file saved.");
    }
  }
  EXPECT_TRUE(ui.Calls.empty());
  // Ctrl+S types no control character into the focused edit.
  EXPECT_EQ(w->edDomainName->Text().Pos("\x13"), 0);
}

TEST_F(WindowEvents, CtrlSWithoutAProjectFileAsksForOne) {
  TfrmMain* w = Start("easyMode=false;");
  w->NewProject();
  ShowWithFocus(w);
  ui.Choose(Path("fresh.prj"));
  Keys('S', kModCtrl);
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FileDialog);
  EXPECT_TRUE(fs::exists(dir / "fresh.prj"));
  EXPECT_EQ(w->aModule->projectFileName, Path("fresh.prj"));
}

TEST_F(WindowEvents, CtrlSInEasyModeSavesTheEasyModeFiles) {
  TfrmMain* w = Start("easyMode=true;");
  ShowWithFocus(w);
  w->edDomainName->SetText("http://www.easykeys.example/");
  Keys('S', kModCtrl);
  EXPECT_TRUE(ui.Calls.empty());
  vCustomSiteSettings back;
  ASSERT_TRUE(LoadSiteSettingsFile(back, Path("projects/emode.cfg")));
  EXPECT_EQ(back.GetSiteURL(), "http://www.easykeys.example/");
  EXPECT_EQ(w->lbMess->Caption(), "Project file saved.");
}

// ---- the site name's placeholder ---------------------------------------------------

// A new project's placeholder site name is selected whole whenever the field
// is entered, so a name typed replaces it; a real name is left as it is.
TEST_F(WindowEvents, ANameTypedIntoANewProjectReplacesThePlaceholder) {
  TfrmMain* w = Start("easyMode=false;");
  ShowWithFocus(w);
  TEdit* name = w->edDomainName;
  // Each click a little further along, or two would make a double click.
  int clicks = 0;
  const auto clickName = [&] {
    sim.Click(w->pnlTop->Handle(), name->Left() + 4 + 12 * clicks++, name->Top() + name->Height() / 2);
    ProcessPendingMessages();
  };
  const auto typeName = [&](std::string_view text) {
    sim.Type(text);
    ProcessPendingMessages();
    Application->Idle();
  };
  w->aModule->siteSettings.SetSiteURL(vCustomProgSettings::kPlaceholderSiteName);
  // As a new project shows: typed at once, wherever the keyboard was.
  w->sbAnalyze->SetFocus();
  ProcessPendingMessages();
  ui.Answer(IDYES);
  w->miNewProjectClick(w->miNewProject);
  ASSERT_TRUE(name->Focused());
  EXPECT_EQ(name->SelLength(), name->Text().Length());
  typeName("mysite.example");
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "mysite.example");
  // As a new project shows: a click into the field it holds already.
  w->aModule->siteSettings.SetSiteURL(vCustomProgSettings::kPlaceholderSiteName);
  ui.Answer(IDYES);
  w->miNewProjectClick(w->miNewProject);
  clickName();
  EXPECT_EQ(name->SelLength(), name->Text().Length());
  typeName("again.example");
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "again.example");

  // Entered by a click from another control, with either placeholder.
  for (const char* placeholder :
       {vCustomProgSettings::kPlaceholderSiteName, vCustomSiteSettings::kPlaceholderSiteURL}) {
    SCOPED_TRACE(placeholder);
    name->SetText(placeholder);
    w->sbAnalyze->SetFocus();
    ProcessPendingMessages();
    clickName();
    ASSERT_TRUE(name->Focused());
    EXPECT_EQ(name->SelLength(), name->Text().Length());
    typeName("clicked.example");
    EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "clicked.example");
  }

  // Entered by the keyboard.
  name->SetText(vCustomProgSettings::kPlaceholderSiteName);
  w->sbAnalyze->SetFocus();
  ProcessPendingMessages();
  Keys(VK_TAB, kModShift);
  ASSERT_TRUE(name->Focused());
  typeName("tabbed.example");
  EXPECT_EQ(w->aModule->siteSettings.GetSiteURL(), "tabbed.example");

  // An opened project's name: a click places the caret, the name stays.
  const AnsiString project = OpenNamedProject(w, "kept.prj");
  EXPECT_EQ(name->Text(), "http://www.kept.prj.example/");
  w->sbAnalyze->SetFocus();
  ProcessPendingMessages();
  clickName();
  EXPECT_EQ(name->SelLength(), 0);
  EXPECT_EQ(name->Text(), "http://www.kept.prj.example/");
}

// ---- closing --------------------------------------------------------------------------

TEST_F(WindowEvents, ClosingAsksAboutAChangedProject) {
  struct Case {
    std::optional<int> answer;  // none: not changed, nothing asked
    bool closes;
  } cases[] = {{std::nullopt, true}, {IDCANCEL, false}, {IDNO, true}, {IDYES, true}};
  TfrmMain* w = Start("easyMode=false;");
  const AnsiString path = OpenNamedProject(w, "close.prj");
  for (const Case& c : cases) {
    w->Show();
    ui.Calls.clear();
    fs::remove(dir / "close.prj");
    w->SetModified(c.answer.has_value());
    if (c.answer) ui.Answer(*c.answer);
    w->Close();
    EXPECT_EQ(w->Visible(), !c.closes);
    EXPECT_EQ(ui.Boxes().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(fs::exists(dir / "close.prj"), c.answer == IDYES);
  }
}

TEST_F(WindowEvents, ClosingRightAfterNewProjectAsksButAfterOpeningDoesNot) {
  TfrmMain* w = Start("easyMode=false;");
  w->Show();
  w->miNewProjectClick(nullptr);
  ui.Answer(IDCANCEL);
  w->Close();
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(ui.Boxes().size(), 1u);

  OpenNamedProject(w, "opened.prj");
  ui.Calls.clear();
  w->Close();
  EXPECT_FALSE(w->Visible());
  EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(WindowEvents, ClosingDuringACommandLineRunAsksNothing) {
  TfrmMain* w = Start("easyMode=false;");
  w->Show();
  w->SetModified(true);
  w->commandLineRun = true;
  w->Close();
  EXPECT_FALSE(w->Visible());
  EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(WindowEvents, CloseWhileBusyStopsTheRunAndClosesWhenItHasEnded) {
  TfrmMain* w = Start("easyMode=false;");
  w->Show();
  w->SetModified(true);
  w->SetBusy(true);
  w->Close();
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->aModule->stopRequested.load(), 1);
  EXPECT_TRUE(ui.Calls.empty());
  // Still busy: idle time changes nothing.
  Application->Idle();
  ProcessPendingMessages();
  EXPECT_TRUE(w->Visible());

  w->SetBusy(false);
  ui.Answer(IDNO);
  Application->Idle();
  ProcessPendingMessages();
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

class BusyClose : public RoadsFixture {
protected:
  // A shown window with a log to analyse, and a close queued that the run
  // meets as soon as it lets window messages through.
  void QueueACloseForTheRun(bool projectChanged) {
    WriteLog();
    // The fixture replaced the lists behind the editors; a shown window paints them.
    w->srcFrame->RefreshList();
    w->trgFrame->RefreshList();
    w->Show();
    w->SetModified(projectChanged);
    PostMessage(w->Handle(), WM_CLOSE, 0, 0);
  }
};

TEST_F(BusyClose, ACloseArrivingDuringAnAnalysisStopsItAndTheWindowClosesAfterwards) {
  w->previewSuppressed = true;
  QueueACloseForTheRun(false);
  w->sbAnalyzeClick(w);
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(w->IsBusy());
  EXPECT_LT(w->aModule->info.linesProcessed, truth.lines);
  EXPECT_TRUE(ui.Boxes().empty());

  Application->Idle();
  ProcessPendingMessages();
  EXPECT_FALSE(w->Visible());
}

// The person asked to leave: the run stops, and no report of part of the
// logs is built or opened (before, the preview built one and started the
// viewer after the window had gone). The question about the changed project
// comes once the run has ended, without waiting for idle time; Cancel keeps
// the window and the run stays stopped.
TEST_F(BusyClose, ACloseDuringAnAnalysisBuildsAndOpensNoReportAndCancelKeepsTheWindow) {
  w->aModule->siteSettings.repViewer = RecordingProgram("viewer.sh", "viewed");
  ui.Display = true;
  w->previewSuppressed = false;
  QueueACloseForTheRun(true);
  w->sbAnalyzeClick(w);
  EXPECT_LT(w->aModule->info.linesProcessed, truth.lines);
  EXPECT_TRUE(ui.Boxes().empty());

  ui.Answer(IDCANCEL);
  ProcessPendingMessages();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Project was changed, save ?");
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(w->closeAfterRun);
  EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html"));
  EXPECT_FALSE(fs::exists(dir / "viewed"));

  ui.Answer(IDNO);
  w->Close();
  EXPECT_FALSE(w->Visible());
  WaitForLastStart();
  EXPECT_FALSE(fs::exists(dir / "viewed")) << ReadBytes(Path("viewed"));
}

// A close during "Build and send report" stops the run before anything is
// built or delivered (the targets keep what they had), and the window closes
// once the run has ended, with no idle time in between.
TEST_F(BusyClose, ACloseDuringBuildAndSendDeliversNothingAndTheWindowClosesOnceTheRunHasEnded) {
  QueueACloseForTheRun(false);
  w->miBuildReportsAndSendClick(w);
  EXPECT_TRUE(w->sendingFailed);
  EXPECT_FALSE(fs::exists(dir / "out" / "report.html"));
  EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html"));
  ProcessPendingMessages();
  EXPECT_FALSE(w->Visible());
}

}  // namespace
}  // namespace shelltest
