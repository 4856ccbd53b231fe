// The main window's start-up, progress display, busy state and stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vDiskProp.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/TrayIcon.h"
#include "tests/app/shell/MainWindowFixture.h"

namespace shelltest {
namespace {

class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, StartUpWithoutParametersRunsEveryStepInOrder) {
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();

  // The vectors are compared whole, so a missing, extra or swapped step fails. The command line
  // step runs even when there are no parameters.
  const std::vector<std::string> expected = {
      "LoadLanguage",          "BuildLanguageMenu", "CreateModule",        "LoadParserConfig",
      "SourceFrame",           "TargetFrame",       "FillReportObjectBoxes", "ProgramTitle",
      "ShowProject",           "ReadProgramSettings", "SwitchLanguage",    "FillRangesAndFilterKinds",
      "ProcessCommandLine",    "SetEasyMode"};
  EXPECT_EQ(w->startupTrace, expected);
  EXPECT_EQ(w->pcMain->ActivePage(), w->ts1);
  EXPECT_EQ(w->ts1->Caption(), "1)  Log file(s)");
  EXPECT_EQ(w->pcBot->ActivePage(), w->tsLog);
  EXPECT_EQ(w->tsLog->Caption(), "Messages");
  EXPECT_EQ(w->programTitle, "Orvanta");
  EXPECT_FALSE(w->commandLineRun);
  ASSERT_NE(w->aModule, nullptr);
  // The window is itself the shell link, which is how ShellMessage and ShellProgress reach it.
  EXPECT_EQ(GetShellLink(), static_cast<vShellLink*>(w));
}

TEST_F(MainWindowTest, ListEditorsEditTheModuleListsWithTheirDefaultItems) {
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();
  ASSERT_NE(w->srcFrame, nullptr);
  ASSERT_NE(w->trgFrame, nullptr);
  EXPECT_EQ(w->srcFrame->Parent(), w->pnlSrc);
  EXPECT_EQ(w->trgFrame->Parent(), w->pnlRp);
  EXPECT_EQ(w->srcFrame->Align(), alClient);
  EXPECT_TRUE(w->srcFrame->hideMail);
  EXPECT_FALSE(w->srcFrame->hideHttp);
  EXPECT_TRUE(w->trgFrame->hideHttp);
  EXPECT_FALSE(w->trgFrame->hideMail);
  // The frames point at the module's own lists, so an edit in a frame changes what the module
  // works with, without copying back.
  EXPECT_EQ(w->srcFrame->collection, &w->aModule->logSourcer);
  EXPECT_EQ(w->trgFrame->collection, &w->aModule->repTargeter);

  struct Case {
    vCustomPropCollection* list;
    const char* path;
  } cases[] = {{&w->aModule->logSourcer, "%APP_ROOT%/examples/*.log"},
               {&w->aModule->repTargeter, "%APP_ROOT%/reports"}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.list->items.count, 1) << c.path;
    // The cast checks the kind of the item: anything but a disk item gives null and stops the test
    // before its fields are read.
    auto* disk = dynamic_cast<vDiskProp*>(c.list->items.GetItem(0));
    ASSERT_NE(disk, nullptr) << c.path;
    // The path comes back decoded, but with its macro still unexpanded.
    EXPECT_EQ(disk->pathOrMasks, c.path);
    EXPECT_FALSE(disk->includeSubDirs);
  }
}

TEST_F(MainWindowTest, MenusShowWithTheirTabs) {
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();
  // Each row names the page and which of the three menus it shows; the time range page shows none
  // of them.
  struct Case {
    TTabSheet* page;
    bool logFiles, filter, reports;
  } cases[] = {{w->ts1, true, false, false},
               {w->tsTimeRange, false, false, false},
               {w->tsFilter, false, true, false},
               {w->tsReports, false, false, true}};
  for (const Case& c : cases) {
    w->pcMain->SetActivePage(c.page);
    // The null sender shows that the handler goes by the active page and not by who called it.
    w->pcMainChange(nullptr);
    EXPECT_EQ(w->miLogFilesMenu->Visible(), c.logFiles) << c.page->Caption().c_str();
    EXPECT_EQ(w->miFilter->Visible(), c.filter) << c.page->Caption().c_str();
    EXPECT_EQ(w->miReports->Visible(), c.reports) << c.page->Caption().c_str();
  }
}

