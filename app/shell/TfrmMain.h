// TfrmMain: the main window and the owner of the program's running state
// (analysis module, list editors, project flags). Every long operation runs on
// the GUI thread and reports through SetProgress / AddLogMessage.
//
// The class is implemented across several files, one per concern:
//   TfrmMain.cpp            layout, construction, start-up, destruction
//   TfrmMainProgress.cpp    progress, busy state, message lines
//   TfrmMainSettings.cpp    program settings file on the window
//   TfrmMainRoads.cpp       analyse, preview, build and send, fetch, filtered output
//   TfrmMainCommandLine.cpp command line and tray icon
//   TfrmMainProject.cpp     new, open, save, ask to save, caption
//   TfrmMainEvents.cpp      easy mode, idle work, dropped files, close and keys
//   TfrmMainTimeRange.cpp   the time-range tab
//   TfrmMainFilter.cpp      the filter tab and filter sets
//   TfrmMainReports.cpp     the reports tab, list files, the file list, menus per tab
//   TfrmMainLanguage.cpp    the language menu, form translation, the switch
//   TfrmMainCommands.cpp    help, about, settings, exit, mail a friend, zones
//   TfrmMainResult.cpp      the developer tab and the info tab
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/vShellLink.h"
#include "app/shell/vCustomProgSettings.h"
#include "app/transfer/vCustomPropCollection.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Forms.h"

class vAModule;
struct CommandLineRequest;
class TFolderLock;
class TfrmLogLoc;
class TImager;
class TLabel;
class TEdit;
class TSpeedButton;
class TBitBtn;
class TPageControl;
class TTabSheet;
class TPanel;
class TProgressBar;
class TMemo;
class TListBox;
class TComboBox;
class TCheckBox;
class TCheckListBox;
class TMaskEdit;
class TUpDown;
class TDateTimePicker;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TTrayIcon;
class TApplicationEvents;
class TOpenDialog;
class TSaveDialog;
class TfrmMenuTune;
class TButton;
class TColorDialog;
class vCustomCollection;
template <class TPanelType>
class MaxCoolMovingControl;

class TfrmMain : public TForm, public vShellLink {
public:
  explicit TfrmMain(TComponent* owner);
  ~TfrmMain() override;

  // ---- Layout, construction, start-up, destruction (TfrmMain.cpp) ----------
  // Controls are owned by the form (component ownership); these are views.
  TImager* pnlTop = nullptr;
  TBitBtn* sbOpenLog = nullptr;
  TLabel* Label7 = nullptr;
  TEdit* edDomainName = nullptr;
  TBitBtn* sbAnalyze = nullptr;
  TBitBtn* sbStopAnalyze = nullptr;
  TBitBtn* sbSendToTargs = nullptr;
  TBitBtn* sbEasyMode = nullptr;
  TPageControl* pcMain = nullptr;
  TTabSheet* ts1 = nullptr;
  TImager* pnlSrc = nullptr;
  TTabSheet* tsTimeRange = nullptr;
  TTabSheet* tsFilter = nullptr;
  TTabSheet* tsReports = nullptr;
  TImager* pnlRp = nullptr;
  TComboBox* cbReportAvailTemplates = nullptr;
  TTabSheet* tsResult = nullptr;
  TTabSheet* tsInfo = nullptr;
  TPanel* pnlBot = nullptr;
  TPageControl* pcBot = nullptr;
  TTabSheet* tsLog = nullptr;
  TLabel* lbMess = nullptr;
  TProgressBar* pbbar = nullptr;
  TMemo* memoLog = nullptr;
  TTabSheet* tsLogList = nullptr;
  TListBox* lbFilesToAnalyze = nullptr;
  TBitBtn* sbPrepareLogFiles = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TApplicationEvents* ApplicationEvents1 = nullptr;
  TTrayIcon* ti1 = nullptr;
  TPopupMenu* popmFiltOutputMenu = nullptr;
  TPopupMenu* popmZones = nullptr;
  TLabel* lbUseFormat = nullptr;  // "Use format:" beside the template box
  TMenuItem* miPrjs = nullptr;
  TMenuItem* miNewProject = nullptr;
  TMenuItem* miOpenProject = nullptr;
  TMenuItem* miSaveProject = nullptr;
  TMenuItem* miSettings = nullptr;
  TMenuItem* miExit = nullptr;
  TMenuItem* miLogFilesMenu = nullptr;
  TMenuItem* miOpenSrcList = nullptr;
  TMenuItem* miSaveSrcList = nullptr;
  TMenuItem* miGetLogsFromSources = nullptr;
  TMenuItem* miFilter = nullptr;
  TMenuItem* miOpenFList = nullptr;
  TMenuItem* miSaveFList = nullptr;
  TMenuItem* miReports = nullptr;
  TMenuItem* miOpenRepList = nullptr;
  TMenuItem* miSaveRepList = nullptr;
  TMenuItem* miPreviewReport = nullptr;
  TMenuItem* miBuildReportsAndSend = nullptr;
  TMenuItem* miHelpMenu = nullptr;
  TMenuItem* miHelp = nullptr;
  TMenuItem* miAbout = nullptr;
  TMenuItem* miSettingsHlp = nullptr;
  TMenuItem* miTellAFriend = nullptr;
  TMenuItem* miLanguage = nullptr;
  TOpenDialog* dlgOpenPrj = nullptr;
  TSaveDialog* dlgSavePrj = nullptr;
  TOpenDialog* dlgOpenFSrcs = nullptr;
  TSaveDialog* dlgSaveFSrcs = nullptr;
  TOpenDialog* dlgOpenSrcs = nullptr;
  TSaveDialog* dlgSaveSrcs = nullptr;
  TOpenDialog* dlgOpenTargs = nullptr;
  TSaveDialog* dlgSaveTargs = nullptr;

