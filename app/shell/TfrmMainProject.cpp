// Project commands on the main window: new, open, save, ask to save, caption,
// and showing the project in the window's controls.
#include <memory>

#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/RunTimeFiles.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vLogFilter.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

constexpr const char* kProjectFilter = "Project files(*.prj)|*.prj";

}  // namespace

AnsiString TfrmMain::EasyModeFolder() { return RunTimePath(runtimefiles::kProjects); }

void TfrmMain::NewProject() {
  if (!aModule) return;
  aModule->projectFileName = AnsiString();
  // Without their editors the lists still go back to their default items.
  if (srcFrame)
    srcFrame->LoadFromFile(AnsiString());
  else
    aModule->logSourcer.LoadFromFile(AnsiString());
  if (trgFrame)
    trgFrame->LoadFromFile(AnsiString());
  else
    aModule->repTargeter.LoadFromFile(AnsiString());
  LoadFilterFromFile(aModule->filter, AnsiString());
  // A missing or foreign settings file keeps the site settings as they are.
  LoadSiteSettingsFile(aModule->siteSettings, JoinPath(EasyModeFolder(), runtimefiles::kEasyModeSettings));
  LoadFilterFromFile(aModule->filter, JoinPath(EasyModeFolder(), runtimefiles::kEasyModeFilter));
  ShowProject();
  SetModified(false);
}

bool TfrmMain::OpenProject(const AnsiString& path) {
  if (!aModule) return false;
  AnsiString message;
  if (!LoadProjectFile(*aModule, path, message)) {
    // The project in memory is untouched, so nothing may be refreshed or
    // remembered; a later save must not write over the file either.
    AddLogMessage(message);
    if (!commandLineRun) WarnMessage(message);
    return false;
  }
  if (!commandLineRun) progSettings.defaultProjectFile = aModule->projectFileName;
  ShowProject();
  SetModified(false);
  return true;
}

bool TfrmMain::SaveProject(const AnsiString& path) {
  if (!aModule) return false;
  // Keys typed at once (a name, then Ctrl+S) leave no idle time between
  // them: what the controls hold goes into the project before it is written.
  if (!IsBusy() && !commandLineRun) RunDeferred();
  bool saved = true;
  AnsiString target;
  if (IsEasyMode()) {
    if (path.IsEmpty()) {
      target = EasyModeFolder();
      saved = SaveEasyModeFiles(*aModule, target);
    }
  } else {
    target = path.IsEmpty() ? aModule->projectFileName : path;
    if (target.IsEmpty()) {
      if (!AskProjectFileName(target)) {
        UpdateCaption();
        return false;
      }
    }
    saved = SaveProjectFile(*aModule, target);
    if (saved) progSettings.defaultProjectFile = aModule->projectFileName;
  }
  UpdateCaption();
  if (!saved) {
    // The project stays marked as changed, so closing still offers to save it.
    const AnsiString message = Tr("The project could not be saved: ") + target;
    AddLogMessage(message);
    if (!commandLineRun) WarnMessage(message);
    return false;
  }
  SetModified(false);
  return true;
}

bool TfrmMain::AskProjectFileName(AnsiString& name) {
  if (!dlgSavePrj) dlgSavePrj = new TSaveDialog(this);
  dlgSavePrj->Filter = kProjectFilter;
  dlgSavePrj->DefaultExt = "prj";
  dlgSavePrj->Options << ofOverwritePrompt;
  dlgSavePrj->InitialDir = ExpandPathMacros("%PROJECTS%");
  dlgSavePrj->FileName = aModule ? ExtractFileName(aModule->projectFileName) : AnsiString();
  if (!dlgSavePrj->Execute()) return false;
  name = dlgSavePrj->FileName;
  return !name.IsEmpty();
}

bool TfrmMain::AskSaveProject() {
  if (IsEasyMode()) {
    SaveProject(AnsiString());
    return true;
  }
  if (!IsModified()) return true;
  bool cancelled = false;
  const bool yes = AskYesNoCancel(Tr("Project was changed, save ?"), cancelled, Tr("Warning"));
  if (cancelled) return false;
  if (!yes) return true;
  miSaveProjectClick(nullptr);
  return !IsModified();
}

