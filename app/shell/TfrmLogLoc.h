// TfrmLogLoc: the editor of one transfer list (log sources or report
// targets). A borderless form placed on a panel of the main window: a grid of
// the list's items in large two-column rows, an Add-new menu of the item
// kinds, removal, reordering by dragging, and a property panel per kind whose
// edits reach the item through ApplyChanges.
//
// The class is implemented across several files, one per concern:
//   TfrmLogLoc.cpp          construction, layout of the controls, list loading
//   TfrmLogLocGrid.cpp      drawing the rows, mouse: selection, double press, drag
//   TfrmLogLocPanels.cpp    property panels, page-edited tracking, apply
//   TfrmLogLocCommands.cpp  add, remove, browse, dropped files, options toggle
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/vPageExchange.h"
#include "app/transfer/vCustomPropCollection.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/WideString.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

class TBitmap;
class TCanvas;
class TCheckBox;
class TEdit;
class TImage;
class TImager;
class TLabel;
class TMemo;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TVStringGrid;
class vOneLogSource;
template <class T> class FOBJLIST;

// The controls the item kinds exchange their settings with are the page's
// (vLogLocPage): edDiskPath, edFtpServer, memoMailBody and the others.
class TfrmLogLoc : public TForm, public vLogLocPage {
public:
  // The main window passes no owner and deletes the frame itself.
  explicit TfrmLogLoc(TComponent* owner = nullptr);
  ~TfrmLogLoc() override;

  // ---- components (owned by the form; these are views) --------------------
  TPanel* pnlHld = nullptr;
  TImager* pnlTop = nullptr;
  TSpeedButton* sbAddSrc = nullptr;
  TSpeedButton* sbRemove = nullptr;
  TSpeedButton* sbMoreInfo = nullptr;
  TVStringGrid* sg1 = nullptr;
  TPanel* pnlProp = nullptr;
  TImage* imgDisk = nullptr;
  TImage* imgFtp = nullptr;
  TImage* imgHttp = nullptr;
  TImage* imgMail = nullptr;
  TImage* imgDn = nullptr;

  TPanel* pnlDiskProp = nullptr;
  TSpeedButton* sbBrowse = nullptr;

  TPanel* pnlFtpProp = nullptr;
  TLabel* lbFtpServer = nullptr;
  TLabel* lbFtpPort = nullptr;
  TLabel* lbFtpUserName = nullptr;
  TLabel* lbFtpPassw = nullptr;

  TPanel* pnlHttpProp = nullptr;
  TLabel* lbHttpUrl = nullptr;
  TLabel* lbHttpUserName = nullptr;
  TLabel* lbHttpUserNote = nullptr;
  TLabel* lbHttpPassw = nullptr;
  TLabel* lbHttpPasswNote = nullptr;
  TLabel* lbHttpStoreToFold = nullptr;

  TPanel* pnlMailProp = nullptr;
  TLabel* lbMailAddress = nullptr;
  TLabel* lbMailServerName = nullptr;
  TLabel* lbMailPort = nullptr;
  TLabel* lbMailUserName = nullptr;
  TLabel* lbMailPassw = nullptr;
  TLabel* lbMailSubject = nullptr;
  TLabel* lbMailFrom = nullptr;

  TPopupMenu* popmSourceSel = nullptr;
  TMenuItem* Diskfile1 = nullptr;
  TMenuItem* FTP1 = nullptr;
  TMenuItem* miHTTP = nullptr;
  TMenuItem* miMail = nullptr;
  TOpenDialog* dlgOpenLogFile = nullptr;

  // ---- state -------------------------------------------------------------
  // Raised after an item has been shown on the property panel.
  std::function<void(TfrmLogLoc* sender)> OnItemSelected;
  // The edited list (the module's source or target list); not owned.
  vCustomPropCollection* collection = nullptr;
  // A property control changed since the page was last applied.
  bool pageEdited = false;
  // Kinds the Add-new menu leaves out (UpdateAddMenu applies them).
  bool hideMail = false;
  bool hideHttp = false;
  // The list or an item changed since the main window last cleared it.
  bool listModified = false;

