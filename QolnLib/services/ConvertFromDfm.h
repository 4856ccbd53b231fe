// The text form of a VCL form description ("object Name: TType", "Prop = value",
// "end") turned into the structured configuration text ("TType{Prop=value;}Name;").
#pragma once

#include "platform/rtl/AnsiString.h"

// Keywords are whole words at the start of a line: "object" (and "inherited",
// "inline") opens an object, a line "end" closes the innermost one; the same
// letters inside names or values stay as they are. A quoted string continued
// over lines with "+" becomes one value; lists in "(" ")" or "<" ">" are
// joined into one statement, binary data in "{" "}" becomes a quoted text.
// The apostrophe code '#39' and the double quote become the grave accent, so
// that quoting stays balanced. With pretty, every line ends with CR LF and
// properties are indented two blanks per open object. Any size of text works.
AnsiString ConvertFromDfm(const AnsiString& formText, bool pretty);
