// Folders and file names: existence tests, creating a folder with its parents,
// emptying a folder tree by a mask, and the temporary and special folders.
// Failures are results; nothing here shows a message.
#pragma once

#include <cstdint>
#include <vector>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/WideString.h"

namespace QOLNS {
// The path names an existing folder (a link to a folder counts).
bool DirExists(const zvar& path);
}  // namespace QOLNS

bool DirExistsW(const WideString& path);
// An entry of that name is found by a listing that skips hidden entries (names
// beginning with ".") and it is not a folder; a name with "*" or "?" is a mask.
bool FileExistsW(const WideString& path);
// The path without one trailing delimiter ("/" or "\"); a bare root stays.
WideString ExcludeTrailingBackslashW(const WideString& path);

// Make sure a folder exists, creating missing parents. True only when a folder
// of that name exists afterwards: a file of that name is a failure, and so is
// a Windows drive or server name, which can never be created here.
bool ForceDirs(const zvar& path);
bool ForceDirsW(const WideString& path);

// Deletes every entry matching mask (case-blind, "*" and "?"; "*.*" matches
// every name) in folder and, recursively, in the subfolders whose names match
// it, removing those subfolders when they end up empty, and folder itself when
// removeFolder. Nothing happens, and folder stays, when no entry matches.
// Symbolic links are deleted as entries and never entered. Refused (result
// -1, nothing touched): an empty name, a Windows drive or server name, the
// file-system root, the home folder and any folder that holds the home folder.
// Otherwise the result is the number of entries that should have gone and
// could not be deleted (0 when all went); entries kept because they do not
// match the mask are not failures. The files named in spared stay where
// they are, and so do the folders that hold them.
int32_t DirectoryClean(const AnsiString& folder, const AnsiString& mask, bool removeFolder,
                       const std::vector<AnsiString>& spared = {});

// $TMPDIR, else "/tmp"; without a trailing delimiter.
AnsiString GetTempDir();

// Shell special folder numbers that have a meaning here.
constexpr int CSIDL_PERSONAL = 0x0005;  // the user's documents
constexpr int CSIDL_PROFILE = 0x0028;   // the user's home folder

// The path of a special folder. Documents: the XDG documents folder, else
// $HOME/Documents, else the home folder, each only when it is an existing
// folder. path is emptied first; false for an unknown number or when no
// folder can be found.
bool GetSpecialFolderLocation(int csidl, WideString& path);
// The user's home folder: $HOME, else the password database's entry; empty
// when neither names one.
AnsiString GetHomeFolder();
