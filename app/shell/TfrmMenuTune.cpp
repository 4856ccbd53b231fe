#include "app/shell/TfrmMenuTune.h"

TfrmMenuTune::TfrmMenuTune(TComponent* owner) : TForm(owner) {
  SetName("frmMenuTune");
  SetPosition(poDesktopCenter);
  SetBorderStyle(bsSizeable);
  SetBounds(0, 0, 740, 300);
}

TfrmMenuTune::~TfrmMenuTune() = default;
