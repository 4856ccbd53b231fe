#include "app/analysis/CountingRun.h"

#include <limits>
#include <utility>

#include "app/analysis/vAModule.h"
#include "app/statistics/vVisitCollection.h"

CountingRun::CountingRun(vAModule& module)
    : module_(module), info(module.info), filter(module.filter), siteSettings(module.siteSettings) {}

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

void CountingRun::BeginParsing(bool endOpen, double bound, std::function<void()> resolve) {
  finishDaysAside_ = true;
  const int away = module_.runOptions.linesAwayToFinishDay;
  linesAwayToFinish_ = away > 0 ? uint64_t(away) : kLinesAwayToFinish;
  linesAwayChosen_ = away > 0;
  vVisitCollection* const rangeVisits = info.wholeRange.visitors;
  runVisitTimeoutKnown_ = rangeVisits && rangeVisits->module == &module_;
  if (runVisitTimeoutKnown_) runVisitTimeout_ = rangeVisits->MaxSessionTime();
  watchTimes_ = endOpen;
  latestInRange_ = 0;
  // A span that takes every time in until WatchRecordTimes tells it.
  watchLo_ = -std::numeric_limits<double>::infinity();
  watchHi_ = std::numeric_limits<double>::infinity();
  stopCountingOutside_ = false;
  fileTimes_ = RecordTimes{};
  outsideRange_ = 0;
  outsideSpan_ = false;
  recordsPassedOver_ = 0;
  openDays_ = OpenDays{};
  if (endOpen) {
    openDays_.open = true;
    openDays_.bound = bound;
    openDays_.resolve = std::move(resolve);
  }
}

void CountingRun::WatchRecordTimes(double spanLo, double spanHi, bool stopCountingOutside) {
  watchTimes_ = true;
  watchLo_ = spanLo;
  watchHi_ = spanHi;
  stopCountingOutside_ = stopCountingOutside;
}

void CountingRun::EndParsing() {
  runVisitTimeoutKnown_ = false;
  finishDaysAside_ = false;
  watchTimes_ = false;
  stopCountingOutside_ = false;
  openDays_ = OpenDays{};
  // Finished by the final pass, or by the stop; a run made again starts afresh.
  ForgetDaysLeft();
  dayFinisher_.Wait();
}
