// The main window: its layout, construction, start-up and destruction.
#include "app/shell/TfrmMain.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/controls/VclutilMenus.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/TextUtils.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vParseHelper.h"
#include "app/shell/MaxCoolMovingControl.h"
#include "app/shell/TfrmAbout.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmLogV.h"
#include "app/shell/TfrmMenuTune.h"
#include "app/shell/TfrmProp.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win32/MessageLoop.h"

// Null until the program makes the window. The destructor resets it only when it still points to
// the window being destroyed.
TfrmMain* frmMain = nullptr;

namespace {

// The one analysis module is never freed while the program runs: the report
// renderer and the parse helper's global pointer may still reach it. Held
// here, it goes only when the process ends.
std::vector<std::unique_ptr<vAModule>>& ModuleKeeper() {
  // A function-local static is built on the first call. The vector may grow without moving a
  // module, since each unique_ptr holds a heap object, so a pointer handed out earlier stays
  // valid.
  static std::vector<std::unique_ptr<vAModule>> modules;
  return modules;
}

}  // namespace

// Takes ownership away from the unique_ptrs, so that static destruction at exit deletes no module.
// A second call finds the keeper empty and adds nothing.
void LeaveModulesToProcessEnd() {
  // Static, so the raw pointers stay reachable after the function returns. Destroying this vector
  // does not delete what they point to.
  static std::vector<vAModule*> left;
  for (std::unique_ptr<vAModule>& module : ModuleKeeper()) left.push_back(module.release());
  ModuleKeeper().clear();
}

namespace {

// The owner frees the control, while the parent is the window it is shown in. A null parent leaves
// it unparented. In the VCL, naming a new control can also put the name in its caption or text,
// which is why several callers clear these afterwards.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name) {
  T* control = new T(owner);
  control->SetName(name);
  if (parent) control->SetParent(parent);
  return control;
}

// A null or empty name leaves the item unnamed. Separators and time zones use this, because two
// components of one owner cannot share a name. Items appear in the order they are added.
TMenuItem* MakeItem(TComponent* owner, TMenuItem* parent, const char* name, const char* caption) {
  auto* item = new TMenuItem(owner);
  if (name && *name) item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// A caption of "-" is what the VCL draws as a separator line.
void AddLine(TComponent* owner, TMenuItem* parent) { MakeItem(owner, parent, nullptr, "-"); }

// Attaching the sheet to the page control appends it, so the order of the calls is the order of
// the tabs.
TTabSheet* MakeSheet(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
  auto* sheet = new TTabSheet(owner);
  sheet->SetName(name);
  sheet->SetPageControl(pages);
  sheet->SetCaption(caption);
  return sheet;
}

template <class T>
T* MakeDialog(TComponent* owner, const char* name, const char* title, const char* filter, const char* ext) {
  T* dialog = new T(owner);
  dialog->SetName(name);
  dialog->Title = title;
  dialog->Filter = filter;
  dialog->DefaultExt = ext;
  return dialog;
}

// Small pictures for the two tool buttons that carry no caption.
std::unique_ptr<TBitmap> FolderGlyph() {
  // TColor keeps blue in the high byte and red in the low one: 0x40C0F0 is red F0, green C0, blue
  // 40, an amber. The whole bitmap is first filled with the button colour, so the area around the
  // shapes blends with the button.
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(20, 18);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, 20, 18));
  c->Pen()->SetColor(TColor(0x004080));
  c->Brush()->SetColor(TColor(0x40C0F0));
  c->Polygon({TPoint(1, 3), TPoint(7, 3), TPoint(9, 5), TPoint(18, 5), TPoint(18, 16), TPoint(1, 16)});
  c->Brush()->SetColor(TColor(0x80E0FF));
  c->Polygon({TPoint(3, 8), TPoint(19, 8), TPoint(17, 16), TPoint(1, 16)});
  return bmp;
}

