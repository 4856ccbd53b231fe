#include "app/shell/TfrmProp.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

TfrmProp* frmProp = nullptr;

TfrmProp::TfrmProp(TComponent* owner) : TForm(owner) {
  SetName("frmProp");
  SetCaption("Settings");
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetBounds(0, 0, 460, 400);
  pc1 = new TPageControl(this);
  pc1->SetName("pc1");
  pc1->SetParent(this);
  pc1->SetBounds(6, 6, ClientWidth() - 12, ClientHeight() - 50);
  tsPrj = new TTabSheet(this);
  tsPrj->SetName("tsPrj");
  tsPrj->SetPageControl(pc1);
  tsPrj->SetCaption("Project");
  tsCom = new TTabSheet(this);
  tsCom->SetName("tsCom");
  tsCom->SetPageControl(pc1);
  tsCom->SetCaption("Common");
  pc1->SetActivePage(tsPrj);
  sbOk = new TButton(this);
  sbOk->SetName("sbOk");
  sbOk->SetParent(this);
  sbOk->SetBounds(ClientWidth() - 170, ClientHeight() - 36, 75, 25);
  sbOk->SetCaption("OK");
  sbOk->SetModalResult(mrOk);
  sbCanc = new TButton(this);
  sbCanc->SetName("sbCanc");
  sbCanc->SetParent(this);
  sbCanc->SetBounds(ClientWidth() - 88, ClientHeight() - 36, 75, 25);
  sbCanc->SetCaption("Cancel");
  sbCanc->SetModalResult(mrCancel);
}

TfrmProp::~TfrmProp() {
  if (frmProp == this) frmProp = nullptr;
}
