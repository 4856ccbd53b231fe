// Reading and parsing ahead of the counting. The splitting thread reads the
// log, or takes it block by block from a reading thread where a processor is
// there for one, and cuts it into lines, each into the next free record of a
// batch, and parses the batch; on a machine with processors to spare, parsing
// threads instead each cut a batch in turn and parse it. The calling thread hands
// the parsed batches in line order to the catcher. The catcher (and with it
// the statistics, the progress and the messages) stays on the calling thread;
// the other threads touch only the reader, this format's layout, their
// records, and the catcher's PrepareRecord, which is safe for that. A catcher
// with a second stage gets each caught batch once more on a thread of its own,
// which then hands the batch back to be filled again; with a middle stage, on
// one more thread between the two.
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "QolnLib/speed/LineEnd.h"
#include "QolnLib/speed/PrefetchLine.h"
#include "QolnLib/speed/SleepWord.h"
#include "QolnLib/speed/ThreadHeapRoom.h"
#include "app/analysis/Processors.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vRunMessages.h"
#include "platform/rtl/PagesAhead.h"

namespace {

// A batch is a few hundred lines, so that handing it to the next thread is
// rare beside the work on its lines; the batches in flight are few enough
// that their records stay small beside the statistics.
constexpr int kBatchRecords = 256;
constexpr int kBatches = 4;
// Each thread a batch passes holds one or two: with a second catching stage
// and parsing threads a batch passes three or four, with a middle stage one
// more, yet two batches more for it only raised the run's peak memory.
constexpr int kBatchesWithTail = 6;
constexpr int kBatchesWithParsers = 10;

// A batch's records lie in one block whose pages come in one call: all
// batches are made at the start of a reading, on the thread that then reads,
// and made one by one their pages came with a fault each.
struct RecordInRoom {
  void operator()(vFieldProvider* record) const { record->~vFieldProvider(); }
};
struct FreeRoom {
  void operator()(void* room) const { ::operator delete(room, std::align_val_t(alignof(vFieldProvider))); }
};

// Set once a batch is parsed. The calling thread waits for it, and is woken
// only when it went to sleep: the parsing threads set one for every batch,
// and a wake call for each, or the library's wait with its own yields
// between spins, cost calls to the kernel that nobody needed.
class ReadyFlag {
public:
  // Only while no thread waits on the flag or sets it.
  void Reset(bool ready) {
    ready_.store(ready, std::memory_order_relaxed);
    sleeping_.store(false, std::memory_order_relaxed);
  }
  bool IsSet() const { return ready_.load(std::memory_order_acquire); }
  void Set() {
    // Sequentially consistent with the sleeper's: either it sees the flag
    // set, or this side sees it asleep.
    ready_.store(true, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst)) word_.WakeOne();
  }
  // One waiter at a time.
  void SleepUntilSet() {
    sleeping_.store(true, std::memory_order_seq_cst);
    for (;;) {
      const uint32_t ticket = word_.Ticket();
      if (ready_.load(std::memory_order_seq_cst)) break;
      word_.Sleep(ticket);
    }
    sleeping_.store(false, std::memory_order_relaxed);
  }

private:
  std::atomic<bool> ready_{false};
  std::atomic<bool> sleeping_{false};
  SleepWord word_;
};

struct RecordBatch {
  // Before the records: it goes after them.
  std::unique_ptr<void, FreeRoom> room;
  std::vector<std::unique_ptr<vFieldProvider, RecordInRoom>> records;
  int count = 0;
  // Which records became records (a line may not parse); set when ready.
  std::array<bool, kBatchRecords> parsed{};
  // Set once the batch is parsed; the calling thread waits for it.
  ReadyFlag ready;
};

// Parsing threads, which then also cut, when the machine has processors
// for them beside the reading, counting and second-stage threads; set by
// tests, which then always get the second stage too. Two keep up with the
// counting; a third only adds hand-overs and takes a processor from the
// others, on six processors and on eight alike.
int parseThreadsWanted = -1;

int ParseThreads() {
  if (parseThreadsWanted >= 0) return parseThreadsWanted;
  return UsableProcessors() >= 5 ? 2 : 0;
}

// Whether a compressed log is decompressed on a thread of its own: set by
// tests; by default only where a third processor is there for it, since on
// two the thread only takes turns with the parsing and counting ones.
int decompressThreadWanted = -1;

bool DecompressAside() {
  return decompressThreadWanted >= 0 ? decompressThreadWanted > 0 : UsableProcessors() >= 3;
}

// Whether a plain log is read on a thread of its own, handing its blocks to
// the cutting thread as the decompressing thread does: the kernel's copy out
// of the page cache is then off the cutting thread. Set by tests; by default
// from this many processors, where the thread has one of its own.
int readThreadWanted = -1;
constexpr int kReadAsideFromProcessors = 3;

bool ReadAside() {
  return readThreadWanted >= 0 ? readThreadWanted > 0 : UsableProcessors() >= kReadAsideFromProcessors;
}

// The room the reading's threads make in their heaps as they start, about
// what each takes over a run of a million lines (the records' fields, the
// later stages' rows, visits and address sets), so that the pages come in a
// few calls rather than a fault each. Less rather than more: room left
// unused counts toward the run's peak until the trim after reading, which is
// where the peak lies. Smaller logs get room by their size.
constexpr size_t kParsingRoom = size_t(768) << 10;
constexpr size_t kMiddleRoom = size_t(1) << 20;
constexpr size_t kTailRoom = size_t(1536) << 10;
constexpr int64_t kLogBytesPerRoomByte = 128;