  // Own members.
  bool deferredEdits = false;
  TfrmLogLoc* srcFrame = nullptr;  // owned; deleted at destroy
  TfrmLogLoc* trgFrame = nullptr;  // owned; deleted at destroy
  vAModule* aModule = nullptr;     // made at start-up, lives until the process ends
  bool projectModified = false;
  AnsiString programTitle;
  vCustomProgSettings progSettings;
  bool commandLineRun = false;
  bool previewSuppressed = false;
  bool downloadFailed = false;
  bool sendingFailed = false;
  // The last "Build and send" stopped before delivering (no file, no line,
  // a page not built): nothing went out, and no target failed.
  bool deliverySkipped = false;
  // The last run was refused before it started: its filtered output would
  // have been made over a file the run reads or writes (a line said so).
  bool runRefused = false;
  // The list files and filter sets loaded since the program started: a run
  // never writes its filtered output over one of them.
  std::vector<AnsiString> loadedListFiles;
  TDateTime dropGuardTime = 0;
  TfrmMenuTune* menuTune = nullptr;                    // owned; deleted at destroy
  MaxCoolMovingControl<TPanel>* movingControl = nullptr;  // owned; deleted at destroy
  // The start-up steps in the order they ran, one name each.
  std::vector<std::string> startupTrace;

  int StartUp();
  void FormDestroy(TObject* sender);

  // The link installed before this window's, put back when it goes.
  vShellLink* previousLink_ = nullptr;

  // ---- Language menu and switch (TfrmMainLanguage.cpp) ---------------------
  // The tag of the items made for the languages.
  static constexpr int kLanguageItemTag = 256;
  void BuildLanguageMenu(TMenuItem* menu, int tag);
  void LanguageItemClick(TMenuItem* item);
  void SwitchLanguage(const AnsiString& name, bool askRestart);
  void TranslateForms();
  // The easy-mode button as wide as its (translated) caption needs, its right
  // edge where it was, never over the send button beside it.
  void FitEasyModeButton();
  // Starts the program again when a language switch closed this window.
  void RestartIfAsked();
  // Whether the last close went on (FormClose did not keep the window).
  bool lastCloseAccepted = false;
  bool restartOnDestroy = false;

  // ---- Help, settings and small commands (TfrmMainCommands.cpp) ------------
  void miHelpClick(TObject* sender);
  void About1Click(TObject* sender);
  void miSettingsClick(TObject* sender);
  void miSettingsHlpClick(TObject* sender);
  void miExitClick(TObject* sender);
  void miTellAFriendClick(TObject* sender);
  void lbZoneOffClick(TObject* sender);
  void N12001Click(TObject* sender);
  // "help/" in the program folder and the translated page name.
  AnsiString HelpPagePath();
  // The "mailto:" address that recommends the program, percent-encoded.
  AnsiString TellAFriendAddress();

