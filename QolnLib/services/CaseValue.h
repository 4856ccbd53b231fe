// Case tables: "key=value;key=value;default=value" texts that answer a value
// or a command template for a key.
#pragma once

#include "platform/rtl/AnsiString.h"

// The value for key (with byValue: the key whose value is key); when that is
// empty, the value of "default" (empty when there is none).
AnsiString GetCaseValue(const AnsiString& key, const AnsiString& cases, bool byValue);
// GetCaseValue read as a number.
long double GetCaseFloat(const AnsiString& key, const AnsiString& cases, bool byValue);
// The template for key (or "default") with every "%v" replaced by key.
AnsiString ConvertAssociation(const AnsiString& key, const AnsiString& cases);