size_t RoomFor(size_t most, int64_t logBytes) {
  if (logBytes == kUnknownLogSize || logBytes < 0) return most;
  return std::min(most, size_t(logBytes / kLogBytesPerRoomByte));
}

// A second catching stage only pays where it has a processor of its own
// and the parsing threads keep it fed, which is from five processors. On
// four, plain and W3C runs were no faster with it and took 10-20 % more
// processor time; a compressed log's run, whose decompressing thread keeps
// a processor busy, was about a tenth slower.
bool TailWanted() { return parseThreadsWanted >= 0 || UsableProcessors() >= 5; }

// A third catching stage between the two, which takes the whole range's
// rows and the periods off the first. Only where tests ask for it: on seven
// and eight processors its hand-overs cost more than it took off the first
// stage (whole runs 5-10 % slower, with 8-15 % more processor time, than
// with two stages), so more processors than six were slower than six.
bool middleStageWanted = false;

bool MiddleWanted() { return middleStageWanted; }

// A failure on a parsing thread, kept for the calling thread.
class ParseFailure {
public:
  void Set(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
    failed_.store(true, std::memory_order_release);
  }
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  std::exception_ptr Get() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

private:
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
};

// A block of a compressed log's content, decompressed on a thread of its own.
struct ByteBlock {
  std::unique_ptr<char[]> bytes;
  int count = 0;
};

// Decompressed blocks in flight: enough that the parser rarely waits. A
// quarter of the plain reading block each: handing one over costs little
// beside decompressing it, and a few megabytes of blocks would be a tenth of
// the statistics of a million lines.
constexpr int kByteBlocks = 3;
constexpr int kByteBlockBytes = kReadBlockBytes / 4;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Items handed from one thread to the next in order, and back again empty.
// A thread that finds nothing to take spins a little, then sleeps; whoever
// puts an item wakes one sleeper of its side only, and only when there is
// one: waking every waiter on every hand-over, and the thread switches that
// follow, cost more than the work of a batch on a busy machine. The faster
// side of a hand-over would still sleep and be woken for nearly every item,
// so it may be left asleep until a few are there for it.
template <class Item>
class HandOver {
public:
  // The producer's next item to fill; null once the taker gave up.
  Item* TakeEmpty() {
    SpinUntil([&] { return emptyCount_.load(std::memory_order_acquire) > 0 || abandoned_.load(std::memory_order_acquire); });
    // Items held back on the way back come back sooner.
    if (returning_ && emptyCount_.load(std::memory_order_acquire) == 0) returning_->Kick();
    std::unique_lock lock(mutex_);
    ++emptyWaiters_;
    // About to sleep: a taker held back for more items gets those there are.
    if (empty_.empty() && nextFull_ < full_.size() && ClaimWake(fullWaiters_, fullWoken_)) fullChanged_.WakeOne();
    SleepUntil(lock, emptyChanged_, emptyWoken_,
               [&] { return abandoned_.load(std::memory_order_relaxed) || !empty_.empty(); });
    --emptyWaiters_;
    if (abandoned_.load(std::memory_order_relaxed)) return nullptr;
    Item* item = empty_.back();
    empty_.pop_back();
    emptyCount_.store(empty_.size(), std::memory_order_release);
    return item;
  }
  void PutFull(Item* item) {
    bool wake;
    {
      std::lock_guard lock(mutex_);
      full_.push_back(item);
      fullCount_.store(full_.size() - nextFull_, std::memory_order_release);
      wake = full_.size() - nextFull_ >= fullsToWake_ && ClaimWake(fullWaiters_, fullWoken_);
    }
    if (wake) fullChanged_.WakeOne();
  }
  // Wakes a taker asleep while items wait for it, whatever their number; a
  // producer that holds back wakes (WakeForFulls) calls it before it may
  // block on anything, so a taker never sleeps on items it could work on.
  void Kick() {
    if (fullCount_.load(std::memory_order_acquire) == 0) return;
    bool wake;
    {
      std::lock_guard lock(mutex_);
      wake = nextFull_ < full_.size() && ClaimWake(fullWaiters_, fullWoken_);
    }
    if (wake) fullChanged_.WakeOne();
  }
  // A taker that ran out of items sleeps until this many wait for it, so a
  // faster taker is woken once for every few items.
  void WakeForFulls(size_t n) { fullsToWake_ = std::max<size_t>(1, n); }
  bool HasFull() const { return fullCount_.load(std::memory_order_acquire) > 0; }
  // The next item in order; null when the producer is done and every item
  // was taken.
  Item* TakeFull() {
    SpinUntil([&] { return fullCount_.load(std::memory_order_acquire) > 0 || done_.load(std::memory_order_acquire); });
    std::unique_lock lock(mutex_);
    ++fullWaiters_;
    // About to sleep: a producer held back for more empty items gets those
    // there are, or this side waits on it in turn.
    if (feedTaker_ && nextFull_ == full_.size() && !empty_.empty() && ClaimWake(emptyWaiters_, emptyWoken_))
      emptyChanged_.WakeOne();
    SleepUntil(lock, fullChanged_, fullWoken_,
               [&] { return done_.load(std::memory_order_relaxed) || nextFull_ < full_.size(); });
    --fullWaiters_;
    if (nextFull_ == full_.size()) return nullptr;
    Item* item = full_[nextFull_++];
    if (nextFull_ == full_.size()) {
      // The list starts over once every item was taken, so it stays short
      // however many pass.
      full_.clear();
      nextFull_ = 0;
    }
    fullCount_.store(full_.size() - nextFull_, std::memory_order_release);
    return item;
  }
  void PutEmpty(Item* item) {
    item->count = 0;
    bool wake;
    {
      std::lock_guard lock(mutex_);
      empty_.push_back(item);
      emptyCount_.store(empty_.size(), std::memory_order_release);
      wake = (empty_.size() >= emptiesToWake_ || (feedTaker_ && full_.size() - nextFull_ <= 1)) &&
             ClaimWake(emptyWaiters_, emptyWoken_);
    }
    if (wake) emptyChanged_.WakeOne();
  }
  void Done(std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex_);
      failure_ = failure;
      done_.store(true, std::memory_order_release);
    }
    fullChanged_.WakeAll();
  }
  void Abandon() {
    {
      std::lock_guard lock(mutex_);
      abandoned_.store(true, std::memory_order_release);
    }
    emptyChanged_.WakeAll();
  }
  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }
  void Seed(Item* item) {
    empty_.push_back(item);
    emptyCount_.store(empty_.size(), std::memory_order_relaxed);
  }
  // A producer that ran out of empty items sleeps until this many are back,
  // then fills them in one go: when it is the faster side, it is woken once
  // for every few items instead of for each. At most the number of items
  // seeded, so that every item coming back always wakes it in the end.
  void WakeForEmpties(size_t n) { emptiesToWake_ = std::max<size_t>(1, std::min(n, empty_.size())); }
  // Where the taker is the slower side, the producer held back for more
  // empty items is woken anyway as soon as the taker is about to run out:
  // each of its waits would hold up the whole run.
  void FeedTakerFirst() { feedTaker_ = true; }
  // The hand-over whose taker sends this one's items back empty: a producer
  // about to wait for an empty item first wakes that taker if it was left
  // asleep on items it could work on.
  void ReturnedThrough(HandOver* returning) { returning_ = returning; }

