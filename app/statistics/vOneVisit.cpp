#include "app/statistics/vOneVisit.h"

#include <new>
#include <type_traits>

#include "QolnLib/core/FOBJLIST.h"
#include "app/statistics/VisitPool.h"

static_assert(sizeof(FLISTOBJECT<vOneVisit>) <= vOneVisit::kNodeRoom);
static_assert(vOneVisit::kNodeRoom % alignof(std::max_align_t) == 0);

namespace {

// Room for a visit with its node in front of it, from the pool when asked
// and it has some.
void* NodeRoom(size_t bytes, bool pooled, VisitPool::Kind kind = VisitPool::kRun) {
  if (pooled)
    if (void* p = VisitPool::Allocate(bytes, kind)) return p;
  return ::operator new(bytes);
}

}  // namespace

void* vOneVisit::operator new(size_t size) { return static_cast<char*>(NodeRoom(kNodeRoom + size, false)) + kNodeRoom; }

void vOneVisit::operator delete(void* p) noexcept {
  if (!p) return;
  void* room = static_cast<char*>(p) - kNodeRoom;
  if (VisitPool::Owns(room))
    VisitPool::Free(room);
  else
    ::operator delete(room);
}

std::unique_ptr<vOneVisit> vOneVisit::WithRoomForPage(size_t page, bool pooled, VisitPool::Kind kind) {
  const uint32_t bytes = VisitPages::RoomFor(uint32_t(page), kNodeRoom + sizeof(vOneVisit));
  // One allocation: node room, the visit, its page room. It is deleted as
  // any visit is: operator delete frees it from the node room on.
  void* at = static_cast<char*>(NodeRoom(kNodeRoom + sizeof(vOneVisit) + bytes, pooled, kind)) + kNodeRoom;
  static_assert(std::is_nothrow_default_constructible_v<vOneVisit>);
  std::unique_ptr<vOneVisit> visit(::new (at) vOneVisit);
  visit->pages.Lend(visit.get() + 1, bytes);
  return visit;
}

std::unique_ptr<vOneVisit> vOneVisit::Pooled(VisitPool::Kind kind) {
  void* at = static_cast<char*>(NodeRoom(kNodeRoom + sizeof(vOneVisit), true, kind)) + kNodeRoom;
  return std::unique_ptr<vOneVisit>(::new (at) vOneVisit);
}

void vOneVisit::CopyFrom(const vOneVisit& src) {
  ip = src.ip;
  clientKey = src.clientKey;
  hitsTotal = src.hitsTotal;
  pagesTotal = src.pagesTotal;
  openHits = src.openHits;
  openPages = src.openPages;
  outBytesTotal = src.outBytesTotal;
  openOutBytes = src.openOutBytes;
  inBytesTotal = src.inBytesTotal;
  openInBytes = src.openInBytes;
  lengthTotal = src.lengthTotal;
  opened = src.opened;
  pages = src.pages;
  firstTime = src.firstTime;
  lastTime = src.lastTime;
  client = src.client;
  robotId = src.robotId;
  owner = src.owner;
}

void vOneVisit::SetClient(std::string_view text) {
  client = std::make_shared<const vOptStr>(text);
}
