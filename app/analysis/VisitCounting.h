// The visit steps of the per-record counting with the page test already
// answered: the record caches its page test, so counting a request need not
// ask the suffix lists a second time. The public forms in vAModule.h ask the
// parse helper themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/statistics/vOneVisit.h"
#include "app/statistics/vOptStr.h"
#include "app/statistics/vVisitCollection.h"

vOneVisit* FindOrOpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                                 const vOptStr* uri, bool isPage, double time);
void UpdateVisitOfPage(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time);

// The steps of a visit that are not its usual next request.
namespace visit_counting_detail {
// A new visit of the client, opened and linked; `late` when the request came
// before the client's newest visit (vVisitCollection::Found::late).
vOneVisit* OpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                           const vOptStr* uri, bool isPage, double time, bool late = false);
// A request to a visit closed for good or quiet beyond the time-out: the
// visit closes, and the request starts the client's next one.
void RenewVisit(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time);
double TimeoutOf(const vOneVisit* visit);
}  // namespace visit_counting_detail

// UpdateVisitOfPage with the time-out of the visit's owner given. The pause
// is measured as FindActiveVisit measures it (the time-out back from the
// request, against the last one): measured the other way, a pause of just
// the time-out can round to the other side of it, and a request that the
// search found to go on with its visit would close it and start it again
// in its record, its first part counted as a visit of its own.
inline void UpdateVisitWithin(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time,
                              double timeout) {
  if (visit->openHits == 0 || vOneVisit::TimedOut(visit->lastTime, time, timeout))
    return visit_counting_detail::RenewVisit(visit, uri, isPage, bytes, time);
  const bool countsPage = isPage && uri;
  visit->TakeRequest(countsPage, countsPage ? uri->View() : std::string_view(), bytes, time);
}

// FindOrOpenVisitOfPage with the collection's visit time-out (MaxSessionTime)
// given. Every counted line asks it twice, and nearly always its client's
// open visit continues: that case is put in place.
// With `kept`, a late request may be kept beside the stored visit it goes on
// with (vVisitCollection::LateRequest): then no visit is returned, `kept` is
// set, and the caller names the request's client (NameKeptRequest).
inline vOneVisit* FindOrOpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                                        const vOptStr* uri, bool isPage, double time, double timeout,
                                        bool* kept = nullptr) {
  if (!visits) return nullptr;
  const vVisitCollection::LateRequest request{uri, isPage, bytes};
  const vVisitCollection::Found found = visits->Look(address, clientKey, time, timeout, kept ? &request : nullptr);
  if (found.kept) [[unlikely]] {
    *kept = true;
    return nullptr;
  }
  vOneVisit* const open = found.visit;
  if (!open)
    return visit_counting_detail::OpenVisitOfPage(visits, address, clientKey, bytes, uri, isPage, time, found.late);
  UpdateVisitWithin(open, uri, isPage, bytes, time,
                    open->owner == visits ? timeout : visit_counting_detail::TimeoutOf(open));
  return open;
}

// Closing time of CloseAllVisits; anything at or above kClosingTimeFloor is
// taken as the closing call and opens no new visit.
constexpr double kClosingTime = 999999.0;
constexpr double kClosingTimeFloor = 900000.0;

extern const char* const kVisitMemoryMessage;
