// The filter tab: which filter kinds are on, the include and exclude texts of
// the edited kind, the robot switch and the filtered-output settings; and the
// filter sets (".filt" files) of the "Filter" menu.
#include <string>
#include <string_view>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vLogFilter.h"
#include "app/analysis/vParseHelper.h"
#include "app/shell/ControlPlacing.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/vPageExchange.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Carries filter data between the tab's controls and the analysis module's filter. One pair of
// memos serves the filter kinds in turn: filter.currentKind says whose texts they show, and
// ExchangeFilterArgs moves those texts either way. The change handlers do not read the controls;
// they call SetDeferred and SetModified, and ApplyPendingEdits later collects the values through
// ExchangeFilterPage(false). The on/off bits take another path: the handlers write them straight
// into useFilterEnabFlag, and FillFilterKinds shows them. A list row is the kind minus one.
AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// Callers pass a list row plus one, so the row -1 of an empty selection arrives as 0 and is
// refused before it can serve as a shift count or an index.
bool ValidKind(int kind) { return kind >= kFilterReferrer && kind <= kFilterLineText; }

// The memo's lines without the blanks and tabs around them; empty lines are left out.
void ReadMemoLines(TMemo* memo, vDualList<zvar>& texts) {
  // The old texts go first, so the list becomes the memo's content and not an addition to it.
  texts.DeleteAll();
  TStrings* lines = memo->Lines();
  for (int i = 0; i < lines->Count(); ++i) {
    std::string_view line = (*lines)[i].view();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    // For "  ab " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
    // 2 and "ab" remains.
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    texts.Add(new zvar(line));
  }
}

// Fills the memo without running its change handler: showing the model is no edit.
void WriteMemoLines(TMemo* memo, const vDualList<zvar>& texts) {
  TNotifyEvent handler = std::move(memo->OnChange);
  // A moved-from handler need not be empty, so it is cleared explicitly. With the include memo's
  // handler still attached, merely showing a kind would switch it on and mark the project as
  // changed.
  memo->OnChange = nullptr;
  TStrings* lines = memo->Lines();
  lines->BeginUpdate();
  lines->Clear();
  for (int32_t i = 0; i < texts.itemPtrs.count; ++i) lines->Add(AnsiString(texts.itemPtrs.data[i]->View()));
  lines->EndUpdate();
  // Put back only after EndUpdate, so a change reported that late still finds no handler.
  memo->OnChange = std::move(handler);
}

}  // namespace

// Creates the tab's controls and ties their events to the member functions. The two menu items at
// the end are not created here and must exist before the call.
void TfrmMain::BuildFilterPage() {
  cbFilterSet = Place<TCheckListBox>(this, tsFilter, "cbFilterSet", 8, 8, 200, 182);
  cbFilterSet->OnClick = [this](TObject* sender) { cbFilterSetClick(sender); };
  cbFilterSet->OnClickCheck = [this](TObject* sender) { cbFilterSetClickCheck(sender); };
  cbFilterSet->OnKeyPress = [this](TObject* sender, TKeyChar& key) { cbFilterSetKeyPress(sender, key); };

  Place<TLabel>(this, tsFilter, "lbInclude", 216, 6, 120, 14)->SetCaption("+ Include");
  Place<TLabel>(this, tsFilter, "lbExclude", 392, 6, 120, 14)->SetCaption("- Exclude");
  memFiltInclArgs = Place<TMemo>(this, tsFilter, "memFiltInclArgs", 216, 22, 170, 136);
  memFiltExclArgs = Place<TMemo>(this, tsFilter, "memFiltExclArgs", 392, 22, 170, 136);
  for (TMemo* memo : {memFiltInclArgs, memFiltExclArgs}) {
    memo->SetScrollBars(ssVertical);
    // Without wrapping, a visible row is exactly one filter text.
    memo->SetWordWrap(false);
    memo->Lines()->Clear();
  }
  // Attached after the memos were emptied, so that setting them up does not count as an edit.
  memFiltInclArgs->OnChange = [this](TObject* sender) { memFiltInclArgsChange(sender); };
  memFiltExclArgs->OnChange = [this](TObject* sender) { memFiltExclArgsChange(sender); };
  memFiltInclArgs->OnExit = [this](TObject* sender) { memFiltInclArgsExit(sender); };
  memFiltExclArgs->OnExit = [this](TObject* sender) { memFiltExclArgsExit(sender); };
  memFiltInclArgs->OnKeyPress = [this](TObject* sender, TKeyChar& key) { memFiltInclArgsKeyPress(sender, key); };
  auto* hint = Place<TLabel>(this, tsFilter, "lbFilterHint", 216, 162, 346, 28);
  hint->SetAutoSize(false);
  hint->SetWordWrap(true);
  hint->SetCaption("Specify elements you want to include or exclude from analyze. One on one line.");

  cbSkipRobots = Place<TCheckBox>(this, tsFilter, "cbSkipRobots", 8, 198, 200, 17);
  cbSkipRobots->SetCaption("Skip robots");
  cbSkipRobots->OnClick = [this](TObject* sender) { cbSkipRobotsClick(sender); };
  cbSkipRobots->OnKeyPress = [this](TObject* sender, TKeyChar& key) { cbSkipRobotsKeyPress(sender, key); };
  cbGenerateFilteredOutput = Place<TCheckBox>(this, tsFilter, "cbGenerateFilteredOutput", 8, 224, 200, 17);
  cbGenerateFilteredOutput->SetCaption("Generate filtered output to file:");
  cbGenerateFilteredOutput->OnClick = [this](TObject* sender) { cbGenerateFilteredOutputClick(sender); };
  cbGenerateFilteredOutput->OnKeyPress = [this](TObject* sender, TKeyChar& key) {
    cbGenerateFilteredOutputKeyPress(sender, key);
  };
  edFilteredOutputToFile = Place<TEdit>(this, tsFilter, "edFilteredOutputToFile", 216, 222, 314, 21);
  // Set before OnChange is attached, for the same reason as with the memos; the project's own path
  // replaces this text when ExchangeFilterPage(true) runs.
  edFilteredOutputToFile->SetText("rep_files\\filtered.log");
  edFilteredOutputToFile->OnChange = [this](TObject* sender) { edFilteredOutputToFileChange(sender); };
  sbViewFiltOut = Place<TBitBtn>(this, tsFilter, "sbViewFiltOut", 534, 221, 28, 23);
  sbViewFiltOut->SetCaption(">>");
  sbViewFiltOut->OnClick = [this](TObject* sender) { sbViewFiltOutClick(sender); };

  miOpenFList->OnClick = [this](TObject* sender) { miOpenFListClick(sender); };
  miSaveFList->OnClick = [this](TObject* sender) { miSaveFListClick(sender); };
}

