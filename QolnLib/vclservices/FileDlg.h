// An open or save dialog in one call.
#pragma once

#include "platform/rtl/AnsiString.h"

// The chosen file name, or an empty text when the user cancels. A save dialog
// asks before replacing an existing file. defaultExt has no dot; filter is
// "Description|mask|...".
AnsiString FileDlg(bool open, const AnsiString& title, const AnsiString& defaultExt, const AnsiString& filter,
                   const AnsiString& initialDir);
