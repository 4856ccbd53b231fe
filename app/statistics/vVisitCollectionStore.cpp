// Stored visits: each visit as a run of bytes (small numbers take a byte or
// two), its click path as the numbers of its pieces between the '*'s, each
// piece's text kept once for the collection, its client text as the number of
// the copy it shares. The opening number of each entry is kept beside it, so
// the visits come back in opening order whatever order they were stored in.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"
#include "QolnLib/speed/InPieces.h"
#include "QolnLib/speed/StoreRun.h"
#include "QolnLib/speed/VarUint.h"
#include "app/statistics/PathPieces.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/PagesNow.h"

namespace {

// Signed numbers are written by their distance from 0, so small negatives
// stay small.
inline uint64_t DistanceCode(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }

// An entry is written into a buffer on the stack a part at a time and
// appended whole: appending byte by byte to the store costs more than the
// rest of the work.
class Writer {
public:
  explicit Writer(StoreBytes& out) : out_(out) {}
  ~Writer() { Flush(); }
  void Raw(const void* value, size_t n) {
    Room(n);
    std::memcpy(p_, value, n);
    p_ += n;
  }
  void Number(uint64_t v) {
    Room(10);
    p_ = PutVarUint(p_, v);
  }
  void Text(std::string_view t) {
    Flush();
    out_.append(t);
  }
  // Room for n bytes (at most the buffer's) written straight at the place
  // given, which Done then takes back: a run of fields checks for room once.
  char* Take(size_t n) {
    Room(n);
    return p_;
  }
  void Done(char* end) { p_ = end; }

private:
  void Room(size_t n) {
    if (size_t(buffer_ + sizeof buffer_ - p_) < n) Flush();
  }
  void Flush() {
    out_.append(buffer_, size_t(p_ - buffer_));
    p_ = buffer_;
  }
  StoreBytes& out_;
  char buffer_[256];
  char* p_ = buffer_;
};

class Reader {
public:
  explicit Reader(const char* p) : p_(p) {}
  template <class T>
  T Raw() {
    T v;
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return v;
  }
  uint64_t Number() { return TakeVarUint(p_); }
  int64_t Signed() {
    const uint64_t u = Number();
    return int64_t(u >> 1) ^ -int64_t(u & 1);
  }
  std::string_view Text(size_t n) {
    const std::string_view t(p_, n);
    p_ += n;
    return t;
  }
  const char* At() const { return p_; }
  void Skip(size_t n) { p_ += n; }
  // Steps over n numbers: each ends at its first byte without the top bit.
  void SkipNumbers(int n) {
    for (; n > 0; --n)
      while (uint8_t(*p_++) >= 0x80) {
      }
  }

private:
  const char* p_;
};

constexpr uint8_t kEntryStartsPath = 1;
constexpr uint8_t kExitEndsPath = 2;
constexpr uint8_t kOtherOwner = 4;
// The entry is the path's first piece whole, the exit its last: mostly so,
// and their lengths are then the pieces' own, not written.
constexpr uint8_t kEntryIsFirstPiece = 8;
constexpr uint8_t kExitIsLastPiece = 16;
// The flags of nearly every visit: its own, entry and exit the path's ends.
// The count of pieces tells in its lowest bit whether a byte of flags
// follows it; without one the flags are these.
constexpr uint8_t kUsualFlags = kEntryStartsPath | kExitEndsPath | kEntryIsFirstPiece | kExitIsLastPiece;

// Times are stored in one of two ways. By how far their bits lie from
// others': the first request's from the store's first time, the latest
// request's from the first; times of one log lie close together, and so do
// their bits. Or, mostly fewer bytes, as whole seconds (from the store's
// first time's, and from the first request's) each with how far the time's
// bits lie from those of its whole seconds: log times are whole seconds,
// so that is none or a step or two of the last bit. Either way a time comes
// back exactly as it was.
inline uint64_t TimeBits(double t) { return std::bit_cast<uint64_t>(t); }
inline uint64_t TimeCode(double t, uint64_t from) { return DistanceCode(int64_t(TimeBits(t) - from)); }
inline double TimeFrom(int64_t distance, uint64_t from) { return std::bit_cast<double>(from + uint64_t(distance)); }
// Whole seconds are taken only of times far within what they can hold.
inline bool SecondsOf(double t, int64_t& seconds) {
  if (!(std::fabs(t) < 1e9)) return false;
  seconds = std::llround(t * 86400.0);
  return true;
}
inline double TimeOfSeconds(int64_t seconds) { return double(seconds) / 86400.0; }

// The figures at the start of an entry: the address; a byte of forms; the
// number of the client text (0: none); the client key, unless it is the
// client text's own hash; the summed length, unless it is 0 or the length
// of the visit's times; then as numbers the robot (unless unknown), the
// times and the counts and bytes. The rest (owner, pages) follows them.
constexpr uint8_t kKeyOfClient = 1;
constexpr uint8_t kLengthOfTimes = 2;
constexpr uint8_t kLengthWritten = 4;
constexpr uint8_t kTimesInSeconds = 8;
// The numbers after the robot and times: hits, pages, open hits and pages,
// bytes out and open, bytes in and open. A closed visit has no open figures
// and a log without bytes in none of those: the numbers that would all be
// 0 are left out, each kind under a form of its own.
constexpr uint8_t kNoOpenFigures = 16;
constexpr uint8_t kNoBytesIn = 32;
// A visit's robot is mostly told only when it is counted: unknown (-1) till
// then, and not written.
constexpr uint8_t kRobotUnknown = 64;
// Times in whole seconds whose bits lie at most a few steps from their
// seconds': the two steps in one number, after the seconds.
constexpr uint8_t kStepsTogether = 128;
constexpr uint64_t kStepsTogetherBelow = 8;
constexpr size_t kCountNumbers = 8;
constexpr size_t kMostNumbers = 1 + 4 + kCountNumbers;
constexpr size_t kMostFigureBytes = sizeof(uint32_t) + 1 + 10 + sizeof(int16_t) + sizeof(float) + kMostNumbers * 10;

// Where a store's times are told from: its first time, as bits and in
// whole seconds when it has them.
struct TimeBase {
  uint64_t bits = 0;
  int64_t seconds = 0;
  bool inSeconds = false;
};

// The time base of a collection's store.
template <class Stored>
TimeBase BaseOf(const Stored& s) {
  return TimeBase{s.timeBase, s.timeBaseSeconds, s.timeBaseInSeconds};
}

// The float the closing adds to a visit's length for the times it holds.
inline float LengthOfTimes(double first, double last) { return float(vOneVisit::LengthBetween(first, last)); }

// The head of an entry's figures, up to the robot.
struct FigureHead {
  uint32_t ip = 0;
  uint8_t form = 0;
  uint32_t client = 0;
  int16_t key = 0;
  float length = 0;
};

// What an entry's figures are written as: the head, then the numbers.
struct FigureCodes : FigureHead {
  uint64_t numbers[kMostNumbers] = {};
  size_t count = 0;
};

FigureCodes CodesOf(const vOneVisit& v, uint32_t client, const TimeBase& base) {
  FigureCodes c;
  c.ip = v.ip;
  c.client = client;
  if (v.client && v.client->hash == v.clientKey)
    c.form |= kKeyOfClient;
  else
    c.key = v.clientKey;
  const uint32_t length = std::bit_cast<uint32_t>(v.lengthTotal);
  if (length == std::bit_cast<uint32_t>(LengthOfTimes(v.firstTime, v.lastTime))) {
    c.form |= kLengthOfTimes;
  } else if (length != 0) {
    c.form |= kLengthWritten;
    c.length = v.lengthTotal;
  }
  if (v.robotId == -1)
    c.form |= kRobotUnknown;
  else
    c.numbers[c.count++] = DistanceCode(v.robotId);
  const uint64_t bitsFirst = TimeCode(v.firstTime, base.bits), bitsLast = TimeCode(v.lastTime, TimeBits(v.firstTime));
  int64_t first = 0, last = 0;
  if (base.inSeconds && SecondsOf(v.firstTime, first) && SecondsOf(v.lastTime, last)) {
    const uint64_t firstStep = TimeCode(v.firstTime, TimeBits(TimeOfSeconds(first)));
    const uint64_t lastStep = TimeCode(v.lastTime, TimeBits(TimeOfSeconds(last)));
    const bool together = firstStep < kStepsTogetherBelow && lastStep < kStepsTogetherBelow;
    uint64_t codes[4] = {DistanceCode(first - base.seconds), firstStep, DistanceCode(last - first), lastStep};
    size_t n = 4;
    if (together) {
      codes[1] = codes[2];
      codes[2] = firstStep * kStepsTogetherBelow + lastStep;
      n = 3;
    }
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) bytes += VarUintSize(codes[i]);
    if (bytes <= VarUintSize(bitsFirst) + VarUintSize(bitsLast)) {
      c.form |= kTimesInSeconds;
      if (together) c.form |= kStepsTogether;
      for (size_t i = 0; i < n; ++i) c.numbers[c.count++] = codes[i];
    }
  }
  if (!(c.form & kTimesInSeconds)) {
    c.numbers[c.count++] = bitsFirst;
    c.numbers[c.count++] = bitsLast;
  }
  if (v.openHits == 0 && v.openPages == 0 && v.openOutBytes == 0 && v.openInBytes == 0) c.form |= kNoOpenFigures;
  if (v.inBytesTotal == 0 && v.openInBytes == 0) c.form |= kNoBytesIn;
  const bool open = !(c.form & kNoOpenFigures), in = !(c.form & kNoBytesIn);
  const auto put = [&c](int64_t n) { c.numbers[c.count++] = DistanceCode(n); };
  put(v.hitsTotal);
  put(v.pagesTotal);
  if (open) {
    put(v.openHits);
    put(v.openPages);
  }
  put(v.outBytesTotal);
  if (open) put(v.openOutBytes);
  if (in) put(v.inBytesTotal);
  if (in && open) put(v.openInBytes);
  return c;
}

