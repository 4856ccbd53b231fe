// The length of a text as a free function, as the library's older code asks for it.
#pragma once

#include "platform/rtl/AnsiString.h"

// The number of characters (bytes); 0 for an empty text.
int Length(const AnsiString& text);
