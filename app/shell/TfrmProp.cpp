/*
 * Builds the settings dialog and moves values between its controls and the site settings of the
 * main window's module. FillOrApply drives both directions: false copies the settings into the
 * controls and the row counts into editedGrid_, true reads the controls back, writes the user
 * configuration file and returns the row counts. Between the two calls the handlers of the report
 * boxes and the row-count edit keep editedGrid_ current, while the other values wait in their
 * controls. The fill has to come first, because applying relies on the line-end flag and the grid
 * copy it sets.
 */
#include "app/shell/TfrmProp.h"

#include <cmath>
#include <string>
#include <string_view>

#include "QolnLib/controls/VclutilMenus.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/shell/ControlPlacing.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/vPageExchange.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"

TfrmProp* frmProp = nullptr;

namespace {

// Falls back to the untranslated text while globalChanFilt is null.
AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// The row counts a table may ask for; others mean "as the template says".
constexpr int32_t kMaxTableRows = 100000;
// The "Visitors" table's row count also serves the "Hosts" table of the
// whole range, which shows the same addresses.
constexpr int kVisitorsKind = 17;
constexpr int kHostsKind = 30;
constexpr int kWholeRangeType = 5;
// Session times are stored in days, so 1/48 is the 30 minutes that the label beside the field
// gives as the default.
constexpr double kDefaultSessionDays = 1.0 / 48;

TLabel* PlaceLabel(TComponent* owner, TWinControl* parent, const char* name, const char* text, int left, int top,
                int width = 170) {
  auto* label = Place<TLabel>(owner, parent, name, left, top, width, 14);
  label->SetCaption(text);
  return label;
}

TCheckBox* Check(TComponent* owner, TWinControl* parent, const char* name, const char* text, int left, int top,
                 int width = 226) {
  auto* box = Place<TCheckBox>(owner, parent, name, left, top, width, 17);
  box->SetCaption(text);
  return box;
}

// Both loops stop at the smaller grid, so a cell that only one side has is neither read nor
// written. Nothing but tableRowsCount is copied.
void CopyRowCounts(vCustomSiteSettings& from, vCustomSiteSettings& to) {
  for (size_t type = 0; type < from.repObjSettings.size() && type < to.repObjSettings.size(); ++type)
    for (size_t c = 0; c < from.repObjSettings[type].size() && c < to.repObjSettings[type].size(); ++c)
      to.repObjSettings[type][c]->tableRowsCount = from.repObjSettings[type][c]->tableRowsCount;
}

}  // namespace

TfrmProp::TfrmProp(TComponent* owner) : TForm(owner) {
  SetName("frmProp");
  SetCaption("Settings");
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetClientWidth(520);
  SetClientHeight(410);
  // The client size is set before it is read here: 520 by 410 gives a page control of 508 by 362,
  // which ends at 368 and leaves room for the buttons at 374.
  pc1 = Place<TPageControl>(this, this, "pc1", 6, 6, ClientWidth() - 12, ClientHeight() - 48);
  tsPrj = new TTabSheet(this);
  tsPrj->SetName("tsPrj");
  tsPrj->SetPageControl(pc1);
  tsPrj->SetCaption("Project");
  tsCom = new TTabSheet(this);
  tsCom->SetName("tsCom");
  tsCom->SetPageControl(pc1);
  tsCom->SetCaption("Common");
  pc1->SetActivePage(tsPrj);
  sbOk = Place<TButton>(this, this, "sbOk", ClientWidth() - 170, ClientHeight() - 36, 75, 25);
  sbOk->SetCaption("OK");
  // The buttons only give the form its modal result. No handler here calls FillOrApply, so
  // applying is left to the code that shows the dialog.
  sbOk->SetModalResult(mrOk);
  sbOk->SetDefault(true);
  sbCanc = Place<TButton>(this, this, "sbCanc", ClientWidth() - 88, ClientHeight() - 36, 75, 25);
  sbCanc->SetCaption("Cancel");
  sbCanc->SetModalResult(mrCancel);
  sbCanc->SetCancel(true);
  // Both builders need the sheets made above as parents, and the second also takes the memo's size
  // from tsCom.
  BuildProjectPage();
  BuildCommonPage();
}

TfrmProp::~TfrmProp() {
  // Cleared only when it points to this instance, so destroying another dialog leaves the global
  // as it is.
  if (frmProp == this) frmProp = nullptr;
}

