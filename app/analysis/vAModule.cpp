#include "app/analysis/vAModule.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

static_assert(vGzReader::kTailWindow == kTimeSpanHeadBytes);

constexpr int kReportTypes = 6;

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

const vCustomSiteSettings* SettingsOfModule(const vAModule* module) { return &module->siteSettings; }

bool SpanOverlaps(double first, double last, double lo, double hi) {
  return IsBetween(first, lo, hi) || IsBetween(last, lo, hi) || IsBetween(lo, first, last) ||
         IsBetween(hi, first, last);
}

}  // namespace

vAModule::vAModule(const RunOptions& options) : info(this), runOptions(options) {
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
  // A path written on Windows ("rep_files\filtered.log") names the file
  // with "/" here, in the message line too.
  const AnsiString name(NormalizeSeparators(path.View()));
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

namespace {

// Message lines kept back while the parsing may yet be made again; progress
// goes on as it comes.
class HeldMessages final : public vShellLink {
public:
  explicit HeldMessages(bool hold) {
    if (hold) {
      outer_ = SetShellLink(this);
      holding_ = true;
    }
  }
  ~HeldMessages() override { Release(true); }
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  void SetProgress(const AnsiString& text, int percent) override {
    if (outer_) outer_->SetProgress(text, percent);
  }
  void AddLogMessage(const AnsiString& line) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  // The lines kept are shown, or dropped with the parsing that gave them.
  void Release(bool show) {
    if (!holding_) return;
    holding_ = false;
    SetShellLink(outer_);
    std::vector<AnsiString> lines;
    {
      std::lock_guard lock(mutex_);
      lines.swap(lines_);
    }
    if (show)
      for (const AnsiString& line : lines) ShellMessage(line);
  }

private:
  vShellLink* outer_ = nullptr;
  bool holding_ = false;
  std::mutex mutex_;
  std::vector<AnsiString> lines_;
};

}  // namespace

// The files of a run in their order, and the one (if any) whose span comes
// from its reading.
struct vAModule::RunFiles {
  vDualList<vOneTempFileSrc>& files;
  vOneTempFileSrc* waiting = nullptr;
  std::string head;  // the waiting file's, as its span was started from
};

int vAModule::RunAnalysis(vSourceFilesLister* lister, bool detectOnly) {
  filteredOutput = nullptr;
  noLogReadable = false;
  repTargeter.notReportFiles.clear();
  if (siteSettings.generateFilteredOutput && !detectOnly) OpenFilteredOutput();
  filter.UpdateMasks();
  // A stop signal that came before the run still stops it.
  stopRequested = StopSignalCaught() ? 1 : 0;
  WaitForDayFinish();
  const auto clearStatistics = [this] {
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
  // what the parsing took (filtered output, once written, is not made again).
  const bool spanMayWait = !detectOnly && !filteredOutput && filter.autoDetectTimeRange;
  vDualList<vOneTempFileSrc> files;
  RunFiles run{files, nullptr, {}};
  std::vector<vDetectedFile> detected = DetectFiles(lister, spanMayWait);
  for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->KeepRemembered();
  bool anyReadable = false;
  for (vDetectedFile& file : detected) {
    file.messages->Flush();
    if (!file.format) continue;
    if (file.first == 0 || (file.last == 0 && !file.spanLater)) {
      ShellMessage(Tr("No line with a time found, file skipped: ") + file.name);
      continue;
    }
    anyReadable = true;
    if (!filter.autoDetectTimeRange && !SpanOverlaps(file.first, file.last, filter.loDate, filter.hiDate)) continue;
    files.Add(new vOneTempFileSrc(file.name, file.first, file.last, file.reader, file.format));
    if (file.spanLater) {
      run.waiting = files.itemPtrs.data[files.count - 1];
      run.head = std::move(file.head);
    }
  }

  // Every file that was looked at has said why it was skipped.
  noLogReadable = !anyReadable && !detected.empty() && !stopRequested;
  if (files.count == 0) {
    CreateDayIntervals(&info, 0, 0);
    CloseFilteredOutput();
    return 0;
  }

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
  if (ParseFiles(run) != 0) {
    // The span found differs from what the parsing took: everything again,
    // with it, as the run would have parsed knowing it.
    WaitForDayFinish();
    clearStatistics();
    size_t month = 0;
    for (auto* node = info.months.first; node && month < monthYears.size(); node = node->next)
      node->item->year = monthYears[month++];
    vOneTempFileSrc* found = std::exchange(run.waiting, nullptr);
    files.UpdateIndex(files.itemPtrs);
    if (found->lastTime == 0) {
      ShellMessage(Tr("No line with a time found, file skipped: ") + found->name);
      for (int i = 0; i < files.count; ++i)
        if (files.itemPtrs.data[i] == found) files.DeleteRange(i, i);
    }
    if (files.count == 0) {
      CreateDayIntervals(&info, 0, 0);
    } else {
      ParseFiles(run);
    }
  }
  for (int i = 0; i < readers.count; ++i) readers.itemPtrs.data[i]->KeepRemembered();
  CloseFilteredOutput();
  return 0;
}

void vAModule::ReadSpanNow(vOneTempFileSrc& file) {
  std::unique_ptr<vCommonTxtSource> own = file.reader->NewSibling();
  vCommonTxtSource* reader = own ? own.get() : file.reader;
  if (reader->Open(file.name.c_str())) file.lineFormat->ReadFileTimeSpan(reader, &file.firstTime, &file.lastTime);
  reader->Open(nullptr);
}

int vAModule::ParseFiles(RunFiles& run) {
  vDualList<vOneTempFileSrc>& files = run.files;
  vOneTempFileSrc* const waiting = run.waiting;
  HeldMessages held(waiting != nullptr);
  vArray<vOneTempFileSrc*>& sorted = files.itemPtrs;
  if (files.count > 1) SortFileSpans(sorted);
  for (int k = 0; k < sorted.count; ++k) sorted.data[k]->skip = 0;
  for (int k = 1; k < sorted.count; ++k)
    if (sorted.data[k]->firstTime == sorted.data[k - 1]->firstTime) sorted.data[k]->skip = 1;

  const vOneTempFileSrc* firstFile = sorted.data[0];
  const vOneTempFileSrc* lastFile = sorted.data[sorted.count - 1];
  // The waiting file starts after every other, so it is the last: until it
  // is read, the range ends as late as it can without being cut.
  const bool endOpen = waiting != nullptr;
  if (filter.autoDetectTimeRange) {
    double start = firstFile->firstTime;
    const double end = endOpen ? start + kMaxAutoRangeDays : lastFile->lastTime;
    if (end - start > kMaxAutoRangeDays) {
      start = end - kMaxAutoRangeDays;
      ShellMessage(Tr("Too much data to analyze"));
      ShellMessage(Tr("Forced last 1 year to analyze (use time range to adjust)"));
    }
    filter.loDate = start;
    filter.hiDate = end;
  }
  if (endOpen) {
    info.dates.DeleteAll();
  } else {
    CreateDayIntervals(&info, filter.loDate, filter.hiDate);
  }
  filter.detectedLoDate = filter.loDate;
  filter.detectedHiDate = filter.hiDate;
  ShellProgress("Ok", 2);

  const int count = sorted.count;
  std::vector<uint8_t> parsed(size_t(count), 0);
  finishDaysAside_ = true;
  vVisitCollection* const rangeVisits = info.wholeRange.visitors;
  runVisitTimeoutKnown_ = rangeVisits && rangeVisits->module == this;
  if (runVisitTimeoutKnown_) runVisitTimeout_ = rangeVisits->MaxSessionTime();
  // The waiting file's span, when it had to be read before its reading ended.
  struct Resolved {
    bool read = false;
    double first = 0, last = 0;
    vRunMessageQueue messages;
  } resolved;
  watchTimes_ = endOpen;
  latestInRange_ = 0;
  openDays_ = OpenDays{};
  if (endOpen) {
    openDays_.open = true;
    openDays_.bound = filter.hiDate;
    openDays_.resolve = [this, waiting, &resolved] {
      vRunMessageQueue::Capture capture(resolved.messages);
      resolved.read = true;
      ReadSpanNow(*waiting);
      resolved.first = waiting->firstTime;
      resolved.last = waiting->lastTime;
      if (resolved.last != 0) AppendDayIntervals(&info, filter.loDate, std::min(resolved.last, openDays_.bound));
    };
  }
  struct AsideEnds {
    vAModule* module;
    ~AsideEnds() {
      module->runVisitTimeoutKnown_ = false;
      module->finishDaysAside_ = false;
      module->watchTimes_ = false;
      module->openDays_ = OpenDays{};
      module->dayFinisher_.Wait();
    }
  } asideEnds{this};
  // What the reading of the waiting file tells of its end.
  char tail[kTimeSpanHeadBytes];
  int tailLength = -1;
  std::optional<CountingHeap> countingHeap(std::in_place);
  for (int k = 0; k < count && !stopRequested; ++k) {
    vOneTempFileSrc* file = sorted.data[k];
    const double last = file == waiting ? file->firstTime : file->lastTime;
    if (SpanOverlaps(file->firstTime, last, filter.loDate, filter.hiDate)) {
      parsed[size_t(k)] = 1;
      if (file->skip) {
        ShellMessage(Tr("Skipped (starts at the same time as another file): ") + file->name);
      } else if (file->reader->Open(file->name.c_str())) {
        ShellMessage(Tr("Parsing ") + file->name);
        file->lineFormat->ReadLogLines(file->reader, this);
        if (file == waiting) {
          // The tail is the content's whatever its span turns out to be: kept
          // for later runs as a reading to the end for the span keeps it.
          tailLength = file->reader->TailReadSoFar(tail, kTimeSpanHeadBytes);
          if (tailLength >= 0) file->reader->RememberTail(tail, tailLength, kTimeSpanHeadBytes);
        }
        file->reader->Open(nullptr);
      } else {
        file->reader->Open(nullptr);
        ShellMessage(SkippedLogLine(file->name, WhyNoLogIn(file->name)));
      }
    }
    ShellProgress(Tr("Parsing log files ") + IntToStr(k) + Tr(" from ") + IntToStr(count), k * 90 / count);
  }
  resolved.messages.Flush();

  if (endOpen && !stopRequested) {
    // The waiting file's span, from its ends as its reading left them.
    double first = resolved.first, last = resolved.last;
    if (!resolved.read &&
        !(tailLength >= 0 && waiting->lineFormat->SpanOfEnds(run.head.data(), int(run.head.size()), tail,
                                                             tailLength, &first, &last))) {
      ReadSpanNow(*waiting);
      first = waiting->firstTime;
      last = waiting->lastTime;
    }
    waiting->firstTime = first;
    waiting->lastTime = last;
    // The parsing stands when the span found changes none of what it took:
    // the order of the files (the waiting one last, by itself), the range's
    // start, no cut, which files were parsed, and no record counted that
    // the range's real end leaves out.
    bool stands = last != 0;
    for (int k = 0; k + 1 < count && stands; ++k) stands = sorted.data[k]->firstTime < first;
    const double start = sorted.data[0]->firstTime;
    stands = stands && start == filter.loDate && last - start <= kMaxAutoRangeDays && latestInRange_ <= last;
    for (int k = 0; k < count && stands; ++k) {
      const vOneTempFileSrc* file = sorted.data[k];
      stands = parsed[size_t(k)] == uint8_t(SpanOverlaps(file->firstTime, file->lastTime, start, last));
    }
    // No day made past the range's real end.
    if (stands && info.dates.count > 0) stands = info.dates.itemPtrs.data[info.dates.count - 1]->startTime < last + 1.0;
    if (!stands) {
      countingHeap.reset();
      held.Release(false);
      return 1;
    }
    filter.hiDate = last;
    filter.detectedHiDate = last;
    AppendDayIntervals(&info, filter.loDate, last);
  } else if (endOpen) {
    // Stopped: the range ends where the counting got to.
    filter.hiDate = filter.detectedHiDate = latestInRange_ != 0 ? latestInRange_ : filter.loDate;
  }
  held.Release(true);

  countingHeap.reset();
  ShellProgress(Tr("Sorting data..."), 95);
  WaitForDayFinish();
  if (!stopRequested) Finish();
  ShellProgress(Tr("Finished."), 100);
  return 0;
}
