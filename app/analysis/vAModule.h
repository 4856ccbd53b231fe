// vAModule: the one analysis module of the application. It owns the log
// readers, the line formats, the parse-rule database, the site settings, the
// source and target lists, the filter and the statistics. RunAnalysis finds
// the log files, orders them by time, settles the range, builds the day
// intervals and feeds every line through its format; each parsed line comes
// back through CatchRecord, where it is filtered and counted.
//
// The counting (CatchRecord, CountHit and their helpers), the visits and the
// finishing live in their own files (vAModuleCount.cpp, vAModuleVisits.cpp,
// vAModuleFinish.cpp); the run and the construction in vAModule.cpp; the
// detection of the files and their time spans in vAModuleDetect.cpp; the day
// intervals in vAModuleDays.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/services/Dfile.h"
#include "QolnLib/speed/KeptThread.h"
#include "app/analysis/HitKeys.h"
#include "app/analysis/PeriodAddressSets.h"
#include "app/analysis/RunCountries.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/SharedTextTable.h"
#include "app/analysis/vAddressKeys.h"
#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vLogFilter.h"
#include "app/analysis/vParseHelper.h"
#include "app/analysis/vRecordCatcher.h"
#include "app/analysis/vRunMessages.h"
#include "app/statistics/SharedTextPool.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "app/statistics/vOptStr.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vSourceFilesLister.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/WideString.h"

class vOneTempFileSrc;
class vOneVisit;
class vVisitCollection;

// One listed file as the detection of a run found it: its reader and format
// (null when it is no log the run can read), the times its lines span (0
// when not found), and the message lines its reading gave, shown in the
// lister's order.
struct vDetectedFile {
  AnsiString name;
  vCommonTxtSource* reader = nullptr;  // not owned
  vFieldProvider* format = nullptr;    // not owned
  double first = 0;
  double last = 0;
  // A reader of its own when the span is read beside other files' spans.
  std::unique_ptr<vCommonTxtSource> asideReader;
  // Set on a compressed log whose span is found from its reading: `first`
  // holds what its head tells, `head` the bytes it was read from.
  bool spanLater = false;
  std::string head;
  std::unique_ptr<vRunMessageQueue> messages = std::make_unique<vRunMessageQueue>();
};

// Why a listed file gives a run no log lines, for its message line: the
// system's reason when it cannot be opened or read, that it is empty, or that
// it is no log format this program reads.
AnsiString WhyNoLogIn(const AnsiString& name);
// The message line of a log file a run skips.
AnsiString SkippedLogLine(const AnsiString& name, const AnsiString& why);

class vAModule : public vRecordCatcher {
public:
  // Set by the Stop command (and by a stop signal, StopSignals.h), cleared at
  // the start of every run that no such signal stopped; polled between files
  // and by ReadLogLines at every line end (through stopFlag), on the
  // reading's threads too.
  std::atomic<uint8_t> stopRequested{0};
  vDualList<vCommonTxtSource> readers;       // vGzReader, then vTextReader
  vDualList<vFieldProvider> lineFormats;     // vApAnalyzer, then vWAnalyzer
  vParseHelper parseHelper;
  vCustomSiteSettings siteSettings;
  vLogSourcer logSourcer;                    // "logSrc", "LS", "%LOG_FOLDER%"
  vRepTargeter repTargeter;                  // "repTrg", "RT", "%REP_FOLDER%", "default"
  vLogFilter filter;                         // "filter"
  vAInfo info;
  AnsiString projectFileName;
  // Set by a run that found files of which none could be read as a log (each
  // has its message line); cleared at the start of every run.
  bool noLogReadable = false;
  // The filtered-output file while a run writes one; null at every other time.
  dFile* filteredOutput = nullptr;
  // Keys of client addresses that are not IPv4, shared by every format so a
  // client keeps its key across files; installed from a run's start until the
  // next run, since the report is built after the run.
  vAddressKeys addressKeys;
  // The countries of the clients, as the finishing of this run's days and
  // whole range looked them up; emptied at the start of every run.
  RunCountries finishCountries;
  // How its runs read, detect, count and finish where the machine would
  // otherwise choose; the program takes the machine's choices.
  const RunOptions runOptions;

