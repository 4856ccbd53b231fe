/*
 * Turns error codes into message texts and raises them as exceptions, leaving the last text in
 * GlobalParseCurrentError.
 */
#include "QolnLib/math/MathErrors.h"

#include "platform/rtl/Exceptions.h"

AnsiString ParseErrorMessage(int code, std::string_view detail) {
  switch (code) {
    case mpeUnknownIdentifier: return AnsiString("#Unknown identifier: ") + AnsiString(detail) + "...";
    case mpeFloatingPoint: return "#Floating point error.";
    case mpeLog: return "#Error log .";
    case mpeSqrt: return "#Error sqrt.";
    case mpeDivideByZero: return "#Divide by zerro.";
    case mpeMissedBracket: return "#Missed ).";
    case mpeSyntax: return "#Syntax error.";
    case mpeNestingTooDeep: return "#Nesting too deep.";
    case mpeTooManyCalls: return "#Too many calls.";
    // The empty text tells RaiseParseError that the code has no message of its own.
    default: return AnsiString();
  }
}

void RaiseParseError(int code, std::string_view detail) {
  const AnsiString message = ParseErrorMessage(code, detail);
  // Stored before the throw, since the exception is built from the global text.
  if (!message.IsEmpty()) GlobalParseCurrentError = message;
  throw Exception(GlobalParseCurrentError);
}
