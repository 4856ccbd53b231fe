// The safe save of settings, project, filter-set and list files: a failed or
// interrupted write never leaves the file holding a mix of old and new text.
//
// The new bytes go into a temporary file beside the target and are flushed to
// disk; the old file moves to name + ".bak"; the temporary file is renamed over
// the target, read back and compared; the ".bak" is deleted when they agree and
// kept otherwise. A reader opens SafeFileToRead(name), which falls back to the
// ".bak" when the file itself is missing (a save cut off between the renames).
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

// True when the target holds exactly the bytes afterwards. A private file (one
// that holds a password) gets mode 0600; any other keeps the mode of the file it
// replaces, or the default mode for a new file.
bool SaveFileSafely(const AnsiString& name, std::string_view bytes, bool privateFile = false);

// name when that file exists; else its ".bak" when that exists; else name.
AnsiString SafeFileToRead(const AnsiString& name);

// Replaces name with a copy of the file source: the copy is written beside it
// and renamed over it, so a reader of name sees the old file or the whole new
// one, never a part. The copy keeps the mode of the file it replaces. False
// when anything failed, with the system's error text in error; name is then
// as it was and no temporary file is left.
bool CopyFileWhole(const AnsiString& source, const AnsiString& name, std::string& error);