  explicit vAModule(const RunOptions& options = RunOptions());
  ~vAModule() override;
  vAModule(const vAModule&) = delete;
  vAModule& operator=(const vAModule&) = delete;

  // One run over the lister's files. 1 when the lister named no file at all,
  // 0 for every other ending (analysed, none usable, detect-only, stopped).
  int RunAnalysis(vSourceFilesLister* lister, bool detectOnly);
  // The first reader (in list order) that takes the name; null when none does.
  vCommonTxtSource* ChooseReader(const char* name);
  // The first format whose sniff test accepts the open reader's content.
  vFieldProvider* ChooseLineFormat(vCommonTxtSource* reader);
  // The lister's files with their readers, formats and time spans; stops
  // early when Stop is asked. Compressed logs are read to their ends side
  // by side; with `spanMayWait`, the one that starts last, a log that no run
  // has read to its end yet, gets its span from its reading instead
  // (spanLater).
  std::vector<vDetectedFile> DetectFiles(vSourceFilesLister* lister, bool spanMayWait = false);
  // The file in which the readers keep what they remember of settled logs
  // from one run of the program to the next (the tails of compressed logs);
  // empty, as it starts, keeps it for the life of the process.
  void SetTailStore(const AnsiString& path);

  // One parsed line: filtered, written to the filtered output, counted.
  void CatchRecord(vFieldProvider* record) override;
  bool TakesRecordCopies() const override { return true; }
  // The robot test and the record's look-up keys.
  void PrepareRecord(vFieldProvider* record) override;
  // The counting of each record's periods and day, on a thread of its own
  // during a run.
  bool BeginSecondStage() override;
  void CatchRecordSecondStage(vFieldProvider* record) override;
  void EndSecondStage() override;
  // Whether the visit being opened fails as if memory ran out
  // (RunOptions::failVisitOpening); any thread.
  bool FailsVisitOpening();
  // The visits that storing took out of the visit lists written into their
  // stores a few at a time: the whole range's, and the day's when no second
  // stage counts the days; the day's on the second stage.
  bool UseSpareTime() override;
  bool UseSpareTimeSecondStage() override;
  // End of the input: the statistics' final pass.
  void Finish() override;

private:
  // Owns the file that filteredOutput points at during a run.
  dFile filteredOutputFile_;
  // Visits opened, counted only while an opening is to fail.
  std::atomic<int> visitOpenings_{0};
  // The run's parsing once the files and their spans are known, in the order
  // and range they give (FileParsing, vAModuleParse.cpp): false when the span
  // of the file read last, found from its reading (`waiting`, started from
  // its first bytes `head`), does not give what the parsing assumed, and the
  // run must be made again with it.
  class FileParsing;
  bool ParseFiles(vDualList<vOneTempFileSrc>& files, vOneTempFileSrc* waiting, std::string head);
  // While the file read last has no known end (its span comes from its
  // reading), the days are made as the counting reaches them, up to
  // `bound`; a look-up that needs to know which day is the last has the
  // span read from the file at once (`resolve`, which makes the days up to
  // its end). Only the thread that counts the days reads them meanwhile.
  struct OpenDays {
    bool open = false;
    double bound = 0;
    std::function<void()> resolve;
    // The day thread's: the span was read, and the latest day a record went to.
    bool resolved = false;
    int latestDay = -1;
  };
  OpenDays openDays_;
  // While set, the latest record time within [loDate, hiDate] the filter met.
  bool watchTimes_ = false;
  double latestInRange_ = 0;
  // DayOfRecord's look-up while the days are open at their end.
  int OpenDayIndexOf(double time);
  // Each agent text of the run: one copy shared by the records and visits
  // that name it, and its robot id once the robot test asked for it.
  struct AgentFacts {
    static constexpr int kNotAsked = -2;
    std::shared_ptr<const vOptStr> text;
    mutable std::atomic<int> robotId{kNotAsked};
  };
  SharedTextTable<AgentFacts> agents_;
  // Agent copies for visits when the table above is full (a log of endless
  // distinct agents).
  SharedTextPool agentTexts_;
  // The five URL kinds of a URI (one bit each) by its last bytes: as many as
  // the longest configured suffix has, and at least four, which decide alone.
  SharedTextTable<int> urlKinds_;
  std::atomic<size_t> urlKindTail_{0};
  // The search engine of each referrer host (-1: none).
  SharedTextTable<int> referrerEngines_;
  // The agent facts of the record (null when the table is full) and its robot
  // id when the filter leaves robots out; any thread.
  void LookUpAgent(vFieldProvider* record);
  // A day that the counting has left is finished on a thread of its own while
  // the counting goes on into the next: a day's finishing touches only that
  // day. At most one is in flight; it is waited for before its day is counted
  // again, before the final pass and whenever a run ends.
  // Only a run finishes days aside; a caller that counts records itself sees
  // each day finished as soon as the counting leaves it.
  bool finishDaysAside_ = false;
  // Kept from day to day and for the days still open at the end.
  KeptThread dayFinisher_;
  vOneTimeIntervalInterest* finishingDay_ = nullptr;
  std::exception_ptr dayFinishFailure_;
  // Set while the days are counted on the second stage (BeginSecondStage..EndSecondStage):
  // from then the periods and the day state below (info.curDate, the day
  // finishing) are that thread's.
  bool secondStageActive_ = false;
  // The visit time-out of this module's visits, asked of the settings once
  // for a run's counting instead of for every record; only while set.
  bool runVisitTimeoutKnown_ = false;
  double runVisitTimeout_ = 0;
  // The address sets of the periods, kept as bits of run-wide address numbers.
  // Written for every line by the stage that counts the periods, while the
  // others read the flags above: on cache lines of its own.
  alignas(vAInfo::kCountingLine) PeriodAddressSets periodAddresses_;
  // The whole range's rows by the numbers of the texts counted in them, for
  // the stage that counts those rows (RangeRows::anchors).
  std::unique_ptr<RowAnchors> rangeAnchors_;
  void AnchorRows(const HitKeys& keys, RangeRows& found);
  // The counting goes on in `day` (null: in none): the day it leaves is
  // finished aside, a finished one opened again. False without a day.
  bool EnterDay(vOneTimeIntervalInterest* day);
  // `found`: the whole range's rows of the record, when this thread counted them.
  void CountDay(vFieldProvider* record, vOneTimeIntervalInterest* day, int64_t traffic, HitKeys& keys,
                RangeRows* found);
  // The day of a time (null outside every day), found from the last one's;
  // the thread that counts the days asks it.
  vOneTimeIntervalInterest* DayOf(double time);
  // DayOf the record's time, from the day its preparing found when it did.
  vOneTimeIntervalInterest* DayOfRecord(const vFieldProvider* record);
  // The hour, weekday, month and day of month of a record.
  void CountPeriods(const vFieldProvider::Calendar& calendar, uint32_t address, int64_t traffic, bool direct);
  void FinishDayAside(vOneTimeIntervalInterest* day);
  // A day of a run finished, its visits packed.
  void FinishDayOfRun(vOneTimeIntervalInterest* day);
  void WaitForDayFinish();
  void OpenFilteredOutput();
  void CloseFilteredOutput();
};