void TfrmProp::BuildProjectPage() {
  TTabSheet* page = tsPrj;
  PlaceLabel(this, page, "lbSessTime", "Max visit session length:", 8, 14);
  edSessTime = Place<TEdit>(this, page, "edSessTime", 184, 10, 50, 21);
  PlaceLabel(this, page, "lbSessTimeUnit", "minutes (default - 30)", 240, 14, 240);
  PlaceLabel(this, page, "lbCharSet", "Report charset:", 8, 42);
  cbCharSet = Place<TComboBox>(this, page, "cbCharSet", 184, 38, 300, 21);
  cbCharSet->SetStyle(csDropDownList);
  cbCharSet->SetDropDownCount(32);
  // The whole item goes into the list, description included; GetSelectedCharSet cuts the name out
  // again.
  for (const char* item : kCharSetItems) cbCharSet->Items()->Add(item);
  PlaceLabel(this, page, "lbSmallImageLimit", "Max icon size:", 8, 70);
  edSmallImageLimit = Place<TEdit>(this, page, "edSmallImageLimit", 184, 66, 70, 21);
  PlaceLabel(this, page, "lbBytes", "bytes", 260, 70, 200);
  PlaceLabel(this, page, "lbMaxPopularItems", "Max count of popular items:", 8, 98);
  edMaxPopularItems = Place<TEdit>(this, page, "edMaxPopularItems", 184, 94, 70, 21);

  cbFirstDW = Check(this, page, "cbFirstDW", "First Day of Week - Monday", 8, 126);
  cbCaseSensitiveKeywords = Check(this, page, "cbCaseSensitiveKeywords", "Case sensitive keywords", 240, 126, 256);
  cbSkipCurrentYear = Check(this, page, "cbSkipCurrentYear", "Skip current year label", 8, 148);
  cbTruncateQuestMark =
      Check(this, page, "cbTruncateQuestMark", "Truncate question mark in the file name", 240, 148, 256);
  cbSkipLocalReferring = Check(this, page, "cbSkipLocalReferring", "Skip self refering", 8, 170, 440);

  PlaceLabel(this, page, "lbBrowser", "View report with :", 8, 202);
  edBrowser = Place<TEdit>(this, page, "edBrowser", 184, 198, 264, 21);
  // Stands only until the dialog is filled, when the project's stored viewer replaces it.
  edBrowser->SetText("explorer");
  sbExample = Place<TSpeedButton>(this, page, "sbExample", 454, 197, 30, 23);
  sbExample->SetCaption(">>");
  sbExample->SetHint("Example viewers");
  sbExample->SetShowHint(true);
  popmExampView = new TPopupMenu(this);
  popmExampView->SetName("popmExampView");
  // The caption is the very text explorer1Click copies into edBrowser, so one handler serves each
  // item and a further viewer needs only another string in this list.
  for (const char* viewer : {"explorer", "firefox"}) {
    auto* item = new TMenuItem(this);
    item->SetName((std::string(viewer) + "1").c_str());
    item->SetCaption(viewer);
    item->OnClick = [this](TObject* sender) { explorer1Click(sender); };
    popmExampView->Items()->Add(item);
  }

  gbPageSettings = Place<TGroupBox>(this, page, "gbPageSettings", 8, 232, 480, 84);
  gbPageSettings->SetCaption("Report");
  PlaceLabel(this, gbPageSettings, "lbGrType", "Type:", 10, 24, 48);
  cbGrType = Place<TComboBox>(this, gbPageSettings, "cbGrType", 60, 20, 220, 21);
  cbGrType->SetStyle(csDropDownList);
  cbGrType->SetDropDownCount(32);
  PlaceLabel(this, gbPageSettings, "lbPeriodOpen", "(", 288, 24, 8);
  cbPeriodType = Place<TComboBox>(this, gbPageSettings, "cbPeriodType", 298, 20, 160, 21);
  cbPeriodType->SetStyle(csDropDownList);
  // The user cannot change this box while it is disabled, but its index still takes part in
  // choosing the cell in GetEditedRepObj.
  cbPeriodType->SetEnabled(false);
  PlaceLabel(this, gbPageSettings, "lbPeriodClose", ")", 462, 24, 8);
  PlaceLabel(this, gbPageSettings, "lbRowsCount", "Count of rows in the table:", 10, 54, 170);
  edTableRowsCount = Place<TEdit>(this, gbPageSettings, "edTableRowsCount", 184, 50, 60, 21);
  PlaceLabel(this, gbPageSettings, "lbRowsDefault", "( 0 - default )", 250, 54, 200);

  // Changing a box shows the count stored for the newly selected cell, and typing stores the count
  // at once. That is why counts for several cells can be edited in one session of the dialog.
  cbGrType->OnChange = [this](TObject* sender) { cbGrTypeChange(sender); };
  cbPeriodType->OnChange = [this](TObject* sender) { cbPeriodTypeChange(sender); };
  edTableRowsCount->OnChange = [this](TObject* sender) { edTableRowsCountChange(sender); };
  sbExample->OnClick = [this](TObject* sender) { sbExampleClick(sender); };
}

