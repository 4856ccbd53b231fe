// What the math engine's tests share: one formula's outcome, a value or the
// message of the error it raised.
#pragma once

#include <exception>
#include <string>

#include "QolnLib/math/SFastMathParser.h"
#include "platform/rtl/Exceptions.h"

struct FormulaOutcome {
  bool raised = false;
  bool convertError = false;
  AnsiString message;
  VARCONTAINER value;
};

inline FormulaOutcome Evaluate(SFastMathParser& parser, const AnsiString& formula) {
  FormulaOutcome out;
  try {
    out.value = parser.Exec(formula);
  } catch (const EConvertError& e) {
    out.raised = out.convertError = true;
    out.message = e.Message;
  } catch (const Exception& e) {
    out.raised = true;
    out.message = e.Message;
  }
  return out;
}

inline FormulaOutcome Evaluate(const AnsiString& formula) {
  SFastMathParser parser;
  return Evaluate(parser, formula);
}
