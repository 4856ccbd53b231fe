// The commands that do the program's work: analyse, preview, build and send,
// fetch the logs, the filtered output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/Processes.h"
#include "QolnLib/services/RunTimeFiles.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/FilteredOutput.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vParseHelper.h"
#include "app/reports/ReportFiles.h"
#include "app/reports/vHTMRenderer.h"
#include "app/shell/ReportTemplates.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "app/transfer/vDiskProp.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FolderLock.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StopSignals.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Input.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// Files larger than this are not handed to a text editor.
constexpr int64_t kMaxViewedOutputBytes = 15728640;

AnsiString TemplateFolder(const AnsiString& templateName) {
  return ExpandPathMacros("%REP_TEMPLATES%") + "/" + templateName;
}

}  // namespace

void TfrmMain::NoteRunFailure(int exitCode) {
  if (commandLineRun && commandLineExitCode == 0) commandLineExitCode = exitCode;
}

AnsiString TfrmMain::FilteredOutputRefusal(bool withLogs) {
  if (!aModule->siteSettings.generateFilteredOutput) return AnsiString();
  const AnsiString output = FilteredOutputFile(aModule->siteSettings);
  const AnsiString templateName = aModule->repTargeter.templateName;
  // A template that is no plain name builds nothing and is read nowhere.
  if (IsPlainTemplateName(templateName)) {
    const AnsiString folder = TemplateFolder(templateName);
    // In the report's place the output would be overwritten by a page, and
    // kept from the targets, which would keep their old page instead.
    if (ReportWritesFile(folder, ExpandPathMacros("%REP_FOLDER%"), output))
      return Tr("The filtered output file would be overwritten by the report: ") + output;
    // A target's page would show the raw log until the report's page
    // replaced it, and the output would be lost then.
    for (auto* n = aModule->repTargeter.items.first; n; n = n->next) {
      auto* disk = dynamic_cast<vDiskProp*>(n->item);
      const AnsiString target = disk ? disk->TargetFolder() : AnsiString();
      if (!target.IsEmpty() && TargetReceivesFile(folder, target, output))
        return Tr("The filtered output file is a file a report target receives: ") + output;
    }
    // The next report would publish the raw log as one of its pages.
    if (TemplateHoldsFile(folder, output))
      return Tr("The filtered output file lies in the report template's folder: ") + output;
  }
  const auto namesOneOf = [&output](const std::vector<AnsiString>& files) {
    return std::any_of(files.begin(), files.end(),
                       [&](const AnsiString& file) { return !file.IsEmpty() && NamesOneFile(output, file); });
  };
  if (namesOneOf({aModule->projectFileName}))
    return Tr("The filtered output file is the project file: ") + output;
  if (namesOneOf(loadedListFiles))
    return Tr("The filtered output file is a list file or filter set the program loaded: ") + output;
  for (const ProgramOwnFile& own : ProgramOwnFiles())
    if (NamesOneFile(output, own.path))
      return Tr(own.written ? "The filtered output file is a settings or data file of the program: "
                            : "The filtered output file is a file the program ships or loads: ") +
             output;
  // Libraries the run opens on first use are not among the loaded files yet.
  if (IsProgramOrLibrary(output)) return Tr("The filtered output file is a program or a library: ") + output;
  // A new text file of the language folder would be read as a language.
  if (InLanguageFolder(output)) return Tr("The filtered output file is a file the program ships or loads: ") + output;
  // Every template is the program's: the next report built from another one
  // would publish the raw log.
  for (const AnsiString& folder : TemplateFolders())
    if (TemplateHoldsFile(folder, output))
      return Tr("The filtered output file lies in a report template's folder: ") + output;
  return withLogs ? FilteredOutputLogClash(output, aModule->logSourcer, aModule->outputMemory) : AnsiString();
}

void TfrmMain::NoteRunRefused() {
  runRefused = true;
  NoteRunFailure(2);
}

