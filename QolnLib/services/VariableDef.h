// Inline definitions "[name<separator>value]" inside texts, such as the colour
// of a list item's caption "[Color#clRed]".
#pragma once

#include "platform/rtl/AnsiString.h"

// The value of the first "[" + name + separator definition: the text after the
// first character of separator up to the next such character, "]" or the end
// of the text. "_NotFound" when there is no definition or nothing follows the
// separator.
AnsiString GetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& separator);
// Every "[name<separator>v]" of the value found, rewritten with newValue.
AnsiString SetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& newValue,
                               const AnsiString& separator);
// Every "[name<separator>v]" of the value found, removed.
AnsiString RemoveVariableDef(const AnsiString& text, const AnsiString& name, const AnsiString& separator);
