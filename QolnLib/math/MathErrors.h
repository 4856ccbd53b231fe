// The evaluator's errors: exceptions of the run time's class whose messages
// begin with "#". The last one raised stays in GlobalParseCurrentError.
#pragma once

#include <string_view>

#include "platform/rtl/AnsiString.h"

enum MathParseError : int {
  mpeUnknownIdentifier = 61149,  // "#Unknown identifier: " + detail + "..."
  mpeFloatingPoint = 61150,      // a built-in's computation failed in floating point
  mpeLog = 61151,                // ln or log10 of a number <= 0
  mpeSqrt = 61152,               // sqrt of a negative number
  mpeDivideByZero = 61153,       // tan where cos is 0; any error right of "/"
  mpeMissedBracket = 61154,      // unbalanced or missing ")"
  mpeSyntax = 61155,             // an unexpected character, a wrong argument count
  mpeNestingTooDeep = 61156,     // more levels under way than the nesting limit (MathLimits.h)
  mpeTooManyCalls = 61157,       // more script-function calls in one run than its budget
};

extern AnsiString GlobalParseCurrentError;

// The message of code (with detail for 61149 only); empty for another code.
AnsiString ParseErrorMessage(int code, std::string_view detail);
// Stores the message of code in GlobalParseCurrentError and raises it. For a
// code that has no message the stored text stays and is raised again.
[[noreturn]] void RaiseParseError(int code, std::string_view detail = {});