TEST_F(MainWindowTest, StartUpLoadsTheActiveLanguageAndTranslatesTheForms) {
  WriteSettings("easyMode=false;");
  // The fixture does not link a Languages folder, so the test makes its own inside the temporary
  // program folder.
  fs::create_directories(dir / "Languages");
  // The file has two parts: captions nested by form and control, and a string section for texts
  // set at run time. The checks below use one entry of each.
  WriteBytes(Path("Languages/german.txt"),
             "<frmMain>\n <Label7>\n  Caption=<ge>Website:</ge>\n </Label7>\n</frmMain>\n"
             "<stringSection>\nFinished.%=<ge>Fertig.</ge>\n</stringSection>\n");
  // This file names the language to use, which is why "german" is found checked in the menu.
  WriteBytes(Path("Languages/active.txt"), "german");
  auto tables = std::make_unique<vChanFilt>();
  tables->RendFolder = (dir / "Languages").c_str();
  tables->ScanAvailRends();
  // The global pointer must be set, and the folder scanned, before StartWindow, because start-up
  // loads the language and builds the menu from these tables.
  globalChanFilt = tables.get();

  TfrmMain* w = StartWindow();
  EXPECT_EQ(w->Label7->Caption(), "Website:");
  ASSERT_EQ(w->miLanguage->Count(), 1);
  EXPECT_EQ(w->miLanguage->Items(0)->Caption(), "german");
  EXPECT_EQ(w->miLanguage->Items(0)->Tag, 256);
  EXPECT_TRUE(w->miLanguage->Items(0)->Checked());
  // Texts the window adds itself pass through the tables.
  w->SetBusy(true);
  w->SetBusy(false);
  // Leaving the busy state sets the status "Finished.", which the string section turns into
  // "Fertig.".
  EXPECT_EQ(w->lbMess->Caption(), "Fertig.");

  // The window goes while the tables still exist. The pointer is then cleared before the local
  // owner frees them at the end of the test.
  form.reset();
  globalChanFilt = nullptr;
}

TEST_F(MainWindowTest, ConstructionSetsThePointAsDecimalSeparator) {
  // A comma is set first, so that finding a point afterwards proves the constructor changed it.
  DecimalSeparator = ',';
  MakeWindow();
  EXPECT_EQ(DecimalSeparator, '.');
  EXPECT_EQ(FloatToStr(0.25), "0.25");
  EXPECT_EQ(StrToFloat("1.5"), 1.5);
}

TEST_F(MainWindowTest, ConstructionMakesTheProgramFolderCurrent) {
  MakeWindow();
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link, while the current path is reported resolved.
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir));
  // The window is only constructed here; the title is set by a later step of StartUp.
  EXPECT_EQ(form->programTitle, "");
  EXPECT_EQ(form->progSettings.name, "prgCfg");
  ASSERT_NE(form->movingControl, nullptr);
  EXPECT_NE(form->menuTune, nullptr);
}

// ---- progress -----------------------------------------------------------

class ProgressTest : public MainWindowFixture {
protected:
  TfrmMain* w = nullptr;
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Only constructed, not started: progress, messages and the shell link have to work before
    // StartUp has run.
    w = MakeWindow();
  }
  // Sets the three things SetProgress may change, so that no table row depends on the one before
  // it.
  void Prepare(const char* caption, int position, TTabSheet* page) {
    w->lbMess->SetCaption(caption);
    w->pbbar->SetPosition(position);
    w->pcBot->SetActivePage(page);
  }
};

