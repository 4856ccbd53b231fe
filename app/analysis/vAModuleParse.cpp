// The parsing of a run once its files and their spans are known: the files
// ordered, the range settled, each file's lines counted, and the statistics
// finished. The compressed log read last may have no known end yet (its span
// comes from its reading): until that reading ends the range's end stays
// open, and when the span found does not give what the parsing took, the
// run is made again with it (vAModule::RunAnalysis). The spans the files'
// ends tell only order the files and pick them: when the range comes from
// the files and records lie outside those spans (lines written late, files
// joined), the run is made again over the span of the records read.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/CountingHeap.h"
#include "app/analysis/CountingRun.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vDetectedFile.h"
#include "app/analysis/vFieldProvider.h"
#include "app/common/vShellLink.h"
#include "platform/rtl/SysUtils.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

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

// The file's span, read to its end now with a reader of its own.
void ReadSpanNow(vOneTempFileSrc& file) {
  std::unique_ptr<vCommonTxtSource> own = file.reader->NewSibling();
  vCommonTxtSource* reader = own ? own.get() : file.reader;
  if (reader->Open(file.name.c_str())) file.lineFormat->ReadFileTimeSpan(reader, &file.firstTime, &file.lastTime);
  reader->Open(nullptr);
}

}  // namespace

class vAModule::FileParsing {
public:
  // `waiting`: the file (one of `files`) whose span comes from its reading,
  // started from `head`; null when every span is known. `mayGoAgain`: the
  // parsing may be made again when records lie outside the files' spans.
  FileParsing(vAModule& module, vDualList<vOneTempFileSrc>& files, vOneTempFileSrc* waiting, std::string head,
              bool mayGoAgain)
      : module_(module),
        files_(files.itemPtrs),
        waiting_(waiting),
        head_(std::move(head)),
        endOpen_(waiting != nullptr),
        rangeFromFiles_(module.filter.autoDetectTimeRange),
        mayGoAgain_(mayGoAgain && rangeFromFiles_),
        held_(waiting != nullptr || mayGoAgain_) {}
  // However the parsing ends, the counting's run settings go.
  ~FileParsing() {
    countingHeap_.reset();
    EndCounting();
  }
  FileParsing(const FileParsing&) = delete;
  FileParsing& operator=(const FileParsing&) = delete;

  // The statistics of the files, or false when the waiting file's span does
  // not give what the parsing took, or records lay outside the files' spans
  // where that may send the parsing again: the run is to be made again with
  // what was found.
  bool Run() {
    OrderFiles();
    SettleRange();
    BeginCounting();
    ParseEach();
    if (!module_.stopRequested && ((endOpen_ && !WaitingSpanStands()) ||
                                   (mayGoAgain_ && module_.counting_->RecordOutsideSpan()))) {
      countingHeap_.reset();
      held_.Release(false);
      return false;
    }
    if (endOpen_ && module_.stopRequested) {
      // Stopped: the range ends where the counting got to.
      const double latest = module_.counting_->LatestInRange();
      module_.filter.hiDate = module_.filter.detectedHiDate = latest != 0 ? latest : module_.filter.loDate;
    }
    held_.Release(true);
    // Records of the files read that the range still leaves out (older than
    // its last year), told in one line.
    if (rangeFromFiles_ && !module_.stopRequested && module_.counting_->RecordsOutsideRange() > 0)
      ShellMessage(Tr("Lines outside the analysed time range, not counted: ") +
                   IntToStr(module_.counting_->RecordsOutsideRange()));
    countingHeap_.reset();
    FinishStatistics();
    return true;
  }

private:
  // In span order; a file that starts at the same time as the one before it
  // is skipped.
  void OrderFiles() {
    if (files_.count > 1) SortFileSpans(files_);
    for (int k = 0; k < files_.count; ++k) files_.data[k]->skip = 0;
    for (int k = 1; k < files_.count; ++k)
      if (files_.data[k]->firstTime == files_.data[k - 1]->firstTime) files_.data[k]->skip = 1;
  }