int TfrmMain::AnalyseSources(bool detectOnly) {
  runRefused = false;
  if (const AnsiString line = detectOnly ? AnsiString() : FilteredOutputRefusal(false); !line.IsEmpty()) {
    AddLogMessage(line);
    NoteRunRefused();
    return kRunRefused;
  }
  // Read again before every run, so edits of the user configuration count.
  LoadParserConfig(aModule->parseHelper, AnsiString());
  const int result = aModule->RunAnalysis(&aModule->logSourcer, detectOnly);
  if (result == kRunRefused) {
    NoteRunRefused();
    return result;
  }
  // "Found 0" alone leaves the user guessing which folders were looked in.
  if (result == 1) {
    const AnsiString searched = aModule->logSourcer.DescribeSearch();
    AddLogMessage(Tr("Searched for log files in: ") + (searched.IsEmpty() ? Tr("no path or mask is set") : searched));
  }
  return result;
}

bool TfrmMain::LockReportFolder(TFolderLock& lock) {
  const AnsiString folder = ExpandPathMacros("%REP_FOLDER%");
  std::string error;
  TFolderLock::Outcome outcome = lock.TryLock(folder, &error);
  if (outcome == TFolderLock::Outcome::Busy) {
    AddLogMessage(Tr("Another run is using the report folder; waiting until it is done: ") + folder);
    SetProgress(Tr("Waiting for the report folder..."), 0);
    while ((outcome = lock.TryLock(folder, &error)) == TFolderLock::Outcome::Busy) {
      if (aModule->stopRequested) {
        AddLogMessage(Tr("User break."));
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SetProgress(AnsiString(), -1);
    }
    if (outcome == TFolderLock::Outcome::Locked) AddLogMessage(Tr("The other run is done; going on."));
  }
  // A folder that cannot even be locked will not take the report either;
  // the build says so in its own words.
  if (outcome == TFolderLock::Outcome::Failed)
    AddLogMessage(Tr("The report folder could not be locked: ") + folder + ": " + AnsiString(error));
  return true;
}

bool TfrmMain::BuildReport(const AnsiString& templateName) {
  SetProgress(Tr("Preparing report files..."), 5);
  auto renderer = std::make_unique<vHTMRenderer>();
  renderer->module = aModule;
  renderer->sparedFiles = aModule->repTargeter.notReportFiles;
  const AnsiString folder = TemplateFolder(templateName);
  AddLogMessage(Tr("Creating report using template: ") + templateName);
  bool built = false;
  if (!IsPlainTemplateName(templateName)) {
    AddLogMessage(Tr("Not a report template name: ") + templateName);
  } else {
    renderer->SetTemplate(folder + "/*.*");
    // A missing or empty template would empty the report folder and leave
    // nothing in its place; the last good report stays instead.
    if (renderer->files.count == 0)
      AddLogMessage(Tr("Report template not found: ") + folder);
    else
      built = renderer->RenderAll(ExpandPathMacros("%REP_FOLDER%"), true);
  }
  if (built) {
    AddLogMessage(Tr("Done"));
    SetProgress(Tr("Finished."), 100);
  } else {
    AddLogMessage(Tr("The report could not be built."));
    SetProgress(Tr("Report failed."), 100);
    NoteRunFailure(5);
  }
  return built;
}

void TfrmMain::sbAnalyzeClick(TObject* sender) {
  const auto started = std::chrono::steady_clock::now();
  BusyState busy(*this, true);
  int result = AnalyseSources(false);
  // Refused before anything was done: its line says why, and the statistics
  // are still the last run's.
  if (result == kRunRefused) return;
  if (result == 1 && !closeAfterRun) {
    if (commandLineRun) {
      // Nobody is there to answer a dialog in an unattended run.
      AddLogMessage(Tr("No log file found."));
      NoteRunFailure(5);
    } else {
      if (srcFrame) srcFrame->sbBrowseClick(sender);
      result = AnalyseSources(false);
    }
  }
  // A run ended by closing the window was cut short on the way out: its
  // report would show part of the logs, opened after the window has gone.
  if (result == 0 && !previewSuppressed && !closeAfterRun) miPreviewReportClick(nullptr);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char secondsText[32];
  std::snprintf(secondsText, sizeof secondsText, "%.0f", seconds);
  const int32_t lines = aModule->info.linesProcessed;
  if (lines != 0) {
    AddLogMessage(Tr("Total log lines processed:") + AnsiString(lines) + Tr(" during ") + secondsText +
                  Tr(" seconds"));
  } else {
    SayNothingProcessed();
    NoteRunFailure(5);
  }
}

void TfrmMain::SayNothingProcessed() {
  // The range and the filter are the wrong place to look when no file could
  // be read at all; each file skipped has its own line above.
  if (aModule->noLogReadable)
    AddLogMessage(Tr("No log file could be read, so no line was processed."));
  else
    AddLogMessage(Tr("No lines processed. Check your date range and filter settings."));
}

void TfrmMain::sbOpenLogClick(TObject* sender) {
  if (srcFrame) srcFrame->sbBrowseClick(sender);
}

void TfrmMain::miPreviewReportClick(TObject* sender) {
  if (aModule->info.linesProcessed == 0 && sender) {
    sbAnalyzeClick(sender);
    return;
  }
  if (closeAfterRun) return;
  BusyState busy(*this, sender != nullptr);
  TFolderLock staging;
  if (!LockReportFolder(staging)) return;
  // A build already under way when the window was closed ends, but nothing opens.
  if (BuildReport(aModule->repTargeter.templateName) && !closeAfterRun) OpenReportViewer();
}

bool TfrmMain::OpenReportViewer() {
  const AnsiString report = ExpandPathMacros("%REP_FOLDER%") + "/report.html";
  if (!GetUiService().HasDisplay()) {
    AddLogMessage(Tr("No display: the report viewer was not started. The report is ") + report);
    return false;
  }
  // The viewer comes from the project file: it is run as a program with its
  // own words and the report as one more argument, never as shell code.
  AnsiString viewer = aModule->siteSettings.repViewer.Trim();
  if (viewer.IsEmpty()) viewer = "explorer";
  std::vector<std::string> argv = SplitCommandLine(viewer.view());
  argv.push_back(report.str());
  return StartProcess(MapShellProgram(std::move(argv))).started;
}

void TfrmMain::miBuildReportsAndSendClick(TObject* sender) {
  BusyState busy(*this, sender != nullptr);
  sendingFailed = false;
  deliverySkipped = false;
  deliveredBeforeStopTold = false;
  aModule->repTargeter.deliveredTo.clear();
  // A report of nothing delivered over a good one loses the good one: a run
  // that found no file, read no line or could not build every page sends
  // nothing, and every target keeps the report it has.
  const auto skipDelivery = [this] {
    sendingFailed = true;
    deliverySkipped = true;
    NoteRunFailure(5);
  };
  const int analysed = AnalyseSources(false);
  if (analysed == kRunRefused) {
    AddLogMessage(Tr("No report was built and nothing was delivered."));
    skipDelivery();
    return;
  }
  if (analysed == 1) {
    AddLogMessage(Tr("No log file found: no report was built and nothing was delivered."));
    skipDelivery();
    return;
  }
  if (aModule->info.linesProcessed == 0) {
    SayNothingProcessed();
    AddLogMessage(Tr("No report was built and nothing was delivered."));
    skipDelivery();
    return;
  }
  // A stopped analysis counted only part of the logs: its report is no
  // report of the site, and the targets would refuse it after the build.
  const auto stopped = [this, &skipDelivery] {
    if (!aModule->stopRequested) return false;
    AddLogMessage(Tr("User break."));
    skipDelivery();
    return true;
  };
  if (stopped()) {
    AddLogMessage(Tr("No report was built and nothing was delivered."));
    return;
  }
  // The report folder is this run's from the rendering to the end of the
  // delivery: another run's report never mixes into it.
  TFolderLock staging;
  if (!LockReportFolder(staging)) {
    skipDelivery();
    return;
  }
  if (!BuildReport(aModule->repTargeter.templateName)) {
    AddLogMessage(Tr("The report was not delivered, since it could not be built."));
    skipDelivery();
    return;
  }
  if (stopped()) {
    AddLogMessage(Tr("Nothing was delivered."));
    return;
  }
  sendingFailed = !aModule->repTargeter.DeliverAll();
  if (sendingFailed) NoteRunFailure(4);
  if (aModule->stopRequested) TellDeliveredBeforeStop();
}

void TfrmMain::TellDeliveredBeforeStop() {
  if (deliveredBeforeStopTold) return;
  deliveredBeforeStopTold = true;
  // The stop ends the run with its own status, though these targets hold
  // the whole new report: the renames had begun when it came, or were done.
  ForgetForcedEndLines();
  for (const AnsiString& place : aModule->repTargeter.deliveredTo)
    AddLogMessage(vRepTargeter::DeliveredBeforeStopLine(place));
}

void TfrmMain::PreviewDeliveredReport() {
  if (GetUiService().HasDisplay()) {
    miPreviewReportClick(nullptr);
    return;
  }
  // The staging copy is no answer: the next run overwrites it.
  const AnsiString noViewer = Tr("No display: the report viewer was not started.");
  if (sendingFailed) {
    AddLogMessage(noViewer);
    return;
  }
  for (auto* n = aModule->repTargeter.items.first; n; n = n->next) {
    auto* disk = dynamic_cast<vDiskProp*>(n->item);
    const AnsiString folder = disk ? disk->TargetFolder() : AnsiString();
    if (folder.IsEmpty()) continue;
    AddLogMessage(Tr("No display: the report viewer was not started. The report is ") +
                  JoinPath(folder, "report.html"));
    return;
  }
  AddLogMessage(noViewer + " " + Tr("No disk target holds the report."));
}

void TfrmMain::sbSendToTargsClick(TObject* sender) { miBuildReportsAndSendClick(sender); }

void TfrmMain::miGetLogsFromSourcesClick(TObject* sender) {
  BusyState busy(*this, sender != nullptr);
  downloadFailed = !aModule->logSourcer.FetchAll();
  if (downloadFailed) NoteRunFailure(3);
}

void TfrmMain::sbViewFiltOutClick(TObject*) {
  if (!popmFiltOutputMenu) return;
  POINT at{};
  GetCursorPos(&at);
  popmFiltOutputMenu->Popup(at.x, at.y);
}

void TfrmMain::miCreateandview1Click(TObject* sender) {
  // Restored rather than cleared: a command-line run or a tray click keeps
  // the preview suppressed for good.
  const bool wasSuppressed = previewSuppressed;
  previewSuppressed = true;
  try {
    sbAnalyzeClick(sender);
    // The file named as the output is a log or a page of the report.
    if (!runRefused) miViewlastoutputClick(sender);
  } catch (const char* e) {
    AddLogMessage(Tr("Error: ") + AnsiString(e));
  } catch (const std::exception& e) {
    AddLogMessage(Tr("Error: ") + AnsiString(e.what()));
  } catch (...) {
    AddLogMessage(Tr("Error: ") + Tr("the filtered output could not be made."));
  }
  previewSuppressed = wasSuppressed;
}

void TfrmMain::miViewlastoutputClick(TObject* sender) {
  const AnsiString file = FilteredOutputFile(aModule->siteSettings);
  if (!FileExists(file)) {
    AddLogMessage(Tr("File not exists."));
    return;
  }
  if (sender) {
    if (FileSizeByName(file) > kMaxViewedOutputBytes) {
      WarnMessage("File is too big to view", "Warning");
      return;
    }
    if (!GetUiService().HasDisplay()) {
      AddLogMessage(Tr("No display: the text editor was not started for ") + file);
      return;
    }
    StartProcess(MapShellProgram({"notepad", file.str()}));
    return;
  }
  const AnsiString folder = ExtractFilePath(file);
  if (!GetUiService().HasDisplay()) {
    AddLogMessage(Tr("No display: the folder was not opened: ") + folder);
    return;
  }
  ShellOpen(folder, "explore");
}

void TfrmMain::miOpenexplorerClick(TObject*) { miViewlastoutputClick(nullptr); }