void TfrmProp::BuildCommonPage() {
  auto* label = PlaceLabel(this, tsCom, "lbUserCfg", "Specify extensions for various file types:", 8, 8, 480);
  label->SetAnchors(TAnchors{akLeft, akTop, akRight});
  // The height leaves 34 pixels: 26 above for the label and 8 below as a margin. The anchors then
  // hold these distances if the sheet changes size.
  memoUserCfg = Place<TMemo>(this, tsCom, "memoUserCfg", 8, 26, tsCom->ClientWidth() - 16,
                             tsCom->ClientHeight() - 34);
  memoUserCfg->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  memoUserCfg->Font()->SetName("Courier New");
  // Long configuration lines stay in one piece, in keeping with FillOrApply, which writes the memo
  // out line by line.
  memoUserCfg->SetWordWrap(false);
  memoUserCfg->SetScrollBars(ssBoth);
  memoUserCfg->Lines()->Clear();
}

// The result points into the main window's module, so it must not be kept beyond that module's
// life. Null, when the window or its module does not exist, makes FillOrApply do nothing.
vCustomSiteSettings* TfrmProp::ProjectSettings() const {
  return frmMain && frmMain->aModule ? &frmMain->aModule->siteSettings : nullptr;
}

AnsiString TfrmProp::UserConfigPath() { return JoinPath(GetAppRootFolder(), "data/parser/config_user.txt"); }

void TfrmProp::FillOrApply(bool apply) {
  vCustomSiteSettings* settings = ProjectSettings();
  if (!settings) return;
  if (!apply) {
    // The setting holds a year rather than a flag, and a year other than 0 shows as checked.
    cbSkipCurrentYear->SetChecked(settings->skipCurrentYear != 0);
    // The dialog edits a copy of the grid; OK writes it back.
    editedGrid_ = std::make_unique<vCustomSiteSettings>();
    const size_t types = settings->repObjSettings.size();
    // The second size is read from the first type's row; with no types it is 0, so element 0 of an
    // empty grid is not touched.
    editedGrid_->CreateRepObjSettings(int32_t(types), types ? int32_t(settings->repObjSettings[0].size()) : 0);
    CopyRowCounts(*settings, *editedGrid_);
    // Has to come before ExchangeRowsCount below, which finds its cell through the selection in
    // these two boxes.
    frmMain->FillReportObjectBoxes(cbGrType, cbPeriodType);
    // Turns days into whole minutes, rounded to the nearest: 1/48 times 1440 is 30, and the added
    // 0.5 keeps a product just below 30 from being shown as 29.
    edSessTime->SetText(AnsiString(int64_t(std::floor(settings->maxSessionTime * 1440.0 + 0.5))));
    SelectCharSet(settings->charSet);

    const AnsiString text = LoadStringFrom(SafeFileToRead(UserConfigPath()));
    // A single CR LF anywhere marks the whole file as CR LF. A file without one, an empty file
    // included, is written back with LF.
    userCfgCrLf_ = text.Pos("\r\n") > 0;
    memoUserCfg->SetText(text);

    ExchangeFields(*settings, true);
    ExchangeRowsCount(true);
    return;
  }

  // Minutes back to days: 30 * 60 / 86400 is 1/48. An entry of 0 or less is replaced by the
  // default on the next line.
  const double days = double(StrToLDouble(edSessTime->Text())) * 60.0 / 86400.0;
  settings->maxSessionTime = days > 0 ? days : kDefaultSessionDays;
  settings->charSet = GetSelectedCharSet();

  // The file keeps the line ends it was written with.
  const char* eol = userCfgCrLf_ ? "\r\n" : "\n";
  std::string text;
  TStrings* lines = memoUserCfg->Lines();
  // The last line gets a line end as well.
  for (int i = 0; i < lines->Count(); ++i) text += lines->Strings(i).str() + eol;
  const AnsiString path = UserConfigPath();
  // A failed save only warns; the remaining settings are still applied below.
  if (!SaveFileSafely(path, text))
    WarnMessage(Tr("The user configuration file could not be saved:") + " " + path, Tr("Warning"));

  uint16_t year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  // Stores the current year, so a box left checked since an earlier year moves the setting on to
  // this one when the dialog is applied.
  settings->skipCurrentYear = cbSkipCurrentYear->Checked() ? int16_t(year) : int16_t(0);
  ExchangeFields(*settings, false);
  ExchangeRowsCount(false);
  // Comes after ExchangeRowsCount(false), which puts the edit's current text into the copy. The
  // test covers an apply that had no fill before it.
  if (editedGrid_) CopyRowCounts(*editedGrid_, *settings);
}