// As the rows show, -1 changes nothing, not even the caption when a status is given. -2 steps the
// bar by one and wraps from 100 to 0. -40 and -100 set the bar to 40 and 100 without turning to
// the Messages page, while 0 and 50 set it and do turn.
TEST_F(ProgressTest, EachPercentActsAsTheTableSays) {
  struct Case {
    const char* name;
    int startBar;
    const char* status;
    int percent;
    int bar;
    const char* caption;
    bool messagesShown;
  } cases[] = {
      {"-1 only pumps", 30, "new", -1, 30, "old", false},
      {"-2 at 100 wraps to 0", 100, "step", -2, 0, "step", true},
      {"-2 at 99 steps to 100", 99, "", -2, 100, "old", true},
      {"empty status keeps the caption", 10, "", 50, 50, "old", true},
      {"-100 fills the bar, page stays", 10, "done", -100, 100, "done", false},
      {"-40 sets 40, page stays", 10, "", -40, 40, "old", false},
      {"0 shows Messages", 80, "start", 0, 0, "start", true},
  };
  for (const Case& c : cases) {
    // The log list page is opened first, so a switch to Messages can be told from staying put.
    Prepare("old", c.startBar, w->tsLogList);
    w->SetProgress(c.status, c.percent);
    EXPECT_EQ(w->pbbar->Position(), c.bar) << c.name;
    EXPECT_EQ(w->lbMess->Caption(), c.caption) << c.name;
    EXPECT_EQ(w->pcBot->ActivePage(), c.messagesShown ? w->tsLog : w->tsLogList) << c.name;
  }
}

TEST_F(ProgressTest, ACommandLineRunLeavesTheHiddenPageAndStillFollowsBarStatusAndHint) {
  Prepare("old", 10, w->tsLogList);
  w->commandLineRun = true;
  w->SetProgress("Parsing", 40);
  w->commandLineRun = false;
  EXPECT_EQ(w->pcBot->ActivePage(), w->tsLogList);
  EXPECT_EQ(w->pbbar->Position(), 40);
  EXPECT_EQ(w->lbMess->Caption(), "Parsing");
  // The hint joins the percentage and the status with a line feed.
  EXPECT_EQ(w->ti1->Hint(), "Working: 40% done\nParsing");
}

TEST_F(ProgressTest, MinusOneLeavesTheTrayHintAlone) {
  w->ti1->SetHint("before");
  w->SetProgress("", -1);
  EXPECT_EQ(w->ti1->Hint(), "before");
}

TEST_F(ProgressTest, TrayHintIsShortenedFromSixtyFourCharacters) {
  const AnsiString head = "Working: 50% done";
  // Head, line feed and caption: 18 characters before the caption.
  const std::string caption63(63 - 18, 'a');
  // "Working: 50% done" has 17 characters and the line feed makes 18. A caption of 45 letters
  // therefore gives a hint of 63, and one of 46 gives 64.
  const std::string caption64(64 - 18, 'b');

  w->SetProgress(caption63.c_str(), 50);
  EXPECT_EQ(w->ti1->Hint(), head + "\n" + caption63.c_str());
  EXPECT_EQ(w->ti1->Hint().Length(), 63);

  w->SetProgress(caption64.c_str(), 50);
  // At 64 characters the caption is dropped whole, together with the line feed, rather than cut to
  // fit.
  EXPECT_EQ(w->ti1->Hint(), head);
}

TEST_F(ProgressTest, MessageLinesGoToTheMemo) {
  w->AddLogMessage("first");
  w->AddLogMessage("second");
  ASSERT_EQ(w->memoLog->Lines()->Count(), 2);
  EXPECT_EQ(w->memoLog->Lines()->Strings(1), "second");
}

TEST_F(ProgressTest, CommandLineRunPrintsItsMessageLines) {
  // Capturing starts before the first message, so a line printed outside a command line run would
  // show up in the output.
  testing::internal::CaptureStdout();
  w->AddLogMessage("not printed");
  w->commandLineRun = true;
  w->AddLogMessage("Found 3 log file(s).");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Found 3 log file(s).\n");
  // The memo gets both lines: printing comes in addition to it, not instead of it.
  EXPECT_EQ(w->memoLog->Lines()->Count(), 2);
}

TEST_F(ProgressTest, EngineReportsReachTheWindowThroughTheShellLink) {
  // These free functions know nothing of the window; they find it through the link that its
  // construction has set.
  ShellMessage("from the engine");
  ShellProgress("Sorting data...", 70);
  EXPECT_EQ(w->memoLog->Lines()->Strings(0), "from the engine");
  EXPECT_EQ(w->lbMess->Caption(), "Sorting data...");
  EXPECT_EQ(w->pbbar->Position(), 70);
}