// One log file queued by a run.
class vOneTempFileSrc {
public:
  AnsiString name;
  uint8_t skip = 0;  // 1: not parsed (same start time as the file before it)
  double firstTime = 0;
  double lastTime = 0;
  vCommonTxtSource* reader = nullptr;     // not owned
  vFieldProvider* lineFormat = nullptr;   // not owned

  vOneTempFileSrc() = default;
  vOneTempFileSrc(const AnsiString& fileName, double first, double last, vCommonTxtSource* fileReader,
                  vFieldProvider* format)
      : name(fileName), firstTime(first), lastTime(last), reader(fileReader), lineFormat(format) {}
  ~vOneTempFileSrc() = default;
};

// The longest range, in days, a run takes from the log files themselves.
constexpr double kMaxAutoRangeDays = 365.0;

// -1 when a lies before b, 1 when after, 0 when their spans overlap or touch.
int CompareFileSpans(const vOneTempFileSrc* a, const vOneTempFileSrc* b);
// Whether the span [first, last] and the range [lo, hi] overlap (closed
// intervals, either bound order).
bool SpanOverlaps(double first, double last, double lo, double hi);
// Orders the run's files by time span (a strict weak ordering that agrees
// with CompareFileSpans for files that do not overlap).
void SortFileSpans(vArray<vOneTempFileSrc*>& files);

