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
// an extension of no known kind; relative to the folder the program was
// started in when it holds a "/" (as a shell user means "sub/site.prj" or
// "./site.prj"); otherwise, a bare name, below its kind's folder (".prj" and
// none: %PROJECTS%; ".filt": %FILTERS%; ".srcs" and ".trgs": %SRCS%), the macro
// expanded. extension, when given, receives the lower-cased extension.
AnsiString AddDefaultFolder(const AnsiString& path, AnsiString* extension = nullptr);

// The folder the program was started in. The main window makes the program's
// own folder the current one, so the program notes the first before that.
AnsiString LaunchFolder();
void RememberLaunchFolder();
// Tests put their own in place; nullopt gives back the noted (or current) one.
void SetLaunchFolder(std::optional<std::string> folder);

// What one command line asks for. The switches are the exact words "silent",
// "showreport", "download" and "upload"; a parameter that begins with "-" is
// an option the program does not know; any other parameter is a file,
// classified by its extension; a later file of a kind replaces an earlier one.
// Every project named is kept as well, so that a run can refuse two.
struct CommandLineRequest {
  bool silent = false;
  bool showReport = false;
  bool download = false;
  bool upload = false;
  AnsiString projectPath;  // always ending in ".prj" when given
  std::vector<AnsiString> projectPaths;  // each project named once, in order
  AnsiString filterPath;
  AnsiString sourcesPath;
  AnsiString targetsPath;
  std::vector<AnsiString> skipped;  // file arguments of no known kind
  std::vector<AnsiString> unknownOptions;  // parameters beginning with "-"
};

// The words and files the program understands, for a user who typed another.
const char* CommandLineUsage();

CommandLineRequest ClassifyCommandLine(const std::vector<std::string>& params);

// The parameters the program was started with (without the program name),
// read from the process itself; tests put their own in place.
std::vector<std::string> ProgramParameters();
// nullopt gives the process's own parameters back.
void SetProgramParameters(std::optional<std::vector<std::string>> params);