// Rebuilds the rows from the filter: the kind's name and, for a kind that is on, its summary in
// brackets.
void TfrmMain::FillFilterKinds() {
  if (!aModule) return;
  vLogFilter& filter = aModule->filter;
  // Read before Clear, which drops the selection together with the rows.
  const int selected = cbFilterSet->ItemIndex();
  TStrings* items = cbFilterSet->Items();
  items->BeginUpdate();
  items->Clear();
  for (int kind = kFilterReferrer; kind <= kFilterLineText; ++kind) {
    AnsiString text = aModule->parseHelper.GetFilterTypeName(kind);
    const bool enabled = (filter.useFilterEnabFlag & (1 << kind)) != 0;
    if (enabled) text += " (" + filter.Item(kind).GetSummary() + ")";
    items->Add(text);
  }
  items->EndUpdate();
  // The check marks belong to rows, so they are set once the new rows exist. Kind 3, for example,
  // is bit 1 << 3 = 8 and sits in row 2.
  for (int kind = kFilterReferrer; kind <= kFilterLineText; ++kind)
    cbFilterSet->SetChecked(kind - 1, (filter.useFilterEnabFlag & (1 << kind)) != 0);
  // With no earlier selection (-1) the row of the edited kind is taken, so the list and the memos
  // agree.
  cbFilterSet->SetItemIndex(selected >= 0 ? selected : filter.currentKind - 1);
}

void TfrmMain::SelectFilterKind(int listIndex) {
  // A second click on the edited kind stops here. Otherwise the memos would be refilled from the
  // filter and typed lines not yet read would be lost.
  if (!aModule || !ValidKind(listIndex + 1) || listIndex + 1 == aModule->filter.currentKind) return;
  // Must come before the exchange, which finds the texts to show through currentKind.
  aModule->filter.currentKind = listIndex + 1;
  ExchangeFilterArgs(true);
}

void TfrmMain::ExchangeFilterArgs(bool toControls) {
  if (!aModule) return;
  vLogFilter& filter = aModule->filter;
  // Item() is asked only for a kind in range; a value such as 0 falls back to the first kind.
  if (!ValidKind(filter.currentKind)) filter.currentKind = kFilterReferrer;
  vOneFilter& item = filter.Item(filter.currentKind);
  if (toControls) {
    WriteMemoLines(memFiltInclArgs, item.pos);
    WriteMemoLines(memFiltExclArgs, item.neg);
    return;
  }
  ReadMemoLines(memFiltInclArgs, item.pos);
  ReadMemoLines(memFiltExclArgs, item.neg);
  // Only this direction replaces the texts, so only here must the filter be compiled again to
  // match them.
  filter.Compile();
}

