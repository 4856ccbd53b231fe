// The program's command line: which words and files it names, and where a
// file named without a drive or root is looked for. Free functions, so the
// rules can be checked without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

// True when the path is rooted: it begins with "/" (or "\\", a server name),
// or holds a drive form, a colon directly followed by "\" or "/". "d:rel.prj"
// has no drive part.
bool HasDrivePart(const AnsiString& path);

// The extension of the path's last name, from its last "." on, lower-cased;
// empty when the last name has no ".".
AnsiString LowerFileExtension(const AnsiString& path);

// The path to use for a file argument: unchanged when it has a drive part or
// an extension of no known kind; otherwise below its kind's folder (".prj" and
// none: %PROJECTS%; ".filt": %FILTERS%; ".srcs" and ".trgs": %SRCS%), the macro
// expanded. extension, when given, receives the lower-cased extension.
AnsiString AddDefaultFolder(const AnsiString& path, AnsiString* extension = nullptr);

// What one command line asks for. The switches are the exact words "silent",
// "showreport", "download" and "upload"; any other parameter is a file,
// classified by its extension; a later file of a kind replaces an earlier one.
struct CommandLineRequest {
  bool silent = false;
  bool showReport = false;
  bool download = false;
  bool upload = false;
  AnsiString projectPath;  // always ending in ".prj" when given
  AnsiString filterPath;
  AnsiString sourcesPath;
  AnsiString targetsPath;
  std::vector<AnsiString> skipped;  // file arguments of no known kind
};

CommandLineRequest ClassifyCommandLine(const std::vector<std::string>& params);

// The parameters the program was started with (without the program name),
// read from the process itself; tests put their own in place.
std::vector<std::string> ProgramParameters();
// nullopt gives the process's own parameters back.
void SetProgramParameters(std::optional<std::vector<std::string>> params);
