// Folder listings in the VCL's shape: FindFirst / FindNext / FindClose over a
// TSearchRec. The entries of one search are read at FindFirst and handed out
// sorted bytewise by name, so every run sees one order. "." and ".." are listed
// (as folders) like on Windows, so callers skip them as they always did.
// Symbolic links to files list as those files; links to folders, dangling
// links and special files (pipes, devices, sockets) are left out, so a listing
// never recurses through a link loop nor hands out a name that blocks on open.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"

struct FindState;

struct TSearchRec {
  int32_t Time = 0;  // last write, local DOS packed date and time
  int64_t Size = 0;
  int32_t Attr = 0;
  AnsiString Name;
  int32_t ExcludeAttr = 0;
  TDateTime TimeStamp;  // last write, local, with milliseconds
  std::shared_ptr<FindState> FindHandle;
};

// Search results of FindFirst / FindNext.
constexpr int ERROR_FILE_NOT_FOUND_CODE = 2;
constexpr int ERROR_NO_MORE_FILES_CODE = 18;

// path is a folder and a mask ("logs/*.gz", "*.*", "x/name.txt"). A mask with
// wildcards matches case-blind; a plain name must match exactly. attr names the
// special entries wanted besides normal files: an entry with faHidden,
// faSysFile, faVolumeID or faDirectory is returned only when attr holds that
// bit. 0 on success (rec filled), else an error code.
int FindFirst(const AnsiString& path, int32_t attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
