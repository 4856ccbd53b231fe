/*
 * Starts other programs through StartShellProgram, which turns away an empty command, then a
 * session without a display, and then calls the installed starter or, when none is set,
 * StartProcess. Opening a document and restarting the program both end there.
 */
#include "app/shell/ShellStarter.h"

#include <utility>

#include "QolnLib/services/Processes.h"
#include "platform/ui/UiService.h"

namespace {

ShellStarter& CurrentStarter() {
  static ShellStarter starter;
  return starter;
}

// For the notice text alone: words are parted by spaces without quoting, so the line cannot be
// split back into argv.
AnsiString JoinWords(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& word : argv) {
    if (!line.empty()) line += ' ';
    line += word;
  }
  return AnsiString(line);
}

}  // namespace

ShellStarter SetShellStarter(ShellStarter starter) { return std::exchange(CurrentStarter(), std::move(starter)); }

bool StartShellProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  UiService& ui = GetUiService();
  if (!ui.HasDisplay()) {
    ui.Notice("Nothing started (no display): " + JoinWords(argv));
    return false;
  }
  if (const ShellStarter& starter = CurrentStarter()) return starter(argv);
  return StartProcess(argv).started;
}

bool ShellOpenDocument(const AnsiString& target) {
  if (target.IsEmpty()) return false;
  return StartShellProgram({"xdg-open", target.str()});
}

bool StartOwnProgram() {
  const std::vector<std::string> argv = MapShellProgram({"orvt"});
  // Anything but one absolute path is refused, such as a bare "orvt".
  if (argv.size() != 1 || argv[0].empty() || argv[0][0] != '/') return false;
  return StartShellProgram(argv);
}