// Draws an envelope, with the flap as two lines meeting at (8, 10), then a green arrowhead over
// its right side. The arrowhead comes last because it overlaps the envelope between x 12 and 15.
std::unique_ptr<TBitmap> SendGlyph() {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(20, 18);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, 20, 18));
  c->Pen()->SetColor(TColor(0x604020));
  c->Brush()->SetColor(clWhite);
  c->Rectangle(1, 4, 15, 15);
  c->MoveTo(1, 4);
  c->LineTo(8, 10);
  c->LineTo(15, 4);
  c->Pen()->SetColor(TColor(0x008000));
  c->Brush()->SetColor(TColor(0x00B000));
  c->Polygon({TPoint(12, 1), TPoint(19, 6), TPoint(12, 11)});
  return bmp;
}

// The default items text of a list: one disk item for the folder or mask.
AnsiString DefaultDiskItemText(const char* path) {
  // Only the path goes through EncodeMIMEStr; the braces, quotes and field names around it are
  // literal. A macro such as %APP_ROOT% is encoded as it stands, not expanded here.
  return AnsiString("Disk {diskFilePathOrMask='") + EncodeMIMEStr(path) + "';diskIncludeSubDirs=false;} s0;";
}

}  // namespace

// Builds every control first, then the tab pages, then the event handlers, then the running state.
// The analysis module and the two list editors are not made here but in StartUp, so aModule,
// srcFrame and trgFrame are still null when this returns.
TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {
  // 1. The form from its layout.
  SetName("frmMain");
  SetBounds(0, 0, 583, 511);
  SetPosition(poScreenCenter);
  // The minimum width equals the starting width, so the window cannot be made narrower than its
  // first layout; its height can shrink from 511 to 430.
  Constraints()->SetMinWidth(583);
  Constraints()->SetMinHeight(430);
  // The form sees keys before the focused control does. The "(Ctrl+S)" in the save item's caption
  // below is plain text; no shortcut is assigned to the item here.
  SetKeyPreview(true);

  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  TMenuItem* bar = MainMenu1->Items();
  miPrjs = MakeItem(this, bar, "miPrjs", "Project");
  miNewProject = MakeItem(this, miPrjs, "miNewProject", "New project");
  miOpenProject = MakeItem(this, miPrjs, "miOpenProject", "Open project...");
  miSaveProject = MakeItem(this, miPrjs, "miSaveProject", "Save project... (Ctrl+S)");
  AddLine(this, miPrjs);
  miSettings = MakeItem(this, miPrjs, "miSettings", "Settings...");
  AddLine(this, miPrjs);
  miExit = MakeItem(this, miPrjs, "miExit", "Exit");
  miLogFilesMenu = MakeItem(this, bar, "miLogFilesMenu", "Log Files");
  miOpenSrcList = MakeItem(this, miLogFilesMenu, "miOpenSrcList", "Open list of sources ...");
  miSaveSrcList = MakeItem(this, miLogFilesMenu, "miSaveSrcList", "Save list of sources...");
  AddLine(this, miLogFilesMenu);
  miGetLogsFromSources = MakeItem(this, miLogFilesMenu, "miGetLogsFromSources", "Get from sources");
  miFilter = MakeItem(this, bar, "miFilter", "Filter");
  miOpenFList = MakeItem(this, miFilter, "miOpenFList", "Open from file...");
  miSaveFList = MakeItem(this, miFilter, "miSaveFList", "Save to file...");
  miReports = MakeItem(this, bar, "miReports", "Reports");
  miOpenRepList = MakeItem(this, miReports, "miOpenRepList", "Open list of targets...");
  miSaveRepList = MakeItem(this, miReports, "miSaveRepList", "Save list of targets...");
  AddLine(this, miReports);
  miPreviewReport = MakeItem(this, miReports, "miPreviewReport", "Preview report");
  miBuildReportsAndSend = MakeItem(this, miReports, "miBuildReportsAndSend", "Build and send report");
  miHelpMenu = MakeItem(this, bar, "miHelpMenu", "Help");
  miHelp = MakeItem(this, miHelpMenu, "miHelp", "Help");
  AddLine(this, miHelpMenu);
  miAbout = MakeItem(this, miHelpMenu, "miAbout", "About...");
  miSettingsHlp = MakeItem(this, miHelpMenu, "miSettingsHlp", "Settings...");
  AddLine(this, miHelpMenu);
  miTellAFriend = MakeItem(this, miHelpMenu, "miTellAFriend", "Tell a friend...");
  miLanguage = MakeItem(this, bar, "miLanguage", "Language");
  SetMenu(MainMenu1);

  pnlTop = Make<TImager>(this, this, "pnlTop");
  pnlTop->SetAlign(alTop);
  pnlTop->SetHeight(50);
  pnlTop->SetCaption("");
  sbOpenLog = Make<TBitBtn>(this, pnlTop, "sbOpenLog");
  sbOpenLog->SetBounds(8, 8, 34, 34);
  sbOpenLog->SetHint("Open log file");
  sbOpenLog->SetShowHint(true);
  // The temporary unique_ptr frees the bitmap at the end of this statement, so the button must
  // take what it needs during the call and not keep the pointer.
  sbOpenLog->SetGlyph(FolderGlyph().get());
  Label7 = Make<TLabel>(this, pnlTop, "Label7");
  Label7->SetBounds(50, 18, 62, 14);
  Label7->SetCaption("Site name:");
  // The bar is a picture panel: the label's text stands on it, not on a box.
  Label7->SetTransparent(true);
  edDomainName = Make<TEdit>(this, pnlTop, "edDomainName");
  edDomainName->SetBounds(118, 14, 176, 21);
  edDomainName->SetText("");
  sbAnalyze = Make<TBitBtn>(this, pnlTop, "sbAnalyze");
  sbAnalyze->SetBounds(302, 8, 86, 34);
  sbAnalyze->SetCaption("Analyse");
  sbAnalyze->SetHint("Analyze selected log file(s) and show report");
  sbAnalyze->SetShowHint(true);
  // Stop has exactly the bounds of Analyse and starts hidden, so the two share one place on the
  // bar and only one of them should be visible at a time.
  sbStopAnalyze = Make<TBitBtn>(this, pnlTop, "sbStopAnalyze");
  sbStopAnalyze->SetBounds(302, 8, 86, 34);
  sbStopAnalyze->SetCaption("Stop");
  sbStopAnalyze->SetVisible(false);
  sbSendToTargs = Make<TBitBtn>(this, pnlTop, "sbSendToTargs");
  sbSendToTargs->SetBounds(394, 8, 34, 34);
  sbSendToTargs->SetHint("Build and Send Reports to Output");
  sbSendToTargs->SetShowHint(true);
  sbSendToTargs->SetGlyph(SendGlyph().get());
  sbEasyMode = Make<TBitBtn>(this, pnlTop, "sbEasyMode");
  // Leaves 8 pixels on the right: with a client width of 560 the button starts at 468 and ends at
  // 552. The right anchor then keeps that margin as the window is resized.
  sbEasyMode->SetBounds(pnlTop->ClientWidth() - 92, 8, 84, 34);
  sbEasyMode->SetAnchors(TAnchors{akTop, akRight});
  sbEasyMode->SetCaption("Easy mode");
  // A toggle: a group of its own that may be raised again.
  sbEasyMode->SetGroupIndex(1);
  sbEasyMode->SetAllowAllUp(true);

  pnlBot = Make<TPanel>(this, this, "pnlBot");
  pnlBot->SetAlign(alBottom);
  pnlBot->SetHeight(110);
  pnlBot->SetBevelOuter(bvNone);
  pnlBot->SetCaption("");
  pcBot = Make<TPageControl>(this, pnlBot, "pcBot");
  pcBot->SetAlign(alClient);
  tsLog = MakeSheet(this, pcBot, "tsLog", "Messages");
  tsLogList = MakeSheet(this, pcBot, "tsLogList", "Files to analyze");
  pcBot->SetActivePage(tsLog);
  // Measured once the sheets are on the page control. Anchors keep the distances to the edges that
  // hold when they are set, so the widths below have to match the sheet's real size.
  const int logWidth = tsLog->ClientWidth();
  const int logHeight = tsLog->ClientHeight();
  lbMess = Make<TLabel>(this, tsLog, "lbMess");
  lbMess->SetBounds(4, 3, logWidth - 8, 14);
  lbMess->SetAnchors(TAnchors{akLeft, akTop, akRight});
  lbMess->SetCaption("...");
  pbbar = Make<TProgressBar>(this, tsLog, "pbbar");
  pbbar->SetBounds(4, 19, logWidth - 8, 10);
  pbbar->SetAnchors(TAnchors{akLeft, akTop, akRight});
  pbbar->SetMin(0);
  pbbar->SetMax(100);
  pbbar->SetSmooth(true);
  memoLog = Make<TMemo>(this, tsLog, "memoLog");
  // Starts at 32, just below the progress bar, which ends at 19 + 10 = 29, and takes the rest of
  // the sheet's height.
  memoLog->SetBounds(0, 32, logWidth, logHeight - 32);
  memoLog->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  memoLog->SetReadOnly(true);
  memoLog->SetScrollBars(ssVertical);
  memoLog->SetWordWrap(false);
  memoLog->Lines()->Clear();
  sbPrepareLogFiles = Make<TBitBtn>(this, tsLogList, "sbPrepareLogFiles");
  // The button takes its strip on the right, and the list box aligned to the client area gets what
  // is left.
  sbPrepareLogFiles->SetAlign(alRight);
  sbPrepareLogFiles->SetWidth(72);
  sbPrepareLogFiles->SetCaption("Refresh");
  sbPrepareLogFiles->SetHint("Prepare log files list");
  sbPrepareLogFiles->SetShowHint(true);
  lbFilesToAnalyze = Make<TListBox>(this, tsLogList, "lbFilesToAnalyze");
  lbFilesToAnalyze->SetAlign(alClient);

  pcMain = Make<TPageControl>(this, this, "pcMain");
  pcMain->SetAlign(alClient);
  ts1 = MakeSheet(this, pcMain, "ts1", "1)  Log file(s)");
  tsTimeRange = MakeSheet(this, pcMain, "tsTimeRange", "2)  Time range");
  tsFilter = MakeSheet(this, pcMain, "tsFilter", "3)  Filter");
  tsReports = MakeSheet(this, pcMain, "tsReports", "4)  Reports");
  tsResult = MakeSheet(this, pcMain, "tsResult", "5)  Result");
  // The sheet exists and can hold controls although its tab is not shown; StartUp fills two lists
  // that live on it.
  tsResult->SetTabVisible(false);
  tsInfo = MakeSheet(this, pcMain, "tsInfo", "Info");
  tsInfo->SetTabVisible(false);
  pcMain->SetActivePage(ts1);
  pnlSrc = Make<TImager>(this, ts1, "pnlSrc");
  pnlSrc->SetAlign(alClient);
  pnlSrc->SetCaption("");
  pnlRp = Make<TImager>(this, tsReports, "pnlRp");
  pnlRp->SetAlign(alClient);
  pnlRp->SetCaption("");
  // The template selector keeps a strip of its own above the target editor,
  // which fills the rest of the panel.
  auto* rpTop = Make<TPanel>(this, pnlRp, "pnlRpTop");
  rpTop->SetAlign(alTop);
  rpTop->SetHeight(32);
  rpTop->SetBevelOuter(bvNone);
  rpTop->SetParentColor(true);
  rpTop->SetCaption("");
  lbUseFormat = Make<TLabel>(this, rpTop, "lbUseFormat");
  lbUseFormat->SetBounds(8, 10, 64, 14);
  lbUseFormat->SetCaption("Use format:");
  cbReportAvailTemplates = Make<TComboBox>(this, rpTop, "cbReportAvailTemplates");
  cbReportAvailTemplates->SetBounds(78, 6, 180, 21);
  // This style allows a choice from the list only, with no free typing.
  cbReportAvailTemplates->SetStyle(csDropDownList);
  cbReportAvailTemplates->SetDropDownCount(32);

  ApplicationEvents1 = new TApplicationEvents(this);
  ApplicationEvents1->SetName("ApplicationEvents1");
  ti1 = new TTrayIcon(this);
  ti1->SetName("ti1");
  ti1->SetVisible(false);
  popmFiltOutputMenu = new TPopupMenu(this);
  popmFiltOutputMenu->SetName("popmFiltOutputMenu");
  miCreateandview1 = MakeItem(this, popmFiltOutputMenu->Items(), "miCreateandview1", "Create and show filtered output");
  miCreateandview1->OnClick = [this](TObject* sender) { miCreateandview1Click(sender); };
  // These two items are needed only through their handlers, so no member keeps them; the popup
  // menu and the form hold them.
  MakeItem(this, popmFiltOutputMenu->Items(), "miViewlastoutput", "Show last output")->OnClick =
      [this](TObject* sender) { miViewlastoutputClick(sender); };
  MakeItem(this, popmFiltOutputMenu->Items(), "miOpenexplorer", "Open explorer")->OnClick =
      [this](TObject* sender) { miOpenexplorerClick(sender); };
  popmZones = new TPopupMenu(this);
  popmZones->SetName("popmZones");
  // Makes 26 items, from "GMT-12:00" to "GMT+13:00". For -5 the sign is printed apart from the
  // absolute value, giving "GMT-05:00". Zero would come out as "GMT+00:00" and is rewritten as
  // "GMT-00:00". Nine characters and the terminator fit the buffer.
  for (int hours = -12; hours <= 13; ++hours) {
    char caption[16];
    std::snprintf(caption, sizeof caption, "GMT%c%02d:00", hours < 0 ? '-' : '+', hours < 0 ? -hours : hours);
    if (hours == 0) std::snprintf(caption, sizeof caption, "GMT-00:00");
    MakeItem(this, popmZones->Items(), nullptr, caption);
  }

  dlgOpenPrj = MakeDialog<TOpenDialog>(this, "dlgOpenPrj", "", "Project files(*.prj)|*.prj", "prj");
  dlgSavePrj = MakeDialog<TSaveDialog>(this, "dlgSavePrj", "", "Project files(*.prj)|*.prj", "prj");
  // Picking an existing project file makes the dialog ask before accepting the name.
  dlgSavePrj->Options << ofOverwritePrompt;
  dlgOpenFSrcs = MakeDialog<TOpenDialog>(this, "dlgOpenFSrcs", "Open filter set", "Filter set(*.filt)|*.filt", "filt");
  dlgSaveFSrcs = MakeDialog<TSaveDialog>(this, "dlgSaveFSrcs", "Save filter set", "Filter set(*.filt)|*.filt", "filt");
  dlgOpenSrcs =
      MakeDialog<TOpenDialog>(this, "dlgOpenSrcs", "Open list of sources", "Sources list(*.srcs)|*.srcs", "srcs");
  dlgSaveSrcs =
      MakeDialog<TSaveDialog>(this, "dlgSaveSrcs", "Save list of sources", "Sources list(*.srcs)|*.srcs", "srcs");
  dlgOpenTargs =
      MakeDialog<TOpenDialog>(this, "dlgOpenTargs", "Open list of targets", "Report set(*.trgs)|*.trgs", "trgs");
  dlgSaveTargs =
      MakeDialog<TSaveDialog>(this, "dlgSaveTargs", "Save list of targets", "Report set(*.trgs)|*.trgs", "trgs");

  // These need the sheets made above, and have to come before the handlers below, which already
  // use lbZoneOff from the time-range page.
  BuildTimeRangePage();
  BuildFilterPage();
  BuildReportControls();
  BuildResultPages();

  // This is the way from DoDestroy in the destructor to FormDestroy, so without it nothing would
  // save the settings or free the editors.
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  // The handlers capture the bare window pointer. That holds because the form owns these controls,
  // so they do not outlive it.
  sbAnalyze->OnClick = [this](TObject* sender) { sbAnalyzeClick(sender); };
  sbStopAnalyze->OnClick = [this](TObject* sender) { sbStopAnalyzeClick(sender); };
  sbSendToTargs->OnClick = [this](TObject* sender) { sbSendToTargsClick(sender); };
  sbOpenLog->OnClick = [this](TObject* sender) { sbOpenLogClick(sender); };
  miPreviewReport->OnClick = [this](TObject* sender) { miPreviewReportClick(sender); };
  miBuildReportsAndSend->OnClick = [this](TObject* sender) { miBuildReportsAndSendClick(sender); };
  miGetLogsFromSources->OnClick = [this](TObject* sender) { miGetLogsFromSourcesClick(sender); };
  ti1->OnClick = [this](TObject* sender) { ti1MouseDown(sender); };
  pcMain->OnChange = [this](TObject* sender) { pcMainChange(sender); };
  cbReportAvailTemplates->OnDropDown = [this](TObject* sender) { cbReportAvailTemplatesDropDown(sender); };
  miHelp->OnClick = [this](TObject* sender) { miHelpClick(sender); };
  miAbout->OnClick = [this](TObject* sender) { About1Click(sender); };
  miSettings->OnClick = [this](TObject* sender) { miSettingsClick(sender); };
  miSettingsHlp->OnClick = [this](TObject* sender) { miSettingsHlpClick(sender); };
  miExit->OnClick = [this](TObject* sender) { miExitClick(sender); };
  miTellAFriend->OnClick = [this](TObject* sender) { miTellAFriendClick(sender); };
  lbZoneOff->OnClick = [this](TObject* sender) { lbZoneOffClick(sender); };
  // All the zones share one handler, which receives the clicked item as its sender. The loop has
  // to come after the one that makes the items.
  for (int i = 0; i < popmZones->Items()->Count(); ++i)
    popmZones->Items()->Items(i)->OnClick = [this](TObject* sender) { N12001Click(sender); };

  // 2. Settings object "prgCfg" with empty values; no title yet.
  progSettings = vCustomProgSettings();
  programTitle = "";
  // 3. Relative paths that bypass the path macros count from the program folder.
  SetCurrentDir(GetAppRootFolder());
  // 4.
  aModule = nullptr;
  projectModified = false;
  commandLineRun = false;
  previewSuppressed = false;
  deferredEdits = false;
  // 5. Every number the program writes or reads uses ".".
  DecimalSeparator = '.';
  // 6.
  previousLink_ = SetShellLink(this);
  HookWindowEvents();
  // Paired with the call that passes false in FormDestroy.
  AcceptDroppedFiles(true);
  // 7.
  movingControl = new MaxCoolMovingControl<TPanel>();
  movingControl->AddForm("MainForm", this, nullptr, CanStartMove);
  // 8.
  menuTune = new TfrmMenuTune(this);
}