private:
  // A short spin before sleeping: the other side is often about to hand
  // over, and a sleeping thread may wait long for a processor once woken.
  // Short, since a spinning thread keeps a processor from the others.
  template <class Ready>
  static void SpinUntil(Ready ready) {
    for (int spin = 0; spin < kSpins && !ready(); ++spin) Pause();
  }
  // Sleeps, the lock let go, until the state the lock guards is ready; the
  // side that changes that state wakes the word after it let go of the lock.
  // A thread back from its sleep takes one of the wakes on their way to its
  // side, whichever thread it was meant for: the others still get theirs.
  template <class Ready>
  static void SleepUntil(std::unique_lock<std::mutex>& lock, SleepWord& word, int& woken, Ready ready) {
    while (!ready()) {
      const uint32_t ticket = word.Ticket();
      lock.unlock();
      word.Sleep(ticket);
      lock.lock();
      if (woken > 0) --woken;
    }
  }
  // Under the lock: whether a side's waiter is to be woken, which is so only
  // while some of them have no wake on its way yet. A thread woken but not
  // yet running is not woken again: each such wake was a call for nothing.
  static bool ClaimWake(int waiters, int& woken) {
    if (waiters <= woken) return false;
    ++woken;
    return true;
  }
  static constexpr int kSpins = 256;
  std::mutex mutex_;
  SleepWord emptyChanged_, fullChanged_;
  int emptyWaiters_ = 0, fullWaiters_ = 0;
  int emptyWoken_ = 0, fullWoken_ = 0;
  size_t emptiesToWake_ = 1, fullsToWake_ = 1;
  std::vector<Item*> empty_;
  std::vector<Item*> full_;
  size_t nextFull_ = 0;
  // Seen without the lock by a spinning thread.
  std::atomic<size_t> emptyCount_{0}, fullCount_{0};
  std::atomic<bool> done_{false}, abandoned_{false};
  std::exception_ptr failure_;
  HandOver* returning_ = nullptr;
  bool feedTaker_ = false;
};

using BatchQueue = HandOver<RecordBatch>;
using BlockQueue = HandOver<ByteBlock>;

// The reading thread, of a compressed or a plain log: the reader's content
// block by block.
void ReadAhead(vCommonTxtSource* reader, BlockQueue& blocks, vRunMessageQueue& messages) {
  vRunMessageQueue::Capture capture(messages);
  try {
    for (;;) {
      ByteBlock* block = blocks.TakeEmpty();
      if (!block) break;
      const int n = reader->Read(block->bytes.get(), kByteBlockBytes);
      block->count = n > 0 ? n : 0;
      blocks.PutFull(block);
      if (n < kByteBlockBytes) break;
    }
    blocks.Done(nullptr);
  } catch (...) {
    blocks.Done(std::current_exception());
  }
}

