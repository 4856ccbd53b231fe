// The shell's folder-browse dialog. The dialog is a window of class "#32770"
// holding a title line, a status line (with BIF_STATUSTEXT) and the folder
// tree, a child of class "SysTreeView32", so a callback can find the tree,
// move the dialog and place controls of its own in it; the folder itself is
// chosen through the UI service's folder chooser, which starts at the
// selection the callback set. The dialog is modal to its owner.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Types.h"

// A chosen folder.
struct ITEMIDLIST {
  AnsiString path;
};
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

// Answers 0; lParam of BFFM_SELCHANGED is the folder now selected.
using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner = 0;
  PCIDLIST_ABSOLUTE pidlRoot = nullptr;  // null: the desktop, the only root here
  char* pszDisplayName = nullptr;        // when given, MAX_PATH bytes for the chosen folder's name
  const char* lpszTitle = nullptr;
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;  // handed to the callback as its data
  int iImage = 0;
};

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_SHAREABLE = 0x8000;

// Sent to the callback.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Sent to the dialog: lParam is a text.
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;  // wParam TRUE: lParam is a path

// The folder chosen (free it with ILFree), or null when the dialog was cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info);
// The folder's path; FALSE for null.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE item, AnsiString& path);
void ILFree(PIDLIST_ABSOLUTE item);
// The status line's text of an open dialog.
AnsiString BrowseDialogStatusText(HWND dialog);