  // ---- Developer and info tabs (TfrmMainResult.cpp) -------------------------
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TSpeedButton* SpeedButton3 = nullptr;
  TSpeedButton* SpeedButton4 = nullptr;
  TSpeedButton* SpeedButton5 = nullptr;
  TButton* Button1 = nullptr;
  TEdit* edStep = nullptr;
  TPanel* pnlPColor = nullptr;
  TEdit* edBW = nullptr;
  TEdit* edBH = nullptr;
  TSpeedButton* sbBuildPercImages = nullptr;
  TColorDialog* cd1 = nullptr;
  TMemo* memoIPs = nullptr;
  TMemo* memoInfo = nullptr;
  void BuildResultPages();
  vCustomCollection* SelectedCollection();
  int SelectedPeriodType();
  // Writes the selected table as text to prefix + title + ".txt" in the
  // current folder; the file's name.
  AnsiString WriteTableFile(const char* prefix, bool overSeries);
  void SpeedButton1Click(TObject* sender);
  void SpeedButton2Click(TObject* sender);
  void SpeedButton3Click(TObject* sender);
  void SpeedButton4Click(TObject* sender);
  void SpeedButton5Click(TObject* sender);
  void pnlPColorClick(TObject* sender);
  void sbBuildPercImagesClick(TObject* sender);

  // ---- Progress, busy state, message lines (TfrmMainProgress.cpp) ----------
  void SetProgress(const AnsiString& status, int percent) override;
  void AddLogMessage(const AnsiString& line) override;
  void SetBusy(bool busy);
  // True between the outermost SetBusy(true) and its SetBusy(false): whatever
  // would free what the running work uses must stop the run first.
  bool IsBusy() const { return busyDepth > 0; }
  void sbStopAnalyzeClick(TObject* sender);
  // What a status handler shows with SetProgress(text, -2): the translated
  // key, then the event's own text as it came.
  void ftpConnect(TObject* sender);
  void ftpConnectionFailed(TObject* sender);
  void ftpDisconnect(TObject* sender);
  void ftpError(TObject* sender, int errorNumber, const AnsiString& errorText);
  void ftpFailure(TObject* sender, int commandType);
  void ftpHostResolved(TObject* sender);
  void ftpInvalidHost(TObject* sender);
  void ftpPacketSent(TObject* sender);
  void ftpStatus(TObject* sender, const AnsiString& status);
  void ftpSuccess(TObject* sender);
  void ftpPacketRecvd(TObject* sender);
  void ftpListItem(TObject* sender, const AnsiString& item);
  void httpConnectionFailed(TObject* sender);
  void httpAuthenticationNeeded(TObject* sender);
  void httpStatus(TObject* sender, const AnsiString& status);
  // SetBusy calls nest; only the outermost pair changes the window.
  int busyDepth = 0;

  // ---- Program settings on the window (TfrmMainSettings.cpp) ---------------
  // Reads "settings.t" into progSettings and applies the saved bounds.
  void ReadProgramSettings();
  void SaveProgramSettings();

  // ---- Roads (TfrmMainRoads.cpp) --------------------------------------------
  // The run's result: 1 when no log file was found, kRunRefused when the
  // filtered output was refused (runRefused; the exit status becomes 2), 0
  // otherwise.
  int AnalyseSources(bool detectOnly);
  // The line that refuses a filtered output that would be made over a file
  // the run reads or writes: one the report build writes (a page, a copied
  // file, a chart picture, the mail archive), one a disk target receives, a
  // file of the template, the project, a loaded list file or filter set, one
  // of the program's own files (ProgramOwnFiles) or a file of any template,
  // and, withLogs, one of the logs (which the analysis checks itself); empty
  // when there is none.
  AnsiString FilteredOutputRefusal(bool withLogs);
  // A run refused before it started: runRefused, and the exit status 2.
  void NoteRunRefused();
  // False when the template is missing or a file of it failed to render or
  // copy; each failure has its message line.
  bool BuildReport(const AnsiString& templateName);
  void sbAnalyzeClick(TObject* sender);
  void sbOpenLogClick(TObject* sender);
  void miPreviewReportClick(TObject* sender);
  void miBuildReportsAndSendClick(TObject* sender);
  void sbSendToTargsClick(TObject* sender);
  void miGetLogsFromSourcesClick(TObject* sender);
  void sbViewFiltOutClick(TObject* sender);
  void miCreateandview1Click(TObject* sender);
  void miViewlastoutputClick(TObject* sender);
  void miOpenexplorerClick(TObject* sender);
  // Starts the site's report viewer on report.html of the report folder;
  // without a display nothing starts and a message line says where the report is.
  bool OpenReportViewer();
  // A command-line run remembers why it failed; the first reason is kept.
  void NoteRunFailure(int exitCode);
  // Takes the report folder for this run, waiting (with a message line) while
  // another run holds it; false when Stop ended the wait.
  bool LockReportFolder(TFolderLock& lock);
  // The preview after a delivery: with a display the report is built again
  // and opened; without one nothing is built again, and a message line names
  // the delivered report at the first disk target, or says none holds it.
  void PreviewDeliveredReport();
  // The message line of a run that processed no line: that no log file could
  // be read, or that the range and filter let no line through.
  void SayNothingProcessed();
  // After a stop: a message line for each target that the last "Build and
  // send" gave the whole new report; once per delivery.
  void TellDeliveredBeforeStop();
  bool deliveredBeforeStopTold = false;

