// File and folder helpers for forms: a string list filled with file names,
// folder trees removed by a mask, a free folder name invented from a format,
// file names tested, folders created with the user's consent, and icons or
// bitmaps loaded into an image list. Messages are the library's own texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/AnsiString.h"

class TStrings;
class TImageList;

// Empties list and adds the names of the entries the mask matches whose
// attributes are exactly attribute (0 for the archive attribute), optionally
// with the read-only or archive bit, in listing order; without extensions
// unless withExtension. An empty result with warn set shows a stop message.
void FillStringsByFileNames(const AnsiString& mask, TStrings* list, bool withExtension, bool warn, int32_t attribute);

// Deletes the files matching mask in folder and its subfolders, then the
// subfolders matching it, then folder itself; true when folder was removed.
// A symbolic link is never entered: a link is removed as itself, and what it
// points to stays. False when folder does not exist.
bool RemoveDirectories(const AnsiString& folder, const AnsiString& mask);

// The first name made by the format with 1, 2, 3... that names no folder in
// folder. The format must hold exactly one integer conversion ("Copy %d"):
// any other gives "", as does a search that finds no free name within
// kUniqueDirNameTries.
constexpr int kUniqueDirNameTries = 100000;
AnsiString GetUniqueDirNameInDir(const AnsiString& folder, const AnsiString& nameFormat);

// False when the file name part of the path holds a quote, an apostrophe, a
// colon, a "/" or a zero byte; the folder part is not tested.
bool IsValidFileName(const AnsiString& path);
// Whether a name holds one of the characters IsValidFileName refuses.
bool HoldsInvalidFileNameChar(std::string_view name);

// Makes sure the folder of the path exists, asking the user before creating
// it. False when the user declines or the folder cannot be created.
bool AskCreateFolder(const AnsiString& path);

// Adds a ".bmp" (its own mask) or icon file to the image list; a name without
// an extension tries ".bmp", then ".ico". The index added, or -1 when there is
// no list, no such file, or no picture in it.
int LoadIconToImageList(TImageList* list, const AnsiString& fileName);