// The counts and bytes of an entry, after its robot and times, in the form
// CodesOf wrote them.
struct EntryCounts {
  int32_t hits = 0, pages = 0, openHits = 0, openPages = 0;
  int64_t outBytes = 0, openOutBytes = 0, inBytes = 0, openInBytes = 0;
};

// How many numbers ReadCounts reads.
int CountNumbersOf(uint8_t form) {
  const bool open = !(form & kNoOpenFigures), withIn = !(form & kNoBytesIn);
  return 3 + (open ? 3 : 0) + (withIn ? 1 : 0) + (withIn && open ? 1 : 0);
}

EntryCounts ReadCounts(Reader& in, uint8_t form) {
  const bool open = !(form & kNoOpenFigures), withIn = !(form & kNoBytesIn);
  EntryCounts c;
  c.hits = int32_t(in.Signed());
  c.pages = int32_t(in.Signed());
  if (open) {
    c.openHits = int32_t(in.Signed());
    c.openPages = int32_t(in.Signed());
  }
  c.outBytes = in.Signed();
  if (open) c.openOutBytes = in.Signed();
  if (withIn) c.inBytes = in.Signed();
  if (withIn && open) c.openInBytes = in.Signed();
  return c;
}

// Writes the codes at p, each number in `sizes` bytes when given; the byte
// after them.
char* PutFigures(char* p, const FigureCodes& c, const size_t* sizes = nullptr) {
  auto raw = [&p](const auto& value) {
    std::memcpy(p, &value, sizeof value);
    p += sizeof value;
  };
  raw(c.ip);
  raw(c.form);
  p = PutVarUint(p, c.client);
  if (!(c.form & kKeyOfClient)) raw(c.key);
  if (c.form & kLengthWritten) raw(c.length);
  for (size_t i = 0; i < c.count; ++i) p = sizes ? PutVarUintIn(p, c.numbers[i], sizes[i]) : PutVarUint(p, c.numbers[i]);
  return p;
}

FigureHead ReadHead(Reader& in) {
  FigureHead h;
  h.ip = in.Raw<uint32_t>();
  h.form = in.Raw<uint8_t>();
  h.client = uint32_t(in.Number());
  if (!(h.form & kKeyOfClient)) h.key = in.Raw<int16_t>();
  if (h.form & kLengthWritten) h.length = in.Raw<float>();
  return h;
}

// The number a DistanceCode gave.
inline int64_t FromDistanceCode(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }

void ReadTimes(Reader& in, uint8_t form, const TimeBase& base, double& first, double& last) {
  if (form & kStepsTogether) {
    const int64_t firstSeconds = base.seconds + in.Signed();
    const int64_t lastSeconds = firstSeconds + in.Signed();
    const uint64_t steps = in.Number();
    first = TimeFrom(FromDistanceCode(steps / kStepsTogetherBelow), TimeBits(TimeOfSeconds(firstSeconds)));
    last = TimeFrom(FromDistanceCode(steps % kStepsTogetherBelow), TimeBits(TimeOfSeconds(lastSeconds)));
  } else if (form & kTimesInSeconds) {
    const int64_t firstSeconds = base.seconds + in.Signed();
    first = TimeFrom(in.Signed(), TimeBits(TimeOfSeconds(firstSeconds)));
    const int64_t lastSeconds = firstSeconds + in.Signed();
    last = TimeFrom(in.Signed(), TimeBits(TimeOfSeconds(lastSeconds)));
  } else {
    first = TimeFrom(in.Signed(), base.bits);
    last = TimeFrom(in.Signed(), TimeBits(first));
  }
}

// How many numbers an entry's robot and its times take.
int RobotNumbersOf(uint8_t form) { return form & kRobotUnknown ? 0 : 1; }
int TimeNumbersOf(uint8_t form) { return form & kStepsTogether ? 3 : form & kTimesInSeconds ? 4 : 2; }

void SkipTimes(Reader& in, uint8_t form) { in.SkipNumbers(TimeNumbersOf(form)); }

int16_t ReadRobot(Reader& in, uint8_t form) { return form & kRobotUnknown ? int16_t(-1) : int16_t(in.Signed()); }
void SkipRobot(Reader& in, uint8_t form) { in.SkipNumbers(RobotNumbersOf(form)); }

float LengthOf(const FigureHead& h, double first, double last) {
  return h.form & kLengthWritten ? h.length : h.form & kLengthOfTimes ? LengthOfTimes(first, last) : 0.0f;
}

// The figures at the start of an entry into v; its client key, which may be
// its client text's hash, is left to the caller, who knows the texts.
FigureHead ReadFigures(Reader& in, vOneVisit& v, const TimeBase& base) {
  const FigureHead h = ReadHead(in);
  v.ip = h.ip;
  v.robotId = ReadRobot(in, h.form);
  ReadTimes(in, h.form, base, v.firstTime, v.lastTime);
  v.lengthTotal = LengthOf(h, v.firstTime, v.lastTime);
  const EntryCounts c = ReadCounts(in, h.form);
  v.hitsTotal = c.hits;
  v.pagesTotal = c.pages;
  v.openHits = c.openHits;
  v.openPages = c.openPages;
  v.outBytesTotal = c.outBytes;
  v.openOutBytes = c.openOutBytes;
  v.inBytesTotal = c.inBytes;
  v.openInBytes = c.openInBytes;
  return h;
}

void WriteFigures(Writer& w, const vOneVisit& v, uint32_t client, const TimeBase& base) {
  w.Done(PutFigures(w.Take(kMostFigureBytes), CodesOf(v, client, base)));
}

// Writes v's figures over the `room` bytes at p that an entry's figures
// took before, its client number the same, the numbers padded to fill them;
// false when they need more. Closing a visit moves its open counts into its
// totals, and the sum mostly takes no more bytes than its two parts did, so
// an entry rewritten keeps its place and length (not always: 38 and 38
// take a byte each, 76 two; nor when the length closed is no longer that of
// the times).
bool RewriteFigures(char* p, size_t room, const vOneVisit& v, const TimeBase& base, size_t& padded) {
  Reader old(p);
  const FigureCodes c = CodesOf(v, ReadHead(old).client, base);
  size_t sizes[kMostNumbers];
  size_t used = sizeof c.ip + sizeof c.form + VarUintSize(c.client) + (c.form & kKeyOfClient ? 0 : sizeof c.key) +
                (c.form & kLengthWritten ? sizeof c.length : 0);
  for (size_t i = 0; i < c.count; ++i) used += sizes[i] = VarUintSize(c.numbers[i]);
  if (used > room) return false;
  size_t spare = room - used;
  for (size_t i = 0; i < c.count && spare > 0; ++i) {
    const size_t more = std::min<size_t>(spare, 10 - sizes[i]);
    sizes[i] += more;
    spare -= more;
  }
  if (spare > 0) return false;
  padded += room - used;
  PutFigures(p, c, sizes);
  return true;
}

// What follows an entry's figures, as StoreInto wrote it: how many pieces
// its path has, and its flags.
struct PathHead {
  uint64_t pieces;
  uint8_t flags;
};
PathHead ReadPathHead(Reader& in) {
  const uint64_t counted = in.Number();
  return PathHead{counted >> 1, counted & 1 ? in.Raw<uint8_t>() : kUsualFlags};
}

// Where an entry ends, as StoreInto wrote it, read from `rest`, the end of
// its figures.
const char* EntryEnd(const char* rest) {
  Reader in(rest);
  const auto [pieces, flags] = ReadPathHead(in);
  if (flags & kOtherOwner) in.Skip(sizeof(vVisitCollection*));
  for (uint64_t n = pieces; n > 0; --n) in.SkipNumbers(1);
  if (!(flags & kEntryIsFirstPiece)) {
    const size_t length = in.Number();
    if (!(flags & kEntryStartsPath)) in.Skip(length);
  }
  if (!(flags & kExitIsLastPiece)) {
    const size_t length = in.Number();
    if (!(flags & kExitEndsPath)) in.Skip(length);
  }
  return in.At();
}

// Runs f with the list's removal hook set aside, and puts it back whatever
// happens: for removals the collection accounts for itself.
template <class F>
void WithoutRemovalHook(vDualList<vOneVisit>& list, F f) {
  struct Back {
    vDualList<vOneVisit>& list;
    std::function<void(vOneVisit*)> hook;
    ~Back() { list.onRemove = std::move(hook); }
  } back{list, std::exchange(list.onRemove, nullptr)};
  f();
}

}  // namespace

int vVisitCollection::GetCount() { return visits.count + StoredCount(); }

