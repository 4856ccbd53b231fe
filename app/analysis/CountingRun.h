// CountingRun: the machinery behind a module's counting. The module owns one
// and hands it the records its formats give (vAModule::CatchRecord and the
// other catcher operations come here). It keeps what the counting of a run
// shares between its lines and its threads: the tables of agent texts, URL
// kinds and referrer engines, the periods' address sets, the whole range's
// rows by text number, the day finished on a thread of its own while the
// counting goes on into the next, the second counting stage, and the days
// made as the counting reaches them while the range's end is open.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "QolnLib/speed/KeptThread.h"
#include "app/analysis/DaysLeft.h"
#include "app/analysis/HitKeys.h"
#include "app/analysis/PeriodAddressSets.h"
#include "app/analysis/RecordDays.h"
#include "app/analysis/SharedTextTable.h"
#include "app/analysis/vFieldProvider.h"
#include "app/statistics/SharedTextPool.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vOptStr.h"

class vAModule;
class vCustomSiteSettings;
class vLogFilter;

class CountingRun {
public:
  explicit CountingRun(vAModule& module);
  // A day still being finished is waited for; its failure has nobody left
  // to tell.
  ~CountingRun();
  CountingRun(const CountingRun&) = delete;
  CountingRun& operator=(const CountingRun&) = delete;

  // At the start of every run: what the run before looked up goes.
  void Clear();

  // While a run parses its files (BeginParsing .. EndParsing): a day that the
  // counting leaves is finished on a thread of its own, and the visit
  // time-out is asked once. With `endOpen` (the file read last has no known
  // end: its span comes from its reading), the days are made as the
  // counting reaches them, up to `bound`, and the latest record time within
  // the filter's range is noted.
  void BeginParsing(bool endOpen, double bound);
  void EndParsing();
  double LatestInRange() const { return latestInRange_; }

  // While a run whose range comes from its files parses them (after
  // BeginParsing, until EndParsing): the records' times are watched against
  // the range, and with `tallyDays` noted day by day (RecordDays), those
  // within the range apart from those outside it, and those ahead of the
  // run's `clock` apart from both. The days noted stay until the next
  // parsing that notes them, so that a parsing made again takes its range
  // from them.
  void WatchRecordTimes(bool tallyDays, double clock);
  struct RecordTimes {
    // The earliest and latest dated record time of the file being read; 0
    // for none.
    double first = 0;
    double last = 0;
  };
  // A file's reading begins: its records' times are watched from here.
  // With `reader`, the file's reader, in a parsing that notes the days, a
  // record in the range that lies beyond a gap after every record in it so
  // far may start a stray group, so that such a group costs no second
  // parsing at either end of the time:
  // - in the last file the parsing reads (`last`), where what is left of
  //   the content from the record's line on is a small share of it
  //   (IsStrayShare), the record is set aside as one outside the range
  //   rather than counted; should the records keep it after all, the
  //   parsing is made again, as for any record set aside within the range
  //   they give;
  // - in the first (`first`), where what came before the record's line is
  //   such a share, the parsing is stopped (vAModule::kStopToStartAgain),
  //   to be made again with its span starting at the record
  //   (StartAgainFrom).
  void BeginFileTimes(const vCommonTxtSource* reader = nullptr, bool first = false, bool last = false) {
    fileTimes_ = RecordTimes{};
    watchedFile_ = {tallyDays_ ? reader : nullptr, first, last};
  }
  // Where the parsing stopped to be made again; 0 where it did not.
  double StartAgainFrom() const { return startAgainFrom_; }
  const RecordTimes& FileTimes() const { return fileTimes_; }
  // The records of the parsing whose time lies outside the range; a time
  // without a date lies outside every range.
  int64_t RecordsOutsideRange() const { return outsideRange_; }
  // The days of the records the last parsing that noted them read.
  const RecordDays& RecordDaysRead() const { return recordDays_; }

