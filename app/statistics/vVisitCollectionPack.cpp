// Packing a visit collection: every visit in list order as a run of bytes
// (small numbers take a byte or two), each click path as the numbers of its
// pieces between the '*'s, each piece's text kept once for the collection,
// and the client texts as numbers of the copies they share. Unpacking gives
// the same visits in the same list and index order.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/statistics/FlatIndex.h"
#include "app/statistics/vVisitCollection.h"

namespace {

void PutRaw(std::string& out, const void* value, size_t n) { out.append(static_cast<const char*>(value), n); }

void PutNumber(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  out += char(uint8_t(v));
}

// Signed numbers by their distance from 0, so small negatives stay small.
void PutSigned(std::string& out, int64_t v) { PutNumber(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

class Reader {
public:
  explicit Reader(const std::string& bytes) : p_(bytes.data()) {}
  template <class T>
  T Raw() {
    T v;
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return v;
  }
  uint64_t Number() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = uint8_t(*p_++);
      v |= uint64_t(b & 0x7F) << shift;
      if (b < 0x80) return v;
    }
  }
  int64_t Signed() {
    const uint64_t u = Number();
    return int64_t(u >> 1) ^ -int64_t(u & 1);
  }
  std::string_view Text(size_t n) {
    const std::string_view t(p_, n);
    p_ += n;
    return t;
  }

private:
  const char* p_;
};

constexpr uint8_t kEntryStartsPath = 1;
constexpr uint8_t kExitEndsPath = 2;
constexpr uint8_t kOtherOwner = 4;

}  // namespace

int vVisitCollection::GetCount() { return packed_ ? packed_->count : visits.count; }

void vVisitCollection::Pack() {
  if (packed_ || visits.count == 0) return;
  auto packed = std::make_unique<Packed>();
  packed->count = visits.count;
  // Kept in a deque while numbered, so the texts the numbers are found by
  // stay where they are.
  std::deque<std::string> pieces;
  std::unordered_map<std::string_view, uint32_t> pieceNumbers;
  FlatIndex<uint32_t> clientNumbers;
  FlatIndex<uint32_t> listPosition;
  std::string& out = packed->bytes;
  uint32_t at = 0;
  for (auto* node = visits.first; node; node = node->next, ++at) {
    const vOneVisit& v = *node->item;
    listPosition.Set(reinterpret_cast<uintptr_t>(&v), at);
    PutRaw(out, &v.ip, sizeof v.ip);
    PutRaw(out, &v.clientKey, sizeof v.clientKey);
    PutRaw(out, &v.robotId, sizeof v.robotId);
    PutRaw(out, &v.lengthTotal, sizeof v.lengthTotal);
    PutRaw(out, &v.firstTime, sizeof v.firstTime);
    PutRaw(out, &v.lastTime, sizeof v.lastTime);
    for (int64_t n : {int64_t(v.hitsTotal), int64_t(v.pagesTotal), int64_t(v.openHits), int64_t(v.openPages),
                      v.outBytesTotal, v.openOutBytes, v.inBytesTotal, v.openInBytes})
      PutSigned(out, n);
    uint32_t client = 0;
    if (v.client) {
      const uint64_t copy = reinterpret_cast<uintptr_t>(v.client.get());
      if (const uint32_t* known = clientNumbers.Find(copy)) {
        client = *known;
      } else {
        packed->clients.push_back(v.client);
        client = uint32_t(packed->clients.size());
        clientNumbers.Set(copy, client);
      }
    }
    PutNumber(out, client);

    const std::string_view path = v.pages.Path(), entry = v.pages.Entry(), exit = v.pages.Exit();
    uint8_t flags = 0;
    if (path.substr(0, entry.size()) == entry) flags |= kEntryStartsPath;
    if (path.size() >= exit.size() && path.substr(path.size() - exit.size()) == exit) flags |= kExitEndsPath;
    if (v.owner != this) flags |= kOtherOwner;
    out += char(flags);
    if (flags & kOtherOwner) PutRaw(out, &v.owner, sizeof v.owner);
    // The pieces between the '*'s: joined again by '*', they give the path
    // back whatever a page holds.
    size_t pieceCount = path.empty() ? 0 : size_t(std::count(path.begin(), path.end(), '*')) + 1;
    PutNumber(out, pieceCount);
    for (size_t start = 0; pieceCount > 0; --pieceCount) {
      const size_t end = std::min(path.find('*', start), path.size());
      const std::string_view piece = path.substr(start, end - start);
      auto found = pieceNumbers.find(piece);
      if (found == pieceNumbers.end()) {
        pieces.emplace_back(piece);
        // Keyed by the kept copy: the visit's own text goes with it.
        found = pieceNumbers.emplace(pieces.back(), uint32_t(pieces.size() - 1)).first;
      }
      PutNumber(out, found->second);
      start = end + 1;
    }
    PutNumber(out, entry.size());
    if (!(flags & kEntryStartsPath)) out.append(entry);
    PutNumber(out, exit.size());
    if (!(flags & kExitEndsPath)) out.append(exit);
  }
  pieceNumbers.clear();
  packed->pieces.reserve(pieces.size());
  for (std::string& piece : pieces) packed->pieces.push_back(std::move(piece));
  packed->order.resize(size_t(visits.itemPtrs.count));
  for (int32_t i = 0; i < visits.itemPtrs.count; ++i)
    packed->order[size_t(i)] = *listPosition.Find(reinterpret_cast<uintptr_t>(visits.itemPtrs.data[i]));
  out.shrink_to_fit();
  visits.DeleteAll();
  newestOfClient = FlatIndex<vOneVisit*>();
  std::vector<vOneVisit*>().swap(notKeyedYet);
  packed_ = std::move(packed);
}

