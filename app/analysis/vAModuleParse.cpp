// The parsing of a run once its files and their spans are known: the files
// ordered, the range settled, each file's lines counted, and the statistics
// finished.
//
// When the range comes from the files, the span their first and last lines
// tell is where it starts, less a file far from the others that is stamped
// in the future or small (a stray file, guessed by the lines it holds); the
// records read then decide the range (RecordDays.h). The parsing counts
// what lies within that span and a gap's width around it, and no later than
// a day after the run's clock, notes the times of every record, and settles
// the range once all is read: when what it counted is what that range takes
// in, the days it made beyond the range go and the parsing stands. A file
// beyond the range is read all the same, its lines counted as left out,
// unless it lies before the last year of a group of files that surely holds
// no stray share of the lines: then it is named, not read, since the
// records could not keep it. Otherwise (records chained on beyond the gap, a
// cut to the last year that moved) the run is made again over the range
// found (vAModule::RunAnalysis). The compressed log read last may have no
// known end yet (its span comes from its reading), and a span may end in the
// future: until the reading ends the range's end stays open and its days are
// made as the counting reaches them.
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/CountingHeap.h"
#include "app/analysis/CountingRun.h"
#include "app/analysis/RecordDays.h"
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
  // The lines kept so far go with the parsing that gave them; those to
  // come are kept as before.
  void Drop() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  // The lines kept are shown, after `first`, or dropped with the parsing
  // that gave them.
  void Release(bool show, const std::vector<AnsiString>& first = {}) {
    if (!holding_) {
      if (show)
        for (const AnsiString& line : first) ShellMessage(line);
      return;
    }
    holding_ = false;
    SetShellLink(outer_);
    std::vector<AnsiString> lines;
    {
      std::lock_guard lock(mutex_);
      lines.swap(lines_);
    }
    if (!show) return;
    for (const AnsiString& line : first) ShellMessage(line);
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
  // started from `head`; null when every span is known. `startAgain`: the
  // module's statistics made as the run began them; given it, the range is
  // settled from what this parsing reads, and the parsing may begin again,
  // or be made again over it; otherwise a range from the files is the one an
  // earlier parsing's records gave.
  FileParsing(vAModule& module, vDualList<vOneTempFileSrc>& files, vOneTempFileSrc* waiting, std::string head,
              const std::function<void()>& startAgain)
      : module_(module),
        files_(files.itemPtrs),
        waiting_(waiting),
        head_(std::move(head)),
        startAgain_(startAgain),
        rangeFromFiles_(module.filter.autoDetectTimeRange),
        settling_(rangeFromFiles_ && (startAgain || waiting != nullptr)),
        clock_(RunClockOf(module.runOptions)),
        ahead_(clock_ + kFutureMarginDays),
        held_(settling_) {}
  // However the parsing ends, the reading's threads and the counting's run
  // settings go.
  ~FileParsing() {
    EndReading();
    countingHeap_.reset();
    EndCounting();
  }
  FileParsing(const FileParsing&) = delete;
  FileParsing& operator=(const FileParsing&) = delete;

  // The statistics of the files, or false when the range the records give
  // does not take in what the parsing counted, or the waiting file's span
  // does not give what the parsing took: the run is to be made again with
  // what was found.
  bool Run() {
    OrderFiles();
    SettleRange();
    BeginCounting();
    ParseEach();
    if (StoppedToStartAgain()) {
      // The first file opened with a stray group: the parsing begins again
      // with its span after that group. The reading's threads and batches
      // and the heap's room serve it as they are, so that such a group
      // costs little more than the same lines amid the log.
      startFrom_ = module_.counting_->StartAgainFrom();
      held_.Drop();
      EndCounting();
      startAgain_();
      SettleRange();
      BeginCounting();
      ParseEach();
    }
    EndReading();
    // The records and blocks of the reading went back to its threads' heaps;
    // their pages go back to the system before the finishing needs room.
    malloc_trim(0);
    if (settling_) {
      if (module_.stopRequested) {
        SettleStopped();
      } else if (!RangeStands()) {
        countingHeap_.reset();
        held_.Release(false);
        return false;
      }
    }
    held_.Release(true, cutLines_);
    // Records of the files read that the range leaves out (beyond a gap
    // from it, older than its last year, without a date), told in one line.
    if (rangeFromFiles_ && !module_.stopRequested && module_.counting_->RecordsOutsideRange() > 0)
      ShellMessage(Tr("Lines outside the analysed time range, not counted: ") +
                   IntToStr(module_.counting_->RecordsOutsideRange()));
    countingHeap_.reset();
    FinishStatistics();
    return true;
  }

private:
  // Whether the counting stopped the parsing to begin it again
  // (CountingRun::StartAgainFrom); the stop is taken back.
  bool StoppedToStartAgain() {
    uint8_t startAgain = vAModule::kStopToStartAgain;
    return settling_ && MayStartAgain() && module_.stopRequested.compare_exchange_strong(startAgain, 0);
  }
  // Given the means, until it began again once.
  bool MayStartAgain() const { return startAgain_ && startFrom_ == 0; }

  // In span order.
  void OrderFiles() {
    if (files_.count > 1) SortFileSpans(files_);
  }

  double SpanLo() const { return spanLo_; }
  double SpanHi() const { return spanHi_; }

  // The span of the files, less the files at its start or its end that lie
  // more than a gap from the rest and are stamped in the future or hold a
  // small share of the lines (a file of nothing but lines stamped wrong
  // beside the real log), each weighed by the lines it holds, not its bytes
  // on disk, so that a compressed log weighs what its lines weigh: those
  // are read all the same, and their records decide (RangeFromRecords).
  // And where the files that no records could keep end (ReadFrom).
  void GuessSpan() {
    spanLo_ = files_.data[0]->firstTime;
    spanHi_ = files_.data[files_.count - 1]->lastTime;
    readFrom_ = 0;
    size_t first = 0, last = size_t(files_.count - 1);
    if (files_.count > 1 && !waiting_ && rangeFromFiles_) {
      std::vector<TimeStretch> stretches;
      std::vector<double> least;
      for (int k = 0; k < files_.count; ++k) {
        const vOneTempFileSrc& file = *files_.data[k];
        const LogWeight weight = file.reader->ContentWeight(file.name.c_str());
        stretches.push_back({file.firstTime, file.lastTime, std::max<int64_t>(std::llround(weight.lines), 1), false});
        least.push_back(weight.leastLines);
      }
      std::tie(first, last) = KeptStretches(stretches, kRecordGapDays, false, clock_);
      spanLo_ = files_.data[first]->firstTime;
      spanHi_ = files_.data[last]->lastTime;
      for (size_t k = first; k < last; ++k) spanHi_ = std::max(spanHi_, files_.data[k]->lastTime);
      readFrom_ = ReadFrom(stretches, least);
    }
    // After the stray group an earlier parsing found at the start.
    if (settling_) spanLo_ = std::max(spanLo_, startFrom_);
    knownHi_ = spanHi_;
    if (spanLo_ <= ahead_ && spanHi_ > ahead_) {
      knownHi_ = 0;
      for (size_t k = first; k <= last; ++k)
        knownHi_ = std::max(knownHi_, KnownEnd(files_.data[k]->firstTime, files_.data[k]->lastTime));
    }
  }

  // Where a file ends, as far as the guess knows: one that ends ahead of
  // the clock ends no earlier than it starts.
  double KnownEnd(double first, double last) const { return last <= ahead_ ? last : std::min(first, ahead_); }

  // Where the guess may leave files unread, before a span cut to its last
  // year: only where no records could keep them, before the last year
  // counted back from the end (KnownEnd) of a group of files (chained as
  // records are, the future ones left out) that holds no stray share of the
  // lines even by the least they may hold. 0 where there is none: every
  // file is read, and the records decide.
  double ReadFrom(const std::vector<TimeStretch>& stretches, const std::vector<double>& least) const {
    const std::vector<StretchGroup> groups = ChainStretches(stretches, kRecordGapDays);
    const size_t present = GroupsUpToTheClock(groups, stretches, clock_);
    double total = 0, end = 0;
    for (size_t g = 0; g < present; ++g) total += double(groups[g].weight);
    for (size_t g = 0; g < present; ++g) {
      double groupLeast = 0, groupEnd = 0;
      for (size_t k = groups[g].begin; k <= groups[g].end; ++k) {
        groupLeast += least[k];
        groupEnd = std::max(groupEnd, KnownEnd(stretches[k].first, stretches[k].last));
      }
      if (groupLeast * double(kStrayShareDivisor) >= total) end = std::max(end, groupEnd);
    }
    return end > 0 ? end - kMaxAutoRangeDays : 0;
  }

  // The files a parsing over the range found reads from: all unless it was
  // cut to its last year.
  static double ReadFrom(const RangeFound& found) { return found.cut ? found.lo : 0; }

  // Whether a parsing over [lo, hi] reads the file: when it overlaps the
  // range, or, with the range from the files, unless it ends before
  // `readFrom` (a file beyond a gap from the rest is read, its records
  // counted as left out).
  bool WouldRead(const vOneTempFileSrc& file, double last, double lo, double hi, double readFrom) const {
    const auto [first, lastKnown] = ExtentOf(file, last);
    if (SpanOverlaps(first, lastKnown, lo, hi)) return true;
    return rangeFromFiles_ && !(lastKnown < readFrom);
  }

  // The files that a range cut to its last year leaves unread, each named.
  std::vector<AnsiString> NotReadLines(const RangeFound& found) const {
    std::vector<AnsiString> lines;
    for (int k = 0; k < files_.count; ++k) {
      const vOneTempFileSrc& file = *files_.data[k];
      if (!WouldRead(file, file.lastTime, found.lo, found.hi, ReadFrom(found)))
        lines.push_back(Tr("Log file outside the analysed time range, not read: ") + file.name);
    }
    return lines;
  }

  // The spans of the files whose records the parsing that settled the range
  // did not read.
  std::vector<UnreadSpan> UnreadSpans() const {
    std::vector<UnreadSpan> spans;
    for (int k = 0; k < files_.count; ++k) {
      const vOneTempFileSrc& file = *files_.data[k];
      if (!file.recordsNoted) spans.push_back({file.firstTime, file.lastTime});
    }
    return spans;
  }

  // The range the parsing counts, and its days. Settling, the files' span
  // and a gap around it, no more than the last year of the span allows, and
  // none of it ahead of the clock, unless the whole span is; the waiting
  // file starts after every other, so it is the last: until it is read, or
  // where the span ends ahead of the clock, the range ends as late as it
  // can without being cut. Otherwise the range an earlier parsing's records
  // gave.
  void SettleRange() {
    vLogFilter& filter = module_.filter;
    endOpen_ = waiting_ != nullptr;
    GuessSpan();
    if (settling_) {
      // A span that starts at midnight gets no days before it: a record at
      // that very time would count in the day before, which the range
      // settled would not have.
      double lo = SpanLo() == std::floor(SpanLo()) ? SpanLo() : SpanLo() - kRecordGapDays;
      const bool byClock = SpanLo() <= ahead_;
      endOpen_ = endOpen_ || (byClock && SpanHi() > ahead_);
      // Cut to the last year of the span as far as its end is known; files
      // before are left unread only where no records could keep them
      // (ReadFrom).
      const double cutAt = knownHi_ - kMaxAutoRangeDays;
      readFrom_ = cutAt > lo ? std::min(cutAt, readFrom_) : 0;
      lo = std::max(lo, cutAt);
      const double hi = endOpen_ ? std::max(lo + kMaxAutoRangeDays, knownHi_ + kRecordGapDays)
                                 : SpanHi() + kRecordGapDays;
      filter.loDate = std::max(lo, kFirstDatedTime);
      filter.hiDate = byClock ? std::min(hi, ahead_) : hi;
      for (int k = 0; k < files_.count; ++k) files_.data[k]->recordsNoted = false;
    } else if (rangeFromFiles_) {
      const RangeFound found = RangeFromRecords(SpanLo(), SpanHi(), module_.counting_->RecordDaysRead(),
                                                kRecordGapDays, kMaxAutoRangeDays, clock_, UnreadSpans());
      for (const AnsiString& line : RangeLines(found)) ShellMessage(line);
      filter.loDate = found.lo;
      filter.hiDate = found.hi;
      readFrom_ = ReadFrom(found);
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

  // The cut to the last year told, and the files it leaves unread named.
  std::vector<AnsiString> RangeLines(const RangeFound& found) const {
    if (!found.cut) return {};
    std::vector<AnsiString> lines{Tr("Too much data to analyze"),
                                  Tr("Forced last 1 year to analyze (use time range to adjust)")};
    for (const AnsiString& line : NotReadLines(found)) lines.push_back(line);
    return lines;
  }

  // What the counting takes for the run (CountingRun::BeginParsing); while
  // the range's end is open, the days are made up to its end so far.
  void BeginCounting() {
    parsed_.assign(size_t(files_.count), 0);
    module_.counting_->BeginParsing(endOpen_, module_.filter.hiDate);
    if (rangeFromFiles_) module_.counting_->WatchRecordTimes(settling_, clock_);
    counting_ = true;
    if (!countingHeap_) countingHeap_.emplace(module_.info.dates.count);
  }

  // The earliest and latest times known of a file: its ends', and what an
  // earlier parsing read of it.
  static std::pair<double, double> ExtentOf(const vOneTempFileSrc& file, double last) {
    double first = file.firstTime;
    if (file.readFirst != 0 && file.readFirst < first) first = file.readFirst;
    if (file.readLast > last) last = file.readLast;
    return {first, last};
  }

  // Each file that overlaps the range and is not skipped, its lines to the
  // module; the progress after each file, parsed or not.
  void ParseEach() {
    const vLogFilter& filter = module_.filter;
    const int count = files_.count;
    std::vector<uint8_t> reads(size_t(count), 0);
    int firstRead = -1, lastRead = -1;
    for (int k = 0; k < count; ++k) {
      const vOneTempFileSrc& file = *files_.data[k];
      reads[size_t(k)] = WouldRead(file, &file == waiting_ ? file.firstTime : file.lastTime, filter.loDate,
                                   filter.hiDate, readFrom_);
      if (!reads[size_t(k)]) continue;
      if (firstRead < 0) firstRead = k;
      lastRead = k;
    }
    for (int k = 0; k < count && !module_.stopRequested; ++k) {
      if (reads[size_t(k)]) {
        parsed_[size_t(k)] = 1;
        ParseFile(*files_.data[k], k == firstRead && MayStartAgain(), k == lastRead);
      }
      ShellProgress(Tr("Parsing log files ") + IntToStr(k) + Tr(" from ") + IntToStr(count), k * 90 / count);
    }
  }

  // `first`, `last`: the first file the parsing reads, whose start may
  // hold a stray group that stops the parsing, and the last, whose end may
  // hold one (CountingRun::BeginFileTimes).
  void ParseFile(vOneTempFileSrc& file, bool first, bool last) {
    if (file.reader->Open(file.name.c_str())) {
      ShellMessage(Tr("Parsing ") + ShownLogName(file.name));
      module_.counting_->BeginFileTimes(file.reader, first, last);
      if (settling_) file.recordsNoted = true;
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

  // The range the records read give, and whether the parsing stands with
  // it: it counted every record the range takes in and none it leaves out,
  // it read the files a parsing over that range would read, and the days it
  // made beyond the range hold nothing. Then those days go and the range is
  // the filter's.
  bool RangeStands() {
    if (waiting_ && !WaitingSpanStands()) return false;
    const RecordDays& days = module_.counting_->RecordDaysRead();
    const RangeFound found =
        RangeFromRecords(SpanLo(), SpanHi(), days, kRecordGapDays, kMaxAutoRangeDays, clock_, UnreadSpans());
    const RecordDays::Tally& inside = days.Inside();
    if (inside.count > 0 && (inside.earliest < found.lo || inside.latest > found.hi)) return false;
    if (days.AsideMayLieWithin(found.lo, found.hi)) return false;
    for (int k = 0; k < files_.count; ++k) {
      const vOneTempFileSrc& file = *files_.data[k];
      if (parsed_[size_t(k)] != uint8_t(WouldRead(file, file.lastTime, found.lo, found.hi, ReadFrom(found))))
        return false;
    }
    // A day being finished aside is not to be dropped from under its thread.
    module_.counting_->SettleDayFinishing();
    if (!KeepDayIntervals(&module_.info, found.lo, found.hi)) return false;
    if (endOpen_) AppendDayIntervals(&module_.info, found.lo, found.hi);
    TakeRange(found);
    return true;
  }

  // The waiting file's span, from its ends as its reading left them. It
  // stands when the file still starts after every other, so that the order
  // of the files is the one the parsing took.
  bool WaitingSpanStands() {
    double first = 0, last = 0;
    if (!(tailLength_ >= 0 && waiting_->lineFormat->SpanOfEnds(head_.data(), int(head_.size()), tail_, tailLength_,
                                                               &first, &last))) {
      ReadSpanNow(*waiting_);
      first = waiting_->firstTime;
      last = waiting_->lastTime;
    }
    // A head stamped ahead of the clock starts the span where the detection
    // found the first line that is not (vFieldProvider::ReadFileTimeSpan).
    waiting_->firstTime = std::min(first, waiting_->firstTime);
    waiting_->lastTime = last;
    if (last == 0) return false;
    for (int k = 0; k + 1 < files_.count; ++k)
      if (files_.data[k]->firstTime >= first) return false;
    return true;
  }

  // Stopped: the range takes in the span and what the counting got to,
  // within the range the parsing took (records set aside were never
  // counted), and the days made beyond it go where they hold nothing.
  void SettleStopped() {
    const vLogFilter& filter = module_.filter;
    const RecordDays::Tally& inside = module_.counting_->RecordDaysRead().Inside();
    const double spanHi = endOpen_ ? std::max(SpanLo(), module_.counting_->LatestInRange()) : SpanHi();
    RangeFound found{std::max(SpanLo(), filter.loDate), std::min(spanHi, filter.hiDate), filter.loDate > SpanLo()};
    if (inside.count > 0) {
      found.lo = std::min(found.lo, inside.earliest);
      found.hi = std::max(found.hi, inside.latest);
    }
    module_.counting_->SettleDayFinishing();
    if (KeepDayIntervals(&module_.info, found.lo, found.hi) && endOpen_)
      AppendDayIntervals(&module_.info, found.lo, found.hi);
    TakeRange(found);
  }

  void TakeRange(const RangeFound& found) {
    vLogFilter& filter = module_.filter;
    filter.loDate = filter.detectedLoDate = found.lo;
    filter.hiDate = filter.detectedHiDate = found.hi;
    // Told where a range settled beforehand tells it, before the files' lines.
    cutLines_ = RangeLines(found);
  }

  // The final pass, unless the run was stopped.
  void FinishStatistics() {
    ShellProgress(Tr("Sorting data..."), 95);
    module_.counting_->SettleDayFinishing();
    if (!module_.stopRequested) module_.Finish();
    ShellProgress(Tr("Finished."), 100);
  }

  // The formats' reading threads and records, kept from one file to the next.
  void EndReading() {
    for (int i = 0; i < module_.lineFormats.count; ++i) module_.lineFormats.itemPtrs.data[i]->EndReading();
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
  const std::function<void()> startAgain_;
  // Where the span starts after a stray group at its start, once the
  // parsing found one and began again (a record's time, never 0); until
  // then the first file's reading stops at such a group.
  double startFrom_ = 0;
  // The range's end stays open while the parsing reads (the waiting file,
  // a span that ends ahead of the clock).
  bool endOpen_ = false;
  // The range is found from the files (and the records read).
  const bool rangeFromFiles_;
  // This parsing settles that range from the records it reads.
  const bool settling_;
  // The run's clock (UTC): records stamped after it are no requests yet,
  // and those more than a day after it (`ahead_`) are never counted.
  const double clock_;
  const double ahead_;
  HeldMessages held_;
  // The range's cut to its last year, told once the range is settled.
  std::vector<AnsiString> cutLines_;
  // The span the files tell, less stray files (GuessSpan), and where it
  // ends as far as is known when it ends ahead of the clock.
  double spanLo_ = 0, spanHi_ = 0, knownHi_ = 0;
  // The files that end before this are not read (0: none).
  double readFrom_ = 0;
  // Which files (in order) were parsed.
  std::vector<uint8_t> parsed_;
  // What the reading of the waiting file tells of its end.
  char tail_[kTimeSpanHeadBytes];
  int tailLength_ = -1;
  bool counting_ = false;
  std::optional<CountingHeap> countingHeap_;
};

bool vAModule::ParseFiles(vDualList<vOneTempFileSrc>& files, vOneTempFileSrc* waiting, std::string head,
                          const std::function<void()>& startAgain) {
  return FileParsing(*this, files, waiting, std::move(head), startAgain).Run();
}
