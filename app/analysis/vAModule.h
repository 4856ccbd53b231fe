// vAModule: the one analysis module of the application. It owns the log
// readers, the line formats, the parse-rule database, the site settings, the
// source and target lists, the filter and the statistics. RunAnalysis finds
// the log files, orders them by time, settles the range, builds the day
// intervals and feeds every line through its format; each parsed line comes
// back through CatchRecord, where it is filtered and counted.
//
// The counting (CatchRecord, CountHit and their helpers) lives in
// vAModuleCount.cpp behind the module's counting run (CountingRun.h), the
// visits in vAModuleVisits.cpp and the finishing in vAModuleFinish.cpp; the
// run and the construction in vAModule.cpp, its parsing of the files in
// vAModuleParse.cpp; the detection of the files and their time spans in
// vAModuleDetect.cpp (vDetectedFile.h); the day intervals in vAModuleDays.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/services/Dfile.h"
#include "app/analysis/FilteredOutput.h"
#include "app/analysis/RunCountries.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAddressKeys.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/analysis/vLogFilter.h"
#include "app/analysis/vParseHelper.h"
#include "app/analysis/vRecordCatcher.h"
#include "app/statistics/vAInfo.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/WideString.h"

class CountingRun;
class vCommonTxtSource;
class vFieldProvider;
class vOneTempFileSrc;
class vOneTimeIntervalInterest;
class vOneVisit;
class vOptStr;
class vSourceFilesLister;
class vVisitCollection;
struct vDetectedFile;

class vAModule : public vRecordCatcher {
public:
  // Set by the Stop command (and by a stop signal, StopSignals.h), cleared at
  // the start of every run that no such signal stopped; polled between files
  // and by ReadLogLines at every line end (through stopFlag), on the
  // reading's threads too. The counting sets kStopToStartAgain where a
  // parsing is to stop and be made again at once (ParseFiles), never over a
  // Stop.
  std::atomic<uint8_t> stopRequested{0};
  static constexpr uint8_t kStopToStartAgain = 2;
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
  // The filtered outputs the runs wrote, each remembered when its run closes
  // it: an output that a source mask lists may be made anew only while it is
  // one of them.
  vFilteredOutputMemory outputMemory;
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
  // kRunRefused when the settings would have the run destroy one of its logs,
  // named whole or listed through a mask and not a run's own output (a
  // message line says which; nothing was done), 0 for every other ending
  // (analysed, none usable, detect-only, stopped).
  int RunAnalysis(vSourceFilesLister* lister, bool detectOnly);
  // The first reader (in list order) that takes the name; null when none does.
  vCommonTxtSource* ChooseReader(const char* name);
  // The first format whose sniff test accepts the open reader's content.
  vFieldProvider* ChooseLineFormat(vCommonTxtSource* reader);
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
  bool SecondStageWouldPay() override;
  // The visits that storing took out of the visit lists written into their
  // stores a few at a time: the whole range's, and the day's when no second
  // stage counts the days; the day's on the second stage.
  bool UseSpareTime() override;
  bool UseSpareTimeSecondStage() override;
  // End of the input: the statistics' final pass.
  void Finish() override;
  // Whether the visit being opened fails as if memory ran out
  // (RunOptions::failVisitOpening); any thread.
  bool FailsVisitOpening();
  // How often the last run's counting came back to a day it had finished
  // already and opened it again.
  int64_t DaysReopened() const;
  // How many of the last parsing's files had their periods and days counted
  // on a second stage begun during their reading.
  int SecondStagesBegunLate() const;

private:
  // Owns the file that filteredOutput points at during a run.
  dFile filteredOutputFile_;
  // What the counting shares between records, threads and days.
  std::unique_ptr<CountingRun> counting_;
  // The lister's files with their readers, formats and time spans; stops
  // early when Stop is asked. Compressed logs are read to their ends side
  // by side; with `spanMayWait`, the one that starts last, a log that no run
  // has read to its end yet, gets its span from its reading instead
  // (spanLater).
  std::vector<vDetectedFile> DetectFiles(vSourceFilesLister* lister, bool spanMayWait);
  // The run's parsing once the files and their spans are known, in the order
  // and range they give (FileParsing, vAModuleParse.cpp). With `startAgain`
  // (which makes the statistics as the run began them), when the range
  // comes from the files, it is settled from the records read: false when
  // what the parsing counted is not what that range takes in, or the span
  // of the file read last, found from its reading (`waiting`, started from
  // its first bytes `head`), does not give what the parsing assumed, and the
  // run must be made again with what was found; such a parsing stops as
  // soon as its first file opens with a stray group of records and begins
  // again, its span starting after that group. Without, the range is the
  // one the last such parsing's records gave.
  class FileParsing;
  bool ParseFiles(vDualList<vOneTempFileSrc>& files, vOneTempFileSrc* waiting, std::string head,
                  const std::function<void()>& startAgain);
  void OpenFilteredOutput();
  void CloseFilteredOutput();
};