void vVisitCollection::Unpack() const {
  if (!packed_) return;
  // Unpacking changes how the visits are held, not what they are.
  auto& self = const_cast<vVisitCollection&>(*this);
  const std::unique_ptr<Packed> packed = std::move(self.packed_);
  Reader in(packed->bytes);
  // The index of each client's newest visit is made afresh at the next search.
  newestStale = true;
  std::vector<vOneVisit*> inList;
  inList.reserve(size_t(packed->count));
  std::string path;
  for (int32_t i = 0; i < packed->count; ++i) {
    auto v = std::make_unique<vOneVisit>();
    v->ip = in.Raw<uint32_t>();
    v->clientKey = in.Raw<int16_t>();
    v->robotId = in.Raw<int16_t>();
    v->lengthTotal = in.Raw<float>();
    v->firstTime = in.Raw<double>();
    v->lastTime = in.Raw<double>();
    v->hitsTotal = int32_t(in.Signed());
    v->pagesTotal = int32_t(in.Signed());
    v->openHits = int32_t(in.Signed());
    v->openPages = int32_t(in.Signed());
    v->outBytesTotal = in.Signed();
    v->openOutBytes = in.Signed();
    v->inBytesTotal = in.Signed();
    v->openInBytes = in.Signed();
    if (const uint64_t client = in.Number()) v->client = packed->clients[client - 1];
    const uint8_t flags = in.Raw<uint8_t>();
    v->owner = &self;
    if (flags & kOtherOwner) v->owner = in.Raw<vVisitCollection*>();
    path.clear();
    for (uint64_t n = in.Number(), k = 0; k < n; ++k) {
      if (k > 0) path += '*';
      path += packed->pieces[in.Number()];
    }
    const size_t entryLength = in.Number();
    const std::string_view entry = flags & kEntryStartsPath ? std::string_view(path).substr(0, entryLength)
                                                            : in.Text(entryLength);
    const size_t exitLength = in.Number();
    const std::string_view exit =
        flags & kExitEndsPath ? std::string_view(path).substr(path.size() - exitLength) : in.Text(exitLength);
    v->pages.Set(entry, exit, path);
    inList.push_back(v.get());
    self.visits.Add(v.release());
  }
  for (size_t i = 0; i < packed->order.size(); ++i) self.visits.itemPtrs.data[i] = inList[packed->order[i]];
}
