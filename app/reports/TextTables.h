// A whole table as plain text, for views that show a table without a
// template: cells separated by TAB, lines by CR LF.
#pragma once
#include "platform/rtl/AnsiString.h"

class vTableCreator;

// Header, every data row (no row limit), an empty line, then the total line.
// Empty when the creator's current table is empty or none was selected.
AnsiString TableAsText(vTableCreator& creator);
