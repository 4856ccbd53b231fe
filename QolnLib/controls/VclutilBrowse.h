// Folder choosers over the shell's folder-browse dialog (platform/vcl/ShlObj.h).
// Both make the program's folder the current folder first.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/ShlObj.h"

class TWinControl;

// What BrowseForDirectoryExt shows.
struct BRSTRUCT {
  TWinControl* control = nullptr;  // shown in the dialog under its folder tree, or none
  AnsiString initialFolder;        // selected at the start when not empty
  const char* title = nullptr;
  int32_t x = 0;  // the dialog's screen position; x = -1 puts it at the mouse pointer
  int32_t y = 0;
};

// The folder chosen, or "" when the dialog was cancelled or the choice is no
// existing folder. An empty initial folder starts at the program's folder;
// without a callback the built-in one selects the initial folder and shows
// the selection as the status text. Both values of the flag give the same dialog.
AnsiString BrowseForDirectory(const AnsiString& title, const AnsiString& initialFolder, BFFCALLBACK callback,
                              bool flag);

// As BrowseForDirectory, with the request's control placed below the folder
// tree (as wide as it, the dialog grown by its height and 5 pixels) and the
// dialog at the request's position. The control leaves its parent for the
// dialog and has no parent afterwards.
AnsiString BrowseForDirectoryExt(BRSTRUCT* request);
