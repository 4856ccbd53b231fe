#include "app/analysis/vRunMessages.h"

namespace {
thread_local vRunMessageQueue* capturingQueue = nullptr;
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

void AddRunMessage(const AnsiString& line) {
  if (capturingQueue)
    capturingQueue->Add(line);
  else
    ShellMessage(line);
}

vRunMessageQueue::Capture::Capture(vRunMessageQueue& queue) : previous_(capturingQueue) { capturingQueue = &queue; }

vRunMessageQueue::Capture::~Capture() { capturingQueue = previous_; }

void vRunMessageQueue::Add(const AnsiString& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

void vRunMessageQueue::Flush() {
  std::vector<AnsiString> lines;
  {
    std::lock_guard lock(mutex_);
    lines.swap(lines_);
  }
  for (const AnsiString& line : lines) ShellMessage(line);
}