// One list serves both directions, so a field added here is both shown and saved. The helpers take
// the members by reference, which means that reading back changes the project's settings directly.
void TfrmProp::ExchangeFields(vCustomSiteSettings& settings, bool toControls) {
  ExchangeControlChecked(cbFirstDW, settings.isFirstWeekDayMonday, toControls);
  ExchangeControlChecked(cbCaseSensitiveKeywords, settings.caseSensitiveKeywords, toControls);
  ExchangeControlChecked(cbTruncateQuestMark, settings.truncateQuestionMark, toControls);
  ExchangeControlChecked(cbSkipLocalReferring, settings.skipLocalReferring, toControls);
  ExchangeControlInt(edSmallImageLimit, settings.smallImageLimit, toControls);
  ExchangeControlInt(edMaxPopularItems, settings.maxPopularItems, toControls);
  ExchangeControlText(edBrowser, settings.repViewer, toControls);
}

void TfrmProp::SelectCharSet(const AnsiString& name) {
  if (name.IsEmpty()) return;
  TStrings* items = cbCharSet->Items();
  for (int i = 0; i < items->Count(); ++i) {
    // Pos counts from 1 and gives 0 for no match. The first item that contains the name wins.
    if (items->Strings(i).Pos(name) > 0) {
      cbCharSet->SetItemIndex(i);
      return;
    }
  }
}

AnsiString TfrmProp::GetSelectedCharSet() {
  const int index = cbCharSet->ItemIndex();
  // With nothing selected the name is empty, and FillOrApply stores it that way.
  if (index < 0) return AnsiString();
  const std::string item = cbCharSet->Items()->Strings(index).str();
  // Without a "=" find returns npos and substr keeps the whole item. An item like "abc  = text"
  // gives "abc".
  return AnsiString(item.substr(0, item.find('='))).Trim();
}

vRepObjSett* TfrmProp::GetEditedRepObj() {
  if (!editedGrid_ || cbPeriodType->ItemIndex() < 0 || cbGrType->ItemIndex() < 0) return nullptr;
  // The period index goes first and the report type second, the same order in which
  // kWholeRangeType and kHostsKind are passed in ExchangeRowsCount.
  return editedGrid_->GetRepObjSett(cbPeriodType->ItemIndex(), cbGrType->ItemIndex());
}

// Works on the dialog's copy alone, in the cell the two boxes select, and does nothing when there
// is no such cell.
void TfrmProp::ExchangeRowsCount(bool toControl) {
  vRepObjSett* setting = GetEditedRepObj();
  if (!setting) return;
  if (toControl) {
    AnsiString shown(setting->tableRowsCount);
    // ExchangeControlText takes OnChange off while it sets the text, so showing a count does not
    // come back here through edTableRowsCountChange.
    ExchangeControlText(edTableRowsCount, shown, true);
  } else {
    setting->tableRowsCount = StrToLong(edTableRowsCount->Text());
  }
  // Checked in both directions, so a stored count is corrected as well as a typed one: 100000 is
  // kept, while 100001 and -1 become 0, the template's own count.
  if (setting->tableRowsCount < 0 || setting->tableRowsCount > kMaxTableRows) setting->tableRowsCount = 0;
  // Follows the range check so that the hosts cell receives the corrected number: 100001 typed for
  // the visitors table leaves 0 in both cells.
  if (cbGrType->ItemIndex() == kVisitorsKind)
    if (vRepObjSett* hosts = editedGrid_->GetRepObjSett(kWholeRangeType, kHostsKind))
      hosts->tableRowsCount = setting->tableRowsCount;
}

void TfrmProp::cbGrTypeChange(TObject*) { ExchangeRowsCount(true); }
void TfrmProp::cbPeriodTypeChange(TObject*) { ExchangeRowsCount(true); }
void TfrmProp::edTableRowsCountChange(TObject*) { ExchangeRowsCount(false); }
void TfrmProp::sbExampleClick(TObject*) { PopupAtMousePos(popmExampView); }

// The cast gives null for a null sender or one that is not a menu item, and the edit then keeps
// its text. The choice reaches the project only when the dialog is applied.
void TfrmProp::explorer1Click(TObject* sender) {
  if (const auto* item = dynamic_cast<TMenuItem*>(sender)) edBrowser->SetText(item->Caption());
}