// Where a compressed log has no thread of its own, the cutting thread
// decompresses the next block when it needs one, and the counting thread,
// which waits for the cutting one there, decompresses blocks ahead instead
// of waiting. Blocks are read and queued under one lock, so they stay in
// order whoever reads them.
class SharedBlocks {
public:
  explicit SharedBlocks(vCommonTxtSource* reader) : reader_(reader) {
    for (ByteBlock& b : store_) {
      b.bytes = std::make_unique_for_overwrite<char[]>(kByteBlockBytes);
      free_.push_back(&b);
    }
  }
  // The cutting thread: the next block, null past the end.
  ByteBlock* Next() {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) {
      ByteBlock* block = ready_.front();
      ready_.pop_front();
      return block;
    }
    if (ended_) return nullptr;
    return ReadInto(TakeFree());
  }
  void Return(ByteBlock* block) {
    std::lock_guard lock(mutex_);
    free_.push_back(block);
  }
  // The counting thread, where it would wait: one block ahead, when there is
  // room for it and the cutting thread is not reading; false otherwise.
  bool Help() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock || ended_ || free_.empty()) return false;
    ready_.push_back(ReadInto(TakeFree()));
    return true;
  }

private:
  ByteBlock* TakeFree() {
    ByteBlock* b = free_.back();
    free_.pop_back();
    return b;
  }
  ByteBlock* ReadInto(ByteBlock* block) {
    const int n = reader_->Read(block->bytes.get(), kByteBlockBytes);
    block->count = n > 0 ? n : 0;
    if (n < kByteBlockBytes) ended_ = true;
    return block;
  }
  vCommonTxtSource* const reader_;
  std::mutex mutex_;
  ByteBlock store_[kByteBlocks];
  std::vector<ByteBlock*> free_;
  std::deque<ByteBlock*> ready_;
  bool ended_ = false;
};

// The parts of a record that counting reads, fetched before its turn: the
// parsing thread wrote them on another core. They lead the record, up to
// its keys of a search phrase, with the referrer's place after them; lines
// beyond stay with the parsing thread, which writes them again for its next
// line. Through PrefetchLine: with bare prefetches GCC took these helpers
// for ones without effect and dropped every call to them.
void PrefetchRecordObject(const vFieldProvider* r) {
  const char* object = reinterpret_cast<const char*>(r);
  const char* end = reinterpret_cast<const char*>(&r->preparedKeys.phrase);
  for (const char* at = object; at < end; at += 64) PrefetchLine(at);
  PrefetchLine(end - 1);
  PrefetchLine(&r->referrer.chars.data);
}
void PrefetchRecordTexts(const vFieldProvider* r) {
  for (const vOptStr* field : {&r->uri, &r->referrer, &r->userAgent})
    if (field->chars.data) {
      PrefetchLine(field->chars.data);
      PrefetchLine(field->chars.data + 64);
    }
}

// A line from another processor's cache takes longer here than a record's
// counting, so a record's own lines are asked for a few records ahead, and
// its texts, whose places lie in those lines, once those lines are there.
constexpr int kObjectAhead = 4;
constexpr int kTextsAhead = 2;
void PrefetchLaterBatch(const RecordBatch& batch) {
  for (int i = 0; i < std::min(batch.count, kObjectAhead); ++i) PrefetchRecordObject(batch.records[size_t(i)].get());
  for (int i = 0; i < std::min(batch.count, kTextsAhead); ++i) PrefetchRecordTexts(batch.records[size_t(i)].get());
}
void PrefetchLaterRecords(const RecordBatch& batch, int i) {
  if (i + kObjectAhead < batch.count) PrefetchRecordObject(batch.records[size_t(i + kObjectAhead)].get());
  if (i + kTextsAhead < batch.count) PrefetchRecordTexts(batch.records[size_t(i + kTextsAhead)].get());
}

// Appends the characters of [p, end) up to the next line end to the record's
// line (length characters so far), as GatherLinePart does; the record's line
// buffer grows as a long line needs. Inline in both cutting loops: it runs
// once a line, and its count is best kept in a register there.
[[gnu::always_inline]] inline const char* GatherIntoRecord(const char* p, const char* end, vArray<char>& line, int& length) {
  // Most lines fit the buffer the record has: copied as they are searched.
  const int room = std::min(line.count - 2, kMaxLineChars) - length;
  if (room > 0) {
    const char* copied = CopyToLineEnd(p, end, line.data + length, size_t(room));
    length += int(copied - p);
    p = copied;
    if (p < end && (*p == '\n' || *p == '\r' || *p == 0)) return p;
  }
  const char* q = FindLineEnd(p, end);
  const int take = int(std::min<ptrdiff_t>(q - p, kMaxLineChars - length));
  if (length + take + 2 > line.count)
    line.SetSize(std::min(kLineBufferBytes, std::max(line.count * 2, length + take + 2)));
  std::memcpy(line.data + length, p, size_t(take));
  length += take;
  return q;
}

// Ends the line of `length` characters gathered into the record and splits
// it into fields; true when it is a record. Both cutting loops run it once a
// line.
[[gnu::always_inline]] inline bool EndLine(vFieldProvider& format, vFieldProvider& record, int& length) {
  char* const out = record.line.data;
  out[length] = 0;
  record.lineChars = length;
  const bool isRecord = length > 0 && format.SplitLine(record, out);
  length = 0;
  return isRecord;
}

// The log's content in blocks, for the thread that cuts it into lines. It is
// read on a thread of its own where it has a processor of its own; else
// compressed content is decompressed in the blocks shared with the counting
// thread and plain content is read by the cutting thread. Each comes in
// blocks small enough to stay in that processor's cache, and whose pages
// add little to the run's memory while the records are in flight.
class LogBlocks {
public:
  struct Bytes {
    const char* p;
    int n;  // fewer than kByteBlockBytes in the last block
  };

