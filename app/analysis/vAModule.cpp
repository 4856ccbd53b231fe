#include "app/analysis/vAModule.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/CountingRun.h"
#include "app/analysis/FilteredOutput.h"
#include "app/analysis/LogCopies.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vDetectedFile.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "app/common/vShellLink.h"
#include "app/statistics/vVisitCollection.h"
#include "app/transfer/vSourceFilesLister.h"
#include "app/transfer/vTransferShared.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StopSignals.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The tail a compressed log keeps of its reading serves its span too.
static_assert(kCopySampleBytes >= kTimeSpanHeadBytes);

constexpr int kReportTypes = 6;

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// Copies of one log leave the run, each named with the file read in its
// place: their lines are all in that one, so they count for nothing, the
// range included. `waiting` becomes null when it is one of them.
void DropCopies(vDualList<vOneTempFileSrc>& files, vOneTempFileSrc*& waiting) {
  if (files.count < 2) return;
  std::vector<LogCopies::File> read;
  for (int k = 0; k < files.count; ++k) read.push_back({files.itemPtrs.data[k]->reader, files.itemPtrs.data[k]->name});
  const std::vector<int> instead = LogCopies::ReadInstead(read);
  vSimpleArray<int> copies;
  for (int k = 0; k < files.count; ++k) {
    const int other = instead[size_t(k)];
    if (other < 0) continue;
    ShellMessage(Tr("Skipped (a copy of ") + ShownLogName(files.itemPtrs.data[other]->name) + "): " +
                 ShownLogName(files.itemPtrs.data[k]->name));
    if (files.itemPtrs.data[k] == waiting) waiting = nullptr;
    copies.Add(k);
  }
  files.DeletePositions(copies);
}

const vCustomSiteSettings* SettingsOfModule(const vAModule* module) { return &module->siteSettings; }

}  // namespace

bool SpanOverlaps(double first, double last, double lo, double hi) {
  return IsBetween(first, lo, hi) || IsBetween(last, lo, hi) || IsBetween(lo, first, last) ||
         IsBetween(hi, first, last);
}

vAModule::vAModule(const RunOptions& options)
    : info(this), runOptions(options), counting_(std::make_unique<CountingRun>(*this)) {
  RegisterGlobalParseHelper(&parseHelper);
  parseHelper.moduleSettings = &SettingsOfModule;
  if (vParseHelper* global = GetGlobalParseHelper(); global && !global->moduleSettings)
    global->moduleSettings = &SettingsOfModule;
  parseHelper.configSettleNs = runOptions.parserConfigSettleNs;
  if (runOptions.firstStoredVisits > 0) info.wholeRange.visitors->firstStoredVisits = runOptions.firstStoredVisits;
  filter.module = this;
  filter.siteSettings = &siteSettings;

  readers.Add(new vGzReader);
  readers.Add(new vTextReader);
  lineFormats.Add(new vApAnalyzer(this));
  lineFormats.Add(new vWAnalyzer(this));
  for (int i = 0; i < lineFormats.count; ++i) {
    vFieldProvider* format = lineFormats.itemPtrs.data[i];
    format->stopFlag = &stopRequested;
    format->SetAddressKeys(&addressKeys);
  }

  // Stop reaches the FTP transfers through the same byte.
  SetTransferStopFlag(&stopRequested);

  filter.name = "filter";
  projectFileName = AnsiString();
  siteSettings.CreateRepObjSettings(kReportTypes, info.wholeRange.catalogue.count);
}

vAModule::~vAModule() {
  counting_.reset();
  SetTransferStopFlag(nullptr);
  ReleaseGlobalParseHelper(&parseHelper);
  addressKeys.Uninstall();
  CloseFilteredOutput();
}

vCommonTxtSource* vAModule::ChooseReader(const char* name) {
  for (int i = 0; i < readers.count; ++i)
    if (readers.itemPtrs.data[i]->IsValidFile(name)) return readers.itemPtrs.data[i];
  return nullptr;
}