void vVisitCollection::Store(const vOneVisit& v) { StoreInto(v, stored_->bytes, stored_->at, &stored_->Opened()); }

void vVisitCollection::NumberPath(std::string_view path, std::vector<uint32_t>& pieces) {
  PathPieces& numbering = stored_->pieces;
  pieces.clear();
  // An empty path is no piece at all.
  if (!path.empty()) PathPieces::ForEach(path, [&](std::string_view piece) {
      pieces.push_back(numbering.Number(piece));
      return true;
    });
}

uint32_t vVisitCollection::NumberClient(Stored& s, const std::shared_ptr<const vOptStr>& client) {
  const uint64_t copy = reinterpret_cast<uintptr_t>(client.get());
  if (const uint32_t* known = s.clientNumbers.Find(copy)) return *known;
  s.clients.push_back(client);
  const auto number = uint32_t(s.clients.size());
  s.clientNumbers.Set(copy, number);
  return number;
}

void vVisitCollection::StoreInto(const vOneVisit& v, StoreBytes& out, std::vector<uint32_t>& at,
                                 std::vector<uint32_t>* opened, const std::vector<uint32_t>* pieces) {
  Stored& s = *stored_;
  at.push_back(uint32_t(out.size()));
  clients_.Placed(v.opened, at.size() - 1, v.firstTime, v.lastTime);
  if (opened) opened->push_back(v.opened);
  if (v.opened >= s.openedEnd) s.openedEnd = v.opened + 1;
  if (!s.timeBased) {
    s.timeBase = TimeBits(v.firstTime);
    s.timeBaseInSeconds = SecondsOf(v.firstTime, s.timeBaseSeconds);
    s.timeBased = true;
  }
  const uint32_t client = v.client ? NumberClient(s, v.client) : 0;
  if (!OpenHere(v)) s.allOpenHere = false;
  Writer w(out);
  WriteFigures(w, v, client, BaseOf(s));

  const std::string_view path = v.pages.Path(), entry = v.pages.Entry(), exit = v.pages.Exit();
  // The pieces between the '*'s: joined again by '*', they give the path
  // back whatever a page holds. Pieces not numbered yet are numbered in one
  // walk over the path, then written after their count.
  if (!pieces) {
    NumberPath(path, numbered_);
    pieces = &numbered_;
  }
  uint8_t flags = 0;
  if (path.substr(0, entry.size()) == entry) flags |= kEntryStartsPath;
  if (path.size() >= exit.size() && path.substr(path.size() - exit.size()) == exit) flags |= kExitEndsPath;
  if (v.owner != this) flags |= kOtherOwner;
  if (!pieces->empty()) {
    if ((flags & kEntryStartsPath) && entry.size() == s.pieces.Text(pieces->front()).size()) flags |= kEntryIsFirstPiece;
    if ((flags & kExitEndsPath) && exit.size() == s.pieces.Text(pieces->back()).size()) flags |= kExitIsLastPiece;
  }
  w.Number(uint64_t(pieces->size()) << 1 | (flags != kUsualFlags));
  if (flags != kUsualFlags) w.Raw(&flags, 1);
  if (flags & kOtherOwner) w.Raw(&v.owner, sizeof v.owner);
  for (const uint32_t number : *pieces) w.Number(number);
  if (!(flags & kEntryIsFirstPiece)) w.Number(entry.size());
  if (!(flags & kEntryStartsPath)) w.Text(entry);
  if (!(flags & kExitIsLastPiece)) w.Number(exit.size());
  if (!(flags & kExitEndsPath)) w.Text(exit);
}

void vVisitCollection::StoredEntries::Visit(size_t k, vOneVisit& v, WalkedPath* walked, size_t* restAt,
                                             bool leavePages) const {
  if (!c_.HasKeptRequests(c_.stored_->OpenedOf(k))) return LoadBytes(k, v, walked, restAt, leavePages);
  // A visit that takes kept requests has its pages joined and numbered anew.
  LoadBytes(k, v, walked, restAt, false);
  c_.TakeKeptRequests(v);
  if (walked) const_cast<vVisitCollection&>(c_).NumberPieces(v, *walked);
}

// Decodes stored entry k into v (its opening number included).
void vVisitCollection::StoredEntries::LoadBytes(size_t k, vOneVisit& v, WalkedPath* walked, size_t* restAt,
                                                bool leavePages) const {
  const Stored& s = *c_.stored_;
  const char* bytes = s.bytes.data() + s.at[k];
  Reader in(bytes);
  const FigureHead head = ReadFigures(in, v, BaseOf(s));
  if (restAt) *restAt = size_t(in.At() - bytes);
  v.opened = s.OpenedOf(k);
  v.client = head.client ? s.clients[head.client - 1] : nullptr;
  v.clientKey = head.form & kKeyOfClient ? v.client->hash : head.key;
  const auto [n, flags] = ReadPathHead(in);
  v.owner = const_cast<vVisitCollection*>(&c_);
  if (flags & kOtherOwner) v.owner = in.Raw<vVisitCollection*>();
  if (walked) walked->pagesHere = false;
  // Pages the walk tells in place of the visit: those of a visit of this
  // collection, whose entry and exit are its first and last piece or texts
  // of their own. Reading them costs the numbers of the pieces and their
  // lengths; the path is joined only if it is asked for.
  if (leavePages && walked && !(flags & kOtherOwner)) {
    const Reader start = in;
    std::vector<uint32_t>& pieces = walked->pieces;
    pieces.resize(n);
    size_t length = n > 0 ? n - 1 : 0;
    for (uint64_t i = 0; i < n; ++i) {
      pieces[i] = uint32_t(in.Number());
      length += s.pieces.Text(pieces[i]).size();
    }
    const std::string_view first = n > 0 ? s.pieces.Text(pieces.front()) : std::string_view();
    const std::string_view last = n > 0 ? s.pieces.Text(pieces.back()) : std::string_view();
    const size_t entryLength = flags & kEntryIsFirstPiece ? first.size() : in.Number();
    const std::string_view entry = flags & kEntryStartsPath ? std::string_view() : in.Text(entryLength);
    const size_t exitLength = flags & kExitIsLastPiece ? last.size() : in.Number();
    const std::string_view exit = flags & kExitEndsPath ? std::string_view() : in.Text(exitLength);
    // An entry or exit that is part of a piece or more than one needs the path.
    const bool entryTold = !(flags & kEntryStartsPath) || entryLength == 0 || (n > 0 && entryLength == first.size());
    const bool exitTold = !(flags & kExitEndsPath) || exitLength == 0 || (n > 0 && exitLength == last.size());
    if (entryTold && exitTold) {
      walked->pagesHere = true;
      walked->pathLength = length;
      walked->entry = flags & kEntryStartsPath ? first.substr(0, entryLength) : entry;
      walked->exit = flags & kExitEndsPath ? last.substr(last.size() - exitLength) : exit;
      walked->entryIsFirst = n > 0 && (flags & kEntryStartsPath) && entryLength == first.size();
      walked->exitIsLast = n > 0 && (flags & kExitEndsPath) && exitLength == last.size();
      v.pages.Clear();
      return;
    }
    in = start;
  }
  // The path is built in room kept by the thread, since the pages copy it.
  thread_local std::string path;
  path.clear();
  if (walked) walked->pieces.clear();
  size_t firstLength = 0, lastLength = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (i > 0) path += '*';
    const uint32_t number = uint32_t(in.Number());
    const std::string_view piece = s.pieces.Text(number);
    path += piece;
    if (i == 0) firstLength = piece.size();
    lastLength = piece.size();
    if (walked) walked->pieces.push_back(number);
  }
  const size_t entryLength = flags & kEntryIsFirstPiece ? firstLength : in.Number();
  const std::string_view entry =
      flags & kEntryStartsPath ? std::string_view(path).substr(0, entryLength) : in.Text(entryLength);
  const size_t exitLength = flags & kExitIsLastPiece ? lastLength : in.Number();
  const std::string_view exit =
      flags & kExitEndsPath ? std::string_view(path).substr(path.size() - exitLength) : in.Text(exitLength);
  v.pages.Set(entry, exit, path);
  if (walked) {
    // A page may hold a '*' itself: then it is more than one piece.
    const std::vector<uint32_t>& pieces = walked->pieces;
    walked->entryIsFirst = !pieces.empty() && (flags & kEntryStartsPath) && entryLength == s.pieces.Text(pieces.front()).size();
    walked->exitIsLast = !pieces.empty() && (flags & kExitEndsPath) && exitLength == s.pieces.Text(pieces.back()).size();
  }
}

bool vVisitCollection::OpenHereAt(size_t k) const { return stored_->allOpenHere || Read().OpenHere(k); }

bool vVisitCollection::StoredEntries::OpenHere(size_t k) const {
  const Stored& s = *c_.stored_;
  Reader in(s.bytes.data() + s.at[k]);
  const FigureHead head = ReadHead(in);
  if (head.form & kNoOpenFigures) return false;
  SkipRobot(in, head.form);
  SkipTimes(in, head.form);
  if (ReadCounts(in, head.form).openHits <= 0) return false;
  return !(ReadPathHead(in).flags & kOtherOwner);
}

std::string_view vVisitCollection::WalkedPath::Path() const {
  if (!pagesHere) return visit->pages.Path();
  joined_.clear();
  joined_.reserve(pathLength);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined_ += '*';
    joined_ += numbering->Text(pieces[i]);
  }
  return joined_;
}