  LogBlocks(vCommonTxtSource* reader, SharedBlocks* shared, BatchQueue& queue, vRunMessageQueue& messages)
      : reader_(reader), shared_(shared), queue_(queue) {
    const bool plain = reader->GetSize() != kUnknownLogSize;
    readAside_ = !shared && (plain ? ReadAside() : DecompressAside());
    if (!readAside_ && !shared) ownBlock_ = std::make_unique_for_overwrite<char[]>(size_t(kByteBlockBytes));
    for (ByteBlock& b : blockStore_) {
      if (!readAside_) break;
      b.bytes = std::make_unique_for_overwrite<char[]>(kByteBlockBytes);
      blocks_.Seed(&b);
    }
    // A plain log's block is read in a fraction of the time its lines take
    // to cut: the reading thread, which would sleep after nearly every
    // block, sleeps until two are free and reads them in one go.
    if (plain) blocks_.WakeForEmpties(2);
    if (readAside_) readerThread_ = std::thread(ReadAhead, reader, std::ref(blocks_), std::ref(messages));
  }
  ~LogBlocks() {
    blocks_.Abandon();
    if (readerThread_.joinable()) readerThread_.join();
  }
  LogBlocks(const LogBlocks&) = delete;
  LogBlocks& operator=(const LogBlocks&) = delete;

  // The next block, held until Release; throws what failed the reading.
  Bytes Take() {
    Bytes block{ownBlock_.get(), 0};
    if (readAside_) {
      if (!blocks_.HasFull()) queue_.Kick();
      taken_ = blocks_.TakeFull();
      if (taken_) {
        block = {taken_->bytes.get(), taken_->count};
      } else if (std::exception_ptr failure = blocks_.Failure()) {
        std::rethrow_exception(failure);
      }
    } else if (shared_) {
      taken_ = shared_->Next();
      if (taken_) block = {taken_->bytes.get(), taken_->count};
    } else {
      block.n = std::max(0, reader_->Read(ownBlock_.get(), kByteBlockBytes));
    }
    return block;
  }
  void Release() {
    if (!taken_) return;
    if (shared_)
      shared_->Return(taken_);
    else
      blocks_.PutEmpty(taken_);
    taken_ = nullptr;
  }

private:
  vCommonTxtSource* const reader_;
  SharedBlocks* const shared_;
  BatchQueue& queue_;
  bool readAside_ = false;
  std::unique_ptr<char[]> ownBlock_;
  ByteBlock blockStore_[kByteBlocks];
  BlockQueue blocks_;
  std::thread readerThread_;
  ByteBlock* taken_ = nullptr;
};

// The parsing thread where there are no others: the reader's content cut
// into lines, each parsed into the next free record and, unless the calling
// thread does (`prepares` false), made ready for counting.
void ParseAhead(vFieldProvider& format, vCommonTxtSource* reader, SharedBlocks* shared, vRecordCatcher* catcher,
                BatchQueue& queue, bool prepares, vRunMessageQueue& messages, const std::atomic<bool>& stop,
                size_t roomBytes) {
  vRunMessageQueue::Capture capture(messages);
  ThreadHeapRoom room(roomBytes);
  try {
    RecordBatch* batch = queue.TakeEmpty();
    if (!batch) return queue.Done(nullptr);
    vFieldProvider* record = batch->records[0].get();
    int length = 0;
    // A full batch, parsed, to the calling thread.
    auto hand = [&] {
      batch->ready.Reset(true);
      queue.PutFull(batch);
    };
    // A finished line to its record; false when the catcher gave up.
    auto deliver = [&]() -> bool {
      if (!EndLine(format, *record, length)) return true;
      if (!format.ParseLineInto(*record, record->line.data)) return true;
      if (prepares && !(record->carryMask & kPreparedFromFields)) catcher->PrepareRecord(record);
      batch->parsed[size_t(batch->count)] = true;
      if (++batch->count == kBatchRecords) {
        hand();
        batch = queue.TakeEmpty();
        if (!batch) return false;
      }
      record = batch->records[size_t(batch->count)].get();
      return true;
    };
    LogBlocks source(reader, shared, queue, messages);
    bool going = true;
    for (;;) {
      const LogBlocks::Bytes block = source.Take();
      const char* p = block.p;
      const int n = block.n;
      const char* const end = p + n;
      while (p < end) {
        const char* q = GatherIntoRecord(p, end, record->line, length);
        if (q == end) break;
        if (stop.load(std::memory_order_relaxed) || !deliver()) {
          going = false;
          break;
        }
        p = q + 1;
      }
      source.Release();
      if (!going || n < kByteBlockBytes) break;
    }
    if (going && length > 0 && !stop.load(std::memory_order_relaxed)) going = deliver();
    if (going && batch->count > 0) hand();
    queue.Done(nullptr);
  } catch (...) {
    queue.Done(std::current_exception());
  }
}

// A parsing thread's work on a batch it cut. The batch is always marked
// ready, whatever happened, so that the calling thread never waits for it in
// vain.
void ParseBatch(vFieldProvider& format, vRecordCatcher* catcher, RecordBatch& batch, ParseFailure& failure) {
  for (int i = 0; i < batch.count; ++i) {
    vFieldProvider* record = batch.records[size_t(i)].get();
    bool parsed = false;
    if (!failure.Failed()) {
      try {
        parsed = format.ParseLineInto(*record, record->line.data);
        if (parsed && !(record->carryMask & kPreparedFromFields)) catcher->PrepareRecord(record);
      } catch (...) {
        failure.Set(std::current_exception());
        parsed = false;
      }
    }
    batch.parsed[size_t(i)] = parsed;
  }
  batch.ready.Set();
}