  // The module's record catching (vRecordCatcher).
  void CatchRecord(vFieldProvider* record);
  void PrepareRecord(vFieldProvider* record);
  bool BeginSecondStage();
  void CatchRecordSecondStage(vFieldProvider* record);
  void EndSecondStage();
  bool SecondStageWouldPay();
  bool UseSpareTime();
  bool UseSpareTimeSecondStage();
  void Finish();

  // Settles the finishing of days: waits for the day being finished aside
  // (throwing what failed it), and once the run is stopped finishes the
  // days the counting left as well, so a stopped run keeps the days it
  // moved past finished.
  void SettleDayFinishing();
  // Whether the visit being opened fails as if memory ran out
  // (RunOptions::failVisitOpening); any thread.
  bool FailsVisitOpening();
  // How often the counting of the last parsing opened a finished day again.
  int64_t DaysReopened() const { return daysReopened_; }
  // How many of the last parsing's files had their periods and days counted
  // on a second stage begun during their reading (SecondStageWouldPay).
  int SecondStagesBegunLate() const { return secondStagesBegunLate_; }

private:
  vAModule& module_;
  vAInfo& info;
  vLogFilter& filter;
  vCustomSiteSettings& siteSettings;

  // While the file read last has no known end, the days are made as the
  // counting reaches them (see BeginParsing). Only the thread that counts
  // the days reads them meanwhile.
  struct OpenDays {
    bool open = false;
    double bound = 0;
  };
  OpenDays openDays_;
  // While set, the latest record time within [loDate, hiDate] the filter met,
  // and the records' times as WatchRecordTimes asks.
  bool watchTimes_ = false;
  bool tallyDays_ = false;
  double latestInRange_ = 0;
  RecordTimes fileTimes_;
  int64_t outsideRange_ = 0;
  RecordDays recordDays_;
  // See BeginFileTimes: the file being read, and what a record in it
  // beyond a gap after every one counted does: true when it is set aside.
  struct WatchedFile {
    const vCommonTxtSource* reader = nullptr;
    bool first = false, last = false;
  };
  WatchedFile watchedFile_;
  double startAgainFrom_ = 0;
  bool SetsAsideAtAGap(const vFieldProvider& record);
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
  // the counting goes on: a day's finishing touches only that day. At most
  // one is in flight; it is waited for before its day is counted again,
  // before the final pass and whenever a run ends.
  // Only a run finishes days aside; a caller that counts records itself sees
  // each day finished as soon as the counting leaves it.
  bool finishDaysAside_ = false;
  // A run finishes a day it left only once the counting has stayed away
  // from it for some lines (linesAwayToFinish_): lines that go back and
  // forth between days (logs joined unsorted, lines written late around
  // midnight) would otherwise finish the day and open it again in full at
  // every switch. A day the counting came back to after finishing it waits
  // as many lines as it holds, and at least as long (unless the run's
  // options choose the lines): opening a day again and finishing it once
  // more cost about what its lines cost, so they are made at most once for
  // every as many lines counted elsewhere, however often late lines come
  // back to it. A large day the counting came back to before it was due
  // waits a sixteenth of its lines once left again: a line that comes back
  // while the day is being finished stops the counting until that finishing
  // ends, and a few lines a day early, spread thinly over the next day,
  // would otherwise cost that wait and a finishing in vain for every day.
  // Only a day of at most a visit for every four lines waits so: held on,
  // a day of clients seen once or twice would keep a visit in the list for
  // about every line and raise the peak. Those, and a day left for good,
  // are finished as soon as before, their visits packed.
  // Once the counting has come back to a day it left, a day of fewer lines
  // than it waits for waits kSmallDayTimes as long, whether it was come
  // back to or not: lines that reach back over many small days (a client
  // that hides behind one address, a slow site's long downloads) would
  // otherwise find most of them finished and open each again beside its
  // packed visits, and such days cost little held on. A log read in time
  // order never comes back, and finishes its days as soon as before.
  static constexpr uint64_t kLinesAwayToFinish = 4096;
  static constexpr uint64_t kReturnedShare = 16;
  static constexpr uint64_t kSmallDayTimes = 4;
  uint64_t linesAwayToFinish_ = kLinesAwayToFinish;
  // Set when the run's options chose the lines: then every day waits as many.
  bool linesAwayChosen_ = false;
  // The lines the counting of days took, each going to a day or to none.
  uint64_t linesIntoDays_ = 0;
  // The days the counting came back to after finishing them, by position,
  // and how often it did in the run; and the days it came back to before
  // they were due.
  std::vector<bool> reopenedDays_;
  std::vector<bool> returnedDays_;
  int64_t daysReopened_ = 0;
  // Whether the counting came back to any day it left, in this parsing:
  // only then is a day marked either way.
  bool DaysCameBack() const { return !returnedDays_.empty() || !reopenedDays_.empty(); }
  // How long the counting stays away from the day before finishing it.
  uint64_t LinesAwayToFinish(const vOneTimeIntervalInterest* day) const;
  // The earliest due of the days left; never while there are none.
  static constexpr uint64_t kNoneDue = DaysLeft::kNoneDue;
  uint64_t nextLeftDue_ = kNoneDue;
  // The counting goes on in another day (or in none).
  void SwitchDay(vOneTimeIntervalInterest* day);
  // nextLeftDue_ for the days left now.
  void SettleNextLeftDue();
  // The days left that are due, or all of them, finished aside.
  void FinishDaysLeft(bool all);
  void ForgetDaysLeft();
  // SettleDayFinishing without finishing what a stop leaves.
  void WaitForFinisher();
  // Kept from day to day and for the days still open at the end.
  KeptThread dayFinisher_;
  vOneTimeIntervalInterest* finishingDay_ = nullptr;
  std::exception_ptr dayFinishFailure_;
  // Set while the days are counted on the second stage
  // (BeginSecondStage..EndSecondStage): from then the periods and the day
  // state below (info.curDate, the day finishing) are that thread's.
  bool secondStageActive_ = false;
  // The lines counted and the whole range's late searches when the reading
  // last asked whether a second stage would pay (SecondStageWouldPay).
  int64_t linesWhenAsked_ = 0;
  uint64_t lateWhenAsked_ = 0;
  // Its last answer, which tells BeginSecondStage that the reading is under
  // way (SecondStagesBegunLate).
  bool secondStageWouldPay_ = false;
  int secondStagesBegunLate_ = 0;
  // The visit time-out of the module's visits, asked of the settings once
  // for a run's counting instead of for every record; only while set.
  bool runVisitTimeoutKnown_ = false;
  double runVisitTimeout_ = 0;
  // Visits opened, counted only while an opening is to fail.
  std::atomic<int> visitOpenings_{0};
  // The address sets of the periods, kept as bits of run-wide address numbers.
  // Written for every line by the stage that counts the periods, while the
  // others read the flags above: on cache lines of its own.
  alignas(vAInfo::kCountingLine) PeriodAddressSets periodAddresses_;
  // The whole range's rows by the numbers of the texts counted in them, for
  // the stage that counts those rows (RangeRows::anchors).
  std::unique_ptr<RowAnchors> rangeAnchors_;
  // The days left and not finished yet, with the count of lines at which
  // each is due: apart from the members every line reads, as it is asked
  // only when the counting changes days.
  DaysLeft leftDays_;
  void AnchorRows(const HitKeys& keys, RangeRows& found);
  // The counting goes on in `day` (null: in none): the day it leaves is
  // finished aside, a finished one opened again. False without a day.
  bool EnterDay(vOneTimeIntervalInterest* day);
  // A finished day the counting came back to, opened again.
  void ReopenDay(vOneTimeIntervalInterest* day);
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
};
