// The event sink of a TVGrid's book and sheets: the engines fill the argument
// fields, send an event code with themselves as sender and read the answer
// and the fields back. It lives inside its control.
#pragma once

#include "QolnLib/services/vVariableValueSourcer.h"

class TVGrid;

class TVGridEventInformator : public vVariableValueSourcer {
public:
  explicit TVGridEventInformator(TVGrid* owner) : Owner(owner) {}
  ~TVGridEventInformator() override;

  // Every name answers with an empty text.
  AnsiString GetVarValue(const AnsiString& name, bool* exists, bool raw) override;
  bool SendCommandArg(int code, void* sender) override;
  bool GetAnswer(AnsiString& answer) override;

  TVGrid* Owner;
};