// Where parsing threads are there, they cut their batches themselves, one
// at a time under a lock, rather than have a thread of its own cut every
// batch and hand it to them: that thread slept and was woken for nearly
// every batch, and woke a parsing thread for each in turn, and each line it
// wrote was read again from its processor's cache. The cutter holds what
// lies between two batches: the block being cut and the reading behind it.
class LineCutter {
public:
  LineCutter(vFieldProvider& format, vCommonTxtSource* reader, SharedBlocks* shared, BatchQueue& queue,
             vRunMessageQueue& messages, const std::atomic<bool>& stop)
      : format_(format), source_(reader, shared, queue, messages), stop_(stop) {}
  LineCutter(const LineCutter&) = delete;
  LineCutter& operator=(const LineCutter&) = delete;

  // The next lines into the empty batch, up to a full one: true while more
  // may follow; false at the end of the log (the batch holds the last
  // lines, if any) or once stopped (what the batch holds is not to count).
  bool Fill(RecordBatch& batch) {
    vFieldProvider* record = batch.records[size_t(batch.count)].get();
    int length = 0;
    for (;;) {
      while (p_ < end_) {
        const char* q = GatherIntoRecord(p_, end_, record->line, length);
        if (q == end_) {
          p_ = end_;
          break;
        }
        if (stop_.load(std::memory_order_relaxed)) {
          stopped_ = ended_ = true;
          return false;
        }
        p_ = q + 1;
        if (!Deliver(batch, *record, length)) continue;
        if (batch.count == kBatchRecords) {
          if (p_ == end_) ReleaseBlock();
          return true;
        }
        record = batch.records[size_t(batch.count)].get();
      }
      ReleaseBlock();
      if (lastBlock_) break;
      TakeBlock();
    }
    if (length > 0 && !stop_.load(std::memory_order_relaxed)) Deliver(batch, *record, length);
    ended_ = true;
    return false;
  }
  bool Ended() const { return ended_; }
  bool Stopped() const { return stopped_; }
  // After a failure: nothing more is cut.
  void End() { ended_ = true; }

private:
  // A finished line of `length` characters to its record; true when it
  // became one.
  bool Deliver(RecordBatch& batch, vFieldProvider& record, int& length) {
    const bool isRecord = EndLine(format_, record, length);
    if (isRecord) ++batch.count;
    return isRecord;
  }
  void TakeBlock() {
    const LogBlocks::Bytes block = source_.Take();
    p_ = block.p;
    end_ = block.p + block.n;
    lastBlock_ = block.n < kByteBlockBytes;
  }
  void ReleaseBlock() { source_.Release(); }

  vFieldProvider& format_;
  LogBlocks source_;
  const std::atomic<bool>& stop_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  bool lastBlock_ = false, ended_ = false, stopped_ = false;
};

// A parsing thread that cuts its own batches: each empty batch it gets is
// filled under the cutting lock and handed to the calling thread there, so
// batches keep the lines' order; then parsed outside it.
void CutAndParse(vFieldProvider& format, LineCutter& cutter, std::mutex& cutting, vRecordCatcher* catcher,
                 BatchQueue& queue, vRunMessageQueue& messages, ParseFailure& failure, size_t roomBytes) {
  vRunMessageQueue::Capture capture(messages);
  ThreadHeapRoom room(roomBytes);
  while (RecordBatch* batch = queue.TakeEmpty()) {
    bool more = false;
    {
      std::lock_guard lock(cutting);
      if (cutter.Ended()) {
        queue.PutEmpty(batch);
        return;
      }
      try {
        more = cutter.Fill(*batch);
      } catch (...) {
        cutter.End();
        queue.PutEmpty(batch);
        queue.Done(std::current_exception());
        return;
      }
      const bool counts = batch->count > 0 && !cutter.Stopped();
      if (counts) {
        batch->ready.Reset(false);
        queue.PutFull(batch);
      } else {
        queue.PutEmpty(batch);
      }
      if (!more) queue.Done(nullptr);
      if (!counts) return;
    }
    ParseBatch(format, catcher, *batch, failure);
    if (!more) return;
  }
}

// Waits until the batch is parsed: a short spin first, since a parsing
// thread is usually about to finish it.
void WaitUntilReady(RecordBatch* batch) {
  for (int spin = 0; spin < 256; ++spin) {
    if (batch->ready.IsSet()) return;
    Pause();
  }
  batch->ready.SleepUntilSet();
}

// A later catching stage (`count`): each batch the stage before has caught,
// in order, then on to the next stage (`next`) or, from the last, back to the
// parser. After a failure of any stage the batches still pass, uncounted, so
// no thread is left waiting.
void CatchLater(vRecordCatcher* catcher, void (vRecordCatcher::*count)(vFieldProvider*), BatchQueue& in,
                BatchQueue* next, BatchQueue& queue, vRunMessageQueue& messages, std::atomic<bool>& failed,
                std::exception_ptr& failure, size_t roomBytes) {
  vRunMessageQueue::Capture capture(messages);
  ThreadHeapRoom room(roomBytes);
  for (;;) {
    // Before this thread may wait, the next stage gets what waits for it.
    if (next && !in.HasFull()) next->Kick();
    RecordBatch* batch = in.TakeFull();
    if (!batch) break;
    if (!failed.load(std::memory_order_acquire)) {
      try {
        PrefetchLaterBatch(*batch);
        for (int i = 0; i < batch->count; ++i) {
          if (!batch->parsed[size_t(i)]) continue;
          PrefetchLaterRecords(*batch, i);
          (catcher->*count)(batch->records[size_t(i)].get());
        }
      } catch (...) {
        failure = std::current_exception();
        failed.store(true, std::memory_order_release);
      }
    }
    if (next)
      next->PutFull(batch);
    else
      queue.PutEmpty(batch);
  }
  if (next) next->Done(nullptr);
}

}  // namespace

