// TfrmProp: the settings dialog. The "Project" page edits the site settings
// that have no control on the main window (visit time-out, report charset,
// icon size, top items, the analysis and label switches, the report viewer,
// and the row count of report tables per collection); the "Common" page the
// user's additions to the parser configuration.
//
// Filled before it is shown and applied only on OK: the row counts are edited
// in a copy of the project's grid, so Cancel leaves the project as it was.
#pragma once

#include <memory>

#include "platform/vcl/Forms.h"

class TButton;
class TPageControl;
class TTabSheet;
class TEdit;
class TLabel;
class TComboBox;
class TCheckBox;
class TMemo;
class TGroupBox;
class TSpeedButton;
class TPopupMenu;
class TMenuItem;
class vCustomSiteSettings;
class vRepObjSett;

class TfrmProp : public TForm {
public:
  explicit TfrmProp(TComponent* owner);
  ~TfrmProp() override;

  TButton* sbOk = nullptr;
  TButton* sbCanc = nullptr;
  TPageControl* pc1 = nullptr;
  TTabSheet* tsPrj = nullptr;
  TTabSheet* tsCom = nullptr;

  // "Project"
  TEdit* edSessTime = nullptr;
  TComboBox* cbCharSet = nullptr;
  TEdit* edSmallImageLimit = nullptr;
  TEdit* edMaxPopularItems = nullptr;
  TCheckBox* cbFirstDW = nullptr;
  TCheckBox* cbCaseSensitiveKeywords = nullptr;
  TCheckBox* cbTruncateQuestMark = nullptr;
  TCheckBox* cbSkipCurrentYear = nullptr;
  TCheckBox* cbSkipLocalReferring = nullptr;
  TEdit* edBrowser = nullptr;
  TSpeedButton* sbExample = nullptr;
  TPopupMenu* popmExampView = nullptr;
  TGroupBox* gbPageSettings = nullptr;
  TComboBox* cbGrType = nullptr;
  TComboBox* cbPeriodType = nullptr;
  TEdit* edTableRowsCount = nullptr;

  // "Common"
  TMemo* memoUserCfg = nullptr;

  // false: fills the dialog from the project's site settings; true: writes
  // it back. The caller shows the dialog between the two and applies on OK only.
  void FillOrApply(bool apply);
  // Selects the first item whose text contains the name (case-sensitive);
  // without one (or with no name) the selection stays.
  void SelectCharSet(const AnsiString& name);
  // The selected item's name: its text before "=", without blanks around.
  AnsiString GetSelectedCharSet();
  // The row-count setting of the selected report type and collection, in the
  // dialog's copy of the grid; null when either box has no selection.
  vRepObjSett* GetEditedRepObj();
  void ExchangeRowsCount(bool toControl);
  // "data/parser/config_user.txt" in the program folder.
  static AnsiString UserConfigPath();

  void cbGrTypeChange(TObject* sender);
  void cbPeriodTypeChange(TObject* sender);
  void edTableRowsCountChange(TObject* sender);
  void sbExampleClick(TObject* sender);
  void explorer1Click(TObject* sender);

private:
  void BuildProjectPage();
  void BuildCommonPage();
  vCustomSiteSettings* ProjectSettings() const;
  // The switches, numbers and viewer, which go to the controls and back as they are.
  void ExchangeFields(vCustomSiteSettings& settings, bool toControls);
  // The copy of the project's report-object grid the dialog edits.
  std::unique_ptr<vCustomSiteSettings> editedGrid_;
  // Whether the user file was written with CR LF, so it is written back so.
  bool userCfgCrLf_ = false;
};

// The character sets a report may name: each item is the name, blanks, "= "
// and a description; only the name is stored.
extern const char* const kCharSetItems[89];

extern TfrmProp* frmProp;
