// What the detection of a run finds of each listed file, and the message
// lines of the files a run skips.
#pragma once

#include <memory>
#include <string>

#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/vRunMessages.h"
#include "platform/rtl/AnsiString.h"

class vFieldProvider;

// One listed file as the detection of a run found it: its reader and format
// (null when it is no log the run can read), the times its lines span (0
// when not found), and the message lines its reading gave, shown in the
// lister's order.
struct vDetectedFile {
  AnsiString name;
  vCommonTxtSource* reader = nullptr;  // not owned
  vFieldProvider* format = nullptr;    // not owned
  double first = 0;
  double last = 0;
  // A reader of its own when the span is read beside other files' spans.
  std::unique_ptr<vCommonTxtSource> asideReader;
  // Set on a compressed log whose span is found from its reading: `first`
  // holds what its head tells, `head` the bytes it was read from.
  bool spanLater = false;
  std::string head;
  std::unique_ptr<vRunMessageQueue> messages = std::make_unique<vRunMessageQueue>();
};

// Why a listed file gives a run no log lines, for its message line: the
// system's reason when it cannot be opened or read, that it is empty, or that
// it is no log format this program reads.
AnsiString WhyNoLogIn(const AnsiString& name);
// A log file's name as a message line shows a name from outside
// (PrintableName): a log's name is whatever its folder holds.
AnsiString ShownLogName(const AnsiString& name);
// The message line of a log file a run skips.
AnsiString SkippedLogLine(const AnsiString& name, const AnsiString& why);
