// The unattended run: command-line words and files, then download, analysis,
// report and delivery; the tray icon turns it into interactive use.
//
// A command-line run never waits for anyone: boxes go through the UI service
// (the headless one writes them to stderr), message lines to stdout, and the
// outcome is left in commandLineExitCode for the program's exit status.
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vLogFilter.h"
#include "app/shell/CommandLineArgs.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/StopSignals.h"
#include "platform/vcl/TrayIcon.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

void AppendLine(AnsiString& text, const AnsiString& line) {
  if (!text.IsEmpty()) text += "\n";
  text += line;
}

// A run takes one project: without one it would run nothing the user chose,
// and with two one of them would be left undone without a word. The lines
// that say so; none when exactly one is named.
std::vector<AnsiString> ProjectNamingProblem(const CommandLineRequest& request) {
  std::vector<AnsiString> lines;
  if (request.projectPaths.empty()) {
    lines.push_back(Tr("No project was named on the command line."));
    lines.push_back(Tr("The program understands: ") + Tr(CommandLineUsage()));
  } else if (request.projectPaths.size() > 1) {
    lines.push_back(Tr("One project per run; the command line names more than one:"));
    lines.insert(lines.end(), request.projectPaths.begin(), request.projectPaths.end());
  }
  return lines;
}

}  // namespace

bool TfrmMain::ProcessCommandLine() {
  const std::vector<std::string> params = ProgramParameters();
  if (params.empty()) {
    commandLineRun = false;
    return false;
  }
  SetProgress(Tr("Processing command line..."), 0);
  commandLineRun = true;
  // SIGINT, SIGTERM and SIGHUP stop the run as Stop does; the exit status
  // then says which of them came, whatever else the run noted. A run blocked
  // where it never looks at Stop is ended after a short grace.
  struct StopOnSignal {
    TfrmMain* window;
    TStopSignals signals;
    ~StopOnSignal() {
      const int signal = StopSignalCaught();
      if (!signal) return;
      window->TellDeliveredBeforeStop();
      window->commandLineExitCode = StopSignalExitStatus(signal);
    }
  } stopOnSignal{this, TStopSignals(&aModule->stopRequested)};
  // The line says only what the forced end did: copies staged beside disk
  // targets are removed where there were any.
  stopOnSignal.signals.EndUnhonouredStop(
      kStopGrace, {Tr("The run did not come to a stop within ").str(),
                   Tr(" seconds of the signal, so it was ended.").str(),
                   Tr(" seconds of the signal, so it was ended; the copies it had staged beside its targets were "
                      "removed.")
                       .str()});
#if defined(__GLIBC__)
  // Large arrays get pages of their own, given back when freed. Left to
  // itself the allocator raises this bound after freeing the first one, and
  // the run's later large arrays then keep heap pages resident to its end.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  previewSuppressed = true;
  commandLineExitCode = 0;
  if (ti1) {
    if (!ti1->OnClick) ti1->OnClick = [this](TObject* sender) { ti1MouseDown(sender); };
    ti1->SetVisible(true);
  }

  const CommandLineRequest request = ClassifyCommandLine(params);
  if (request.showReport) previewSuppressed = false;
  for (const AnsiString& ignored : request.skipped) AddLogMessage(Tr("Ignored parameter: ") + ignored);

  // What keeps the run from starting goes out in message lines, with
  // "silent" as without, so a scheduled run's log says why it did nothing;
  // the box repeats it for a person at the terminal.
  AnsiString errors;
  const auto refuse = [&](const AnsiString& line, bool logged) {
    if (!logged) AddLogMessage(line);
    AppendLine(errors, line);
  };

  // A word like "--help" names no project: say what the program takes.
  if (!request.unknownOptions.empty()) {
    for (const AnsiString& option : request.unknownOptions) refuse(Tr("Unknown command-line word: ") + option, false);
    refuse(Tr("The program understands: ") + Tr(CommandLineUsage()), false);
  } else if (const std::vector<AnsiString> naming = ProjectNamingProblem(request); !naming.empty()) {
    for (const AnsiString& line : naming) refuse(line, false);
  } else {
    LoadNamedFiles(request, refuse);
  }

  if (!errors.IsEmpty()) {
    NoteRunFailure(2);
    if (!request.silent) WarnMessage(errors, "Warning");
    return true;
  }

  downloadFailed = false;
  sendingFailed = false;
  runRefused = false;
  // A run that would be refused fetches nothing either.
  if (const AnsiString line = request.download ? FilteredOutputRefusal(true) : AnsiString(); !line.IsEmpty()) {
    AddLogMessage(line);
    NoteRunRefused();
    return true;
  }
  try {
    if (request.download) miGetLogsFromSourcesClick(nullptr);
    if (downloadFailed) {
      if (!request.silent) WarnMessage(Tr("Failed to download log files"), "Orvanta");
    } else if (request.upload) {
      SetBusy(true);
      struct BusyEnd {
        TfrmMain* window;
        ~BusyEnd() { window->SetBusy(false); }
      } busyEnd{this};
      miBuildReportsAndSendClick(nullptr);
      // With a display the preview builds the report once more; pointless
      // when the delivery road already found no log file or could not build
      // it, and wrong where the run was refused.
      if (!previewSuppressed && commandLineExitCode != 5 && !runRefused) PreviewDeliveredReport();
      // A run that stopped before delivering did not fail at any target.
      if (sendingFailed && !request.silent)
        WarnMessage(deliverySkipped ? Tr("No report was sent: the run stopped before delivering it.")
                                    : Tr("Failed to send reports to output"),
                    "Orvanta");
    } else {
      sbAnalyzeClick(nullptr);
    }
  } catch (const char* e) {
    AddLogMessage(Tr("Error: ") + AnsiString(e));
    NoteRunFailure(5);
  } catch (const std::exception& e) {
    AddLogMessage(Tr("Error: ") + AnsiString(e.what()));
    NoteRunFailure(5);
  } catch (...) {
    AddLogMessage(Tr("Error: ") + Tr("the run ended unexpectedly."));
    NoteRunFailure(5);
  }
  return true;
}

void TfrmMain::LoadNamedFiles(const CommandLineRequest& request,
                              const std::function<void(const AnsiString&, bool)>& refuse) {
  const AnsiString missing = Tr("File not exists: ");
  if (FileExists(request.projectPath)) {
    // Going on with whatever project was open before would analyse the wrong
    // logs and deliver to the wrong place.
    if (!OpenProject(request.projectPath)) refuse(Tr("Cannot open project: ") + request.projectPath, false);
  } else {
    refuse(missing + request.projectPath, false);
  }
  // A named file that gives nothing to load, or only part of what it was
  // meant to, stops the run as a missing one does: the defaults in its
  // place, or the items before a cut, would take the run where no one sent it.
  const auto load = [&](const AnsiString& path, bool (TfrmMain::*loader)(const AnsiString&, AnsiString*)) {
    AnsiString refusal;
    if (path.IsEmpty()) return;
    if (!FileExists(path))
      refuse(missing + path, false);
    else if (!(this->*loader)(path, &refusal))
      refuse(refusal, true);
  };
  load(request.sourcesPath, &TfrmMain::LoadSourceList);
  load(request.targetsPath, &TfrmMain::LoadTargetList);
  load(request.filterPath, &TfrmMain::LoadFilterSet);
}

void TfrmMain::ti1MouseDown(TObject*) {
  if (ti1) ti1->SetVisible(false);
  Show();
  commandLineRun = false;
  // From here on the program is in a user's hands; its exit says nothing of the run.
  commandLineExitCode = 0;
  previewSuppressed = true;
}