void vVisitCollection::NumberPieces(const vOneVisit& v, WalkedPath& walked) {
  const PathPieces& numbering = stored_->pieces;
  const std::vector<uint32_t>& pieces = walked.pieces;
  walked.pagesHere = false;
  NumberPath(v.pages.Path(), walked.pieces);
  walked.entryIsFirst = !pieces.empty() && v.pages.Entry() == numbering.Text(pieces.front());
  walked.exitIsLast = !pieces.empty() && v.pages.Exit() == numbering.Text(pieces.back());
}

std::vector<uint32_t> vVisitCollection::StoredInOpeningOrder() const {
  StoreAllWaiting();
  // Once the finishing has stored them again they are in opening order: the
  // walks after it, over a hundred thousand entries, need no list for that.
  if (!stored_ || stored_->openedInOrder || std::is_sorted(stored_->opened.begin(), stored_->opened.end())) return {};
  std::vector<uint32_t> order(stored_->opened.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = uint32_t(k);
  // Each store of superseded visits appended them in opening order, so the
  // entries are a few runs in order: merged, not sorted afresh.
  const std::vector<uint32_t>& openedAt = stored_->opened;
  const auto earlier = [&](uint32_t a, uint32_t b) { return openedAt[a] < openedAt[b]; };
  std::vector<size_t> runs{0};
  for (size_t k = 1; k < order.size(); ++k)
    if (openedAt[k] < openedAt[k - 1]) runs.push_back(k);
  runs.push_back(order.size());
  while (runs.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t r = 0; r + 2 < runs.size(); r += 2) {
      std::inplace_merge(order.begin() + ptrdiff_t(runs[r]), order.begin() + ptrdiff_t(runs[r + 1]),
                         order.begin() + ptrdiff_t(runs[r + 2]), earlier);
      merged.push_back(runs[r + 2]);
    }
    if (merged.back() != order.size()) merged.push_back(order.size());
    runs.swap(merged);
  }
  return order;
}

void vVisitCollection::CompactStore() {
  Stored& s = *stored_;
  std::vector<uint32_t>& at = s.at;
  const size_t n = at.size();
  s.unused = 0;
  if (n == 0) {
    s.bytes.cut(0);
    s.bytes.shrink_to_fit();
    return;
  }
  // The entries in the order they lie: counted into stretches of the bytes
  // few entries long, then each stretch put in order.
  constexpr int kStretchBits = 8;
  std::vector<uint32_t> starts((s.bytes.size() >> kStretchBits) + 2, 0);
  for (size_t k = 0; k < n; ++k) ++starts[(at[k] >> kStretchBits) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<uint32_t> lying(n);
  {
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (size_t k = 0; k < n; ++k) lying[next[at[k] >> kStretchBits]++] = uint32_t(k);
  }
  for (size_t i = 0; i + 1 < starts.size(); ++i)
    std::sort(lying.begin() + starts[i], lying.begin() + starts[i + 1],
              [&at](uint32_t a, uint32_t b) { return at[a] < at[b]; });
  std::vector<uint32_t>().swap(starts);
  char* const bytes = s.bytes.data();
  size_t to = 0;
  for (const uint32_t k : lying) {
    const char* from = bytes + at[k];
    char* out = bytes + to;
    at[k] = uint32_t(to);
    // Each entry goes no later than it lay, and each part of it no later
    // than the part it came from: copied forward, nothing is overwritten
    // before it is read. The figures' numbers are written again in their
    // fewest bytes, the rest as it stands.
    Reader in(from);
    const FigureHead head = ReadHead(in);
    const size_t fixed = size_t(in.At() - from);
    std::memmove(out, from, fixed);
    out += fixed;
    const int numbers = RobotNumbersOf(head.form) + TimeNumbersOf(head.form) + CountNumbersOf(head.form);
    const char* p = in.At();
    for (int i = 0; i < numbers; ++i) out = PutVarUint(out, TakeVarUint(p));
    const size_t restLength = size_t(EntryEnd(p) - p);
    std::memmove(out, p, restLength);
    to = size_t(out + restLength - bytes);
  }
  s.bytes.cut(to);
  s.bytes.shrink_to_fit();
}

void vVisitCollection::PutStoredInOpeningOrder() {
  std::vector<uint32_t> order = StoredInOpeningOrder();
  if (order.empty()) return;
  clients_.PlacesMoved();
  // Entry i takes the place and number of entry order[i], each cycle of the
  // order followed once; a place done is marked as its own in `order`.
  std::vector<uint32_t>& at = stored_->at;
  std::vector<uint32_t>& opened = stored_->Opened();
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    const uint32_t firstAt = at[i], firstOpened = opened[i];
    size_t j = i;
    for (;;) {
      const size_t k = order[j];
      order[j] = uint32_t(j);
      if (k == i) {
        at[j] = firstAt;
        opened[j] = firstOpened;
        break;
      }
      at[j] = at[k];
      opened[j] = opened[k];
      j = k;
    }
  }
}

void vVisitCollection::Pack() {
  StoreAllWaiting();
  if (visits.count == 0 && !stored_) return;
  OrderList();
  if (!stored_) stored_ = std::make_unique<Stored>();
  Stored& s = *stored_;
  s.bytes.reserve(s.bytes.size() + size_t(visits.count) * 64);
  ReserveNow(s.at, s.at.size() + size_t(visits.count));
  if (visits.count > 0) ReserveNow(s.Opened(), s.at.size() + size_t(visits.count));
  // The index order, unless it is the opening order already.
  const bool listed = s.indexOrder.empty() && s.at.empty();
  bool inOpeningOrder = true;
  for (int32_t i = 1; i < visits.itemPtrs.count && inOpeningOrder; ++i)
    inOpeningOrder = visits.itemPtrs.data[i - 1]->opened < visits.itemPtrs.data[i]->opened;
  if (listed && !inOpeningOrder) {
    s.indexOrder.resize_for_overwrite(size_t(visits.itemPtrs.count));
    for (int32_t i = 0; i < visits.itemPtrs.count; ++i) s.indexOrder[size_t(i)] = visits.itemPtrs.data[i]->opened;
  }
  for (auto* node = visits.first; node; node = node->next) Store(*node->item);
  s.holdsAll = true;
  s.bytes.shrink_to_fit();
  // Every visit goes, so none needs handing to the stale marker one by one.
  WithoutRemovalHook(visits, [&] { visits.DeleteAll(); });
  clients_.Forget();
  beside_ = false;
}

bool vVisitCollection::ListBesideStore() {
  if (!IsPacked() || visits.count != 0 || WaitingCount() != 0) return false;
  stored_->holdsAll = false;
  // The order the finishing sorted the visits in is made again by the
  // sorting of the next finishing, over those listed beside as well.
  stored_->indexOrder = StoreRun<uint32_t>();
  clients_.Forget();
  beside_ = true;
  return true;
}

void vVisitCollection::Unpack() const {
  if (!stored_) return;
  StoreAllWaiting();
  // Unpacking changes how the visits are held, not what they are.
  auto& self = const_cast<vVisitCollection&>(*this);
  std::vector<vOneVisit*> all;
  all.reserve(size_t(visits.count + StoredCount()));
  for (auto* node = self.visits.first; node; node = node->next) {
    all.push_back(node->item);
    node->item = nullptr;  // released, not deleted, with its node
  }
  self.visits.DeleteAll();
  for (size_t k = 0; k < stored_->at.size(); ++k) {
    auto v = std::make_unique<vOneVisit>();
    Read().Visit(k, *v);
    all.push_back(v.release());
  }
  std::stable_sort(all.begin(), all.end(), [](const vOneVisit* a, const vOneVisit* b) { return a->opened < b->opened; });
  FlatIndex<vOneVisit*> byOpened;
  const StoreRun<uint32_t> indexOrder = std::move(stored_->indexOrder);
  if (!indexOrder.empty())
    for (vOneVisit* v : all) byOpened.Set(v->opened, v);
  stored_.reset();
  ForgetKeptRequests();
  beside_ = false;
  // The look-ups of clients are made afresh at the next search.
  clients_.Forget();
  listUnordered_ = false;
  ListAgain(all);
  for (size_t i = 0; i < indexOrder.size() && i < size_t(self.visits.itemPtrs.count); ++i)
    self.visits.itemPtrs.data[i] = *byOpened.Find(indexOrder[i]);
}

void vVisitCollection::ListAgain(const std::vector<vOneVisit*>& all) const {
  auto& self = const_cast<vVisitCollection&>(*this);
  // Each keeps its opening number, by which a late one is known.
  const uint32_t next = nextOpened_;
  for (vOneVisit* v : all) {
    const uint32_t opened = v->opened;
    self.visits.Add(v);
    v->opened = opened;
  }
  self.nextOpened_ = next;
}

