// The smaller project controls of the main window: the report-template box,
// the menus that open and save the source and target lists as files of their
// own, the "Files to analyze" list with its "Refresh", the menus that show
// only with their tabs, and the two lists of the hidden result tab.
#include <string>
#include <vector>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/shell/ControlPlacing.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/ReportTemplates.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "app/statistics/PeriodTypes.h"
#include "app/statistics/vCustomCollection.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdLists.h"

namespace {

// Ties the template box, the list-file menus, the "Refresh" button and the result tab's boxes to
// the analysis module. The chosen template is held in repTargeter.templateName, and the box only
// mirrors it. LoadSourceList and LoadTargetList go through the editor frames where these exist and
// otherwise straight to the module's own lists, so they also work without editors. Both record an
// accepted path in loadedListFiles and hand a refusal to TellRefusedFile. Refreshing the file list
// analyses the sources between a matched pair of SetBusy calls.
AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// The title with its first letter in upper case.
std::string Capitalised(std::string_view title) {
  if (title.empty()) return std::string();
  // The length is that of the first character in bytes, so the cut never splits it: in "élan" it
  // is 2, and "lan" is appended unchanged.
  const size_t first = DecodeUtf8At(title, 0).len;
  return UpperCaseText(title.substr(0, first)) + std::string(title.substr(first));
}

// Takes the save dialogs as well as the open ones. The folder is set again before each showing;
// false means that no file was chosen and the caller must do nothing.
bool ChooseFile(TOpenDialog* dialog, const char* folderMacro) {
  dialog->InitialDir = ExpandPathMacros(folderMacro);
  return dialog->Execute();
}

}  // namespace

// Creates only the two boxes of the result tab, and leaves them empty for FillReportObjectBoxes.
// The other controls and menu items must exist already; they just get their handlers here.
void TfrmMain::BuildReportControls() {
  cbGrType = Place<TComboBox>(this, tsResult, "cbGrType", 8, 40, 200, 21);
  cbGrType->SetStyle(csDropDownList);
  cbPeriodType = Place<TComboBox>(this, tsResult, "cbPeriodType", 216, 40, 140, 21);
  cbPeriodType->SetStyle(csDropDownList);

  cbReportAvailTemplates->OnChange = [this](TObject* sender) { cbReportAvailTemplatesChange(sender); };
  miOpenSrcList->OnClick = [this](TObject* sender) { miOpenSrcListClick(sender); };
  miSaveSrcList->OnClick = [this](TObject* sender) { miSaveSrcListClick(sender); };
  miOpenRepList->OnClick = [this](TObject* sender) { miOpenRepListClick(sender); };
  miSaveRepList->OnClick = [this](TObject* sender) { miSaveRepListClick(sender); };
  sbPrepareLogFiles->OnClick = [this](TObject* sender) { sbPrepareLogFilesClick(sender); };
}

// Fills whichever two boxes it is given, and does nothing unless both are there. Row numbers are
// meant to equal the collection kind and the period type, so no entry may be skipped or sorted.
void TfrmMain::FillReportObjectBoxes(TComboBox* collections, TComboBox* periodTypes) {
  if (!collections || !periodTypes) return;
  collections->Items()->Clear();
  periodTypes->Items()->Clear();
  if (aModule) {
    const vArray<vCustomCollection*>& catalogue = aModule->info.wholeRange.catalogue;
    for (int32_t kind = 0; kind < catalogue.count; ++kind) {
      const vCustomCollection* collection = catalogue.data[kind];
      // An empty catalogue slot still gets a row with its number and no title; leaving it out
      // would shift the rows of the kinds after it.
      const std::string title = collection ? Capitalised(collection->title.view()) : std::string();
      collections->Items()->Add(AnsiString(std::to_string(kind) + " " + title));
    }
  }
  for (int type = 0; type < kPeriodTypes; ++type)
    periodTypes->Items()->Add(AnsiString(type) + " " + GetPeriodTypeName(int8_t(type), false));
  collections->SetItemIndex(0);
  // Works as a row index because the rows were added in the order of the type numbers, from 0.
  periodTypes->SetItemIndex(ptWholeRange);
}

void TfrmMain::pcMainChange(TObject*) {
  TTabSheet* page = pcMain->ActivePage();
  // Depends on easy mode as well as on the tab, so a change of mode needs this handler run again,
  // not only a change of tab.
  miLogFilesMenu->SetVisible(page == ts1 && !IsEasyMode());
  miFilter->SetVisible(page == tsFilter);
  miReports->SetVisible(page == tsReports);
}

// Lists the templates afresh at each opening of the box, so templates added or removed meanwhile
// are taken into account.
void TfrmMain::cbReportAvailTemplatesDropDown(TObject*) {
  TStrings* items = cbReportAvailTemplates->Items();
  items->BeginUpdate();
  items->Clear();
  for (const AnsiString& name : ListReportTemplates()) items->Add(name);
  items->EndUpdate();
  if (!aModule) return;
  // A reference: assigning to it below changes the project's own template name.
  AnsiString& active = aModule->repTargeter.templateName;
  // The first template stands in for one that is gone; that is no edit of the project.
  if (!SelectComboBoxItem(active, cbReportAvailTemplates) && items->Count() > 0) {
    active = items->Strings(0);
    cbReportAvailTemplates->SetItemIndex(0);
  }
}