// ---- day intervals ----
// Replaces the date series with one interval per day from the day of `from`
// while before `to` + 1 day, at most 10001 of them.
void CreateDayIntervals(vAInfo* info, double from, double to);
// Appends the days after the series' last (from the day of `from` when it
// is empty) while before `to` + 1 day, up to the same count.
void AppendDayIntervals(vAInfo* info, double from, double to);
constexpr int32_t kMaxDayIntervals = 10001;
// 1 = Sunday .. 7 = Saturday.
int WeekdayNumber(double time);

// ---- counting one record ----
// CatchRecord counts a record into the whole range and its day through
// CountHit (vAModuleCount.cpp), which takes the record's look-up keys
// besides the interval, the address and the record.
int FindDateIntervalIndex(vAInfo* info, double time);
// What FindDateIntervalIndex gives, its cached index kept alike, for a time
// that preparing found held by the one day `prepared` (or by none, -1).
int PreparedDateIntervalIndex(vAInfo* info, int prepared);
int SearchDateIntervals(vIntervalSeries& dates, double time);
bool IsTimeInInterval(double time, double start, double end);
char GetPageKind(vFieldProvider* record);
AnsiString GetUriExtension(const vOptStr& uri);
AnsiString GetUriFolder(const vOptStr& uri);
int CutAtQuery(char* text);
void WriteFilteredLine(vAModule* module, const char* line);

// ---- visits ----
// Bytes are 64-bit so that responses of 2 GiB and more keep their size.
vOneVisit* FindOrOpenVisit(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                           vOptStr* uri, double time);
void UpdateVisit(vOneVisit* visit, vOptStr* uri, int64_t bytes, double time);
void AccumulateVisit(vOneVisit* visit);
// A visit the finishing of its interval closed opens again as that closing
// found it: its totals become its open figures again. An open visit stays.
void ReopenVisit(vOneVisit* visit);

// ---- finishing ----
void FinishStatistics(vAInfo* info);
void FinishInterval(vOneTimeIntervalInterest* interval);
// A finished day that the counting comes back to (lines written late,
// overlapping files) is open again as it was before its finishing: its visits
// go on where they were, and what their closing counted (entry and exit
// pages, robots, the visit extremes) is forgotten, so that finishing it again
// counts each visit once, as it then stands. Nothing for an open interval.
void ReopenInterval(vOneTimeIntervalInterest* interval);
// The options of the module an interval or a collection counts for; the
// machine's without one.
inline const RunOptions& RunOptionsOf(const vAModule* module) {
  return module ? module->runOptions : MachineRunOptions();
}
void CloseAllVisits(vVisitCollection* visits);
void FinishSearchPhrases(vOneTimeIntervalInterest* interval);
void CountVisitCountries(vOneTimeIntervalInterest* interval);
void CountVisitHosts(vOneTimeIntervalInterest* interval);
void CountVisitBrowsers(vOneTimeIntervalInterest* interval);
void CountVisitSystems(vOneTimeIntervalInterest* interval);
void SortIntervalCollections(vOneTimeIntervalInterest* interval);
void SortIntervalRobots(vOneTimeIntervalInterest* interval);
WideString DecodeUrlText(const AnsiString& text);
bool DecodeUtf8(const AnsiString& bytes, WideString& out);
