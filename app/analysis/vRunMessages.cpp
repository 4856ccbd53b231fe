#include "app/analysis/vRunMessages.h"

#include <cstdio>

namespace {
vRunMessageSink* currentSink = nullptr;
}

vRunMessageSink* SetRunMessageSink(vRunMessageSink* sink) {
  vRunMessageSink* previous = currentSink;
  currentSink = sink;
  return previous;
}

void AddRunMessage(const AnsiString& line) {
  if (currentSink) {
    currentSink->AddRunMessage(line);
    return;
  }
  std::fwrite(line.data(), 1, size_t(line.Length()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