  // ---- Command line and tray icon (TfrmMainCommandLine.cpp) ----------------
  bool ProcessCommandLine();
  // Opens the project and loads the list files and filter set the command
  // line names; refuse(line, logged) gets each reason none can be used, and
  // whether that line is in the message lines already.
  void LoadNamedFiles(const CommandLineRequest& request, const std::function<void(const AnsiString&, bool)>& refuse);
  void ti1MouseDown(TObject* sender);
  // What a run without a window ends with: 0 success, 2 a named file is
  // missing, 3 a download failed, 4 a delivery failed, 5 the analysis or the
  // report failed; 129, 130 or 143 when SIGHUP, SIGINT or SIGTERM stopped it.
  int commandLineExitCode = 0;

  // ---- Project files (TfrmMainProject.cpp) ----------------------------------
  void NewProject();
  // False, with the project and its file name untouched, when the file is
  // damaged or not a project (the user is told which file).
  bool OpenProject(const AnsiString& path);
  // An empty path: the easy-mode files in easy mode, else the project's own
  // file (asked for when it has none). False when nothing was written.
  bool SaveProject(const AnsiString& path);
  bool AskSaveProject();
  void UpdateCaption();
  void ShowProject();
  void ApplyPendingEdits();
  void miNewProjectClick(TObject* sender);
  void miOpenProjectClick(TObject* sender);
  void miSaveProjectClick(TObject* sender);
  void edDomainNameChange(TObject* sender);
  // While the site name is a placeholder, entering the field (by the
  // keyboard, by a click into it, or as a new project shows it) selects it
  // whole, so that what is typed replaces it.
  bool SiteNameIsPlaceholder();
  void EnterPlaceholderSiteName();
  void edDomainNameEnter(TObject* sender);
  void edDomainNameMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  // The save dialog for a project; false when cancelled.
  bool AskProjectFileName(AnsiString& name);
  // "%APP_ROOT%/projects": where the easy-mode files live.
  AnsiString EasyModeFolder();

  // ---- Easy mode, idle work, window events (TfrmMainEvents.cpp) ------------
  bool SetEasyMode(bool easy, bool initial);
  bool IsEasyMode();
  void sbEasyModeClick(TObject* sender);
  void SetDeferred(int action);
  void RunDeferred();
  void ApplicationEvents1Idle(TObject* sender, bool& done);
  void SetModified(bool modified);
  bool IsModified();
  void ListItemSelected(TfrmLogLoc* editor);
  void AcceptDroppedFiles(bool accept);
  void DropWindowProc(TMessage& message);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void cbGenerateFilteredOutputClick(TObject* sender);
  void cbGenerateFilteredOutputKeyPress(TObject* sender, TKeyChar& key);
  void edFilteredOutputToFileChange(TObject* sender);
  void pnlTopDblClick(TObject* sender);
  void pnlNLastDblClick(TObject* sender);
  void pnlTimeRangeCustomDblClick(TObject* sender);
  // Connects the handlers above (and the project commands) to the window's
  // events and controls, leaving any handler already set alone.
  void HookWindowEvents();
  // A close asked for while busy: the run was told to stop, builds, delivers
  // and opens no report, and the close comes again as soon as the run has
  // ended (the question about an unsaved project may still keep the window).
  bool closeAfterRun = false;
  // The window procedure that was in place before the drop handler.
  TWndMethod formWindowProc;
  // Files dropped while busy: the running work may be using the source
  // items, so the names reach the source editor once it has ended.
  std::vector<WideString> droppedWhileBusy;

  // ---- Time-range tab (TfrmMainTimeRange.cpp) --------------------------------
  TListBox* lbRangeVariants = nullptr;
  TPanel* pnlTimeRangeCustom = nullptr;
  TDateTimePicker* dtpDateFrom = nullptr;
  TDateTimePicker* dtpTimeFrom = nullptr;
  TDateTimePicker* dtpDateTo = nullptr;
  TDateTimePicker* dtpTimeTo = nullptr;
  TPanel* pnlNLast = nullptr;
  TMaskEdit* edNLast = nullptr;
  TUpDown* UpDown1 = nullptr;
  TLabel* lbZoneOff = nullptr;
  // The tab's controls and their handlers (construction).
  void BuildTimeRangePage();
  void FillRangeVariants();
  void SelectRangeMode(int mode);
  void UpdateRangePanels();
  void ApplyRangeVariant();
  void ShowTimeRange();
  void ReadTimeRange();
  void lbRangeVariantsClick(TObject* sender);
  void lbRangeVariantsKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void dtpDateFromChange(TObject* sender);
  void edNLastChange(TObject* sender);

