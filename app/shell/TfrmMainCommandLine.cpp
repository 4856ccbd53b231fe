// The unattended run: command-line words and files, then download, analysis,
// report and delivery; the tray icon turns it into interactive use.
//
// A command-line run never waits for anyone: boxes go through the UI service
// (the headless one writes them to stderr), message lines to stdout, and the
// outcome is left in commandLineExitCode for the program's exit status.
#include <chrono>
#include <exception>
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

  // A word like "--help" names no project: say what the program takes.
  if (!request.unknownOptions.empty()) {
    AnsiString text;
    for (const AnsiString& option : request.unknownOptions)
      AppendLine(text, Tr("Unknown command-line word: ") + option);
    AppendLine(text, Tr("The program understands: ") + Tr(CommandLineUsage()));
    NoteRunFailure(2);
    if (!request.silent) WarnMessage(text, "Warning");
    return true;
  }

  if (const std::vector<AnsiString> naming = ProjectNamingProblem(request); !naming.empty()) {
    AnsiString text;
    for (const AnsiString& line : naming) {
      AddLogMessage(line);
      AppendLine(text, line);
    }
    NoteRunFailure(2);
    if (!request.silent) WarnMessage(text, "Warning");
    return true;
  }

  AnsiString errors;
  const AnsiString missing = Tr("File not exists: ");
  if (FileExists(request.projectPath)) {
    // Going on with whatever project was open before would analyse the wrong
    // logs and deliver to the wrong place.
    if (!OpenProject(request.projectPath)) AppendLine(errors, Tr("Cannot open project: ") + request.projectPath);
  } else {
    AppendLine(errors, missing + request.projectPath);
  }
  // A file holding a value cut short stops the run as a missing one does:
  // its sources, targets or filter would be what no one chose.
  AnsiString refusal;
  if (!request.sourcesPath.IsEmpty()) {
    if (!FileExists(request.sourcesPath))
      AppendLine(errors, missing + request.sourcesPath);
    else if (!LoadSourceList(request.sourcesPath, &refusal))
      AppendLine(errors, refusal);
  }
  if (!request.targetsPath.IsEmpty()) {
    if (!FileExists(request.targetsPath))
      AppendLine(errors, missing + request.targetsPath);
    else if (!LoadTargetList(request.targetsPath, &refusal))
      AppendLine(errors, refusal);
  }
  if (!request.filterPath.IsEmpty()) {
    AnsiString damaged;
    if (!FileExists(request.filterPath)) {
      AppendLine(errors, missing + request.filterPath);
    } else if (LoadFilterFromFile(aModule->filter, request.filterPath, &damaged)) {
      loadedListFiles.push_back(request.filterPath);
    } else if (!damaged.IsEmpty()) {
      refusal = DamagedFileLine(kFilterSetRefusal, damaged, request.filterPath);
      AddLogMessage(refusal);
      AppendLine(errors, refusal);
    }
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

void TfrmMain::ti1MouseDown(TObject*) {
  if (ti1) ti1->SetVisible(false);
  Show();
  commandLineRun = false;
  // From here on the program is in a user's hands; its exit says nothing of the run.
  commandLineExitCode = 0;
  previewSuppressed = true;
}
