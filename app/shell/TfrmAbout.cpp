#include "app/shell/TfrmAbout.h"

#include "platform/vcl/StdCtrls.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent* owner) : TForm(owner) {
  SetName("frmAbout");
  SetCaption("About...");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetBounds(0, 0, 300, 170);
  lbName = new TLabel(this);
  lbName->SetName("lbName");
  lbName->SetParent(this);
  lbName->SetBounds(20, 16, 200, 24);
  lbName->Font()->SetSize(14);
  lbName->Font()->SetStyle(TFontStyles{fsBold});
  lbName->SetCaption("Orvanta");
  lbVer = new TLabel(this);
  lbVer->SetName("lbVer");
  lbVer->SetParent(this);
  lbVer->SetBounds(20, 48, 200, 16);
  lbVer->SetCaption("Ver 1.4");
  lbSite = new TLabel(this);
  lbSite->SetName("lbSite");
  lbSite->SetParent(this);
  lbSite->SetBounds(20, 70, 240, 16);
  lbSite->Font()->SetStyle(TFontStyles{fsUnderline});
  lbSite->SetCursor(crHandPoint);
  lbSite->SetCaption("");
  sbOk = new TButton(this);
  sbOk->SetName("sbOk");
  sbOk->SetParent(this);
  sbOk->SetBounds(110, 100, 75, 25);
  sbOk->SetCaption("Ok");
  sbOk->SetModalResult(mrOk);
}

TfrmAbout::~TfrmAbout() {
  if (frmAbout == this) frmAbout = nullptr;
}