// The options of the module an interval or a collection counts for; the
// machine's without one.
inline const RunOptions& RunOptionsOf(const vAModule* module) {
  return module ? module->runOptions : MachineRunOptions();
}

// One log file queued by a run.
class vOneTempFileSrc {
public:
  AnsiString name;
  double firstTime = 0;
  double lastTime = 0;
  // The earliest and latest time of its records a parsing read; 0 when none.
  double readFirst = 0;
  double readLast = 0;
  // Set when the parsing that settles the range read its records.
  bool recordsNoted = false;
  vCommonTxtSource* reader = nullptr;     // not owned
  vFieldProvider* lineFormat = nullptr;   // not owned

  vOneTempFileSrc() = default;
  vOneTempFileSrc(const AnsiString& fileName, double first, double last, vCommonTxtSource* fileReader,
                  vFieldProvider* format)
      : name(fileName), firstTime(first), lastTime(last), reader(fileReader), lineFormat(format) {}
  ~vOneTempFileSrc() = default;
};

// What RunAnalysis answers when it refused to start.
constexpr int kRunRefused = 2;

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
// Drops the days that CreateDayIntervals(from, to) would not make (the
// days of a wider range the counting took, left empty) and numbers the rest
// anew, the cached date index with them. False, the series as it was, when
// a day to drop holds a hit.
bool KeepDayIntervals(vAInfo* info, double from, double to);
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
// ReopenInterval for a finished interval whose visits are packed, in part:
// they stay packed, what its finishing counted stands, and each visit a
// request goes on with is listed again beside the store, taken back from
// what was counted (TakeBackFinishedVisit); FinishInterval then closes and
// counts only the visits listed (FinishIntervalBeside).
void ReopenIntervalBeside(vOneTimeIntervalInterest* interval);
// A closed visit of such an interval opened again for a request, its figures
// taken off its country and host rows.
void TakeBackFinishedVisit(vOneVisit* visit);
void FinishIntervalBeside(vOneTimeIntervalInterest* interval);
void CloseAllVisits(vVisitCollection* visits);
// The country of an address, as the run's parse helper looks it up (0 without one).
int CountryOf(uint32_t address);
void FinishSearchPhrases(vOneTimeIntervalInterest* interval);
void CountVisitCountries(vOneTimeIntervalInterest* interval);
void CountVisitHosts(vOneTimeIntervalInterest* interval);
// The browsers and systems of visits whose client texts these are, in
// opening order, counted afresh.
void CountVisitClients(vOneTimeIntervalInterest* interval, std::span<const vOptStr* const> clients);
void SortIntervalCollections(vOneTimeIntervalInterest* interval);
void SortIntervalRobots(vOneTimeIntervalInterest* interval);
WideString DecodeUrlText(const AnsiString& text);
bool DecodeUtf8(const AnsiString& bytes, WideString& out);