void TfrmMain::UpdateCaption() {
  AnsiString name;
  if (aModule && !aModule->projectFileName.IsEmpty())
    name = ChangeFileExt(ExtractFileName(aModule->projectFileName), AnsiString());
  else if (IsEasyMode())
    name = Tr("Easy mode");
  else
    name = Tr("New project");
  SetCaption(programTitle + " - " + name);
}

void TfrmMain::ShowProject() {
  if (!aModule) return;
  edDomainName->SetText(aModule->siteSettings.GetSiteURL());
  lbRangeVariants->SetItemIndex(aModule->filter.timeRangeInd);
  // The edit's change marks the edits as pending, so the idle time makes the
  // remembered name the site address.
  if (IsEasyMode()) edDomainName->SetText(progSettings.siteNameInSimpleMode);
  // As if the range variant were clicked: the range follows today again and
  // the project counts as changed until the caller clears the flag.
  ApplyRangeVariant();
  SetModified(true);
  ShowTimeRange();
  if (srcFrame) srcFrame->RefreshList();
  if (trgFrame) trgFrame->RefreshList();
  ShowActiveTemplate();
  UpdateCaption();
  FillFilterKinds();
  ExchangeFilterPage(true);
}

void TfrmMain::ApplyPendingEdits() {
  if (!aModule) return;
  if (edDomainName) aModule->siteSettings.SetSiteURL(edDomainName->Text());
  if (IsEasyMode()) progSettings.siteNameInSimpleMode = aModule->siteSettings.GetSiteURL();
  ExchangeFilterPage(false);
}

void TfrmMain::miNewProjectClick(TObject* sender) {
  if (IsBusy()) return;
  if (sender && !AskYesNo(Tr("Create new project ?"), "Stop")) return;
  NewProject();
  ShowProject();
  // The user's command, not the easy mode's own new project.
  if (sender) EnterPlaceholderSiteName();
}

void TfrmMain::miOpenProjectClick(TObject*) {
  if (IsBusy()) return;
  if (!AskSaveProject()) return;
  if (!dlgOpenPrj) dlgOpenPrj = new TOpenDialog(this);
  dlgOpenPrj->Filter = kProjectFilter;
  dlgOpenPrj->DefaultExt = "prj";
  dlgOpenPrj->InitialDir = ExpandPathMacros("%PROJECTS%");
  if (dlgOpenPrj->Execute()) OpenProject(dlgOpenPrj->FileName);
}

void TfrmMain::miSaveProjectClick(TObject* sender) {
  if (!aModule) return;
  // In easy mode the project lives in the easy-mode files; a file name
  // chosen here would be written nowhere.
  if (IsEasyMode()) {
    SaveProject(AnsiString());
    return;
  }
  if (sender || aModule->projectFileName.IsEmpty()) {
    AnsiString name;
    if (AskProjectFileName(name)) SaveProject(name);
    return;
  }
  SaveProject(aModule->projectFileName);
}

void TfrmMain::edDomainNameChange(TObject*) {
  SetDeferred(0);
  SetModified(true);
}

bool TfrmMain::SiteNameIsPlaceholder() {
  if (!edDomainName) return false;
  const AnsiString text = edDomainName->Text();
  return text == vCustomProgSettings::kPlaceholderSiteName || text == vCustomSiteSettings::kPlaceholderSiteURL;
}

void TfrmMain::EnterPlaceholderSiteName() {
  if (!SiteNameIsPlaceholder() || commandLineRun) return;
  if (!edDomainName->Focused() && edDomainName->CanFocus()) edDomainName->SetFocus();
  edDomainName->SelectAll();
}

void TfrmMain::edDomainNameEnter(TObject*) {
  if (SiteNameIsPlaceholder()) edDomainName->SelectAll();
}

void TfrmMain::edDomainNameMouseUp(TObject*, TMouseButton button, TShiftState, int, int) {
  // A click places the caret where it pressed, in the field or into it from
  // elsewhere; a drag that selected part of the text keeps what it selected.
  if (button == mbLeft && SiteNameIsPlaceholder() && edDomainName->SelLength() == 0) edDomainName->SelectAll();
}
