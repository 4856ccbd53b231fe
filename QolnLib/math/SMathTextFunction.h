// A function defined by a script: name(parameters)={statements;};. It
// returns a value by assigning to its own name in its body.
#pragma once

#include "QolnLib/math/SMathFunction.h"

class SMathTextFunction : public SMathFunction {
public:
  AnsiString body;               // the statements between the braces
  MATHENGINE* engine = nullptr;  // where the body runs (not owned); none: a fresh engine per call

  // Runs the body with the parameters bound to the call's values, and gives
  // the variable of the function's name, or, without one, a text: the message
  // of the exception that ended the body, empty when none did. A limit that
  // trips (MathLimits.h) is no such message: it passes on to the caller. The
  // body sees the calling engine's variables; parameters hold only for the
  // call, and what they shadowed comes back after it. Always true.
  bool Calc(VARCONTAINER& result, ResourceManager* caller) override;
};
