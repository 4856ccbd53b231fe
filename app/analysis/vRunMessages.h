// Message lines of an analysis run (a damaged log file, a skipped file). The
// shell installs its own sink so the lines reach the message list; without
// one they go to stdout, which is what a run without a window shows.
#pragma once

#include "platform/rtl/AnsiString.h"

class vRunMessageSink {
public:
  virtual ~vRunMessageSink() = default;
  virtual void AddRunMessage(const AnsiString& line) = 0;
};

// Returns the previous sink; null restores the stdout default.
vRunMessageSink* SetRunMessageSink(vRunMessageSink* sink);
void AddRunMessage(const AnsiString& line);
