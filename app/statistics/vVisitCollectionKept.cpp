// Late requests kept beside the stored visits they go on with
// (vVisitCollection::LateRequest), and taken by those visits when they are
// next read.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/statistics/vVisitCollection.h"

namespace {

// Beside a store, the kept requests stay fewer than its entries and this
// many more: past that a late request lists its visit again, as it would
// without them.
constexpr size_t kMoreKeptThanEntries = 4096;
constexpr uint32_t kNoPage = UINT32_MAX;

}  // namespace

bool vVisitCollection::StoreKeepsToTheEnd() const {
  // Only the whole range's collection, whose visits stay in the store to
  // the end of the run: a day's close with the day, and a finished day
  // lists the visits late requests go on with beside its packed store.
  return storesSuperseded && !ofDay && stored_ && !stored_->holdsAll && !beside_;
}

bool vVisitCollection::EntriesAnswerAlone() const {
  // A quiet visit's entry is told by its latest request; an index order is
  // only ever unpacked whole.
  return !clients_.MayHaveQuiet() && stored_->indexOrder.empty();
}

bool vVisitCollection::IsWrittenEntry(size_t k) const { return k < stored_->at.size(); }

bool vVisitCollection::HasRoomToKeep() const { return kept_.size() < stored_->at.size() + kMoreKeptThanEntries; }

bool vVisitCollection::KeepsRequestFor(size_t k) const {
  // The search found the request within the visit's time-out; open and of
  // this collection (OpenHereAt), the visit then goes on with it whenever
  // it takes it.
  return StoreKeepsToTheEnd() && EntriesAnswerAlone() && IsWrittenEntry(k) && HasRoomToKeep() && OpenHereAt(k);
}

void vVisitCollection::KeepRequest(uint32_t opened, const LateRequest& request, double time) const {
  const bool countsPage = request.isPage && request.uri;
  if (opened >= keptOf_.size()) keptOf_.resize(std::max<size_t>(nextOpened_, size_t(opened) + 1), 0);
  if (keptOf_[opened] == 0) ++keptVisits_;
  kept_.push_back(KeptRequest{time, request.bytes, 0,
                              countsPage ? stored_->pieces.Number(request.uri->View()) : kNoPage, keptOf_[opened],
                              -1, countsPage});
  keptOf_[opened] = uint32_t(kept_.size());
  clients_.Widened(opened, time);
}

void vVisitCollection::NameKeptRequest(const std::shared_ptr<const vOptStr>& client, int16_t robotId) const {
  if (kept_.empty()) return;
  kept_.back().client = client ? NumberClient(*stored_, client) : 0;
  kept_.back().robotId = robotId;
}

void vVisitCollection::TakeKeptRequests(vOneVisit& v) const {
  const uint32_t latest = LatestKept(v.opened);
  if (latest == 0) return;
  // The walks take the kept requests of a hundred thousand visits: one list
  // serves them all.
  thread_local std::vector<uint32_t> order;
  order.clear();
  for (uint32_t at = latest; at != 0; at = kept_[at - 1].earlier) order.push_back(at - 1);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const KeptRequest& r = kept_[*it];
    v.TakeRequest(r.countsPage, r.countsPage ? stored_->pieces.Text(r.page) : std::string_view(), r.bytes, r.time);
    // As the counting names a visit's client: the request's own text, unless
    // the visit's is the same text already.
    if (r.client) {
      const std::shared_ptr<const vOptStr>& client = stored_->clients[r.client - 1];
      if (!v.client || (v.client != client && !v.client->Equals(*client))) v.client = client;
    }
    v.robotId = r.robotId;
  }
}

void vVisitCollection::WidenByKeptRequests(uint32_t opened, double& first, double& last) const {
  for (uint32_t at = LatestKept(opened); at != 0; at = kept_[at - 1].earlier) {
    first = std::min(first, kept_[at - 1].time);
    last = std::max(last, kept_[at - 1].time);
  }
}

void vVisitCollection::DropKeptRequests(uint32_t opened) const {
  if (LatestKept(opened) == 0) return;
  keptOf_[opened] = 0;
  if (--keptVisits_ == 0) ForgetKeptRequests();
}

void vVisitCollection::ForgetKeptRequests() const {
  if (kept_.empty() && keptOf_.empty()) return;
  std::vector<KeptRequest>().swap(kept_);
  std::vector<uint32_t>().swap(keptOf_);
  keptVisits_ = 0;
}

void vVisitCollection::TakeAllKeptRequests() const {
  if (keptVisits_ == 0) return ForgetKeptRequests();
  StoreAllWaiting();
  if (!stored_->indexOrder.empty()) return Unpack();
  std::vector<size_t> holders;
  for (size_t k = 0; k < stored_->at.size(); ++k)
    if (HasKeptRequests(stored_->OpenedOf(k))) holders.push_back(k);
  // From the last: an entry taken out moves the store's last one into its
  // place, which is then none of those still to come.
  for (auto it = holders.rbegin(); it != holders.rend(); ++it) ListStored(*it);
  ForgetKeptRequests();
}
