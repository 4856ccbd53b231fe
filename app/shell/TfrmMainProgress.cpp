// Progress, the busy state and message lines of the main window, and the
// status texts of the unused network components.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/shell/TfrmMain.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// The tray icon takes no hint of this length or more.
constexpr int kTrayHintLimit = 64;

}  // namespace

void TfrmMain::SetProgress(const AnsiString& status, int percent) {
  if (percent == -1) {
    Application->ProcessMessages();
    return;
  }
  if (percent == -2) {
    percent = pbbar->Position() + 1;
    if (percent > 100) percent = 0;
  }
  const int shown = std::abs(percent);
  // The hidden window of a command-line run is not laid out afresh for a
  // page nobody sees; its bar and status still follow, for the tray hint and
  // for a user who opens the window during the run.
  if (percent >= 0 && !commandLineRun && pcBot->ActivePage() != tsLog) pcBot->SetActivePage(tsLog);
  if (!status.IsEmpty() && status != lbMess->Caption()) lbMess->SetCaption(status);
  pbbar->SetPosition(shown);

  const AnsiString value = Tr("Working: ") + AnsiString(shown) + Tr("% done");
  AnsiString hint = value + "\n" + lbMess->Caption();
  if (hint.Length() >= kTrayHintLimit) hint = value;
  ti1->SetHint(hint);

  // The tray icon's click still gets through; the pause only gives a shown
  // window time to repaint, so a command-line run goes on at once.
  Application->ProcessMessages();
  if (!commandLineRun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TfrmMain::AddLogMessage(const AnsiString& line) {
  memoLog->Lines()->Add(line);
  // Nobody sees the hidden window of a command-line run: its lines go to stdout.
  if (commandLineRun) {
    std::fwrite(line.c_str(), 1, size_t(line.Length()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void TfrmMain::SetBusy(bool busy) {
  if (busy) {
    if (busyDepth++ > 0) return;
    memoLog->Lines()->Clear();
    // The keyboard that pressed "Analyse" finds "Stop" in its place, and the other way round.
    const bool keyboardOnAnalyze = sbAnalyze->Focused();
    sbAnalyze->SetVisible(false);
    sbStopAnalyze->SetVisible(true);
    if (keyboardOnAnalyze && sbStopAnalyze->CanFocus()) sbStopAnalyze->SetFocus();
  } else {
    if (busyDepth == 0 || --busyDepth > 0) return;
    const bool keyboardOnStop = sbStopAnalyze->Focused();
    sbStopAnalyze->SetVisible(false);
    sbAnalyze->SetVisible(true);
    if (keyboardOnStop && sbAnalyze->CanFocus()) sbAnalyze->SetFocus();
    SetProgress(Tr("Finished."), -100);
    if (aModule) aModule->stopRequested = 0;
  }
  const bool enabled = !busy;
  for (TControl* control : std::initializer_list<TControl*>{sbSendToTargs, sbEasyMode, sbOpenLog,
                                                             cbReportAvailTemplates, edDomainName,
                                                             sbPrepareLogFiles, tsTimeRange, tsFilter, tsReports, ts1})
    control->SetEnabled(enabled);
  // The controls of the time-range and filter tabs, by themselves too: the
  // running work reads the filter and the filtered-output settings.
  for (TControl* control : std::initializer_list<TControl*>{
           lbRangeVariants, edNLast, UpDown1, cbFilterSet, memFiltInclArgs, memFiltExclArgs, cbSkipRobots,
           cbGenerateFilteredOutput, edFilteredOutputToFile, sbViewFiltOut})
    control->SetEnabled(enabled);
  // The pickers take input only for a custom range.
  if (busy) {
    for (TControl* picker : std::initializer_list<TControl*>{dtpDateFrom, dtpTimeFrom, dtpDateTo, dtpTimeTo})
      picker->SetEnabled(false);
  } else if (aModule) {
    UpdateRangePanels();
  }
  // The settings and the language may not change under the running work.
  for (int i = 0; i < miLanguage->Count(); ++i)
    if (miLanguage->Items(i)->Tag == kLanguageItemTag) miLanguage->Items(i)->SetEnabled(enabled);
  for (TMenuItem* item : std::initializer_list<TMenuItem*>{miNewProject, miOpenProject, miExit, miSettings,
                                                             miSettingsHlp, miOpenSrcList,
                                                             miGetLogsFromSources, miOpenFList, miOpenRepList,
                                                             miPreviewReport, miBuildReportsAndSend,
                                                             miCreateandview1})
    item->SetEnabled(enabled);
  // A close asked for during the run comes back now that the run has ended:
  // the run may have been started from a message pumped during idle work,
  // after which no idle time comes until the next input.
  if (!busy && closeAfterRun && !commandLineRun && HandleAllocated()) PostMessage(Handle(), WM_CLOSE, 0, 0);
}

void TfrmMain::sbStopAnalyzeClick(TObject*) {
  if (aModule) aModule->stopRequested = 1;
}

void TfrmMain::ftpConnect(TObject*) { SetProgress(Tr("Connected"), -2); }
void TfrmMain::ftpConnectionFailed(TObject*) { SetProgress(Tr("Connection failed"), -2); }
void TfrmMain::ftpDisconnect(TObject*) { SetProgress(Tr("Disconnected"), -2); }
void TfrmMain::ftpError(TObject*, int, const AnsiString& errorText) { SetProgress(Tr("Error:") + errorText, -2); }
void TfrmMain::ftpFailure(TObject*, int commandType) {
  SetProgress(Tr("Failure to do:") + AnsiString(commandType), -2);
}
void TfrmMain::ftpHostResolved(TObject*) { SetProgress(Tr("Host resolved"), -2); }
void TfrmMain::ftpInvalidHost(TObject*) { SetProgress(Tr("Invalid host"), -2); }
void TfrmMain::ftpPacketSent(TObject*) { SetProgress(Tr("Packed sent"), -2); }
void TfrmMain::ftpStatus(TObject*, const AnsiString& status) { SetProgress(Tr("Status=") + status, -2); }
void TfrmMain::ftpSuccess(TObject*) { SetProgress(Tr("Success"), -2); }
void TfrmMain::ftpPacketRecvd(TObject*) {}
void TfrmMain::ftpListItem(TObject*, const AnsiString&) {}
void TfrmMain::httpConnectionFailed(TObject*) { SetProgress(Tr("Failed"), -2); }
void TfrmMain::httpAuthenticationNeeded(TObject*) { SetProgress(Tr("AuthenticationNeeded"), -2); }
void TfrmMain::httpStatus(TObject*, const AnsiString& status) { AddLogMessage(status); }
