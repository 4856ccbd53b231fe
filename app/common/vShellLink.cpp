/*
 * Routes progress and message calls to one process-wide link, looked up at each call. A null
 * pointer stands for the headless default, which writes each line to stdout and flushes it.
 */
#include "app/common/vShellLink.h"

#include <cstdio>

namespace {

class HeadlessShellLink : public vShellLink {
public:
  void SetProgress(const AnsiString&, int) override {}
  void AddLogMessage(const AnsiString& line) override {
    std::fwrite(line.data(), 1, size_t(line.Length()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

HeadlessShellLink headlessLink;
vShellLink* installedLink = nullptr;

}  // namespace

vShellLink* GetShellLink() { return installedLink ? installedLink : &headlessLink; }

vShellLink* SetShellLink(vShellLink* link) {
  vShellLink* previous = installedLink;
  // The headless link itself is stored as null, so the next call returns null for it.
  installedLink = link == &headlessLink ? nullptr : link;
  return previous;
}

void ShellProgress(const AnsiString& text, int percent) { GetShellLink()->SetProgress(text, percent); }

void ShellMessage(const AnsiString& line) { GetShellLink()->AddLogMessage(line); }