TEST_F(ProgressTest, StatusHandlersShowTheirTextsAndStepTheBar) {
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { w->ftpConnect(nullptr); }, "Connected"},
      {[&] { w->ftpConnectionFailed(nullptr); }, "Connection failed"},
      {[&] { w->ftpDisconnect(nullptr); }, "Disconnected"},
      {[&] { w->ftpError(nullptr, 10061, "refused"); }, "Error:refused"},
      {[&] { w->ftpFailure(nullptr, 7); }, "Failure to do:7"},
      {[&] { w->ftpHostResolved(nullptr); }, "Host resolved"},
      {[&] { w->ftpInvalidHost(nullptr); }, "Invalid host"},
      {[&] { w->ftpPacketSent(nullptr); }, "Packed sent"},
      {[&] { w->ftpStatus(nullptr, "230 ok"); }, "Status=230 ok"},
      {[&] { w->ftpSuccess(nullptr); }, "Success"},
      {[&] { w->httpConnectionFailed(nullptr); }, "Failed"},
      {[&] { w->httpAuthenticationNeeded(nullptr); }, "AuthenticationNeeded"},
  };
  for (const Case& c : cases) {
    // The position is read anew for each row, since the bar keeps rising from handler to handler.
    // The check of one step more holds below 100, where a step would wrap to 0.
    const int before = w->pbbar->Position();
    c.call();
    EXPECT_EQ(w->lbMess->Caption(), c.text);
    EXPECT_EQ(w->pbbar->Position(), before + 1) << c.text;
  }
  w->httpStatus(nullptr, "200 OK");
  // This status goes to the memo instead of the caption. Finding it as the first line also shows
  // that none of the handlers above wrote to the memo.
  EXPECT_EQ(w->memoLog->Lines()->Strings(0), "200 OK");
}

// ---- busy state and stop ---------------------------------------------------

class BusyTest : public MainWindowFixture {
protected:
  TfrmMain* w = nullptr;
  void SetUp() override {
    MainWindowFixture::SetUp();
    WriteSettings("easyMode=false;");
    // Started fully, unlike in ProgressTest, because the stop flag lives in the module that
    // StartUp creates.
    w = StartWindow();
  }
  std::vector<TControl*> Controls() const {
    return {w->sbSendToTargs,    w->sbEasyMode,       w->sbOpenLog,       w->cbReportAvailTemplates,
            w->edDomainName,     w->sbPrepareLogFiles, w->tsTimeRange,     w->tsFilter,
            w->tsReports,        w->ts1,              w->lbRangeVariants, w->edNLast,
            w->UpDown1,          w->cbFilterSet,      w->memFiltInclArgs, w->memFiltExclArgs,
            w->cbSkipRobots,     w->cbGenerateFilteredOutput, w->edFilteredOutputToFile, w->sbViewFiltOut};
  }
  std::vector<TMenuItem*> Items() const {
    return {w->miNewProject,  w->miOpenProject,        w->miExit,       w->miOpenSrcList,
            w->miGetLogsFromSources, w->miOpenFList,   w->miOpenRepList, w->miPreviewReport,
            w->miBuildReportsAndSend, w->miCreateandview1, w->miSettings, w->miSettingsHlp};
  }
  // Checks both lists against one expected state and names the failing entry. A command newly tied
  // to the busy state must be added to Controls or Items by hand, or it goes unchecked.
  void ExpectCommandsEnabled(bool enabled) {
    for (TControl* c : Controls()) EXPECT_EQ(c->Enabled(), enabled) << c->Name().c_str();
    for (TMenuItem* m : Items()) EXPECT_EQ(m->Enabled(), enabled) << m->Caption().c_str();
  }
};

TEST_F(BusyTest, BusySwapsTheButtonsDisablesTheCommandsAndEmptiesTheMemo) {
  // Without a line already there, the empty memo below would prove nothing.
  w->AddLogMessage("an earlier line");
  w->SetBusy(true);
  EXPECT_TRUE(w->IsBusy());
  EXPECT_EQ(w->memoLog->Lines()->Count(), 0);
  EXPECT_FALSE(w->sbAnalyze->Visible());
  EXPECT_TRUE(w->sbStopAnalyze->Visible());
  ExpectCommandsEnabled(false);
  // These stay usable while busy; the settings do not, since the run reads them.
  EXPECT_TRUE(w->miSaveProject->Enabled());
  EXPECT_TRUE(w->miSaveSrcList->Enabled());
  EXPECT_TRUE(w->miSaveFList->Enabled());
}

