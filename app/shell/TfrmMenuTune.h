// TfrmMenuTune: the hidden applications-list form the main window owns. It
// is never shown.
#pragma once

#include "platform/vcl/Forms.h"

class TfrmMenuTune : public TForm {
public:
  explicit TfrmMenuTune(TComponent* owner);
  ~TfrmMenuTune() override;
};
