// Folder listings through masks and callbacks. Entries come in bytewise name
// order; "." and ".." are never reported; links to folders are never listed,
// so no listing recurses through a link loop. A file passes when its name
// matches any of the masks (MatchWildcard, "*" and "?"), tried in list order;
// an empty mask matches no name. The ANSI listings match names as found
// (case-sensitive); the wide ones match case-blind.
//
// Paths handed to the callbacks are the folder, "/" and the entry's name.
// Unassigned callbacks are simply not called.
#pragma once

#include <cstdint>
#include <functional>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/WideString.h"

// The wide find record of the C run time, as ListDirContentExt and
// ListDirContentExt2 hand it out. Times are Unix seconds.
struct WFindData {
  uint32_t attrib = 0;  // faDirectory, faArchive, faReadOnly, faHidden
  int64_t time_create = 0;
  int64_t time_access = 0;
  int64_t time_write = 0;
  int64_t size = 0;
  char16_t name[260] = {};
};

// Time in 100-nanosecond steps since 1 January 1601 (UTC).
struct FILETIME {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
};

// The system's wide find record, as ListDirContentExt64 and
// ListDirContentExt64_2 hand it out. The attribute bits are those of TSearchRec.
struct WIN32_FIND_DATAW {
  uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh = 0;
  uint32_t nFileSizeLow = 0;
  uint32_t dwReserved0 = 0;
  uint32_t dwReserved1 = 0;
  char16_t cFileName[260] = {};
  char16_t cAlternateFileName[14] = {};
};

using vListFileEvent = std::function<void(const AnsiString& path, TSearchRec* rec)>;
using vListFolderEvent = std::function<void(const AnsiString& path, bool& skip)>;
using vListFileEventW = std::function<void(const WideString& path, WFindData* rec)>;
using vListFileEvent64 = std::function<void(const WideString& path, WIN32_FIND_DATAW* rec)>;
using vListFolderEventW = std::function<void(const WideString& path, bool& stop)>;

// The filter set of ListDirContentExt2.
struct vSearInfoSet {
  vListFileEventW onFile;
  bool reportFolders = false;   // folders go to onFile too
  vListFolderEventW onFolder;   // per subfolder before it is listed; unassigned: no recursion
  bool skipTopLevelFiles = false;  // with onFolder: files of the top folder are not reported
};

struct vSearInfoSet64 {
  vListFileEvent64 onFile;
  bool reportFolders = false;
  vListFolderEventW onFolder;
  bool skipTopLevelFiles = false;
};

// Every entry, hidden ones included. onFolder is called first with the folder
// being listed (the top one and each subfolder); setting skip leaves that
// folder out. Recurses into every subfolder.
void ListDirContent(const AnsiString& folder, const FOBJLIST<zvar>& masks, const vListFileEvent& onFile,
                    const vListFolderEvent& onFolder);
// Every entry of the folder alone; subfolders go to onFile when withFolders.
void ListDirContentNoDirs(const AnsiString& folder, const FOBJLIST<zvar>& masks, const vListFileEvent& onFile,
                          bool withFolders);

// Hidden entries (names beginning with ".") are skipped. For each subfolder:
// onFile first when withFolders, then onFolder with a stop flag; a set flag
// ends the whole listing with false. Without onFolder, no recursion. True when
// the entries ran out.
bool ListDirContentExt(const WideString& folder, const FOBJLIST<WideString>& masks, const vListFileEventW& onFile,
                       bool withFolders, const vListFolderEventW& onFolder);
// The same over every entry, hidden ones included.
bool ListDirContentExt64(const WideString& folder, const FOBJLIST<WideString>& masks, const vListFileEvent64& onFile,
                         bool withFolders, const vListFolderEventW& onFolder);
// As ListDirContentExt, with callbacks and flags from the set. Callers pass
// true for topLevel.
bool ListDirContentExt2(const WideString& folder, const FOBJLIST<WideString>& masks, vSearInfoSet* set,
                        bool topLevel = true);
bool ListDirContentExt64_2(const WideString& folder, const FOBJLIST<WideString>& masks, vSearInfoSet64* set,
                           bool topLevel = true);

// The files of folder whose names match mask, case-blind as in the wide
// listings, then with subFolders every matching file of its subfolders at
// any depth (as ListDirContentExt, then ListDirContentExt2 skipping the top
// folder's files). Hidden entries are skipped. The paths are the bytes the
// folder listing gave, whatever they are: a name that is not UTF-8 has no
// wide form that leads back to its file, so a caller that opens what it
// finds lists this way.
void ListDirFiles(const AnsiString& folder, const AnsiString& mask, bool subFolders,
                  const std::function<void(const AnsiString& path)>& onFile);
