// TfrmProp: the settings dialog (project and common pages).
#pragma once

#include "platform/vcl/Forms.h"

class TButton;
class TPageControl;
class TTabSheet;

class TfrmProp : public TForm {
public:
  explicit TfrmProp(TComponent* owner);
  ~TfrmProp() override;

  TButton* sbOk = nullptr;
  TButton* sbCanc = nullptr;
  TPageControl* pc1 = nullptr;
  TTabSheet* tsPrj = nullptr;
  TTabSheet* tsCom = nullptr;
};

extern TfrmProp* frmProp;