vOneVisit* vVisitCollection::ListStored(size_t k) const {
  Stored& s = *stored_;
  // A store that keeps an index order is only unpacked whole.
  if (!s.indexOrder.empty()) {
    const uint32_t opened = s.OpenedOf(k);
    Unpack();
    for (auto* node = visits.first; node; node = node->next)
      if (node->item->opened == opened) return node->item;
    return nullptr;
  }
  std::unique_ptr<vOneVisit> v = vOneVisit::Pooled(ofDay ? VisitPool::kRanges : VisitPool::kRun);
  size_t restAt = 0;
  Read().Visit(k, *v, nullptr, &restAt);
  DropKeptRequests(v->opened);
  const char* const entry = s.bytes.data() + s.at[k];
  s.unused += size_t(EntryEnd(entry + restAt) - entry);
  // The store's last entry takes its place: no other entry moves.
  std::vector<uint32_t>& openedOf = s.Opened();
  const size_t last = s.at.size() - 1;
  if (k != last) {
    s.at[k] = s.at[last];
    openedOf[k] = openedOf[last];
  }
  s.at.pop_back();
  openedOf.pop_back();
  if (k != last) clients_.EntryMoved(last, k);
  vOneVisit* const listed = v.release();
  if (visits.count > 0 && visits.itemPtrs.data[visits.itemPtrs.count - 1]->opened > listed->opened)
    listUnordered_ = true;
  ListAgain({listed});
  clients_.Placed(listed->opened, listed);
  return listed;
}

void vVisitCollection::PutListInOpeningOrder() const {
  auto& self = const_cast<vVisitCollection&>(*this);
  std::vector<vOneVisit*> all;
  all.reserve(size_t(visits.count));
  for (auto* node = self.visits.first; node; node = node->next) {
    all.push_back(node->item);
    node->item = nullptr;  // released, not deleted, with its node
  }
  WithoutRemovalHook(self.visits, [&] { self.visits.DeleteAll(); });
  std::stable_sort(all.begin(), all.end(), [](const vOneVisit* a, const vOneVisit* b) { return a->opened < b->opened; });
  // The list is laid anew: the look-ups follow at the next search.
  clients_.Stale();
  ListAgain(all);
  listUnordered_ = false;
}

void vVisitCollection::VisitOpened(const vOneVisit& visit, bool late) {
  // Marked before anything files it.
  if (late) [[unlikely]] {
    VisitClients::SetBit(lateBits_, visit.opened);
    UseLate(visit.opened);
  }
  if (visit.firstTime > latestOpened_) latestOpened_ = visit.firstTime;
  // Visits that still wait when the open ones have grown back to what they
  // were before the store are written one for each visit opened: the visits
  // alive never outnumber those of a store written at once, whatever time
  // the counting has for them.
  if (WaitingCount() > 0 && size_t(visits.count) + WaitingCount() > size_t(aliveAtStore_))
    StoreWaiting(size_t(visits.count) + WaitingCount() - size_t(aliveAtStore_));
  // Visits listed beside a packed store stay listed until it is packed again.
  if (!storesSuperseded || beside_ || visits.count < storeWhenOpen_ || (!stored_ && visits.count < firstStoredVisits))
    return;
  // The visit just opened is the caller's to fill in: it is never quiet (a
  // late one, which no store takes, need not hold the others back).
  StoreLeftVisits(late ? QuietBefore() : std::min(QuietBefore(), visit.lastTime));
  // Next time when the open visits have grown by a quarter again, and by an
  // eighth of the first step at least: storing costs little per visit however
  // many there are, the visits waiting to be stored stay a fifth of the open
  // ones at most, or a few hundred, and a store is short enough that the
  // batches in flight keep the other threads of the reading busy meanwhile.
  storeWhenOpen_ = visits.count + std::max(visits.count / 4, firstStoredVisits / 8);
}

double vVisitCollection::QuietBefore() const {
  // A log read in time order hardly ever goes back an hour and more; one
  // whose times do so again and again has its quiet visits brought back
  // once too often.
  constexpr double kQuietMargin = 1.0 / 24;
  constexpr int kMostWakes = 4;
  if (quietWakes_ >= kMostWakes || latestOpened_ <= 0) return -std::numeric_limits<double>::infinity();
  return latestOpened_ - MaxSessionTime() - kQuietMargin;
}

void vVisitCollection::StoreSuperseded() {
  StoreLeftVisits(-std::numeric_limits<double>::infinity());
  StoreAllWaiting();
}

void vVisitCollection::StoreLeftVisits(double quietBefore) {
  if (IsPacked() || visits.count == 0) return;
  // The store is written in the order the visits left the list.
  StoreAllWaiting();
  // The index of newest visits follows the visits as they open, so only
  // those not keyed yet go in; filing marks the visits they supersede. The
  // marks are made again from the list when they do not answer as the list
  // would: a visit that holds another key than it was filed under (the sum
  // of keys differs), or counts that do not add up.
  bool rebuilt = clients_.IsStale();
  if (rebuilt)
    clients_.Rebuild();
  else
    clients_.KeyNewVisits();
  vSimpleArray<int> gone;
  std::vector<vOneVisit*> superseded;
  // Which of those are quiet, not superseded, and the client of each.
  std::vector<bool> quiet;
  std::vector<uint64_t> clientOf;
  size_t quietOnes = 0;
  // The walk goes through the list's index while that is in opening order,
  // as it is while lines are counted: the visits that go are then deleted by
  // their positions, without touching every node of the list.
  bool byIndex = true;
  uint64_t goneSum = 0;
  uint64_t kept = 0;
  for (;;) {
    uint64_t sum = 0;
    const auto take = [&](vOneVisit* v, int position) __attribute__((always_inline)) {
      const uint64_t client = VisitClients::ClientOf(v->ip, v->clientKey);
      const uint64_t mix = VisitClients::FiledMix(client, v);
      sum ^= mix;
      // A client's newest visit goes only once it is quiet, a visit late
      // requests used only once a store passed it unused.
      const bool isQuiet = !clients_.IsSuperseded(v->opened);
      if (isQuiet && !(v->lastTime < quietBefore)) return;
      if (!isQuiet && UsedLate(v->opened)) [[unlikely]] {
        ++kept;
        return;
      }
      goneSum ^= mix;
      superseded.push_back(v);
      quiet.push_back(isQuiet);
      clientOf.push_back(client);
      quietOnes += isQuiet;
      gone.Add(position);
    };
    if (byIndex) {
      vOneVisit* const* index = visits.itemPtrs.data;
      const size_t n = visits.itemPtrs.count == visits.count ? size_t(visits.count) : 0;
      byIndex = n > 0;
      uint32_t lastOpened = 0;
      for (size_t i = 0; i < n; ++i) {
        vOneVisit* v = index[i];
        if (v->opened <= lastOpened && i > 0) {
          byIndex = false;
          break;
        }
        lastOpened = v->opened;
        take(v, int(i));
      }
    }
    if (!byIndex) {
      sum = goneSum = kept = 0;
      superseded.clear();
      quiet.clear();
      clientOf.clear();
      quietOnes = 0;
      gone.SetSize(0);
      int position = 0;
      for (auto* node = visits.first; node; node = node->next, ++position) take(node->item, position);
    }
    const bool holds = sum == clients_.FiledSum() && superseded.size() - quietOnes + kept == clients_.SupersededCount() &&
                       clients_.NewestCount() + clients_.SupersededCount() == uint64_t(visits.count);
    if (holds || rebuilt) break;
    clients_.Rebuild();
    rebuilt = true;
    goneSum = kept = 0;
    superseded.clear();
    quiet.clear();
    clientOf.clear();
    quietOnes = 0;
    gone.SetSize(0);
  }
  ForgetLateUse();
  // Entries listed again leave their bytes behind: once they are many, the
  // store is written anew in the bytes its entries take.
  if (stored_ && stored_->unused > stored_->bytes.size() / 4) CompactStore();
  if (gone.count == 0) return;
  aliveAtStore_ = visits.count;
  if (!stored_) stored_ = std::make_unique<Stored>();
  // Room made once, for entries as long as those stored so far and a little
  // over, rather than grown and given back piece by piece.
  Stored& s = *stored_;
  const size_t perEntry = s.at.empty() ? 64 : s.bytes.size() / s.at.size() + 1;
  s.bytes.reserve(s.bytes.size() + superseded.size() * perEntry + s.bytes.size() / 64);
  // The entries' places grow by an eighth at a time: made to measure, each
  // store copied all of them, a pause that grew with the log.
  const size_t atRoom = s.at.size() + superseded.size();
  const size_t atGrown = atRoom + atRoom / 8;
  if (atRoom > s.at.capacity()) ReserveNow(s.at, atGrown);
  if (atRoom > s.Opened().capacity()) ReserveNow(s.Opened(), atGrown);
  // A quiet visit is found by its client: the place of its entry is kept
  // under its client's key once the store holds it.
  for (size_t i = 0; i < superseded.size(); ++i) {
    if (quiet[i])
      clients_.StoredQuiet(clientOf[i], uint32_t(s.at.size() + waiting_.size()) + 1, superseded[i]->firstTime,
                           superseded[i]->lastTime);
    else
      clients_.LeftList(superseded[i]->opened);
    // Its entry is written later: the list lets go of it as it deletes its node.
    vOneVisit* const v = superseded[i];
    if (v->opened >= s.openedEnd) s.openedEnd = v->opened + 1;
    visits.Disown(v);
    waiting_.emplace_back(v);
  }
  // The positions are the list's: nothing needs the list walked once more to
  // hand each visit to the stale marker, since the visits that go are no
  // client's newest and the index still holds.
  WithoutRemovalHook(visits, [&] { byIndex ? visits.DeleteAscending(gone) : visits.DeletePositions(gone); });
  clients_.StoredLeft(goneSum, kept);
}

