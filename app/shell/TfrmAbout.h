// TfrmAbout: the about box, shown from the Help menu.
#pragma once

#include "platform/vcl/Forms.h"

class TLabel;
class TButton;

class TfrmAbout : public TForm {
public:
  explicit TfrmAbout(TComponent* owner);
  ~TfrmAbout() override;

  TLabel* lbName = nullptr;
  TLabel* lbVer = nullptr;
  TLabel* lbSite = nullptr;
  TButton* sbOk = nullptr;
};

extern TfrmAbout* frmAbout;