  // The range the files give when it is found from them, widened to take in
  // the records an earlier parsing read outside their spans, cut to its last
  // year, and its days. The waiting file starts after every other, so it is
  // the last: until it is read, the range ends as late as it can without
  // being cut, and its days are made as the counting reaches them.
  void SettleRange() {
    vLogFilter& filter = module_.filter;
    if (rangeFromFiles_) {
      double start = files_.data[0]->firstTime;
      double end = endOpen_ ? start + kMaxAutoRangeDays : files_.data[files_.count - 1]->lastTime;
      for (int k = 0; k < files_.count; ++k) {
        const vOneTempFileSrc* file = files_.data[k];
        if (file->readFirst != 0 && file->readFirst < start) start = file->readFirst;
        if (file->readLast > end) end = file->readLast;
      }
      spanLo_ = start;
      spanHi_ = end;
      if (end - start > kMaxAutoRangeDays) {
        start = end - kMaxAutoRangeDays;
        ShellMessage(Tr("Too much data to analyze"));
        ShellMessage(Tr("Forced last 1 year to analyze (use time range to adjust)"));
      }
      filter.loDate = start;
      filter.hiDate = end;
    }
    if (endOpen_) {
      module_.info.dates.DeleteAll();
    } else {
      CreateDayIntervals(&module_.info, filter.loDate, filter.hiDate);
    }
    filter.detectedLoDate = filter.loDate;
    filter.detectedHiDate = filter.hiDate;
    ShellProgress("Ok", 2);
  }

  // What the counting takes for the run (CountingRun::BeginParsing); while
  // the range's end is open, the days are made up to its end so far.
  void BeginCounting() {
    parsed_.assign(size_t(files_.count), 0);
    openBound_ = module_.filter.hiDate;
    module_.counting_->BeginParsing(endOpen_, openBound_, [this] { ResolveWaitingSpan(); });
    if (rangeFromFiles_) module_.counting_->WatchRecordTimes(spanLo_, spanHi_, mayGoAgain_);
    counting_ = true;
    countingHeap_.emplace();
  }

  // The waiting file's span, when a look-up needs it before its reading ended.
  void ResolveWaitingSpan() {
    vRunMessageQueue::Capture capture(resolved_.messages);
    resolved_.read = true;
    ReadSpanNow(*waiting_);
    resolved_.first = waiting_->firstTime;
    resolved_.last = waiting_->lastTime;
    if (resolved_.last != 0)
      AppendDayIntervals(&module_.info, module_.filter.loDate, std::min(resolved_.last, openBound_));
  }

  // Each file that overlaps the range and is not skipped, its lines to the
  // module; the progress after each file, parsed or not.
  void ParseEach() {
    const vLogFilter& filter = module_.filter;
    const int count = files_.count;
    for (int k = 0; k < count && !module_.stopRequested; ++k) {
      vOneTempFileSrc* file = files_.data[k];
      double first = file->firstTime;
      double last = file == waiting_ ? file->firstTime : file->lastTime;
      // What an earlier parsing read of the file counts too.
      if (file->readFirst != 0 && file->readFirst < first) first = file->readFirst;
      if (file->readLast > last) last = file->readLast;
      if (SpanOverlaps(first, last, filter.loDate, filter.hiDate)) {
        parsed_[size_t(k)] = 1;
        ParseFile(*file);
      }
      ShellProgress(Tr("Parsing log files ") + IntToStr(k) + Tr(" from ") + IntToStr(count), k * 90 / count);
    }
    resolved_.messages.Flush();
  }

  void ParseFile(vOneTempFileSrc& file) {
    if (file.skip) {
      ShellMessage(Tr("Skipped (starts at the same time as another file): ") + file.name);
    } else if (file.reader->Open(file.name.c_str())) {
      ShellMessage(Tr("Parsing ") + file.name);
      module_.counting_->BeginFileTimes();
      file.lineFormat->ReadLogLines(file.reader, &module_);
      // Kept for a parsing made again; this one picked the files already.
      file.readFirst = module_.counting_->FileTimes().first;
      file.readLast = module_.counting_->FileTimes().last;
      if (&file == waiting_) {
        // The tail is the content's whatever its span turns out to be: kept
        // for later runs as a reading to the end for the span keeps it.
        tailLength_ = file.reader->TailReadSoFar(tail_, kTimeSpanHeadBytes);
        if (tailLength_ >= 0) file.reader->RememberTail(tail_, tailLength_, kTimeSpanHeadBytes);
      }
      file.reader->Open(nullptr);
    } else {
      file.reader->Open(nullptr);
      ShellMessage(SkippedLogLine(file.name, WhyNoLogIn(file.name)));
    }
  }