void vVisitCollection::ForgetLateUse() const {
  for (const uint32_t opened : usedLate_) VisitClients::ClearBit(usedLateBits_, opened);
  usedLate_.clear();
}

bool vVisitCollection::StoreWaiting(size_t most) {
  if (WaitingCount() == 0) return false;
  const size_t end = std::min(waiting_.size(), waitingFrom_ + most);
  for (size_t i = waitingFrom_; i < end; ++i) {
    Store(*waiting_[i]);
    waiting_[i].reset();
  }
  waitingFrom_ = end;
  if (end < waiting_.size()) return true;
  waiting_.clear();
  waitingFrom_ = 0;
  // What the entries did not use goes back, unless that is little.
  StoreBytes& bytes = stored_->bytes;
  if (bytes.capacity() - bytes.size() > bytes.size() / 32) bytes.shrink_to_fit();
  return false;
}

void vVisitCollection::StoreAllWaiting() const {
  // Writing them changes how the visits are held, not what they are.
  if (WaitingCount() > 0) const_cast<vVisitCollection&>(*this).StoreWaiting(WaitingCount());
}

template <class OnSlot, class OnStored>
void vVisitCollection::SlotsInOpeningOrder(OnSlot onSlot, OnStored onStored) const {
  StoreAllWaiting();
  OrderList();
  const std::vector<uint32_t> order = StoredInOpeningOrder();
  const size_t stored = StoredCount();
  const auto entry = [&order](size_t k) { return order.empty() ? k : size_t(order[k]); };
  size_t k = 0;
  for (auto* node = visits.first; k < stored || node;) {
    if (node && (k == stored || node->item->opened < stored_->OpenedOf(entry(k)))) {
      // onSlot may free the visit, and its node with it.
      auto* next = node->next;
      onSlot(node->item);
      node = next;
    } else {
      onStored(entry(k++));
    }
  }
}

template <class OnLive, class OnStored>
void vVisitCollection::InOpeningOrder(OnLive onLive, OnStored onStored) const {
  SlotsInOpeningOrder([&](vOneVisit* v) { onLive(*v); }, onStored);
}

// The walks after the closing read a few figures of every entry: each reads
// only those it needs, stepping over the others.
void vVisitCollection::StoredEntries::EntryFigures(size_t k, Figures& f) const {
  if (c_.keptVisits_ == 0 || !c_.HasKeptRequests(c_.stored_->OpenedOf(k))) return FiguresInBytes(k, f);
  vOneVisit v;
  Visit(k, v);
  f = Figures{v.outBytesTotal, v.inBytesTotal, v.client.get(), v.ip, v.hitsTotal};
}

void vVisitCollection::StoredEntries::FiguresInBytes(size_t k, Figures& f) const {
  const Stored& s = *c_.stored_;
  Reader in(s.bytes.data() + s.at[k]);
  const FigureHead head = ReadHead(in);
  f.ip = head.ip;
  f.client = head.client ? s.clients[head.client - 1].get() : nullptr;
  SkipRobot(in, head.form);
  SkipTimes(in, head.form);
  const EntryCounts c = ReadCounts(in, head.form);
  f.hitsTotal = c.hits;
  f.outBytesTotal = c.outBytes;
  f.inBytesTotal = c.inBytes;
}

vVisitCollection::Sums vVisitCollection::StoredEntries::EntrySums(size_t k, bool withBytes) const {
  if (c_.keptVisits_ == 0 || !c_.HasKeptRequests(c_.stored_->OpenedOf(k))) return SumsInBytes(k, withBytes);
  vOneVisit v;
  Visit(k, v);
  Sums sums{v.hitsTotal, v.pagesTotal, v.lengthTotal, 0, 0};
  if (withBytes) {
    sums.outBytes = v.outBytesTotal;
    sums.inBytes = v.inBytesTotal;
  }
  return sums;
}

vVisitCollection::Sums vVisitCollection::StoredEntries::SumsInBytes(size_t k, bool withBytes) const {
  Reader in(c_.stored_->bytes.data() + c_.stored_->at[k]);
  Sums sums;
  const FigureHead head = ReadHead(in);
  SkipRobot(in, head.form);
  if (head.form & kLengthOfTimes) {
    double first, last;
    ReadTimes(in, head.form, BaseOf(*c_.stored_), first, last);
    sums.length = LengthOfTimes(first, last);
  } else {
    sums.length = LengthOf(head, 0, 0);
    SkipTimes(in, head.form);
  }
  if (!withBytes) {
    sums.hits = int32_t(in.Signed());
    sums.pages = int32_t(in.Signed());
    return sums;
  }
  const EntryCounts c = ReadCounts(in, head.form);
  sums.hits = c.hits;
  sums.pages = c.pages;
  sums.outBytes = c.outBytes;
  sums.inBytes = c.inBytes;
  return sums;
}

namespace {

vVisitCollection::Figures FiguresOf(const vOneVisit& v) {
  return vVisitCollection::Figures{v.outBytesTotal, v.inBytesTotal, v.client.get(), v.ip, v.hitsTotal};
}

}  // namespace

void vVisitCollection::ForEachInOpeningOrder(const std::function<void(vOneVisit&)>& f, bool writeBack,
                                             bool packAll, bool pagesByWalk) {
  StoreAllWaiting();
  if (IsPacked()) Unpack();
  OrderList();
  // The open visits go into the store with the rest only where the store
  // can take them in their list's order.
  bool inOpeningOrder = true;
  for (int32_t i = 1; i < visits.itemPtrs.count && inOpeningOrder; ++i)
    inOpeningOrder = visits.itemPtrs.data[i - 1]->opened < visits.itemPtrs.data[i]->opened;
  packAll = packAll && writeBack && stored_ && stored_->indexOrder.empty() && inOpeningOrder;
  // A walk that writes the store anew moves its entries: the quiet visits
  // come back first, unless every visit ends packed.
  if (writeBack && !packAll && clients_.MayHaveQuiet()) WakeQuiet();
  // A walk that packs every visit leaves no client a newest visit in the
  // list: the indexes of clients go before it, not after, so they do not
  // stand beside the store's new index at the walk's peak.
  if (packAll) clients_.Forget();
  if (writeBack && !clients_.MayHaveQuiet()) PutStoredInOpeningOrder();
  // Stored entries keep their place: the walk writes their figures anew
  // over the old ones, and only the index of entries is made again, in
  // opening order; the open visits go at the store's end. The entries need
  // no second copy of the store, its pages no faults, the peak no room.
  std::vector<uint32_t> at, opened;
  // A walk that packs every visit ever opened leaves each entry at the place
  // of its opening number: the numbers need not be kept.
  const bool inOrderAfter = packAll && stored_->at.size() + size_t(visits.count) == nextOpened_;
  std::vector<uint32_t>* const openedAfter = inOrderAfter ? nullptr : &opened;
  if (writeBack && stored_) {
    // Room for the open visits: a large block's pages count only once
    // written, so what stays unused costs nothing and growing copies nothing.
    const size_t live = packAll ? size_t(visits.count) : 0;
    stored_->bytes.reserve(stored_->bytes.size() + live * 64);
    at.reserve(stored_->at.size() + live);
    // Every stored entry comes back into them.
    PagesNow(at.data(), stored_->at.size() * sizeof(uint32_t));
    if (openedAfter) {
      opened.reserve(stored_->at.size() + live);
      PagesNow(opened.data(), stored_->at.size() * sizeof(uint32_t));
    }
  }
  vOneVisit scratch;
  // Bytes the walk leaves unused: figures padded, entries moved away.
  size_t slack = stored_ ? stored_->unused : 0;
  // A later walk may meet another store, whose numbers stand for other
  // texts: the walk's own number tells them apart.
  static std::atomic<uint64_t> walks{0};
  walked_.walk = walks.fetch_add(1, std::memory_order_relaxed) + 1;
  walked_.numbering = stored_ ? &stored_->pieces : nullptr;
  // f is told of the visit it has in hand only while it has it.
  const auto handOver = [&](vOneVisit& v) {
    struct Taken {
      WalkedPath& walked;
      ~Taken() { walked.visit = nullptr; }
    } taken{walked_};
    walked_.visit = &v;
    f(v);
  };
  auto onStored = [&](size_t k) {
    size_t restAt = 0;
    // A visit that took requests kept beside it is stored anew with them.
    const bool tookKept = HasKeptRequests(stored_->OpenedOf(k));
    Read().Visit(k, scratch, &walked_, &restAt, pagesByWalk);
    const vOptStr* client = scratch.client.get();
    const vVisitCollection* owner = scratch.owner;
    const size_t pathBytes = scratch.pages.Path().size();
    handOver(scratch);
    if (!writeBack) return;
    // Its client, owner and pages as they were: only the figures are
    // written anew, in place, the rest of its bytes left as they stand.
    StoreBytes& bytes = stored_->bytes;
    if (!tookKept && scratch.client.get() == client && scratch.owner == owner &&
        scratch.pages.Path().size() == pathBytes &&
        RewriteFigures(bytes.data() + stored_->at[k], restAt, scratch, BaseOf(*stored_), slack)) {
      if (!OpenHere(scratch)) stored_->allOpenHere = false;
      at.push_back(stored_->at[k]);
      clients_.Placed(scratch.opened, at.size() - 1, scratch.firstTime, scratch.lastTime);
      if (openedAfter) opened.push_back(scratch.opened);
    } else {
      const char* const entry = bytes.data() + stored_->at[k];
      slack += size_t(EntryEnd(entry + restAt) - entry);
      // Stored anew at the end. Pages the walk told in the visit's place
      // are the entry's, which f left as they were: read again, they go
      // with the figures.
      if (walked_.pagesHere) {
        vOneVisit withPages;
        Read().Visit(k, withPages);
        scratch.pages = withPages.pages;
      }
      StoreInto(scratch, bytes, at, openedAfter);
    }
  };
  if (packAll) {
    // Each open visit is freed once stored. Their pages go back to the
    // system once, after the walk: the store grows only by the open visits'
    // entries, and each return costs a call for every free run of pages in
    // the heap, returned before or not.
    SlotsInOpeningOrder(
        [&](vOneVisit*&) {
          // The walk is at the list's first visit: it leaves the list before
          // it is freed, its node with it.
          std::unique_ptr<vOneVisit> v(visits.FOBJLIST<vOneVisit>::TakeFirst());
          // Its pieces are numbered before f, which may then key by them, and
          // stored as numbered unless f changed the path after all.
          NumberPieces(*v, walked_);
          const size_t pathBytes = v->pages.Path().size();
          handOver(*v);
          StoreInto(*v, stored_->bytes, at, openedAfter,
                    v->pages.Path().size() == pathBytes ? &walked_.pieces : nullptr);
        },
        onStored);
  } else {
    InOpeningOrder([&](vOneVisit& v) { f(v); }, onStored);
  }
  if (writeBack && stored_) {
    // Every visit that had requests kept took them, and was stored anew.
    ForgetKeptRequests();
    stored_->at = std::move(at);
    stored_->opened = std::move(opened);
    stored_->openedInOrder = inOrderAfter;
    // Closing pads nearly every entry by the bytes of its open counts.
    stored_->unused = slack;
    if (slack > stored_->bytes.size() / 32) CompactStore();
  }
  if (packAll) {
    stored_->holdsAll = true;
    // Every visit has left the list now: none needs handing to the stale
    // marker.
    WithoutRemovalHook(visits, [&] { visits.DeleteAll(); });
  }
}

