// Easy mode, edits applied at idle time, the modified flag, dropped files,
// closing and keys of the main window.
#include <vector>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/rtl/WideString.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

void ShowItem(TMenuItem* item, bool visible) {
  if (item) item->SetVisible(visible);
}

void ShowTab(TTabSheet* tab, bool visible) {
  if (tab) tab->SetTabVisible(visible);
}

}  // namespace

bool TfrmMain::SetEasyMode(bool easy, bool initial) {
  if (!initial) {
    if (IsEasyMode())
      SaveProject(AnsiString());
    else if (aModule && !aModule->projectFileName.IsEmpty())
      SaveProject(aModule->projectFileName);
  }
  progSettings.easyMode = easy;
  if (sbEasyMode) sbEasyMode->SetDown(easy);
  if (easy)
    miNewProjectClick(nullptr);
  else
    OpenProject(progSettings.defaultProjectFile);

  for (TMenuItem* item : {miLogFilesMenu, miPrjs, miSaveSrcList, miOpenSrcList, miGetLogsFromSources})
    ShowItem(item, !easy);
  for (TTabSheet* tab : {tsFilter, tsReports, tsLogList}) ShowTab(tab, !easy);
  if (sbSendToTargs) sbSendToTargs->SetVisible(!easy);
  // The only way to the settings dialog while the "Project" menu is hidden.
  ShowItem(miSettingsHlp, easy);
  // Out of easy mode, the tab menus still show only with their tabs.
  if (pcMain) pcMainChange(nullptr);

  if (srcFrame) srcFrame->SetEasyMode(easy);
  if (trgFrame) trgFrame->SetEasyMode(easy);
  ListItemSelected(srcFrame);
  return true;
}

bool TfrmMain::IsEasyMode() { return progSettings.easyMode; }

void TfrmMain::sbEasyModeClick(TObject*) {
  if (!sbEasyMode) return;
  // Switching opens another project, which the running work must not lose.
  if (IsBusy()) {
    sbEasyMode->SetDown(IsEasyMode());
    return;
  }
  SetEasyMode(sbEasyMode->Down(), false);
}

void TfrmMain::SetDeferred(int action) {
  if (action == 0) deferredEdits = true;
}

void TfrmMain::RunDeferred() {
  if (!deferredEdits) return;
  deferredEdits = false;
  ApplyPendingEdits();
}

void TfrmMain::ApplicationEvents1Idle(TObject*, bool&) {
  // A running analysis or transfer reads the settings, the filter and the
  // lists; edits wait until it has ended (a dialog opened during the run may
  // give idle time too).
  if (IsBusy() || commandLineRun) return;
  if (!droppedWhileBusy.empty()) {
    const std::vector<WideString> names = std::move(droppedWhileBusy);
    droppedWhileBusy.clear();
    if (srcFrame) srcFrame->SetDiskPathFromFiles(names);
  }
  RunDeferred();
  for (TfrmLogLoc* frame : {srcFrame, trgFrame}) {
    if (!frame) continue;
    frame->ApplyChanges();
    if (frame->listModified) SetModified(true);
  }
}

void TfrmMain::SetModified(bool modified) {
  projectModified = modified;
  if (modified) return;
  // Else the idle time would mark the project changed again at once.
  if (srcFrame) srcFrame->listModified = false;
  if (trgFrame) trgFrame->listModified = false;
}

bool TfrmMain::IsModified() { return projectModified; }

void TfrmMain::ListItemSelected(TfrmLogLoc* editor) {
  if (!editor || editor != srcFrame || !sbOpenLog) return;
  vOneLogSource* item = editor->GetSelectedItem();
  sbOpenLog->SetVisible(item && item->GetTypeName() == "Disk");
}