  // The waiting file's span, from its ends as its reading left them. The
  // parsing stands when that span changes none of what it took: the order
  // of the files (the waiting one last, by itself), the range's start, no
  // cut, which files were parsed, no record counted that the range's real
  // end leaves out, and no day made past that end. When it stands, the
  // range ends there.
  bool WaitingSpanStands() {
    double first = resolved_.first, last = resolved_.last;
    if (!resolved_.read &&
        !(tailLength_ >= 0 && waiting_->lineFormat->SpanOfEnds(head_.data(), int(head_.size()), tail_, tailLength_,
                                                               &first, &last))) {
      ReadSpanNow(*waiting_);
      first = waiting_->firstTime;
      last = waiting_->lastTime;
    }
    waiting_->firstTime = first;
    waiting_->lastTime = last;
    const int count = files_.count;
    bool stands = last != 0;
    for (int k = 0; k + 1 < count && stands; ++k) stands = files_.data[k]->firstTime < first;
    vLogFilter& filter = module_.filter;
    const double start = files_.data[0]->firstTime;
    stands = stands && start == filter.loDate && last - start <= kMaxAutoRangeDays &&
             module_.counting_->LatestInRange() <= last;
    for (int k = 0; k < count && stands; ++k) {
      const vOneTempFileSrc* file = files_.data[k];
      stands = parsed_[size_t(k)] == uint8_t(SpanOverlaps(file->firstTime, file->lastTime, start, last));
    }
    const vIntervalSeries& days = module_.info.dates;
    if (stands && days.count > 0) stands = days.itemPtrs.data[days.count - 1]->startTime < last + 1.0;
    if (!stands) return false;
    filter.hiDate = last;
    filter.detectedHiDate = last;
    AppendDayIntervals(&module_.info, filter.loDate, last);
    return true;
  }

  // The final pass, unless the run was stopped.
  void FinishStatistics() {
    ShellProgress(Tr("Sorting data..."), 95);
    module_.counting_->SettleDayFinishing();
    if (!module_.stopRequested) module_.Finish();
    ShellProgress(Tr("Finished."), 100);
  }

  void EndCounting() {
    if (!counting_) return;
    counting_ = false;
    module_.counting_->EndParsing();
  }

  vAModule& module_;
  vArray<vOneTempFileSrc*>& files_;
  vOneTempFileSrc* const waiting_;
  // The waiting file's first bytes, as its span was started from.
  const std::string head_;
  const bool endOpen_;
  // The range is found from the files (and the records read).
  const bool rangeFromFiles_;
  const bool mayGoAgain_;
  // The range before its cut to the last year.
  double spanLo_ = 0, spanHi_ = 0;
  // The range's end while it is open.
  double openBound_ = 0;
  HeldMessages held_;
  // Which files (in order) were parsed.
  std::vector<uint8_t> parsed_;
  // The waiting file's span, when it had to be read before its reading ended.
  struct Resolved {
    bool read = false;
    double first = 0, last = 0;
    vRunMessageQueue messages;
  } resolved_;
  // What the reading of the waiting file tells of its end.
  char tail_[kTimeSpanHeadBytes];
  int tailLength_ = -1;
  bool counting_ = false;
  std::optional<CountingHeap> countingHeap_;
};

bool vAModule::ParseFiles(vDualList<vOneTempFileSrc>& files, vOneTempFileSrc* waiting, std::string head,
                          bool mayGoAgain) {
  return FileParsing(*this, files, waiting, std::move(head), mayGoAgain).Run();
}
