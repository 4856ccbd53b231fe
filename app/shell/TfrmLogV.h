// TfrmLogV: the viewer window. It is the last of the program's long-lived
// forms to be made, so its constructor runs the main window's start-up, when
// every form the start-up translates exists.
#pragma once

#include "platform/vcl/Forms.h"

class TImager;
class TEdit;

class TfrmLogV : public TForm {
public:
  explicit TfrmLogV(TComponent* owner);
  ~TfrmLogV() override;

  TImager* pnlTop = nullptr;
  TEdit* edFilt = nullptr;
};

extern TfrmLogV* frmLogV;
