// The host side of the text edit and grid engines: they ask it for the values
// of variables and send it commands. The event sinks of those controls derive
// from it; the base answers every call with its neutral result.
#pragma once

#include "QolnLib/core/vObject.h"
#include "QolnLib/services/Dfile.h"
#include "platform/rtl/AnsiString.h"

class vVariableValueSourcer : public FOBJECT {
public:
  // Left to the subclasses: the last command and answer they exchanged, and a
  // packet of bytes that came with it.
  AnsiString commandText;
  AnsiString answerText;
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
  virtual int GetPacket(const AnsiString& name);

  // 0 for an unknown variable; "." is the decimal point.
  long double GetVarAsFloat(const AnsiString& name, bool* exists);
  // 0 for an unknown variable; "0x" and "$" texts read as hexadecimal; the
  // value is cut toward zero and held at the limits of int.
  int GetVarAsInt(const AnsiString& name, bool* exists);
};