TfrmMain::~TfrmMain() {
  // FormDestroy frees the frames parented on this form's panels, so it runs
  // while the form is still whole.
  DoDestroy();
  // The window's last messages, sent while the base classes go, must not
  // reach a window procedure of this class.
  WindowProc = [this](TMessage& message) { WndProc(message); };
  // Restores the earlier link only if this window's is still the installed one; a link set later
  // by someone else is left in place.
  if (GetShellLink() == this) SetShellLink(previousLink_);
  if (frmMain == this) frmMain = nullptr;
}

// Runs once for each window, called from the constructor of the last long-lived form. A second
// call would make another module and another pair of editors over the first. The order matters:
// the language comes first, the module precedes the editors that point into it, and the command
// line waits until all of these exist. It returns 1 on every normal path.
int TfrmMain::StartUp() {
  startupTrace.clear();
  // A name is added after its step has finished, so if an exception stops the start-up, the last
  // entry is the last step completed. "PostClose" and "SetEasyMode" appear only when their
  // conditions hold.
  auto step = [this](const char* name) { startupTrace.emplace_back(name); };

  // 1.
  if (globalChanFilt) {
    globalChanFilt->LoadRend(AnsiString(globalChanFilt->ActiveRendName.c_str()));
    globalChanFilt->PrepareStringSection();
  }
  step("LoadLanguage");
  // 2.
  BuildLanguageMenu(miLanguage, kLanguageItemTag);
  if (globalChanFilt) SelectXOrYViewOnMenu(miLanguage, AnsiString(globalChanFilt->ActiveRendName.View()));
  step("BuildLanguageMenu");
  // 3.
  ModuleKeeper().push_back(std::make_unique<vAModule>());
  aModule = ModuleKeeper().back().get();
  // A compressed log's last line is found once, not again by every run.
  aModule->SetTailStore(TailStorePath());
  aModule->outputMemory.SetStore(OutputMemoryPath());
  step("CreateModule");
  // 4.
  LoadParserConfig(aModule->parseHelper, "");
  step("LoadParserConfig");
  // 5.
  srcFrame = new TfrmLogLoc(nullptr);
  srcFrame->SetBorderStyle(bsNone);
  srcFrame->SetParent(pnlSrc);
  srcFrame->SetAlign(alClient);
  srcFrame->SetVisible(true);
  // Set before UpdateAddMenu, so that the menu is updated with the flag already in place. The
  // target editor below does the same with hideHttp.
  srcFrame->hideMail = true;
  srcFrame->UpdateAddMenu();
  // Points into the module, which lives until the process ends and so outlasts the editor. The
  // collection and its default text are both set before LoadFromFile runs.
  srcFrame->collection = &aModule->logSourcer;
  aModule->logSourcer.defaultText = DefaultDiskItemText("%APP_ROOT%/examples/*.log");
  srcFrame->OnItemSelected = [this](TfrmLogLoc* editor) { ListItemSelected(editor); };
  srcFrame->LoadFromFile("");
  step("SourceFrame");
  // 6.
  trgFrame = new TfrmLogLoc(nullptr);
  // A second form made from the same description gets a name of its own.
  trgFrame->SetName(srcFrame->Name() + "_1");
  trgFrame->SetBorderStyle(bsNone);
  trgFrame->SetParent(pnlRp);
  trgFrame->SetAlign(alClient);
  trgFrame->SetVisible(true);
  trgFrame->hideHttp = true;
  trgFrame->UpdateAddMenu();
  trgFrame->collection = &aModule->repTargeter;
  // The default target is a folder, where the default source above is a mask of files.
  aModule->repTargeter.defaultText = DefaultDiskItemText("%APP_ROOT%/reports");
  trgFrame->OnItemSelected = [this](TfrmLogLoc* editor) { ListItemSelected(editor); };
  trgFrame->LoadFromFile("");
  step("TargetFrame");
  // 7.
  FillReportObjectBoxes(cbGrType, cbPeriodType);
  step("FillReportObjectBoxes");
  // 8.
  programTitle = "Orvanta";
  step("ProgramTitle");
  // 9.
  pcMain->SetActivePage(ts1);
  ShowProject();
  // Selecting a page from code does not raise the VCL's OnChange event, so the handler is called
  // by hand. The null sender shows that no control raised it; the same goes for the template box
  // below.
  pcMainChange(nullptr);
  cbReportAvailTemplatesDropDown(nullptr);
  pcBot->SetActivePage(tsLog);
  step("ShowProject");
  // 10.
  ReadProgramSettings();
  step("ReadProgramSettings");
  // 11.
  SwitchLanguage(globalChanFilt ? AnsiString(globalChanFilt->ActiveRendName.c_str()) : AnsiString(), false);
  step("SwitchLanguage");
  // 12.
  FillRangeVariants();
  FillFilterKinds();
  step("FillRangesAndFilterKinds");
  // 13.
  const bool hadParameters = ProcessCommandLine();
  step("ProcessCommandLine");
  if (hadParameters && commandLineRun) {
    // Posted and not closed directly, because this code still runs inside another form's
    // constructor. The message waits in the queue until the message loop takes it, after that
    // constructor has returned.
    PostMessage(Handle(), WM_CLOSE, 0, 0);
    step("PostClose");
  }
  // 14.
  if (!commandLineRun) {
    SetEasyMode(progSettings.easyMode, true);
    step("SetEasyMode");
  }
  // 15.
  return 1;
}

// Reached through OnDestroy while the window and its controls still exist. The settings go first,
// since they are saved from a window that is still whole; the restart goes last. Each pointer is
// set to null after its delete, and deleting a null pointer does nothing, so repeating these
// deletes would not free anything twice.
void TfrmMain::FormDestroy(TObject*) {
  // 1.
  SaveProgramSettings();
  // 2.
  delete srcFrame;
  srcFrame = nullptr;
  delete trgFrame;
  trgFrame = nullptr;
  // 3.
  AcceptDroppedFiles(false);
  // 4.
  delete movingControl;
  movingControl = nullptr;
  // 5.
  delete menuTune;
  menuTune = nullptr;
  // The focus leaves the memos while the form goes; their handlers belong to
  // a window that no longer is.
  memFiltInclArgs->OnExit = nullptr;
  memFiltExclArgs->OnExit = nullptr;
  // 6. A language switch asked for a restart: the settings are saved and the
  // window is gone, so the new instance finds everything as this one left it.
  RestartIfAsked();
}
