// Message lines of an analysis run (a damaged log file, a skipped file). They
// go through the shell link (vShellLink.h), so they reach the message list
// of the main window, or stdout without one.
//
// vRunMessageSink is a shell link that only catches message lines, for code
// and tests that want to see them.
#pragma once

#include <mutex>
#include <vector>

#include "app/common/vShellLink.h"
#include "platform/rtl/AnsiString.h"

class vRunMessageSink : public vShellLink {
public:
  virtual void AddRunMessage(const AnsiString& line) = 0;
  void AddLogMessage(const AnsiString& line) final { AddRunMessage(line); }
  void SetProgress(const AnsiString&, int) override {}
};

// Installs the sink as the shell link and returns the sink installed before,
// null when that was not a run-message sink; null puts back the link that was
// there before the first sink.
vRunMessageSink* SetRunMessageSink(vRunMessageSink* sink);
void AddRunMessage(const AnsiString& line);

// Message lines that the reading and parsing threads of a run give, kept until
// the thread that runs the analysis (and owns the shell) shows them. While a
// Capture lives, AddRunMessage on its thread adds to the queue.
class vRunMessageQueue {
public:
  class Capture {
  public:
    explicit Capture(vRunMessageQueue& queue);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

  private:
    vRunMessageQueue* previous_;
  };

  void Add(const AnsiString& line);
  // Shows the kept lines in the order they came, on the calling thread.
  void Flush();

private:
  std::mutex mutex_;
  std::vector<AnsiString> lines_;
};
