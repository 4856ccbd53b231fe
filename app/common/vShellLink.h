// The link through which the engine, the filter and the transfers report to
// the application shell: progress on the status line and lines in the
// message list. The main window installs itself here; without it (tests,
// command-line runs) the headless link prints message lines to stdout and
// shows no progress.
#pragma once

#include "platform/rtl/AnsiString.h"

class vShellLink {
public:
  virtual ~vShellLink() = default;
  // percent -1 only lets pending window messages run (the text is not shown);
  // -2 steps the progress bar by one.
  virtual void SetProgress(const AnsiString& text, int percent) = 0;
  virtual void AddLogMessage(const AnsiString& line) = 0;
};

// The installed link, or the headless one; never null.
vShellLink* GetShellLink();
// Installs link and returns the one installed before (null when that was the
// headless default); null puts the headless link back.
vShellLink* SetShellLink(vShellLink* link);

// Shorthands for GetShellLink()->SetProgress / AddLogMessage.
void ShellProgress(const AnsiString& text, int percent);
void ShellMessage(const AnsiString& line);
