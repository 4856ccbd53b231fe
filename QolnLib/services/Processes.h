// Starting other programs and opening documents with the desktop's viewer.
// Programs start with posix_spawnp and an argument vector, never through a
// shell, so no text of a command line is ever run as shell code. Without a
// display nothing is started and a notice line says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/rtl/AnsiString.h"

// The arguments of a command line by the Windows rules: blanks separate, double
// quotes group, a backslash is literal unless it comes before a double quote
// (2n backslashes and a quote: n backslashes, the quote groups; 2n+1: n
// backslashes and a literal quote).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The program names of the other platform in the first argument, mapped to
// this one's: "explorer" to xdg-open; "notepad" to $VISUAL, else $EDITOR, else
// xdg-open; "orvt" (this program) to its own absolute path. Case-blind, with or
// without a folder and ".exe". Other arguments are kept.
std::vector<std::string> MapShellProgram(std::vector<std::string> argv);

struct StartResult {
  bool started = false;
  pid_t pid = -1;
  int error = 0;  // errno value when not started
};

// Starts argv[0] (searched on PATH) with the arguments, in the current folder,
// in a session of its own, with standard input from /dev/null and no other
// open files of ours. Never waits; a thread of the call waits for the child,
// so it is reaped as soon as it ends (no zombie is left behind).
StartResult StartProcess(const std::vector<std::string>& argv);
// The process the last successful StartProcess started, -1 before any.
pid_t LastStartedProcess();
// Waits for a process that StartProcess started; its wait status, or -1.
int WaitForStartedProcess(pid_t pid);
// Reaps the started processes that have finished.
void ReapStartedProcesses();

// The shell's "open" or "explore" of a document, folder or address through
// xdg-open; false for another verb, without a display, or when xdg-open cannot
// be started.
bool ShellOpen(const AnsiString& target, const AnsiString& verb = "open");

// Runs a command line. With no display: a notice, nothing started, false.
// Otherwise the mapped program starts; when it cannot, a command line that
// names an existing file or folder, or an address ("scheme://", "mailto:"), is
// opened with xdg-open instead. True when something was started.
//
// The class name and window title named a running window that was brought to
// the front instead of starting another copy. Other programs' windows cannot be
// looked up here, so they are not consulted and the program always starts.
bool CallExecutable(const AnsiString& commandLine, const AnsiString& className = AnsiString(),
                    const AnsiString& windowTitle = AnsiString());
