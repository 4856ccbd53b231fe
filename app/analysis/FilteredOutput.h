// Where a run writes its filtered output, and the setting of it that would
// have the run destroy one of the logs it reads.
#pragma once

#include "platform/rtl/AnsiString.h"

class vCustomSiteSettings;
class vSourceFilesLister;

// The filtered output's file: the site settings' path with its folder macros
// expanded, taken below the program folder when it is relative, "/" between
// names (a path written on Windows, "rep_files\filtered.log", too).
AnsiString FilteredOutputFile(const vCustomSiteSettings& settings);

// The line that refuses a filtered output that is one of the logs the lister
// names whole: the same file by device and inode however either is spelt, or,
// while neither is there, the same path. Empty when it is none of them. A log
// that only a mask would list is not looked at: the output is made empty
// before the listing and skipped as empty, and last run's output is that file.
AnsiString FilteredOutputLogClash(const AnsiString& file, vSourceFilesLister& lister);
