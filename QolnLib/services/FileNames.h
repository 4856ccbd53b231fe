// Counting files by a mask and finding a free numbered file name.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

// The number of plain files (attributes exactly archive: not read-only, not
// hidden, no folder) that FindFirst / FindNext list for pattern, a path with
// wildcards. folder is not consulted.
int GetNumFilesInDir(const AnsiString& folder, const AnsiString& pattern);

// At most this many numbers are tried for a free name.
constexpr int32_t kMaxUniqueNameAttempts = 100000;

// The first name that pattern gives for i = 0, 1, 2, ... (pattern holds exactly
// one integer conversion, such as "f%d.log"; %c is refused) for which nothing
// named folder + name exists; folder and name are joined as they stand, so
// folder ends with its delimiter. Answers the name without the folder, or an
// empty text when the pattern is not such a format or no free name is found in
// maxAttempts tries.
AnsiString GetUniqueFileNameInDir(const AnsiString& folder, const AnsiString& pattern,
                                  int32_t maxAttempts = kMaxUniqueNameAttempts);
