// The host side of the text edit, data and grid engines: they ask it for the
// values of variables and send it numbered commands. A sender fills the
// argument fields it needs, calls SendCommandArg and reads any answer back from
// the same fields. The event sinks of the host controls derive from it; the
// base answers every call with its neutral result and changes no field.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"
#include "QolnLib/services/Dfile.h"
#include "platform/rtl/AnsiString.h"

class FPACK;

class vVariableValueSourcer : public FOBJECT {
public:
  // Free text slots: the first carries a command's text (an edited cell's
  // text, which the host may change).
  AnsiString TextArg;
  AnsiString TextArg2;
  // Arguments or answers of a command; window handles are 32-bit ids, so the
  // window-handle command answers in IntArg1.
  int32_t IntArg1 = 0;
  int32_t IntArg2 = 0;
  int32_t IntArg3 = 0;
  int32_t IntArg4 = 0;
  // The answer of the command that asks for the host control itself: an
  // address does not fit the 32-bit fields.
  void* PtrArg = nullptr;
  TMEM packet;

  vVariableValueSourcer() = default;
  ~vVariableValueSourcer() override = default;

  // The value of the variable name; *exists, when given, is set false by a
  // host that does not know it. The last argument asks for a raw value (the
  // typed getters pass false).
  virtual AnsiString GetVarValue(const AnsiString& name, bool* exists, bool raw);
  virtual bool SendCommand(const AnsiString& command, const AnsiString& arg1, const AnsiString& arg2, TMEM* data);
  virtual bool SendCommandArg(int command, void* arg);
  virtual bool GetAnswer(AnsiString& answer);
  // The package file the host keeps under name; none in the base.
  virtual FPACK* GetPacket(const AnsiString& name);

  // 0 for an unknown variable; "." is the decimal point.
  long double GetVarAsFloat(const AnsiString& name, bool* exists);
  // 0 for an unknown variable; "0x" and "$" texts read as hexadecimal; the
  // value is cut toward zero and held at the limits of int.
  int GetVarAsInt(const AnsiString& name, bool* exists);
};