  // ---- called by the main window ------------------------------------------
  bool SetEasyMode(bool easy);
  void UpdateAddMenu();
  // An empty name loads the collection's default items text. False when the
  // collection does not take the named file (refusal says why): the list
  // stays as it was.
  bool LoadFromFile(const AnsiString& name, vLoadRefusal* refusal = nullptr);
  // Applies a pending page edit, then the collection writes the list file
  // (".srcs" / ".trgs") through its safe-save step. True when saved.
  bool SaveToFile(const AnsiString& name);
  void RefreshList();
  vOneLogSource* GetSelectedItem();
  void ApplyChanges();
  void SetDiskPathFromFiles(const std::vector<WideString>& names);
  void sbBrowseClick(TObject* sender);

  // ---- internal operations (public for the tests) --------------------------
  void RebuildRows();
  void ShowSelectedItem();
  void ShowPropertyPanel(const AnsiString& kind);
  void SizeCellPicture();
  bool IsMouseInGrid();

  // ---- event handlers ------------------------------------------------------
  void sbAddSrcClick(TObject* sender);
  void Diskfile1Click(TObject* sender);
  void sbRemoveClick(TObject* sender);
  void sbMoreInfoClick(TObject* sender);
  void sg1KeyDown(TObject* sender, WORD& key, TShiftState shift);
  void sg1MiscChanged(TVStringGrid* sender, uint8_t& item);
  void sg1DrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState state);
  void sg1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void sg1MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void sg1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void sg1MouseLeave(TObject* sender, TShiftState shift, int x, int y);
  void sg1Resize(TObject* sender);
  void FormDestroy(TObject* sender);

  void edDiskPathChange(TObject* sender);
  void cbDiskIcludeSubDirsKeyPress(TObject* sender, TKeyChar& key);
  void edFtpServerChange(TObject* sender);
  void cbFtpPassiveClick(TObject* sender);
  void cbFtpPassiveKeyPress(TObject* sender, TKeyChar& key);
  void edHttpUrlChange(TObject* sender);
  void edHttpUserNameChange(TObject* sender);
  void edHttpPasswChange(TObject* sender);
  void edMailAddressChange(TObject* sender);
  void cbMailZipKeyPress(TObject* sender, TKeyChar& key);
  void cbMailZipMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // The clock the double press reads (days); tests replace it.
  std::function<double()> clock;

private:
  void BuildComponents();
  void BuildDiskPanel();
  void BuildFtpPanel();
  void BuildHttpPanel();
  void BuildMailPanel();
  void BuildKindIcons();
  void HookPropertyEvents();
  void MarkPageEdited();
  void RemoveInsertionLine();
  // The page no longer stands for any item; a pending edit is dropped.
  void ForgetShownItem();
  void FitColumns();
  TImage* KindIcon(const AnsiString& kind) const;
  bool IsListItem(const vOneLogSource* item) const;

  // Row i shows item i of the collection (the grid's cell objects cannot
  // hold list items, so the rows keep them here).
  std::vector<vOneLogSource*> rowItems_;
  std::unique_ptr<TBitmap> cellPicture_;
  // The item whose values the page holds.
  vOneLogSource* shownItem_ = nullptr;
  // While an item fills the page its controls' notifications are not edits.
  int showingItem_ = 0;
  int32_t pressRow_ = -1;
  int32_t pressX_ = -1;
  int32_t pressY_ = -1;
  double lastPressTime_ = 0;
  int32_t lastPressRow_ = -1;
};

// The first name "s1", "s2", ... (format with i) that no item of the list
// has; empty when every number is taken.
AnsiString MakeUniqueItemName(const char* format, FOBJLIST<vOneLogSource>& list);
