// vOneVisit: one client's visits in a visit collection. A client is its
// address key together with the 16-bit hash of its user-agent text. The record
// carries the figures of the visit that is still open and the sums of the
// visits that closed before it, its click path, entry and exit pages and times.
// Fields are ordered so that none leaves a gap: a large log has millions of
// visits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/statistics/VisitPool.h"
#include "app/statistics/VisitPages.h"
#include "app/statistics/vOptStr.h"
#include "platform/rtl/AnsiString.h"

class vVisitCollection;

class vOneVisit final {
public:
  uint32_t ip = 0;            // IPv4 address key, first octet most significant
  int16_t clientKey = 0;      // hash of the client text
  int16_t robotId = -1;       // -1 not looked up yet, 0 not a robot
  int32_t hitsTotal = 0;      // requests of the closed visits
  int32_t pagesTotal = 0;     // page requests of the closed visits
  // The open visit's counters are 32-bit: a robot that keeps requesting
  // within the time-out would wrap a 16-bit counter into negative figures.
  int32_t openHits = 0;
  int32_t openPages = 0;
  int64_t outBytesTotal = 0;
  int64_t openOutBytes = 0;
  int64_t inBytesTotal = 0;
  int64_t openInBytes = 0;
  float lengthTotal = 0.0f;   // summed length of the closed visits, in days
  // Its place in the order in which its collection opened visits; the
  // collection numbers each visit it takes.
  uint32_t opened = 0;
  // The open visit's click path (its pages joined by "*"), entry and exit page.
  VisitPages pages;
  double firstTime = 0.0;     // days; earliest request of the open visit
  double lastTime = 0.0;      // days; latest request
  // The client text, null until the engine stores it. Never changed in
  // place: visits of one client may share it.
  std::shared_ptr<const vOptStr> client;
  vVisitCollection* owner = nullptr;  // not owned

  vOneVisit() = default;
  // A visit made with new carries the room for its list node in front of it,
  // so a visit and its node are one allocation rather than two: a large log
  // opens hundreds of thousands of visits and frees them again as they are
  // stored.
  static constexpr size_t kNodeRoom = 32;
  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;
  // A new visit whose pages start in room of its own allocation, made for a
  // first page of `page` characters and a few more: most visits then need
  // no block of their own for their pages.
  // With `pooled`, the visit lies in VisitPool's pool `kind` when the pool
  // has room.
  static std::unique_ptr<vOneVisit> WithRoomForPage(size_t page, bool pooled = false,
                                                    VisitPool::Kind kind = VisitPool::kRun);
  // A visit without pages, pooled as above.
  static std::unique_ptr<vOneVisit> Pooled(VisitPool::Kind kind = VisitPool::kRun);
  // The copy shares the source's client text and keeps naming the source's
  // owner.
  vOneVisit(const vOneVisit& src) { CopyFrom(src); }
  vOneVisit& operator=(const vOneVisit& src) {
    if (this != &src) CopyFrom(src);
    return *this;
  }
  ~vOneVisit() = default;

  void CopyFrom(const vOneVisit& src);

  // A request of the open visit at `time`. A server writes a request's line
  // when the request ends, stamped with the time it began, so lines come a
  // little out of time order: whatever order they come in, the visit runs
  // from its earliest request to its latest, the first time moving only
  // back and the last only forward.
  void TakeRequestTime(double time) {
    if (time < firstTime) firstTime = time;
    if (time > lastTime) lastTime = time;
  }
  // A request that goes on with the open visit: a page, when it counts one.
  void TakeRequest(bool countsPage, std::string_view page, int64_t bytes, double time) {
    TakeRequestTime(time);
    if (countsPage) {
      ++openPages;
      pages.Add(page);
    }
    ++openHits;
    if (bytes > 0)
      openOutBytes += bytes;
    else
      openInBytes += bytes;
  }
  // The visit time-out, stated once. A request at `time` goes on with a
  // visit whose requests span first..last only when it neither comes more
  // than the time-out after its latest request (TimedOut) nor more than the
  // time-out before its earliest (Predates). The pause is measured back from
  // the request, against the latest request: measured the other way a pause
  // of just the time-out can round to the other side of it, and the
  // searches and the counting that extends the visit must agree to the bit.
  static bool TimedOut(double last, double time, double timeout) { return time - timeout > last; }
  // A visit's first time is its earliest request and its last time its
  // latest (TakeRequestTime), so the first settles a request that comes
  // before the visit.
  static bool Predates(double first, double time, double timeout) { return time + timeout < first; }
  // Neither: the request may go on with the visit. For a stretch of visits
  // (the earliest first time, the latest last time over them) it may go on
  // with one of them, and surely with none where this is false: both tests
  // only loosen as first moves back and last forward.
  static bool FallsWithin(double first, double last, double time, double timeout) {
    return !TimedOut(last, time, timeout) && !Predates(first, time, timeout);
  }
  // The open visit's length, latest request less earliest: never negative.
  static double LengthBetween(double first, double last) { return last > first ? last - first : 0.0; }
  double OpenLength() const { return LengthBetween(firstTime, lastTime); }
  // Stores the client text as a new copy; visits that shared the old one keep it.
  void SetClient(std::string_view text);
};

// Where a visit's list builds its node: the room in front of the visit.
inline void* FObjListNodeRoom(vOneVisit& visit) { return reinterpret_cast<char*>(&visit) - vOneVisit::kNodeRoom; }