void vAModule::SetTailStore(const AnsiString& path) {
  for (int i = 0; i < readers.count; ++i)
    if (auto* gz = dynamic_cast<vGzReader*>(readers.itemPtrs.data[i])) gz->SetTailStore(path);
}

vFieldProvider* vAModule::ChooseLineFormat(vCommonTxtSource* reader) {
  for (int i = 0; i < lineFormats.count; ++i)
    if (lineFormats.itemPtrs.data[i]->ReadFileTimeSpan(reader, nullptr, nullptr)) return lineFormats.itemPtrs.data[i];
  return nullptr;
}

void vAModule::OpenFilteredOutput() {
  const AnsiString name = FilteredOutputFile(siteSettings);
  bool ok = name.Length() > 0;
  if (ok) {
    std::remove(name.c_str());
    const AnsiString folder = ExtractFileDir(name);
    if (folder.Length() > 0) ForceDirs(zvar(folder));
    ok = filteredOutputFile_.Assign(name) == 0;
  }
  if (ok) {
    filteredOutput = &filteredOutputFile_;
    // It may lie in the report folder (the filter tab offers
    // "rep_files\filtered.log"): the report build keeps it there, and no
    // target receives it with the report.
    repTargeter.notReportFiles.push_back(name);
    ShellMessage(Tr("Filtered output file:") + name);
  } else {
    filteredOutputFile_.Close();
    ShellMessage(Tr("Can not create filtered output file:") + name);
  }
}

void vAModule::CloseFilteredOutput() {
  if (!filteredOutput) return;
  filteredOutput->Close();
  // Known as a run's own, it may be made anew where a source mask lists it.
  if (const AnsiString fault = outputMemory.Remember(filteredOutput->fileName); !fault.IsEmpty()) ShellMessage(fault);
  filteredOutput = nullptr;
}

int CompareFileSpans(const vOneTempFileSrc* a, const vOneTempFileSrc* b) {
  if (a->firstTime > b->lastTime) return 1;
  if (a->lastTime < b->firstTime) return -1;
  return 0;
}

void SortFileSpans(vArray<vOneTempFileSrc*>& files) {
  // Overlapping spans cannot count as equal in a sort (equality would not be
  // transitive), so files go by start, then by end; files that do not overlap
  // come out in the same order either way. Same starts keep the lister's
  // order.
  std::stable_sort(files.data, files.data + files.count, [](const vOneTempFileSrc* a, const vOneTempFileSrc* b) {
    if (a->firstTime != b->firstTime) return a->firstTime < b->firstTime;
    return a->lastTime < b->lastTime;
  });
}