void TfrmMain::HookWindowEvents() {
  auto hook = [](auto& event, auto handler) {
    if (!event) event = handler;
  };
  hook(OnClose, [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); });
  hook(OnKeyDown, [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); });
  if (ApplicationEvents1)
    hook(ApplicationEvents1->OnIdle, [this](TObject* sender, bool& done) { ApplicationEvents1Idle(sender, done); });
  if (edDomainName) {
    hook(edDomainName->OnChange, [this](TObject* sender) { edDomainNameChange(sender); });
    hook(edDomainName->OnEnter, [this](TObject* sender) { edDomainNameEnter(sender); });
    hook(edDomainName->OnMouseUp, [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
      edDomainNameMouseUp(sender, button, shift, x, y);
    });
  }
  if (sbEasyMode) hook(sbEasyMode->OnClick, [this](TObject* sender) { sbEasyModeClick(sender); });
  if (miNewProject) hook(miNewProject->OnClick, [this](TObject* sender) { miNewProjectClick(sender); });
  if (miOpenProject) hook(miOpenProject->OnClick, [this](TObject* sender) { miOpenProjectClick(sender); });
  if (miSaveProject) hook(miSaveProject->OnClick, [this](TObject* sender) { miSaveProjectClick(sender); });
  if (pnlTop) hook(pnlTop->OnDblClick, [this](TObject* sender) { pnlTopDblClick(sender); });
}

void TfrmMain::AcceptDroppedFiles(bool accept) {
  if (!formWindowProc) {
    formWindowProc = WindowProc;
    WindowProc = [this](TMessage& message) { DropWindowProc(message); };
  }
  if (accept || HandleAllocated()) DragAcceptFiles(Handle(), accept ? TRUE : FALSE);
}

void TfrmMain::DropWindowProc(TMessage& message) {
  if (message.Msg != WM_DROPFILES) {
    if (formWindowProc) formWindowProc(message);
    return;
  }
  const auto drop = static_cast<HDROP>(message.WParam);
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  std::vector<WideString> names;
  names.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    // Each name whole, however long: a cut path would name another file.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::u16string name(length + 1, u'\0');
    const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(copied);
    names.push_back(WideString(std::move(name)));
  }
  if (IsBusy())
    droppedWhileBusy = std::move(names);
  else if (srcFrame)
    srcFrame->SetDiskPathFromFiles(names);
  DragFinish(drop);
  message.Result = 0;
}

void TfrmMain::FormClose(TObject*, TCloseAction& action) {
  lastCloseAccepted = false;
  if (IsBusy()) {
    // The run still uses the lists, the module and the window's controls:
    // stop it and close once it has ended.
    if (aModule) aModule->stopRequested = 1;
    closeAfterRun = true;
    action = caNone;
    return;
  }
  closeAfterRun = false;
  if (!commandLineRun && !AskSaveProject()) action = caNone;
  lastCloseAccepted = action != caNone;
}

void TfrmMain::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
  if (!shift.Contains(ssCtrl) || (key != 83 && key != 115)) return;
  key = 0;
  if (!aModule) return;
  if (IsEasyMode() || !aModule->projectFileName.IsEmpty()) {
    SetProgress(Tr("Saving project..."), 0);
    // In easy mode the project is saved to the easy-mode files.
    if (SaveProject(IsEasyMode() ? AnsiString() : aModule->projectFileName))
      SetProgress(Tr("Project file saved."), 0);
    return;
  }
  miSaveProjectClick(nullptr);
}

void TfrmMain::cbGenerateFilteredOutputClick(TObject*) {
  SetDeferred(0);
  SetModified(true);
}

void TfrmMain::cbGenerateFilteredOutputKeyPress(TObject*, TKeyChar&) { SetDeferred(0); }

void TfrmMain::edFilteredOutputToFileChange(TObject*) {
  SetDeferred(0);
  SetModified(true);
}

void TfrmMain::pnlTopDblClick(TObject*) {}
void TfrmMain::pnlNLastDblClick(TObject*) {}
void TfrmMain::pnlTimeRangeCustomDblClick(TObject*) {}
