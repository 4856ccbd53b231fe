/*
 * Prepares and winds down the state a run's parsing shares with its counting. Clear empties the
 * look-up tables, BeginParsing resets modes and tallies, and EndParsing turns the modes off while
 * leaving tallies such as the latest time readable. In between, SetsAsideAtAGap judges a record by
 * its position in the file.
 */
#include "app/analysis/CountingRun.h"

#include <utility>

#include "app/analysis/vAModule.h"
#include "app/statistics/vVisitCollection.h"

CountingRun::CountingRun(vAModule& module)
    : module_(module), info(module.info), filter(module.filter), siteSettings(module.siteSettings) {}

// Waited for in the body, because members declared after dayFinisher_, such as leftDays_, are
// destroyed before it.
CountingRun::~CountingRun() { dayFinisher_.Wait(); }

void CountingRun::Clear() {
  ForgetDaysLeft();
  periodAddresses_.Clear();
  agents_.Clear();
  agentTexts_.Clear();
  urlKinds_.Clear();
  urlKindTail_.store(0, std::memory_order_relaxed);
  referrerEngines_.Clear();
}

void CountingRun::BeginParsing(bool endOpen, double bound) {
  finishDaysAside_ = true;
  const int away = module_.runOptions.linesAwayToFinishDay;
  // Zero or less picks the default of 4096 lines.
  linesAwayToFinish_ = away > 0 ? uint64_t(away) : kLinesAwayToFinish;
  linesAwayChosen_ = away > 0;
  daysReopened_ = 0;
  secondStagesBegunLate_ = 0;
  vVisitCollection* const rangeVisits = info.wholeRange.visitors;
  runVisitTimeoutKnown_ = rangeVisits && rangeVisits->module == &module_;
  if (runVisitTimeoutKnown_) runVisitTimeout_ = rangeVisits->MaxSessionTime();
  // WatchRecordTimes has to come after this, or its settings would be overwritten here.
  watchTimes_ = endOpen;
  tallyDays_ = false;
  latestInRange_ = 0;
  fileTimes_ = RecordTimes{};
  outsideRange_ = 0;
  openDays_ = OpenDays{};
  if (endOpen) {
    openDays_.open = true;
    openDays_.bound = bound;
  }
}

void CountingRun::WatchRecordTimes(bool tallyDays, double clock) {
  watchTimes_ = true;
  tallyDays_ = tallyDays;
  startAgainFrom_ = 0;
  if (tallyDays) recordDays_.Clear(clock);
}

bool CountingRun::SetsAsideAtAGap(const vFieldProvider& record) {
  const int64_t size = watchedFile_.reader->ContentSizeKnown();
  if (record.lineStart < 0 || size <= 0 || record.lineStart >= size) return false;
  if (watchedFile_.first && IsStrayShare(record.lineStart, size, false)) {
    // The exchange succeeds only from 0, so a stop already requested stands and no restart point
    // is noted.
    uint8_t running = 0;
    if (module_.stopRequested.compare_exchange_strong(running, vAModule::kStopToStartAgain))
      startAgainFrom_ = record.recordTime;
    return false;
  }
  // With a size of 1000 and a line starting at 990, the share judged is the last 10.
  return watchedFile_.last && IsStrayShare(size - record.lineStart, size, false);
}

void CountingRun::EndParsing() {
  runVisitTimeoutKnown_ = false;
  finishDaysAside_ = false;
  watchTimes_ = false;
  tallyDays_ = false;
  watchedFile_ = WatchedFile{};
  openDays_ = OpenDays{};
  // Finished by the final pass, or by the stop; a run made again starts afresh.
  ForgetDaysLeft();
  dayFinisher_.Wait();
}
