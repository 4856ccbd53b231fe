#include "app/analysis/vAModule.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/CountingHeap.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "app/common/vShellLink.h"
#include "app/statistics/vVisitCollection.h"
#include "app/transfer/vTransferShared.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StopSignals.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kReportTypes = 6;
constexpr double kMaxAutoRangeDays = 365.0;

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

const vCustomSiteSettings* SettingsOfModule(const vAModule* module) { return &module->siteSettings; }

bool SpanOverlaps(double first, double last, double lo, double hi) {
  return IsBetween(first, lo, hi) || IsBetween(last, lo, hi) || IsBetween(lo, first, last) ||
         IsBetween(hi, first, last);
}

}  // namespace

vAModule::vAModule() : info(this) {
  RegisterGlobalParseHelper(&parseHelper);
  parseHelper.moduleSettings = &SettingsOfModule;
  if (vParseHelper* global = GetGlobalParseHelper(); global && !global->moduleSettings)
    global->moduleSettings = &SettingsOfModule;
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
  // A failure of a day's finishing has nobody left to tell.
  dayFinisher_.Wait();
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
  const zvar path = MakeAppPathAbsolute(zvar(ExpandPathMacros(siteSettings.filteredOutputPath)));
  const AnsiString name = path.AsAnsiString();
  bool ok = name.Length() > 0;
  if (ok) {
    std::remove(name.c_str());
    const AnsiString folder = ExtractFileDir(name);
    if (folder.Length() > 0) ForceDirs(zvar(folder));
    ok = filteredOutputFile_.Assign(name) == 0;
  }
  if (ok) {
    filteredOutput = &filteredOutputFile_;
    ShellMessage(Tr("Filtered output file:") + name);
  } else {
    filteredOutputFile_.Close();
    ShellMessage(Tr("Can not create filtered output file:") + name);
  }
}

void vAModule::CloseFilteredOutput() {
  if (filteredOutput) filteredOutput->Close();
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
  // come out in the same order either way. Same starts end up side by side,
  // which the duplicate test relies on, and keep the lister's order.
  std::stable_sort(files.data, files.data + files.count, [](const vOneTempFileSrc* a, const vOneTempFileSrc* b) {
    if (a->firstTime != b->firstTime) return a->firstTime < b->firstTime;
    return a->lastTime < b->lastTime;
  });
}

int vAModule::RunAnalysis(vSourceFilesLister* lister, bool detectOnly) {
  filteredOutput = nullptr;
  noLogReadable = false;
  if (siteSettings.generateFilteredOutput && !detectOnly) OpenFilteredOutput();
  filter.UpdateMasks();
  // A stop signal that came before the run still stops it.
  stopRequested = StopSignalCaught() ? 1 : 0;
  WaitForDayFinish();
  info.Clear();
  finishCountries.Clear();
  periodAddresses_.Clear();
  agents_.Clear();
  agentTexts_.Clear();
  urlKinds_.Clear();
  urlKindTail_.store(0, std::memory_order_relaxed);
  referrerEngines_.Clear();
  addressKeys.Clear();
  addressKeys.Install();
  for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->NewRun();

  ShellProgress(Tr("Preparing log files list..."), 0);
  lister->ListFiles();
  ShellProgress(Tr("Detecting time ranges..."), 1);
  ShellMessage(Tr("Found ") + IntToStr(lister->GetFileCount()) + Tr(" log file(s)."));
  if (lister->GetFileCount() == 0) {
    CloseFilteredOutput();
    return 1;
  }

  vDualList<vOneTempFileSrc> files;
  std::vector<vDetectedFile> detected = DetectFiles(lister);
  for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->KeepRemembered();
  bool anyReadable = false;
  for (vDetectedFile& file : detected) {
    file.messages->Flush();
    if (!file.format) continue;
    if (file.first == 0 || file.last == 0) {
      ShellMessage(Tr("No line with a time found, file skipped: ") + file.name);
      continue;
    }
    anyReadable = true;
    if (!filter.autoDetectTimeRange && !SpanOverlaps(file.first, file.last, filter.loDate, filter.hiDate)) continue;
    files.Add(new vOneTempFileSrc(file.name, file.first, file.last, file.reader, file.format));
  }

  // Every file that was looked at has said why it was skipped.
  noLogReadable = !anyReadable && !detected.empty() && !stopRequested;
  if (files.count == 0) {
    CreateDayIntervals(&info, 0, 0);
    CloseFilteredOutput();
    return 0;
  }

  vArray<vOneTempFileSrc*>& sorted = files.itemPtrs;
  if (files.count > 1) SortFileSpans(sorted);
  for (int k = 1; k < sorted.count; ++k)
    if (sorted.data[k]->firstTime == sorted.data[k - 1]->firstTime) sorted.data[k]->skip = 1;

  const vOneTempFileSrc* firstFile = sorted.data[0];
  const vOneTempFileSrc* lastFile = sorted.data[sorted.count - 1];
  if (detectOnly) {
    filter.detectedLoDate = firstFile->firstTime;
    filter.detectedHiDate = lastFile->lastTime;
    ShellProgress("Ok", 100);
    CloseFilteredOutput();
    return 0;
  }

  if (filter.autoDetectTimeRange) {
    double start = firstFile->firstTime;
    const double end = lastFile->lastTime;
    if (end - start > kMaxAutoRangeDays) {
      start = end - kMaxAutoRangeDays;
      ShellMessage(Tr("Too much data to analyze"));
      ShellMessage(Tr("Forced last 1 year to analyze (use time range to adjust)"));
    }
    filter.loDate = start;
    filter.hiDate = end;
  }
  CreateDayIntervals(&info, filter.loDate, filter.hiDate);
  filter.detectedLoDate = filter.loDate;
  filter.detectedHiDate = filter.hiDate;
  ShellProgress("Ok", 2);

  const int count = sorted.count;
  finishDaysAside_ = true;
  vVisitCollection* const rangeVisits = info.wholeRange.visitors;
  runVisitTimeoutKnown_ = rangeVisits && rangeVisits->module == this;
  if (runVisitTimeoutKnown_) runVisitTimeout_ = rangeVisits->MaxSessionTime();
  struct AsideEnds {
    vAModule* module;
    ~AsideEnds() {
      module->runVisitTimeoutKnown_ = false;
      module->finishDaysAside_ = false;
      module->dayFinisher_.Wait();
    }
  } asideEnds{this};
  std::optional<CountingHeap> countingHeap(std::in_place);
  for (int k = 0; k < count && !stopRequested; ++k) {
    vOneTempFileSrc* file = sorted.data[k];
    if (SpanOverlaps(file->firstTime, file->lastTime, filter.loDate, filter.hiDate)) {
      if (file->skip) {
        ShellMessage(Tr("Skipped (starts at the same time as another file): ") + file->name);
      } else if (file->reader->Open(file->name.c_str())) {
        ShellMessage(Tr("Parsing ") + file->name);
        file->lineFormat->ReadLogLines(file->reader, this);
        file->reader->Open(nullptr);
      } else {
        file->reader->Open(nullptr);
        ShellMessage(SkippedLogLine(file->name, WhyNoLogIn(file->name)));
      }
    }
    ShellProgress(Tr("Parsing log files ") + IntToStr(k) + Tr(" from ") + IntToStr(count), k * 90 / count);
  }

  countingHeap.reset();
  ShellProgress(Tr("Sorting data..."), 95);
  WaitForDayFinish();
  if (!stopRequested) Finish();
  ShellProgress(Tr("Finished."), 100);
  CloseFilteredOutput();
  return 0;
}
