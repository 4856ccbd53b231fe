// The program's version text, from its version resource.
#pragma once

#include "platform/rtl/AnsiString.h"

// The first `parts` dot-separated parts of the program file's "FileVersion"
// (all when it has fewer), joined with "."; "" when there is none.
AnsiString GetProgramVersion(int parts);