bool vVisitCollection::StoredAloneInOrder() const {
  return stored_ && visits.count == 0 && StoredInOpeningOrder().empty();
}

std::vector<vVisitCollection::Figures> vVisitCollection::FiguresInOpeningOrder(int pieces) const {
  ReadyForFigures();
  std::vector<Figures> figures;
  ReserveNow(figures, size_t(visits.count + StoredCount()));
  // Every visit stored, in opening order: each entry's figures go to its own
  // place, read a piece of the store at a time side by side.
  if (pieces > 1 && StoredAloneInOrder()) {
    figures.resize(StoredCount());
    InPieces(figures.size(), pieces, [&](size_t from, size_t to) {
      for (size_t k = from; k < to; ++k) Read().EntryFigures(k, figures[k]);
    });
    return figures;
  }
  InOpeningOrder([&](const vOneVisit& v) { figures.push_back(FiguresOf(v)); },
                 [&](size_t k) { Read().EntryFigures(k, figures.emplace_back()); });
  return figures;
}

void vVisitCollection::FiguresInStretches(int pieces, const std::function<void(const std::vector<Figures>&)>& f) const {
  ReadyForFigures();
  if (!StoredAloneInOrder()) return f(FiguresInOpeningOrder(pieces));
  // The figures of a large log's visits all at once were the largest block
  // of its finishing: a stretch's are a megabyte.
  constexpr size_t kStretch = 32768;
  const size_t n = size_t(StoredCount());
  std::vector<Figures> figures;
  ReserveNow(figures, std::min(n, kStretch));
  for (size_t from = 0; from < n; from += kStretch) {
    figures.resize(std::min(n - from, kStretch));
    InPieces(figures.size(), pieces, [&](size_t a, size_t b) {
      for (size_t k = a; k < b; ++k) Read().EntryFigures(from + k, figures[k]);
    });
    f(figures);
  }
}

