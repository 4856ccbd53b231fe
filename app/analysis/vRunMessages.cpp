#include "app/analysis/vRunMessages.h"

namespace {
// The shell's own link (null for the headless one) from before the first
// run-message sink, put back when the sinks are taken away.
vShellLink* outerLink = nullptr;
}  // namespace

vRunMessageSink* SetRunMessageSink(vRunMessageSink* sink) {
  auto* const currentSink = dynamic_cast<vRunMessageSink*>(GetShellLink());
  if (!currentSink) {
    if (sink) outerLink = SetShellLink(sink);
    return nullptr;
  }
  SetShellLink(sink ? sink : outerLink);
  return currentSink;
}

void AddRunMessage(const AnsiString& line) { ShellMessage(line); }