void SetAheadParseThreads(int n) { parseThreadsWanted = n < 0 ? -1 : n; }
void SetAheadDecompressThread(int on) { decompressThreadWanted = on < 0 ? -1 : on > 0; }
void SetAheadReadThread(int on) { readThreadWanted = on < 0 ? -1 : on > 0; }
void SetAheadMiddleStage(int on) { middleStageWanted = on > 0; }

bool vFieldProvider::ReadLogLinesAheadOnce(vCommonTxtSource* reader, vRecordCatcher* catcher) {
  reader->Seek(0);
  // A stage begun is ended however the reading ends.
  struct StageEnder {
    vRecordCatcher* catcher;
    void (vRecordCatcher::*end)();
    bool active;
    ~StageEnder() {
      if (active) (catcher->*end)();
    }
  };
  const bool withTail = TailWanted() && catcher->BeginTail();
  StageEnder tailEnder{catcher, &vRecordCatcher::EndTail, withTail};
  const bool withMiddle = withTail && MiddleWanted() && catcher->BeginMiddle();
  StageEnder middleEnder{catcher, &vRecordCatcher::EndMiddle, withMiddle};
  const int parseThreads = ParseThreads();
  // With a second stage beside it and no parsing threads (a shape only tests
  // ask for), the catching is the lighter side and the splitting thread,
  // which also parses, the slower: the catching thread makes the records
  // ready for counting.
  const bool prepareWhenCaught = withTail && parseThreads == 0;
  std::vector<RecordBatch> batches(parseThreads > 0 ? kBatchesWithParsers : withTail ? kBatchesWithTail : kBatches);
  BatchQueue queue;
  // The later stages' batches; they outlive the threads that may wake them.
  BatchQueue tail;
  BatchQueue middle;
  // Where this thread's batches go next.
  BatchQueue& nextStage = withMiddle ? middle : tail;
  // What the reader says on the other threads (a damaged file) is shown here.
  vRunMessageQueue messages;
  // The stop flag is the calling thread's; the parser learns of it through
  // this one.
  std::atomic<bool> stopParsing{false};
  for (RecordBatch& batch : batches) {
    batch.records.reserve(kBatchRecords);
    constexpr size_t kRoom = sizeof(vFieldProvider) * kBatchRecords;
    batch.room.reset(::operator new(kRoom, std::align_val_t(alignof(vFieldProvider))));
    FreshPagesNow(batch.room.get(), kRoom);
    for (int i = 0; i < kBatchRecords; ++i) {
      void* at = static_cast<char*>(batch.room.get()) + size_t(i) * sizeof(vFieldProvider);
      std::unique_ptr<vFieldProvider, RecordInRoom> record(::new (at) vFieldProvider(owner, RecordOnly{}));
      record->addressKeys = addressKeys;
      record->deferClientKeys = parseThreads > 0;
      GiveLayoutTo(*record);
      batch.records.push_back(std::move(record));
    }
    queue.Seed(&batch);
  }
  // The faster side sleeps until a few batches wait for it. The counting is
  // woken for two at a time only where it has a second stage beside it: with
  // fewer processors it is the slower side.
  queue.WakeForEmpties(batches.size() / 2);
  if (withTail) queue.WakeForFulls(2);
  // The second stage likewise; this thread gives it fewer before it may wait.
  tail.WakeForFulls(std::max<size_t>(2, batches.size() / 3));
  // With parsing threads and a second stage, the counting is the slowest
  // thread and a batch passes four: a second stage held back until several
  // batches are there for it left too few in flight, and the counting waited
  // on them. There it is woken for two batches, and the parsing threads
  // also whenever the counting is about to run out.
  if (withTail && parseThreads > 0) {
    tail.WakeForFulls(2);
    queue.FeedTakerFirst();
    queue.ReturnedThrough(&tail);
  }
  middle.WakeForFulls(2);
  // Parsing threads take the empty batches, each for itself: each returned
  // batch goes to one asleep, as one woken for several would cut and parse
  // them one after the other.
  if (parseThreads > 0) queue.WakeForEmpties(1);

  // Asked here, before the reading's threads start: the reader is theirs then.
  const int64_t logBytes = reader->GetSize();
  {
    std::unique_ptr<SharedBlocks> shared;
    if (logBytes == kUnknownLogSize && !DecompressAside()) shared = std::make_unique<SharedBlocks>(reader);
    // The parsing threads, if any, cut their batches with this cutter.
    std::mutex cutting;
    std::optional<LineCutter> cutter;
    if (parseThreads > 0) cutter.emplace(*this, reader, shared.get(), queue, messages, stopParsing);
    ParseFailure parseFailure;
    std::vector<std::thread> parsers;
    // The threads that cut and parse: the parsing threads, or else the one
    // cutting thread. However the catching ends, they are told and waited
    // for before the batches and the cutter go.
    struct ParsersJoiner {
      BatchQueue& queue;
      std::vector<std::thread>& parsers;
      ~ParsersJoiner() {
        queue.Abandon();
        for (std::thread& t : parsers) t.join();
      }
    } parsersJoiner{queue, parsers};
    for (int i = 0; i < parseThreads; ++i)
      parsers.emplace_back(CutAndParse, std::ref(*this), std::ref(*cutter), std::ref(cutting), catcher,
                           std::ref(queue), std::ref(messages), std::ref(parseFailure),
                           RoomFor(kParsingRoom, logBytes));

    // Without parsing threads a thread of its own cuts the log and parses.
    if (parseThreads == 0)
      parsers.emplace_back(ParseAhead, std::ref(*this), reader, shared.get(), catcher, std::ref(queue),
                           !prepareWhenCaught, std::ref(messages), std::cref(stopParsing),
                           RoomFor(kParsingRoom, logBytes));

    std::atomic<bool> laterFailed{false};
    std::exception_ptr tailFailure, middleFailure;
    std::thread tailThread, middleThread;
    if (withTail)
      tailThread = std::thread(CatchLater, catcher, &vRecordCatcher::CatchRecordTail, std::ref(tail), nullptr,
                               std::ref(queue), std::ref(messages), std::ref(laterFailed), std::ref(tailFailure),
                               RoomFor(kTailRoom, logBytes));
    struct TailJoiner {
      BatchQueue& tail;
      std::thread& thread;
      ~TailJoiner() {
        tail.Done(nullptr);
        if (thread.joinable()) thread.join();
      }
    } tailJoiner{tail, tailThread};
    if (withMiddle)
      middleThread = std::thread(CatchLater, catcher, &vRecordCatcher::CatchRecordMiddle, std::ref(middle), &tail,
                                 std::ref(queue), std::ref(messages), std::ref(laterFailed), std::ref(middleFailure),
                                 RoomFor(kMiddleRoom, logBytes));
    // Joined before the second stage, which it feeds.
    TailJoiner middleJoiner{middle, middleThread};

    const bool carries = CarriesFieldsOver();
    bool stopped = false;
    while (!stopped) {
      // Before this thread may wait, the second stage gets what waits for it.
      if (withTail && !queue.HasFull()) nextStage.Kick();
      // Rather than wait for the cutting thread, take its decompressing on.
      if (shared)
        while (!queue.HasFull() && shared->Help()) {
        }
      RecordBatch* batch = queue.TakeFull();
      if (!batch) break;
      if (withTail && !batch->ready.IsSet()) nextStage.Kick();
      WaitUntilReady(batch);
      // The record before in line order, as its catching left it; before the
      // first of a batch, this format holds the last one caught.
      vFieldProvider* previous = nullptr;
      int caught = 0;
      // With later stages beside it this thread is the busiest, and its
      // records come from the parsing threads' processors: they are fetched
      // ahead there, in a loop of its own, so that without later stages a
      // line pays nothing for it.
      auto catchBatch = [&](auto fetchAhead) __attribute__((always_inline)) {
        if constexpr (fetchAhead) PrefetchLaterBatch(*batch);
        for (; caught < batch->count; ++caught) {
          // The stop flag ends the catching at a line end, as the one-thread
          // reading does; lines parsed ahead of it are dropped.
          if ((stopFlag && *stopFlag) || laterFailed.load(std::memory_order_relaxed) || parseFailure.Failed()) {
            stopParsing.store(true, std::memory_order_relaxed);
            stopped = true;
            break;
          }
          if (!batch->parsed[size_t(caught)]) continue;
          vFieldProvider* record = batch->records[size_t(caught)].get();
          if constexpr (fetchAhead) PrefetchLaterRecords(*batch, caught);
          record->ResolvePendingClient();
          if (prepareWhenCaught && !(record->carryMask & kPreparedFromFields)) catcher->PrepareRecord(record);
          if (record->carryMask) record->TakeFieldsFrom(previous ? *previous : *this, record->carryMask);
          catcher->CatchRecord(record);
          previous = record;
        }
      };
      if (withTail)
        catchBatch(std::true_type{});
      else
        catchBatch(std::false_type{});
      // The next batch's first record, and the next file, may need them.
      if (carries && previous) TakeFieldsFrom(*previous, kCarriedFields);
      if (withTail) {
        // Only what was caught here goes on to the later stages.
        batch->count = caught;
        nextStage.PutFull(batch);
      } else {
        queue.PutEmpty(batch);
      }
      messages.Flush();
    }
    middle.Done(nullptr);
    if (middleThread.joinable()) middleThread.join();
    tail.Done(nullptr);
    if (tailThread.joinable()) tailThread.join();
    if (middleFailure) std::rethrow_exception(middleFailure);
    if (tailFailure) std::rethrow_exception(tailFailure);
    if (std::exception_ptr failure = parseFailure.Get()) std::rethrow_exception(failure);
  }
  messages.Flush();
  if (std::exception_ptr failure = queue.Failure()) std::rethrow_exception(failure);
  return true;
}

bool vFieldProvider::ReadLogLinesAhead(vCommonTxtSource* reader, vRecordCatcher* catcher) {
  const bool result = ReadLogLinesAheadOnce(reader, catcher);
  // The records and blocks went back to the other threads' heaps; their
  // pages go back to the system rather than stay counted for the run.
  malloc_trim(0);
  return result;
}