  // ---- Filter tab and filter sets (TfrmMainFilter.cpp) -----------------------
  TCheckListBox* cbFilterSet = nullptr;
  TMemo* memFiltInclArgs = nullptr;
  TMemo* memFiltExclArgs = nullptr;
  TCheckBox* cbSkipRobots = nullptr;
  TCheckBox* cbGenerateFilteredOutput = nullptr;
  TEdit* edFilteredOutputToFile = nullptr;
  TBitBtn* sbViewFiltOut = nullptr;
  // "Create and show filtered output" of the filtered-output menu.
  TMenuItem* miCreateandview1 = nullptr;
  void BuildFilterPage();
  void FillFilterKinds();
  void SelectFilterKind(int listIndex);
  void ExchangeFilterArgs(bool toControls);
  void ExchangeFilterPage(bool toControls);
  void cbFilterSetClick(TObject* sender);
  void cbFilterSetKeyPress(TObject* sender, TKeyChar& key);
  void cbFilterSetClickCheck(TObject* sender);
  void memFiltInclArgsChange(TObject* sender);
  void memFiltExclArgsChange(TObject* sender);
  void memFiltInclArgsExit(TObject* sender);
  void memFiltExclArgsExit(TObject* sender);
  void memFiltInclArgsKeyPress(TObject* sender, TKeyChar& key);
  void cbSkipRobotsClick(TObject* sender);
  void cbSkipRobotsKeyPress(TObject* sender, TKeyChar& key);
  void miSaveFListClick(TObject* sender);
  void miOpenFListClick(TObject* sender);

  // ---- Reports tab, list files, file list, menus (TfrmMainReports.cpp) -------
  // The two lists of the hidden "5)  Result" tab.
  TComboBox* cbGrType = nullptr;
  TComboBox* cbPeriodType = nullptr;
  void BuildReportControls();
  void FillReportObjectBoxes(TComboBox* collections, TComboBox* periodTypes);
  void pcMainChange(TObject* sender);
  void cbReportAvailTemplatesDropDown(TObject* sender);
  void cbReportAvailTemplatesChange(TObject* sender);
  // The template box selects the active template. A name that is not one
  // folder below the templates folder (a project is outside input) is
  // replaced by the first template, with a message line.
  void ShowActiveTemplate();
  void miOpenSrcListClick(TObject* sender);
  void miSaveSrcListClick(TObject* sender);
  void miOpenRepListClick(TObject* sender);
  // Loads a ".trgs" file into the target list, keeping the project's report
  // folder and template. A file that the list does not take (it cannot be
  // read, is empty or cut, holds a damaged value or no target) loads nothing:
  // the project's targets stay, TellRefusedFile says why (the line also goes
  // to refusal, when given) and the result is false.
  bool LoadTargetList(const AnsiString& path, AnsiString* refusal = nullptr);
  // The same for a ".srcs" file into the source list.
  bool LoadSourceList(const AnsiString& path, AnsiString* refusal = nullptr);
  // The same for a filter set into the filter; the filter tab is refreshed.
  bool LoadFilterSet(const AnsiString& path, AnsiString* refusal = nullptr);
  // A named file that loads nothing: a message line, and a box outside an
  // unattended run (which shows its refusals together); the line also goes
  // to refusal, when given.
  void TellRefusedFile(const AnsiString& line, AnsiString* refusal);
  void miSaveRepListClick(TObject* sender);
  void sbPrepareLogFilesClick(TObject* sender);
  void RefreshFileList();
};

// A road called with a sender owns the busy state; the state ends however the
// road ends, an escaping exception included, so the window never stays locked.
class BusyState {
public:
  BusyState(TfrmMain& window, bool own) : window_(window), own_(own) {
    if (own_) window_.SetBusy(true);
  }
  ~BusyState() {
    if (own_) window_.SetBusy(false);
  }
  BusyState(const BusyState&) = delete;
  BusyState& operator=(const BusyState&) = delete;

private:
  TfrmMain& window_;
  bool own_;
};

// The one main window; the engines, the renderer and the transfers reach it
// through this pointer (or through the shell link it installs).
extern TfrmMain* frmMain;

// The analysis modules are left to the end of the process instead of being
// freed one object at a time when it exits; they stay reachable.
void LeaveModulesToProcessEnd();