void vVisitCollection::SortStored(int pieces) {
  ReadyForFigures();
  if (SortStoredNarrow(pieces)) return;
  // The keys of Sort, in the order Sort meets them on a list never sorted
  // before (the opening order), sorted the same way: the same order results.
  // The key whole, in the 12 bytes the two figures took.
  struct __attribute__((packed, aligned(4))) Keyed {
    // Unset when made without values, as Figures.
    Keyed() {}
    Keyed(uint64_t sortKey, uint32_t openedAs) : key(sortKey), opened(openedAs) {}
    uint64_t key;
    uint32_t opened;
  };
  static_assert(sizeof(Keyed) == 12);
  std::vector<Keyed> keyed;
  ReserveNow(keyed, size_t(visits.count + StoredCount()));
  const auto storedKey = [&](size_t k) {
    const Sums sums = Read().EntrySums(k, false);
    return Keyed{SortKey(sums.hits, sums.pages), stored_->OpenedOf(k)};
  };
  if (pieces > 1 && StoredAloneInOrder()) {
    // Each entry's key goes to its own place, as in FiguresInOpeningOrder.
    keyed.resize(StoredCount());
    InPieces(keyed.size(), pieces, [&](size_t from, size_t to) {
      for (size_t k = from; k < to; ++k) keyed[k] = storedKey(k);
    });
  } else {
    InOpeningOrder([&](const vOneVisit& v) { keyed.push_back(Keyed{SortKey(v.hitsTotal, v.pagesTotal), v.opened}); },
                   [&](size_t k) { keyed.push_back(storedKey(k)); });
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  stored_->indexOrder.resize_for_overwrite(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) stored_->indexOrder[i] = keyed[i].opened;
}

bool vVisitCollection::SortStoredNarrow(int pieces) {
  // std::sort's order follows from its comparisons alone: keys that compare
  // as Sort's do give Sort's order whatever else they hold. Mostly the hits,
  // the pages and the opening number fit in 64 bits together; the keys
  // sorted are then narrowed in place to the opening numbers, the index
  // order, and no second table stands beside them.
  const uint32_t openedEnd = std::max(nextOpened_, stored_->openedEnd);
  const int openedBits = std::max(1, int(std::bit_width(openedEnd)));
  if (openedBits > 40) return false;
  const int pagesBits = (64 - openedBits) / 2, hitsBits = 64 - openedBits - pagesBits;
  const uint64_t pagesTop = (uint64_t(1) << pagesBits) - 1;
  // Fewer hits first; of equal hits, more pages first; then the number.
  constexpr uint64_t kMisfit = ~uint64_t(0);
  const auto narrow = [=](int32_t hits, int32_t pages, uint32_t opened) {
    if (hits < 0 || pages < 0 || uint64_t(hits) >> hitsBits != 0 || uint64_t(pages) > pagesTop || opened >= openedEnd)
      return kMisfit;
    return (uint64_t(hits) << pagesBits | (pagesTop - uint64_t(pages))) << openedBits | opened;
  };
  const size_t n = size_t(visits.count + StoredCount());
  StoreRun<uint64_t> keyed;
  keyed.resize_for_overwrite(n);
  std::atomic<bool> misfit{false};
  if (pieces > 1 && StoredAloneInOrder()) {
    // Each entry's key goes to its own place, as in FiguresInOpeningOrder.
    InPieces(n, pieces, [&](size_t from, size_t to) {
      bool fits = true;
      for (size_t k = from; k < to; ++k) {
        const Sums sums = Read().EntrySums(k, false);
        keyed[k] = narrow(sums.hits, sums.pages, stored_->OpenedOf(k));
        fits = fits && keyed[k] != kMisfit;
      }
      if (!fits) misfit.store(true, std::memory_order_relaxed);
    });
  } else {
    size_t i = 0;
    const auto put = [&](uint64_t key) {
      if (i < n && key != kMisfit)
        keyed[i++] = key;
      else
        misfit.store(true, std::memory_order_relaxed);
    };
    InOpeningOrder([&](const vOneVisit& v) { put(narrow(v.hitsTotal, v.pagesTotal, v.opened)); },
                   [&](size_t k) {
                     const Sums sums = Read().EntrySums(k, false);
                     put(narrow(sums.hits, sums.pages, stored_->OpenedOf(k)));
                   });
    if (i != n) misfit.store(true, std::memory_order_relaxed);
  }
  if (misfit.load(std::memory_order_relaxed)) return false;
  std::sort(keyed.begin(), keyed.end(),
            [openedBits](uint64_t a, uint64_t b) { return a >> openedBits < b >> openedBits; });
  // Each number goes to the first half of the place its key held: never
  // past a key not read yet.
  const uint64_t openedMask = (uint64_t(1) << openedBits) - 1;
  StoreBytes bytes = keyed.Release();
  char* const at = bytes.data();
  for (size_t i = 0; i < n; ++i) {
    uint64_t key;
    std::memcpy(&key, at + i * sizeof key, sizeof key);
    const uint32_t opened = uint32_t(key & openedMask);
    std::memcpy(at + i * sizeof opened, &opened, sizeof opened);
  }
  bytes.cut(n * sizeof(uint32_t));
  bytes.shrink_to_fit();
  stored_->indexOrder = StoreRun<uint32_t>(std::move(bytes));
  return true;
}

void vVisitCollection::CalcStoredTotals() {
  TotalsWalk walk = WalkTotals(!stored_->indexOrder.empty());
  SumTotals(walk);
}

vVisitCollection::TotalsWalk vVisitCollection::WalkForTotals() const {
  return stored_ ? WalkTotals(true) : TotalsWalk();
}

void vVisitCollection::CalcTotalsFrom(TotalsWalk& walk) {
  // A walk made for an index order that is not there (nothing was sorted,
  // or the visits are not stored) gives way to a walk of the visits as they are.
  if (!walk.made || !stored_ || stored_->indexOrder.empty() != !walk.sorted) return CalcTotals();
  SumTotals(walk);
}

vVisitCollection::TotalsWalk vVisitCollection::WalkTotals(bool sorted) const {
  ReadyForFigures();
  // Hits, pages and bytes are summed wide, in any order. The lengths are
  // added in single precision in index order, as CalcTotals goes, because
  // their sums depend on the order: only they are kept for each visit.
  TotalsWalk w;
  w.made = true;
  w.sorted = sorted;
  const size_t n = size_t(visits.count + StoredCount());
  // Opening numbers are given out one after another: unless most numbers
  // given went to visits gone since, each length is kept at its number and
  // found there at once in index order, without lists to search.
  w.byNumber = sorted && n > 0 && nextOpened_ / 4 < n;
  if (w.byNumber) {
    ReserveNow(w.lengthOf, nextOpened_);
    w.lengthOf.assign(nextOpened_, 0.0f);
  } else {
    ReserveNow(w.lengths, n);
    if (sorted) ReserveNow(w.openedAt, n);
  }
  auto add = [&](uint32_t opened, int32_t visitHits, int32_t visitPages, float length, int64_t out, int64_t in) {
    ++w.walked;
    if (w.byNumber) {
      if (opened < w.lengthOf.size()) w.lengthOf[opened] = length;
    } else {
      if (sorted) w.openedAt.push_back(opened);
      w.lengths.push_back(length);
    }
    w.hits += visitHits;
    w.pages += visitPages;
    w.outBytes += out;
    w.inBytes += in;
  };
  InOpeningOrder(
      [&](const vOneVisit& v) {
        add(v.opened, v.hitsTotal, v.pagesTotal, v.lengthTotal, v.outBytesTotal, v.inBytesTotal);
      },
      [&](size_t k) {
        const Sums sums = Read().EntrySums(k, true);
        add(stored_->OpenedOf(k), sums.hits, sums.pages, sums.length, sums.outBytes, sums.inBytes);
      });
  return w;
}

void vVisitCollection::SumTotals(const TotalsWalk& w) {
  ZeroTotals();
  totals.outBytesTotal = w.outBytes;
  totals.inBytesTotal = w.inBytes;
  const StoreRun<uint32_t>& indexOrder = stored_->indexOrder;
  if (w.byNumber) {
    for (size_t i = 0; i < w.walked && i < indexOrder.size(); ++i) {
      const uint32_t opened = indexOrder[i];
      totals.lengthTotal += opened < w.lengthOf.size() ? w.lengthOf[opened] : 0.0f;
    }
  } else if (!w.sorted) {
    for (float length : w.lengths) totals.lengthTotal += length;
  } else if (std::is_sorted(w.openedAt.begin(), w.openedAt.end())) {
    for (size_t i = 0; i < w.lengths.size(); ++i) {
      const uint32_t opened = indexOrder[i];
      totals.lengthTotal +=
          w.lengths[size_t(std::lower_bound(w.openedAt.begin(), w.openedAt.end(), opened) - w.openedAt.begin())];
    }
  } else {
    FlatIndex<uint32_t> positionOf;
    for (size_t i = 0; i < w.openedAt.size(); ++i) positionOf.Set(w.openedAt[i], uint32_t(i));
    for (size_t i = 0; i < w.lengths.size(); ++i) totals.lengthTotal += w.lengths[*positionOf.Find(indexOrder[i])];
  }
  totals.hitsTotal = int32_t(std::clamp<int64_t>(w.hits, INT32_MIN, INT32_MAX));
  totals.pagesTotal = int32_t(std::clamp<int64_t>(w.pages, INT32_MIN, INT32_MAX));
}

void vVisitCollection::DropVisits() {
  ForgetKeptRequests();
  clients_.Forget();
  beside_ = false;
  std::vector<uint64_t>().swap(lateBits_);
  ForgetLateUse();
  listUnordered_ = false;
  stored_.reset();
  waiting_.clear();
  waitingFrom_ = 0;
  visits.DeleteAll();
}

uint64_t vVisitCollection::ClientOfEntry(size_t k) const { return Read().Client(k); }

uint64_t vVisitCollection::StoredEntries::Client(size_t k) const {
  const Stored& s = *c_.stored_;
  if (k >= s.at.size()) return VisitClients::ClientOf(c_.WaitingEntry(k).ip, c_.WaitingEntry(k).clientKey);
  Reader in(s.bytes.data() + s.at[k]);
  const FigureHead head = ReadHead(in);
  return VisitClients::ClientOf(head.ip, head.form & kKeyOfClient ? s.clients[head.client - 1]->hash : head.key);
}

void vVisitCollection::TimesOfEntry(size_t k, double& first, double& last) const { Read().Times(k, first, last); }

void vVisitCollection::StoredEntries::Times(size_t k, double& first, double& last) const {
  // A waiting visit keeps no requests beside it.
  if (k >= c_.stored_->at.size()) {
    first = c_.WaitingEntry(k).firstTime;
    last = c_.WaitingEntry(k).lastTime;
    return;
  }
  TimesInBytes(k, first, last);
  if (c_.keptVisits_ != 0) c_.WidenByKeptRequests(c_.stored_->OpenedOf(k), first, last);
}

void vVisitCollection::StoredEntries::TimesInBytes(size_t k, double& first, double& last) const {
  // Near the figures' start.
  Reader in(c_.stored_->bytes.data() + c_.stored_->at[k]);
  const uint8_t form = ReadHead(in).form;
  SkipRobot(in, form);
  ReadTimes(in, form, BaseOf(*c_.stored_), first, last);
}

vOneVisit* vVisitCollection::WakeQuietEntry(uint64_t client, size_t k) const {
  // Entry k may still wait; written, it keeps its place among the entries.
  StoreAllWaiting();
  // A store that keeps an index order is only unpacked whole (ListStored).
  // Otherwise only this visit comes back: the others stay stored quiet, and
  // the look-ups follow the one entry that takes its place.
  const bool alone = stored_->indexOrder.empty();
  if (alone) clients_.WokeQuiet(client);
  vOneVisit* const v = ListStored(k);
  if (alone) QuietWoken();
  return v;
}

void vVisitCollection::WakeQuiet() const {
  const size_t quiet = clients_.IndexedQuietCount();
  if (quiet == 0) return;
  StoreAllWaiting();
  // A store that keeps an index order is only unpacked whole.
  if (!stored_->indexOrder.empty()) return Unpack();
  auto& self = const_cast<vVisitCollection&>(*this);
  Stored& s = *stored_;
  const VisitPool::Kind pool = ofDay ? VisitPool::kRanges : VisitPool::kRun;
  // The quiet entries are those each client's key names.
  std::vector<uint8_t> woken(s.at.size(), 0);
  std::vector<std::unique_ptr<vOneVisit>> back;
  back.reserve(quiet);
  for (size_t k = 0; k < s.at.size(); ++k) {
    if (!clients_.IsQuietEntry(k)) continue;
    back.push_back(vOneVisit::Pooled(pool));
    Read().Visit(k, *back.back());
    DropKeptRequests(back.back()->opened);
    woken[k] = 1;
  }
  std::vector<vOneVisit*> all;
  all.reserve(size_t(visits.count) + back.size());
  // From here nothing is allocated but the list's index.
  std::vector<uint32_t>& openedOf = s.Opened();
  size_t kept = 0;
  for (size_t k = 0; k < s.at.size(); ++k) {
    if (woken[k]) continue;
    s.at[kept] = s.at[k];
    openedOf[kept] = openedOf[k];
    ++kept;
  }
  s.at.resize(kept);
  openedOf.resize(kept);
  // The list again in opening order, each visit with its own opening number.
  for (auto* node = self.visits.first; node; node = node->next) {
    all.push_back(node->item);
    node->item = nullptr;  // released, not deleted, with its node
  }
  for (std::unique_ptr<vOneVisit>& v : back) all.push_back(v.release());
  std::stable_sort(all.begin(), all.end(), [](const vOneVisit* a, const vOneVisit* b) { return a->opened < b->opened; });
  WithoutRemovalHook(self.visits, [&] { self.visits.DeleteAll(); });
  // No visit is stored quiet any more, and the list is laid anew.
  clients_.Forget();
  listUnordered_ = false;
  ListAgain(all);
  QuietWoken();
}

void vVisitCollection::QuietWoken() const {
  // Times from here on may lie before those the latest opening tells.
  latestOpened_ = 0;
  ++quietWakes_;
}