void TfrmMain::cbReportAvailTemplatesChange(TObject*) {
  if (!aModule) return;
  aModule->repTargeter.templateName = GetComboBoxText(cbReportAvailTemplates);
  // Only a choice made in the box counts as an edit; the replacements in the neighbouring methods
  // do not set this mark.
  SetModified(true);
}

// Checks the project's template name, then selects it in the box. The box is not refilled here.
void TfrmMain::ShowActiveTemplate() {
  if (!aModule) return;
  AnsiString& active = aModule->repTargeter.templateName;
  if (!IsPlainTemplateName(active)) {
    const std::vector<AnsiString> names = ListReportTemplates();
    // A copy, because active refers to the project's name, which the next line overwrites, and the
    // message needs the old one.
    const AnsiString refused = active;
    // The first listed template takes over, or "default" when the list is empty.
    active = names.empty() ? AnsiString("default") : names.front();
    AddLogMessage(Tr("Not a report template name: ") + refused + Tr(", the template used is ") + active);
  }
  const int index = cbReportAvailTemplates->Items()->IndexOf(active);
  // A name that is not among the present items gives -1, and the box then keeps the selection it
  // had.
  if (index >= 0) cbReportAvailTemplates->SetItemIndex(index);
}

void TfrmMain::miOpenSrcListClick(TObject*) {
  // The order matters: the dialog opens only when no work is running and there is an editor to
  // take the list.
  if (IsBusy() || !srcFrame || !ChooseFile(dlgOpenSrcs, "%SRCS%")) return;
  LoadSourceList(dlgOpenSrcs->FileName);
}

// Without the source editor the list is loaded directly into the module, so aModule must exist.
// The result tells whether the file was accepted, and refusal, if given, receives the message
// line.
bool TfrmMain::LoadSourceList(const AnsiString& path, AnsiString* refusal) {
  vLoadRefusal why;
  const bool loaded =
      srcFrame ? srcFrame->LoadFromFile(path, &why) : aModule->logSourcer.LoadFromFile(path, &why);
  if (!loaded) TellRefusedFile(UnusableFileLine(kSourceListTexts, why, path), refusal);
  if (loaded) loadedListFiles.push_back(path);
  return loaded;
}

void TfrmMain::miSaveSrcListClick(TObject*) {
  if (!srcFrame || !ChooseFile(dlgSaveSrcs, "%SRCS%")) return;
  srcFrame->SaveToFile(dlgSaveSrcs->FileName);
}

void TfrmMain::miOpenRepListClick(TObject*) {
  // Target lists start in the same folder as source lists.
  if (IsBusy() || !trgFrame || !ChooseFile(dlgOpenTargs, "%SRCS%")) return;
  LoadTargetList(dlgOpenTargs->FileName);
}

bool TfrmMain::LoadTargetList(const AnsiString& path, AnsiString* refusal) {
  // A list file holds the targets alone: the project's report folder and
  // template stay as they are instead of going back to their defaults.
  vRepTargeter& targets = aModule->repTargeter;
  // Real copies, since the load may overwrite the fields themselves.
  const AnsiString reportPath = targets.reportPath;
  const AnsiString templateName = targets.templateName;
  vLoadRefusal why;
  const bool loaded = trgFrame ? trgFrame->LoadFromFile(path, &why) : targets.LoadFromFile(path, &why);
  // Put back whether or not the load succeeded, so a refused file cannot change the folder or the
  // template either.
  targets.reportPath = reportPath;
  targets.templateName = templateName;
  if (!loaded) TellRefusedFile(UnusableFileLine(kTargetListTexts, why, path), refusal);
  if (loaded) loadedListFiles.push_back(path);
  return loaded;
}

// The line goes to the log in any case; a caller that wants to show it later passes refusal to get
// a copy.
void TfrmMain::TellRefusedFile(const AnsiString& line, AnsiString* refusal) {
  AddLogMessage(line);
  // The unattended run shows its refusals together, once it has them all.
  if (!commandLineRun) WarnMessage(line);
  if (refusal) *refusal = line;
}

void TfrmMain::miSaveRepListClick(TObject*) {
  if (!trgFrame || !ChooseFile(dlgSaveTargs, "%SRCS%")) return;
  trgFrame->SaveToFile(dlgSaveTargs->FileName);
}

void TfrmMain::sbPrepareLogFilesClick(TObject*) {
  if (!aModule || IsBusy()) return;
  SetBusy(true);
  try {
    RefreshFileList();
  } catch (...) {
    // SetBusy counts its calls, so the matching one must be made on this path too; otherwise the
    // window would stay locked after a failure. The exception then goes on to the caller.
    SetBusy(false);
    throw;
  }
  // Chosen after the work, because a progress report of 0 or more brings the log page to the
  // front. The closing SetBusy(false) reports -100, which fills the bar but leaves this page
  // showing.
  pcBot->SetActivePage(tsLogList);
  SetBusy(false);
}

void TfrmMain::RefreshFileList() {
  // Must come first: the file count and names read below are those the analysis leaves in the
  // sources. The caller has checked aModule.
  AnalyseSources(true);
  TStrings* items = lbFilesToAnalyze->Items();
  items->BeginUpdate();
  items->Clear();
  vLogSourcer& sources = aModule->logSourcer;
  for (int i = 0; i < sources.GetFileCount(); ++i) items->Add(sources.GetFileName(i));
  items->EndUpdate();
  ShowTimeRange();
}
