#include <atomic>
#include <new>

#include "app/analysis/CountingRun.h"
#include "app/analysis/VisitCounting.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vRunMessages.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vVisitCollection.h"

const char* const kVisitMemoryMessage = "Not enough memory to process log files, try to apply filters more harder...";

namespace {

bool IsPageUri(const vOptStr* uri) {
  vParseHelper* helper = GetGlobalParseHelper();
  return uri && helper && helper->IsPageUrl(*uri);
}

// Starts the open part of a visit from one request; the totals are kept.
void StartVisit(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time) {
  visit->firstTime = time;
  visit->lastTime = time;
  visit->openHits = 1;
  if (isPage && uri) {
    visit->pages.Start(uri->View());
    visit->openPages = 1;
  } else {
    visit->pages.Clear();
    visit->openPages = 0;
  }
  visit->openOutBytes = bytes >= 0 ? bytes : 0;
  visit->openInBytes = bytes < 0 ? bytes : 0;
}

// A visit that belongs to no list: what the request gets after the visit list
// had to be given up for lack of memory, so its other counts still go on.
vOneVisit& DetachedVisit() {
  thread_local vOneVisit detached;
  return detached;
}

}  // namespace

bool vAModule::FailsVisitOpening() { return counting_->FailsVisitOpening(); }

bool CountingRun::FailsVisitOpening() {
  // The whole range and the days count visits on threads of their own.
  const int failing = module_.runOptions.failVisitOpening;
  return failing > 0 && visitOpenings_.fetch_add(1, std::memory_order_relaxed) + 1 == failing;
}

void AccumulateVisit(vOneVisit* visit) {
  if (!visit) return;
  // The difference is taken before narrowing: day numbers near 45000 keep
  // only minutes in single precision, which would lose short visits.
  visit->lengthTotal += float(visit->OpenLength());
  visit->hitsTotal += visit->openHits;
  visit->pagesTotal += visit->openPages;
  visit->outBytesTotal += visit->openOutBytes;
  visit->inBytesTotal += visit->openInBytes;
}

void ReopenVisit(vOneVisit* visit) {
  if (!visit || visit->openHits != 0) return;
  // While lines are counted a visit closes only when its interval is
  // finished (a request finds a visit only within the time-out), so its
  // totals are the figures of that one visit.
  visit->openHits = visit->hitsTotal;
  visit->openPages = visit->pagesTotal;
  visit->openOutBytes = visit->outBytesTotal;
  visit->openInBytes = visit->inBytesTotal;
  visit->hitsTotal = 0;
  visit->pagesTotal = 0;
  visit->outBytesTotal = 0;
  visit->inBytesTotal = 0;
  visit->lengthTotal = 0.0f;
}

namespace visit_counting_detail {

void RenewVisit(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time) {
  if (visit->openHits == 0 && time < kClosingTimeFloor && visit->owner && visit->owner->ListsBesideStore()) {
    // Listed again from a finished day's packed store: it goes on as it was.
    TakeBackFinishedVisit(visit);
    if (visit->openHits != 0) return UpdateVisitWithin(visit, uri, isPage, bytes, time, TimeoutOf(visit));
  }
  if (visit->openHits == 0) {
    // Closed for good by the closing pass. The counting opens a day it comes
    // back to again (ReopenInterval) before it counts there, or goes on with
    // such a visit as above, so only a caller of its own gets here: the
    // request starts a fresh visit.
    if (time < kClosingTimeFloor) StartVisit(visit, uri, isPage, bytes, time);
    return;
  }
  // Quiet beyond the time-out: the visit closes.
  if (visit->owner && visit->owner->spendCollector) visit->owner->spendCollector->AddSpentVisit(visit);
  AccumulateVisit(visit);
  if (time < kClosingTimeFloor) {
    StartVisit(visit, uri, isPage, bytes, time);
  } else {
    // Closed for good: a zero open count marks it, so closing twice (a day
    // that files revisit is finished again) never counts it twice. Its
    // pages take no more room than they need.
    visit->pages.ShrinkToFit();
    visit->openHits = 0;
    visit->openPages = 0;
    visit->openOutBytes = 0;
    visit->openInBytes = 0;
  }
}

double TimeoutOf(const vOneVisit* visit) { return visit->owner ? visit->owner->MaxSessionTime() : 1.0 / 48; }

}  // namespace visit_counting_detail

using visit_counting_detail::TimeoutOf;

void UpdateVisitOfPage(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time) {
  if (visit) UpdateVisitWithin(visit, uri, isPage, bytes, time, TimeoutOf(visit));
}

void UpdateVisit(vOneVisit* visit, vOptStr* uri, int64_t bytes, double time) {
  UpdateVisitOfPage(visit, uri, IsPageUri(uri), bytes, time);
}

vOneVisit* FindOrOpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                                 const vOptStr* uri, bool isPage, double time) {
  if (!visits) return nullptr;
  // The time-out is the settings' answer, asked once for the search and the
  // visit it finds, whose owner is mostly the collection searched.
  return FindOrOpenVisitOfPage(visits, address, clientKey, bytes, uri, isPage, time, visits->MaxSessionTime());
}

vOneVisit* visit_counting_detail::OpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey,
                                                  int64_t bytes, const vOptStr* uri, bool isPage, double time,
                                                  bool late) {
  std::unique_ptr<vOneVisit> visit;
  try {
    if (visits->module && visits->module->FailsVisitOpening()) [[unlikely]]
      throw std::bad_alloc();
    // A visit that starts with a page has room for its first pages in its
    // own allocation.
    // Visits lie in memory of their own: the whole run's is given back at
    // once when they close, and a finished day's is taken by the next day's.
    const VisitPool::Kind pool = visits->storesSuperseded && !visits->ofDay ? VisitPool::kRun : VisitPool::kRanges;
    visit = isPage && uri ? vOneVisit::WithRoomForPage(uri->View().size(), true, pool) : vOneVisit::Pooled(pool);
    visit->ip = address;
    visit->clientKey = clientKey;
    visit->owner = visits;
    StartVisit(visit.get(), uri, isPage, bytes, time);
    // The list's index would grow by a fixed step, a copy of it every few
    // hundred visits; it grows by half instead (large blocks have pages of
    // their own, so room not reached yet is never touched).
    vArray<vOneVisit*>& index = visits->visits.itemPtrs;
    if (index.count >= index.capacity) index.SetCapacity(index.capacity + index.capacity / 2 + 128);
    // From here the list answers for the visit: it links it, or deletes it
    // when the link cannot be made, and emptying the list frees a linked one.
    vOneVisit* linked = visit.release();
    visits->visits.Add(linked);
    visits->VisitOpened(*linked, late);
    return linked;
  } catch (const std::bad_alloc&) {
    visit.reset();
    visits->DropVisits();
    // From a counting thread the line waits for the run's own thread.
    AddRunMessage(kVisitMemoryMessage);
    vOneVisit& detached = DetachedVisit();
    detached = vOneVisit();
    detached.ip = address;
    detached.clientKey = clientKey;
    detached.owner = visits;
    StartVisit(&detached, uri, isPage, bytes, time);
    return &detached;
  }
}

vOneVisit* FindOrOpenVisit(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes, vOptStr* uri,
                           double time) {
  return FindOrOpenVisitOfPage(visits, address, clientKey, bytes, uri, IsPageUri(uri), time);
}
