/*
 * Builds the viewer window, a top strip holding one edit box, and as the last act of its
 * constructor runs the main window's start-up if that window exists. The destructor clears the
 * global pointer only while it still names this instance.
 */
#include "app/shell/TfrmLogV.h"

#include "QolnLib/controls/Imager.h"
#include "app/shell/TfrmMain.h"
#include "platform/vcl/StdCtrls.h"

TfrmLogV* frmLogV = nullptr;

TfrmLogV::TfrmLogV(TComponent* owner) : TForm(owner) {
  SetName("frmLogV");
  SetCaption("Viewer");
  SetBounds(0, 0, 480, 360);
  SetPosition(poScreenCenter);
  pnlTop = new TImager(this);
  pnlTop->SetName("pnlTop");
  pnlTop->SetParent(this);
  pnlTop->SetAlign(alTop);
  pnlTop->SetHeight(30);
  pnlTop->SetCaption("");
  edFilt = new TEdit(this);
  edFilt->SetName("edFilt");
  edFilt->SetParent(pnlTop);
  edFilt->SetBounds(6, 4, 200, 21);
  edFilt->SetText("");
  if (frmMain) frmMain->StartUp();
}

TfrmLogV::~TfrmLogV() {
  if (frmLogV == this) frmLogV = nullptr;
}
