// TfrmMenuTune: the applications-list window the main window owns, made and
// translated with the other forms but never shown. Its grid lists programs
// with their hot keys and key words.
#pragma once

#include "platform/vcl/Forms.h"

class TVStringGrid;
class TScrollBar;

class TfrmMenuTune : public TForm {
public:
  explicit TfrmMenuTune(TComponent* owner);
  ~TfrmMenuTune() override;

  TVStringGrid* sgLList = nullptr;
  TScrollBar* ScrollBar1 = nullptr;  // the grid's own vertical scroll bar
};
