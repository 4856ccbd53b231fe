// Folder macros in stored paths ("%APP_ROOT%/logs", "%MY_DOCUMENTS%/reports"),
// replaced at the moment of use so one project works wherever the program is
// installed and for every user.
#pragma once

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

// The program folder, without a trailing delimiter: the folder named by
// $ORVANTA_ROOT when it is set (made absolute), else the folder of the running
// program file.
AnsiString GetAppRootFolder();

// The path with every macro replaced, in this order, case-sensitively, every
// occurrence, but none inside a quoted section of the path:
//   %APP_ROOT%        the program folder
//   %LOG_FOLDER%      ... "/log_files"        %REP_FOLDER%    ... "/rep_files"
//   %PROJECTS%        ... "/projects"         %FILTERS%       ... "/filters"
//   %SRCS%            ... "/sources"          %REP_TEMPLATES% ... "/templates"
//   %MY_DOCUMENTS%    the user's documents folder (the program folder when the
//                     user has no home at all, never an empty text)
//   %CUR_DATETIME%    "dd-mm-yyyy_hh-mm_"
//   %CUR_DATE%        "dd-mm-yyyy"
//   %CUR_TIME%        "hh-mm-ss"
// The three date macros share one reading of the clock (Now). A replacement
// that holds a later macro name has it replaced too; quote characters inside a
// replaced folder name are plain characters and open no quoted section.
AnsiString ExpandPathMacros(const AnsiString& path);

// An absolute path (beginning with a delimiter, or a Windows drive or server
// name) comes back unchanged; any other path is taken below the program
// folder, without its leading and trailing delimiters.
zvar MakeAppPathAbsolute(const zvar& path);
