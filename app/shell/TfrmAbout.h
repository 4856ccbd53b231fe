// TfrmAbout: the about box, shown from the Help menu.
#pragma once

#include "platform/vcl/Forms.h"

class TLabel;
class TButton;
class TImage;

inline constexpr const char* kProgramName = "Orvanta";
// The maker's web address, shown in the about box and sent in the mail that
// recommends the program. A placeholder until the program has a site.
inline constexpr const char* kMakerWebAddress = "www.orvanta.example";

class TfrmAbout : public TForm {
public:
  explicit TfrmAbout(TComponent* owner);
  ~TfrmAbout() override;

  TImage* imgBack = nullptr;
  TLabel* lbName = nullptr;
  TLabel* lbVer = nullptr;
  TLabel* lbSite = nullptr;
  TButton* sbOk = nullptr;

  // Opens the maker's page (the web scheme before the caption).
  void lbSiteClick(TObject* sender);
  void sbOkClick(TObject* sender);
  // While the main window is hidden (a command-line run) closing the box
  // closes the main window, which ends the program.
  void FormClose(TObject* sender, TCloseAction& action);
};

extern TfrmAbout* frmAbout;