int vAModule::RunAnalysis(vSourceFilesLister* lister, bool detectOnly) {
  // Making the output anew would empty that log before it is read.
  if (siteSettings.generateFilteredOutput && !detectOnly) {
    const AnsiString clash = FilteredOutputLogClash(FilteredOutputFile(siteSettings), *lister, outputMemory);
    if (!clash.IsEmpty()) {
      ShellMessage(clash);
      return kRunRefused;
    }
  }
  filteredOutput = nullptr;
  noLogReadable = false;
  repTargeter.notReportFiles.clear();
  if (siteSettings.generateFilteredOutput && !detectOnly) OpenFilteredOutput();
  filter.UpdateMasks();
  // A stop signal that came before the run still stops it.
  stopRequested = StopSignalCaught() ? 1 : 0;
  counting_->SettleDayFinishing();
  const auto clearStatistics = [this] {
    info.Clear();
    finishCountries.Clear();
    counting_->Clear();
    addressKeys.Clear();
    addressKeys.Install();
    for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->NewRun();
  };
  clearStatistics();

  ShellProgress(Tr("Preparing log files list..."), 0);
  lister->ListFiles();
  ShellProgress(Tr("Detecting time ranges..."), 1);
  ShellMessage(Tr("Found ") + IntToStr(lister->GetFileCount()) + Tr(" log file(s)."));
  for (const vNamedFileNotFound& missing : lister->NamedFilesNotFound())
    ShellMessage(SkippedLogLine(missing.name, missing.reason));
  if (lister->GetFileCount() == 0) {
    CloseFilteredOutput();
    return 1;
  }

  // A compressed log is read once where its span may come from its reading:
  // its range is the whole range's end, which only the parsing needs, and a
  // parsing made again from the start serves should that span differ from
  // what the parsing took. With a filtered output its span is read first
  // instead, so that the output is rarely emptied and written again.
  const bool spanMayWait = !detectOnly && !filteredOutput && filter.autoDetectTimeRange;
  vDualList<vOneTempFileSrc> files;
  vOneTempFileSrc* waiting = nullptr;
  std::string head;
  std::vector<vDetectedFile> detected = DetectFiles(lister, spanMayWait);
  for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->KeepRemembered();
  bool anyReadable = false;
  for (vDetectedFile& file : detected) {
    file.messages->Flush();
    if (!file.format) continue;
    if (file.first == 0 || (file.last == 0 && !file.spanLater)) {
      ShellMessage(Tr("No line with a time found, file skipped: ") + ShownLogName(file.name));
      continue;
    }
    anyReadable = true;
    if (!filter.autoDetectTimeRange && !SpanOverlaps(file.first, file.last, filter.loDate, filter.hiDate)) continue;
    files.Add(new vOneTempFileSrc(file.name, file.first, file.last, file.reader, file.format));
    if (file.spanLater) {
      waiting = files.itemPtrs.data[files.count - 1];
      head = std::move(file.head);
    }
  }

  // Every file that was looked at has said why it was skipped.
  noLogReadable = !anyReadable && !detected.empty() && !stopRequested;
  if (files.count == 0) {
    CreateDayIntervals(&info, 0, 0);
    CloseFilteredOutput();
    return 0;
  }
  DropCopies(files, waiting);
  if (!waiting) head.clear();

  if (detectOnly) {
    vArray<vOneTempFileSrc*>& sorted = files.itemPtrs;
    if (files.count > 1) SortFileSpans(sorted);
    filter.detectedLoDate = sorted.data[0]->firstTime;
    filter.detectedHiDate = sorted.data[sorted.count - 1]->lastTime;
    ShellProgress("Ok", 100);
    CloseFilteredOutput();
    return 0;
  }

  // A month keeps the year it last counted from one run to the next: a
  // parsing made again starts from the years the run started with.
  std::vector<int32_t> monthYears;
  for (auto* node = info.months.first; node; node = node->next) monthYears.push_back(node->item->year);
  const auto startAgain = [&] {
    counting_->SettleDayFinishing();
    clearStatistics();
    size_t month = 0;
    for (auto* node = info.months.first; node && month < monthYears.size(); node = node->next)
      node->item->year = monthYears[month++];
    // The filtered output is written anew.
    if (filteredOutput && filteredOutput->ChSize(0) != 0) {
      ShellMessage(Tr("Can not create filtered output file:") + filteredOutput->fileName);
      CloseFilteredOutput();
    }
    files.UpdateIndex(files.itemPtrs);
  };
  if (!ParseFiles(files, waiting, std::move(head), startAgain)) {
    // The span found, or the records read, differ from what the parsing
    // took: everything again, with them, as the run would have parsed
    // knowing them.
    startAgain();
    vOneTempFileSrc* found = std::exchange(waiting, nullptr);
    if (found && found->lastTime == 0) {
      ShellMessage(Tr("No line with a time found, file skipped: ") + ShownLogName(found->name));
      for (int i = 0; i < files.count; ++i)
        if (files.itemPtrs.data[i] == found) files.DeleteRange(i, i);
    }
    if (files.count == 0) {
      CreateDayIntervals(&info, 0, 0);
    } else {
      ParseFiles(files, nullptr, std::string(), {});
    }
  }
  for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->KeepRemembered();
  CloseFilteredOutput();
  return 0;
}