TEST_F(BusyTest, ThePickersComeBackOnlyForACustomRange) {
  // Entry 1 is the custom range. Entry 0 stands for a fixed one, where the pickers are off before,
  // during and after the busy state.
  for (int mode : {0, 1}) {
    w->lbRangeVariants->SetItemIndex(mode);
    // Called directly after the index is set, so the pickers match the chosen entry before the
    // busy state begins.
    w->ApplyRangeVariant();
    w->SetBusy(true);
    for (TControl* picker : std::vector<TControl*>{w->dtpDateFrom, w->dtpTimeFrom, w->dtpDateTo, w->dtpTimeTo})
      EXPECT_FALSE(picker->Enabled()) << mode;
    // Leaving the busy state must follow the chosen range again; simply enabling everything would
    // fail for entry 0.
    w->SetBusy(false);
    for (TControl* picker : std::vector<TControl*>{w->dtpDateFrom, w->dtpTimeFrom, w->dtpDateTo, w->dtpTimeTo})
      EXPECT_EQ(picker->Enabled(), mode == 1) << mode;
  }
}

TEST_F(BusyTest, LeavingBusyFinishesAndClearsTheStopFlag) {
  w->SetBusy(true);
  w->AddLogMessage("work");
  w->sbStopAnalyzeClick(w->sbStopAnalyze);
  EXPECT_EQ(w->aModule->stopRequested.load(), 1);
  // Another page is opened so the end can be seen to leave it alone, as a percent of -100 does in
  // the progress table.
  w->pcBot->SetActivePage(w->tsLogList);
  w->SetBusy(false);
  EXPECT_FALSE(w->IsBusy());
  EXPECT_TRUE(w->sbAnalyze->Visible());
  EXPECT_FALSE(w->sbStopAnalyze->Visible());
  ExpectCommandsEnabled(true);
  EXPECT_EQ(w->lbMess->Caption(), "Finished.");
  EXPECT_EQ(w->pbbar->Position(), 100);
  EXPECT_EQ(w->pcBot->ActivePage(), w->tsLogList);
  EXPECT_EQ(w->aModule->stopRequested.load(), 0);
  // The memo is emptied on entering the busy state and not on leaving it, so the messages of the
  // run stay readable.
  EXPECT_EQ(w->memoLog->Lines()->Strings(0), "work");
}

TEST_F(BusyTest, StopSetsTheFlagUntilTheBusyStateEnds) {
  w->SetBusy(true);
  // Goes through the button's Click, so the link from button to handler is tested too; the test
  // above calls the handler directly.
  w->sbStopAnalyze->Click();
  EXPECT_EQ(w->aModule->stopRequested.load(), 1);
  // Work started within the same busy state still sees it.
  w->SetProgress("Rendering", 10);
  EXPECT_EQ(w->aModule->stopRequested.load(), 1);
  w->SetBusy(false);
  EXPECT_EQ(w->aModule->stopRequested.load(), 0);
}

TEST_F(BusyTest, NestedBusyCallsKeepTheWindowBusyUntilTheOuterOneEnds) {
  w->SetBusy(true);
  w->AddLogMessage("outer");
  w->SetBusy(true);
  // Only the outermost start empties the memo; the inner one must keep the line written since.
  EXPECT_EQ(w->memoLog->Lines()->Count(), 1);
  // Two starts need two ends: the first end only returns to the outer level, so the commands stay
  // disabled and the stop button stays visible.
  w->SetBusy(false);
  EXPECT_TRUE(w->IsBusy());
  ExpectCommandsEnabled(false);
  EXPECT_TRUE(w->sbStopAnalyze->Visible());
  w->SetBusy(false);
  EXPECT_FALSE(w->IsBusy());
  ExpectCommandsEnabled(true);
  // An unpaired end changes nothing.
  w->SetBusy(false);
  EXPECT_FALSE(w->IsBusy());
  EXPECT_TRUE(w->sbAnalyze->Visible());
}

}  // namespace
}  // namespace shelltest