// Pairs each control with its field once for both directions. Reading overwrites the fields with
// whatever the controls hold, so after the filter is replaced the page must be shown before it is
// read again.
void TfrmMain::ExchangeFilterPage(bool toControls) {
  if (!aModule) return;
  vCustomSiteSettings& settings = aModule->siteSettings;
  ExchangeControlChecked(cbSkipRobots, aModule->filter.skipRobots, toControls);
  ExchangeControlChecked(cbGenerateFilteredOutput, settings.generateFilteredOutput, toControls);
  ExchangeControlText(edFilteredOutputToFile, settings.filteredOutputPath, toControls);
  ExchangeFilterArgs(toControls);
}

void TfrmMain::cbFilterSetClick(TObject*) { SelectFilterKind(cbFilterSet->ItemIndex()); }

void TfrmMain::cbFilterSetKeyPress(TObject*, TKeyChar&) {
  SelectFilterKind(cbFilterSet->ItemIndex());
  SetModified(true);
}

void TfrmMain::cbFilterSetClickCheck(TObject*) {
  // The event does not say which row was toggled; it is taken from the selection.
  const int index = cbFilterSet->ItemIndex();
  if (!aModule || !ValidKind(index + 1)) return;
  int& mask = aModule->filter.useFilterEnabFlag;
  const int bit = 1 << (index + 1);
  const int before = mask;
  // Row 2 is kind 3, bit 8: a mask of 2 becomes 10 when the row is checked and 2 again when it is
  // unchecked.
  mask = cbFilterSet->Checked(index) ? mask | bit : mask & ~bit;
  // The row's text gains or loses its summary with the bit, so the list is rebuilt, but only if
  // the bit really changed.
  if (mask != before) FillFilterKinds();
  SetModified(true);
}

// Typing an include text switches the edited kind on. Only the check mark is set here; the list is
// not rebuilt at each change, and the summary follows when the memo is left or one of the keys in
// memFiltInclArgsKeyPress is pressed.
void TfrmMain::memFiltInclArgsChange(TObject*) {
  if (aModule && ValidKind(aModule->filter.currentKind)) {
    aModule->filter.useFilterEnabFlag |= 1 << aModule->filter.currentKind;
    cbFilterSet->SetChecked(aModule->filter.currentKind - 1, true);
  }
  SetDeferred(0);
  SetModified(true);
}

// Unlike the include memo, an exclude text leaves the kind's on/off bit as it is.
void TfrmMain::memFiltExclArgsChange(TObject*) {
  SetDeferred(0);
  SetModified(true);
}

// The summaries come from the filter's items, not from the memo, so they show the texts last read
// from it.
void TfrmMain::memFiltInclArgsExit(TObject*) { FillFilterKinds(); }

void TfrmMain::memFiltExclArgsExit(TObject*) { FillFilterKinds(); }

void TfrmMain::memFiltInclArgsKeyPress(TObject*, TKeyChar& key) {
  // Backspace (8), Enter (13), '-' and '.' refresh the summaries during typing; other keys leave
  // them until the memo loses the focus.
  if (key == 8 || key == 13 || key == U'-' || key == U'.') FillFilterKinds();
}

// The new state is not stored here; ExchangeFilterPage(false) reads the box when the pending edits
// are applied.
void TfrmMain::cbSkipRobotsClick(TObject*) {
  SetDeferred(0);
  SetModified(true);
}

void TfrmMain::cbSkipRobotsKeyPress(TObject*, TKeyChar&) { SetDeferred(0); }

void TfrmMain::miSaveFListClick(TObject*) {
  if (!aModule) return;
  dlgSaveFSrcs->InitialDir = ExpandPathMacros("%FILTERS%");
  if (!dlgSaveFSrcs->Execute()) return;
  if (!SaveFilterToFile(aModule->filter, dlgSaveFSrcs->FileName))
    AddLogMessage(Tr("Can not save file: ") + dlgSaveFSrcs->FileName);
}

void TfrmMain::miOpenFListClick(TObject*) {
  // Opening replaces the filter that running work reads, so it is refused while the window is
  // busy.
  if (!aModule || IsBusy()) return;
  dlgOpenFSrcs->InitialDir = ExpandPathMacros("%FILTERS%");
  if (!dlgOpenFSrcs->Execute()) return;
  LoadFilterSet(dlgOpenFSrcs->FileName);
}

// Needs aModule, which the callers must have checked. On failure the reason becomes a message
// line, which is reported and, if refusal is given, copied there.
bool TfrmMain::LoadFilterSet(const AnsiString& path, AnsiString* refusal) {
  vLoadRefusal why;
  if (!LoadFilterFromFile(aModule->filter, path, &why)) {
    TellRefusedFile(UnusableFileLine(kFilterSetTexts, why, path), refusal);
    return false;
  }
  loadedListFiles.push_back(path);
  // Without this the memos would keep the previous set's texts, and the next read of the page
  // would write them into the filter just loaded.
  ExchangeFilterPage(true);
  FillFilterKinds();
  return true;
}
